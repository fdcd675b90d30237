// SPDX-License-Identifier: GPL-3.0-or-later
#include "core/reports/PaperTables.h"

#include "core/base/Format.h"

#include <algorithm>

namespace Reports {

namespace {

using Kind = ReportColumn::Kind;
using Papers::PaperAnalysis;

// Shown where a figure has no value, so that it cannot be mistaken for 0.
QString undefined()
{
    return QStringLiteral("—");
}

// A value that exists goes in as a number, not as text.
QVariant cell(const std::optional<double>& v)
{
    return v ? QVariant(*v) : QVariant(undefined());
}

// One missing side is enough to leave the difference undefined; it is not taken as 0.
QVariant difference(const std::optional<double>& a, const std::optional<double>& b)
{
    return a && b ? QVariant(*a - *b) : QVariant(undefined());
}

// The columns of the figures of a question, from 人数 on, with the readings where asked.
QList<ReportColumn> figureColumns(bool window)
{
    // `window` chooses between two sets of columns: 11 with the two 评价 columns, 9 without them. It
    // also changes the kind of 平均分 and 标准差.
    const Kind average = window ? Kind::Figure : Kind::Measure;
    QList<ReportColumn> c { { QStringLiteral("人数"), Kind::Whole },
                            { QStringLiteral("平均分"), average },
                            { QStringLiteral("得分率"), Kind::Measure },
                            { QStringLiteral("难度"), Kind::Measure } };
    if (window)
        c << ReportColumn { QStringLiteral("难度评价"), Kind::Text };
    c << ReportColumn { QStringLiteral("区分度"), Kind::Measure };
    if (window)
        c << ReportColumn { QStringLiteral("区分度评价"), Kind::Text };
    c << ReportColumn { QStringLiteral("相关系数"), Kind::Measure }
      << ReportColumn { QStringLiteral("满分率"), Kind::Measure }
      << ReportColumn { QStringLiteral("零分率"), Kind::Measure } << ReportColumn { QStringLiteral("标准差"), average };
    return c;
}

// A cell belongs to a column by position alone, so the order and the `window` conditions here must
// stay in step with figureColumns().
QVariantList figureCells(const Papers::Figures& f, bool window)
{
    // f.rate appears twice on purpose: 得分率 and 难度 are two columns for the same figure.
    QVariantList row { f.sat, cell(f.mean), cell(f.rate), cell(f.rate) };
    if (window)
        row << (f.rate ? QVariant(PaperAnalysis::DifficultyBand(*f.rate)) : QVariant(undefined()));
    row << cell(f.discrimination);
    if (window)
        row << (f.discrimination ? QVariant(PaperAnalysis::DiscriminationBand(*f.discrimination))
                                 : QVariant(undefined()));
    row << cell(f.correlation) << cell(f.fullRate) << cell(f.zeroRate) << cell(f.deviation);
    return row;
}

// The table behind both ItemTable() and QuestionTable(): a row for each question and a last row
// for the whole paper. The conditions on `window` recur in the columns, the question rows and the
// total row, and have to be changed in all three together.
ReportTable itemRows(const PaperAnalysis& a, bool window)
{
    ReportTable t;
    t.title = PaperTitle(a);
    t.columns << ReportColumn { QStringLiteral("题号"), Kind::Text };
    if (window)
        t.columns << ReportColumn { QStringLiteral("题型"), Kind::Text };
    t.columns << ReportColumn { QStringLiteral("满分"), Kind::Text };
    t.columns += figureColumns(window);
    if (window)
        t.columns << ReportColumn { QStringLiteral("知识点"), Kind::Text };
    const Papers::Paper& paper = a.marks().paper;
    for (int j = 0; j < paper.items.size(); ++j) {
        const Papers::PaperItem& item = paper.items[j];
        QVariantList row { item.number };
        if (window)
            row << Papers::KindText(item.kind);
        row << NumberText(item.full);
        // a.items() runs parallel to paper.items, so one index serves the question and its
        // figures.
        row += figureCells(a.items()[j], window);
        if (window)
            row << item.point;
        t.rows << row;
    }
    QVariantList total { QStringLiteral("全卷") };
    // The whole paper has no 题型 and, further down, no 知识点. The empty cells hold those places;
    // without them the figures would slip under the wrong headings.
    if (window)
        total << QString();
    total << NumberText(paper.full());
    total += figureCells(a.total(), window);
    if (window)
        total << QString();
    t.rows << total;
    return t;
}

QString percentOf(int count, int of)
{
    // 100.0 makes this a floating-point division: 3 of 8 gives 37.5%. With nobody to count, the
    // dash takes the place of a division by zero.
    return of > 0 ? QString::number(100.0 * count / of, 'f', 1) + QLatin1Char('%') : undefined();
}

} // namespace

QString PaperTitle(const PaperAnalysis& a)
{
    // The four values go to one arg() call, which replaces them in a single pass, so a name
    // containing something like %2 is not filled in again. The class brings its own leading space,
    // so a title for the whole grade has no gap.
    const Papers::PaperMarks& m = a.marks();
    return QStringLiteral("%1 %2 %3%4 试卷分析")
        .arg(m.exam, m.subject, m.grade, a.klass().isEmpty() ? QString() : QLatin1Char(' ') + a.klass());
}

ReportTable ItemTable(const PaperAnalysis& analysis)
{
    return itemRows(analysis, false);
}

ReportTable QuestionTable(const PaperAnalysis& analysis)
{
    // Only the title set by itemRows() is replaced; columns and rows stay as built.
    ReportTable t = itemRows(analysis, true);
    t.title = PaperTitle(analysis) + QStringLiteral("：小题分析");
    return t;
}

// Sets the figures of the analysed scope, a class or the whole grade, beside the grade's rate for
// each question.
ReportTable ScopeAgainstGradeTable(const PaperAnalysis& a)
{
    ReportTable t;
    t.title = PaperTitle(a) + QStringLiteral("：小题");
    t.columns = { { QStringLiteral("题号"), Kind::Text },          { QStringLiteral("满分"), Kind::Text },
                  { QStringLiteral("平均分"), Kind::Figure },      { QStringLiteral("得分率"), Kind::Measure },
                  { QStringLiteral("年级得分率"), Kind::Measure }, { QStringLiteral("差"), Kind::Measure },
                  { QStringLiteral("难度评价"), Kind::Text },      { QStringLiteral("区分度"), Kind::Measure },
                  { QStringLiteral("知识点"), Kind::Text } };
    // The last entry of classes() is taken as the whole grade, here and in the other comparisons.
    // The list must not be empty, and its rates must follow the order of the paper's questions.
    const Papers::ClassRates& grade = a.classes().last();
    const Papers::Paper& paper = a.marks().paper;
    for (int j = 0; j < paper.items.size(); ++j) {
        const Papers::Figures& f = a.items()[j];
        // The cells follow the nine columns above one for one. 差 is the scope's rate minus the
        // grade's, so 0.62 against 0.70 gives -0.08, and a negative value means the scope did
        // worse.
        t.rows << QVariantList { paper.items[j].number,
                                 NumberText(paper.items[j].full),
                                 cell(f.mean),
                                 cell(f.rate),
                                 cell(grade.rates[j]),
                                 difference(f.rate, grade.rates[j]),
                                 f.rate ? QVariant(PaperAnalysis::DifficultyBand(*f.rate)) : QVariant(undefined()),
                                 cell(f.discrimination),
                                 paper.items[j].point };
    }
    return t;
}

QStringList WeakestQuestions(const PaperAnalysis& a, int count)
{
    // Without a class the scope is the grade itself, and there is nothing to compare it with.
    if (a.klass().isEmpty())
        return {};
    const Papers::ClassRates& grade = a.classes().last();
    QList<QPair<double, int>> below;
    for (int j = 0; j < a.items().size(); ++j) {
        // The gap is printed with two decimals, so one of 0.005 or less is not counted as weaker:
        // 0.700 against 0.704 is left out, while 0.700 against 0.710 is listed as −0.01. A
        // question with either rate missing is left out too.
        if (a.items()[j].rate && grade.rates[j] && *a.items()[j].rate < *grade.rates[j] - 0.005)
            below << qMakePair(*a.items()[j].rate - *grade.rates[j], j);
    }
    // The differences are all negative, so ascending order puts the widest gap first. Equal gaps
    // keep the order of the paper.
    std::stable_sort(below.begin(), below.end(), [](const auto& x, const auto& y) { return x.first < y.first; });
    QStringList out;
    // `count` is an upper limit; fewer questions come back when fewer are below the grade.
    // Question 12 with a gap of 0.08 reads 12（−0.08）, with a proper minus sign in place of the
    // hyphen that QString::number writes.
    for (qsizetype i = 0; i < below.size() && i < count; ++i)
        out << QStringLiteral("%1（%2）")
                   .arg(a.marks().paper.items[below[i].second].number,
                        QString::number(below[i].first, 'f', 2).replace(QLatin1Char('-'), QStringLiteral("−")));
    return out;
}

// A row per entry of classes(), the grade's being the last, and a column per question between 人数
// and 全卷. The rates of an entry must therefore match the paper's questions in number and order.
ReportTable ClassRateTable(const PaperAnalysis& a)
{
    ReportTable t;
    t.title = QStringLiteral("%1 %2 %3 各班得分率").arg(a.marks().exam, a.marks().subject, a.marks().grade);
    t.columns = { { QStringLiteral("班级"), Kind::Text }, { QStringLiteral("人数"), Kind::Whole } };
    for (const Papers::PaperItem& item : a.marks().paper.items)
        t.columns << ReportColumn { item.number, Kind::Figure };
    t.columns << ReportColumn { QStringLiteral("全卷"), Kind::Figure };
    for (const Papers::ClassRates& r : a.classes()) {
        QVariantList row { r.klass, r.sat };
        for (const auto& rate : r.rates)
            row << cell(rate);
        row << cell(r.total);
        t.rows << row;
    }
    return t;
}

ReportTable ClassDifferenceTable(const PaperAnalysis& a)
{
    // Starts from the rate table to take over its columns, so that the two tables line up; title
    // and rows are then replaced.
    ReportTable t = ClassRateTable(a);
    t.title = QStringLiteral("%1 %2 %3 各班得分率与年级之差").arg(a.marks().exam, a.marks().subject, a.marks().grade);
    t.rows.clear();
    const Papers::ClassRates& grade = a.classes().last();
    // Stops before the last entry, which is the grade itself and would differ from itself by 0.
    for (int k = 0; k + 1 < a.classes().size(); ++k) {
        const Papers::ClassRates& r = a.classes()[k];
        QVariantList row { r.klass, r.sat };
        // The class minus the grade: 0.55 against 0.60 gives -0.05.
        for (int j = 0; j < r.rates.size(); ++j)
            row << difference(r.rates[j], grade.rates[j]);
        row << difference(r.total, grade.total);
        t.rows << row;
    }
    return t;
}

ReportTable PaperFiguresTable(const PaperAnalysis& a)
{
    ReportTable t;
    t.title = PaperTitle(a) + QStringLiteral("：全卷");
    t.columns = { { QStringLiteral("项目"), Kind::Text },
                  { QStringLiteral("数值"), Kind::Measure },
                  { QStringLiteral("评价"), Kind::Text } };
    const Papers::Figures& f = a.total();
    // A missing value gives an empty cell and not the dash, which 数值 already shows in the same
    // row. The reading is passed as a plain function pointer, so it must be a static function from
    // double to QString.
    const auto band = [](const std::optional<double>& v, QString (*reading)(double)) {
        return v ? QVariant(reading(*v)) : QVariant();
    };
    // Each row is one figure, so one column has to hold counts and measures alike. 人数, 题数 and 满分
    // go in as finished text, the other figures as numbers where they exist.
    t.rows = {
        { QStringLiteral("人数"), QString::number(f.sat), QVariant() },
        { QStringLiteral("题数"), QString::number(a.marks().paper.items.size()), QVariant() },
        { QStringLiteral("满分"), NumberText(a.marks().paper.full()), QVariant() },
        { QStringLiteral("平均分"), cell(f.mean), QVariant() },
        { QStringLiteral("标准差"), cell(f.deviation), QVariant() },
        { QStringLiteral("难度"), cell(f.rate), band(f.rate, &PaperAnalysis::DifficultyBand) },
        { QStringLiteral("区分度"), cell(f.discrimination),
          band(f.discrimination, &PaperAnalysis::DiscriminationBand) },
        { QStringLiteral("信度α"), cell(a.alpha()), QVariant() },
        { QStringLiteral("满分率"), cell(f.fullRate), QVariant() },
        { QStringLiteral("零分率"), cell(f.zeroRate), QVariant() },
    };
    return t;
}

ReportTable DistributionTable(const PaperAnalysis& a)
{
    ReportTable t;
    t.title = PaperTitle(a) + QStringLiteral("：总分分布");
    t.columns = { { QStringLiteral("分数段"), Kind::Text },
                  { QStringLiteral("人数"), Kind::Whole },
                  { QStringLiteral("比例"), Kind::Text } };
    const double full = a.marks().paper.full();
    const QList<int>& bands = a.distribution();
    // Lists the highest band first. Band b runs from b to b + 1 tenths of the full marks, so with
    // 120 marks band 7 is 84–96（不含）. The divisor 10 relies on distribution() having ten bands.
    for (qsizetype b = bands.size() - 1; b >= 0; --b) {
        const double low = full * double(b) / 10;
        const double high = full * double(b + 1) / 10;
        // The top band ends at the full marks and includes them, so it alone goes without （不含）.
        const QString range = b + 1 == bands.size()
            ? QStringLiteral("%1–%2").arg(NumberText(low), NumberText(full))
            : QStringLiteral("%1–%2（不含）").arg(NumberText(low), NumberText(high));
        // The percentage is of everyone who sat the paper, not of the students in the bands listed
        // so far.
        t.rows << QVariantList { range, bands[b], percentOf(bands[b], a.total().sat) };
    }
    return t;
}

ReportTable OptionTable(const PaperAnalysis& a)
{
    ReportTable t;
    t.title = PaperTitle(a) + QStringLiteral("：选项分布（* 为答案）");
    // There are at least the columns A to D; a question with more options widens the table for all
    // questions.
    int options = 4;
    for (const Papers::OptionShares& o : a.options())
        options = std::max(options, int(o.shares.size()));
    t.columns = { { QStringLiteral("题号"), Kind::Text }, { QStringLiteral("答案"), Kind::Text } };
    // The letter is counted on from A, so column 4 is E.
    for (int c = 0; c < options; ++c)
        t.columns << ReportColumn { QString(QChar(char16_t(u'A' + c))), Kind::Text };
    t.columns << ReportColumn { QStringLiteral("未作答"), Kind::Text };
    for (const Papers::OptionShares& o : a.options()) {
        // An entry names its question by o.item; its place in options() is not a question index.
        const Papers::PaperItem& item = a.marks().paper.items[o.item];
        QVariantList row { item.number, item.key };
        for (int c = 0; c < options; ++c) {
            // An option this question does not have gets an empty cell, which keeps it apart from
            // one nobody chose, shown as 0.0%.
            if (c >= o.shares.size()) {
                row << QVariant();
                continue;
            }
            const QString share = QString::number(o.shares[c] * 100, 'f', 1) + QLatin1Char('%');
            // The key is searched for the letter, so a question with several answers gets several
            // stars: with the key AC, both A and C are marked.
            row << (item.key.contains(QChar(char16_t(u'A' + c))) ? share + QLatin1Char('*') : share);
        }
        row << QString::number(o.unanswered * 100, 'f', 1) + QLatin1Char('%');
        t.rows << row;
    }
    return t;
}

ReportTable PointTable(const PaperAnalysis& a)
{
    ReportTable t;
    t.title = PaperTitle(a) + QStringLiteral("：知识点得分率");
    t.columns = { { QStringLiteral("知识点"), Kind::Text },
                  { QStringLiteral("题号"), Kind::Text },
                  { QStringLiteral("满分"), Kind::Text } };
    // The rates of a point are appended in their own order below, so they must run parallel to
    // pointColumns().
    for (const QString& c : a.pointColumns())
        t.columns << ReportColumn { c, Kind::Measure };
    for (const Papers::PointRates& p : a.points()) {
        // One point can cover several questions; their numbers share a single cell.
        QVariantList row { p.point, p.numbers.join(QStringLiteral("、")), NumberText(p.full) };
        for (const auto& rate : p.rates)
            row << cell(rate);
        t.rows << row;
    }
    return t;
}

ReportTable DefinitionsTable()
{
    ReportTable t;
    t.title = QStringLiteral("说明");
    t.columns = { { QStringLiteral("说明"), Kind::Text } };
    // One line per row, in the order Definitions() gives them.
    for (const QString& line : PaperAnalysis::Definitions())
        t.rows << QVariantList { line };
    return t;
}

QList<ReportSheet> PaperSheets(const PaperAnalysis& a)
{
    // Built once and put last on each sheet, so that a sheet can be read without the others.
    const ReportTable definitions = DefinitionsTable();
    QList<ReportSheet> sheets {
        { QStringLiteral("小题分析"), { QuestionTable(a), definitions } },
        { QStringLiteral("班级对比"), { ClassRateTable(a), ClassDifferenceTable(a), definitions } },
        { QStringLiteral("全卷"), { PaperFiguresTable(a), DistributionTable(a), definitions } },
        { QStringLiteral("选项分布"), { OptionTable(a), definitions } },
    };
    // This sheet depends on the paper, so the number of sheets is four or five; do not count on a
    // fixed one.
    if (a.marks().paper.hasPoints())
        sheets << ReportSheet { QStringLiteral("知识点"), { PointTable(a), definitions } };
    return sheets;
}

QString AlphaText(const PaperAnalysis& a)
{
    // Label and value are separated by a tab. CellText() is given the same kind as the 数值 column
    // of PaperFiguresTable(), and a missing alpha gives the dash as it does there.
    return QStringLiteral("信度α\t") + (a.alpha() ? ReportTable::CellText(*a.alpha(), Kind::Measure) : undefined());
}

} // namespace Reports
