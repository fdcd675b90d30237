// SPDX-License-Identifier: GPL-3.0-or-later
// The pages of veltrane-web as a browser meets them, on every engine: teachers' logins and their
// limits, the mark sheet of a teacher's own class and subject, the parents' codes, and what a
// hostile request gets.
#include "core/data/Database.h"
#include "core/data/NameLists.h"
#include "core/services/ParentAccess.h"
#include "core/services/ParentCodes.h"
#include "core/services/TeacherService.h"
#include "core/services/UserService.h"
#include "tests/support/PaperFixture.h"
#include "tests/support/TestDatabase.h"
#include "tests/web/WebBrowser.h"
#include "web/Site.h"

#include <QTest>

#include <memory>

namespace {

// The time at which init() sets the clock before each test; publishing times and later moments are
// reckoned from it, so no test depends on the real date.
const QDateTime kStart(QDate(2025, 3, 5), QTime(8, 0));
const QString kPassword = QStringLiteral("chalk-and-board");
// 初一一班 (grade 1, class 1) holds students 1-3; 数学 is subject 2; 期中 exam 1.
const QString kMathSheet = QStringLiteral("/sheet?grade=1&class=1&exam=1");

// Asks the database directly, not through the pages. An answer that is null or no number becomes
// 0. The paper test also uses it to read a UserKey, as both are whole numbers.
qint64 count(const QString& sql)
{
    return CurrentDb().queryValue(sql).toLongLong();
}

} // namespace

// Qt Test runs the slots in the order they stand here. The tests share one database but each gets
// a new Site, so a test that changes marks, names or settings puts them back before it ends. Most
// tests drive the pages through a WebBrowser and then check the tables with CurrentDb(), so that a
// page's own word is not the only evidence. A slot that replaces the database, as the last one
// does, has to stay last.
class TestSite : public QObject
{
    Q_OBJECT

    std::unique_ptr<TestDatabase> m_db;
    // Declared after m_db, so it is destroyed before it: the service never outlives the database
    // it was opened on.
    std::unique_ptr<Site> m_site;
    // The service's clock. The function given to Site reads this member at each call, so moving it
    // lets minutes or days pass for a Site already open, without waiting.
    QDateTime m_now;

    // Puts a new Site in place of the last one. Later tests log in from the same address at kStart
    // again, so they rely on the pauses earned in failedLoginsAreLimited not following them here.
    void openSite()
    {
        SiteOptions o;
        // The service gets its location as text, as it would from its settings, and not the
        // connection that the tests' own queries use.
        o.database = DatabaseLocation::fromText(m_db->webServiceLocation());
        o.now = [this] { return m_now; };
        m_site = std::make_unique<Site>(o);
    }

    // Logs in through the form as a browser does; returns the answer to the form.
    WebResponse logIn(WebBrowser& b, const QString& user, const QString& password)
    {
        // The form has to be fetched first: it carries the token, and the browser receives the
        // cookie that belongs to it. A post without them ends in 403 before the password matters.
        // Otherwise 303 means logged in, 200 the form again after a wrong password, and 429 a
        // pause.
        const WebResponse form = b.get(QStringLiteral("/login"));
        return b.post(QStringLiteral("/login"),
                      { { "csrf", WebBrowser::field(form, "csrf") }, { "user", user }, { "password", password } });
    }

    // Works as logIn does, with the parents' form: 303 when the code opens a student's page, 200
    // when it is not accepted, 429 while the address has to wait.
    WebResponse enterCode(WebBrowser& b, const QString& code)
    {
        const WebResponse form = b.get(QStringLiteral("/parent"));
        return b.post(QStringLiteral("/parent"), { { "csrf", WebBrowser::field(form, "csrf") }, { "code", code } });
    }

    // The sheet's form as the page has it, with `typed` put into the cells named.
    static WebBrowser::Fields sheetForm(const WebResponse& page, const QHash<QString, QString>& typed)
    {
        WebBrowser::Fields fields;
        // Matches only inputs written as an optional type="hidden", then name, then value, in that
        // order; a change of the page's markup has to be followed here. Values are taken as they
        // stand in the HTML, with entities not decoded.
        const QRegularExpression input(
            QStringLiteral("<input (?:type=\"hidden\" )?name=\"([^\"]+)\" value=\"([^\"]*)\""));
        for (auto it = input.globalMatch(WebBrowser::text(page)); it.hasNext();) {
            const auto m = it.next();
            const QString name = m.captured(1);
            // Only fields the page has are sent: a name in `typed` that the page lacks is dropped
            // without a word, so a test that wants an extra cell has to append it. contains() is
            // asked first so that an empty text counts as typed and clears the cell.
            fields << qMakePair(name, typed.contains(name) ? typed.value(name) : m.captured(2));
        }
        return fields;
    }

