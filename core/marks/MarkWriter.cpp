#include "core/marks/MarkWriter.h"

#include "core/data/Database.h"
#include "core/db/BatchInsert.h"
#include "core/db/DbError.h"
#include "core/db/Engine.h"

#include <QSet>

namespace {

// Changed marks go 500 to a statement, as new ones do (BatchInsert).
constexpr int kChangedPerStatement = 500;

const QStringList kLogColumns { QStringLiteral("时间"),      QStringLiteral("用户"),      QStringLiteral("计算机"),
                                QStringLiteral("StudentID"), QStringLiteral("学号"),      QStringLiteral("ExamID"),
                                QStringLiteral("考试名称"),  QStringLiteral("SubjectID"), QStringLiteral("科目"),
                                QStringLiteral("原成绩"),    QStringLiteral("新成绩"),    QStringLiteral("来源") };

const QString kLogInsert = QStringLiteral("INSERT INTO tblMarkLog (%1) VALUES (%2)")
                               .arg(kLogColumns.join(QStringLiteral(", ")),
                                    QStringList(kLogColumns.size(), QStringLiteral("?")).join(QStringLiteral(", ")));

// Local time with its offset, to the second: "2024-11-05T09:30:00+08:00".
QString now()
{
    const QDateTime local = QDateTime::currentDateTime();
    return local.toOffsetFromUtc(local.offsetFromUtc()).toString(Qt::ISODate);
}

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

} // namespace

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
    m_preloaded.insert(examId, true);
}

