// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "core/reports/ReportTable.h"

#include <QString>

// The pages' HTML, made on the server: every text from the database or a request goes through
// escape() (also inside attributes), and nothing of a page runs but the site's own script
// (the content security policy allows no inline script or style).
namespace Html {

// & < > " ' as entities.
QString escape(const QString& text);

struct Page
{
    QString title;
    QString body; // HTML
    QString user; // shown with 退出 when a teacher is logged in
    QString logoutPath; // the form that ends the login; empty: none
    QByteArray csrf; // the logout form's token
    bool sheetScript = false;
};
QString render(const Page& page);

// A table of a report as the windows show it (the column kinds' texts).
QString table(const Reports::ReportTable& table, const QString& cssClass = QStringLiteral("report"));
// A hidden field of a form.
QString hidden(const QString& name, const QString& value);
// A line that tells the user something: "notice" or "error".
QString message(const QString& text, const QString& kind);

} // namespace Html