    // Gives the stored mark as short text, so 95.5 reads "95.5" and 60 reads "60" whatever number
    // type the engine returns. A null answer reads "none", which keeps an absent mark apart from a
    // mark of 0.
    static QString markOf(qint64 student, qint64 subject, qint64 exam = 1)
    {
        const QVariant v = CurrentDb().queryValue(
            QStringLiteral("SELECT Mark FROM tblExam WHERE StudentID = ? AND SubjectID = ? AND ExamID = ?"),
            { student, subject, exam });
        return v.isNull() ? QStringLiteral("none") : QString::number(v.toDouble());
    }

private slots:
    // Runs once, before all tests. 王老师 gets 数学 in 一班 and 语文 in 二班, so that 语文 in 一班 is a subject
    // they teach, but not there. 李老师 gets no class and serves the tests of login limits.
    void initTestCase()
    {
        m_db = std::make_unique<TestDatabase>(TestDatabase::smallSchoolSql());
        QVERIFY(UserService::add(CurrentDb(), QStringLiteral("王老师"), kPassword, UserService::Teacher).ok());
        QVERIFY(UserService::add(CurrentDb(), QStringLiteral("李老师"), kPassword, UserService::Teacher).ok());
        // TeacherService takes the user's key, which the database gave out when the user was
        // added, so it is looked up by name.
        const qint64 wang = CurrentDb()
                                .queryValue(QStringLiteral("SELECT UserKey FROM tblUser WHERE UserName = '王老师'"))
                                .toLongLong();
        QVERIFY(TeacherService::add(CurrentDb(), wang, QStringLiteral("初一"), QStringLiteral("一班"),
                                    QStringLiteral("数学"))
                    .ok());
        QVERIFY(TeacherService::add(CurrentDb(), wang, QStringLiteral("初一"), QStringLiteral("二班"),
                                    QStringLiteral("语文"))
                    .ok());
    }
    // Runs before each test and before each row of a test with data, so every row starts with a
    // fresh service at kStart. The database is not renewed.
    void init()
    {
        m_now = kStart;
        openSite();
    }
    // The service goes first, so that nothing of it still holds the database when that is taken
    // away.
    void cleanupTestCase()
    {
        m_site.reset();
        m_db.reset();
    }

    void aTeacherEntersTheirClassThroughTheMarksPath()
    {
        WebBrowser b(*m_site);
        const WebResponse login = logIn(b, QStringLiteral("王老师"), kPassword);
        // A login that succeeds redirects with 303, so the browser fetches the next page with GET
        // and reloading it does not send the password again.
        QCOMPARE(login.status, 303);
        QCOMPARE(login.location, QByteArray("/classes"));
        for (const QByteArray& c : login.cookies)
            QVERIFY2(c.contains("HttpOnly; Secure; SameSite=Strict"), c.constData());
        const QString classes = WebBrowser::text(b.get(QStringLiteral("/classes")));
        QVERIFY(classes.contains(QStringLiteral("初一 一班")));
        // 王老师 teaches in 初一 only, so the list must not name the other grade at all.
        QVERIFY(!classes.contains(QStringLiteral("初二")));

        const WebResponse sheet = b.get(kMathSheet);
        QCOMPARE(sheet.status, 200);
        const QString html = WebBrowser::text(sheet);
        QVERIFY(html.contains(QStringLiteral("数学")));
        // A cell's field is named m_, the student's ID, then the subject's ID: m_1_1 is 张三 in 语文,
        // m_1_2 the same student in 数学.
        QVERIFY2(!html.contains(QStringLiteral("m_1_1")), "语文 is not this teacher's in 一班");
        // 张三 60 → 61.5 (typed with full-width digits), 李四 95.5 → emptied, 王五 75 → 缺考.
        const WebResponse saved = b.post(
            QStringLiteral("/sheet"),
            sheetForm(
                sheet,
                { { "m_1_2", QStringLiteral("６１.５") }, { "m_2_2", "" }, { "m_3_2", QStringLiteral("缺考") } }));
        // The save answers with a redirect too, and its result is told on the page fetched next,
        // which is why the notice is looked for in a new GET.
        QCOMPARE(saved.status, 303);
        const QString notice = WebBrowser::text(b.get(kMathSheet));
        // 61.5 over 60 and 缺考 over 75 count as the two changes, and the emptied cell as the one
        // deletion. On failure only the first 2000 characters of the page are printed.
        QVERIFY2(notice.contains(QStringLiteral("修改 2 个，删除 1 个")), qPrintable(notice.left(2000)));
        // The full-width digits were turned into ordinary ones before the text was read as a
        // number.
        QCOMPARE(markOf(1, 2), QStringLiteral("61.5"));
        QCOMPARE(markOf(2, 2), QStringLiteral("none"));
        // 缺考 takes the mark away and is kept as a state in tblMarkState, so 王五 has no mark here
        // but has a row there; the emptied cell of 李四 leaves a mark of "none" as well.
        QCOMPARE(markOf(3, 2), QStringLiteral("none"));
        QCOMPARE(CurrentDb()
                     .queryValue(QStringLiteral("SELECT State FROM tblMarkState WHERE StudentID = 3 AND SubjectID = 2 "
                                                "AND ExamID = 1"))
                     .toString(),
                 QStringLiteral("缺考"));
        QCOMPARE(markOf(1, 1), QStringLiteral("90")); // 语文 untouched
        // Each in the record (缺考 over a mark is one row on the file, two by the server's triggers).
        QCOMPARE(count(QStringLiteral(
                     "SELECT COUNT(DISTINCT StudentID) FROM tblMarkLog WHERE 用户 = '王老师' AND 来源 = '网页'")),
                 3);
        // Kept as a number to compare with, not written as a constant, because the engines differ
        // in how many rows they log for 缺考 over a mark.
        const qint64 logged = count(QStringLiteral("SELECT COUNT(*) FROM tblMarkLog WHERE 来源 = '网页'"));
        QVERIFY(count(QStringLiteral("SELECT COUNT(*) FROM tblLoginLog")) >= 1);

        // Saved again unchanged: nothing written.
        QCOMPARE(b.post(QStringLiteral("/sheet"), sheetForm(b.get(kMathSheet), {})).status, 303);
        // A form sent back as it was read must add no rows to the log, though it is answered with
        // 303 like any save.
        QCOMPARE(count(QStringLiteral("SELECT COUNT(*) FROM tblMarkLog WHERE 来源 = '网页'")), logged);
        // Put back for the other tests.
        b.post(QStringLiteral("/sheet"),
               sheetForm(b.get(kMathSheet), { { "m_1_2", "60" }, { "m_2_2", "95.5" }, { "m_3_2", "75" } }));
        // Later tests start from 60 for 张三 and 95.5 for 李四, so a failure here would make them fail
        // too.
        QCOMPARE(markOf(2, 2), QStringLiteral("95.5"));
    }

