// SPDX-License-Identifier: GPL-3.0-or-later
#include "tests/support/ServiceRace.h"

#include <QFile>
#include <QProcess>
#include <QTemporaryDir>

#include <memory>
#include <vector>

namespace {

// Starts one process per call list, holds them at a shared barrier, collects what they print, and
// judges a pair of such runs. pump sorts a process's output into announced rounds and result
// lines. RaceWorkers calls it until every worker has announced the current round or a later one,
// or has ended, and only then creates that round's barrier file. OneSaveWinsEachRound works
// afterwards on two finished runs, comparing them line by line.
struct Worker
{
    // QProcess can be neither copied nor moved, so it is held by pointer to let a Worker move into
    // the vector.
    std::unique_ptr<QProcess> process;
    WorkerRun run;
    int waitingFor = -1; // the round it said it waits for
};

// Reads what the worker said so far; false once it has ended and said everything.
bool pump(Worker& w)
{
    QProcess& p = *w.process;
    // Waits only when no whole line is buffered, and for at most 100 ms at a time, so a silent
    // worker hands control back to the calling loop.
    if (!p.canReadLine() && p.state() != QProcess::NotRunning)
        p.waitForReadyRead(100);
    while (p.canReadLine()) {
        const QString line = QString::fromUtf8(p.readLine()).trimmed();
        if (line.startsWith(QLatin1String("ready ")))
            w.waitingFor = line.mid(6).toInt();
        else
            w.run.lines << line;
    }
    return p.state() != QProcess::NotRunning || p.bytesAvailable() > 0;
}

} // namespace

QList<WorkerRun> RaceWorkers(const QString& database, const QList<QStringList>& calls)
{
    // Beside no database: a server's has no folder.
    const QTemporaryDir barriers;
    if (!barriers.isValid())
        qFatal("no temporary folder for the barrier files");
    const QString barrier = barriers.filePath(QStringLiteral("go"));
    std::vector<Worker> workers;
    for (const QStringList& call : calls) {
        Worker w;
        w.process = std::make_unique<QProcess>();
        w.process->setProcessChannelMode(QProcess::ForwardedErrorChannel);
        w.process->start(QStringLiteral(VELTRANE_SERVICE_WORKER), QStringList { database, barrier } + call);
        workers.push_back(std::move(w));
    }
    QStringList made;
    for (int round = 0;; ++round) {
        bool anyWaits = false;
        for (Worker& w : workers) {
            bool alive = true;
            // A worker whose first call is in round 5 announces 5 at once, so in rounds 0 to 4
            // this loop passes it by and the others are not held up.
            while (alive && w.waitingFor < round)
                alive = pump(w);
            anyWaits = anyWaits || w.waitingFor >= round;
        }
        // A worker that ended keeps the last round it announced. With 20 calls each from round 0,
        // all stand at 19 when round reaches 20, so nobody waits and the loop ends.
        if (!anyWaits)
            break;
        const QString go = barrier + u'.' + QString::number(round);
        QFile file(go);
        if (!file.open(QIODevice::WriteOnly))
            qFatal("cannot make the barrier file %s", qPrintable(go));
        made << go;
    }
    QList<WorkerRun> runs;
    for (Worker& w : workers) {
        QProcess& p = *w.process;
        const bool ended = p.state() == QProcess::NotRunning || p.waitForFinished(120000);
        if (ended && p.error() != QProcess::FailedToStart && p.exitStatus() == QProcess::NormalExit)
            w.run.exitCode = p.exitCode();
        while (pump(w)) { }
        runs << w.run;
    }
    for (const QString& go : made)
        QFile::remove(go);
    return runs;
}

QString OneSaveWinsEachRound(const QList<WorkerRun>& runs, int rounds, int* conflicts)
{
    *conflicts = 0;
    if (runs.size() != 2 || runs[0].exitCode != 0 || runs[1].exitCode != 0 || runs[0].lines.size() != rounds
        || runs[1].lines.size() != rounds)
        return QStringLiteral("the workers did not finish: %1 / %2")
            .arg(runs.value(0).lines.join(u'|'), runs.value(1).lines.join(u'|'));
    for (int round = 0; round < rounds; ++round) {
        const QString a = runs[0].lines[round];
        const QString b = runs[1].lines[round];
        *conflicts += a.contains(QLatin1String("conflict")) + b.contains(QLatin1String("conflict"));
        const bool aSaved = a.contains(QLatin1String("saved"));
        const bool bSaved = b.contains(QLatin1String("saved"));
        // From "sheet saved 80" the section from index 2 on is "80", the mark read before saving.
        // Two saves that read 80 and 90 followed one another; two that both read 80 mean that one
        // wrote over the other unseen.
        if (aSaved && bSaved && a.section(u' ', 2) == b.section(u' ', 2))
            return QStringLiteral("round %1: both saved over %2").arg(round).arg(a.section(u' ', 2));
        if (!aSaved && !bSaved)
            return QStringLiteral("round %1: %2 / %3").arg(round).arg(a, b);
    }
    return {};
}
