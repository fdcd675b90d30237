// SPDX-License-Identifier: GPL-3.0-or-later
#include "web/Site.h"

#include "core/analysis/DataStamp.h"
#include "core/app/Passwords.h"
#include "core/base/Format.h"
#include "core/data/Database.h"
#include "core/data/NameLists.h"
#include "core/db/DbError.h"
#include "core/db/Engine.h"
#include "core/db/ServerPassword.h"
#include "core/marks/MarkSheet.h"
#include "core/papers/PaperAnalysis.h"
#include "core/papers/PaperMarks.h"
#include "core/papers/PaperStore.h"
#include "core/reports/ClassTrend.h"
#include "core/reports/ExamOrder.h"
#include "core/reports/ExamStatistics.h"
#include "core/reports/PaperTables.h"
#include "core/reports/ReportTables.h"
#include "core/reports/ReportWorkbook.h"
#include "core/reports/ScoreSlips.h"
#include "core/reports/StudentResults.h"
#include "core/services/FieldLimits.h"
#include "core/services/LoginCheck.h"
#include "core/services/ParentAccess.h"
#include "core/services/ParentCodes.h"
#include "core/services/TeacherRights.h"
#include "core/services/TeacherSheet.h"
#include "core/services/UserService.h"
#include "core/services/WebLogins.h"
#include "printing/SlipRenderer.h"
#include "web/Html.h"
#include "web/SheetForm.h"
#include "web/SvgChart.h"

#include <QFile>
#include <QTemporaryDir>
#include <QThread>
#include <QUrl>

#include <functional>
#include <stdexcept>

#include <cstdio>

namespace {

// Turns a WebRequest into a WebResponse for teachers, who enter marks and read statistics, and for
// parents, who see one student's results. handle() looks up the session and turns exceptions into
// error pages, dispatch() checks TLS and origin and picks the handler, and teacherRoute() checks
// login, token and class rights before a class page runs. Before a login, forms are tied to a
// cookie's token, afterwards to the session's own. Requests may run on several threads: each has
// its own database connection, while sessions, failure counts, cached results and hashing permits
// are shared.
const QString kSessionCookie = QStringLiteral("__Host-veltrane");
const QString kFormCookie = QStringLiteral("__Host-veltrane-form");

// A negative maxAge leaves Max-Age out, so the browser keeps the cookie for its own session; 0
// makes it drop the cookie at once, which is how login and form cookies are ended here.
QByteArray cookie(const QString& name, const QByteArray& value, qint64 maxAge = -1)
{
    // Browsers accept a name that begins with __Host- only with Secure, Path=/ and no Domain, so a
    // change to these attributes can lose the cookies. HttpOnly keeps page scripts from reading
    // them, and SameSite=Strict keeps them off requests that come from other sites.
    QByteArray c = name.toLatin1() + '=' + value + "; Path=/; HttpOnly; Secure; SameSite=Strict";
    if (maxAge >= 0)
        c += "; Max-Age=" + QByteArray::number(maxAge);
    return c;
}

// User names compare as the database compares them: A-Z without regard to case.
QString accountKey(const QString& name)
{
    QString key = name;
    for (QChar& c : key) {
        // Adding 32 turns A (65) into a (97). "Ann" and "ANN" both count under "u:ann", while "É"
        // and "é" count apart.
        if (c >= u'A' && c <= u'Z')
            c = QChar(c.unicode() + 32);
    }
    return QStringLiteral("u:") + key;
}

// Rounds up, so a wait of 1 second reads as 1 minute and 61 seconds as 2, and a user is not told
// to come back too early.
QString minutes(qint64 seconds)
{
    return QString::number((seconds + 59) / 60);
}

} // namespace

// The initialisers after m_options read it rather than the parameter, which has been moved from,
// so m_options must be declared ahead of those members. At least one hashing permit exists even
// when hashesAtOnce is 0; with none, the first acquire() would wait for good.
Site::Site(SiteOptions options)
    : m_options(std::move(options))
    , m_sessions(m_options.idleSeconds, m_options.sessions)
    , m_accountFailures(kFailuresPerAccount, kLoginWindow)
    , m_addressFailures(kFailuresPerAddress, kLoginWindow)
    , m_codeFailures(kCodesPerAddress, kCodeWindow)
    , m_hashing(qMax(1, m_options.hashesAtOnce))
{
}

Site::~Site() = default;

// Gives the calling thread its own connection, made at its first use. The mutex guards the map
// alone: the Database lives on the heap, so the returned reference stays good after unlocking,
// even when another thread's entry makes the map grow.
Database& Site::db()
{
    QMutexLocker lock(&m_dbMutex);
    std::shared_ptr<Database>& connection = m_connections[QThread::currentThreadId()];
    if (!connection)
        connection = std::make_shared<Database>(m_options.database);
    return *connection;
}

WebResponse Site::handle(const WebRequest& request)
{
    // The time is read once, so the session, the waits and the failure counts of one request agree
    // on the moment.
    Context c { request, m_options.now(), request.cookies.value(kSessionCookie).toLatin1(), std::nullopt };
    if (!c.sessionId.isEmpty())
        c.session = m_sessions.touch(c.sessionId, c.now);
    try {
        return dispatch(c);
    } catch (const DbError& e) {
        // The log takes the engine's first line alone, which names tables and rules; a server's
        // detail lines may quote a row's values ("Failing row contains …"), so only a teacher sees
        // the whole text.
        std::fprintf(stderr, "veltrane-web: the database failed: %s\n",
                     qUtf8Printable(e.message().section(QLatin1Char('\n'), 0, 0)));
        const bool teacher = c.session && c.session->kind == SessionStore::Kind::Teacher;
        return refused(c, 503, QStringLiteral("数据库暂时无法使用"),
                       teacher ? DescribeDbError(e) : QStringLiteral("请稍后再试。"));
    } catch (const std::runtime_error& e) {
        // The text goes to the log while the browser gets a general message; download() throws
        // this kind when a report cannot be written.
        std::fprintf(stderr, "veltrane-web: a request failed: %s\n", e.what());
        return refused(c, 500, QStringLiteral("服务出错了"), QStringLiteral("请稍后再试。"));
    }
}

WebResponse Site::dispatch(Context& c)
{
    const WebRequest& r = c.request;
    const QString& path = r.path;
    const bool get = r.method == "GET" || r.method == "HEAD";
    // Comes before the HTTPS check, because the page that asks for HTTPS links the style sheet and
    // would otherwise appear without it.
    if (path.startsWith(QStringLiteral("/static/")))
        return get ? staticFile(path) : refused(c, 405, QStringLiteral("不支持这种请求"), QString());
    // Passwords, codes and login cookies travel only over TLS, or on this computer itself.
    if (!r.secure)
        return refused(c, 403, QStringLiteral("请使用 HTTPS 访问"),
                       QStringLiteral("为了保护密码和查询码，本网站只能通过以 https:// 开头的地址访问。"));
    if (r.isPost()) {
        // A form of another site is refused before its token is even looked at.
        const QUrl origin(QString::fromLatin1(r.origin));
        // The authority is host and port without the scheme, the same form as the Host header. A
        // missing Origin passes, since the handlers still check the token; "null", which browsers
        // send for opaque origins, has an empty authority and does not match a named host.
        if (!r.origin.isEmpty() && (!origin.isValid() || origin.authority() != QString::fromLatin1(r.host)))
            return refused(c, 403, QStringLiteral("请求被拒绝"), QStringLiteral("这个表单不是从本网站提交的。"));
    }
    const auto wrongMethod = [&] { return refused(c, 405, QStringLiteral("不支持这种请求"), QString()); };
    if (path == QLatin1String("/"))
        return get ? home(c) : wrongMethod();
    if (path == QLatin1String("/login"))
        return get ? loginForm(c) : r.isPost() ? logIn(c) : wrongMethod();
    if (path == QLatin1String("/logout") || path == QLatin1String("/student/logout"))
        return r.isPost() ? logOut(c) : WebResponse::redirect(QStringLiteral("/"));
    if (path == QLatin1String("/parent"))
        return get ? codeForm(c) : r.isPost() ? enterCode(c) : wrongMethod();
    if (path == QLatin1String("/student"))
        return get ? studentPage(c) : wrongMethod();
    // Whatever matched nothing above goes on to teacherRoute(), which also answers 404 for unknown
    // paths, so a new public page needs its own branch before this line.
    return teacherRoute(c);
}

