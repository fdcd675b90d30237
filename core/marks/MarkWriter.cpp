// SPDX-License-Identifier: GPL-3.0-or-later
#include "core/marks/MarkWriter.h"

#include "core/data/Database.h"
#include "core/db/BatchInsert.h"
#include "core/db/DbError.h"
#include "core/db/Engine.h"

#include <iterator>

namespace {

// Changed marks go 500 to a statement, as new ones do (BatchInsert).
constexpr int kChangedPerStatement = 500;

// The order here is shared: kLogInsert takes its column list from it, storeMany hands it to
// BatchInsert, and logRow lists its 14 values in the same sequence. A column added or moved here
// must be added or moved in logRow too, or values land in the wrong columns.
const QStringList kLogColumns { QStringLiteral("时间"),      QStringLiteral("用户"),      QStringLiteral("计算机"),
                                QStringLiteral("StudentID"), QStringLiteral("学号"),      QStringLiteral("ExamID"),
                                QStringLiteral("考试名称"),  QStringLiteral("SubjectID"), QStringLiteral("科目"),
                                QStringLiteral("原成绩"),    QStringLiteral("新成绩"),    QStringLiteral("来源"),
                                QStringLiteral("原状态"),    QStringLiteral("新状态") };

// Must stay below kLogColumns, since objects in one source file are initialised from top to
// bottom. The number of placeholders follows the number of columns.
const QString kLogInsert = QStringLiteral("INSERT INTO tblMarkLog (%1) VALUES (%2)")
                               .arg(kLogColumns.join(QStringLiteral(", ")),
                                    QStringList(kLogColumns.size(), QStringLiteral("?")).join(QStringLiteral(", ")));

const QString kPlace = QStringLiteral(" WHERE StudentID = ? AND SubjectID = ? AND ExamID = ?");

// Local time with its offset, to the second: "2024-11-05T09:30:00+08:00".
QString now()
{
    const QDateTime local = QDateTime::currentDateTime();
    // A local QDateTime written as ISODate carries no offset, so it is first turned into a time
    // with a fixed one.
    return local.toOffsetFromUtc(local.offsetFromUtc()).toString(Qt::ISODate);
}

// Looks a name up once per key and keeps it in the cache passed in. A key with no row is cached as
// an empty string, so it is not asked for again either.
QString nameOf(Database& db, QHash<qint64, QString>& cache, qint64 key, const QString& sql)
{
    const auto it = cache.constFind(key);
    if (it != cache.cend())
        return *it;
    const auto r = db.query(sql, { key });
    const QString name = r->rowCount() > 0 ? r->textAt(0, 0) : QString();
    cache.insert(key, name);
    return name;
}

QVariantList placeOf(const MarkKey& k)
{
    return { k.student, k.subject, k.exam };
}

QVariant markOf(const MarkOrState& v)
{
    return v.mark ? QVariant(*v.mark) : QVariant();
}

QVariant stateOf(const MarkOrState& v)
{
    return v.state ? QVariant(MarkStateText(*v.state)) : QVariant();
}

} // namespace

StoredPlace ReadPlace(Database& db, const MarkKey& key)
{
    // The leading 0 or 1 tells which table a row came from, and NULL pads the column that table
    // lacks, so both halves fit one UNION ALL. Each half has three placeholders of its own, hence
    // placeOf twice and six values.
    const auto r = db.query(QStringLiteral("SELECT 0, Mark, NULL FROM tblExam") + kPlace
                                + QStringLiteral(" UNION ALL SELECT 1, NULL, State FROM tblMarkState") + kPlace,
                            placeOf(key) + placeOf(key));
    StoredPlace place;
    for (int i = 0; i < r->rowCount(); ++i) {
        if (r->intAt(i, 0) == 0) {
            place.markRow = true;
            place.mark = r->value(i, 1);
        } else {
            place.state = MarkStateOfText(r->textAt(i, 2));
        }
    }
    return place;
}

