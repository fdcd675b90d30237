// SPDX-License-Identifier: GPL-3.0-or-later
// The values of cells: serial dates in both date systems, number formats, the texts of numbers.
#include "core/sheets/CellText.h"
#include "core/sheets/NumberFormat.h"
#include "core/sheets/SheetCell.h"

#include <QTest>

#include <cmath>

// Lets the data table of formatKinds() carry the enum as itself. The kinds of SheetCell in
// timesRoundAndCarry() travel as int instead.
Q_DECLARE_METATYPE(NumberFormat::Kind)

class TestSheetCells : public QObject
{
    Q_OBJECT

private slots:
    // Serials as a file stores them, with the date system they belong to. The 1904 system starts
    // 1462 days later, so 38839 there and 40301 in the 1900 system are the same day.
    void serialDates_data()
    {
        QTest::addColumn<double>("serial");
        QTest::addColumn<bool>("date1904");
        QTest::addColumn<QString>("date"); // empty: names no day

        QTest::newRow("1900: serial 1") << 1.0 << false << QStringLiteral("1900-01-01");
        QTest::newRow("1900: last day before the 29th") << 59.0 << false << QStringLiteral("1900-02-28");
        // The 1900 system counts a 29 February 1900 that the calendar lacks. Serial 60 therefore
        // names no day, with 59 on 28 February and 61 on 1 March.
        QTest::newRow("1900: the 29th of February that never was") << 60.0 << false << QString();
        QTest::newRow("1900: first of March") << 61.0 << false << QStringLiteral("1900-03-01");
        QTest::newRow("1900: a birthday") << 40301.0 << false << QStringLiteral("2010-05-03");
        QTest::newRow("1900: the last day") << 2958465.0 << false << QStringLiteral("9999-12-31");
        QTest::newRow("1900: past the last day") << 2958466.0 << false << QString();
        QTest::newRow("1900: negative") << -1.0 << false << QString();
        // Zero is a valid day in this system, so a check for serials that name no day can't simply
        // refuse it.
        QTest::newRow("1904: serial 0") << 0.0 << true << QStringLiteral("1904-01-01");
        QTest::newRow("1904: the same birthday") << 38839.0 << true << QStringLiteral("2010-05-03");
        // The gap at 60 belongs to the 1900 system alone. Here 60 days after 1 January 1904 is 1
        // March, as 1904 is a leap year.
        QTest::newRow("1904: serial 60 is an ordinary day") << 60.0 << true << QStringLiteral("1904-03-01");
    }

    void serialDates()
    {
        QFETCH(double, serial);
        QFETCH(bool, date1904);
        QFETCH(QString, date);
        // SerialDays() brings both systems to one day count, which fromDays() takes without
        // knowing where it came from. A negative count means that the serial names no day.
        const double days = SheetCell::SerialDays(serial, date1904);
        if (date.isEmpty()) {
            QVERIFY(days < 0);
            return;
        }
        const SheetCell cell = SheetCell::fromDays(days, SheetCell::Kind::Date);
        QCOMPARE(cell.text, date);
        QCOMPARE(cell.date(), QDate::fromString(date, Qt::ISODate));
        // A cell of kind Date has no time of day, not even midnight.
        QVERIFY(!cell.time().isValid());
    }

    // Day counts as SerialDays() gives them, on the scale of the 1900 system. The text is rounded
    // to whole seconds; the number column shows what the cell keeps for calculating.
    void timesRoundAndCarry_data()
    {
        QTest::addColumn<double>("days");
        QTest::addColumn<int>("kind");
        QTest::addColumn<QString>("text");
        QTest::addColumn<double>("number");

        const int dateTime = int(SheetCell::Kind::DateTime);
        const int time = int(SheetCell::Kind::Time);
        QTest::newRow("date and time") << 40301.5 << dateTime << QStringLiteral("2010-05-03 12:00:00") << 40301.5;
        // Half a second short of midnight shows as the next day.
        QTest::newRow("carries into the next day")
            << 40301.0 + (86400.0 - 0.4) / 86400.0 << dateTime << QStringLiteral("2010-05-04 00:00:00")
            << 40301.0 + (86400.0 - 0.4) / 86400.0;
        // A time is the fraction of its day in either date system.
        QTest::newRow("time in the 1900 system") << 1.3125 << time << QStringLiteral("07:30:00") << 0.3125;
        // A Time cell drops the whole days: 1462.75 keeps 0.75, and 0.75 of 24 hours is 18:00.
        QTest::newRow("time in the 1904 system") << 1462.75 << time << QStringLiteral("18:00:00") << 0.75;
    }

