// SPDX-License-Identifier: GPL-3.0-or-later
// The marks per question of MarkWriter: a paper's question marks of a student and, as their sum,
// the subject's mark, written together with their rows in the record of mark changes.
#include "core/base/ScoreKey.h"
#include "core/data/Database.h"
#include "core/db/BatchInsert.h"
#include "core/db/DbError.h"
#include "core/db/Engine.h"
#include "core/marks/MarkWriter.h"

#include <QSet>

#include <cmath>

namespace {

// A sum of marks as stored: to a millionth, as marks are compared.
double sumOf(const QList<MarkWriter::ItemEntry>& items)
{
    double sum = 0;
    for (const MarkWriter::ItemEntry& i : items)
        sum += i.mark;
    // Doubles drift as they add up: 0.1 + 0.2 gives 0.30000000000000004, which the rounding brings
    // back to 0.3.
    return RoundedScore(sum);
}

QVariant answerValue(const QString& answer)
{
    // No answer is stored as NULL, and storedItems() reads NULL back as the empty string, so the
    // comparison in setItemsMany() finds such a question unchanged.
    return answer.isEmpty() ? QVariant() : QVariant(answer);
}

} // namespace

void MarkWriter::preloadItemStudents(qint64 examId)
{
    const auto r = m_db.query(QStringLiteral("SELECT DISTINCT p.SubjectID, m.StudentID FROM tblPaper AS p "
                                             "JOIN tblItemMark AS m ON m.PaperID = p.ID WHERE p.ExamID = ?"),
                              { examId });
    // The statement returns the subject first and the student second, while a MarkKey takes the
    // student first, hence the swapped indexes.
    for (int i = 0; i < r->rowCount(); ++i)
        m_byQuestions.insert({ r->intAt(i, 1), r->intAt(i, 0), examId });
}

bool MarkWriter::byQuestions(qint64 studentId, qint64 subjectId, qint64 examId)
{
    // For a preloaded exam the set is complete, so a missing key means no marks per question. For
    // another exam it may hold only the places setItemsMany() added, so the database is asked
    // instead.
    if (m_preloaded.contains(examId))
        return m_byQuestions.contains({ studentId, subjectId, examId });
    return !m_db.queryValue(QStringLiteral("SELECT 1 FROM tblPaper AS p JOIN tblItemMark AS m ON m.PaperID = p.ID "
                                           "WHERE p.ExamID = ? AND p.SubjectID = ? AND m.StudentID = ? LIMIT 1"),
                            { examId, subjectId, studentId })
                .isNull();
}

void MarkWriter::refuseByQuestions(qint64 studentId, qint64 subjectId, qint64 examId)
{
    if (byQuestions(studentId, subjectId, examId))
        throw DbError(DbError::Kind::Other,
                      QStringLiteral("学号 %1 的这门科目有小题成绩，科目成绩是小题成绩之和，不能直接修改。")
                          .arg(studentNo(studentId)));
}

const MarkWriter::PaperItems& MarkWriter::storedItems(const ItemPaper& paper)
{
    // A paper is read once per writer; setItemsMany() keeps this copy in step with what it writes.
    if (const auto known = m_items.constFind(paper.paperId); known != m_items.cend())
        return *known;
    PaperItems& out = m_items[paper.paperId];
    const auto r = m_db.query(QStringLiteral("SELECT StudentID, ItemID, Mark, 作答 FROM tblItemMark WHERE PaperID = ?"),
                              { paper.paperId });
    for (int i = 0; i < r->rowCount(); ++i)
        out[r->intAt(i, 0)].insert(r->intAt(i, 1),
                                   StoredItem { r->numberAt(i, 2), r->isNull(i, 3) ? QString() : r->textAt(i, 3) });
    return out;
}

