// SPDX-License-Identifier: GPL-3.0-or-later
#include "core/marks/MarkSheet.h"

#include "core/data/Database.h"
#include "core/data/NameLists.h"
#include "core/data/WriteSeeingOthers.h"
#include "core/db/Engine.h"
#include "core/marks/MarkWriter.h"

#include <QSet>

#include <functional>

// Reads one class's marks of one exam into a grid and writes edited cells back only while the
// stored values still equal the ones read. Load turns names into keys; LoadByKeys builds the rows,
// the columns and m_loaded, the last seen value of each filled cell. Save checks the edits inside
// the write, and a finding there ends it before the first change. After a conflict, Resolve moves
// the stored value into m_loaded for the next Save to compare with. Edits address cells by index,
// so they fit only the sheet they were made on.
MarkSheet MarkSheet::Load(Database& db, const QString& grade, const QString& className, const QString& exam,
                          QString* error, const std::optional<QList<qint64>>& onlySubjects)
{
    MarkSheet sheet;
    const auto gradeId = NameLists::keyOf(db, NameLists::List::Year, grade);
    const auto classId = NameLists::keyOf(db, NameLists::List::Class, className);
    const auto examId = NameLists::keyOf(db, NameLists::List::ExamInfo, exam);
    // The names are tested in the order grade, class, exam, and the first one missing is reported.
    // The sheet returned then has no students or subjects. The message is written through the
    // pointer, so error must point to a string.
    if (!gradeId || !classId || !examId) {
        const QString what = !gradeId ? QStringLiteral("年级")
            : !classId                ? QStringLiteral("班级")
                                      : QStringLiteral("考试");
        const QString name = !gradeId ? grade : !classId ? className : exam;
        *error = name.isEmpty() ? QStringLiteral("请先选择%1。").arg(what)
                                : QStringLiteral("没有名为“%1”的%2，请从列表中选择。").arg(name, what);
        return sheet;
    }
    return LoadByKeys(db, *gradeId, *classId, *examId, exam, onlySubjects);
}

MarkSheet MarkSheet::LoadByKeys(Database& db, qint64 gradeId, qint64 classId, qint64 examId, const QString& examName,
                                const std::optional<QList<qint64>>& onlySubjects)
{
    MarkSheet sheet;
    sheet.m_examId = examId;
    sheet.m_examName = examName;
    const RecordSetPtr students = db.openRecordSet(
        QStringLiteral("SELECT ID, 学号, 名字 FROM tblStudent WHERE YearID = ? AND ClassID = ? ORDER BY 学号, ID"),
        { gradeId, classId }, Database::Access::ReadOnly);
    // A student's row is the index in m_students, so a mark read by student ID finds its row
    // without a search.
    QHash<qint64, int> rowOf;
    for (int i = 0; i < students->RecordCount(); ++i) {
        const qint64 id = students->valueAt(i, 0).toLongLong();
        rowOf.insert(id, i);
        sheet.m_students << Student { id, students->textAt(i, 1), students->textAt(i, 2) };
    }
    const MarkRanges ranges = MarkRanges::Load(db);
    const RecordSetPtr subjects = db.openRecordSet(QStringLiteral("SELECT ID, 科目 FROM tblSubject ORDER BY ID"), {},
                                                   Database::Access::ReadOnly);
    QHash<qint64, int> columnOf;
    for (int i = 0; i < subjects->RecordCount(); ++i) {
        const qint64 id = subjects->valueAt(i, 0).toLongLong();
        // A subject left out gets no entry in columnOf, so its marks find no column below and are
        // skipped. With subjects 1, 2 and 5 and onlySubjects holding 2 and 5, subject 2 becomes
        // column 0 and subject 5 column 1.
        if (onlySubjects && !onlySubjects->contains(id))
            continue;
        columnOf.insert(id, int(sheet.m_subjects.size()));
        sheet.m_subjects << Subject { id, subjects->textAt(i, 1), ranges.of(id, sheet.m_examId) };
    }
    // Each row of a read is (student, subject, value); a place already held keeps its first value.
    const auto place = [&](const QString& sql, const std::function<MarkOrState(const RecordSet&, int)>& value) {
        // The values bind by position: both statements passed in ask for the exam, then the grade,
        // then the class.
        const RecordSetPtr rs = db.openRecordSet(sql, { examId, gradeId, classId }, Database::Access::ReadOnly);
        for (int i = 0; i < rs->RecordCount(); ++i) {
            const auto row = rowOf.constFind(rs->valueAt(i, 0).toLongLong());
            const auto column = columnOf.constFind(rs->valueAt(i, 1).toLongLong());
            const MarkOrState v = value(*rs, i);
            if (row != rowOf.cend() && column != columnOf.cend() && !v.empty()
                && !sheet.m_loaded.contains({ *row, *column }))
                sheet.m_loaded.insert({ *row, *column }, v);
        }
    };
    place(QStringLiteral("SELECT e.StudentID, e.SubjectID, e.Mark FROM tblExam AS e JOIN tblStudent AS s ON s.ID = "
                         "e.StudentID WHERE e.ExamID = ? AND s.YearID = ? AND s.ClassID = ? AND e.Mark IS NOT NULL"),
          [](const RecordSet& rs, int i) { return MarkOrState::of(rs.valueAt(i, 2).toDouble()); });
    // A place with a mark keeps the mark: the analyses count it.
    place(QStringLiteral("SELECT m.StudentID, m.SubjectID, m.State FROM tblMarkState AS m JOIN tblStudent AS s ON "
                         "s.ID = m.StudentID WHERE m.ExamID = ? AND s.YearID = ? AND s.ClassID = ?"),
          [](const RecordSet& rs, int i) {
              // A state text that is not recognised gives an empty value, which place() leaves
              // out.
              const auto state = MarkStateOfText(rs.textAt(i, 2));
              return state ? MarkOrState::of(*state) : MarkOrState();
          });
    return sheet;
}

