// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "core/app/ChangeContext.h"
#include "core/marks/MarkState.h"

#include <QDateTime>
#include <QHash>
#include <QList>
#include <QSet>
#include <QString>
#include <QVariant>

#include <optional>

class Database;

// One mark's place: a student, a subject, an exam.
struct MarkKey
{
    qint64 student = 0;
    qint64 subject = 0;
    qint64 exam = 0;

    bool operator==(const MarkKey&) const = default;
    friend size_t qHash(const MarkKey& k, size_t seed = 0) { return qHashMulti(seed, k.student, k.subject, k.exam); }
};

// What a place holds, read in one statement: whether tblExam has its row (`mark`, which a row
// written outside the program may leave empty) and its state. Throws DbError.
struct StoredPlace
{
    bool markRow = false;
    QVariant mark;
    std::optional<MarkState> state;
};
StoredPlace ReadPlace(Database& db, const MarkKey& key);

// The one way marks and states (缺考, 免考) are written. Every mark or state added, changed or
// deleted through it gets its row in the record of mark changes (tblMarkLog) in the same
// transaction: when, who, on which computer, the student, exam and subject, the old and the new
// value (a mark in 原成绩/新成绩, a state in 原状态/新状态), and the source. A place holds a mark
// (tblExam) or a state (tblMarkState), never both: writing the one takes the other away. Score
// entry, the class mark sheet, the import, the tool and the deletion of a student all write
// through it, so a change that was saved always has its row and one that was not saved has none.
// On a file the writer writes the rows; a server writes them itself, with its own triggers on
// tblExam and tblMarkState, for every change from any client, and the writer passes who, where
// and through what (Engine::passChangeContext). A mark replaced by a state is one row on a file
// (原成绩 and 新状态) and two on a server (the mark deleted, the state added), as each table's
// trigger sees its own change.
//
// A student who has marks per question for an exam's subject (tblItemMark, a paper's) has the
// sum of them as the subject's mark and no state: setItemsMany() writes both (a state there goes),
// and set(), setState(), setMany() and remove() refuse such a place (DbError) — the callers ask
// byQuestions() first and tell the user why.
//
// A writer belongs to one write transaction of `db` (the caller's, e.g. CheckAndWrite's
// work): made inside it and used only there. Each change writes its mark and its row of the
// record together. Throws DbError.
class MarkWriter
{
public:
    enum class Change { Added, Changed, Unchanged, Deleted, Absent };

    MarkWriter(Database& db, ChangeContext context);
    MarkWriter(Database& db, const MarkWriter&) = delete;
    MarkWriter& operator=(const MarkWriter&) = delete;

    // Reads every stored mark and state of the exam at once, so that storedValue(), set()
    // and remove() for its places need no statement of their own: for work that writes many marks of
    // one exam.
    void preloadExam(qint64 examId);
    // Reads every student's 学号 at once for the rows of the record: for work that writes the
    // marks of many students (an import), instead of one look-up per student.
    void preloadStudentNumbers();
    // Reads the stored marks and states of these students in the exam again, each held against
    // every other writer until the transaction ends (a server's writers of marks run side by
    // side): for a save that compares what is stored with what it read before it overwrites. The
    // file admits one writer at a time: there it reads them again only.
    void holdMarks(qint64 examId, const QVariantList& studentIds);
    // The stored mark or state.
    MarkOrState storedValue(qint64 studentId, qint64 subjectId, qint64 examId);

    // Stores the mark: Added when the place held nothing, Changed when it held another mark or a
    // state (which goes), Unchanged (nothing written, no row in the record) when it held this one.
    Change set(qint64 studentId, qint64 subjectId, qint64 examId, double mark);
    // Stores the state, as set() stores a mark (a stored mark goes).
    Change setState(qint64 studentId, qint64 subjectId, qint64 examId, MarkState state);
    // A mark, a state, or (empty) remove().
    Change put(qint64 studentId, qint64 subjectId, qint64 examId, const MarkOrState& value);
    // Stores many marks as set() stores each, for work that writes thousands at once (an
    // import): new marks and the rows of the record go many to a statement. A place may come
    // only once. A mark another computer added meanwhile is refused by the unique key (Constraint):
    // run the transaction in WriteSeeingOthers.
    struct Entry
    {
        MarkKey key;
        double mark = 0;
        std::optional<MarkState> state; // a state instead of the mark (stored one by one)
    };
    void setMany(const QList<Entry>& marks);
    // Deletes the mark or state: Deleted, or Absent when there was none.
    Change remove(qint64 studentId, qint64 subjectId, qint64 examId);
    // Deletes every mark and state of the student (its marks per question too), each with its row
    // in the record; returns how many subject marks.
    qint64 removeStudent(qint64 studentId);

