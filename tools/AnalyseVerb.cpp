#include "AnalyseVerb.h"

#include "Analysis.h"
#include "DbError.h"
#include "Format.h"
#include "Helpers.h"
#include "ToolMessages.h"
#include "VerbArguments.h"
#include "WorkTables.h"
#include "clsCurrentDb.h"

namespace {

const QString kVerb = QStringLiteral("analyse");

struct Kind
{
    QString name;
    bool student; // a student's analysis (else a class's)
    bool subject; // in one subject (else over the exam's total)
};

const QList<Kind>& kinds()
{
    static const QList<Kind> list { { QStringLiteral("student-subject"), true, true },
                                    { QStringLiteral("student-total"), true, false },
                                    { QStringLiteral("class-subject"), false, true },
                                    { QStringLiteral("class-total"), false, false } };
    return list;
}

const Kind* findKind(const QString& name)
{
    for (const Kind& k : kinds()) {
        if (k.name == name)
            return &k;
    }
    return nullptr;
}

// The options that fit a kind of analysis, and the ones it needs; empty when all is well.
QString checkOptions(const Kind& kind, const VerbArguments& a, bool wholeGrade)
{
    QStringList needed { QStringLiteral("exam") };
    QStringList refused;
    (kind.student ? needed : refused) << QStringLiteral("student-no");
    (kind.student ? refused : needed) << QStringLiteral("grade") << QStringLiteral("class");
    (kind.subject ? needed : refused) << QStringLiteral("subject");
    for (const QString& o : needed) {
        if (!a.has(o))
            return QStringLiteral("%1 需要选项 --%2").arg(kind.name, o);
    }
    for (const QString& o : refused) {
        if (a.has(o))
            return QStringLiteral("%1 没有选项 --%2").arg(kind.name, o);
    }
    if (wholeGrade && !kind.student)
        return QStringLiteral("%1 没有选项 --whole-grade").arg(kind.name);
    return {};
}

// What the student filter panel leaves in the window when the user picks the student or class:
// the class caption ("grade class") and the student's ID. Empty caption when nothing matches.
struct Selection
{
    QString caption;
    QString studentTag;
};

Selection selectStudent(const QString& studentNo)
{
    const auto rs = CurrentDb().OpenRecordset(
        QStringLiteral("SELECT 年级名称, 班级名称, ID FROM qryStudent WHERE 学号 = ? ORDER BY ID"), { studentNo }, 1,
        1);
    if (rs->RecordCount() == 0)
        return {};
    return { DefaultText(rs->valueAt(0, 0)) + QLatin1Char(' ') + DefaultText(rs->valueAt(0, 1)),
             DefaultText(rs->valueAt(0, 2)) };
}

Selection selectClass(const QString& grade, const QString& klass)
{
    const auto rs = CurrentDb().OpenRecordset(QStringLiteral("SELECT 年级名称, 班级名称 FROM qryStudent "
                                                             "WHERE 年级名称 = ? AND 班级名称 = ? ORDER BY ID LIMIT 1"),
                                              { grade, klass }, 1, 1);
    if (rs->RecordCount() == 0)
        return {};
    return { DefaultText(rs->valueAt(0, 0)) + QLatin1Char(' ') + DefaultText(rs->valueAt(0, 1)), {} };
}

bool nameExists(const QString& table, const QString& column, const QString& name)
{
    return !LookupValue(table, QStringLiteral("ID"), { { column, name } }).isNull();
}

void printRows(ToolIo& io, const RecordSet& rs)
{
    QStringList header;
    for (int c = 0; c < rs.FieldCount(); ++c)
        header << rs.FieldName(c);
    *io.out << header.join(QLatin1Char('\t')) << '\n';
    for (int r = 0; r < rs.RecordCount(); ++r) {
        QStringList cells;
        for (int c = 0; c < rs.FieldCount(); ++c)
            cells << DefaultText(rs.valueAt(r, c));
        *io.out << cells.join(QLatin1Char('\t')) << '\n';
    }
}

int runAnalyse(ToolIo& io, const QStringList& given)
{
    // The two switches take no value; the other options do.
    bool wholeGrade = false;
    bool rows = false;
    QStringList args;
    bool onlyPositional = false;
    for (const QString& arg : given) {
        if (!onlyPositional && arg == QLatin1String("--whole-grade"))
            wholeGrade = true;
        else if (!onlyPositional && arg == QLatin1String("--rows"))
            rows = true;
        else
            args << arg;
        onlyPositional = onlyPositional || arg == QLatin1String("--");
    }
    const VerbArguments a(args,
                          { QStringLiteral("student-no"), QStringLiteral("grade"), QStringLiteral("class"),
                            QStringLiteral("exam"), QStringLiteral("subject"), QStringLiteral("compare") });
    if (!a.ok())
        return ToolMessages::usageError(io, kVerb, a.error());
    if (a.positional().size() != 2)
        return ToolMessages::usageError(io, kVerb, QStringLiteral("需要分析的种类和一个数据库文件路径"));
    const Kind* kind = findKind(a.positional().front());
    if (!kind) {
        QStringList names;
        for (const Kind& k : kinds())
            names << k.name;
        return ToolMessages::usageError(io, kVerb,
                                        QStringLiteral("不认识的分析: %1 (可用: %2)")
                                            .arg(a.positional().front(), names.join(QStringLiteral(", "))));
    }
    if (const QString problem = checkOptions(*kind, a, wholeGrade); !problem.isEmpty())
        return ToolMessages::usageError(io, kVerb, problem);

    const DatabaseLocation location = DatabaseLocation::fromText(a.positional().at(1));
    try {
        UseDatabase(location);
    } catch (const DbError& e) {
        CloseDatabase();
        return ToolMessages::dbFailure(io, QStringLiteral("无法打开数据库 %1").arg(location.displayText()), e);
    }

    const QString exam = a.value(QStringLiteral("exam"));
    const QString subject = a.value(QStringLiteral("subject"));
    const QString compare = a.value(QStringLiteral("compare"));
    const Selection selection = kind->student
        ? selectStudent(a.value(QStringLiteral("student-no")))
        : selectClass(a.value(QStringLiteral("grade")), a.value(QStringLiteral("class")));
    QString unknown;
    if (selection.caption.isEmpty())
        unknown = kind->student ? QStringLiteral("没有学号为 %1 的学生").arg(a.value(QStringLiteral("student-no")))
                                : QStringLiteral("没有 %1 %2 的学生, 找不到这个班级")
                                      .arg(a.value(QStringLiteral("grade")), a.value(QStringLiteral("class")));
    for (const QString& e : a.has(QStringLiteral("compare")) ? QStringList { exam, compare } : QStringList { exam }) {
        if (unknown.isEmpty() && !nameExists(QStringLiteral("tblExamInfo"), QStringLiteral("考试名称"), e))
            unknown = QStringLiteral("没有名为 %1 的考试").arg(e);
    }
    if (unknown.isEmpty() && kind->subject
        && !nameExists(QStringLiteral("tblSubject"), QStringLiteral("科目"), subject))
        unknown = QStringLiteral("没有名为 %1 的科目").arg(subject);
    if (!unknown.isEmpty()) {
        CloseDatabase();
        *io.err << unknown << Qt::endl;
        return ExitUsage;
    }

    // As the windows do when they open.
    if (kind->name == QLatin1String("student-total"))
        WorkTables::RebuildStudentTotals();
    else if (kind->name == QLatin1String("class-subject"))
        WorkTables::RebuildClassSubjects();
    else if (kind->name == QLatin1String("class-total"))
        WorkTables::RebuildClassTotals();

    const auto analyse = [&](const QString& e) {
        if (kind->student)
            return kind->subject
                ? Analysis::StudentSubject(selection.caption, selection.studentTag, e, subject, wholeGrade)
                : Analysis::StudentTotal(selection.caption, selection.studentTag, e, wholeGrade);
        return kind->subject ? Analysis::ClassSubject(selection.caption, e, subject)
                             : Analysis::ClassTotal(selection.caption, e);
    };
    Analysis::Result current = analyse(exam);
    *io.out << current.note << '\n';
    if (a.has(QStringLiteral("compare"))) {
        const QString first = current.note;
        current = analyse(compare);
        const QString label = kind->student ? Analysis::StudentRankLabel(wholeGrade) : Analysis::ClassRankLabel();
        *io.out << '\n' << current.note << "\n\n" << Analysis::RankChange(first, current.note, label) << '\n';
    }
    if (rows) {
        *io.out << '\n';
        printRows(io, *current.rows);
    }
    io.out->flush();
    CloseDatabase();
    return ExitOk;
}

} // namespace

AdminVerb analyseVerb()
{
    return { kVerb,
             QStringLiteral(
                 "analyse student-subject|student-total 路径 --student-no 学号 --exam 考试 [--subject 科目] "
                 "[--whole-grade] [--compare 考试2] [--rows]\n"
                 "  veltrane-admin analyse class-subject|class-total 路径 --grade 年级 --class 班级 --exam 考试 "
                 "[--subject 科目] [--compare 考试2] [--rows]"),
             QStringLiteral(
                 "像四个成绩分析窗口一样分析: 先重建工作表, 再印出结果说明(有 --compare 时还有比对说明和名次变化), "
                 "--rows 再印出排名的各行"),
             runAnalyse };
}