// The time is taken once, at creation, so the rows this writer logs itself carry the same moment
// however long the work takes.
MarkWriter::MarkWriter(Database& db, ChangeContext context)
    : m_db(db)
    , m_context(std::move(context))
    , m_time(now())
    , m_recordedByDatabase(db.engine().recordsMarkChanges())
{
    // A server writes the record itself, with the person of the connection's login; who and
    // where are settings of this transaction.
    if (m_recordedByDatabase)
        db.engine().passChangeContext(m_context.user, m_context.computer, m_context.source);
}

// Reads an exam's marks and states into the caches, so that storedValue needs no query for its
// places. From then on a place missing from both caches counts as empty, which is why the exam is
// marked as preloaded only at the end, after the reads have succeeded.
void MarkWriter::preloadExam(qint64 examId)
{
    if (m_preloaded.contains(examId))
        return;
    const auto r
        = m_db.query(QStringLiteral("SELECT StudentID, SubjectID, Mark FROM tblExam WHERE ExamID = ?"), { examId });
    for (int i = 0; i < r->rowCount(); ++i) {
        if (!r->isNull(i, 2))
            m_marks.insert({ r->intAt(i, 0), r->intAt(i, 1), examId }, r->numberAt(i, 2));
    }
    const auto s = m_db.query(QStringLiteral("SELECT StudentID, SubjectID, State FROM tblMarkState WHERE ExamID = ?"),
                              { examId });
    for (int i = 0; i < s->rowCount(); ++i) {
        if (const auto state = MarkStateOfText(s->textAt(i, 2)))
            m_states.insert({ s->intAt(i, 0), s->intAt(i, 1), examId }, *state);
    }
    preloadItemStudents(examId);
    m_preloaded.insert(examId, true);
}

void MarkWriter::preloadStudentNumbers()
{
    if (m_recordedByDatabase)
        return; // the record's names are the database's to look up
    const auto r = m_db.query(QStringLiteral("SELECT ID, 学号 FROM tblStudent"), {});
    m_studentNos.reserve(r->rowCount());
    for (int i = 0; i < r->rowCount(); ++i)
        m_studentNos.insert(r->intAt(i, 0), r->textAt(i, 1));
}

// Answers from the caches and reads a place from the database at its first use, unless its exam is
// preloaded. The methods that write keep the caches up to date; a change made by another computer
// shows only once holdMarks has read the place again.
MarkOrState MarkWriter::storedValue(qint64 studentId, qint64 subjectId, qint64 examId)
{
    const MarkKey key { studentId, subjectId, examId };
    if (!m_preloaded.contains(examId) && !m_placeKnown.contains(key)) {
        // One statement for the mark and the state: on a server each is a round trip.
        const StoredPlace place = ReadPlace(m_db, key);
        if (place.markRow && !place.mark.isNull())
            m_marks.insert(key, place.mark.toDouble());
        if (place.state)
            m_states.insert(key, *place.state);
        // Set for an empty place too, so a place that holds nothing is not read again.
        m_placeKnown.insert(key, true);
    }
    // The mark wins where both caches hold the place, as it does when a MarkSheet is loaded.
    if (const auto mark = m_marks.constFind(key); mark != m_marks.cend())
        return MarkOrState::of(*mark);
    const auto it = m_states.constFind(key);
    return it == m_states.cend() ? MarkOrState {} : MarkOrState::of(*it);
}

void MarkWriter::dropState(const MarkKey& key)
{
    m_db.execute(QStringLiteral("DELETE FROM tblMarkState") + kPlace, placeOf(key));
    m_states.remove(key);
}

MarkWriter::Change MarkWriter::set(qint64 studentId, qint64 subjectId, qint64 examId, double mark)
{
    refuseByQuestions(studentId, subjectId, examId);
    return store({ studentId, subjectId, examId }, mark);
}

