// SPDX-License-Identifier: GPL-3.0-or-later
// The mapping of a sheet's columns and the reading of its cells: no database, no file.
#include "core/import/CellValues.h"
#include "core/import/SheetMapping.h"
#include "core/sheets/CellText.h"
#include "tests/support/TestSheets.h"

#include <QTest>

using Import::Field;
using Import::Kind;
using Import::SheetMapping;

// The data tables below hold these types as columns, and QTest stores and fetches a column's
// values through Qt's meta-type system.
Q_DECLARE_METATYPE(Field)
Q_DECLARE_METATYPE(Kind)
Q_DECLARE_METATYPE(SheetCell)

namespace {

// The subjects handed to Recognise() and Detect(). 体育 is not among them, so as a heading it must
// map to no field; English is there for the check of letter case.
const QStringList kSubjects { QStringLiteral("语文"), QStringLiteral("数学"), QStringLiteral("English") };

} // namespace

// The tests go from one heading to a whole sheet, then to a mapping changed by hand, and last to
// the values in single cells. QTest runs each slot ending in _data first and calls the slot of the
// same name once for each row it adds.
class TestImportMapping : public QObject
{
    Q_OBJECT

private slots:
    void headingsAreRecognised_data()
    {
        QTest::addColumn<QString>("heading");
        QTest::addColumn<Kind>("kind");
        QTest::addColumn<Field>("field");
        QTest::addColumn<QString>("subject");
        // The subject defaults to "", so rows for fields other than SubjectMark also check that
        // Recognise() hands back no subject.
        const auto row = [](const char* name, const char* heading, Kind kind, Field field, const char* subject = "") {
            QTest::newRow(name) << QString::fromUtf8(heading) << kind << field << QString::fromUtf8(subject);
        };
        row("学号", "学号", Kind::Marks, Field::StudentNo);
        // Ordinary blanks at both ends, an ideographic blank between the characters and a
        // full-width colon must all be ignored.
        row("blanks inside, colon", " 姓　名： ", Kind::Students, Field::Name);
        row("名字", "名字", Kind::Marks, Field::Name);
        row("班", "班", Kind::Marks, Field::Class);
        row("考试名称", "考试名称", Kind::Marks, Field::Exam);
        row("分数", "分数", Kind::Marks, Field::Mark);
        // 考号 has a field of its own, since it counts as the 学号 only once useExamNoAsStudentNo() is
        // called.
        row("考号 is not the 学号", "考号", Kind::Marks, Field::ExamNo);
        row("a subject", "语文", Kind::Marks, Field::SubjectMark, "语文");
        row("subject with 成绩", "数学成绩", Kind::Marks, Field::SubjectMark, "数学");
        row("subject with its full mark", "语文（150分）", Kind::Marks, Field::SubjectMark, "语文");
        // The subject comes back as the school's list spells it, English, not as the heading does.
        row("subject in other letter case", "ENGLISH", Kind::Marks, Field::SubjectMark, "English");
        row("总分", "总分", Kind::Marks, Field::NotASubject);
        row("名次", "名次", Kind::Marks, Field::NotASubject);
        // Starting with a subject's name is not enough: 数学成绩 is that subject's mark, while 语文排名
        // must not be imported as one.
        row("a subject's rank", "语文排名", Kind::Marks, Field::NotASubject);
        row("年级排名", "年级排名", Kind::Marks, Field::NotASubject);
        row("级名", "级名", Kind::Marks, Field::NotASubject);
        row("序号", "序号", Kind::Marks, Field::NotASubject);
        row("备注", "备注", Kind::Marks, Field::NotASubject);
        // None means the heading was not understood; NotASubject, as for 总分 or 备注, means it is
        // known and holds no subject's mark.
        row("not one of the school's subjects", "体育", Kind::Marks, Field::None);
        row("出生日期", "出生日期", Kind::Students, Field::BirthDate);
        row("手机号码", "手机号码", Kind::Students, Field::Phone);
        // The kind of import decides which fields exist: 成绩 means nothing in a list of students,
        // nor 家庭地址 in a sheet of marks.
        row("a mark in a list of students", "成绩", Kind::Students, Field::None);
        row("a student's field in a sheet of marks", "家庭地址", Kind::Marks, Field::None);
        row("empty", "", Kind::Marks, Field::None);
    }
    void headingsAreRecognised()
    {
        QFETCH(QString, heading);
        QFETCH(Kind, kind);
        QFETCH(Field, field);
        QFETCH(QString, subject);
        QString found;
        QCOMPARE(SheetMapping::Recognise(heading, kind, kSubjects, &found), field);
        QCOMPARE(found, subject);
    }