void MarkWriter::setItemsMany(const ItemPaper& paper, const QList<StudentItems>& students)
{
    // Called for its effect: it fills m_items, so the reference taken next is to the loaded marks
    // and not to a new empty hash, which would make stored questions look new and insert them
    // twice.
    storedItems(paper);
    PaperItems& stored = m_items[paper.paperId];
    QStringList itemLogColumns = logColumns();
    // 题号 is the last column, so the number is appended to what logRow() returns.
    itemLogColumns << QStringLiteral("题号");
    // A question's mark changes in its place (an update), so that a database that writes the
    // record itself, as a server does, records it as the change it is.
    BatchInsert added(m_db.engine(), QStringLiteral("tblItemMark"),
                      { QStringLiteral("PaperID"), QStringLiteral("StudentID"), QStringLiteral("ItemID"),
                        QStringLiteral("Mark"), QStringLiteral("作答") });
    BatchInsert records(m_db.engine(), QStringLiteral("tblMarkLog"), itemLogColumns);
    QList<Entry> sums;
    sums.reserve(students.size());
    for (const StudentItems& s : students) {
        QHash<qint64, StoredItem>& now = stored[s.studentId];
        const QHash<qint64, StoredItem> before = now;
        // The count catches a stored question missing from the list: with 1, 2, 3 stored and 1, 2
        // given, both given ones match, yet the student has changed.
        bool same = before.size() == s.items.size();
        for (const ItemEntry& e : s.items) {
            const auto it = before.constFind(e.itemId);
            same = same && it != before.cend() && it->mark == e.mark && it->answer == e.answer;
        }
        // An unchanged student costs no statement, and no sum is passed on, so the subject's mark
        // is left alone too.
        if (same)
            continue;
        QSet<qint64> given;
        for (const ItemEntry& e : s.items) {
            given.insert(e.itemId);
            const auto it = before.constFind(e.itemId);
            if (it == before.cend())
                added.add({ paper.paperId, s.studentId, e.itemId, e.mark, answerValue(e.answer) });
            else if (it->mark != e.mark || it->answer != e.answer)
                m_db.execute(QStringLiteral("UPDATE tblItemMark SET Mark = ?, 作答 = ? "
                                            "WHERE PaperID = ? AND StudentID = ? AND ItemID = ?"),
                             { e.mark, answerValue(e.answer), paper.paperId, s.studentId, e.itemId });
            // The record is about marks: when 3 points with "A" become 3 points with "B", the
            // stored row is updated, but the writer logs and counts nothing.
            if (it != before.cend() && it->mark == e.mark)
                continue;
            if (!m_recordedByDatabase) {
                QVariantList row
                    = logRow({ s.studentId, paper.subjectId, paper.examId },
                             it != before.cend() ? MarkOrState::of(it->mark) : MarkOrState {}, MarkOrState::of(e.mark));
                row << e.number;
                records.add(row);
            }
            // Counted also when the database writes the row itself, so changes() covers both
            // cases.
            ++m_logged;
        }
        // A stored question left out of the list is deleted, so that the rows that remain add up
        // to the sum stored for the subject.
        for (auto it = before.cbegin(); it != before.cend(); ++it) {
            if (!given.contains(it.key()))
                m_db.execute(
                    QStringLiteral("DELETE FROM tblItemMark WHERE PaperID = ? AND StudentID = ? AND ItemID = ?"),
                    { paper.paperId, s.studentId, it.key() });
        }
        now.clear();
        for (const ItemEntry& e : s.items)
            now.insert(e.itemId, StoredItem { e.mark, e.answer });
        // The sum runs over all given questions, not just the changed ones, because it replaces
        // the subject's whole mark.
        sums << Entry { { s.studentId, paper.subjectId, paper.examId }, sumOf(s.items), std::nullopt };
        m_byQuestions.insert({ s.studentId, paper.subjectId, paper.examId });
    }
    added.finish();
    records.finish();
    // This goes to storeMany() directly, since setMany() refuses places with marks per question,
    // which these now are.
    storeMany(sums);
}

qint64 MarkWriter::removeStudentItems(qint64 studentId)
{
    // Read before the delete below, because the rows of the record need the old marks and each
    // question's 题号.
    const auto r = m_db.query(
        QStringLiteral(
            "SELECT p.ExamID, p.SubjectID, i.题号, m.Mark FROM tblItemMark AS m "
            "JOIN tblPaper AS p ON p.ID = m.PaperID JOIN tblPaperItem AS i ON i.ID = m.ItemID "
            "WHERE m.PaperID IN (SELECT ID FROM tblPaper) AND m.StudentID = ? ORDER BY p.ExamID, p.SubjectID, i.序号"),
        { studentId });
    if (r->rowCount() == 0)
        return 0;
    QStringList itemLogColumns = logColumns();
    itemLogColumns << QStringLiteral("题号");
    BatchInsert records(m_db.engine(), QStringLiteral("tblMarkLog"), itemLogColumns);
    for (int i = 0; i < r->rowCount(); ++i) {
        if (!m_recordedByDatabase) {
            QVariantList row
                = logRow({ studentId, r->intAt(i, 1), r->intAt(i, 0) }, MarkOrState::of(r->numberAt(i, 3)), {});
            row << r->textAt(i, 2);
            records.add(row);
        }
        ++m_logged;
        // A subject comes up once per question, so its key is removed at the first one and the
        // later calls do nothing.
        m_byQuestions.remove({ studentId, r->intAt(i, 1), r->intAt(i, 0) });
    }
    records.finish();
    m_db.execute(QStringLiteral("DELETE FROM tblItemMark WHERE PaperID IN (SELECT ID FROM tblPaper) AND StudentID = ?"),
                 { studentId });
    // This counts question marks, not subjects: two papers with 20 marked questions each give 40.
    return r->rowCount();
}