    // Each row is an address that 王老师 must not open. Pages, downloads and trends are listed apart
    // because each is a way of its own to the same data.
    void anotherClassOrSubjectIsRefused_data()
    {
        QTest::addColumn<QString>("target");
        QTest::newRow("another grade's class") << "/sheet?grade=2&class=1&exam=1";
        QTest::newRow("a class without a subject of theirs, statistics") << "/class?grade=2&class=1&exam=1";
        QTest::newRow("a download of it") << "/download/class.xlsx?grade=2&class=1&exam=1";
        QTest::newRow("slips of it") << "/download/slips.pdf?grade=2&class=1&exam=1";
        QTest::newRow("its trend") << "/trend?grade=2&class=1";
        QTest::newRow("its trend's workbook") << "/download/trend.xlsx?grade=2&class=1";
        // A class or an exam that does not exist gets the same 403 as someone else's class, so the
        // answer does not tell which of the two it is.
        QTest::newRow("a class that is not there") << "/sheet?grade=1&class=99&exam=1";
        QTest::newRow("no such exam") << "/sheet?grade=1&class=1&exam=99";
        // Decoded, the grade reads "1 OR 1=1". It has to be refused as a key and not read up to
        // its first digit, since grade 1, class 1 is the teacher's own.
        QTest::newRow("a key that is no number") << "/sheet?grade=1%20OR%201=1&class=1&exam=1";
    }
    // Checks reading first, then two altered posts. Both start from a form the teacher may really
    // send, so that login, token and cookie are in order and only the altered part can decide the
    // answer.
    void anotherClassOrSubjectIsRefused()
    {
        QFETCH(QString, target);
        WebBrowser b(*m_site);
        QCOMPARE(logIn(b, QStringLiteral("王老师"), kPassword).status, 303);
        const WebResponse r = b.get(target);
        QCOMPARE(r.status, 403);
        QVERIFY(!WebBrowser::text(r).contains(QStringLiteral("钱七")));
        // A post to it is refused whole as well.
        const WebResponse mine = b.get(kMathSheet);
        WebBrowser::Fields form = sheetForm(mine, { { "m_1_2", "1" } });
        // Only the grade is turned from 1 to 2; the cells still name the students of 一班. The
        // service therefore has to check the class on the post as well, not only when it shows the
        // sheet.
        for (auto& f : form) {
            if (f.first == QLatin1String("grade"))
                f.second = QStringLiteral("2");
        }
        QCOMPARE(b.post(QStringLiteral("/sheet"), form).status, 403);
        QCOMPARE(markOf(1, 2), QStringLiteral("60"));
        // A cell of a subject not theirs, slipped into their own class's form, changes nothing.
        form = sheetForm(mine, {});
        // These are appended because sheetForm fills only fields the page has. o_1_1 is given 90,
        // the mark now stored, so the cell looks like an ordinary change from 90 to 1 and cannot
        // be held back as a conflict.
        form << qMakePair(QStringLiteral("m_1_1"), QStringLiteral("1"))
             << qMakePair(QStringLiteral("o_1_1"), QStringLiteral("90"));
        // The form as a whole is accepted: the cell that is not theirs is passed over, and the
        // stored 90 shows that it was.
        QCOMPARE(b.post(QStringLiteral("/sheet"), form).status, 303);
        QCOMPARE(markOf(1, 1), QStringLiteral("90"));
    }