    // Marks per question (MarkWriterItems.cpp).
    // Whether the student has marks per question for the exam's subject. Answered from what
    // preloadExam() read for a preloaded exam, otherwise by a look-up.
    bool byQuestions(qint64 studentId, qint64 subjectId, qint64 examId);
    // The paper the marks per question belong to.
    struct ItemPaper
    {
        qint64 paperId = 0;
        qint64 examId = 0;
        qint64 subjectId = 0;
    };
    struct ItemEntry
    {
        qint64 itemId = 0;
        QString number; // 题号, for the record
        double mark = 0;
        QString answer; // the letters given to an objective question; empty otherwise
    };
    struct StudentItems
    {
        qint64 studentId = 0;
        QList<ItemEntry> items; // one for every question of the paper
    };
    // A question's mark and answer as stored.
    struct StoredItem
    {
        double mark = 0;
        QString answer;
    };
    using PaperItems = QHash<qint64, QHash<qint64, StoredItem>>; // by student, then question
    // Every stored mark per question of the paper (read once; this writer's writes included).
    const PaperItems& storedItems(const ItemPaper& paper);
    // Stores each student's marks for the questions of the paper and, as their sum (to a
    // millionth), the subject's mark; each question mark added or changed gets its row in the
    // record with its 题号, as the subject's mark does. New rows go many to a statement.
    void setItemsMany(const ItemPaper& paper, const QList<StudentItems>& students);

    // How many rows of the record this writer has written.
    qint64 changes() const { return m_logged; }

private:
    // Writes the changed marks of `changed` (student, subject, exam, mark, …) many to a statement and
    // empties it.
    void changeMany(QVariantList& changed);
    Change store(const MarkKey& key, double mark);
    void storeMany(const QList<Entry>& marks);
    // Throws when the place has marks per question.
    void refuseByQuestions(qint64 studentId, qint64 subjectId, qint64 examId);
    void preloadItemStudents(qint64 examId);
    qint64 removeStudentItems(qint64 studentId);
    void log(const MarkKey& key, const MarkOrState& before, const MarkOrState& after);
    // A row of the record, in the order of logColumns().
    QVariantList logRow(const MarkKey& key, const MarkOrState& before, const MarkOrState& after);
    static const QStringList& logColumns();
    // Takes a stored state away without a row of the writer's in the record (the write that
    // replaces it has one; a server records the state's deletion itself).
    void dropState(const MarkKey& key);
    QString studentNo(qint64 studentId);
    QString examName(qint64 examId);
    QString subjectName(qint64 subjectId);

    Database& m_db;
    ChangeContext m_context;
    QString m_time;
    QHash<qint64, bool> m_preloaded; // exams whose marks m_marks holds in full
    QHash<MarkKey, double> m_marks; // known stored marks (of preloaded exams: all of them)
    QHash<MarkKey, MarkState> m_states; // known stored states (of preloaded exams: all of them)
    // Places read whole (outside preloaded exams): what m_marks and m_states lack there is not stored.
    QHash<MarkKey, bool> m_placeKnown;
    QSet<MarkKey> m_byQuestions; // of preloaded exams: every place with marks per question
    QHash<qint64, PaperItems> m_items; // by paper
    QHash<qint64, QString> m_studentNos;
    QHash<qint64, QString> m_examNames;
    QHash<qint64, QString> m_subjectNames;
    qint64 m_logged = 0;
    bool m_recordedByDatabase; // the database writes the record itself
};