    void timesRoundAndCarry()
    {
        QFETCH(double, days);
        QFETCH(int, kind);
        QFETCH(QString, text);
        QFETCH(double, number);
        const SheetCell cell = SheetCell::fromDays(days, SheetCell::Kind(kind));
        QCOMPARE(cell.text, text);
        // QCOMPARE allows doubles a relative difference of about 1e-12. The carried row lies about
        // 1e-10 from the next whole day, so a cell that stored the rounded time would still fail
        // here.
        QCOMPARE(cell.number, number);
    }

    // Kinds found from the format code alone. The letter m is the hard one: next to y or d it is a
    // month, after h or before s it is minutes.
    void formatKinds_data()
    {
        QTest::addColumn<QString>("code");
        QTest::addColumn<NumberFormat::Kind>("kind");
        using K = NumberFormat::Kind;
        QTest::newRow("general") << QStringLiteral("General") << K::General;
        QTest::newRow("iso date") << QStringLiteral("yyyy-mm-dd") << K::Date;
        QTest::newRow("chinese date") << QStringLiteral("yyyy\"年\"m\"月\"d\"日\"") << K::Date;
        // The bracketed locale must be skipped, and 年, 月 and 日 count as plain text even without
        // quotes.
        QTest::newRow("locale prefix") << QStringLiteral("[$-804]yyyy年m月d日") << K::Date;
        QTest::newRow("month and year") << QStringLiteral("mmm-yy") << K::Date;
        // A lone e is a year here, while the E of "0.00E+00" further down is an exponent and must
        // not make a date.
        QTest::newRow("era year") << QStringLiteral("e/m/d") << K::Date;
        QTest::newRow("hours and minutes") << QStringLiteral("h:mm") << K::Time;
        QTest::newRow("minutes and seconds") << QStringLiteral("mm:ss") << K::Time;
        // Brackets can't be skipped blindly: [h] is a part of the time, while [Red] below holds an
        // e and a d that must not count.
        QTest::newRow("elapsed hours") << QStringLiteral("[h]:mm:ss") << K::Time;
        QTest::newRow("chinese time") << QStringLiteral("上午/下午h\"时\"mm\"分\"") << K::Time;
        QTest::newRow("am/pm") << QStringLiteral("h AM/PM") << K::Time;
        QTest::newRow("date and time") << QStringLiteral("m/d/yy h:mm") << K::DateTime;
        QTest::newRow("escaped separators") << QStringLiteral("yyyy\\-mm\\-dd") << K::Date;
        // The quoted word has d, y and s in it. Reading inside quotes would turn a number of days
        // into a date.
        QTest::newRow("letters only in quotes") << QStringLiteral("0\"days\"") << K::General;
        QTest::newRow("colour") << QStringLiteral("[Red]0.00") << K::General;
        QTest::newRow("scientific") << QStringLiteral("0.00E+00") << K::General;
        // A thousands separator gives General, whereas plain zeros, with or without decimals, give
        // Digits, the kind that show() has to pad or round for.
        QTest::newRow("thousands") << QStringLiteral("#,##0") << K::General;
        QTest::newRow("zero padding") << QStringLiteral("00000000") << K::Digits;
        QTest::newRow("two decimals") << QStringLiteral("0.00") << K::Digits;
        QTest::newRow("text") << QStringLiteral("@") << K::Text;
        // The first section decides. Its "0" gives Digits, although the second section holds a
        // year.
        QTest::newRow("second section ignored") << QStringLiteral("0;[Red]yyyy") << K::Digits;
    }