    // `typed` goes into the cell of 李四 and `shown` is what the page must then contain: the reason,
    // or for the HTML row the typed text itself in escaped form.
    void aWrongCellSavesNothing_data()
    {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("shown");
        QTest::newRow("above the full mark") << "101" << QStringLiteral("成绩应在 0 到 100 之间");
        QTest::newRow("below 0") << "-1" << QStringLiteral("成绩应在 0 到 100 之间");
        QTest::newRow("not a number") << "abc" << QStringLiteral("不是成绩");
        QTest::newRow("HTML") << "<b>9</b>" << QStringLiteral("&lt;b&gt;9&lt;/b&gt;");
        QTest::newRow("SQL") << "1; DROP TABLE tblExam" << QStringLiteral("不是成绩");
    }
    // The same form has a good mark, 70 for 张三, beside the wrong cell. That 70 must not be saved
    // either: a sheet is written whole or not at all, so both old marks are still there.
    void aWrongCellSavesNothing()
    {
        QFETCH(QString, typed);
        QFETCH(QString, shown);
        WebBrowser b(*m_site);
        logIn(b, QStringLiteral("王老师"), kPassword);
        const WebResponse r
            = b.post(QStringLiteral("/sheet"), sheetForm(b.get(kMathSheet), { { "m_1_2", "70" }, { "m_2_2", typed } }));
        QCOMPARE(r.status, 422);
        QVERIFY2(WebBrowser::text(r).contains(shown), qPrintable(WebBrowser::text(r)));
        // Checked for every row, though only the HTML row could bring such text: what was typed
        // comes back to be corrected, but never as markup.
        QVERIFY(!WebBrowser::text(r).contains(QStringLiteral("<b>9")));
        QCOMPARE(markOf(1, 2), QStringLiteral("60"));
        QCOMPARE(markOf(2, 2), QStringLiteral("95.5"));
    }

    void aMarkChangedMeanwhileShowsBothToChoose()
    {
        WebBrowser b(*m_site);
        logIn(b, QStringLiteral("王老师"), kPassword);
        // This page was read while the mark was 60. Everything after rests on it being sent after
        // the office's change to 66, so it must not be fetched again.
        const WebResponse page = b.get(kMathSheet);
        // The office changes 张三's mark after the page was read.
        CurrentDb().execute(
            QStringLiteral("UPDATE tblExam SET Mark = 66 WHERE StudentID = 1 AND SubjectID = 2 AND ExamID = 1"));
        const WebResponse conflict
            = b.post(QStringLiteral("/sheet"), sheetForm(page, { { "m_1_2", "62" }, { "m_2_2", "94" } }));
        // The sheet still carries 60 as the mark it was read with, the database has 66, and 62 was
        // typed, so the service cannot know which to keep and asks.
        QCOMPARE(conflict.status, 409);
        const QString html = WebBrowser::text(conflict);
        QVERIFY(html.contains(QStringLiteral("别人已改为 66")));
        QVERIFY(html.contains(QStringLiteral("用我的 62")));
        QCOMPARE(markOf(1, 2), QStringLiteral("66"));
        QCOMPARE(markOf(2, 2), QStringLiteral("95.5")); // one transaction: nothing of it written

        // Keeping the other's mark writes the rest.
        WebBrowser::Fields theirs = sheetForm(conflict, {});
        // k_1_2 is the choice for student 1 in subject 2: "theirs" keeps the mark in the database,
        // "mine" writes the typed one.
        theirs << qMakePair(QStringLiteral("k_1_2"), QStringLiteral("theirs"));
        QCOMPARE(b.post(QStringLiteral("/sheet"), theirs).status, 303);
        QCOMPARE(markOf(1, 2), QStringLiteral("66"));
        // 94 was not typed again. sheetForm took it from the conflict page, so that page has to
        // give back the whole sheet as it was typed, not only the cell in dispute.
        QCOMPARE(markOf(2, 2), QStringLiteral("94"));
        // Mine, after a second conflict, writes mine.
        const WebResponse again = b.get(kMathSheet);
        // Changes the mark from 66 to 67 behind the sheet just read, so the 60 typed next meets a
        // new conflict.
        CurrentDb().execute(
            QStringLiteral("UPDATE tblExam SET Mark = 67 WHERE StudentID = 1 AND SubjectID = 2 AND ExamID = 1"));
        const WebResponse second = b.post(QStringLiteral("/sheet"), sheetForm(again, { { "m_1_2", "60" } }));
        QCOMPARE(second.status, 409);
        WebBrowser::Fields mine = sheetForm(second, {});
        mine << qMakePair(QStringLiteral("k_1_2"), QStringLiteral("mine"));
        QCOMPARE(b.post(QStringLiteral("/sheet"), mine).status, 303);
        // Choosing "mine" also brings 张三 back to the 60 that other tests expect; only 李四 is left
        // to put back.
        QCOMPARE(markOf(1, 2), QStringLiteral("60"));
        b.post(QStringLiteral("/sheet"), sheetForm(b.get(kMathSheet), { { "m_2_2", "95.5" } }));
    }