// The old value is read first, because the caches change below and the record needs it. 80 to 85
// is one UPDATE and gives Changed. 缺考 to 85 deletes the state, inserts the mark and also gives
// Changed, since the place was not empty. The check on marks per question is made by set(), not
// here.
MarkWriter::Change MarkWriter::store(const MarkKey& key, double mark)
{
    const MarkOrState before = storedValue(key.student, key.subject, key.exam);
    if (before.mark && *before.mark == mark)
        return Change::Unchanged;
    if (before.state)
        dropState(key);
    // A mark another computer deleted since it was read (a server's writers of marks work side by
    // side) is inserted again.
    if (before.mark
        && m_db.execute(QStringLiteral("UPDATE tblExam SET Mark = ?") + kPlace, QVariantList { mark } + placeOf(key))
            > 0) {
        // changed in its place
    } else {
        // The unique key holds one mark per place even where this writer's reading is out of date
        // (the server then fails the whole transaction as serialisation demands, and it runs again).
        m_db.execute(QStringLiteral("INSERT INTO tblExam (SubjectID, StudentID, ExamID, Mark) VALUES (?, ?, ?, ?) "
                                    "ON CONFLICT (StudentID, SubjectID, ExamID) DO UPDATE SET Mark = excluded.Mark"),
                     { key.subject, key.student, key.exam, mark });
    }
    m_marks.insert(key, mark);
    log(key, before, MarkOrState::of(mark));
    return before.empty() ? Change::Added : Change::Changed;
}

MarkWriter::Change MarkWriter::setState(qint64 studentId, qint64 subjectId, qint64 examId, MarkState state)
{
    refuseByQuestions(studentId, subjectId, examId);
    const MarkKey key { studentId, subjectId, examId };
    const MarkOrState before = storedValue(studentId, subjectId, examId);
    if (before.state == state)
        return Change::Unchanged;
    if (before.mark) {
        m_db.execute(QStringLiteral("DELETE FROM tblExam") + kPlace, placeOf(key));
        m_marks.remove(key);
    }
    // A state changed in its place is an update, so that a server's record sees the change it is.
    if (before.state)
        m_db.execute(QStringLiteral("UPDATE tblMarkState SET State = ?") + kPlace,
                     QVariantList { MarkStateText(state) } + placeOf(key));
    else
        m_db.execute(
            QStringLiteral("INSERT INTO tblMarkState (StudentID, SubjectID, ExamID, State) VALUES (?, ?, ?, ?) "
                           "ON CONFLICT (StudentID, SubjectID, ExamID) DO UPDATE SET State = excluded.State"),
            { studentId, subjectId, examId, MarkStateText(state) });
    m_states.insert(key, state);
    m_placeKnown.insert(key, true);
    log(key, before, MarkOrState::of(state));
    return before.empty() ? Change::Added : Change::Changed;
}

// The state is looked at first, so a value with both is written as a state; an empty value deletes
// what is stored.
MarkWriter::Change MarkWriter::put(qint64 studentId, qint64 subjectId, qint64 examId, const MarkOrState& value)
{
    if (value.state)
        return setState(studentId, subjectId, examId, *value.state);
    if (value.mark)
        return set(studentId, subjectId, examId, *value.mark);
    return remove(studentId, subjectId, examId);
}

MarkWriter::Change MarkWriter::remove(qint64 studentId, qint64 subjectId, qint64 examId)
{
    refuseByQuestions(studentId, subjectId, examId);
    const MarkKey key { studentId, subjectId, examId };
    const MarkOrState before = storedValue(studentId, subjectId, examId);
    // The delete on tblExam runs whatever storedValue returned, because a row with a NULL mark
    // reads as empty yet is still there. The count of deleted rows, not the old value, therefore
    // decides between Absent and Deleted.
    const qint64 gone = m_db.execute(QStringLiteral("DELETE FROM tblExam") + kPlace, placeOf(key))
        + (before.state ? m_db.execute(QStringLiteral("DELETE FROM tblMarkState") + kPlace, placeOf(key)) : 0);
    m_marks.remove(key);
    m_states.remove(key);
    if (gone == 0)
        return Change::Absent;
    // A row without a value (none of the program's paths writes one) is deleted all the same.
    log(key, before, {});
    return Change::Deleted;
}

