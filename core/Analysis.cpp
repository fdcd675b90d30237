/*
 * Ranks a student or class by its position in an ordered selection and writes the result as a
 * labelled note. The public functions for a subject or a total lead into studentAnalysis() or
 * classAnalysis(), which split the caption, bind the values, open the selection and make one pass
 * over its rows. RankChange() reads the ranks back out of two finished notes, so the labels and
 * the place of the rank line are an input format too.
 */
#include "Analysis.h"

#include "DbError.h"
#include "Format.h"
#include "clsCurrentDb.h"

#include <QStringList>

#include <optional>

namespace Analysis {

namespace {

const QString kLineBreak = QStringLiteral("\r\n");

// The selections append the saved queries' own orders: a rank is a position, and SQLite does
// not keep a view's order in every shape of query over it.
const QString kStudentSubjectClass
    = QStringLiteral("SELECT * FROM qryExam WHERE 年级名称 = ? AND 班级名称 = ? AND 科目 = ? AND 考试名称 = ? "
                     "ORDER BY Mark DESC, ID, 考试名称, 科目");
// Equal marks are ordered by ID and still get different ranks: 95, 95, 90 become 1, 2 and 3.
const QString kStudentSubjectGrade
    = QStringLiteral("SELECT * FROM qryExam WHERE 年级名称 = ? AND 科目 = ? AND 考试名称 = ? "
                     "ORDER BY Mark DESC, ID, 考试名称, 科目");
const QString kStudentTotalClass
    = QStringLiteral("SELECT * FROM qryStudent汇总 WHERE 年级名称 = ? AND 班级名称 = ? AND 考试名称 = ? "
                     "ORDER BY Mark DESC, ID, 考试名称");
const QString kStudentTotalGrade = QStringLiteral(
    "SELECT * FROM qryStudent汇总 WHERE 年级名称 = ? AND 考试名称 = ? ORDER BY Mark DESC, ID, 考试名称");
const QString kClassSubject = QStringLiteral("SELECT * FROM qryBjHz WHERE 年级名称 = ? AND 考试名称 = ? AND 科目 = ? "
                                             "ORDER BY 平均分 DESC, Mark DESC, YearID, ClassID, 考试名称, 科目");
const QString kClassTotal = QStringLiteral(
    "SELECT * FROM qryBj总成绩 WHERE 年级名称 = ? AND 考试名称 = ? ORDER BY Mark DESC, YearID, ClassID, 考试名称");

struct Line
{
    QString label;
    QString value;
};

QString joinLines(const QList<Line>& lines)
{
    QStringList out;
    out.reserve(lines.size());
    for (const auto& l : lines)
        out << l.label + l.value;
    return out.join(kLineBreak);
}

// Throws on a missing name, so a pass never hands -1 to valueAt().
int column(const RecordSet& rs, const QString& name)
{
    const int c = rs.FieldIndex(name);
    if (c < 0)
        throw DbError(DbError::Kind::Other, QStringLiteral("结果中没有列 %1").arg(name));
    return c;
}

// The tag of the student label read as a whole number; nothing when it is not one.
std::optional<qint64> studentIdOf(const QString& tag)
{
    bool ok = false;
    const qint64 id = tag.trimmed().toLongLong(&ok);
    return ok ? std::optional<qint64>(id) : std::nullopt;
}

// One pass over a student selection: count, total with the null rule, and the student's
// own row (a later matching row replaces an earlier one).
struct StudentPass
{
    int count = 0;
    QVariant total; // null once a row without a mark was added
    QVariant average; // total / count
    QVariant name;
    QVariant mark;
    QVariant rank;
};

// Total and average cover the whole selection, the other values just the student's row. Marks 90,
// 80 and 70 give total 240 and average 80; were one of them null, both would stay null while count
// remained 3. A tag that is not a number matches no row but leaves the totals intact.
StudentPass passOverStudents(const RecordSet& rs, const QString& studentTag)
{
    StudentPass p;
    const int idCol = column(rs, QStringLiteral("ID"));
    const int nameCol = column(rs, QStringLiteral("名字"));
    const int markCol = column(rs, QStringLiteral("Mark"));
    const std::optional<qint64> student = studentIdOf(studentTag);
    p.count = rs.RecordCount();
    double sum = 0;
    bool sumIsNull = false;
    for (int pos = 0; pos < p.count; ++pos) {
        const QVariant mark = rs.valueAt(pos, markCol);
        if (mark.isNull())
            sumIsNull = true;
        else
            sum += mark.toDouble();
        const QVariant id = rs.valueAt(pos, idCol);
        // A null ID would convert to 0 and match a tag of "0", hence the null test.
        if (student && !id.isNull() && id.toLongLong() == *student) {
            p.rank = pos + 1;
            p.name = rs.valueAt(pos, nameCol);
            p.mark = mark;
        }
    }
    if (p.count > 0 && !sumIsNull) {
        p.total = sum;
        p.average = sum / double(p.count);
    }
    return p;
}

// One pass over a class selection: the selected class's own row, found by exact names.
struct ClassPass
{
    QVariant rank;
    QVariant average;
    QVariant total;
    QString classText;
};

// The selection holds the classes of the whole grade, so a class found in the third row has rank
// 3. Without a matching row all fields stay empty. The average column is looked up only on
// request, because column() throws when a name is missing.
ClassPass passOverClasses(const RecordSet& rs, const Scope& scope, const QString& caption, bool withAverage)
{
    ClassPass p;
    const int gradeCol = column(rs, QStringLiteral("年级名称"));
    const int classCol = column(rs, QStringLiteral("班级名称"));
    const int markCol = column(rs, QStringLiteral("Mark"));
    const int averageCol = withAverage ? column(rs, QStringLiteral("平均分")) : -1;
    const int n = rs.RecordCount();
    for (int pos = 0; pos < n; ++pos) {
        if (rs.valueAt(pos, gradeCol).toString() != scope.grade || rs.valueAt(pos, classCol).toString() != scope.klass)
            continue;
        p.rank = pos + 1;
        if (averageCol >= 0)
            p.average = rs.valueAt(pos, averageCol);
        p.total = rs.valueAt(pos, markCol);
        p.classText = caption;
    }
    return p;
}

// An empty caption returns before the database is touched. A selection without rows returns with
// ran true and rows set, but with no note and a null rank.
Result studentAnalysis(const QString& caption, const QString& studentTag, const QString& exam,
                       const std::optional<QString>& subject, bool wholeGrade)
{
    Result r;
    if (caption.isEmpty())
        return r;
    r.ran = true;
    const Scope scope = ScopeOf(caption);
    // Values bind by position: grade, class, subject, exam, leaving out what does not apply, must
    // match the placeholders of the statement chosen below.
    QVariantList params { scope.grade };
    if (!wholeGrade)
        params << scope.klass;
    if (subject)
        params << *subject;
    params << exam;
    const QString sql = subject ? (wholeGrade ? kStudentSubjectGrade : kStudentSubjectClass)
                                : (wholeGrade ? kStudentTotalGrade : kStudentTotalClass);
    r.rows = CurrentDb().OpenRecordset(sql, params, 1, 1);
    const StudentPass p = passOverStudents(*r.rows, studentTag);
    r.rank = p.rank;
    if (p.count == 0)
        return r;

    QList<Line> lines { { QStringLiteral("考试名称: "), exam } };
    if (subject)
        lines << Line { QStringLiteral("科目为: "), *subject };
    // The labels keep their 班级 form even for a grade; the replacement below makes the last one
    // 年级排名:, the same text StudentRankLabel(true) returns. The rank line has to stay last, since
    // rankAfter() reads on to the end of the note.
    lines << Line { QStringLiteral("班级为: "), wholeGrade ? scope.grade : caption }
          << Line { QStringLiteral("考试人数: "), QString::number(p.count) }
          << Line { subject ? QStringLiteral("科目总成绩:") : QStringLiteral("总成绩:"), DefaultText(p.total) }
          << Line { QStringLiteral("平均分:"), DefaultText(p.average) }
          << Line { QStringLiteral("名字:"), DefaultText(p.name) }
          << Line { QStringLiteral("分数:"), DefaultText(p.mark) }
          << Line { StudentRankLabel(false), DefaultText(p.rank) };
    r.note = joinLines(lines);
    // A grade analysis speaks of the grade: every 班级 of the note, names included.
    if (wholeGrade)
        r.note.replace(QStringLiteral("班级"), QStringLiteral("年级"));
    return r;
}

Result classAnalysis(const QString& caption, const QString& exam, const std::optional<QString>& subject)
{
    Result r;
    if (caption.isEmpty())
        return r;
    r.ran = true;
    const Scope scope = ScopeOf(caption);
    // The order here is grade, exam, subject, unlike the student statements. The class name is not
    // bound: filtering by it would leave only that class's rows and no rank among the others.
    QVariantList params { scope.grade, exam };
    if (subject)
        params << *subject;
    r.rows = CurrentDb().OpenRecordset(subject ? kClassSubject : kClassTotal, params, 1, 1);
    const ClassPass p = passOverClasses(*r.rows, scope, caption, subject.has_value());
    r.rank = p.rank;
    if (r.rows->RecordCount() == 0)
        return r;

    // A class missing from a selection that has rows still gets a note, with an empty class name
    // and a null rank.
    QList<Line> lines { { QStringLiteral("考试名称: "), exam } };
    if (subject) {
        lines << Line { QStringLiteral("科目名字:'"), *subject }
              << Line { QStringLiteral("平均分:"), DefaultText(p.average) };
    }
    lines << Line { QStringLiteral("班级名字:"), p.classText }
          << Line { QStringLiteral("总分数:"), DefaultText(p.total) } << Line { ClassRankLabel(), DefaultText(p.rank) };
    r.note = joinLines(lines);
    return r;
}

// What follows the first label, up to its next occurrence or the end, must be a whole number once
// trimmed. With the label 排名:, "排名:3 排名:5" gives 3, while "排名:3 abc" gives nothing.
std::optional<qint64> rankAfter(const QString& note, const QString& label)
{
    const qsizetype at = note.indexOf(label);
    if (at < 0 || label.isEmpty())
        return std::nullopt;
    QString rest = note.mid(at + label.size());
    const qsizetype next = rest.indexOf(label);
    if (next >= 0)
        rest.truncate(next);
    bool ok = false;
    const qint64 rank = rest.trimmed().toLongLong(&ok);
    return ok ? std::optional<qint64>(rank) : std::nullopt;
}

} // namespace

Scope ScopeOf(const QString& classCaption)
{
    // value() returns an empty string for a missing part, so a caption without a blank has an
    // empty klass. Two blanks in a row do the same, as split() keeps empty parts.
    const QStringList parts = classCaption.split(QLatin1Char(' '));
    Scope s;
    s.grade = parts.value(0);
    s.klass = parts.value(1);
    return s;
}

Result StudentSubject(const QString& classCaption, const QString& studentTag, const QString& exam,
                      const QString& subject, bool wholeGrade)
{
    // A QString makes the optional present even when its text is empty, so an empty subject still
    // filters by subject and does not turn into a total.
    return studentAnalysis(classCaption, studentTag, exam, subject, wholeGrade);
}

Result StudentTotal(const QString& classCaption, const QString& studentTag, const QString& exam, bool wholeGrade)
{
    return studentAnalysis(classCaption, studentTag, exam, std::nullopt, wholeGrade);
}

Result ClassSubject(const QString& classCaption, const QString& exam, const QString& subject)
{
    return classAnalysis(classCaption, exam, subject);
}

Result ClassTotal(const QString& classCaption, const QString& exam)
{
    return classAnalysis(classCaption, exam, std::nullopt);
}

QString StudentRankLabel(bool wholeGrade)
{
    return wholeGrade ? QStringLiteral("年级排名:") : QStringLiteral("班级排名:");
}

QString ClassRankLabel()
{
    return QStringLiteral("排名:");
}

QString RankChange(const QString& firstNote, const QString& secondNote, const QString& label)
{
    const auto r1 = rankAfter(firstNote, label);
    const auto r2 = rankAfter(secondNote, label);
    // If either rank cannot be read, the zeros give 前进0名.
    return (r1 && r2) ? PlacesMoved(*r1, *r2) : PlacesMoved(0, 0);
}

// A smaller rank is better: 5 to 3 gives 前进2名, 3 to 5 gives 后退2名.
QString PlacesMoved(qint64 firstRank, qint64 secondRank)
{
    const qint64 d = firstRank - secondRank;
    if (d < 0)
        return QStringLiteral("后退") + QString::number(-d) + QStringLiteral("名");
    return QStringLiteral("前进") + QString::number(d) + QStringLiteral("名");
}

} // namespace Analysis