    void formatKinds()
    {
        QFETCH(QString, code);
        QFETCH(NumberFormat::Kind, kind);
        QCOMPARE(NumberFormat::fromCode(code).kind(), kind);
    }

    // Formats that a file names by number, without any code to parse. Number 3 gives General, the
    // kind that "#,##0" gives above.
    void builtinFormats()
    {
        using K = NumberFormat::Kind;
        const QList<std::pair<int, K>> cases {
            { 0, K::General }, { 1, K::Digits },    { 3, K::General }, { 14, K::Date },     { 17, K::Date },
            { 20, K::Time },   { 22, K::DateTime }, { 31, K::Date },   { 32, K::Time },     { 46, K::Time },
            { 49, K::Text },   { 57, K::Date },     { 58, K::Date },   { 164, K::General },
        };
        // One function covers all the numbers, so the message carries the id; otherwise a failure
        // would not tell which pair was wrong.
        for (const auto& [id, kind] : cases)
            QVERIFY2(NumberFormat::builtin(id).kind() == kind, qPrintable(QString::number(id)));
    }

    // What a user sees in the spreadsheet program. A student number stored as 123 under "00000"
    // has to come out as 00123, or it would not match the number in use.
    void digitsShowAsFormatted_data()
    {
        QTest::addColumn<QString>("code");
        QTest::addColumn<double>("value");
        QTest::addColumn<QString>("shown");
        QTest::newRow("student number padded") << QStringLiteral("00000") << 123.0 << QStringLiteral("00123");
        // The zeros set a least width and cut nothing off: eight digits pass through a format of
        // five.
        QTest::newRow("longer than the padding") << QStringLiteral("00000") << 20240101.0 << QStringLiteral("20240101");
        // The sign stands outside the width: three zeros give three digits and then the minus in
        // front.
        QTest::newRow("negative padded") << QStringLiteral("000") << -5.0 << QStringLiteral("-005");
        // 85.25 is exact in binary, so this is a true tie. It goes away from zero to 85.3, where
        // rounding to even would give 85.2.
        QTest::newRow("rounded to one decimal") << QStringLiteral("0.0") << 85.25 << QStringLiteral("85.3");
        QTest::newRow("fixed decimals") << QStringLiteral("0.00") << 85.0 << QStringLiteral("85.00");
        // -0.001 rounds to zero at two decimals, and the minus must go with the digits it belonged
        // to.
        QTest::newRow("no negative zero") << QStringLiteral("0.00") << -0.001 << QStringLiteral("0.00");
        QTest::newRow("optional decimals") << QStringLiteral("0.0#") << 1.5 << QStringLiteral("1.5");
        QTest::newRow("optional decimals used") << QStringLiteral("0.0#") << 1.567 << QStringLiteral("1.57");
        // A # before the point shows no digit for a zero, so 0.5 appears without its leading 0.
        QTest::newRow("no integer digit") << QStringLiteral("#.##") << 0.5 << QStringLiteral(".5");
        QTest::newRow("general") << QStringLiteral("General") << 2.0240101e7 << QStringLiteral("20240101");
    }

    void digitsShowAsFormatted()
    {
        QFETCH(QString, code);
        QFETCH(double, value);
        QFETCH(QString, shown);
        QCOMPARE(NumberFormat::fromCode(code).show(value), shown);
    }

    // Texts for numbers without a format. Long whole numbers such as phone numbers must be written
    // in full and not with an exponent.
    void numberTexts_data()
    {
        QTest::addColumn<double>("value");
        QTest::addColumn<QString>("text");
        QTest::newRow("student number") << 20240101.0 << QStringLiteral("20240101");
        QTest::newRow("phone number") << 13900000001.0 << QStringLiteral("13900000001");
        QTest::newRow("half mark") << 85.5 << QStringLiteral("85.5");
        // The sum is 0.30000000000000004 as a double. Writing all 17 digits would show that noise;
        // the text has to be the 0.3 that people expect.
        QTest::newRow("binary fraction noise") << 0.1 + 0.2 << QStringLiteral("0.3");
        QTest::newRow("negative zero") << -0.0 << QStringLiteral("0");
        QTest::newRow("too large to be whole") << 1e20 << QStringLiteral("1e+20");
    }