// Records each mark and state as deleted, then deletes them with one statement per table; the
// reads come first because the records need the old values. The result counts the rows of tblExam
// alone, so a student with three marks and one 免考 gives 3.
qint64 MarkWriter::removeStudent(qint64 studentId)
{
    const auto r = m_db.query(
        QStringLiteral("SELECT SubjectID, ExamID, Mark FROM tblExam WHERE StudentID = ? ORDER BY ExamID, SubjectID"),
        { studentId });
    for (int i = 0; i < r->rowCount(); ++i) {
        const MarkKey key { studentId, r->intAt(i, 0), r->intAt(i, 1) };
        log(key, r->isNull(i, 2) ? MarkOrState {} : MarkOrState::of(r->numberAt(i, 2)), {});
        m_marks.remove(key);
    }
    m_db.execute(QStringLiteral("DELETE FROM tblExam WHERE StudentID = ?"), { studentId });
    const auto s = m_db.query(QStringLiteral("SELECT SubjectID, ExamID, State FROM tblMarkState WHERE StudentID = ? "
                                             "ORDER BY ExamID, SubjectID"),
                              { studentId });
    for (int i = 0; i < s->rowCount(); ++i) {
        const MarkKey key { studentId, s->intAt(i, 0), s->intAt(i, 1) };
        const auto state = MarkStateOfText(s->textAt(i, 2));
        log(key, state ? MarkOrState::of(*state) : MarkOrState {}, {});
        m_states.remove(key);
    }
    if (s->rowCount() > 0)
        m_db.execute(QStringLiteral("DELETE FROM tblMarkState WHERE StudentID = ?"), { studentId });
    removeStudentItems(studentId);
    return r->rowCount();
}

void MarkWriter::log(const MarkKey& key, const MarkOrState& before, const MarkOrState& after)
{
    // Where the database records changes itself, a row written here would record the change twice.
    // m_logged counts it in both cases.
    if (!m_recordedByDatabase)
        m_db.execute(kLogInsert, logRow(key, before, after));
    ++m_logged;
}

QVariantList MarkWriter::logRow(const MarkKey& key, const MarkOrState& before, const MarkOrState& after)
{
    return { m_time,
             m_context.user,
             m_context.computer,
             key.student,
             studentNo(key.student),
             key.exam,
             examName(key.exam),
             key.subject,
             subjectName(key.subject),
             markOf(before),
             markOf(after),
             m_context.source,
             stateOf(before),
             stateOf(after) };
}

void MarkWriter::setMany(const QList<Entry>& marks)
{
    // The entries are all checked before the first is written; storeMany checks only those with a
    // state, through setState().
    for (const Entry& e : marks)
        refuseByQuestions(e.key.student, e.key.subject, e.key.exam);
    storeMany(marks);
}

// Splits the marks into changes to rows that exist, sent by changeMany, and new rows, collected in
// added. A mark equal to the stored one is dropped without a record. With 1200 changed marks the
// loop sends two statements of 500, and the call after it sends the remaining 200.
void MarkWriter::storeMany(const QList<Entry>& marks)
{
    BatchInsert added(
        m_db.engine(), QStringLiteral("tblExam"),
        { QStringLiteral("SubjectID"), QStringLiteral("StudentID"), QStringLiteral("ExamID"), QStringLiteral("Mark") });
    BatchInsert records(m_db.engine(), QStringLiteral("tblMarkLog"), kLogColumns);
    QVariantList changed;
    for (const Entry& e : marks) {
        const MarkKey& k = e.key;
        // States are few (the absent of an exam): each is written as setState() writes it.
        if (e.state) {
            setState(k.student, k.subject, k.exam, *e.state);
            continue;
        }
        const MarkOrState before = storedValue(k.student, k.subject, k.exam);
        if (before.mark && *before.mark == e.mark)
            continue;
        if (before.state)
            dropState(k);
        if (before.mark) {
            // Student, subject, exam, mark is the order of v(s, j, x, m) in changeMany. The insert
            // below puts the subject first, as its own column list does.
            changed << k.student << k.subject << k.exam << e.mark;
            // Each mark takes four values, so a batch is full at 4 * 500 = 2000. The list grows by
            // four at a time and changeMany empties it, so the test for equality cannot step over
            // the limit.
            if (changed.size() == 4 * kChangedPerStatement)
                changeMany(changed);
        } else {
            added.add({ k.subject, k.student, k.exam, e.mark });
        }
        m_marks.insert(k, e.mark);
        if (!m_recordedByDatabase)
            records.add(logRow(k, before, MarkOrState::of(e.mark)));
        ++m_logged;
    }
    changeMany(changed);
    added.finish();
    records.finish();
}