// Draws the error page with the teacher's name and logout form when a teacher's session is open,
// so an error does not look like a logout. A parent's session gets the plain header.
WebResponse Site::refused(Context& c, int status, const QString& title, const QString& text)
{
    Html::Page page;
    page.title = title;
    page.body = Html::message(text, QStringLiteral("error")) + QStringLiteral("<p><a href=\"/\">返回首页</a></p>");
    if (c.session && c.session->kind == SessionStore::Kind::Teacher) {
        page.user = c.session->user;
        page.logoutPath = QStringLiteral("/logout");
        page.csrf = c.session->csrf;
    }
    return WebResponse::page(Html::render(page), status);
}

WebResponse Site::home(Context& c)
{
    Html::Page page;
    page.title = QStringLiteral("成绩查询");
    QString body = QStringLiteral("<ul class=\"choices\">");
    if (c.session && c.session->kind == SessionStore::Kind::Teacher) {
        body += QStringLiteral("<li><a href=\"/classes\">我的班级</a></li>");
        page.user = c.session->user;
        page.logoutPath = QStringLiteral("/logout");
        page.csrf = c.session->csrf;
    } else {
        body += QStringLiteral("<li><a href=\"/login\">教师登录</a><span>任课教师录入成绩、查看统计</span></li>");
    }
    if (c.session && c.session->kind == SessionStore::Kind::Parent)
        body += QStringLiteral("<li><a href=\"/student\">查看成绩</a></li>");
    else
        body += QStringLiteral("<li><a href=\"/parent\">家长查询</a><span>凭学校发的查询码查看孩子的成绩</span></li>");
    page.body = body + QStringLiteral("</ul>");
    return WebResponse::page(Html::render(page));
}

WebResponse Site::staticFile(const QString& path)
{
    // Doubles as the list of files served: a path that is not a key is answered with 404 without
    // opening anything, so a new file needs an entry here besides its resource.
    static const QHash<QString, QByteArray> types {
        { QStringLiteral("/static/style.css"), "text/css; charset=utf-8" },
        { QStringLiteral("/static/sheet.js"), "text/javascript; charset=utf-8" },
    };
    const auto type = types.constFind(path);
    QFile file(QStringLiteral(":/web") + path);
    if (type == types.cend() || !file.open(QIODevice::ReadOnly)) {
        WebResponse r = WebResponse::page(QStringLiteral("<!doctype html><p>没有这个文件。</p>"), 404);
        return r;
    }
    WebResponse r;
    r.contentType = *type;
    r.body = file.readAll();
    r.cacheable = true;
    return r;
}

// A browser that already holds a long enough form cookie keeps it, so two login pages open side by
// side work with one token. A new value lasts 3600 seconds, after which a form still open is
// refused as expired. randomToken() has to give at least 32 characters, the least that
// formTokenHolds() accepts.
QByteArray Site::formCookie(Context& c, QList<QByteArray>* setCookies)
{
    QByteArray value = c.request.cookies.value(kFormCookie).toLatin1();
    if (value.size() < 32) {
        value = SessionStore::randomToken();
        *setCookies << cookie(kFormCookie, value, 3600);
    }
    return value;
}

// Compares the posted token with the one m_sessions gives for the cookie's value, since no session
// exists yet to hold one. A missing cookie reads as an empty value and fails the length test
// before the token is compared.
bool Site::formTokenHolds(Context& c) const
{
    const QByteArray value = c.request.cookies.value(kFormCookie).toLatin1();
    return value.size() >= 32
        && SessionStore::sameToken(c.request.form.value(QStringLiteral("csrf")).toLatin1(),
                                   m_sessions.formToken(value));
}

bool Site::sessionTokenHolds(Context& c) const
{
    return c.session
        && SessionStore::sameToken(c.request.form.value(QStringLiteral("csrf")).toLatin1(), c.session->csrf);
}

// The frame shared by the login and code pages. The hidden token and the cookie belong together:
// when formCookie() makes a new value, the response must carry it, or the next post would fail
// formTokenHolds().
WebResponse Site::formPage(Context& c, const QString& title, const QString& problem, int status, const QString& form)
{
    QList<QByteArray> cookies;
    const QByteArray formId = formCookie(c, &cookies);
    Html::Page page;
    page.title = title;
    page.body = (problem.isEmpty() ? QString() : Html::message(problem, QStringLiteral("error")))
        + QString(form).replace(
            QStringLiteral("{csrf}"),
            Html::hidden(QStringLiteral("csrf"), QString::fromLatin1(m_sessions.formToken(formId))));
    WebResponse r = WebResponse::page(Html::render(page), status);
    r.cookies = cookies;
    return r;
}

WebResponse Site::loginForm(Context& c, const QString& problem, int status)
{
    return formPage(c, QStringLiteral("教师登录"), problem, status,
                    QStringLiteral("<form class=\"login\" method=\"post\" action=\"/login\">{csrf}"
                                   "<label>用户名<input name=\"user\" maxlength=\"%1\" autocomplete=\"username\" "
                                   "required value=\"%2\"></label>"
                                   "<label>密码<input name=\"password\" type=\"password\" maxlength=\"%3\" "
                                   "autocomplete=\"current-password\" required></label>"
                                   "<button type=\"submit\">登录</button></form>")
                        .arg(FieldLimits::Name)
                        .arg(Html::escape(c.request.form.value(QStringLiteral("user")).left(FieldLimits::Name)))
                        .arg(FieldLimits::Password));
}

