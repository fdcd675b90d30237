// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QList>
#include <QString>
#include <QStringList>

// Several office computers at once: one veltrane-service-worker process per call list, all on
// one database (a file, or a server's: `database` is a location's text). Their calls go in rounds: round R starts once
// every worker with a call in that round waits for it, so that those calls really meet.
struct WorkerRun
{
    int exitCode = -1; // -1: crashed or did not finish
    QStringList lines; // one per call (ok … / refused … / mark … / error …)
};

// Each entry of `calls` is a worker's arguments after the database and the barrier file
// ("--times", "20", "add-name", "class", "班%1"; "--from", "5" makes its first call meet
// round 5). Returns the workers' runs in that order.
QList<WorkerRun> RaceWorkers(const QString& database, const QList<QStringList>& calls);

// Two workers' runs of `rounds` sheet saves of one cell ("sheet saved|conflict|refused LOADED"):
// in each round one save wrote, and both only when the second read the mark the first wrote.
// Returns an empty text, or what broke; `conflicts` counts the saves shown a conflict.
QString OneSaveWinsEachRound(const QList<WorkerRun>& runs, int rounds, int* conflicts);
