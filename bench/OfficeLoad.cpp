// SPDX-License-Identifier: GPL-3.0-or-later
// veltrane-officeload: an office of many computers on one database at once. Each client process
// does an office's mix of actions, one after the other, as veltrane-admin does them (in the
// process, without starting the tool): imports of a grade's marks into one exam, the analyses of
// a student's total and of a class's subject, the statistics of a grade, the record of changes of
// the exam. The clients start together (each waits until every one is ready). It prints how many
// actions failed, with what, and each kind's median and 95th percentile, and beside them the
// same kinds run alone on the quiet database.
//
//   veltrane-officeload LOCATION [--clients N] [--rounds N] [--folder DIR]
//
// LOCATION holds a school (the large demo school); the imports go into an exam of their own,
// made by the first of them. Every client is this program: "--client LOCATION PLAN INDEX GO".
// Not a test: no test asserts these timings (tests/core/services/tst_officeload counts failures).

#include "core/data/Database.h"
#include "core/db/DbError.h"
#include "tools/AdminTool.h"
#include "tools/ToolIo.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QMap>
#include <QProcess>
#include <QRandomGenerator>
#include <QTemporaryDir>
#include <QTextStream>
#include <QThread>

#include <algorithm>
#include <cstdio>

namespace {

const QString kExam = QStringLiteral("五十台电脑的联考");
const QStringList kKinds { QStringLiteral("import"), QStringLiteral("student-total"), QStringLiteral("class-subject"),
                           QStringLiteral("statistics"), QStringLiteral("record") };

// One action as veltrane-admin runs it; "ok" or "failed WORDS".
QString act(const QStringList& command)
{
    QString out;
    QString err;
    QTextStream o(&out);
    QTextStream e(&err);
    ToolIo io { &o, &e, [] { return false; }, [](const QString&) { return std::optional<QString>(); } };
    const int code = AdminTool::run(io, command);
    o.flush();
    e.flush();
    return code == 0 ? QStringLiteral("ok") : QStringLiteral("failed ") + err.simplified().left(300);
}

// The plan's lines of this client ("INDEX<TAB>KIND<TAB>ARGUMENTS…"), run in order once GO exists:
// one line "action KIND MS ok|failed WORDS" for each.
int client(const QString& plan, int index, const QString& go)
{
    QFile f(plan);
    if (!f.open(QIODevice::ReadOnly))
        return 2;
    QList<QStringList> actions;
    while (!f.atEnd()) {
        QStringList fields = QString::fromUtf8(f.readLine()).trimmed().split(QLatin1Char('\t'));
        if (fields.size() > 2 && fields.takeFirst().toInt() == index)
            actions << fields;
    }
    std::printf("ready\n");
    std::fflush(stdout);
    while (!QFile::exists(go))
        QThread::usleep(200);
    for (QStringList a : actions) {
        const QString kind = a.takeFirst();
        QElapsedTimer t;
        t.start();
        const QString outcome = act(a);
        std::printf("action %s %lld %s\n", qUtf8Printable(kind), t.elapsed(), qUtf8Printable(outcome));
        std::fflush(stdout);
    }
    return 0;
}

struct Names
{
    QStringList grades;
    QStringList classOfGrade; // a class of each grade
    QStringList studentOfGrade; // a 学号 of each grade
    QString subject;
};

Names namesOf(const QString& location)
{
    UseDatabase(DatabaseLocation::fromText(location));
    Names n;
    const auto grades = CurrentDb().query(QStringLiteral("SELECT ID, 年级名称 FROM tblYear ORDER BY ID"));
    for (int g = 0; g < grades->rowCount(); ++g) {
        n.grades << grades->textAt(g, 1);
        const auto s = CurrentDb().query(QStringLiteral("SELECT s.学号, c.班级名称 FROM tblStudent AS s JOIN tblClass "
                                                        "AS c ON c.ID = s.ClassID WHERE s.YearID = ? ORDER BY s.ID"),
                                         { grades->intAt(g, 0) });
        n.studentOfGrade << s->textAt(0, 0);
        n.classOfGrade << s->textAt(0, 1);
    }
    n.subject = CurrentDb().queryValue(QStringLiteral("SELECT 科目 FROM tblSubject ORDER BY ID")).toString();
    return n;
}

// A .csv of every student of grade `g` with a mark in each subject, as an office imports an exam.
QString importFile(const QString& folder, const QString& location, int g, quint32 seed)
{
    UseDatabase(DatabaseLocation::fromText(location));
    const auto subjects = CurrentDb().query(QStringLiteral("SELECT 科目 FROM tblSubject ORDER BY ID"));
    const auto students = CurrentDb().query(
        QStringLiteral("SELECT 学号, 名字 FROM tblStudent WHERE YearID = (SELECT ID FROM tblYear ORDER BY ID "
                       "LIMIT 1 OFFSET ?) ORDER BY ID"),
        { g });
    QString text = QStringLiteral("学号,名字");
    for (int s = 0; s < subjects->rowCount(); ++s)
        text += u',' + subjects->textAt(s, 0);
    text += u'\n';
    QRandomGenerator random(seed);
    for (int r = 0; r < students->rowCount(); ++r) {
        text += students->textAt(r, 0) + u',' + students->textAt(r, 1);
        for (int s = 0; s < subjects->rowCount(); ++s)
            text += u',' + QString::number(40 + random.bounded(61));
        text += u'\n';
    }
    const QString path = QStringLiteral("%1/grade%2-%3.csv").arg(folder).arg(g).arg(seed);
    QFile f(path);
    f.open(QIODevice::WriteOnly);
    f.write(text.toUtf8());
    return path;
}

// The command of an action of kind `kind` for client `c`; an import brings marks of its own
// (made from `seed`), so that every import changes the exam.
QStringList command(const QString& kind, const QString& location, const Names& n, const QString& folder, int c,
                    quint32 seed)
{
    const int g = c % n.grades.size();
    if (kind == QLatin1String("import"))
        return { QStringLiteral("import"),
                 QStringLiteral("marks"),
                 location,
                 importFile(folder, location, g, seed),
                 QStringLiteral("--exam"),
                 kExam,
                 QStringLiteral("--on-existing"),
                 QStringLiteral("replace"),
                 QStringLiteral("--create-missing") };
    if (kind == QLatin1String("student-total"))
        return { QStringLiteral("analyse"), QStringLiteral("student-total"), location, QStringLiteral("--student-no"),
                 n.studentOfGrade[g],       QStringLiteral("--exam"),        kExam };
    if (kind == QLatin1String("class-subject"))
        return { QStringLiteral("analyse"),
                 QStringLiteral("class-subject"),
                 location,
                 QStringLiteral("--grade"),
                 n.grades[g],
                 QStringLiteral("--class"),
                 n.classOfGrade[g],
                 QStringLiteral("--exam"),
                 kExam,
                 QStringLiteral("--subject"),
                 n.subject };
    if (kind == QLatin1String("statistics"))
        return { QStringLiteral("report"),
                 QStringLiteral("stats"),
                 location,
                 QStringLiteral("--exam"),
                 kExam,
                 QStringLiteral("--grade"),
                 n.grades[g] };
    return { QStringLiteral("log"), location, QStringLiteral("--exam"), kExam };
}

double percentile(QList<qint64> v, double p)
{
    if (v.isEmpty())
        return 0;
    std::sort(v.begin(), v.end());
    return double(v[qMin(v.size() - 1, int(p * double(v.size() - 1) + 0.5))]);
}

int driver(const QStringList& args)
{
    if (args.isEmpty()) {
        std::fprintf(stderr, "usage: veltrane-officeload LOCATION [--clients N] [--rounds N] [--folder DIR]\n");
        return 2;
    }
    const QString location = args[0];
    int clients = 50;
    int rounds = 5;
    QString folder = QDir::tempPath();
    for (int i = 1; i + 1 < args.size(); i += 2) {
        if (args[i] == QLatin1String("--clients"))
            clients = qBound(1, args[i + 1].toInt(), 500);
        else if (args[i] == QLatin1String("--rounds"))
            rounds = qBound(1, args[i + 1].toInt(), 100);
        else if (args[i] == QLatin1String("--folder"))
            folder = args[i + 1];
    }
    QTemporaryDir dir(folder + QStringLiteral("/veltrane-officeload-XXXXXX"));
    const Names names = namesOf(location);

    // Alone: the first import makes the exam; then each kind once more on the quiet database.
    QMap<QString, qint64> alone;
    for (int pass = 0; pass < 2; ++pass) {
        for (const QString& kind : kKinds) {
            QElapsedTimer t;
            t.start();
            const QStringList a = command(kind, location, names, dir.path(), 0, quint32(pass + 1));
            CloseDatabase();
            const QString outcome = act(a);
            if (outcome != QLatin1String("ok")) {
                std::fprintf(stderr, "%s alone: %s\n", qUtf8Printable(kind), qUtf8Printable(outcome));
                return 1;
            }
            alone[kind] = t.elapsed();
        }
    }

    const QString plan = dir.filePath(QStringLiteral("plan"));
    {
        QFile f(plan);
        f.open(QIODevice::WriteOnly);
        for (int c = 0; c < clients; ++c) {
            for (int r = 0; r < rounds; ++r) {
                const QString kind = kKinds[(c + r) % kKinds.size()];
                f.write((QString::number(c) + u'\t' + kind + u'\t'
                         + command(kind, location, names, dir.path(), c + r, quint32(100 * c + r + 10)).join(u'\t')
                         + u'\n')
                            .toUtf8());
            }
        }
    }
    CloseDatabase();
    const QString go = dir.filePath(QStringLiteral("go"));
    const QString self = QCoreApplication::applicationFilePath();
    QList<QProcess*> running;
    for (int c = 0; c < clients; ++c) {
        auto* p = new QProcess;
        p->start(self, { QStringLiteral("--client"), plan, QString::number(c), go });
        running << p;
    }
    for (QProcess* p : std::as_const(running)) {
        if (!p->waitForReadyRead(120000)) {
            std::fprintf(stderr, "a client did not start\n");
            return 1;
        }
    }
    QElapsedTimer all;
    all.start();
    QFile(go).open(QIODevice::WriteOnly);
    QMap<QString, QList<qint64>> times;
    QStringList failures;
    int actions = 0;
    for (QProcess* p : std::as_const(running)) {
        p->waitForFinished(-1);
        for (const QString& line : QString::fromUtf8(p->readAllStandardOutput()).split(u'\n')) {
            const QStringList parts = line.split(u' ');
            if (parts.value(0) != QLatin1String("action"))
                continue;
            ++actions;
            times[parts.value(1)] << parts.value(2).toLongLong();
            if (parts.value(3) != QLatin1String("ok"))
                failures << line;
        }
        delete p;
    }
    const qint64 wall = all.elapsed();
    std::printf("clients %d, rounds %d, actions %d, %lld ms in all\n", clients, rounds, actions, wall);
    std::printf("failed: %lld of %d\n", qint64(failures.size()), actions);
    QList<qint64> analyses;
    for (const QString& kind : kKinds) {
        const QList<qint64>& t = times.value(kind);
        std::printf("%s: alone %lld ms, median %.0f ms, p95 %.0f ms, max %.0f ms (%lld)\n", qUtf8Printable(kind),
                    alone.value(kind), percentile(t, 0.5), percentile(t, 0.95), percentile(t, 1.0), qint64(t.size()));
        if (kind == QLatin1String("student-total") || kind == QLatin1String("class-subject"))
            analyses << t;
    }
    std::printf("analyses: p95 %.0f ms\n", percentile(analyses, 0.95));
    std::printf("import: p95 %.0f ms, alone %lld ms\n", percentile(times.value(kKinds[0]), 0.95),
                alone.value(kKinds[0]));
    for (const QString& f : std::as_const(failures).mid(0, 20))
        std::printf("  %s\n", qUtf8Printable(f));
    return 0;
}

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    const QStringList args = app.arguments().mid(1);
    if (args.size() == 4 && args[0] == QLatin1String("--client"))
        return client(args[1], args[2].toInt(), args[3]);
    return driver(args);
}