// Goes through the form token, both fields, the user's row, the waits, the password, then the
// counts and the session. The waits come before the password check, so a paused account or address
// costs no hash, and even a right password is not accepted until the wait is over.
WebResponse Site::logIn(Context& c)
{
    if (!formTokenHolds(c))
        return loginForm(c, QStringLiteral("登录页面已经过期，请再输入一次。"), 403);
    const QString name = c.request.form.value(QStringLiteral("user"));
    const QString password = c.request.form.value(QStringLiteral("password"));
    if (name.isEmpty() || password.isEmpty())
        return loginForm(c, QStringLiteral("请输入用户名和密码。"));
    const QString account = accountKey(name);
    const QString address = QStringLiteral("a:") + c.request.clientAddress;
    Database& database = db();
    // The user's row, when there is one: the record names users of the school only, never a
    // text typed into the name box (a password typed there by mistake).
    struct Row
    {
        qint64 key = 0;
        QString name;
        int level = 0;
        bool ownLogin = false;
    } row;
    if (name.size() <= FieldLimits::Name) {
        const auto rows = database.query(
            QStringLiteral("SELECT UserKey, UserName, UserLevel, PassWord FROM tblUser WHERE UserName = ?"), { name });
        // Two or more matches count as none, and key 0 then means no such user. A null PassWord
        // marks a login kept by the server, but only with an engine that keeps logins; otherwise
        // the row goes to LoginCheck::Verify() like the rest.
        if (rows->rowCount() == 1)
            row = { rows->intAt(0, 0), rows->textAt(0, 1), int(rows->intAt(0, 2)),
                    rows->isNull(0, 3) && database.engine().keepsLogins() };
    }
    // The longer of the two waits counts. The account's count slows guesses at one name from many
    // addresses, the address's count guesses at many names from one.
    const qint64 wait
        = qMax(m_accountFailures.waitSeconds(account, c.now), m_addressFailures.waitSeconds(address, c.now));
    if (wait > 0) {
        if (row.key)
            WebLogins::record(database, row.name, WebLogins::Outcome::Paused, c.now);
        return loginForm(c, QStringLiteral("密码输错的次数太多，请 %1 分钟后再试。").arg(minutes(wait)), 429);
    }
    bool succeeded = false;
    // The password is checked when the user exists, it is not too long and the level lies from
    // SuperAdministrator to Teacher; other cases take the branch below and end in the same answer
    // as a wrong password.
    if (row.key && password.size() <= FieldLimits::Password && row.level >= UserService::SuperAdministrator
        && row.level <= UserService::Teacher) {
        // Declared empty and filled after acquire(), so a permit is given back at the end of the
        // block, also when a check throws, and not before one was taken. The semaphore bounds how
        // many slow checks run at once; further logins wait here.
        QSemaphoreReleaser release;
        m_hashing.acquire();
        release = QSemaphoreReleaser(m_hashing);
        if (row.ownLogin) {
            // A person with a login of their own on the server: the server checks the password.
            DatabaseLocation personal;
            // The check may fill personal; if so, what ServerPassword holds under it is dropped
            // again, after a refused password as well as an accepted one.
            succeeded = LoginCheck::LogInAsPerson(database.Location(), row.name, password, &personal).succeeded;
            if (!personal.isEmpty())
                ServerPassword::Forget(personal.text());
        } else {
            succeeded = LoginCheck::Verify(database, row.name, password).succeeded;
        }
    } else {
        // As long as a password checked: the answer's time tells no name that exists.
        static const QString unused = Passwords::hash(SessionStore::randomToken());
        QSemaphoreReleaser release;
        m_hashing.acquire();
        release = QSemaphoreReleaser(m_hashing);
        // The result is dropped on purpose: succeeded stays false, and the call is there for the
        // time it takes. The password is cut to the limit, so a very long one does not take
        // longer.
        Passwords::matches(password.left(FieldLimits::Password), unused);
    }
    if (!succeeded) {
        // Names without a row are counted too, so the pause after too many tries does not tell
        // which names exist.
        m_accountFailures.count(account, c.now);
        m_addressFailures.count(address, c.now);
        if (row.key)
            WebLogins::record(database, row.name, WebLogins::Outcome::WrongPassword, c.now);
        return loginForm(c, QStringLiteral("用户名或密码不正确。"));
    }
    // The address keeps its count: if it were cleared as well, one good login would wipe out the
    // misses on other names from there.
    m_accountFailures.forget(account);
    // The old session ends and open() gives the new one its own id, so an id from before the login
    // does not become a logged-in one.
    if (!c.sessionId.isEmpty())
        m_sessions.close(c.sessionId);
    SessionStore::Session s;
    s.kind = SessionStore::Kind::Teacher;
    // The spelling of the table, not the one typed, so later lookups and records agree.
    s.user = row.name;
    const QByteArray id = m_sessions.open(s, c.now);
    WebLogins::record(database, row.name, WebLogins::Outcome::LoggedIn, c.now);
    WebResponse r = WebResponse::redirect(QStringLiteral("/classes"));
    // Without Max-Age the session cookie lasts as long as the browser's session; how long the
    // login itself lasts is up to m_sessions. The form cookie has done its work and is dropped.
    r.cookies << cookie(kSessionCookie, id) << cookie(kFormCookie, "gone", 0);
    return r;
}

// The session is closed, and a teacher's logout recorded, only when the posted token matches. The
// answer is the same either way: the cookie is dropped and the browser goes home, so a logout
// after the session has ended looks no different.
WebResponse Site::logOut(Context& c)
{
    if (c.session && sessionTokenHolds(c)) {
        m_sessions.close(c.sessionId);
        // c.session is this request's own copy and stays readable after close().
        if (c.session->kind == SessionStore::Kind::Teacher)
            WebLogins::record(db(), c.session->user, WebLogins::Outcome::LoggedOut, c.now);
    }
    WebResponse r = WebResponse::redirect(QStringLiteral("/"));
    r.cookies << cookie(kSessionCookie, "gone", 0);
    return r;
}

WebResponse Site::codeForm(Context& c, const QString& problem, int status)
{
    return formPage(
        c, QStringLiteral("家长查询"), problem, status,
        QStringLiteral("<form class=\"login\" method=\"post\" action=\"/parent\">{csrf}"
                       "<label>查询码<input name=\"code\" maxlength=\"20\" autocomplete=\"off\" "
                       "autocapitalize=\"characters\" spellcheck=\"false\" "
                       "placeholder=\"XXXX-XXXX-XXXX\" required></label>"
                       "<button type=\"submit\">查询</button></form>"
                       "<p class=\"hint\">查询码在学校发给您的成绩单或查询码条上，由 12 个字母和数字组成。</p>"));
}

WebResponse Site::enterCode(Context& c)
{
    if (!formTokenHolds(c))
        return codeForm(c, QStringLiteral("页面已经过期，请再输入一次。"), 403);
    const QString address = QStringLiteral("c:") + c.request.clientAddress;
    // Counted by address alone, as a wrong code belongs to no account. The wait is tested before
    // the search, so a paused address takes no hashing permit.
    if (const qint64 wait = m_codeFailures.waitSeconds(address, c.now); wait > 0)
        return codeForm(c, QStringLiteral("查询码输错的次数太多，请 %1 分钟后再试。").arg(minutes(wait)), 429);
    std::optional<qint64> student;
    // An empty result skips the search and its permit but still counts as a miss below, so
    // malformed codes are no free tries.
    const QString code = ParentCodes::Normalise(c.request.form.value(QStringLiteral("code")));
    if (!code.isEmpty()) {
        QSemaphoreReleaser release;
        m_hashing.acquire();
        release = QSemaphoreReleaser(m_hashing);
        student = ParentCodes::Find(db(), code);
    }
    if (!student) {
        m_codeFailures.count(address, c.now);
        return codeForm(c, QStringLiteral("查询码不正确，请核对后再输入。"));
    }
    if (!c.sessionId.isEmpty())
        m_sessions.close(c.sessionId);
    SessionStore::Session s;
    // The session carries the student's key, not the code or a name; studentPage() reads the rest
    // anew each time, so a changed setting or a deleted student shows at the next request.
    s.kind = SessionStore::Kind::Parent;
    s.student = *student;
    WebResponse r = WebResponse::redirect(QStringLiteral("/student"));
    r.cookies << cookie(kSessionCookie, m_sessions.open(s, c.now)) << cookie(kFormCookie, "gone", 0);
    return r;
}

// ---- a parent's page ------------------------------------------------------------------------

struct Site::CachedResults
{
    // Held during the load of this one entry, so a slow grade and exam does not hold up others;
    // stamp and results are read and written under it.
    QMutex loading;
    DataStamp::Counters stamp;
    std::shared_ptr<const Reports::GradeResults> results;
};

// Shares one loaded result between the parents' pages of a grade. m_cacheMutex covers finding the
// slot, and the entry's own mutex covers the load. The copied shared_ptr keeps the entry alive in
// between, and the one returned keeps a result usable while a later request replaces it.
std::shared_ptr<const Reports::GradeResults> Site::gradeResults(const QString& grade, const QString& exam)
{
    std::shared_ptr<CachedResults> entry;
    {
        QMutexLocker lock(&m_cacheMutex);
        // The newline between the names keeps "A1" with "2" and "A" with "12" from sharing a key.
        std::shared_ptr<CachedResults>& slot = m_results[grade + u'\n' + exam];
        if (!slot)
            slot = std::make_shared<CachedResults>();
        entry = slot;
    }
    // One load per grade and exam at a time: the others wait for it and share it.
    QMutexLocker lock(&entry->loading);
    Database& database = db();
    // Must be read before the load. If a mark is saved between the two, the stored stamp is
    // already outdated and the next request loads again; a stamp read after the load could hide
    // such a change.
    const DataStamp::Counters now = DataStamp::Now(database);
    if (!entry->results || !(entry->stamp == now)) {
        // If Load() throws, the entry keeps its former stamp and results, and the next request
        // tries again.
        entry->results
            = std::make_shared<const Reports::GradeResults>(Reports::GradeResults::Load(database, grade, exam));
        // What the load read is at least as new as the stamp before it.
        entry->stamp = now;
    }
    return entry->results;
}

