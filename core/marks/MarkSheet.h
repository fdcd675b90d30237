// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "core/app/ChangeContext.h"
#include "core/marks/MarkRange.h"
#include "core/marks/MarkState.h"

#include <QHash>
#include <QList>
#include <QString>

#include <optional>

class Database;

// One class's marks of one exam as a sheet: the students of the class (rows, by 学号) by the
// school's subjects (columns). It remembers every mark as it was read, so that a save can tell
// a mark that another computer changed meanwhile from one the user changed: such a mark is
// never overwritten silently, the save shows both and writes nothing until the user chose.
class MarkSheet
{
public:
    struct Student
    {
        qint64 id = 0;
        QString number;
        QString name;
    };
    struct Subject
    {
        qint64 id = 0;
        QString name;
        MarkRange range;
    };
    // A cell: row (student) and column (subject), both from 0.
    struct Cell
    {
        int row = 0;
        int column = 0;
        bool operator==(const Cell&) const = default;
        friend size_t qHash(const Cell& c, size_t seed = 0) { return qHashMulti(seed, c.row, c.column); }
    };
    using Mark = MarkOrState; // a mark, 缺考 or 免考, or nothing

    // The students of the grade and class with every mark of the exam. `error` tells why there
    // is no sheet (a name that has no row). `onlySubjects`: the columns of these subjects alone
    // (a teacher's), still in the subjects' list order. Throws DbError.
    static MarkSheet Load(Database& db, const QString& grade, const QString& className, const QString& exam,
                          QString* error, const std::optional<QList<qint64>>& onlySubjects = std::nullopt);
    // The same by the keys of the grade, the class and the exam (the exam named `examName`).
    static MarkSheet LoadByKeys(Database& db, qint64 gradeId, qint64 classId, qint64 examId, const QString& examName,
                                const std::optional<QList<qint64>>& onlySubjects = std::nullopt);

    qint64 examId() const { return m_examId; }
    const QString& examName() const { return m_examName; }
    const QList<Student>& students() const { return m_students; }
    const QList<Subject>& subjects() const { return m_subjects; }
    // The mark as it was read (or as this sheet last saved it).
    Mark loaded(const Cell& cell) const { return m_loaded.value(cell); }

    // A mark that another computer changed since it was read: what was read, what is stored
    // now, and what the user typed.
    struct Conflict
    {
        Cell cell;
        Mark loaded;
        Mark stored;
        Mark mine;
    };
    struct SaveResult
    {
        // Not empty: nothing was written; the user chooses for each cell (Resolve) and saves again.
        QList<Conflict> conflicts;
        // A mark outside its range (the full mark may have changed meanwhile): nothing was written.
        std::optional<Cell> outOfRange;
        // A student deleted meanwhile on another computer, with an edited cell: nothing was written.
        std::optional<int> goneRow;
        int added = 0;
        int changed = 0;
        int deleted = 0;
        // A mark of a student who has marks per question for the subject (its mark is their sum):
        // nothing was written.
        std::optional<Cell> byQuestions;
        bool saved() const { return conflicts.isEmpty() && !outOfRange && !goneRow && !byQuestions; }
    };
    // Writes the edited cells (a mark, a state, or nothing to delete the stored one) in one transaction
    // through the marks path, each change recorded with `context`; a cell whose stored mark is
    // no longer the one read is a conflict. After a save the marks written count as read.
    SaveResult Save(Database& db, const QHash<Cell, Mark>& edits, const ChangeContext& context);
    // The user's choice for a conflict: keep what they typed (the next save writes it over the
    // mark now stored, unless that changes again), or take the stored mark (their edit goes).
    // Returns whether the edit stays.
    bool Resolve(const Conflict& conflict, bool keepMine);
    // The mark as the user saw it when it was read earlier, elsewhere (a page of the web service
    // that came back with what it showed): the save compares the stored mark with this one.
    void remember(const Cell& cell, const Mark& seen) { m_loaded.insert(cell, seen); }

private:
    qint64 m_examId = 0;
    QString m_examName;
    QList<Student> m_students;
    QList<Subject> m_subjects;
    QHash<Cell, Mark> m_loaded;
};
