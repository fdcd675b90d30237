// SPDX-License-Identifier: GPL-3.0-or-later
#include "core/app/ChangeContext.h"
#include "core/data/Database.h"
#include "core/services/ParentAccess.h"
#include "core/services/ParentCodes.h"
#include "core/services/StudentService.h"
#include "tests/support/ServiceRace.h"
#include "tests/support/TestDatabase.h"

#include <QRegularExpression>
#include <QSet>
#include <QTest>

#include <memory>

namespace {

// A fixed moment, so stored times can be compared exactly. Its month, day, hour, minute and second
// also show the zero padding in the expected 2025-03-05T14:07:09.
const QDateTime kNow(QDate(2025, 3, 5), QTime(14, 7, 9));

} // namespace

// Follows a parent's code from typed text to the student it opens, and the separate settings that
// decide which exams parents see and when. Typed text is normalised to twelve plain letters or
// digits, or to an empty string when it cannot be a code. The database keeps a hash, so a code can
// be looked up but not read back. Times are passed in, which lets the tests move the clock without
// waiting. The last test has two workers replace the same student's code at once.
class TestParents : public QObject
{
    Q_OBJECT

    std::unique_ptr<TestDatabase> m_db;

private slots:
    void init() { m_db = std::make_unique<TestDatabase>(TestDatabase::smallSchoolSql()); }
    void cleanup() { m_db.reset(); }

    void aCodeIsTypedAsItIsPrinted_data()
    {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("code");
        QTest::newRow("printed") << "ABCD-EFGH-JKLM"
                                 << "ABCDEFGHJKLM";
        // Blanks are dropped wherever they stand, including the full-width one before the last
        // group that a Chinese input method types, and lower case is raised.
        QTest::newRow("lower case, blanks") << " abcd efgh　jklm "
                                            << "ABCDEFGHJKLM";
        QTest::newRow("digits") << "23456789ZZZZ"
                                << "23456789ZZZZ";
        QTest::newRow("O is no letter of codes") << "ABCD-EFGH-JKLO"
                                                 << "";
        QTest::newRow("nor 0, 1, I") << "ABCD-EFGH-J01I"
                                     << "";
        QTest::newRow("too short") << "ABCD-EFGH-JKL"
                                   << "";
        QTest::newRow("too long") << "ABCD-EFGH-JKLMN"
                                  << "";
        // These are exactly twelve characters, so the length is right and only the alphabet can
        // refuse them.
        QTest::newRow("Chinese") << "一二三四五六七八九十百千"
                                 << "";
        QTest::newRow("SQL") << "' OR 1=1 --"
                             << "";
        // Blanks are normally dropped, and what remains here would be a valid code. The refusal
        // shows that the length of the raw text is limited too.
        QTest::newRow("very long") << QString(100000, u' ') + "ABCDEFGHJKLM"
                                   << "";
    }
    void aCodeIsTypedAsItIsPrinted()
    {
        QFETCH(QString, typed);
        QFETCH(QString, code);
        QCOMPARE(ParentCodes::Normalise(typed), code);
    }

    void codesAreRandomFromTheirAlphabet()
    {
        QSet<QString> codes;
        QSet<QChar> used;
        for (int i = 0; i < 2000; ++i) {
            const QString c = ParentCodes::Make();
            // Grouping a code for print and normalising it again has to give the same code, or a
            // parent typing what is on the paper would be turned away.
            QCOMPARE(ParentCodes::Normalise(ParentCodes::Grouped(c)), c);
            codes.insert(c);
            for (QChar ch : c)
                used.insert(ch);
        }
        QCOMPARE(codes.size(), 2000);
        // 2000 codes of twelve characters make 24,000 draws, so a character of the alphabet that
        // never turns up points to a faulty choice rather than to chance.
        QCOMPARE(used.size(), ParentCodes::Alphabet().size());
    }

    void aCodeOpensItsStudentOnlyAndIsKeptAsAHash()
    {
        // Student 99 does not exist and is left out without failing the call: two codes come back,
        // in the order of the keys asked for.
        const auto issued = ParentCodes::Issue(CurrentDb(), { 1, 2, 99 }, kNow);
        QCOMPARE(issued.size(), 2);
        // The lookup normalises its input, so the printed form with hyphens and in lower case
        // finds the same student as the plain code.
        QCOMPARE(ParentCodes::Find(CurrentDb(), ParentCodes::Grouped(issued[0].code).toLower()), qint64(1));
        QCOMPARE(ParentCodes::Find(CurrentDb(), issued[1].code), qint64(2));
        QCOMPARE(ParentCodes::Find(CurrentDb(), ParentCodes::Make()), std::nullopt);
        QCOMPARE(ParentCodes::MadeAt(CurrentDb(), 1), QStringLiteral("2025-03-05T14:07:09"));
        // Nothing in the database holds a code.
        const auto rows = CurrentDb().query(QStringLiteral("SELECT CodeHash, MadeAt FROM tblParentCode"));
        for (int i = 0; i < rows->rowCount(); ++i)
            for (const auto& i2 : issued)
                QVERIFY(!rows->textAt(i, 0).contains(i2.code, Qt::CaseInsensitive));

        // A new code replaces the old, which opens nothing any more.
        const auto again = ParentCodes::Issue(CurrentDb(), { 1 }, kNow.addDays(1));
        QCOMPARE(ParentCodes::Find(CurrentDb(), issued[0].code), std::nullopt);
        QCOMPARE(ParentCodes::Find(CurrentDb(), again[0].code), qint64(1));
        // Still two rows, one for each student: the new code took the place of the old one instead
        // of being added beside it.
        QCOMPARE(CurrentDb().queryValue(QStringLiteral("SELECT COUNT(*) FROM tblParentCode")).toInt(), 2);

        // A student deleted takes the code along.
        QVERIFY(StudentService::remove(CurrentDb(), 2, ChangeContext::Tool()).ok());
        QCOMPARE(ParentCodes::Find(CurrentDb(), issued[1].code), std::nullopt);
        QCOMPARE(CurrentDb().queryValue(QStringLiteral("SELECT COUNT(*) FROM tblParentCode")).toInt(), 1);
    }