void MarkWriter::changeMany(QVariantList& changed)
{
    const int rows = int(changed.size() / 4);
    // VALUES needs at least one row, and the last call from storeMany often has nothing left to
    // send.
    if (rows == 0)
        return;
    // The first row's casts give the server the values' types; the file takes them as they are.
    QString values = QStringLiteral("(CAST(? AS INTEGER), CAST(? AS INTEGER), CAST(? AS INTEGER), CAST(? AS NUMERIC))");
    // Three changed marks are twelve values and make three rows: the one with casts and two plain
    // ones.
    for (int i = 1; i < rows; ++i)
        values += QStringLiteral(", (?, ?, ?, ?)");
    // A place has at most one row in tblExam, so a place without one makes the count fall short of
    // the rows sent.
    const qint64 written = m_db.execute(
        QStringLiteral("WITH v(s, j, x, m) AS (VALUES %1) UPDATE tblExam SET Mark = v.m FROM v "
                       "WHERE tblExam.StudentID = v.s AND tblExam.SubjectID = v.j AND tblExam.ExamID = v.x")
            .arg(values),
        changed);
    changed.clear();
    // A mark another computer deleted since it was read: the work decides again.
    if (written != rows)
        throw DbError(DbError::Kind::Constraint, QStringLiteral("另一台电脑刚删除了要修改的成绩"));
}

// Reads the places of these students in one exam again, with the engine's row lock clause, and
// replaces what the caches held for them. The cached values are dropped first, since a mark
// deleted meanwhile returns no row and would otherwise stay cached. Other students and exams keep
// their values.
void MarkWriter::holdMarks(qint64 examId, const QVariantList& studentIds)
{
    if (studentIds.isEmpty())
        return;
    QSet<qint64> students;
    for (const QVariant& id : studentIds)
        students.insert(id.toLongLong());
    for (auto it = m_marks.begin(); it != m_marks.end();)
        it = it.key().exam == examId && students.contains(it.key().student) ? m_marks.erase(it) : std::next(it);
    for (auto it = m_states.begin(); it != m_states.end();)
        it = it.key().exam == examId && students.contains(it.key().student) ? m_states.erase(it) : std::next(it);
    const QString these = QStringLiteral(" WHERE ExamID = ? AND StudentID IN (%1)%2")
                              .arg(QStringList(studentIds.size(), QStringLiteral("?")).join(QStringLiteral(", ")),
                                   m_db.engine().rowLockClause());
    // The exam fills the first placeholder and the students fill the IN list; both queries below
    // share the clause and these values.
    const QVariantList params = QVariantList { examId } + studentIds;
    const auto marks = m_db.query(QStringLiteral("SELECT StudentID, SubjectID, Mark FROM tblExam") + these, params);
    for (int i = 0; i < marks->rowCount(); ++i) {
        if (!marks->isNull(i, 2))
            m_marks.insert({ marks->intAt(i, 0), marks->intAt(i, 1), examId }, marks->numberAt(i, 2));
    }
    const auto states
        = m_db.query(QStringLiteral("SELECT StudentID, SubjectID, State FROM tblMarkState") + these, params);
    for (int i = 0; i < states->rowCount(); ++i) {
        if (const auto state = MarkStateOfText(states->textAt(i, 2)))
            m_states.insert({ states->intAt(i, 0), states->intAt(i, 1), examId }, *state);
    }
}

const QStringList& MarkWriter::logColumns()
{
    return kLogColumns;
}

// This and the two lookups below each have a cache of their own, since a student, an exam and a
// subject may have the same ID.
QString MarkWriter::studentNo(qint64 studentId)
{
    return nameOf(m_db, m_studentNos, studentId, QStringLiteral("SELECT 学号 FROM tblStudent WHERE ID = ?"));
}

QString MarkWriter::examName(qint64 examId)
{
    return nameOf(m_db, m_examNames, examId, QStringLiteral("SELECT 考试名称 FROM tblExamInfo WHERE ID = ?"));
}

QString MarkWriter::subjectName(qint64 subjectId)
{
    return nameOf(m_db, m_subjectNames, subjectId, QStringLiteral("SELECT 科目 FROM tblSubject WHERE ID = ?"));
}