    // Each case takes away or swaps one thing from a request that would otherwise pass. The sheets
    // posted all carry a mark of 1, so one that slipped through would show at the end.
    void formsWithoutTheirTokenOrCookieAreRefused()
    {
        WebBrowser b(*m_site);
        logIn(b, QStringLiteral("王老师"), kPassword);
        const WebResponse page = b.get(kMathSheet);
        WebBrowser::Fields form = sheetForm(page, { { "m_1_2", "1" } });
        // Removes the field itself rather than emptying it; the form then has no token until
        // another one is appended below.
        form.removeIf([](const auto& f) { return f.first == QLatin1String("csrf"); });
        QCOMPARE(b.post(QStringLiteral("/sheet"), form).status, 403);

        // Another browser's token with this login, or this token with another login.
        WebBrowser other(*m_site);
        // The second browser logs in as the same teacher. Its token must still fail with the first
        // login, because a token belongs to one login and not to a user.
        logIn(other, QStringLiteral("王老师"), kPassword);
        const QString othersToken = WebBrowser::field(other.get(kMathSheet), "csrf");
        form << qMakePair(QStringLiteral("csrf"), othersToken);
        QCOMPARE(b.post(QStringLiteral("/sheet"), form).status, 403);

        // A cookie that the service never gave, or one of a login that ended.
        WebBrowser forged(*m_site);
        forged.cookies.insert(QStringLiteral("__Host-veltrane"), QString(43, u'A'));
        // An unknown login cookie is treated as no login: the answer is a redirect, not a 403.
        QCOMPARE(forged.get(kMathSheet).status, 303);
        // Copied before the logout, because the browser may drop its cookie then. Sent afterwards
        // from another browser, it shows that the service itself has ended the login, not only
        // cleared the cookie.
        const QString ended = other.cookies.value(QStringLiteral("__Host-veltrane"));
        QCOMPARE(other.post(QStringLiteral("/logout"), { { "csrf", othersToken } }).status, 303);
        forged.cookies.insert(QStringLiteral("__Host-veltrane"), ended);
        QCOMPARE(forged.get(kMathSheet).status, 303);

        // A login form posted without its form cookie, and a form of another site.
        WebBrowser fresh(*m_site);
        // This browser never fetched the form, so it has no form cookie. The right name and
        // password do not help: the request is refused before they count.
        QCOMPARE(
            fresh.post(QStringLiteral("/login"), { { "csrf", "x" }, { "user", "王老师" }, { "password", kPassword } })
                .status,
            403);
        // Cookie and token are both good here; the Origin header alone makes the difference.
        b.extraHeaders << qMakePair(QByteArray("Origin"), QByteArray("https://evil.example"));
        QCOMPARE(b.post(QStringLiteral("/sheet"), sheetForm(page, { { "m_1_2", "1" } })).status, 403);
        QCOMPARE(markOf(1, 2), QStringLiteral("60"));
    }

    // 29 minutes after the login the sheet still opens; a further 31 minutes without a request is
    // past the limit, and the next one is sent to the login page. openSite sets no idle time, so
    // this is the default of SiteOptions.
    void aLoginEndsAfterThirtyMinutesIdle()
    {
        WebBrowser b(*m_site);
        logIn(b, QStringLiteral("王老师"), kPassword);
        m_now = m_now.addSecs(29 * 60);
        QCOMPARE(b.get(kMathSheet).status, 200);
        m_now = m_now.addSecs(31 * 60);
        const WebResponse r = b.get(kMathSheet);
        QCOMPARE(r.status, 303);
        QCOMPARE(r.location, QByteArray("/login"));
    }

    // Goes through two limits, one per account and one per address. The clock stands still until
    // the end, so no failure grows old in between.
    void failedLoginsAreLimited()
    {
        WebBrowser b(*m_site);
        for (int i = 0; i < Site::kFailuresPerAccount; ++i)
            QCOMPARE(logIn(b, QStringLiteral("王老师"), QStringLiteral("wrong")).status, 200);
        // The right password waits too, with the time to wait; another account does not.
        const WebResponse paused = logIn(b, QStringLiteral("王老师"), kPassword);
        QCOMPARE(paused.status, 429);
        // No time has passed since the failures, so the page names the wait in full.
        QVERIFY(WebBrowser::text(paused).contains(QStringLiteral("请 15 分钟后再试")));
        // Same browser and same address, so this shows that the first pause belongs to the account
        // only.
        QCOMPARE(logIn(b, QStringLiteral("李老师"), kPassword).status, 303);
        // Names that are no user count for the address: past 20, everything from it waits.
        for (int i = 0; i < Site::kFailuresPerAddress; ++i)
            logIn(b, QStringLiteral("nobody%1' OR '1'='1").arg(i), QStringLiteral("x"));
        // Each name tried above has its own number and fails once, so no account comes near its
        // limit. Only the count of the address can stop 李老师, who has the right password.
        QCOMPARE(logIn(b, QStringLiteral("李老师"), kPassword).status, 429);
        WebBrowser elsewhere(*m_site, QStringLiteral("::1"));
        // The same account gets in from another address at the same moment, so the pause just seen
        // lies on the address and not on 李老师.
        QCOMPARE(logIn(elsewhere, QStringLiteral("李老师"), kPassword).status, 303);
        // Once the window has passed, both pauses are over: the next login is by the paused
        // account from the paused address.
        m_now = m_now.addSecs(Site::kLoginWindow);
        QCOMPARE(logIn(b, QStringLiteral("王老师"), kPassword).status, 303);
        // Each wrong password of a user is in the record; a name that is no user is not.
        QCOMPARE(count(QStringLiteral("SELECT COUNT(*) FROM tblLoginLog WHERE 用户 LIKE 'nobody%'")), 0);
        // At least, not exactly: the database is shared, and logins in earlier tests have left
        // rows for this teacher as well.
        QVERIFY(count(QStringLiteral("SELECT COUNT(*) FROM tblLoginLog WHERE 用户 = '王老师'")) >= 7);
    }

