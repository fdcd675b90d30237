#pragma once

#include "core/data/RecordSet.h"

#include <QString>
#include <QVariant>

// A look-up that the data windows share. Table and column names come from the
// program; values are bound parameters. Database failures are thrown as DbError.

// `column` of the first row of `table` where every condition holds; null when none does.
QVariant LookupValue(const QString& table, const QString& column, const Conditions& conditions);