    // Titles and blank lines above the headings are skipped; a column named twice is read once.
    void theHeadingRowIsFoundBelowTitles()
    {
        // Rows and columns count from 0 and the blank line counts too, so the headings are row 3
        // and 学号, after 序号, is column 1.
        const Sheet sheet = TestSheets::FromLines({
            QStringLiteral("2024学年上学期期中考试 初一（1）班成绩"),
            QStringLiteral("制表：王老师|日期：2024-11-05"),
            QString(),
            QStringLiteral("序号|学号|姓名|语文|数学|语文|总分|体育"),
            QStringLiteral("1|1001|张三|90|80|91|170|A"),
        });
        const SheetMapping m = SheetMapping::Detect(sheet, Kind::Marks, kSubjects);
        QVERIFY(m.ok());
        QCOMPARE(m.headingRow(), 3);
        QCOMPARE(m.columnOf(Field::StudentNo), 1);
        QCOMPARE(m.columnOf(Field::Name), 2);
        QCOMPARE(m.columns()[3].subject, QStringLiteral("语文"));
        QCOMPARE(m.columns()[5].field, Field::None); // 语文 a second time
        QCOMPARE(m.columns()[6].field, Field::NotASubject);
        QCOMPARE(m.columns()[7].field, Field::None);
        // Each subject has a column of its own here; a long sheet names the subject in a 科目 column
        // and has the mark in another.
        QVERIFY(!m.isLong());

        // Nothing that identifies a student: no heading row.
        QVERIFY(!SheetMapping::Detect(TestSheets::FromLines({ QStringLiteral("语文|数学"), QStringLiteral("90|80") }),
                                      Kind::Marks, kSubjects)
                     .ok());
    }

    void aColumnCanBeMappedByHand()
    {
        // Columns 0 to 4. With 科目 and 分数 side by side the sheet is long, and with 考号 but no 学号 the
        // mapping offers the one for the other.
        SheetMapping m = SheetMapping::Detect(TestSheets::FromLines({ QStringLiteral("考号|姓名|科目|分数|阅卷人") }),
                                              Kind::Marks, kSubjects);
        QVERIFY(m.examNoOffered());
        QVERIFY(!m.has(Field::StudentNo));
        QVERIFY(m.isLong());
        m.useExamNoAsStudentNo();
        QCOMPARE(m.columnOf(Field::StudentNo), 0);
        QVERIFY(!m.examNoOffered());
        // A field read once moves to the column it is given to.
        m.set(4, Field::Name);
        QCOMPARE(m.columnOf(Field::Name), 4);
        QCOMPARE(m.columns()[1].field, Field::None);
        // Column 3 was 分数. Given to one subject, it is no longer the mark that goes with 科目, so
        // the sheet stops being long.
        m.set(3, Field::SubjectMark, QStringLiteral("语文"));
        QVERIFY(!m.isLong());
    }