// The student's key comes from the session and not from the request, so a changed address cannot
// show another student.
WebResponse Site::studentPage(Context& c)
{
    if (!c.session || c.session->kind != SessionStore::Kind::Parent)
        return WebResponse::redirect(QStringLiteral("/parent"));
    Database& database = db();
    const auto card = Reports::StudentCard::Load(database, c.session->student);
    // The student is gone from the database though the session lived on: the session ends here and
    // the code form explains why.
    if (!card) {
        m_sessions.close(c.sessionId);
        return codeForm(c, QStringLiteral("这个查询码已经不能使用，请向学校询问。"));
    }
    const ParentAccess::Ranks ranks = ParentAccess::ranks(database);
    Html::Page page;
    page.title = QStringLiteral("%1 的成绩").arg(card->name);
    page.user = card->name;
    page.logoutPath = QStringLiteral("/student/logout");
    page.csrf = c.session->csrf;
    QString body = QStringLiteral("<p class=\"card\">%1 %2　学号 %3</p>")
                       .arg(Html::escape(card->grade), Html::escape(card->klass), Html::escape(card->number));
    QStringList labels;
    SvgChart::Series totals { QStringLiteral("总分"), {}, QStringLiteral("#1f5fa8") };
    SvgChart::Series classRanks { QStringLiteral("班级名次"), {}, QStringLiteral("#1f5fa8") };
    SvgChart::Series gradeRanks { QStringLiteral("年级名次"), {}, QStringLiteral("#c0392b") };
    QString exams;
    const QList<ParentAccess::Exam> visible = ParentAccess::visible(database, c.now);
    // Walks the exams backwards and appends the sections, while labels and chart values are
    // prepended and so keep the order of visible: for A, B, C the sections read C, B, A and the
    // charts run A, B, C.
    for (auto e = visible.crbegin(); e != visible.crend(); ++e) {
        const auto results = gradeResults(card->grade, e->name);
        const Reports::ScoreSlip* slip = results->slipOf(card->id);
        if (!slip)
            continue;
        const auto rank = results->rankOf(card->id);
        labels.prepend(e->name);
        // An exam without a rank still puts an empty value into each series, so they stay as long
        // as labels and each value belongs to its exam.
        totals.values.prepend(rank ? std::optional<double>(rank->total) : std::nullopt);
        classRanks.values.prepend(rank ? std::optional<double>(rank->inClass) : std::nullopt);
        gradeRanks.values.prepend(rank ? std::optional<double>(rank->inGrade) : std::nullopt);
        QString head = QStringLiteral("<tr><th>科目</th>");
        QString marks = QStringLiteral("<tr><th>成绩</th>");
        QString levels = QStringLiteral("<tr><th>等级</th>");
        for (int j = 0; j < results->subjects().size(); ++j) {
            head += QStringLiteral("<th>%1</th>").arg(Html::escape(results->subjects()[j]));
            marks += QStringLiteral("<td class=\"n\">%1</td>").arg(Html::escape(slip->marks.value(j)));
            levels += QStringLiteral("<td>%1</td>").arg(Html::escape(slip->levels.value(j)));
        }
        head += QStringLiteral("<th>总分</th></tr>");
        marks += QStringLiteral("<td class=\"n\">%1</td></tr>").arg(Html::escape(slip->total));
        levels += QStringLiteral("<td>%1</td></tr>").arg(Html::escape(slip->totalLevel));
        QString rankLine;
        // The school's setting decides: None leaves the line out, Class shows the place in the
        // class, as "3 / 40", and ClassAndGrade adds the place in the grade.
        if (rank && ranks != ParentAccess::Ranks::None) {
            rankLine = QStringLiteral("班级名次 %1 / %2").arg(rank->inClass).arg(results->classSize(slip->klass));
            if (ranks == ParentAccess::Ranks::ClassAndGrade)
                rankLine += QStringLiteral("　年级名次 %1 / %2").arg(rank->inGrade).arg(results->gradeSize());
            rankLine = QStringLiteral("<p class=\"ranks\">%1</p>").arg(rankLine);
        }
        exams += QStringLiteral("<section class=\"exam\"><h2>%1</h2><div class=\"scroll\"><table class=\"slip\">"
                                "<thead>%2</thead><tbody>%3%4</tbody></table></div>%5</section>")
                     .arg(Html::escape(e->name), head, marks, levels, rankLine);
    }
    // labels is empty both when no exam is visible and when the student has no slip in those that
    // are.
    if (labels.isEmpty()) {
        body += Html::message(QStringLiteral("学校还没有公布考试成绩。"), QStringLiteral("notice"));
    } else {
        // A change needs at least two exams. The rank series were filled whatever the setting, so
        // these branches are what keeps hidden ranks out of the page.
        if (labels.size() > 1) {
            body += SvgChart::lineChart(QStringLiteral("总分变化"), labels, { totals });
            if (ranks == ParentAccess::Ranks::Class)
                body += SvgChart::lineChart(QStringLiteral("名次变化"), labels, { classRanks }, true);
            else if (ranks == ParentAccess::Ranks::ClassAndGrade)
                body += SvgChart::lineChart(QStringLiteral("名次变化"), labels, { classRanks, gradeRanks }, true);
        }
        body += exams;
    }
    page.body = body;
    return WebResponse::page(Html::render(page));
}

// ---- a teacher's pages ----------------------------------------------------------------------

namespace {

// Addresses carry keys, not names; scopeOf() reads them back and checks the rights again.
QString scopeQuery(const Site::Scope& s)
{
    return QStringLiteral("grade=%1&class=%2&exam=%3").arg(s.grade).arg(s.klass).arg(s.exam);
}

// path goes in as it stands, so pass a fixed one. The query is escaped for the attribute:
// "grade=3&class=5" becomes "grade=3&amp;class=5", which the browser turns back.
QString link(const QString& path, const QString& query, const QString& text)
{
    return QStringLiteral("<a href=\"%1?%2\">%3</a>").arg(path, Html::escape(query), Html::escape(text));
}

} // namespace

namespace {

Html::Page teacherPage(const SessionStore::Session& s, const QString& title)
{
    Html::Page page;
    page.title = title;
    page.user = s.user;
    page.logoutPath = QStringLiteral("/logout");
    page.csrf = s.csrf;
    return page;
}

// The grade, class and exam of a teacher's page, checked against the teacher's rights; `refusal`
// says why not.
std::optional<Site::Scope> scopeOf(Database& db, const WebRequest& r, const TeacherRights& rights, bool needsExam,
                                   QString* refusal)
{
    Site::Scope s;
    const auto grade = r.key(QStringLiteral("grade"));
    const auto klass = r.key(QStringLiteral("class"));
    const auto exam = r.key(QStringLiteral("exam"));
    // A missing exam is a mistake only when needsExam is set. One that is given is looked up in
    // either case, so a trend address with an unknown exam key is refused too.
    if (!grade || !klass || (needsExam && !exam)) {
        *refusal = QStringLiteral("网址不完整，请从“我的班级”进入。");
        return std::nullopt;
    }
    // Checked before the names are read, so the refusal does not say whether such a class exists.
    if (!rights.maySee(*grade, *klass)) {
        *refusal = QStringLiteral("你没有这个班级的权限。");
        return std::nullopt;
    }
    s.grade = *grade;
    s.klass = *klass;
    s.gradeName = NameLists::nameOf(db, NameLists::List::Year, s.grade);
    s.className = NameLists::nameOf(db, NameLists::List::Class, s.klass);
    if (exam) {
        s.exam = *exam;
        s.examName = NameLists::nameOf(db, NameLists::List::ExamInfo, s.exam);
        if (s.examName.isEmpty()) {
            *refusal = QStringLiteral("这个考试已经不在库中。");
            return std::nullopt;
        }
    }
    return s;
}

} // namespace

