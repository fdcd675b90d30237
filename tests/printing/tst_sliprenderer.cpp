// SPDX-License-Identifier: GPL-3.0-or-later
#include "core/data/Database.h"
#include "core/reports/ExamStatistics.h"
#include "core/reports/ReportTables.h"
#include "core/reports/ScoreSlips.h"
#include "printing/SlipRenderer.h"
#include "printing/TableRenderer.h"
#include "tests/support/PdfText.h"
#include "tests/support/ReportFixture.h"
#include "tests/support/TestDatabase.h"

#include <QTemporaryDir>
#include <QTest>

#include <memory>

using Reports::ScoreSlips;

namespace {

// The text of a PDF without the blanks pdftotext puts between the cells of a line.
QString flat(const QString& text)
{
    // Line breaks stay, so a match on flattened text still has to lie within one line of the page.
    QString out = text;
    out.remove(QRegularExpression(QStringLiteral("[ \\t]+")));
    return out;
}

} // namespace

// Loads slips and statistics from a fixture database, prints them to PDF and compares the text
// read back with the loaded data and with fixed figures. Qt Test runs init() and cleanup() around
// each test, so every test starts on a fresh database, which CurrentDb() is expected to reach.
// Most text checks go through flat(), which is why the expected strings have their cells run
// together.
class TestSlipRenderer : public QObject
{
    Q_OBJECT

    std::unique_ptr<TestDatabase> m_db;
    // Shared by all tests of the run, unlike the database, so each PDF written has its own name.
    QTemporaryDir m_dir;

private slots:
    void init() { m_db = std::make_unique<TestDatabase>(ReportFixtureSql()); }
    void cleanup() { m_db.reset(); }

    // The slips read back as text: names, 学号, classes, marks, ranks and places moved, the
    // CJK text as real characters (一班, 语文: not radicals, not boxes), the pages as planned.
    void slipsReadBackAsText()
    {
        const ScoreSlips slips = ScoreSlips::Load(
            CurrentDb(), { QStringLiteral("初一"), QStringLiteral("期末"), {}, QStringLiteral("期中"), false, {} });
        QCOMPARE(slips.slips.size(), 8);
        const QString path = m_dir.filePath(QStringLiteral("成绩单.pdf"));
        // Eight slips on 3 pages agree with three slips to a page: 3 + 3 + 2.
        const SlipRenderer renderer(slips, 3);
        QCOMPARE(renderer.writePdf(path), QString());
        QCOMPARE(PdfText::pages(path), 3);
        // The planned count must match the pages really found in the file.
        QCOMPARE(renderer.pageCount(), 3);
        QVERIFY(PdfText::fonts(path).contains(QStringLiteral("yes")));

        const QString text = flat(PdfText::text(path));
        for (const auto& slip : slips.slips) {
            // This arg() overload fills all markers in one pass, so a name holding a text such as
            // %2 would not be taken for a marker.
            QVERIFY2(text.contains(QStringLiteral("姓名：%1学号：%2").arg(slip.name, slip.number)),
                     qPrintable(slip.name));
            QVERIFY2(text.contains(QStringLiteral("班级名次：%1（%2）年级名次：%3（%4）")
                                       .arg(slip.classRank, slip.classChange, slip.gradeRank, slip.gradeChange)),
                     qPrintable(slip.name));
        }
        QVERIFY(text.contains(QStringLiteral("期末成绩单初一一班")));
        QVERIFY(text.contains(QStringLiteral("科目语文数学英语总分")));
        // Read against the heading row above: 语文 80, 数学 90, 英语 75 and the total 80 + 90 + 75 =
        // 245.
        QVERIFY(text.contains(QStringLiteral("成绩809075245"))); // 张三
        QVERIFY(text.contains(QStringLiteral("前进3名")));
        QVERIFY(text.contains(QStringLiteral("后退5名")));
        QVERIFY(text.contains(QStringLiteral("名次变化与“期中”相比")));
        QVERIFY(text.contains(QStringLiteral("（—）")));
        // Many fonts draw both characters with one glyph, so a PDF can look right and still give
        // back the radical, which a search for 一 would miss.
        QVERIFY(!text.contains(QChar(0x2F00))); // ⼀, the radical for 一
    }