    void theOfficeChoosesWhatParentsSee()
    {
        // Ranks are hidden until the office chooses otherwise.
        QCOMPARE(ParentAccess::ranks(CurrentDb()), ParentAccess::Ranks::None);
        QVERIFY(ParentAccess::setRanks(CurrentDb(), ParentAccess::Ranks::Class).ok());
        QCOMPARE(ParentAccess::ranks(CurrentDb()), ParentAccess::Ranks::Class);

        QVERIFY(ParentAccess::visible(CurrentDb(), kNow).isEmpty());
        QVERIFY(ParentAccess::publish(CurrentDb(), 1, kNow).ok());
        QVERIFY(ParentAccess::publish(CurrentDb(), 2, kNow.addDays(2)).ok());
        const auto exams = ParentAccess::exams(CurrentDb());
        QCOMPARE(exams.size(), 2);
        QCOMPARE(exams[1].from, kNow.addDays(2));
        // Exam 1 is visible at the very moment it was published for, so the start time is
        // included. Exam 2 starts two days later and appears only in the next check, at three
        // days.
        QCOMPARE(ParentAccess::visible(CurrentDb(), kNow).size(), 1);
        QCOMPARE(ParentAccess::visible(CurrentDb(), kNow.addDays(3)).size(), 2);
        // Published again: its time moves.
        QVERIFY(ParentAccess::publish(CurrentDb(), 2, kNow.addDays(5)).ok());
        // Exam 2 now starts on day five, so on day three only exam 1 is left. Withdrawing exam 1
        // then leaves nothing to see.
        QCOMPARE(ParentAccess::visible(CurrentDb(), kNow.addDays(3)).size(), 1);
        QVERIFY(ParentAccess::withdraw(CurrentDb(), 1).ok());
        QVERIFY(ParentAccess::visible(CurrentDb(), kNow.addDays(3)).isEmpty());

        QCOMPARE(ParentAccess::publish(CurrentDb(), 77, kNow).refusal(), ServiceResult::Refusal::RowGone);
        // Exam 1 exists, so it is the time in 1999 that is refused, not the row.
        QCOMPARE(ParentAccess::publish(CurrentDb(), 1, QDateTime(QDate(1999, 1, 1), QTime(0, 0))).refusal(),
                 ServiceResult::Refusal::OutOfRange);
    }

    // Two offices replacing one student's code at once: the student keeps one code, the one the
    // later write made, and the other stops working.
    void codesReplacedAtOnceLeaveOne()
    {
        // The test gives up its own connection while the workers write and opens the file again
        // for the checks. CurrentDb() has no place between the two.
        CloseDatabase();
        const QStringList call { QStringLiteral("--times"), QStringLiteral("8"), QStringLiteral("issue-code"),
                                 QStringLiteral("1") };
        const QList<WorkerRun> runs = RaceWorkers(m_db->path(), { call, call });
        QCOMPARE(runs.size(), 2);
        for (const WorkerRun& r : runs) {
            QVERIFY2(r.exitCode == 0, qPrintable(r.lines.join(u'|')));
            QCOMPARE(r.lines.filter(QRegularExpression(QStringLiteral("^code [A-Z2-9]{12}$"))).size(), 8);
        }
        UseDatabase(m_db->location());
        QCOMPARE(
            CurrentDb().queryValue(QStringLiteral("SELECT COUNT(*) FROM tblParentCode WHERE StudentID = 1")).toInt(),
            1);
        // Only the last code of each run can still work, since a run replaces its own earlier
        // ones. One of the two last codes was written after the other, so exactly one may open
        // student 1. section cuts off the leading word "code".
        int opening = 0;
        for (const WorkerRun& r : runs)
            opening += ParentCodes::Find(CurrentDb(), r.lines.last().section(u' ', 1)) == qint64(1);
        QCOMPARE(opening, 1);
    }
};

// Runs without a GUI application, as nothing in these tests needs a window system.
QTEST_GUILESS_MAIN(TestParents)
#include "tst_parents.moc"