// The order of the checks matters: the path, the login, the token, the method, then the rights for
// the class. An unknown path thus gives 404 to a visitor too, and the page handlers may read
// c.session without a test, because none runs before a teacher's session is established.
WebResponse Site::teacherRoute(Context& c)
{
    static const QStringList teacherPaths {
        QStringLiteral("/classes"),
        QStringLiteral("/sheet"),
        QStringLiteral("/class"),
        QStringLiteral("/paper"),
        QStringLiteral("/trend"),
        QStringLiteral("/download/class.xlsx"),
        QStringLiteral("/download/slips.pdf"),
        QStringLiteral("/download/paper.xlsx"),
        QStringLiteral("/download/trend.xlsx"),
    };
    const QString& path = c.request.path;
    if (!teacherPaths.contains(path))
        return refused(c, 404, QStringLiteral("没有这个页面"), QStringLiteral("请从首页进入。"));
    if (!c.session || c.session->kind != SessionStore::Kind::Teacher) {
        // A redirect would drop the posted marks silently, so a post gets an error page instead.
        if (c.request.isPost())
            return refused(c, 403, QStringLiteral("登录已经结束"), QStringLiteral("请重新登录后再提交。"));
        return WebResponse::redirect(QStringLiteral("/login"));
    }
    if (c.request.isPost() && !sessionTokenHolds(c))
        return refused(c, 403, QStringLiteral("请求被拒绝"), QStringLiteral("页面已经过期，请重新打开后再提交。"));
    if (c.request.isPost() && path != QLatin1String("/sheet"))
        return refused(c, 405, QStringLiteral("不支持这种请求"), QString());
    if (path == QLatin1String("/classes"))
        return classesPage(c);
    // Every other page is of one class (and exam), which the teacher must see.
    QString refusal;
    // A trend spans the exams, so its two addresses do without an exam key.
    const bool ofExams = path == QLatin1String("/trend") || path == QLatin1String("/download/trend.xlsx");
    // Rights are loaded for each request, so a class taken away is closed at the next click, not
    // at the next login.
    const auto scope = scopeOf(db(), c.request, TeacherRights::Load(db(), c.session->user), !ofExams, &refusal);
    if (!scope)
        return refused(c, 403, QStringLiteral("不能打开这一页"), refusal);
    if (path == QLatin1String("/sheet"))
        return c.request.isPost() ? saveSheet(c, *scope) : sheetPage(c, *scope);
    if (path == QLatin1String("/class"))
        return classPage(c, *scope);
    if (path == QLatin1String("/paper") || path == QLatin1String("/download/paper.xlsx"))
        return paperPage(c, *scope, path != QLatin1String("/paper"));
    if (path == QLatin1String("/trend") || path == QLatin1String("/download/trend.xlsx"))
        return trendPage(c, *scope, path != QLatin1String("/trend"));
    if (path == QLatin1String("/download/class.xlsx"))
        return statisticsDownload(c, *scope);
    // What is left of teacherPaths is /download/slips.pdf; a path added to the list without a
    // branch above would end here.
    return slipsDownload(c, *scope);
}

WebResponse Site::classesPage(Context& c)
{
    Database& database = db();
    const TeacherRights rights = TeacherRights::Load(database, c.session->user);
    Html::Page page = teacherPage(*c.session, QStringLiteral("我的班级"));
    QString body;
    if (!c.session->notice.isEmpty())
        body += Html::message(c.session->notice, QStringLiteral("notice"));
    const QStringList exams = Reports::ExamsInOrder(database);
    if (exams.isEmpty() || rights.classes().isEmpty()) {
        page.body = body
            + Html::message(exams.isEmpty() ? QStringLiteral("还没有考试。")
                                            : QStringLiteral("你还没有任教的班级，请联系教务处。"),
                            QStringLiteral("notice"));
        return WebResponse::page(Html::render(page));
    }
    // The exam chosen, else the latest.
    qint64 exam = 0;
    QString examName = exams.last();
    if (const auto chosen = c.request.key(QStringLiteral("exam"))) {
        const QString name = NameLists::nameOf(database, NameLists::List::ExamInfo, *chosen);
        if (!name.isEmpty())
            examName = name;
    }
    // Looked up from the final name, so exam and examName belong together also when the key asked
    // for was unknown and the latest exam stayed.
    exam = NameLists::keyOf(database, NameLists::List::ExamInfo, examName).value_or(0);
    QString options;
    for (auto it = exams.crbegin(); it != exams.crend(); ++it) {
        const qint64 key = NameLists::keyOf(database, NameLists::List::ExamInfo, *it).value_or(0);
        options += QStringLiteral("<option value=\"%1\"%2>%3</option>")
                       .arg(key)
                       .arg(key == exam ? QStringLiteral(" selected") : QString(), Html::escape(*it));
    }
    body += QStringLiteral("<form class=\"choose\" method=\"get\" action=\"/classes\"><label>考试<select name=\"exam\">"
                           "%1</select></label><button type=\"submit\">选择</button></form>")
                .arg(options);
    body += QStringLiteral("<div class=\"scroll\"><table class=\"classes\"><thead><tr><th>班级</th><th>录入科目</th>"
                           "<th></th></tr></thead><tbody>");
    for (const TeacherRights::Class& k : rights.classes()) {
        const Scope s { k.grade, k.klass, exam, k.gradeName, k.className, examName };
        QStringList entered;
        for (const qint64 subject : rights.subjectsToEnter(k.grade, k.klass))
            entered << NameLists::nameOf(database, NameLists::List::Subject, subject);
        QStringList links;
        // A class with no subject for this teacher to enter still gets the statistics and trend
        // links.
        if (!entered.isEmpty())
            links << link(QStringLiteral("/sheet"), scopeQuery(s), QStringLiteral("录入成绩"));
        links << link(QStringLiteral("/class"), scopeQuery(s), QStringLiteral("成绩统计"))
              << link(QStringLiteral("/trend"), scopeQuery(s), QStringLiteral("成绩趋势"));
        body += QStringLiteral("<tr><td>%1 %2</td><td>%3</td><td class=\"links\">%4</td></tr>")
                    .arg(Html::escape(k.gradeName), Html::escape(k.className),
                         Html::escape(entered.isEmpty() ? QStringLiteral("—") : entered.join(QStringLiteral("、"))),
                         links.join(u' '));
    }
    page.body = body + QStringLiteral("</tbody></table></div>");
    return WebResponse::page(Html::render(page));
}

namespace {

// Shared by sheetPage() and saveSheet(), so a sheet that comes back with problems has the same
// title and script as the one first opened.
Html::Page sheetFrame(const SessionStore::Session& session, const Site::Scope& s)
{
    Html::Page page
        = teacherPage(session, QStringLiteral("%1 %2 %3 成绩录入").arg(s.gradeName, s.className, s.examName));
    page.sheetScript = true;
    return page;
}

QString backToClasses(const Site::Scope& s)
{
    return QStringLiteral("<p><a href=\"/classes?exam=%1\">返回我的班级</a></p>").arg(s.exam);
}

} // namespace