    void levelsInsteadOfRanks()
    {
        // A comparison exam is passed here too, so the missing 前进 below shows that levels also
        // leave out the places moved.
        const ScoreSlips slips = ScoreSlips::Load(CurrentDb(),
                                                  { QStringLiteral("初一"),
                                                    QStringLiteral("期中"),
                                                    QStringLiteral("一班"),
                                                    QStringLiteral("期末"),
                                                    true,
                                                    {} });
        const QString path = m_dir.filePath(QStringLiteral("等级.pdf"));
        QCOMPARE(SlipRenderer(slips).writePdf(path), QString());
        QCOMPARE(PdfText::pages(path), 1);
        const QString text = flat(PdfText::text(path));
        QVERIFY(text.contains(QStringLiteral("等级")));
        QVERIFY(text.contains(QStringLiteral("A为前15%，B为其后35%，C为其后35%，D为其后10%，E为最后5%。")));
        QVERIFY(!text.contains(QStringLiteral("名次")));
        QVERIFY(!text.contains(QStringLiteral("前进")));
        // The label, the subject levels and the total level must follow each other on one line, in
        // the order of the slip's own list.
        for (const auto& slip : slips.slips)
            QVERIFY(text.contains(QStringLiteral("等级") + slip.levels.join(QString()) + slip.totalLevel));
    }

    void noSlipsNoPages()
    {
        const ScoreSlips none
            = ScoreSlips::Load(CurrentDb(), { QStringLiteral("初二"), QStringLiteral("期末"), {}, {}, false, {} });
        QCOMPARE(none.slips.size(), 0);
        QCOMPARE(SlipRenderer(none).pageCount(), 0);
    }

    void aFolderThatIsNotThereIsAnError()
    {
        const ScoreSlips slips
            = ScoreSlips::Load(CurrentDb(), { QStringLiteral("初一"), QStringLiteral("期中"), {}, {}, false, {} });
        // The folder 没有 does not exist. writePdf() returns an empty string on success, so any text
        // here counts as the reported error.
        QVERIFY(!SlipRenderer(slips).writePdf(m_dir.filePath(QStringLiteral("没有/成绩单.pdf"))).isEmpty());
    }

    // The statistics printed: title, headings, figures; a long table goes on with its headings.
    void tablesReadBackAsText()
    {
        const auto s = Reports::ExamStatistics::Load(CurrentDb(), QStringLiteral("初一"), QStringLiteral("期中"));
        Reports::ReportTable many = Reports::StatisticsTable(s);
        // Keeps the original rows apart from the growing table: six additions give seven times the
        // rows, whereas adding many.rows to itself would double them each time.
        const auto first = many.rows;
        for (int i = 0; i < 6; ++i)
            many.rows += first;
        const QString path = m_dir.filePath(QStringLiteral("统计.pdf"));
        QCOMPARE(TableRenderer({ Reports::StatisticsTable(s), many }).writePdf(path), QString());
        const QString text = PdfText::text(path);
        // The long table has to run over page ends, or the repeated headings would go untested.
        QVERIFY(PdfText::pages(path) >= 3);
        QVERIFY(text.contains(QStringLiteral("期中 初一 成绩统计")));
        // Once for the short table, then on every page the long one fills.
        const QString headings
            = QStringLiteral("班级科目参考人数缺考人数平均分最高分最低分中位数标准差及格率优秀率低分率超均率名次");
        // With 3 pages this expects 4 headings: two on the page where the short table ends and the
        // long one begins, and one on each other page.
        QCOMPARE(flat(text).count(headings), PdfText::pages(path) + 1);
        // The cells are 4 present, 0 absent, mean 67.50, highest 85.50, lowest 39.50, median
        // 72.50, deviation 19.17, then the four rates and rank 2. Of 4 pupils, 75%, 50% and 25%
        // are 3, 2 and 1.
        QVERIFY(flat(text).contains(QStringLiteral("一班语文4067.5085.5039.5072.5019.1775.00%50.00%25.00%-4.06%2")));
        QVERIFY(flat(text).contains(QStringLiteral("第1页")));
    }
};

QTEST_MAIN(TestSlipRenderer)
#include "tst_sliprenderer.moc"