    // The service answers by where a request comes from and by what a proxy it believes says of
    // TLS. The default WebBrowser stands for this computer; `outside` comes from an address
    // elsewhere.
    void loginsTravelOnlyOverTls()
    {
        WebBrowser outside(*m_site, QStringLiteral("192.0.2.7"));
        QCOMPARE(outside.get(QStringLiteral("/login")).status, 403);
        // The style sheet holds nothing private, so it is served where the login form is refused.
        QCOMPARE(outside.get(QStringLiteral("/static/style.css")).status, 200);
        // Through the proxy on this computer: its word on TLS counts.
        WebBrowser proxied(*m_site);
        proxied.extraHeaders << qMakePair(QByteArray("X-Forwarded-Proto"), QByteArray("http"));
        QCOMPARE(proxied.get(QStringLiteral("/login")).status, 403);
        // Assigned, not appended, so that the header "http" is gone and the request does not carry
        // two answers.
        proxied.extraHeaders = { qMakePair(QByteArray("X-Forwarded-Proto"), QByteArray("https")) };
        QCOMPARE(proxied.get(QStringLiteral("/login")).status, 200);
        // …and a client outside cannot claim it.
        outside.extraHeaders = proxied.extraHeaders;
        QCOMPARE(outside.get(QStringLiteral("/login")).status, 403);
    }

    // Follows one code through its life: what it shows at first, what it shows once ranks are on
    // and a later exam is out, and how it stops working when a new one is issued.
    void aParentsCodeShowsThatStudentOnly()
    {
        // The codes come back in the order of the students asked for: codes[0] is the code of 张三.
        const auto codes = ParentCodes::Issue(CurrentDb(), { 1, 2 }, kStart);
        // Exam 1 is out since a day before kStart and exam 2 comes out a day after it. With the
        // clock at kStart only 期中 may be seen.
        QVERIFY(ParentAccess::publish(CurrentDb(), 1, kStart.addDays(-1)).ok());
        QVERIFY(ParentAccess::publish(CurrentDb(), 2, kStart.addDays(1)).ok()); // not yet
        WebBrowser b(*m_site);
        // Typed in groups and in small letters, as one might copy it from paper; further down the
        // same code is entered plain. Both forms have to open the page.
        QCOMPARE(enterCode(b, ParentCodes::Grouped(codes[0].code).toLower()).status, 303);
        const WebResponse page = b.get(QStringLiteral("/student"));
        QCOMPARE(page.status, 200);
        const QString html = WebBrowser::text(page);
        QVERIFY(html.contains(QStringLiteral("张三")));
        QVERIFY(html.contains(QStringLiteral("期中")));
        QVERIFY(!html.contains(QStringLiteral("期末")));
        for (const char* other : { "李四", "王五", "赵六", "钱七" })
            QVERIFY2(!html.contains(QString::fromUtf8(other)), other);
        // No setting has been made yet, so this holds the default: ranks are not shown.
        QVERIFY(!html.contains(QStringLiteral("名次")));
        QVERIFY(!QString::fromLatin1(page.location).contains(codes[0].code));

        // Ranks where the school shows them; the later exam from its time on, with the trend.
        QVERIFY(ParentAccess::setRanks(CurrentDb(), ParentAccess::Ranks::ClassAndGrade).ok());
        // Two days on is also past the day on which exam 2 comes out, so 期末 must appear without
        // anything being published again.
        m_now = kStart.addDays(2); // the login of two days ago has ended
        QCOMPARE(b.get(QStringLiteral("/student")).status, 303);
        // The code works a second time: it can be used again until another one takes its place.
        QCOMPARE(enterCode(b, codes[0].code).status, 303);
        const WebResponse laterPage = b.get(QStringLiteral("/student"));
        QCOMPARE(laterPage.status, 200);
        const QString later = WebBrowser::text(laterPage);
        QVERIFY(later.contains(QStringLiteral("班级名次 3 / 3"))); // 期中: 150 against 180.5 and 155
        QVERIFY(later.contains(QStringLiteral("年级名次")));
        QVERIFY(later.contains(QStringLiteral("<svg")));
        QVERIFY(later.contains(QStringLiteral("期末")));
        QVERIFY(!later.contains(QStringLiteral("李四")));
        // The setting lives in the database and would otherwise stay for the tests that follow.
        QVERIFY(ParentAccess::setRanks(CurrentDb(), ParentAccess::Ranks::None).ok());

        // The teacher's pages stay closed to a parent's login.
        QCOMPARE(b.get(kMathSheet).status, 303);
        // A code replaced opens nothing any more.
        ParentCodes::Issue(CurrentDb(), { 1 }, kStart);
        WebBrowser late(*m_site);
        // 200 is the form again, not a login; the cookie checked next would be there if the old
        // code still opened anything.
        QCOMPARE(enterCode(late, codes[0].code).status, 200);
        QVERIFY(!late.cookies.contains(QStringLiteral("__Host-veltrane")));
    }