struct Site::SheetView
{
    // The view is empty for a sheet just opened, apart from a notice. saveSheet() fills it so that
    // a refused post comes back with what was typed, and sheetHtml() falls back to the loaded mark
    // for a cell it does not mention.
    QHash<MarkSheet::Cell, QString> typed; // a cell's text where it is not the stored mark's
    QHash<MarkSheet::Cell, MarkSheet::Mark> seen; // what the page shows as read, where not loaded()
    QHash<MarkSheet::Cell, QString> problems;
    QHash<MarkSheet::Cell, MarkSheet::Conflict> conflicts;
    QString message;
    QString messageKind = QStringLiteral("error");
};

// Draws both a fresh sheet and one whose save was refused. Each cell gets a visible field with the
// text and a hidden one with the mark the page showed; saveSheet() compares the two to find edits
// and skips a cell that lacks either.
QString Site::sheetHtml(Context& c, const MarkSheet& sheet, qint64 grade, qint64 klass, const SheetView& view)
{
    QString html;
    if (!view.message.isEmpty())
        html += Html::message(view.message, view.messageKind);
    if (sheet.subjects().isEmpty())
        return html + Html::message(QStringLiteral("你在这个班级没有要录入的科目。"), QStringLiteral("notice"));
    if (sheet.students().isEmpty())
        return html + Html::message(QStringLiteral("这个班级还没有学生。"), QStringLiteral("notice"));
    html
        += QStringLiteral("<p class=\"hint\">输入成绩后按回车或方向键换格；可以从电子表格复制一块成绩粘贴到第一个格子；"
                          "没有参加考试的学生输入“缺考”，免考的输入“免考”；清空一个格子即删除它的成绩。</p>");
    // The action has no query, so grade, class and exam must travel as fields for scopeOf() to
    // find them.
    html += QStringLiteral("<form id=\"sheet\" method=\"post\" action=\"/sheet\">%1%2%3%4")
                .arg(Html::hidden(QStringLiteral("csrf"), QString::fromLatin1(c.session->csrf)),
                     Html::hidden(QStringLiteral("grade"), QString::number(grade)),
                     Html::hidden(QStringLiteral("class"), QString::number(klass)),
                     Html::hidden(QStringLiteral("exam"), QString::number(sheet.examId())));
    html += QStringLiteral("<div class=\"scroll\"><table class=\"sheet\"><thead><tr><th>学号</th><th>姓名</th>");
    for (const MarkSheet::Subject& s : sheet.subjects()) {
        html += QStringLiteral("<th>%1<small>%2–%3</small></th>")
                    .arg(Html::escape(s.name), NumberText(s.range.lowest), NumberText(s.range.highest));
    }
    html += QStringLiteral("</tr></thead><tbody>");
    for (int row = 0; row < sheet.students().size(); ++row) {
        const MarkSheet::Student& student = sheet.students()[row];
        html += QStringLiteral("<tr><td>%1</td><td>%2</td>")
                    .arg(Html::escape(student.number), Html::escape(student.name));
        for (int column = 0; column < sheet.subjects().size(); ++column) {
            const MarkSheet::Subject& subject = sheet.subjects()[column];
            const MarkSheet::Cell cell { row, column };
            // seen goes into the hidden field, typed into the visible one. Say 80 was shown and 85
            // typed beside a mistake elsewhere: the page returns with 80 hidden and 85 visible,
            // and the next save still finds the edit.
            const MarkSheet::Mark seen = view.seen.contains(cell) ? view.seen.value(cell) : sheet.loaded(cell);
            const QString typed = view.typed.contains(cell) ? view.typed.value(cell) : SheetForm::text(seen);
            const QString problem = view.problems.value(cell);
            const bool conflict = view.conflicts.contains(cell);
            html += QStringLiteral("<td%1><input name=\"%2\" value=\"%3\" inputmode=\"decimal\" autocomplete=\"off\" "
                                   "data-lo=\"%4\" data-hi=\"%5\" aria-label=\"%6 %7\"%8>%9")
                        .arg(problem.isEmpty() && !conflict ? QString() : QStringLiteral(" class=\"bad\""),
                             SheetForm::typedField(student.id, subject.id), Html::escape(typed),
                             NumberText(subject.range.lowest), NumberText(subject.range.highest),
                             Html::escape(student.name), Html::escape(subject.name),
                             problem.isEmpty() ? QString() : QStringLiteral(" aria-invalid=\"true\""),
                             Html::hidden(SheetForm::seenField(student.id, subject.id), SheetForm::text(seen)));
            if (!problem.isEmpty())
                html += QStringLiteral("<span class=\"problem\">%1</span>").arg(Html::escape(problem));
            // Neither answer is chosen beforehand, and required on one radio button covers its
            // group, so the browser asks for a decision on each conflict. "mine" needs no branch
            // in saveSheet(): the typed text then simply differs from the stored mark in the
            // hidden field.
            if (conflict) {
                const MarkSheet::Conflict& k = view.conflicts.value(cell);
                const QString name = SheetForm::choiceField(student.id, subject.id);
                const auto shown = [](const MarkSheet::Mark& m) {
                    const QString t = SheetForm::text(m);
                    return t.isEmpty() ? QStringLiteral("（空）") : t;
                };
                html += QStringLiteral("<span class=\"conflict\">别人已改为 %1<label><input type=\"radio\" name=\"%2\" "
                                       "value=\"mine\" required>用我的 %3</label><label><input type=\"radio\" "
                                       "name=\"%2\" value=\"theirs\">用 %1</label></span>")
                            .arg(Html::escape(shown(k.stored)), name, Html::escape(shown(k.mine)));
            }
            html += QStringLiteral("</td>");
        }
        html += QStringLiteral("</tr>");
    }
    html += QStringLiteral(
        "</tbody></table></div><p class=\"actions\"><button type=\"submit\">保存</button></p></form>");
    return html;
}

WebResponse Site::sheetPage(Context& c, const Scope& s)
{
    Database& database = db();
    QString refusal;
    std::optional<MarkSheet> sheet = TeacherSheet::open(database, c.session->user, s.grade, s.klass, s.exam, &refusal);
    if (!sheet)
        return refused(c, 403, QStringLiteral("不能打开成绩表"), refusal);
    Html::Page page = sheetFrame(*c.session, s);
    SheetView view;
    // Left by saveSheet() before its redirect, which puts the result of a save onto a page that
    // can be reloaded without posting again.
    if (!c.session->notice.isEmpty()) {
        view.message = c.session->notice;
        view.messageKind = QStringLiteral("notice");
    }
    page.body = backToClasses(s) + sheetHtml(c, *sheet, s.grade, s.klass, view);
    return WebResponse::page(Html::render(page));
}