    void numberTexts()
    {
        QFETCH(double, value);
        QFETCH(QString, text);
        QCOMPARE(CellText::FromNumber(value), text);
    }

    void typedNumbers_data()
    {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("normalised");
        // Each row gives the cleaned text and the number read from it. Cleaning doesn't judge: a
        // text that is no number keeps its characters, as "85分" does.
        QTest::addColumn<double>("number"); // NaN: no number
        const double none = std::nan("");
        // The text keeps the leading zeros that the number loses, so a student number must be
        // taken from the text.
        QTest::newRow("full-width digits keep their zeros")
            << QStringLiteral("００１２３") << QStringLiteral("00123") << 123.0;
        QTest::newRow("blanks of every kind")
            << QStringLiteral("\u3000 85．5\u00A0\t") << QStringLiteral("85.5") << 85.5;
        QTest::newRow("full-width minus") << QStringLiteral("－3") << QStringLiteral("-3") << -3.0;
        QTest::newRow("minus sign") << QStringLiteral("\u22122.5") << QStringLiteral("-2.5") << -2.5;
        QTest::newRow("full-width plus") << QStringLiteral("＋7") << QStringLiteral("+7") << 7.0;
        QTest::newRow("exponent") << QStringLiteral("2.0240101E+07") << QStringLiteral("2.0240101E+07") << 20240101.0;
        QTest::newRow("leading point") << QStringLiteral(".5") << QStringLiteral(".5") << 0.5;
        QTest::newRow("trailing point") << QStringLiteral("5.") << QStringLiteral("5.") << 5.0;
        // A comma makes the whole text no number; it is neither removed nor read as a decimal
        // point.
        QTest::newRow("thousands separator") << QStringLiteral("1,234") << QStringLiteral("1,234") << none;
        QTest::newRow("unit") << QStringLiteral("85分") << QStringLiteral("85分") << none;
        // Functions such as strtod read this word as infinity, so it has to be refused explicitly.
        // The next row is the same danger by overflow.
        QTest::newRow("infinity") << QStringLiteral("inf") << QStringLiteral("inf") << none;
        QTest::newRow("beyond a double") << QStringLiteral("1e999") << QStringLiteral("1e999") << none;
        // Leading zeros, however many, must not trip a limit on length or size.
        QTest::newRow("long digits") << QStringLiteral("0000000000000000000000000000000000000085.5")
                                     << QStringLiteral("0000000000000000000000000000000000000085.5") << 85.5;
        QTest::newRow("two points") << QStringLiteral("1.2.3") << QStringLiteral("1.2.3") << none;
        QTest::newRow("sign alone") << QStringLiteral("-") << QStringLiteral("-") << none;
        QTest::newRow("blank") << QStringLiteral("\u3000") << QString() << none;
        // Unicode calls these characters decimal digits, and so does QChar::isDigit(). They are
        // left as they are, unlike the full-width forms.
        QTest::newRow("arabic-indic digits are no digits")
            << QStringLiteral("\u0661\u0662") << QStringLiteral("\u0661\u0662") << none;
    }

    void typedNumbers()
    {
        QFETCH(QString, typed);
        QFETCH(QString, normalised);
        QFETCH(double, number);
        QCOMPARE(CellText::NormaliseNumberText(typed), normalised);
        // Parsing gets the typed text and not the normalised one, so NumberFromText() has to deal
        // with blanks and full-width forms itself.
        const std::optional<double> parsed = CellText::NumberFromText(typed);
        // NaN marks the rows without a number and can't be compared like a value, hence the
        // branch. The message uses value_or(0) because the optional is empty when the check
        // passes.
        if (std::isnan(number))
            QVERIFY2(!parsed, qPrintable(QString::number(parsed.value_or(0))));
        else
            QCOMPARE(parsed.value_or(std::nan("")), number);
    }
};

QTEST_GUILESS_MAIN(TestSheetCells)
#include "tst_sheetcells.moc"
