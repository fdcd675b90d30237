// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "core/marks/MarkLines.h"

#include <QHash>
#include <QList>
#include <QString>

#include <optional>

class Database;

// What the marks of an exam's subject are marked out of, and the lines the statistics count
// against: the exam's own full mark and lines for the subject where it has them
// (tblExamSubject), otherwise the subject's (tblSubjectMarks), otherwise 100 with the lines at
// 60, 85 and 40. Everything throws DbError.
class FullMarks
{
public:
    // The lines of every subject in an exam of this name, by subject name (the reports tell
    // exams and subjects apart by name); a subject of several rows goes by its first.
    static FullMarks Load(Database& db, const QString& exam);
    MarkLines of(const QString& subject) const;

    // The lines a mark of this exam and subject (by keys) goes by.
    static MarkLines OfKeys(Database& db, qint64 examId, qint64 subjectId);
    // The subject's own, or the defaults.
    static MarkLines OfSubject(Database& db, qint64 subjectId);
    // The exam's own for the subject; nothing when the exam goes by the subject's.
    static std::optional<MarkLines> OfExamSubject(Database& db, qint64 examId, qint64 subjectId);

    // Every subject in list order with its lines and the exam's own, where it has them.
    struct SubjectLines
    {
        qint64 subjectId = 0;
        QString subject;
        MarkLines own; // the subject's
        std::optional<MarkLines> exam; // the exam's for the subject
    };
    static QList<SubjectLines> OfExam(Database& db, qint64 examId);

private:
    QHash<QString, MarkLines> m_lines;
};