    // Each cell is read in three ways, as a mark, as a 学号 and as a date, because the same content
    // can be good for one and bad for another.
    void cellsAreReadAsMeant_data()
    {
        QTest::addColumn<SheetCell>("cell");
        QTest::addColumn<QString>("mark"); // number, "none", "bad", the state, or "formula"
        QTest::addColumn<QString>("number"); // the cell as a 学号
        QTest::addColumn<QString>("date"); // ISO, "none" or "bad"
        const auto text = [](const char* t) { return SheetCell::fromText(QString::fromUtf8(t)); };
        QTest::newRow("number") << SheetCell::fromNumber(85.5) << "85.5"
                                << "85.5"
                                << "bad";
        // The mark takes the value 123, but a 学号 keeps the zeros the cell shows, or it would name
        // another student.
        QTest::newRow("padded number") << SheetCell::fromNumber(123, QStringLiteral("000123")) << "123"
                                       << "000123"
                                       << "bad";
        QTest::newRow("number as text with blanks") << text(" 90 ") << "90"
                                                    << "90"
                                                    << "bad";
        QTest::newRow("full-width digits") << text("８５．５") << "85.5"
                                           << "85.5"
                                           << "bad";
        // Full-width digits become plain ones in both readings; only the mark drops the leading
        // zeros.
        QTest::newRow("leading zeros") << text("００１２３") << "123"
                                       << "00123"
                                       << "bad";
        // An empty cell is "none" and not "bad": nothing was entered, which is no error by itself.
        QTest::newRow("blank") << text("") << "none"
                               << ""
                               << "none";
        QTest::newRow("ideographic blank") << text("\u3000") << "none"
                                           << ""
                                           << "none";
        QTest::newRow("缺考") << text("缺考") << "缺考"
                              << "缺考"
                              << "bad";
        // 缺, 缺席 and 缺考 all end as the one state 缺考, while the reading as a 学号 keeps the cell's own
        // word without its outer blanks.
        QTest::newRow("缺") << text("缺") << "缺考"
                            << "缺"
                            << "bad";
        QTest::newRow("缺席") << text(" 缺席 ") << "缺考"
                              << "缺席"
                              << "bad";
        QTest::newRow("免考") << text("免考") << "免考"
                              << "免考"
                              << "bad";
        // A formula stored without its result has an outcome of its own, so that it is not taken
        // for an empty cell and the mark lost unnoticed.
        QTest::newRow("formula without its result") << SheetCell::fromUncomputed(QStringLiteral("C2+D2")) << "formula"
                                                    << ""
                                                    << "bad";
        // A dash stands for no mark, yet it is not an empty cell: as a date it is bad.
        QTest::newRow("dash") << text("—") << "none"
                              << "—"
                              << "bad";
        QTest::newRow("a word") << text("良好") << "bad"
                                << "良好"
                                << "bad";
        // The comma is not read as a thousands separator, so the text is refused rather than
        // turned into 1000.
        QTest::newRow("thousands separator") << text("1,000") << "bad"
                                             << "1,000"
                                             << "bad";
        // Day 41032 in a spreadsheet's count is 2012-05-03. A date is never taken for the number
        // behind it when a mark is wanted.
        QTest::newRow("date cell") << SheetCell::fromDays(41032, SheetCell::Kind::Date) << "bad"
                                   << "2012-05-03"
                                   << "2012-05-03";
        QTest::newRow("boolean") << SheetCell::fromBoolean(true) << "bad"
                                 << "TRUE"
                                 << "bad";
        QTest::newRow("formula error") << SheetCell::fromError(QStringLiteral("#DIV/0!")) << "bad"
                                       << "#DIV/0!"
                                       << "bad";
        QTest::newRow("date with slashes") << text("2012/5/3") << "bad"
                                           << "2012/5/3"
                                           << "2012-05-03";
        QTest::newRow("date in Chinese") << text("2012年5月3日") << "bad"
                                         << "2012年5月3日"
                                         << "2012-05-03";
        // Eight digits pass as a mark as well as a date: MarkOf() does not check the number
        // against a full mark.
        QTest::newRow("date as eight digits") << SheetCell::fromNumber(20120503) << "20120503"
                                              << "20120503"
                                              << "2012-05-03";
        // The form is right but February has no 30th day, so the date is bad, not moved into
        // March.
        QTest::newRow("no such day") << text("2012-02-30") << "bad"
                                     << "2012-02-30"
                                     << "bad";
    }
    void cellsAreReadAsMeant()
    {
        QFETCH(SheetCell, cell);
        QFETCH(QString, mark);
        QFETCH(QString, number);
        QFETCH(QString, date);
        const Import::MarkValue m = Import::MarkOf(cell);
        // The outcome is turned into one text, so a single column can expect a number, a state or
        // a kind of failure. A kind not named here is shown as its number.
        const QString gotMark = m.kind == Import::MarkValue::Kind::None ? QStringLiteral("none")
            : m.kind == Import::MarkValue::Kind::Bad                    ? QStringLiteral("bad")
            : m.kind == Import::MarkValue::Kind::Uncomputed             ? QStringLiteral("formula")
            : m.kind == Import::MarkValue::Kind::State                  ? MarkStateText(m.state)
                                                                        : CellText::FromNumber(m.value);
        QCOMPARE(gotMark, mark);
        QCOMPARE(Import::NumberTextOf(cell), number);
        // DateOf() has three outcomes: no value for an empty cell, an invalid QDate for one that
        // cannot be read, and a valid date.
        const std::optional<QDate> d = Import::DateOf(cell);
        QCOMPARE(!d ? QStringLiteral("none") : d->isValid() ? d->toString(Qt::ISODate) : QStringLiteral("bad"), date);
    }
};

// The guiless main gives the tests an application object without any window system. The .moc file
// is included because the Q_OBJECT class is declared in this .cpp.
QTEST_GUILESS_MAIN(TestImportMapping)
#include "tst_importmapping.moc"