    // Sends far more guesses than an address is allowed and checks that the cost falls on that
    // address alone.
    void guessedCodesWaitWithoutSlowingOthers()
    {
        const auto codes = ParentCodes::Issue(CurrentDb(), { 4 }, kStart);
        // An address of its own keeps these guesses apart from the default one, from which the
        // parent logs in below.
        WebBrowser guesser(*m_site, QStringLiteral("127.0.0.2"));
        // Fetched once: the same token and form cookie serve all the guesses, so each turn of the
        // loop is a single post.
        const WebResponse form = guesser.get(QStringLiteral("/parent"));
        const QString token = WebBrowser::field(form, "csrf");
        int refused = 0;
        for (int i = 0; i < 10000; ++i) {
            const WebResponse r
                = guesser.post(QStringLiteral("/parent"), { { "csrf", token }, { "code", ParentCodes::Make() } });
            // 200 is a wrong code, 429 a guess not looked at. A 303 would mean that a guess had
            // opened a student's page, and ends the test.
            QVERIFY(r.status == 200 || r.status == 429);
            refused += r.status == 429;
        }
        // The clock does not move, so exactly the first kCodesPerAddress guesses are answered and
        // every later one waits.
        QCOMPARE(refused, 10000 - Site::kCodesPerAddress);
        // Even the right code waits from there; a parent elsewhere gets in at once.
        QCOMPARE(guesser.post(QStringLiteral("/parent"), { { "csrf", token }, { "code", codes[0].code } }).status, 429);
        WebBrowser parent(*m_site);
        QCOMPARE(enterCode(parent, codes[0].code).status, 303);
        QVERIFY(WebBrowser::text(parent.get(QStringLiteral("/student"))).contains(QStringLiteral("赵六")));
    }

    // Text is put into the tables as data, through parameters, and must come out of the pages as
    // text. Two places are tried, a student's name and an exam's, since they are shown by
    // different pages.
    void hostileTextIsStoredExactlyAndShownEscaped()
    {
        const QString name = QStringLiteral("<script>alert(1)</script>'; DROP TABLE tblStudent; --");
        CurrentDb().execute(QStringLiteral("UPDATE tblStudent SET 名字 = ? WHERE ID = 3"), { name });
        WebBrowser b(*m_site);
        logIn(b, QStringLiteral("王老师"), kPassword);
        const QString html = WebBrowser::text(b.get(kMathSheet));
        QVERIFY(!html.contains(QStringLiteral("<script>alert")));
        // The quote is escaped too, as &#39;, since a name could also stand inside an attribute.
        // The SQL after it is plain text like any other.
        QVERIFY(html.contains(QStringLiteral("&lt;script&gt;alert(1)&lt;/script&gt;&#39;; DROP TABLE")));
        // Escaping belongs to the page only: the stored name is still the very text that was
        // given, with no character changed.
        QCOMPARE(CurrentDb().queryValue(QStringLiteral("SELECT 名字 FROM tblStudent WHERE ID = 3")).toString(), name);
        CurrentDb().execute(QStringLiteral("UPDATE tblStudent SET 名字 = '王五' WHERE ID = 3"));
        // An exam's name in the trend's chart (SVG) and table, and in the list of exams.
        const QString exam = QStringLiteral("<img src=x onerror=alert(1)>期中");
        CurrentDb().execute(QStringLiteral("UPDATE tblExamInfo SET 考试名称 = ? WHERE ID = 1"), { exam });
        // The first page has the name in the chart and in the table, the second in the list of
        // exams. One unescaped place is enough to fail the check for "<img".
        for (const QString& page : { QStringLiteral("/trend?grade=1&class=1"), QStringLiteral("/classes?exam=1") }) {
            const QString shown = WebBrowser::text(b.get(page));
            QVERIFY2(!shown.contains(QStringLiteral("<img")), qPrintable(page));
            QVERIFY2(shown.contains(QStringLiteral("&lt;img src=x onerror=alert(1)&gt;期中")), qPrintable(page));
        }
        // Put back, because other tests look for 期中.
        CurrentDb().execute(QStringLiteral("UPDATE tblExamInfo SET 考试名称 = '期中' WHERE ID = 1"));
        // A user name of SQL logs nobody in.
        WebBrowser hostile(*m_site, QStringLiteral("127.0.0.3"));
        // The SQL in both fields gets the ordinary message for a wrong name or password, and no
        // login cookie.
        QCOMPARE(WebBrowser::text(logIn(hostile, QStringLiteral("' OR '1'='1"), QStringLiteral("' OR '1'='1")))
                     .contains(QStringLiteral("用户名或密码不正确")),
                 true);
        QVERIFY(!hostile.cookies.contains(QStringLiteral("__Host-veltrane")));
    }

    // A database that cannot be opened is said so, in a page, and the service stays up.
    void aDatabaseThatFailsIsSaidSo()
    {
        SiteOptions o;
        // Names a file in a folder that does not exist, so opening it has to fail.
        o.database = DatabaseLocation::fromText(m_db->folder() + QStringLiteral("missing/none.mdb"));
        // A second Site beside m_site. It can be made although its database cannot be opened; the
        // failure shows only when a login needs the database.
        Site broken(o);
        WebBrowser b(broken);
        const WebResponse r = logIn(b, QStringLiteral("王老师"), kPassword);
        QCOMPARE(r.status, 503);
        QVERIFY(WebBrowser::text(r).contains(QStringLiteral("数据库暂时无法使用")));
        // Asked after the failure, this shows that one failed request does not stop the service,
        // and that the start page does without the database.
        QCOMPARE(b.get(QStringLiteral("/")).status, 200);
    }

