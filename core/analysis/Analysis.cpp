// SPDX-License-Identifier: GPL-3.0-or-later
#include "core/analysis/Analysis.h"

#include "core/analysis/Ranking.h"
#include "core/base/Format.h"
#include "core/data/Database.h"
#include "core/data/NameLists.h"
#include "core/db/DbError.h"

#include <QStringList>

namespace Analysis {

namespace {

// Turns a request into a ranked selection and a text note. Run picks the student or the class
// path; each builds one SELECT, puts ranks in front of its rows through withRanks, makes one pass
// to find the picked row, and joins the labelled lines. Exam, Subject and the SelectionOf
// functions turn names or grid rows into the keys a request needs. RankChange later reads ranks
// back out of finished notes by their label, so the note layout and rankAfter must change
// together. No state is kept between calls.
const QString kLineBreak = QStringLiteral("\r\n");

// An exam or subject key stands for every row of its name, as the saved queries group them.
const QString kExamIs = QStringLiteral("考试名称 = (SELECT 考试名称 FROM tblExamInfo WHERE ID = ?)");
// Each of these conditions holds one placeholder, so the parameters must be listed in the order
// the conditions appear in the SQL. A key without a row makes the inner SELECT null, and the
// comparison then matches nothing.
const QString kSubjectIs = QStringLiteral("科目 = (SELECT 科目 FROM tblSubject WHERE ID = ?)");

// The selections append the saved queries' own orders: a rank is a position, and SQLite does
// not keep a view's order in every shape of query over it.
const QString kStudentSubjectOrder = QStringLiteral(" ORDER BY Mark DESC, ID, 考试名称, 科目");
// The first column of each order must be the one withRanks is given, because ranks are handed out
// by position. The columns after it only fix the order among equal values.
const QString kStudentTotalOrder = QStringLiteral(" ORDER BY Mark DESC, ID, 考试名称");
// Here the average leads, since classes rank by 平均分 in a subject; Mark only separates equal
// averages.
const QString kClassSubjectOrder = QStringLiteral(" ORDER BY 平均分 DESC, Mark DESC, YearID, ClassID, 考试名称, 科目");
const QString kClassTotalOrder = QStringLiteral(" ORDER BY Mark DESC, YearID, ClassID, 考试名称");

// A missing key becomes a null parameter. In SQL, a comparison with NULL is never true, so the
// selection comes out empty rather than unfiltered.
QVariant bound(const std::optional<qint64>& key)
{
    return key ? QVariant(*key) : QVariant();
}

// The null test matters because a typed null can convert to 0 and would then pass for a key. Text
// that is not a number gives no key either.
std::optional<qint64> keyOf(const QVariant& v)
{
    bool ok = false;
    const qint64 key = v.toLongLong(&ok);
    return !v.isNull() && ok ? std::optional<qint64>(key) : std::nullopt;
}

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

// Throws for a missing column, so callers can use the index without a test of their own. Lookup by
// name also keeps them independent of the column order of SELECT * and of the rank column put in
// front.
int column(const RecordSet& rs, const QString& name)
{
    const int c = rs.FieldIndex(name);
    if (c < 0)
        throw DbError(DbError::Kind::Other, QStringLiteral("结果中没有列 %1").arg(name));
    return c;
}

// The rows of a selection with their rank in front (名次): equal values share a rank
// (Ranking), by the column `by` of rows that come best first.
RecordSetPtr withRanks(const RecordSet& rs, const QString& by)
{
    const int byCol = column(rs, by);
    // The rank takes column 0, so each source column c lands at c + 1 below.
    QVector<ResultTable::Column> columns { { QStringLiteral("名次"), {}, {}, {} } };
    columns += rs.table().columns();
    auto ranked = std::make_unique<ResultTable>(columns);
    const int n = rs.RecordCount();
    ranked->appendRows(n);
    Ranking ranking;
    for (int pos = 0; pos < n; ++pos) {
        // Must run once for each row, in row order, as the rank depends on the rows before. Values
        // 90, 85, 85, 80 get 1, 2, 2, 4.
        ranked->setInt(pos, 0, ranking.next(rs.valueAt(pos, byCol)));
        for (int c = 0; c < rs.FieldCount(); ++c)
            ranked->setValue(pos, c + 1, rs.valueAt(pos, c));
    }
    return RecordSet::ReadOnly(std::move(ranked));
}

// One pass over a student selection (ranked by withRanks): count, total with the null rule,
// and the student's own row (a later matching row replaces an earlier one).
struct StudentPass
{
    int count = 0;
    QVariant total; // null once a row without a mark was added
    QVariant average; // total / count
    QVariant name;
    QVariant mark;
    QVariant rank;
};

// Needs rows that went through withRanks, since it looks up 名次. When the student has no row, name,
// mark and rank stay null while count and total still describe the whole selection.
StudentPass passOverStudents(const RecordSet& rs, const std::optional<qint64>& student)
{
    StudentPass p;
    const int rankCol = column(rs, QStringLiteral("名次"));
    const int idCol = column(rs, QStringLiteral("ID"));
    const int nameCol = column(rs, QStringLiteral("名字"));
    const int markCol = column(rs, QStringLiteral("Mark"));
    p.count = rs.RecordCount();
    double sum = 0;
    bool sumIsNull = false;
    for (int pos = 0; pos < p.count; ++pos) {
        const QVariant mark = rs.valueAt(pos, markCol);
        // One row without a mark voids the total and the average: 80, 90, 70 give 240 and 80, but
        // 80, null, 70 give null for both, with a count of 3.
        if (mark.isNull())
            sumIsNull = true;
        else
            sum += mark.toDouble();
        // The test for a student comes first because two empty optionals compare equal; without it
        // a row with a null ID would match when no student is set.
        if (student && keyOf(rs.valueAt(pos, idCol)) == student) {
            p.rank = rs.valueAt(pos, rankCol);
            p.name = rs.valueAt(pos, nameCol);
            p.mark = mark;
        }
    }
    // An empty selection keeps null here instead of a total of 0, and the division never sees a
    // count of 0.
    if (p.count > 0 && !sumIsNull) {
        p.total = sum;
        p.average = sum / double(p.count);
    }
    return p;
}

// One pass over a class selection (ranked by withRanks): the selected class's own row, found
// by its keys.
struct ClassPass
{
    QVariant rank;
    QVariant average;
    QVariant total;
    QString classText;
};

// The caller says whether the selection has an average column; looking it up where it is absent
// would throw.
ClassPass passOverClasses(const RecordSet& rs, const Selection& selection, bool withAverage)
{
    ClassPass p;
    const int rankCol = column(rs, QStringLiteral("名次"));
    const int gradeCol = column(rs, QStringLiteral("YearID"));
    const int classCol = column(rs, QStringLiteral("ClassID"));
    const int markCol = column(rs, QStringLiteral("Mark"));
    const int averageCol = withAverage ? column(rs, QStringLiteral("平均分")) : -1;
    const int n = rs.RecordCount();
    for (int pos = 0; pos < n; ++pos) {
        // Both keys must be present and match. Testing them first keeps an empty key from
        // equalling a null cell.
        if (!selection.grade.key || !selection.klass.key || keyOf(rs.valueAt(pos, gradeCol)) != selection.grade.key
            || keyOf(rs.valueAt(pos, classCol)) != selection.klass.key)
            continue;
        p.rank = rs.valueAt(pos, rankCol);
        if (averageCol >= 0)
            p.average = rs.valueAt(pos, averageCol);
        p.total = rs.valueAt(pos, markCol);
        // Set only on a match, so the note's class line has no name when the class has no row in
        // the selection.
        p.classText = selection.classText();
    }
    return p;
}

Result studentAnalysis(Database& db, const Request& request, bool subject, const QString& rankLabel)
{
    Result r;
    if (!request.selection)
        return r;
    // From here on the result counts as run, even when the selection turns out empty: rows is then
    // set, while note and rank stay empty.
    r.ran = true;
    const Selection& s = *request.selection;
    const bool wholeGrade = request.wholeGrade;
    // Class analysis: the student's grade and class; grade analysis: the grade alone.
    const QString scope = wholeGrade ? QStringLiteral("YearID = ?") : QStringLiteral("YearID = ? AND ClassID = ?");
    // The order follows the placeholders: grade, class unless the whole grade is analysed, subject
    // if there is one, and exam last.
    QVariantList params { bound(s.grade.key) };
    if (!wholeGrade)
        params << bound(s.klass.key);
    QString sql;
    if (subject) {
        sql = QStringLiteral("SELECT * FROM qryExam WHERE %1 AND %2 AND %3").arg(scope, kSubjectIs, kExamIs)
            + kStudentSubjectOrder;
        params << bound(request.subject.key);
    } else {
        // The scope is applied to tblStudent and the totals are picked by student ID, so YearID
        // and ClassID are read from the student's row.
        sql = QStringLiteral("SELECT * FROM qryStudent汇总 WHERE ID IN (SELECT ID FROM tblStudent WHERE %1) AND %2")
                  .arg(scope, kExamIs)
            + kStudentTotalOrder;
    }
    params << bound(request.exam.key);
    r.rows = withRanks(*db.openRecordSet(sql, params, Database::Access::ReadOnly), QStringLiteral("Mark"));
    const StudentPass p = passOverStudents(*r.rows, s.student);
    r.rank = p.rank;
    if (p.count == 0)
        return r;

    // A grade analysis speaks of the grade in its labels; the names stay as they are.
    const QString scopeLabel = wholeGrade ? QStringLiteral("年级为: ") : QStringLiteral("班级为: ");
    QList<Line> lines { { QStringLiteral("考试名称: "), request.exam.name } };
    if (subject)
        lines << Line { QStringLiteral("科目为: "), request.subject.name };
    // The rank line has to stay last: rankAfter takes all the text behind the label as the number,
    // and a further line would make it unreadable.
    lines << Line { scopeLabel, wholeGrade ? s.grade.name : s.classText() }
          << Line { QStringLiteral("考试人数: "), QString::number(p.count) }
          << Line { subject ? QStringLiteral("科目总成绩:") : QStringLiteral("总成绩:"), DefaultText(p.total) }
          << Line { QStringLiteral("平均分:"), DefaultText(p.average) }
          << Line { QStringLiteral("名字:"), DefaultText(p.name) }
          << Line { QStringLiteral("分数:"), DefaultText(p.mark) } << Line { rankLabel, DefaultText(p.rank) };
    r.note = joinLines(lines);
    return r;
}

// Selects every class of the grade, because a rank only means something among them. The class key
// is not in the SQL; passOverClasses uses it to find the row.
Result classAnalysis(Database& db, const Request& request, bool subject, const QString& rankLabel)
{
    Result r;
    if (!request.selection)
        return r;
    r.ran = true;
    const Selection& s = *request.selection;
    // The exam comes before the subject here, the reverse of studentAnalysis, to match the order
    // of the conditions in the SQL below.
    QVariantList params { bound(s.grade.key), bound(request.exam.key) };
    QString sql;
    if (subject) {
        sql = QStringLiteral("SELECT * FROM qryBjHz WHERE YearID = ? AND %1 AND %2").arg(kExamIs, kSubjectIs)
            + kClassSubjectOrder;
        params << bound(request.subject.key);
    } else {
        sql = QStringLiteral("SELECT * FROM qryBj总成绩 WHERE YearID = ? AND %1").arg(kExamIs) + kClassTotalOrder;
    }
    // Classes rank by their average in a subject, by their total over the exam.
    r.rows = withRanks(*db.openRecordSet(sql, params, Database::Access::ReadOnly),
                       subject ? QStringLiteral("平均分") : QStringLiteral("Mark"));
    const ClassPass p = passOverClasses(*r.rows, s, subject);
    r.rank = p.rank;
    if (r.rows->RecordCount() == 0)
        return r;

    QList<Line> lines { { QStringLiteral("考试名称: "), request.exam.name } };
    if (subject) {
        lines << Line { QStringLiteral("科目名字:'"), request.subject.name }
              << Line { QStringLiteral("平均分:"), DefaultText(p.average) };
    }
    // As in the student note, the rank closes the text so that rankAfter can read it.
    lines << Line { QStringLiteral("班级名字:"), p.classText }
          << Line { QStringLiteral("总分数:"), DefaultText(p.total) } << Line { rankLabel, DefaultText(p.rank) };
    r.note = joinLines(lines);
    return r;
}

// For the label 排名: a note ending in "排名:3" gives 3. Any text left around the number, or no number
// at all, gives nothing.
std::optional<qint64> rankAfter(const QString& note, const QString& label)
{
    const qsizetype at = note.indexOf(label);
    // An empty label is found at position 0 of any text, so it is refused explicitly.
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

// The name is kept even when no key is found, so the note can still show what was asked for.
Named named(Database& db, NameLists::List list, const QString& name)
{
    return { NameLists::keyOf(db, list, name), name };
}

// Expects a statement over qryStudent with the columns SelectionOfRow reads. No row at position 0
// gives nothing.
std::optional<Selection> firstStudentOf(Database& db, const QString& sql, const QVariantList& params)
{
    const auto rs = db.openRecordSet(sql, params, Database::Access::ReadOnly);
    return SelectionOfRow(*rs, 0);
}

} // namespace

QString Selection::classText() const
{
    return grade.name + QLatin1Char(' ') + klass.name;
}

Result Run(Database& db, const AnalysisKind& kind, const Request& request)
{
    // The whole-grade choice counts for student kinds only; a class kind ignores it, both in the
    // label and in its selection.
    const QString label = kind.rankLabelFor(request.wholeGrade && kind.student);
    if (kind.student)
        return studentAnalysis(db, request, kind.usesSubject(), label);
    return classAnalysis(db, request, kind.usesSubject(), label);
}

Named Exam(Database& db, const QString& name)
{
    return named(db, NameLists::List::ExamInfo, name);
}

Named Subject(Database& db, const QString& name)
{
    return named(db, NameLists::List::Subject, name);
}

std::optional<Selection> SelectionOfRow(const RecordSet& students, int position)
{
    // Covers an empty result and a position of -1 as well as one past the end.
    if (position < 0 || position >= students.RecordCount())
        return std::nullopt;
    const auto value = [&](const QString& name) { return students.valueAt(position, column(students, name)); };
    Selection s;
    // A null key cell leaves that key empty but still yields a selection; bound then turns the
    // empty key into a condition no row meets.
    s.student = keyOf(value(QStringLiteral("ID")));
    s.grade = { keyOf(value(QStringLiteral("YearID"))), DefaultText(value(QStringLiteral("年级名称"))) };
    s.klass = { keyOf(value(QStringLiteral("ClassID"))), DefaultText(value(QStringLiteral("班级名称"))) };
    return s;
}

std::optional<Selection> SelectionOfStudentNo(Database& db, const QString& studentNo)
{
    return firstStudentOf(db, QStringLiteral("SELECT * FROM qryStudent WHERE 学号 = ? ORDER BY ID LIMIT 1"),
                          { studentNo });
}

std::optional<Selection> SelectionOfClass(Database& db, const QString& grade, const QString& klass)
{
    return firstStudentOf(
        db, QStringLiteral("SELECT * FROM qryStudent WHERE 年级名称 = ? AND 班级名称 = ? ORDER BY ID LIMIT 1"),
        { grade, klass });
}

QString RankChange(const QString& firstNote, const QString& secondNote, const QString& label)
{
    const auto r1 = rankAfter(firstNote, label);
    const auto r2 = rankAfter(secondNote, label);
    // If either rank can't be read, the answer is the same as for equal ranks, "前进0名".
    return (r1 && r2) ? PlacesMoved(*r1, *r2) : PlacesMoved(0, 0);
}

QString PlacesMoved(qint64 firstRank, qint64 secondRank)
{
    // A smaller rank is better, so a positive difference means moving up: 5 then 2 gives "前进3名", 2
    // then 5 gives "后退3名".
    const qint64 d = firstRank - secondRank;
    if (d < 0)
        return QStringLiteral("后退") + QString::number(-d) + QStringLiteral("名");
    return QStringLiteral("前进") + QString::number(d) + QStringLiteral("名");
}

} // namespace Analysis
