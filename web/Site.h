// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "core/db/DatabaseLocation.h"
#include "web/http/HttpServer.h"
#include "web/http/RateLimiter.h"
#include "web/http/SessionStore.h"

#include <QDateTime>
#include <QHash>
#include <QMutex>
#include <QSemaphore>

#include <functional>
#include <memory>

class Database;
class MarkSheet;
namespace Reports {
class GradeResults;
}

struct SiteOptions
{
    DatabaseLocation database;
    std::function<QDateTime()> now = [] { return QDateTime::currentDateTime(); };
    // A login ends after this long without a request.
    qint64 idleSeconds = 30 * 60;
    int sessions = 20000;
    // Password and code hashes made at once (each takes its memory: 64 MiB for a password).
    int hashesAtOnce = 2;
};

// The pages of veltrane-web: teachers' logins, their classes, the mark sheet, the statistics,
// 一分一段表, the paper analysis and the trends with their downloads, and the parents' page of
// one student. Every page asks core for its figures and rules; every write goes through the
// marks path with the user and the source 网页. Called by the server's workers, each with a
// connection of its own to the database.
class Site : public RequestHandler
{
public:
    explicit Site(SiteOptions options);
    ~Site() override;

    WebResponse handle(const WebRequest& request) override;

    // How many a limit allows, and in how many seconds: failed logins per account and per
    // address, codes tried per address.
    static constexpr int kFailuresPerAccount = 5;
    static constexpr int kFailuresPerAddress = 20;
    static constexpr qint64 kLoginWindow = 15 * 60;
    static constexpr int kCodesPerAddress = 10;
    static constexpr qint64 kCodeWindow = 60 * 60;

    // The class (and exam) a teacher's page is of, checked against the teacher's rights.
    struct Scope
    {
        qint64 grade = 0;
        qint64 klass = 0;
        qint64 exam = 0;
        QString gradeName;
        QString className;
        QString examName;
    };

private:
    struct Context
    {
        const WebRequest& request;
        QDateTime now;
        QByteArray sessionId;
        std::optional<SessionStore::Session> session;
    };

    Database& db();
    WebResponse dispatch(Context& c);
    WebResponse teacherRoute(Context& c);

    // Pages and forms of everyone.
    WebResponse home(Context& c);
    // A form before any login, with its form cookie; `form` has {csrf} where its token goes.
    WebResponse formPage(Context& c, const QString& title, const QString& problem, int status, const QString& form);
    WebResponse loginForm(Context& c, const QString& problem = {}, int status = 200);
    WebResponse logIn(Context& c);
    WebResponse logOut(Context& c);
    WebResponse codeForm(Context& c, const QString& problem = {}, int status = 200);
    WebResponse enterCode(Context& c);
    WebResponse studentPage(Context& c);
    WebResponse staticFile(const QString& path);
    WebResponse refused(Context& c, int status, const QString& title, const QString& text);

    // A teacher's.
    WebResponse classesPage(Context& c);
    WebResponse sheetPage(Context& c, const Scope& s);
    WebResponse saveSheet(Context& c, const Scope& s);
    WebResponse classPage(Context& c, const Scope& s);
    WebResponse paperPage(Context& c, const Scope& s, bool workbook);
    WebResponse trendPage(Context& c, const Scope& s, bool workbook);
    WebResponse statisticsDownload(Context& c, const Scope& s);
    WebResponse slipsDownload(Context& c, const Scope& s);

    // The sheet as a page: the cells' texts typed (or the marks), problems and conflicts by cell.
    struct SheetView;
    QString sheetHtml(Context& c, const MarkSheet& sheet, qint64 grade, qint64 klass, const SheetView& view);

    // A login form's cookie and token (before any login).
    QByteArray formCookie(Context& c, QList<QByteArray>* setCookies);
    bool formTokenHolds(Context& c) const;
    bool sessionTokenHolds(Context& c) const;

    std::shared_ptr<const Reports::GradeResults> gradeResults(const QString& grade, const QString& exam);

    SiteOptions m_options;
    SessionStore m_sessions;
    RateLimiter m_accountFailures;
    RateLimiter m_addressFailures;
    RateLimiter m_codeFailures;
    QSemaphore m_hashing;
    QMutex m_dbMutex;
    QHash<Qt::HANDLE, std::shared_ptr<Database>> m_connections;
    QMutex m_cacheMutex;
    struct CachedResults;
    QHash<QString, std::shared_ptr<CachedResults>> m_results;
    QMutex m_paintMutex;
};
