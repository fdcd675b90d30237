// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QList>
#include <QString>
#include <QStringList>

namespace Import {

// One thing the import found, at a row and column of the sheet as the spreadsheet program
// numbers them (from 1; 0 when it is about no one row or column).
struct Problem
{
    enum class Severity {
        Refused, // the row cannot be imported: nothing of the file is
        Warning, // imported, but worth a look (a 名字 that disagrees with the stored one)
        NotRead, // a column that is not read
    };
    Severity severity = Severity::Refused;
    int row = 0;
    int column = 0;
    QString heading; // of the column
    QString message;
    QString sheet; // the sheet it is in, where an import read several
};

// What an import did, or for a dry run would do, and every problem by row and column. An import
// with a refused row wrote nothing: its counts say what the file holds, not what was written.
struct Report
{
    bool dryRun = false;
    // A failure that is about the file as a whole (it cannot be read, no heading row, no exam
    // named); empty otherwise. An import with one wrote nothing.
    QString failure;

    int studentsAdded = 0;
    int studentsChanged = 0;
    int studentsUnchanged = 0;
    int marksAdded = 0;
    int marksReplaced = 0;
    int marksKept = 0; // a stored mark left as it was (on-existing "keep")
    int marksUnchanged = 0; // the file's mark is the one stored
    int marksBlank = 0; // blank, —…: no mark
    int marksAbsent = 0; // 缺考 (also in the counts above: added, replaced…)
    int marksExempt = 0; // 免考
    int questionMarks = 0; // marks per question written (or, for a dry run, to write)
    QString paper; // marks per question: which paper they went by ("库中的试卷（25 道题，满分 150）")
    QStringList namesCreated; // "年级“初三”"…

    // What was read: the file's name, the sheets read and those left; the summary names them.
    QString file;
    QStringList sheetsRead;
    QStringList sheetsLeft;
    // The sheet the rows being checked come from; the problems found are stamped with it.
    QString currentSheet;

    QList<Problem> problems;

    void refuse(int row, int column, const QString& heading, const QString& message);
    void warn(int row, int column, const QString& heading, const QString& message);
    void notRead(int column, const QString& heading, const QString& message);

    // Nothing was refused: the import was (or, for a dry run, would be) written.
    bool ok() const;
    int refusedRows() const;
    int count(Problem::Severity severity) const;

    // The summary for the user: what was added, changed, replaced and skipped, or why nothing was;
    // then the file and the sheets read and left.
    QString summary() const;
    // That last line ("\n文件“…”，读取的工作表：…"); empty when nothing names them.
    QString source() const;
    // The problems as lines "第 3 行，第 C 列（语文）：…" ("工作表“一班”第 3 行…" where several
    // sheets were read).
    QStringList problemLines() const;
    // The problems as CSV (UTF-8 with a byte order mark, so that a spreadsheet program opens it
    // in Chinese): 行, 列, 列名, 类别, 说明, and 工作表 first where several sheets were read.
    QByteArray csv() const;
    // Writes csv() to `path`; empty when done, otherwise what went wrong.
    QString saveCsv(const QString& path) const;

    // "C" for column 3.
    static QString ColumnLetters(int column);
    static QString SeverityName(Problem::Severity severity);
};

} // namespace Import
