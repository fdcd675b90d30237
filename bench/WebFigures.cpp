// SPDX-License-Identifier: GPL-3.0-or-later
// The figures of veltrane-web on the large school: the service runs as a process of its own on a
// copy of the school (four exams published to parents, ranks shown), and this process is its
// browsers over loopback, each request on a connection of its own. 200 parents log in with their
// codes at once, then load their child's page at once, a round cold and three warm; a teacher of
// one class (45 students × 9 subjects) opens and saves the class's sheet. The service's memory is
// its own high-water mark at the end.
#include "bench/BenchData.h"
#include "bench/Figures.h"
#include "core/data/Database.h"
#include "core/data/NameLists.h"
#include "core/reports/ExamOrder.h"
#include "core/services/ParentAccess.h"
#include "core/services/ParentCodes.h"
#include "core/services/TeacherService.h"
#include "core/services/UserService.h"

#include <QFile>
#include <QProcess>
#include <QRegularExpression>
#include <QUrl>

#include <algorithm>
#include <arpa/inet.h>
#include <latch>
#include <netinet/in.h>
#include <sys/socket.h>
#include <thread>
#include <unistd.h>

namespace Figures {

namespace {

struct Answer
{
    int status = 0;
    QByteArray head;
    QByteArray body;
    double ms = 0;
};

// One request on a connection of its own, read to its end.
Answer exchange(quint16 port, const QByteArray& request)
{
    Answer a;
    QElapsedTimer t;
    t.start();
    const int s = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in to {};
    to.sin_family = AF_INET;
    to.sin_port = htons(port);
    to.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    if (s < 0 || ::connect(s, reinterpret_cast<sockaddr*>(&to), sizeof to) != 0) {
        if (s >= 0)
            ::close(s);
        return a;
    }
    qsizetype sent = 0;
    while (sent < request.size()) {
        const ssize_t n = ::send(s, request.constData() + sent, size_t(request.size() - sent), MSG_NOSIGNAL);
        if (n <= 0)
            break;
        sent += n;
    }
    QByteArray got;
    char buffer[65536];
    for (ssize_t n; (n = ::recv(s, buffer, sizeof buffer, 0)) > 0;)
        got.append(buffer, n);
    ::close(s);
    a.ms = Ms(t);
    const qsizetype end = got.indexOf("\r\n\r\n");
    a.head = got.left(end);
    a.body = end < 0 ? QByteArray() : got.mid(end + 4);
    a.status = got.startsWith("HTTP/1.1 ") ? got.mid(9, 3).toInt() : 0;
    return a;
}

QByteArray request(const QByteArray& method, const QString& target, const QByteArray& cookies,
                   const QByteArray& body = {})
{
    QByteArray m = method + ' ' + target.toUtf8() + " HTTP/1.1\r\nHost: 127.0.0.1\r\nConnection: close\r\n";
    if (!cookies.isEmpty())
        m += "Cookie: " + cookies + "\r\n";
    if (method == "POST")
        m += "Content-Type: application/x-www-form-urlencoded\r\nContent-Length: " + QByteArray::number(body.size())
            + "\r\n";
    return m + "\r\n" + body;
}

// The cookies an answer sets, as the next request sends them back.
QByteArray cookiesOf(const Answer& a, QByteArray jar = {})
{
    static const QRegularExpression set(QStringLiteral("\r\nSet-Cookie: ([^=;]+)=([^;]*)"),
                                        QRegularExpression::CaseInsensitiveOption);
    for (auto it = set.globalMatch(QString::fromLatin1(a.head)); it.hasNext();) {
        const auto m = it.next();
        if (m.captured(2) != QLatin1String("gone"))
            jar += (jar.isEmpty() ? "" : "; ") + m.captured(1).toLatin1() + '=' + m.captured(2).toLatin1();
    }
    return jar;
}

QString inputOf(const QByteArray& page, const QString& name)
{
    const QRegularExpression re(QStringLiteral("name=\"%1\" value=\"([^\"]*)\"").arg(name));
    return re.match(QString::fromUtf8(page)).captured(1);
}

QByteArray form(const QList<QPair<QString, QString>>& fields)
{
    QByteArray body;
    for (const auto& f : fields)
        body
            += (body.isEmpty() ? "" : "&") + QUrl::toPercentEncoding(f.first) + '=' + QUrl::toPercentEncoding(f.second);
    return body;
}

// Logs in through a form page (GET `path`, then its POST with `fields` and the form's token);
// returns the login's cookies, empty when it failed.
QByteArray logIn(quint16 port, const QString& path, QList<QPair<QString, QString>> fields)
{
    const Answer page = exchange(port, request("GET", path, {}));
    const QByteArray jar = cookiesOf(page);
    fields.prepend({ QStringLiteral("csrf"), inputOf(page.body, QStringLiteral("csrf")) });
    const Answer done = exchange(port, request("POST", path, jar, form(fields)));
    return done.status == 303 ? cookiesOf(done) : QByteArray();
}

double percentile(QList<double> values, double p)
{
    if (values.isEmpty())
        return 0;
    std::sort(values.begin(), values.end());
    return values[std::min<qsizetype>(values.size() - 1, qsizetype(p * double(values.size())))];
}

// Every call of `work` (by index) at once, each on a thread of its own released together.
template <typename Work> void atOnce(int count, const Work& work)
{
    std::latch ready(count);
    std::vector<std::thread> threads;
    threads.reserve(size_t(count));
    for (int i = 0; i < count; ++i)
        threads.emplace_back([&, i] {
            ready.arrive_and_wait();
            work(i);
        });
    for (std::thread& t : threads)
        t.join();
}

void webService(const Args& a)
{
    const int parents = a.number(QStringLiteral("parents"), 200);
    const QString school = BenchData::WorkingCopy(a.database, a.scratch);
    UseDatabaseFile(school);
    Database& db = CurrentDb();
    const QDateTime now = QDateTime::currentDateTime();
    // Parents of students all over the school, the four latest exams published, ranks shown.
    QList<qint64> students;
    const auto rows = db.query(QStringLiteral("SELECT ID FROM tblStudent ORDER BY ID"));
    const int step = std::max(1, rows->rowCount() / parents);
    for (int i = 0; i < rows->rowCount() && students.size() < parents; i += step)
        students << rows->intAt(i, 0);
    const QList<ParentCodes::Issued> codes = ParentCodes::Issue(db, students, now);
    const QStringList exams = Reports::ExamsInOrder(db);
    for (const QString& exam : exams.mid(std::max<qsizetype>(0, exams.size() - 4)))
        ParentAccess::publish(db, *NameLists::keyOf(db, NameLists::List::ExamInfo, exam), now.addDays(-1));
    ParentAccess::setRanks(db, ParentAccess::Ranks::ClassAndGrade);
    // A teacher of every subject of the first class of the first grade.
    const auto first = db.query(QStringLiteral("SELECT y.年级名称, c.班级名称, s.YearID, s.ClassID FROM tblStudent s "
                                               "JOIN tblYear y ON y.ID = s.YearID JOIN tblClass c ON c.ID = s.ClassID "
                                               "ORDER BY s.YearID, s.ClassID LIMIT 1"));
    const QString password = QStringLiteral("bench-teacher-1");
    const ServiceResult teacher = UserService::add(db, QStringLiteral("bench老师"), password, UserService::Teacher);
    if (!teacher.ok())
        Fail(teacher.message());
    for (const QString& subject : NameLists::names(db, NameLists::List::Subject))
        TeacherService::add(db, teacher.key(), first->textAt(0, 0), first->textAt(0, 1), subject);
    const qint64 latest = *NameLists::keyOf(db, NameLists::List::ExamInfo, exams.last());
    const QString sheet = QStringLiteral("/sheet?grade=%1&class=%2&exam=%3")
                              .arg(first->intAt(0, 2))
                              .arg(first->intAt(0, 3))
                              .arg(latest);
    CloseDatabase();

    QProcess service;
    service.start(a.binFolder + QStringLiteral("/veltrane-web"),
                  { QStringLiteral("--database"), school, QStringLiteral("--listen"), QStringLiteral("127.0.0.1:0"),
                    QStringLiteral("--settings"), QStringLiteral("/dev/null") });
    if (!service.waitForReadyRead(30000))
        Fail(QStringLiteral("veltrane-web did not start: %1").arg(QString::fromUtf8(service.readAllStandardError())));
    const QRegularExpressionMatch listening = QRegularExpression(QStringLiteral("listening on [0-9.]+:([0-9]+)"))
                                                  .match(QString::fromUtf8(service.readLine()));
    if (!listening.hasMatch())
        Fail(QStringLiteral("veltrane-web said no port"));
    const quint16 port = quint16(listening.captured(1).toUInt());

    // The codes typed at once: each is a hash of 19 MiB, two at a time.
    QList<QByteArray> sessions(codes.size());
    QList<double> codeTimes(codes.size());
    atOnce(int(codes.size()), [&](int i) {
        QElapsedTimer t;
        t.start();
        sessions[i] = logIn(port, QStringLiteral("/parent"), { { QStringLiteral("code"), codes[i].code } });
        codeTimes[i] = Ms(t);
    });
    if (sessions.contains(QByteArray()))
        Fail(QStringLiteral("a parent's code was refused"));
    Report(QStringLiteral("codes-last"), *std::max_element(codeTimes.begin(), codeTimes.end()));

    int failed = 0;
    QList<double> warm;
    for (int round = 0; round < 4; ++round) {
        QList<double> times(sessions.size());
        QList<int> ok(sessions.size());
        atOnce(int(sessions.size()), [&](int i) {
            const Answer r = exchange(port, request("GET", QStringLiteral("/student"), sessions[i]));
            times[i] = r.ms;
            ok[i] = r.status == 200 && r.body.contains("年级名次");
        });
        failed += int(ok.count(0));
        if (round == 0)
            Report(QStringLiteral("parents-cold-p95"), percentile(times, 0.95));
        else
            warm << times;
    }
    Report(QStringLiteral("parents-p95"), percentile(warm, 0.95));
    Report(QStringLiteral("parents-max"), percentile(warm, 1.0));
    Report(QStringLiteral("parents-failed"), failed);

    const QByteArray teacherJar
        = logIn(port, QStringLiteral("/login"),
                { { QStringLiteral("user"), QStringLiteral("bench老师") }, { QStringLiteral("password"), password } });
    if (teacherJar.isEmpty())
        Fail(QStringLiteral("the teacher's login was refused"));
    const Answer shown = exchange(port, request("GET", sheet, teacherJar));
    static const QRegularExpression cell(
        QStringLiteral("<input (?:type=\"hidden\" )?name=\"([^\"]+)\" value=\"([^\"]*)\""));
    QList<QPair<QString, QString>> fields;
    int cells = 0;
    for (auto it = cell.globalMatch(QString::fromUtf8(shown.body)); it.hasNext();) {
        const auto m = it.next();
        QString value = m.captured(2);
        if (m.captured(1).startsWith(QLatin1String("m_"))) {
            value = value == QLatin1String("77") ? QStringLiteral("78") : QStringLiteral("77");
            ++cells;
        }
        fields << qMakePair(m.captured(1), value);
    }
    if (shown.status != 200 || cells != 45 * 9)
        Fail(QStringLiteral("the teacher's sheet has %1 cells, not 405").arg(cells));
    Report(QStringLiteral("sheet-shown"), shown.ms);
    const Answer saved = exchange(port, request("POST", QStringLiteral("/sheet"), teacherJar, form(fields)));
    if (saved.status != 303)
        Fail(QStringLiteral("the teacher's sheet was not saved: %1").arg(saved.status));
    Report(QStringLiteral("sheet-saved"), saved.ms);

    QFile status(QStringLiteral("/proc/%1/status").arg(service.processId()));
    ReportPeak(status.open(QIODevice::ReadOnly) ? PeakKbOf(status.readAll()) : 0);
    service.terminate();
    if (!service.waitForFinished(10000))
        service.kill();
}

} // namespace

QList<Figure> webFigures()
{
    return { { QStringLiteral("web-service"), false, webService } };
}

} // namespace Figures
