// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "core/db/DatabaseLocation.h"

#include <QString>
#include <QTemporaryDir>

// A fresh database made from the schema, on the engine of the run (TestEngines.h): a file in a
// temporary folder, or a database of its own on the throwaway server. The folder also stands in
// as the program folder (so UserDefault.ini and Data.mdb "beside the program" live there).
// CurrentDb points at the database while the object lives.
class TestDatabase
{
public:
    // `sql`: statements run after the schema (the fixture of one test).
    explicit TestDatabase(const QString& sql = {});
    ~TestDatabase();

    QString folder() const; // ends with a separator
    // The database as a location's text: the file, or on the server engine its connection
    // (what the tool and the race workers take).
    QString path() const;
    // Where the database is: the file, or the server database.
    DatabaseLocation location() const;
    QString settingsPath() const;
    // Where the web service finds the database: the file, or on the server engine the database as
    // the service's own login (tests/support/pg-server's veltrane_web, given the school's web
    // rights as data/postgres/web-role.sql gives them; its password kept in memory).
    QString webServiceLocation() const;
    // Runs statements on the database, outside CurrentDb.
    void exec(const QString& sql) const;

    // A few grades, classes, subjects, exams and students with marks, for tests that need a
    // small school rather than a particular fixture.
    static QString smallSchoolSql();

private:
    QString filePath() const;
    QTemporaryDir m_dir;
    QString m_serverDatabase; // its name, on the server engine
};