MarkSheet::SaveResult MarkSheet::Save(Database& db, const QHash<Cell, Mark>& edits, const ChangeContext& context)
{
    SaveResult result;
    // A state is written where no mark may be written meanwhile (a place holds one or the other);
    // marks alone are written side by side with other computers' marks.
    bool writesStates = false;
    for (const Mark& m : edits)
        writesStates = writesStates || m.state.has_value();
    // Checked in the write itself: what is stored now is compared with what was read.
    WriteSeeingOthers(
        db,
        [&] {
            // The work can run more than once, so the findings and counts of an earlier run are
            // cleared first. The writer is made anew for the same reason: its cached marks belong
            // to one run.
            result = SaveResult();
            MarkWriter writer(db, context);
            writer.preloadExam(m_examId);
            const MarkRanges ranges = MarkRanges::Load(db);
            // The students still there: one deleted on another computer took its marks along.
            QSet<qint64> present;
            if (!m_students.isEmpty()) {
                QVariantList ids;
                for (const Student& s : std::as_const(m_students))
                    ids << s.id;
                const auto rows
                    = db.query(QStringLiteral("SELECT ID FROM tblStudent WHERE ID IN (%1)")
                                   .arg(QStringList(ids.size(), QStringLiteral("?")).join(QStringLiteral(", "))),
                               ids);
                for (int i = 0; i < rows->rowCount(); ++i)
                    present.insert(rows->intAt(i, 0));
            }
            // The marks of the cells saved, held against every other writer until the commit: what is
            // compared is what this save overwrites.
            QVariantList edited;
            for (auto it = edits.cbegin(); it != edits.cend(); ++it) {
                if (const qint64 id = m_students[it.key().row].id; !edited.contains(id))
                    edited << id;
            }
            // This comes after preloadExam because it replaces the preloaded values of these
            // students with the ones read under the hold, and the comparison below must use those.
            writer.holdMarks(m_examId, edited);
            for (auto it = edits.cbegin(); it != edits.cend(); ++it) {
                const Student& student = m_students[it.key().row];
                const Subject& subject = m_subjects[it.key().column];
                if (!present.contains(student.id)) {
                    result.goneRow = it.key().row;
                    return;
                }
                // Only a mark has a range to keep; a state or an emptied cell passes.
                if (it.value().mark && !ranges.of(subject.id, m_examId).contains(*it.value().mark)) {
                    result.outOfRange = it.key();
                    return;
                }
                if (writer.byQuestions(student.id, subject.id, m_examId)) {
                    result.byQuestions = it.key();
                    return;
                }
                const Mark stored = writer.storedValue(student.id, subject.id, m_examId);
                // Conflicts are collected cell by cell, while the checks above stop at their first
                // hit. Read as 80, stored as 85 and typed as 90 gives a conflict; it would be one
                // even if 85 had been typed.
                if (stored != loaded(it.key()))
                    result.conflicts << Conflict { it.key(), loaded(it.key()), stored, it.value() };
            }
            if (!result.conflicts.isEmpty())
                return;
            // The marks typed go many to a statement (a pasted class is hundreds); the cells emptied
            // delete theirs.
            QList<MarkWriter::Entry> marks;
            for (auto it = edits.cbegin(); it != edits.cend(); ++it) {
                const MarkKey key { m_students[it.key().row].id, m_subjects[it.key().column].id, m_examId };
                const Mark before = writer.storedValue(key.student, key.subject, key.exam);
                if (!it.value().empty()) {
                    // A cell that already holds the typed value is neither written nor counted.
                    if (before == it.value())
                        continue;
                    // For a state the 0 only fills the field: storeMany looks at the state first
                    // and does not use the mark of such an entry.
                    marks << MarkWriter::Entry { key, it.value().mark.value_or(0), it.value().state };
                    (before.empty() ? result.added : result.changed) += 1;
                } else if (writer.remove(key.student, key.subject, key.exam) == MarkWriter::Change::Deleted) {
                    ++result.deleted;
                }
            }
            writer.setMany(marks);
        },
        writesStates ? Engine::WriteKind::RulesOverMarks : Engine::WriteKind::Marks);
    if (result.saved()) {
        // m_loaded changes only after the write has returned, so a write that throws leaves the
        // values as they were read and the next save still compares with them.
        for (auto it = edits.cbegin(); it != edits.cend(); ++it)
            m_loaded.insert(it.key(), it.value());
    }
    return result;
}

bool MarkSheet::Resolve(const Conflict& conflict, bool keepMine)
{
    // Both choices count the stored value as read. If 80 was read, 85 is stored and 90 was typed,
    // keeping the edit lets the next Save write 90 as long as 85 is still there. Dropping the edit
    // is left to the caller, who holds the edits.
    m_loaded.insert(conflict.cell, conflict.stored);
    return keepMine;
}
