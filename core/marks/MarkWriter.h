#pragma once

#include "core/app/ChangeContext.h"

#include <QDateTime>
#include <QHash>
#include <QList>
#include <QString>
#include <QVariant>

#include <optional>

// One mark's place: a student, a subject, an exam.
class Database;

struct MarkKey
{
    qint64 student = 0;
    qint64 subject = 0;
    qint64 exam = 0;

    bool operator==(const MarkKey&) const = default;
    friend size_t qHash(const MarkKey& k, size_t seed = 0) { return qHashMulti(seed, k.student, k.subject, k.exam); }
};

// The one way marks are written. Every mark added, changed or deleted through it gets its row in
// the record of mark changes (tblMarkLog) in the same transaction: when, who, on which computer,
// the student, exam and subject, the old and the new value, and the source. Score entry, the
// class mark sheet, the import, the tool and the deletion of a student all write through it, so
// a change that was saved always has its row and one that was not saved has none. On a file the
// writer writes the rows; a server writes them itself, with its own trigger, for every change
// from any client, and the writer passes who, where and through what (Engine::passChangeContext).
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

    // Reads every stored mark of the exam at once, so that stored(), set() and remove() for its
    // marks need no statement of their own: for work that writes many marks of one exam.
    void preloadExam(qint64 examId);
    // Reads every student's 学号 at once for the rows of the record: for work that writes the
    // marks of many students (an import), instead of one look-up per student.
    void preloadStudentNumbers();
    // Reads the stored marks of these students in the exam again, each held against every other
    // writer until the transaction ends (a server's writers of marks run side by side): for a save
    // that compares what is stored with what it read before it overwrites. The file admits one
    // writer at a time: there it reads them again only.
    void holdMarks(qint64 examId, const QVariantList& studentIds);
    // The stored mark; nothing when there is none.
    std::optional<double> stored(qint64 studentId, qint64 subjectId, qint64 examId);

    // Stores the mark: Added when there was none, Changed when it held another value, Unchanged
    // (nothing written, no row in the record) when it held this one.
    Change set(qint64 studentId, qint64 subjectId, qint64 examId, double mark);
    // Stores many marks as set() stores each, for work that writes thousands at once (an
    // import): new marks and the rows of the record go many to a statement. A place may come
    // only once. A mark another computer added meanwhile is refused by the unique key (Constraint):
    // run the transaction in WriteSeeingOthers.
    struct Entry
    {
        MarkKey key;
        double mark = 0;
    };
    void setMany(const QList<Entry>& marks);
    // Deletes the mark: Deleted, or Absent when there was none.
    Change remove(qint64 studentId, qint64 subjectId, qint64 examId);
    // Deletes every mark of the student, each with its row in the record; returns how many.
    qint64 removeStudent(qint64 studentId);

    // How many rows of the record this writer has written.
    qint64 changes() const { return m_logged; }

private:
    // Writes the changed marks of `changed` (student, subject, exam, mark, …) many to a statement and
    // empties it.
    void changeMany(QVariantList& changed);
    void log(qint64 studentId, qint64 subjectId, qint64 examId, const QVariant& before, const QVariant& after);
    // A row of the record, in the order of kLogColumns.
    QVariantList logRow(qint64 studentId, qint64 subjectId, qint64 examId, const QVariant& before,
                        const QVariant& after);
    QString studentNo(qint64 studentId);
    QString examName(qint64 examId);
    QString subjectName(qint64 subjectId);

    Database& m_db;
    ChangeContext m_context;
    QString m_time;
    QHash<qint64, bool> m_preloaded; // exams whose marks m_marks holds in full
    QHash<MarkKey, double> m_marks; // known stored marks (of preloaded exams: all of them)
    QHash<qint64, QString> m_studentNos;
    QHash<qint64, QString> m_examNames;
    QHash<qint64, QString> m_subjectNames;
    qint64 m_logged = 0;
    bool m_recordedByDatabase; // the database writes the record itself
};