// Reads the posted cells against a sheet opened anew, saves the edits in one call and either
// redirects or draws the sheet again: 422 for cells that cannot be read, 409 when the save did not
// go through. Cells are matched by keys, so students added or removed meanwhile do not shift marks
// to other rows.
WebResponse Site::saveSheet(Context& c, const Scope& s)
{
    Database& database = db();
    QString refusal;
    std::optional<MarkSheet> sheet = TeacherSheet::open(database, c.session->user, s.grade, s.klass, s.exam, &refusal);
    if (!sheet)
        return refused(c, 403, QStringLiteral("不能保存成绩"), refusal);
    // Every range of numbers is a mark as it was shown; what the page showed is never refused.
    const MarkRange anything { -1e300, 1e300 };
    SheetView view;
    QHash<MarkSheet::Cell, MarkSheet::Mark> edits;
    for (int row = 0; row < sheet->students().size(); ++row) {
        for (int column = 0; column < sheet->subjects().size(); ++column) {
            const qint64 student = sheet->students()[row].id;
            const MarkSheet::Subject& subject = sheet->subjects()[column];
            const MarkSheet::Cell cell { row, column };
            const auto typedField = c.request.form.constFind(SheetForm::typedField(student, subject.id));
            const auto seenField = c.request.form.constFind(SheetForm::seenField(student, subject.id));
            // A student added since the page was read has no field: nothing typed for them.
            if (typedField == c.request.form.cend() || seenField == c.request.form.cend())
                continue;
            const SheetForm::Read seen = SheetForm::read(*seenField, anything);
            // The hidden field was written by sheetHtml(), so text that does not read as a mark
            // means a damaged form; the whole post is refused before anything is saved.
            if (!seen.ok)
                return refused(c, 400, QStringLiteral("表单有误"), QStringLiteral("请重新打开成绩表。"));
            // Kept for cells without edits as well: a sheet drawn again must show what the user
            // had seen. A mark loaded meanwhile would slip in unnoticed as the new basis for
            // comparison.
            view.seen.insert(cell, seen.mark);
            const SheetForm::Read typed = SheetForm::read(*typedField, subject.range);
            if (!typed.ok) {
                view.typed.insert(cell, *typedField);
                view.problems.insert(cell, typed.problem);
                continue;
            }
            if (c.request.form.value(SheetForm::choiceField(student, subject.id)) == QLatin1String("theirs"))
                continue; // the mark stored meanwhile stays, as the page showed it
            // Marks are compared, not texts, so 85 retyped as "85.0" is no edit.
            if (typed.mark == seen.mark)
                continue;
            view.typed.insert(cell, *typedField);
            edits.insert(cell, typed.mark);
            // The sheet was opened for this request and holds the marks of this moment. Each
            // edited cell is given the mark the page had shown instead, or a change made by
            // someone else in between would not stand out as a conflict.
            sheet->remember(cell, seen.mark);
        }
    }
    Html::Page page = sheetFrame(*c.session, s);
    const QString back = backToClasses(s);
    // One bad cell holds back the whole sheet, so a teacher need not find out which marks went in.
    if (!view.problems.isEmpty()) {
        view.message = QStringLiteral("有 %1 个格子的内容不对，成绩没有保存：请改正标红的格子后再保存。")
                           .arg(view.problems.size());
        page.body = back + sheetHtml(c, *sheet, s.grade, s.klass, view);
        return WebResponse::page(Html::render(page), 422);
    }
    const QString sheetPath = QStringLiteral("/sheet?") + scopeQuery(s);
    if (edits.isEmpty()) {
        m_sessions.setNotice(c.sessionId, QStringLiteral("没有改动的成绩。"));
        return WebResponse::redirect(sheetPath);
    }
    const MarkSheet::SaveResult result
        = TeacherSheet::save(database, c.session->user, s.grade, s.klass, *sheet, edits,
                             ChangeContext::Here(c.session->user, QStringLiteral("网页")), &refusal);
    // The sheet was open to this teacher a moment ago, but save() can still refuse. That is tested
    // first, since the chain below takes a result it cannot place for a deleted student.
    if (!refusal.isEmpty())
        return refused(c, 403, QStringLiteral("成绩没有保存"), refusal);
    if (result.saved()) {
        m_sessions.setNotice(c.sessionId,
                             QStringLiteral("已保存：新增 %1 个成绩，修改 %2 个，删除 %3 个。")
                                 .arg(result.added)
                                 .arg(result.changed)
                                 .arg(result.deleted));
        return WebResponse::redirect(sheetPath);
    }
    if (!result.conflicts.isEmpty()) {
        // The stored mark becomes the new basis. Shown 80, typed 85, stored 90 meanwhile: the page
        // returns with 85 visible, 90 hidden and a choice. "mine" then makes 85 an edit against
        // 90, and "theirs" leaves 90 alone.
        for (const MarkSheet::Conflict& k : result.conflicts) {
            view.conflicts.insert(k.cell, k);
            view.seen.insert(k.cell, k.stored);
        }
        view.message
            = QStringLiteral(
                  "有 %1 个成绩在你打开成绩表后被别人改过，成绩都没有保存：请在标出的格子里选择保留哪个成绩，再保存。")
                  .arg(result.conflicts.size());
    } else if (result.outOfRange) {
        const MarkSheet::Subject& s = sheet->subjects()[result.outOfRange->column];
        view.problems.insert(*result.outOfRange, s.range.describe());
        view.message = QStringLiteral("有成绩超出了满分（满分可能刚被修改），成绩没有保存。");
    } else if (result.byQuestions) {
        view.problems.insert(*result.byQuestions, QStringLiteral("这门科目按小题录入，总分由小题分合计"));
        view.message = QStringLiteral("有学生的这门成绩按小题录入，不能在这里修改，成绩没有保存。");
    } else {
        view.message = QStringLiteral("有学生刚被删除，成绩没有保存：请重新打开成绩表。");
    }
    // view still holds the typed texts, so after any of these four outcomes the teacher corrects
    // the marked cells without typing the others again.
    page.body = back + sheetHtml(c, *sheet, s.grade, s.klass, view);
    return WebResponse::page(Html::render(page), 409);
}

WebResponse Site::classPage(Context& c, const Scope& s)
{
    Database& database = db();
    const Reports::ExamStatistics statistics = Reports::ExamStatistics::Load(database, s.gradeName, s.examName);
    Html::Page page
        = teacherPage(*c.session, QStringLiteral("%1 %2 %3 成绩统计").arg(s.gradeName, s.className, s.examName));
    // indexOf() gives -1 for a class without marks in this exam, which the test below answers
    // before the index is used.
    const int classIndex = int(statistics.marks().classes.indexOf(s.className));
    QString body
        = QStringLiteral("<p><a href=\"/classes?exam=%1\">返回我的班级</a>　%2　%3</p>")
              .arg(s.exam)
              .arg(link(QStringLiteral("/download/class.xlsx"), scopeQuery(s), QStringLiteral("下载统计表（.xlsx）")),
                   link(QStringLiteral("/download/slips.pdf"), scopeQuery(s), QStringLiteral("下载成绩条（PDF）")));
    if (classIndex < 0) {
        page.body = body + Html::message(QStringLiteral("这个班级在这次考试中没有成绩。"), QStringLiteral("notice"));
        return WebResponse::page(Html::render(page));
    }
    body += Html::table(Reports::ClassStatisticsTable(statistics, s.className));
    // 一分一段表 of the subject chosen, else of the total.
    int subjectIndex = -1;
    QString choices = QStringLiteral("<p class=\"links\">一分一段表：");
    // Here -1 stands for the total, whose link carries subject=0. subjectIndex becomes a subject's
    // place when the key asked for equals that subject's; without a match it stays at -1, and the
    // table is that of the total.
    for (int j = -1; j < statistics.marks().subjects.size(); ++j) {
        const QString name = j < 0 ? Reports::ExamStatistics::TotalName() : statistics.marks().subjects[j].name;
        const qint64 key = j < 0 ? 0 : NameLists::keyOf(database, NameLists::List::Subject, name).value_or(0);
        if (j >= 0 && c.request.key(QStringLiteral("subject")) == key)
            subjectIndex = j;
        choices += link(QStringLiteral("/class"), scopeQuery(s) + QStringLiteral("&subject=%1").arg(key), name) + u' ';
    }
    body += choices + QStringLiteral("</p>");
    body += Html::table(Reports::ClassSegmentTable(statistics, subjectIndex, classIndex));
    // The analysis of each paper of the exam that has marks per question.
    QStringList papers;
    for (const auto& subject : statistics.marks().subjects) {
        const qint64 key = NameLists::keyOf(database, NameLists::List::Subject, subject.name).value_or(0);
        // The link needs both a paper for the subject in this exam and at least one student with
        // marks for it, so it does not lead to an empty analysis.
        if (const auto paper = PaperStore::Load(database, s.exam, key);
            paper && PaperStore::StudentsWithMarks(database, paper->id) > 0) {
            papers << link(QStringLiteral("/paper"), scopeQuery(s) + QStringLiteral("&subject=%1").arg(key),
                           subject.name + QStringLiteral("试卷分析"));
        }
    }
    if (!papers.isEmpty())
        body += QStringLiteral("<p class=\"links\">%1</p>").arg(papers.join(u' '));
    page.body = body;
    return WebResponse::page(Html::render(page));
}