void MarkWriter::holdMarks(qint64 examId, const QVariantList& studentIds)
{
    if (studentIds.isEmpty())
        return;
    const auto r = m_db.query(QStringLiteral("SELECT StudentID, SubjectID, Mark FROM tblExam WHERE ExamID = ? AND "
                                             "StudentID IN (%1)%2")
                                  .arg(QStringList(studentIds.size(), QStringLiteral("?")).join(QStringLiteral(", ")),
                                       m_db.engine().rowLockClause()),
                              QVariantList { examId } + studentIds);
    QSet<qint64> students;
    for (const QVariant& id : studentIds)
        students.insert(id.toLongLong());
    for (auto it = m_marks.begin(); it != m_marks.end();) {
        if (it.key().exam == examId && students.contains(it.key().student))
            it = m_marks.erase(it);
        else
            ++it;
    }
    for (int i = 0; i < r->rowCount(); ++i) {
        if (!r->isNull(i, 2))
            m_marks.insert({ r->intAt(i, 0), r->intAt(i, 1), examId }, r->numberAt(i, 2));
    }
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

std::optional<double> MarkWriter::stored(qint64 studentId, qint64 subjectId, qint64 examId)
{
    const MarkKey key { studentId, subjectId, examId };
    const auto it = m_marks.constFind(key);
    if (it != m_marks.cend())
        return *it;
    if (m_preloaded.contains(examId))
        return std::nullopt;
    const auto r
        = m_db.query(QStringLiteral("SELECT Mark FROM tblExam WHERE StudentID = ? AND SubjectID = ? AND ExamID = ?"),
                     { studentId, subjectId, examId });
    if (r->rowCount() == 0 || r->isNull(0, 0))
        return std::nullopt;
    m_marks.insert(key, r->numberAt(0, 0));
    return r->numberAt(0, 0);
}

MarkWriter::Change MarkWriter::set(qint64 studentId, qint64 subjectId, qint64 examId, double mark)
{
    const std::optional<double> before = stored(studentId, subjectId, examId);
    if (before && *before == mark)
        return Change::Unchanged;
    if (before
        && m_db.execute(
               QStringLiteral("UPDATE tblExam SET Mark = ? WHERE StudentID = ? AND SubjectID = ? AND ExamID = ?"),
               { mark, studentId, subjectId, examId })
            > 0) {
        // changed in place
    } else {
        // The unique key holds one mark per place even where this writer's reading is out of date
        // (the server then fails the whole transaction as serialisation demands, and it runs again).
        m_db.execute(QStringLiteral("INSERT INTO tblExam (SubjectID, StudentID, ExamID, Mark) VALUES (?, ?, ?, ?) "
                                    "ON CONFLICT (StudentID, SubjectID, ExamID) DO UPDATE SET Mark = excluded.Mark"),
                     { subjectId, studentId, examId, mark });
    }
    m_marks.insert({ studentId, subjectId, examId }, mark);
    log(studentId, subjectId, examId, before ? QVariant(*before) : QVariant(), mark);
    return before ? Change::Changed : Change::Added;
}

MarkWriter::Change MarkWriter::remove(qint64 studentId, qint64 subjectId, qint64 examId)
{
    const std::optional<double> before = stored(studentId, subjectId, examId);
    const qint64 gone
        = m_db.execute(QStringLiteral("DELETE FROM tblExam WHERE StudentID = ? AND SubjectID = ? AND ExamID = ?"),
                       { studentId, subjectId, examId });
    m_marks.remove({ studentId, subjectId, examId });
    if (gone == 0)
        return Change::Absent;
    // A row without a value (none of the program's paths writes one) is deleted all the same.
    log(studentId, subjectId, examId, before ? QVariant(*before) : QVariant(), QVariant());
    return Change::Deleted;
}

qint64 MarkWriter::removeStudent(qint64 studentId)
{
    const auto r = m_db.query(
        QStringLiteral("SELECT SubjectID, ExamID, Mark FROM tblExam WHERE StudentID = ? ORDER BY ExamID, SubjectID"),
        { studentId });
    for (int i = 0; i < r->rowCount(); ++i) {
        const qint64 subjectId = r->intAt(i, 0);
        const qint64 examId = r->intAt(i, 1);
        log(studentId, subjectId, examId, r->value(i, 2), QVariant());
        m_marks.remove({ studentId, subjectId, examId });
    }
    m_db.execute(QStringLiteral("DELETE FROM tblExam WHERE StudentID = ?"), { studentId });
    return r->rowCount();
}

void MarkWriter::log(qint64 studentId, qint64 subjectId, qint64 examId, const QVariant& before, const QVariant& after)
{
    if (!m_recordedByDatabase)
        m_db.execute(kLogInsert, logRow(studentId, subjectId, examId, before, after));
    ++m_logged;
}

QVariantList MarkWriter::logRow(qint64 studentId, qint64 subjectId, qint64 examId, const QVariant& before,
                                const QVariant& after)
{
    return { m_time,
             m_context.user,
             m_context.computer,
             studentId,
             studentNo(studentId),
             examId,
             examName(examId),
             subjectId,
             subjectName(subjectId),
             before,
             after,
             m_context.source };
}

void MarkWriter::setMany(const QList<Entry>& marks)
{
    BatchInsert added(
        m_db.engine(), QStringLiteral("tblExam"),
        { QStringLiteral("SubjectID"), QStringLiteral("StudentID"), QStringLiteral("ExamID"), QStringLiteral("Mark") });
    BatchInsert records(m_db.engine(), QStringLiteral("tblMarkLog"), kLogColumns);
    QVariantList changed;
    for (const Entry& e : marks) {
        const MarkKey& k = e.key;
        const std::optional<double> before = stored(k.student, k.subject, k.exam);
        if (before && *before == e.mark)
            continue;
        if (before) {
            changed << k.student << k.subject << k.exam << e.mark;
            if (changed.size() == 4 * kChangedPerStatement)
                changeMany(changed);
        } else {
            added.add({ k.subject, k.student, k.exam, e.mark });
        }
        m_marks.insert(k, e.mark);
        if (!m_recordedByDatabase)
            records.add(logRow(k.student, k.subject, k.exam, before ? QVariant(*before) : QVariant(), e.mark));
        ++m_logged;
    }
    changeMany(changed);
    added.finish();
    records.finish();
}

void MarkWriter::changeMany(QVariantList& changed)
{
    const int rows = int(changed.size() / 4);
    if (rows == 0)
        return;
    // The first row's casts give the server the values' types; the file takes them as they are.
    QString values = QStringLiteral("(CAST(? AS INTEGER), CAST(? AS INTEGER), CAST(? AS INTEGER), CAST(? AS NUMERIC))");
    for (int i = 1; i < rows; ++i)
        values += QStringLiteral(", (?, ?, ?, ?)");
    const qint64 written = m_db.execute(
        QStringLiteral("WITH v(s, j, x, m) AS (VALUES %1) UPDATE tblExam SET Mark = v.m FROM v "
                       "WHERE tblExam.StudentID = v.s AND tblExam.SubjectID = v.j AND tblExam.ExamID = v.x")
            .arg(values),
        changed);
    changed.clear();
    // A mark deleted by another computer since it was read: the work decides again.
    if (written != rows)
        throw DbError(DbError::Kind::Constraint, QStringLiteral("另一台电脑刚删除了要修改的成绩"));
}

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
