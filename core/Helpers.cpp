/*
 * Holds look-ups and sums that run through CurrentDb(). LookupValue composes its statement from
 * quoted identifiers, while the totals are fixed statements over qryExam that differ in their
 * filters. ClassSubjectAverage gets its sum from ClassSubjectTotal, so the two must keep the same
 * filter.
 */
#include "Helpers.h"

#include "Engine.h"
#include "clsCurrentDb.h"

QVariant LookupValue(const QString& table, const QString& column, const Conditions& conditions)
{
    Engine& e = CurrentDb().engine();
    QStringList where;
    QVariantList values;
    // Conditions and values grow in step, so the nth ? gets the nth value. A null value matches no
    // row, because = is never true for NULL in SQL.
    for (const auto& c : conditions) {
        where << e.quoteIdentifier(c.first) + QStringLiteral(" = ?");
        values << c.second;
    }
    QString sql = QStringLiteral("SELECT %1 FROM %2").arg(e.quoteIdentifier(column), e.quoteIdentifier(table));
    if (!where.isEmpty())
        sql += QStringLiteral(" WHERE ") + where.join(QStringLiteral(" AND "));
    // There is no ORDER BY, so when several rows match, the database decides which one is
    // returned.
    sql += QStringLiteral(" LIMIT 1");
    return CurrentDb().Scalar(sql, values);
}

QStringList ClassNames()
{
    QStringList names;
    auto rs = CurrentDb().OpenRecordset(QStringLiteral("Select 班级名称 From tblClass"));
    while (!rs->atEOF() && !rs->atBOF()) {
        names << rs->Fields(0).toString();
        rs->MoveNext();
    }
    rs->Close();
    return names;
}

QString AllClassesText()
{
    return QStringLiteral("全部班级");
}

QVariant StudentExamTotal(qint64 studentId, const QString& exam)
{
    // SUM over no rows is NULL, not 0, which keeps a student without marks apart from one whose
    // marks add up to 0.
    return CurrentDb().Scalar(QStringLiteral("SELECT SUM(Mark) FROM qryExam WHERE ID = ? AND 考试名称 = ?"),
                              { studentId, exam });
}

QVariant ClassSubjectTotal(qint64 classId, qint64 yearId, const QString& exam, const QString& subject)
{
    return CurrentDb().Scalar(QStringLiteral("SELECT SUM(Mark) FROM qryExam "
                                             "WHERE ClassID = ? AND YearID = ? AND 考试名称 = ? AND 科目 = ?"),
                              { classId, yearId, exam, subject });
}

QVariant ClassSubjectAverage(qint64 classId, qint64 yearId, const QString& exam, const QString& subject)
{
    const QVariant count
        = CurrentDb().Scalar(QStringLiteral("SELECT COUNT(*) FROM qryExam "
                                            "WHERE ClassID = ? AND YearID = ? AND 考试名称 = ? AND 科目 = ?"),
                             { classId, yearId, exam, subject });
    const QVariant total = ClassSubjectTotal(classId, yearId, exam, subject);
    // The total can be null although rows were counted, namely when all their marks are empty.
    // Otherwise the division keeps fractions: 171 over 2 gives 85.5.
    if (count.toLongLong() == 0 || total.isNull())
        return {};
    return total.toDouble() / double(count.toLongLong());
}

QVariant ClassExamTotal(qint64 classId, qint64 yearId, const QString& exam)
{
    return CurrentDb().Scalar(
        QStringLiteral("SELECT SUM(Mark) FROM qryExam WHERE ClassID = ? AND YearID = ? AND 考试名称 = ?"),
        { classId, yearId, exam });
}
