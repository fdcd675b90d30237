// SPDX-License-Identifier: GPL-3.0-or-later
// Question numbers in the spellings sheets use, the letters of objective answers and their
// scoring, and what makes a paper one that may be stored.
#include "core/papers/AnswerKey.h"
#include "core/papers/Paper.h"
#include "core/papers/QuestionNumber.h"

#include <QTest>

using namespace Papers;

// Makes PaperItem known to Qt's meta types, so that a QList of them can be a test data column and
// be fetched again. The macro has to stand outside any namespace, hence the qualified name.
Q_DECLARE_METATYPE(Papers::PaperItem)

namespace {

// Leaves `options` unset, so the number of options follows from the rules under test; an empty
// `partial` likewise asks for the default part mark.
PaperItem objective(const QString& number, double full, const QString& key, std::optional<double> partial = {})
{
    PaperItem i;
    i.number = number;
    i.full = full;
    i.kind = ItemKind::Objective;
    i.key = key;
    i.partial = partial;
    return i;
}

// `kind` stays at its default, and the row "a key on a subjective question" depends on that
// default being subjective.
PaperItem subjective(const QString& number, double full)
{
    PaperItem i;
    i.number = number;
    i.full = full;
    return i;
}

} // namespace

// Tests the rules a paper rests on, without a database: headings are reduced to a key that
// identifies the question, answers to sorted letters that are scored against the item, and
// Paper::problem() judges the questions together. Most tests are tables of input and expected
// result, with an empty text or "-" for a refusal.
class TestPapers : public QObject
{
    Q_OBJECT

private slots:
    void questionNumbersInTheirSpellings_data()
    {
        QTest::addColumn<QString>("heading");
        // The normal form, by which two spellings are the same question: levels joined by a dot.
        // Empty means that the heading is no question number.
        QTest::addColumn<QString>("key");
        QTest::newRow("1") << "1"
                           << "1";
        QTest::newRow("第1题") << "第1题"
                               << "1";
        QTest::newRow("1题") << "1题"
                             << "1";
        QTest::newRow("T1") << "T1"
                            << "1";
        QTest::newRow("q12") << "q12"
                             << "12";
        QTest::newRow("选择1") << "选择1"
                               << "1";
        QTest::newRow("填空题13") << "填空题13"
                                  << "13";
        // Leading zeros go, so 01 and 1 cannot become two questions.
        QTest::newRow("01") << "01"
                            << "1";
        // A part and a number inside it make two levels. The brackets, 、 and the dot in the next
        // rows lead to the same key.
        QTest::newRow("一(1)") << "一(1)"
                               << "一.1";
        QTest::newRow("一（1）") << "一（1）"
                                 << "一.1";
        QTest::newRow("一、1") << "一、1"
                               << "一.1";
        QTest::newRow("二.3") << "二.3"
                              << "二.3";
        QTest::newRow("13(2)") << "13(2)"
                               << "13.2";
        // A sheet may hold 13(2) as the number 13.2, and both must reach the same key.
        QTest::newRow("13.2 (a number cell)") << "13.2"
                                              << "13.2";
        QTest::newRow("第13(2)题") << "第13(2)题"
                                   << "13.2";
        QTest::newRow("full-width １３（２）") << "１３（２）"
                                               << "13.2";
        QTest::newRow("13②") << "13②"
                             << "13.2";
        // A letter after the number is a sub-question. In front of it only some are dropped, such
        // as T and q; a1 below is refused.
        QTest::newRow("21a") << "21a"
                             << "21.a";
        // The frame 第…题 makes the numeral a question, while a bare 一 in the next row is only the
        // heading of a part.
        QTest::newRow("第一题") << "第一题"
                                << "一";
        QTest::newRow("一: a part, no question") << "一"
                                                 << "";
        QTest::newRow("学号") << "学号"
                              << "";
        QTest::newRow("总分") << "总分"
                              << "";
        // A range names several questions, so it must not be read as question 1 or as 1.5.
        QTest::newRow("1-5: a range") << "1-5"
                                      << "";
        QTest::newRow("选择题 alone") << "选择题"
                                      << "";
        QTest::newRow("a1") << "a1"
                            << "";
    }
    void questionNumbersInTheirSpellings()
    {
        QFETCH(QString, heading);
        QFETCH(QString, key);
        QCOMPARE(QuestionNumber::Key(heading), key);
    }