    void theTeachersPagesAndDownloadsOpen_data()
    {
        QTest::addColumn<QString>("target");
        QTest::addColumn<QByteArray>("type");
        QTest::addColumn<QString>("contains");
        QTest::newRow("statistics") << "/class?grade=1&class=1&exam=1" << QByteArray("text/html; charset=utf-8")
                                    << QStringLiteral("一分一段表");
        // Subject 1 is 语文, which 王老师 does not teach in 一班. The trend opens all the same: reading a
        // class's results takes the class, while entering marks takes the subject.
        QTest::newRow("trend") << "/trend?grade=1&class=1&subject=1" << QByteArray("text/html; charset=utf-8")
                               << QStringLiteral("<svg");
        // An .xlsx file is a ZIP archive and begins with "PK"; a PDF begins with "%PDF". This
        // tells a real file from an error page sent under the same type.
        QTest::newRow("workbook") << "/download/class.xlsx?grade=1&class=1&exam=1"
                                  << QByteArray("application/vnd.openxmlformats-officedocument.spreadsheetml.sheet")
                                  << QStringLiteral("PK");
        QTest::newRow("slips") << "/download/slips.pdf?grade=1&class=1&exam=1" << QByteArray("application/pdf")
                               << QStringLiteral("%PDF");
        QTest::newRow("the trend's workbook")
            << "/download/trend.xlsx?grade=1&class=1&subject=1"
            << QByteArray("application/vnd.openxmlformats-officedocument.spreadsheetml.sheet") << QStringLiteral("PK");
    }
    void theTeachersPagesAndDownloadsOpen()
    {
        QFETCH(QString, target);
        QFETCH(QByteArray, type);
        QFETCH(QString, contains);
        WebBrowser b(*m_site);
        logIn(b, QStringLiteral("王老师"), kPassword);
        const WebResponse r = b.get(target);
        QCOMPARE(r.status, 200);
        QCOMPARE(r.contentType, type);
        // Looked for in two ways: byte by byte as Latin-1 for the binary files, where 20000 bytes
        // are plenty for a mark at the start, and as decoded text for the pages, whose Chinese
        // words the first way cannot find.
        QVERIFY(QString::fromLatin1(r.body.left(20000)).contains(contains) || WebBrowser::text(r).contains(contains));
    }

    // Last, on a school of its own: where an exam's subject has a paper of questions, the class's
    // statistics lead to its analysis against the grade.
    void aPaperIsAnalysedForTheTeachersClass()
    {
        // init() has already opened a service on the old school, so it is closed before that
        // database is replaced.
        m_site.reset();
        m_db = std::make_unique<TestDatabase>(PaperFixtureSql());
        // The users and classes set up in initTestCase went with the old database, so the teacher
        // is added again to this one.
        QVERIFY(UserService::add(CurrentDb(), QStringLiteral("王老师"), kPassword, UserService::Teacher).ok());
        const qint64 wang = count(QStringLiteral("SELECT UserKey FROM tblUser WHERE UserName = '王老师'"));
        QVERIFY(TeacherService::add(CurrentDb(), wang, QStringLiteral("初一"), QStringLiteral("一班"),
                                    QStringLiteral("数学"))
                    .ok());
        // This school's keys are not assumed to be those of the small school, so they are looked
        // up by name. A name not found gives 0.
        const auto key = [](NameLists::List list, const QString& name) {
            return QString::number(NameLists::keyOf(CurrentDb(), list, name).value_or(0));
        };
        const QString scope = QStringLiteral("grade=%1&class=%2&exam=%3")
                                  .arg(key(NameLists::List::Year, QStringLiteral("初一")),
                                       key(NameLists::List::Class, QStringLiteral("一班")),
                                       key(NameLists::List::ExamInfo, QStringLiteral("期中")));
        // Opened again, now that m_db gives the location of the new database.
        openSite();
        WebBrowser b(*m_site);
        QCOMPARE(logIn(b, QStringLiteral("王老师"), kPassword).status, 303);
        const QString statistics = WebBrowser::text(b.get(QStringLiteral("/class?") + scope));
        QVERIFY(statistics.contains(QStringLiteral("数学试卷分析")));
        const WebResponse paper = b.get(
            QStringLiteral("/paper?%1&subject=%2").arg(scope, key(NameLists::List::Subject, QStringLiteral("数学"))));
        QCOMPARE(paper.status, 200);
        QVERIFY(WebBrowser::text(paper).contains(QStringLiteral("年级得分率")));
        // The class is the teacher's own, so an unknown subject is simply not found: 404, not the
        // 403 given for a class that is not theirs.
        QCOMPARE(b.get(QStringLiteral("/paper?%1&subject=999").arg(scope)).status, 404);
        const WebResponse workbook = b.get(QStringLiteral("/download/paper.xlsx?%1&subject=%2")
                                               .arg(scope, key(NameLists::List::Subject, QStringLiteral("数学"))));
        QCOMPARE(workbook.status, 200);
        QVERIFY(workbook.body.startsWith("PK"));
        // This form of the header carries a file name beyond ASCII, in UTF-8 with percent signs.
        QVERIFY(workbook.disposition.contains("filename*=UTF-8''"));
    }
};

QTEST_MAIN(TestSite)
#include "tst_site.moc"
