// SPDX-License-Identifier: GPL-3.0-or-later
#include "core/base/Format.h"

#include <QDate>
#include <QTest>

// Pins the exact text that three formatting functions give for numbers and other values. QTest
// fills a table from each _data slot, then runs the partner slot once per row, so the two number
// tests check one value against its expected text at a time. No slot leaves state behind, so their
// order does not matter.
class TestFormat : public QObject
{
    Q_OBJECT
private slots:
    void numberText_data()
    {
        QTest::addColumn<double>("value");
        QTest::addColumn<QString>("text");
        QTest::newRow("whole") << 255.0 << "255";
        QTest::newRow("half") << 1550.5 << "1550.5";
        // Fifteen significant digits in all: two before the point leave thirteen after it, while
        // 516.833333333333 in the next row has three and twelve.
        QTest::newRow("third") << 256.0 / 3 << "85.3333333333333";
        QTest::newRow("six digits before the point") << 3101.0 / 6 << "516.833333333333";
        QTest::newRow("average 82.5") << 165.0 / 2 << "82.5";
        QTest::newRow("zero") << 0.0 << "0";
        QTest::newRow("negative") << -2.25 << "-2.25";
        // In doubles the sum is 0.30000000000000004; rounding to fifteen digits drops the tail.
        QTest::newRow("binary fraction") << 0.1 + 0.2 << "0.3";
    }
    void numberText()
    {
        QFETCH(double, value);
        QFETCH(QString, text);
        QCOMPARE(NumberText(value), text);
    }

    void gridNumberText_data()
    {
        QTest::addColumn<double>("value");
        QTest::addColumn<QString>("text");
        QTest::newRow("third") << 256.0 / 3 << "85.33";
        QTest::newRow("rounded up") << 516.8366 << "516.84";
        QTest::newRow("one decimal") << 165.0 / 2 << "82.5";
        QTest::newRow("whole") << 90.0 << "90";
        QTest::newRow("nearly whole") << 89.999 << "90";
        QTest::newRow("large whole") << 1035356.0 << "1035356";
        // Rounding to two places leaves zero, and the text must not keep the minus sign.
        QTest::newRow("small negative") << -0.001 << "0";
        QTest::newRow("negative") << -2.256 << "-2.26";
    }
    void gridNumberText()
    {
        QFETCH(double, value);
        QFETCH(QString, text);
        QCOMPARE(GridNumberText(value), text);
    }

    void defaultText()
    {
        QCOMPARE(DefaultText(QVariant()), QString());
        QCOMPARE(DefaultText(QVariant(qlonglong(12))), QStringLiteral("12"));
        QCOMPARE(DefaultText(QVariant(85.0)), QStringLiteral("85"));
        QCOMPARE(DefaultText(QVariant(QDate(2011, 3, 4))), QStringLiteral("2011-03-04"));
        QCOMPARE(DefaultText(QVariant(QStringLiteral("一班"))), QStringLiteral("一班"));
    }
};

QTEST_GUILESS_MAIN(TestFormat)
#include "tst_format.moc"