namespace {

// A report written to a temporary file by `write` (which returns what went wrong), as a download.
WebResponse download(const QByteArray& type, const QString& fileName,
                     const std::function<QString(const QString& path)>& write)
{
    // Its destructor removes the folder with the report when the function ends; the bytes are in
    // the response by then. file is declared later and so is closed first, which Windows needs
    // before it deletes a file.
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("report"));
    // write is not called without a valid folder. Either failure ends in the exception that
    // handle() turns into a 500 page, so a report that failed halfway is not sent.
    const QString problem = dir.isValid() ? write(path) : QStringLiteral("临时文件夹无法使用");
    QFile file(path);
    if (!problem.isEmpty() || !file.open(QIODevice::ReadOnly))
        throw std::runtime_error(("a download could not be made: " + problem).toStdString());
    return WebResponse::file(type, file.readAll(), fileName);
}

} // namespace

WebResponse Site::paperPage(Context& c, const Scope& s, bool workbook)
{
    Database& database = db();
    const auto subject = c.request.key(QStringLiteral("subject"));
    const QString subjectName = subject ? NameLists::nameOf(database, NameLists::List::Subject, *subject) : QString();
    // subjectName is empty when no subject was given, so the first test also keeps *subject from
    // being read without a value, here and below.
    if (subjectName.isEmpty() || !PaperStore::Load(database, s.exam, *subject))
        return refused(c, 404, QStringLiteral("没有试卷"),
                       QStringLiteral("这门科目在这次考试中没有按小题录入的试卷。"));
    const Papers::PaperMarks marks = Papers::PaperMarks::Load(database, s.examName, subjectName, s.gradeName);
    const Papers::PaperAnalysis analysis = Papers::PaperAnalysis::Compute(marks, s.className);
    if (workbook) {
        return download("application/vnd.openxmlformats-officedocument.spreadsheetml.sheet",
                        Reports::PaperTitle(analysis) + QStringLiteral(".xlsx"), [&](const QString& path) {
                            return Reports::WriteReportWorkbook(Reports::PaperSheets(analysis), path);
                        });
    }
    Html::Page page = teacherPage(*c.session, Reports::PaperTitle(analysis));
    const QString query = scopeQuery(s) + QStringLiteral("&subject=%1").arg(*subject);
    page.body = QStringLiteral("<p>%1　%2</p>")
                    .arg(link(QStringLiteral("/class"), scopeQuery(s), QStringLiteral("返回成绩统计")),
                         link(QStringLiteral("/download/paper.xlsx"), query, QStringLiteral("下载试卷分析（.xlsx）")))
        + Html::table(Reports::PaperFiguresTable(analysis)) + Html::table(Reports::ScopeAgainstGradeTable(analysis));
    return WebResponse::page(Html::render(page));
}

// Makes the page and the workbook from one table. A missing or unknown subject key leaves
// subjectName empty, and the trend is then that of the total.
WebResponse Site::trendPage(Context& c, const Scope& s, bool workbook)
{
    Database& database = db();
    QString subjectName;
    const auto subject = c.request.key(QStringLiteral("subject"));
    if (subject)
        subjectName = NameLists::nameOf(database, NameLists::List::Subject, *subject);
    const Reports::ClassTrend trend = Reports::ClassTrend::Load(database, s.gradeName, s.className, subjectName);
    const QString what = subjectName.isEmpty() ? Reports::ExamStatistics::TotalName() : subjectName;
    const Reports::ReportTable table = Reports::ClassTrendTable(trend);
    if (workbook) {
        return download("application/vnd.openxmlformats-officedocument.spreadsheetml.sheet",
                        QStringLiteral("%1%2%3成绩趋势.xlsx").arg(s.gradeName, s.className, what),
                        [&](const QString& path) {
                            return Reports::WriteReportWorkbook({ { QStringLiteral("成绩趋势"), { table } } }, path);
                        });
    }
    Html::Page page = teacherPage(*c.session, QStringLiteral("%1 %2 %3 成绩趋势").arg(s.gradeName, s.className, what));
    QString choices = QStringLiteral("<p class=\"links\">");
    const QString base = QStringLiteral("grade=%1&class=%2").arg(s.grade).arg(s.klass);
    choices += link(QStringLiteral("/trend"), base, Reports::ExamStatistics::TotalName()) + u' ';
    const QStringList subjects = NameLists::names(database, NameLists::List::Subject);
    for (const QString& name : subjects) {
        const qint64 key = NameLists::keyOf(database, NameLists::List::Subject, name).value_or(0);
        choices += link(QStringLiteral("/trend"), base + QStringLiteral("&subject=%1").arg(key), name) + u' ';
    }
    QStringList labels;
    SvgChart::Series klass { s.className + QStringLiteral("平均分"), {}, QStringLiteral("#1f5fa8") };
    SvgChart::Series grade { QStringLiteral("全年级平均分"), {}, QStringLiteral("#c0392b") };
    for (const auto& p : trend.points) {
        labels << p.exam;
        klass.values << p.classAverage;
        grade.values << p.gradeAverage;
    }
    // Uses the key as given, so the file follows the same choice as the page, the total for an
    // unknown key included.
    const QString workbookQuery = base + (subject ? QStringLiteral("&subject=%1").arg(*subject) : QString());
    page.body = QStringLiteral("<p><a href=\"/classes\">返回我的班级</a>　%1</p>")
                    .arg(link(QStringLiteral("/download/trend.xlsx"), workbookQuery, QStringLiteral("下载（.xlsx）")))
        + choices + QStringLiteral("</p>")
        + SvgChart::lineChart(what + QStringLiteral("平均分"), labels, { klass, grade }) + Html::table(table);
    return WebResponse::page(Html::render(page));
}

WebResponse Site::statisticsDownload(Context& c, const Scope& s)
{
    Database& database = db();
    const auto statistics = Reports::ExamStatistics::Load(database, s.gradeName, s.examName);
    // Tested before the workbook is made, so a class without marks gets a 404 page and not an
    // empty file.
    if (!statistics.marks().classes.contains(s.className))
        return refused(c, 404, QStringLiteral("没有成绩"), QStringLiteral("这个班级在这次考试中没有成绩。"));
    return download("application/vnd.openxmlformats-officedocument.spreadsheetml.sheet",
                    QStringLiteral("%1%2%3成绩统计.xlsx").arg(s.examName, s.gradeName, s.className),
                    [&](const QString& path) {
                        return Reports::WriteReportWorkbook(Reports::ClassSheets(statistics, s.className), path);
                    });
}

WebResponse Site::slipsDownload(Context& c, const Scope& s)
{
    Database& database = db();
    Reports::SlipRequest request;
    request.grade = s.gradeName;
    request.exam = s.examName;
    request.klass = s.className;
    // Slips go home with the students: ranks only where the school shows them to parents.
    request.levels = ParentAccess::ranks(database) == ParentAccess::Ranks::None;
    const Reports::ScoreSlips slips = Reports::ScoreSlips::Load(database, request);
    if (slips.slips.isEmpty())
        return refused(c, 404, QStringLiteral("没有成绩"), QStringLiteral("这个班级在这次考试中没有成绩。"));
    // One PDF is painted at a time. The lock is taken after the database work, so that part can
    // run side by side, and is held until download() has read the file back.
    QMutexLocker paint(&m_paintMutex);
    return download("application/pdf", QStringLiteral("%1%2%3成绩条.pdf").arg(s.examName, s.gradeName, s.className),
                    [&](const QString& path) { return SlipRenderer(slips).writePdf(path); });
}