    void numbersAsPrinted_data()
    {
        QTest::addColumn<QString>("heading");
        QTest::addColumn<QString>("printed");
        QTest::newRow("第13(2)题") << "第13(2)题"
                                   << "13(2)";
        QTest::newRow("T1") << "T1"
                            << "1";
        // The printed form puts the second level in brackets whatever separator the sheet used,
        // where the key has a dot.
        QTest::newRow("一、1") << "一、1"
                               << "一(1)";
        // A heading that is no number is kept as it is, apart from the spaces around it.
        QTest::newRow("作文") << " 作文 "
                              << "作文";
    }
    void numbersAsPrinted()
    {
        QFETCH(QString, heading);
        QFETCH(QString, printed);
        QCOMPARE(QuestionNumber::Printed(heading), printed);
    }

    void answerLetters_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("letters"); // "-": none
        QTest::newRow("A") << "A"
                           << "A";
        // Letters come out in upper case, sorted and, as the row "A、C、C" shows, without repeats,
        // so that answers can be compared as plain text.
        QTest::newRow("db") << "db"
                            << "BD";
        QTest::newRow("full-width ＡＢ") << "ＡＢ"
                                         << "AB";
        QTest::newRow("A,C") << "A,C"
                             << "AC";
        QTest::newRow("A、C、C") << "A、C、C"
                                 << "AC";
        QTest::newRow("blank") << " "
                               << "-";
        // One foreign character spoils the whole answer; the A is not picked out of it.
        QTest::newRow("A1") << "A1"
                            << "-";
        QTest::newRow("对") << "对"
                            << "-";
    }
    void answerLetters()
    {
        QFETCH(QString, text);
        QFETCH(QString, letters);
        // No letters is an empty optional, turned here into the "-" of the rows.
        QCOMPARE(AnswerKey::Letters(text).value_or(QStringLiteral("-")), letters);
    }

    void answersScoredFromTheKey_data()
    {
        QTest::addColumn<QString>("key");
        QTest::addColumn<double>("full");
        QTest::addColumn<double>("partial"); // -1: the default
        QTest::addColumn<QString>("answer");
        QTest::addColumn<double>("mark");
        QTest::newRow("one letter, right") << "B" << 3.0 << -1.0 << "B" << 3.0;
        QTest::newRow("one letter, wrong") << "B" << 3.0 << -1.0 << "A" << 0.0;
        // With one correct letter there is no part mark: the right letter together with a wrong
        // one scores 0.
        QTest::newRow("one letter, more given") << "B" << 3.0 << -1.0 << "AB" << 0.0;
        QTest::newRow("several, all") << "ACD" << 5.0 << -1.0 << "ACD" << 5.0;
        // With several correct letters, a proper subset earns half the full mark, however many
        // were found: AC and D both get 2.5. A single wrong letter brings it to 0.
        QTest::newRow("several, a part: half of 5") << "ACD" << 5.0 << -1.0 << "AC" << 2.5;
        QTest::newRow("several, one of them") << "ACD" << 5.0 << -1.0 << "D" << 2.5;
        QTest::newRow("several, a wrong letter") << "ACD" << 5.0 << -1.0 << "AB" << 0.0;
        QTest::newRow("several, too many") << "ACD" << 5.0 << -1.0 << "ABCD" << 0.0;
        // Half is 2.25, which is rounded down to a multiple of 0.5 and not to the nearest whole.
        QTest::newRow("half of 4.5 down to 0.5: 2") << "BD" << 4.5 << -1.0 << "B" << 2.0;
        QTest::newRow("half of 3: 1.5") << "BD" << 3.0 << -1.0 << "D" << 1.5;
        // A part mark set on the question replaces the half, which would be 3.
        QTest::newRow("the paper's own part mark") << "AB" << 6.0 << 2.0 << "A" << 2.0;
    }
    void answersScoredFromTheKey()
    {
        QFETCH(QString, key);
        QFETCH(double, full);
        QFETCH(double, partial);
        QFETCH(QString, answer);
        QFETCH(double, mark);
        // The column cannot hold an empty optional, so a negative value is turned back into one.
        const PaperItem item
            = objective(QStringLiteral("1"), full, key, partial < 0 ? std::nullopt : std::optional(partial));
        QCOMPARE(AnswerKey::Score(item, answer), mark);
    }

    void anAnswerBeyondTheOptionsIsNone()
    {
        PaperItem item = objective(QStringLiteral("1"), 3, QStringLiteral("B"));
        // Without a count of options and with a key of B, the choices are A to D: D passes and E
        // is refused.
        QVERIFY(AnswerKey::Problem(item, QStringLiteral("D")).isEmpty());
        QVERIFY(!AnswerKey::Problem(item, QStringLiteral("E")).isEmpty());
        item.key = QStringLiteral("F"); // 七选五: the key names the options
        QVERIFY(AnswerKey::Problem(item, QStringLiteral("E")).isEmpty());
        // A count given outright settles the matter, so G, the seventh letter, is allowed although
        // the key reaches only F.
        item.options = 7;
        QVERIFY(AnswerKey::Problem(item, QStringLiteral("G")).isEmpty());
    }

    void whatAPaperMayNotBe_data()
    {
        QTest::addColumn<QList<PaperItem>>("items");
        QTest::addColumn<QString>("problem"); // a part of it; empty: none
        QTest::newRow("fine") << QList<PaperItem> { objective("1", 3, "B"), subjective("13(2)", 12) } << "";
        QTest::newRow("no questions") << QList<PaperItem> {} << "没有题目";
        // Compared by key and not by text: both spellings reduce to 13.2.
        QTest::newRow("one question twice")
            << QList<PaperItem> { subjective("13(2)", 2), subjective("第13（2）题", 2) } << "同一道题";
        QTest::newRow("a full mark of 0") << QList<PaperItem> { subjective("1", 0) } << "满分应大于 0";
        // Built in a lambda because subjective() has no parameter for a key.
        QTest::newRow("a key on a subjective question") << QList<PaperItem> { [] {
            PaperItem i = subjective("1", 3);
            i.key = "A";
            return i;
        }() } << "不能有答案";
        QTest::newRow("a key beyond its options") << QList<PaperItem> { [] {
            PaperItem i = objective("1", 3, "E");
            // The count is needed for this row: left unset, the key E would itself widen the
            // options and be valid.
            i.options = 4;
            return i;
        }() } << "不是这道题的选项";
        // A part mark has to stay below the full mark; equal to it, a partial answer would score
        // as much as the right one.
        QTest::newRow("a part mark of the full mark") << QList<PaperItem> { objective("1", 3, "AB", 3) } << "部分分";
        // 600 + 401 = 1001, one above the limit, though neither question exceeds it alone.
        QTest::newRow("above 1000 in all")
            << QList<PaperItem> { subjective("1", 600), subjective("2", 401) } << "不能超过";
    }
    void whatAPaperMayNotBe()
    {
        QFETCH(QList<PaperItem>, items);
        QFETCH(QString, problem);
        Paper paper;
        paper.items = items;
        // Needs its own comparison, since any text contains the empty one and the check below
        // would pass whatever the problem was.
        if (problem.isEmpty())
            QCOMPARE(paper.problem(), QString());
        else
            QVERIFY2(paper.problem().contains(problem), qPrintable(paper.problem()));
    }
};

// No window system is needed; the .moc include below supplies the meta-object code for the class
// defined here.
QTEST_GUILESS_MAIN(TestPapers)
#include "tst_papers.moc"
