// SPDX-License-Identifier: GPL-3.0-or-later
#include "bench/BenchDriver.h"

#include "bench/BenchData.h"
#include "bench/ChildProcess.h"
#include "core/data/Database.h"
#include "core/db/DbError.h"

#include <QCoreApplication>
#include <QDate>
#include <QDir>
#include <QFile>
#include <QLocale>
#include <QMap>
#include <QSysInfo>

// The version of the engine the figures ran on, for the table's heading: the one place outside the
// engine that names the library, to report it.
#include <sqlite3.h>

#include <algorithm>
#include <cstdio>
#include <functional>
#include <optional>
#include <unistd.h>

namespace BenchDriver {

namespace {

// One figure run `runs` times on one school; the values of all runs by key.
struct Job
{
    // The name that --only and --list use and by which a Row finds its values. The prefix
    // "server-" has a meaning in run(): such a job gets the throwaway server's database and is
    // left out with --no-server.
    QString id;
    // What the child process is asked to measure. Several jobs can share one figure and differ in
    // options or school, as "rebuild", "perrow" and "rebuild-medium" do.
    QString figure;
    QStringList options;
    // First one of the words large, medium, papers or district; run() puts the path of that school
    // in its place, and for a server job the server's address after that.
    QString database;
    int runs = 1;
    // Set for figures that open windows: their child runs on Qt's offscreen platform, so no
    // display is needed.
    bool windows = false;

    // One number per run under each key the child reports, so a job of five runs ends with lists
    // of five.
    QMap<QString, QList<double>> values;
    // The highest peak of the job's successful runs, not their median.
    long peakKb = 0;
    // Empty as long as nothing went wrong. A text here counts as one failure in the exit code and
    // is printed below the table.
    QString failure;
};

// The summary of one key of one job. The numbers keep the unit the child reported, which
// duration() takes as milliseconds.
struct Stats
{
    double median = 0;
    double min = 0;
    double max = 0;
    int runs = 0;
};

// No values gives nullopt rather than zeros, so that the table can tell a figure that did not run
// from a very fast one.
std::optional<Stats> statsOf(const QList<double>& values)
{
    if (values.isEmpty())
        return std::nullopt;
    // Sorting works on a copy, as the caller's list is in the order of the runs.
    QList<double> v = values;
    std::sort(v.begin(), v.end());
    const qsizetype n = v.size();
    // An odd count has a middle value: 5, 1, 9 sorted is 1, 5, 9 and gives 5. With an even count
    // the two middle ones are averaged: 1, 2, 4, 9 gives (2 + 4) / 2 = 3.
    const double median = n % 2 ? v[n / 2] : (v[n / 2 - 1] + v[n / 2]) / 2;
    return Stats { median, v.front(), v.back(), int(n) };
}

QString duration(double ms)
{
    if (ms < 10)
        return QString::number(ms, 'f', 2) + QStringLiteral(" ms");
    if (ms < 1000)
        return QString::number(ms, 'f', 1) + QStringLiteral(" ms");
    if (ms < 100000)
        return QString::number(ms / 1000, 'f', 2) + QStringLiteral(" s");
    return QString::number(ms / 1000, 'f', 1) + QStringLiteral(" s");
}

// Zero stands for a peak that was not measured and prints as a dash. The division is by 1024, as
// in the check against a target: 307200 KB gives "300 MB".
QString megabytes(long kb)
{
    return kb > 0 ? QString::number(double(kb) / 1024.0, 'f', 0) + QStringLiteral(" MB") : QStringLiteral("—");
}

// A line of the table: one value of one job, or the ratio of two medians.
struct Row
{
    // Printed as it stands. Leading spaces and "…" mark a line that belongs to the one above it.
    QString label;
    // The id of a Job. An empty one makes the row a heading, which shows its label and nothing
    // else.
    QString job;
    // The key under which the child printed the value. It has to match the child's word exactly;
    // with another spelling the row finds no values and says "not run".
    QString key;
    // Only the text for the table. The verdict comes from `met`, so a changed limit has to be
    // changed in both places.
    QString target;
    // Whether the median (or the ratio) meets the target, given the job's peak memory in MB.
    std::function<bool(double value, double peakMb)> met;
    // A ratio row: the median of `job`/`key` divided by that of `overJob`/`overKey`.
    QString overJob;
    // May be a key of the same job: the cost of the record of changes is "logged" over "plain"
    // within one job.
    QString overKey;
};

// One run of the benchmark from its arguments to its table. The constructor reads the options;
// run() plans the jobs, makes the schools they need, plans the table's rows, runs the jobs as
// child processes one after another and prints the table. Jobs and rows are two separate lists
// tied together only by job id and key, so a new figure usually needs an entry in both.
class Driver
{
public:
    // Reading stops at nothing: an argument that is not understood sets m_usage, and run() answers
    // with the usage text before doing any work.
    explicit Driver(const QStringList& args)
    {
        for (int i = 0; i < args.size(); ++i) {
            const QString& a = args[i];
            // Empty after the last argument, so an option with its value missing fails its own
            // condition and ends in the usage text. The same happens to "--runs 0", as the number
            // has to be above zero. Where the value is taken, ++i steps over it so that it is not
            // read as an option.
            const QString next = i + 1 < args.size() ? args[i + 1] : QString();
            if (a == QLatin1String("--quick"))
                m_quick = true;
            else if (a == QLatin1String("--list"))
                m_list = true;
            else if (a == QLatin1String("--runs") && next.toInt() > 0)
                m_runs = args[++i].toInt();
            else if (a == QLatin1String("--seed") && !next.isEmpty())
                m_seed = args[++i].toULongLong();
            else if (a == QLatin1String("--only") && !next.isEmpty())
                m_only = args[++i].split(QLatin1Char(','));
            else if (a == QLatin1String("--record-window-marks") && next.toInt() > 0)
                m_windowMarks = args[++i].toInt();
            else if (a == QLatin1String("--no-server"))
                m_server = false;
            else if (a == QLatin1String("--district"))
                m_district = true;
            else
                m_usage = true;
        }
    }

    // Returns the exit code of the process: 2 for arguments not understood, 1 when the schools
    // could not be made or a job failed, otherwise 0. A missed target does not change the code; it
    // shows only in the table.
    int run()
    {
        if (m_usage) {
            std::fprintf(stderr,
                         "usage: veltrane-bench [--quick] [--runs N] [--seed N] [--only JOB,JOB] [--list] "
                         "[--record-window-marks N] [--no-server] [--district]\n");
            return 2;
        }
        // The two plans exclude each other: with --district the standard jobs are not planned, so
        // --only and --list then know the district ids alone.
        if (m_district)
            planDistrict();
        else
            plan(QStringLiteral("large"), QStringLiteral("medium"));
        // Listing comes before the schools are made, so it costs nothing even with an empty cache.
        // It shows the ids of the plan chosen above, including the server's.
        if (m_list) {
            for (const Job& j : std::as_const(m_jobs))
                std::printf("%s\n", qPrintable(j.id));
            return 0;
        }
        try {
            // These two are made in each run that gets here, whatever --only asks for: the large
            // one is needed below for the count of marks. Papers and the district school are made
            // on demand, as they take longer.
            const QString large = BenchData::School(DemoSchool::Scale::Large, m_seed);
            const QString medium = BenchData::School(DemoSchool::Scale::Medium, m_seed);
            // The school with papers is made only for a run that has one of its figures.
            const bool papers = std::any_of(m_jobs.begin(), m_jobs.end(), [this](const Job& j) {
                // The comparison is with the word from plan(), so this check has to come before
                // the loop that replaces the words by paths.
                return j.database == QLatin1String("papers") && (m_only.isEmpty() || m_only.contains(j.id));
            });
            const QString withPapers = papers ? BenchData::PaperSchool(m_seed) : QString();
            const QString district = m_district ? BenchData::School(DemoSchool::Scale::District, m_seed) : QString();
            // Puts the path in place of the word. Anything that is not one of the three other
            // words becomes the large school, so a mistyped word in a plan would quietly measure
            // that one.
            for (Job& j : m_jobs)
                j.database = j.database == QLatin1String("medium") ? medium
                    : j.database == QLatin1String("papers")        ? withPapers
                    : j.database == QLatin1String("district")      ? district
                                                                   : large;
            // Counted before the rows are planned, because planRows() writes the number into a
            // label.
            m_marks = marksOf(large);
            if (m_district) {
                // The district rows depend on which jobs exist, so they are planned after the
                // jobs.
                planDistrictRows();
            } else {
                planRows();
                planPaperRows();
            }
        } catch (const DbError& e) {
            // A DbError from making or counting a school ends the run here, before any job has
            // started.
            std::fprintf(stderr, "cannot make the benchmark's schools: %s\n", qPrintable(e.message()));
            return 1;
        }
        // The folder handed to every child as --scratch, for the files it writes. It lies beside
        // the cached schools, so those themselves stay as they were made.
        const QString scratch = BenchData::CacheFolder() + QStringLiteral("/work");
        QDir().mkpath(scratch);

        // The server's jobs run on a throwaway server of this run, on a copy of the large school
        // that the first of them makes.
        const QString serverInfo = scratch + QStringLiteral("/server.info");
        bool serverUp = false;
        if (m_server && wantsServer()) {
            // The script gets the path of the info file along with its action and leaves the
            // address for administration in the file's first line; "stop" gets the same path at
            // the end.
            serverUp = serverScript(QStringLiteral("start"), serverInfo);
            QFile info(serverInfo);
            // Without a readable file the address stays empty. trimmed() takes off the line break
            // that readLine() keeps.
            const QString admin
                = info.open(QIODevice::ReadOnly) ? QString::fromUtf8(info.readLine()).trimmed() : QString();
            // Only the database's name inside the address changes: ":///postgres?" becomes
            // ":///bench_large?", and the connection options after the question mark stay. The
            // replacement looks for exactly this text, so it depends on the form in which the
            // script writes the address.
            const QString school
                = QString(admin).replace(QStringLiteral(":///postgres?"), QStringLiteral(":///bench_large?"));
            for (Job& j : m_jobs) {
                if (!j.id.startsWith(QLatin1String("server-")))
                    continue;
                if (!serverUp) {
                    // The jobs are marked rather than dropped, so that each one shows as failed
                    // and the exit code tells of it.
                    j.failure = QStringLiteral("the throwaway server did not start (tests/support/pg-server)");
                    continue;
                }
                // --source takes j.database while it is still the path of the school's file;
                // further down the same field becomes the server's address. The two steps must
                // keep this order.
                j.options += { QStringLiteral("--admin"),         admin,
                               QStringLiteral("--database-name"), QStringLiteral("bench_large"),
                               QStringLiteral("--source"),        j.database };
                // This figure gets a database of its own name, so its writing stays out of the
                // large school that other server jobs measure. The name in the options and the one
                // in the address below have to agree.
                if (j.id == QLatin1String("server-newcomers"))
                    j.options.replace(j.options.indexOf(QStringLiteral("bench_large")), QStringLiteral("bench_busy"));
                // The district school's figures on a copy of its own.
                if (j.id.startsWith(QLatin1String("server-district-")))
                    j.options.replace(j.options.indexOf(QStringLiteral("bench_large")),
                                      QStringLiteral("bench_district"));
                // The third case, bench_large, is for all server jobs that are neither the
                // newcomers nor the district's; "server-large-…" jobs belong there too.
                j.database = j.id == QLatin1String("server-newcomers")
                    ? QString(admin).replace(QStringLiteral(":///postgres?"), QStringLiteral(":///bench_busy?"))
                    : j.id.startsWith(QLatin1String("server-district-"))
                    ? QString(admin).replace(QStringLiteral(":///postgres?"), QStringLiteral(":///bench_district?"))
                    : school;
            }
        }

        int failures = 0;
        // The jobs run in the order they were planned, one at a time, so that they do not take
        // processor time from each other. The server's jobs rely on this order, as the copies come
        // first among them.
        for (Job& j : m_jobs) {
            if (!m_only.isEmpty() && !m_only.contains(j.id))
                continue;
            // With --no-server these jobs are passed over without counting as failures. When the
            // server was wanted and did not start, each of them counts as one.
            if (j.id.startsWith(QLatin1String("server-")) && (!m_server || !j.failure.isEmpty())) {
                failures += j.failure.isEmpty() ? 0 : 1;
                continue;
            }
            runJob(j, scratch);
            failures += j.failure.isEmpty() ? 0 : 1;
        }
        // After the last job, whether the jobs succeeded or not. A server that did not start is
        // not stopped.
        if (serverUp)
            serverScript(QStringLiteral("stop"), serverInfo);
        printTable();
        return failures ? 1 : 0;
    }

private:
    // The standard jobs. Both parameters are the words for the schools, not paths. The order here
    // is the order of running, and an id given here is what planRows() and --only look for.
    void plan(const QString& large, const QString& medium)
    {
        // The base number of runs; the jobs below vary it by their cost. With the default of 5,
        // the slow ones written as max(1, n - 2) run 3 times and the quick starts written as n + 2
        // run 7 times. The max keeps a job at one run for --runs 1 or 2.
        const int n = m_runs;
        auto job = [this](QString id, QString figure, QStringList options, QString db, int runs, bool windows) {
            Job j;
            j.id = std::move(id);
            j.figure = std::move(figure);
            j.options = std::move(options);
            j.database = std::move(db);
            j.runs = runs;
            j.windows = windows;
            m_jobs.push_back(std::move(j));
        };
        // The same figure "rebuild" measures both ways; these options choose between the algorithm
        // over whole sets and the one that goes row by row.
        const QStringList setBased { QStringLiteral("--method"), QStringLiteral("setbased") };
        const QStringList perRow { QStringLiteral("--method"), QStringLiteral("perrow") };
        job(QStringLiteral("rebuild"), QStringLiteral("rebuild"), setBased, large, n, false);
        job(QStringLiteral("floor"), QStringLiteral("sqlite-floor"), {}, large, n, false);
        // Minutes on the large school: once, and not at all with --quick.
        if (!m_quick)
            job(QStringLiteral("perrow"), QStringLiteral("rebuild"), perRow, large, 1, false);
        job(QStringLiteral("refresh"), QStringLiteral("refresh"), {}, large, n, false);
        job(QStringLiteral("rebuild-medium"), QStringLiteral("rebuild"), setBased, medium, n, false);
        // A tenth of the marks makes the slow algorithm bearable, so this job stays even with
        // --quick and the table still has a ratio of the two methods.
        job(QStringLiteral("perrow-medium"), QStringLiteral("rebuild"), perRow, medium, 1, false);
        job(QStringLiteral("score-entry"), QStringLiteral("score-entry"), {}, large, n, true);
        job(QStringLiteral("fetch"), QStringLiteral("fetch"), {}, large, n, false);
        job(QStringLiteral("marklist"), QStringLiteral("marklist"), {}, large, n, false);
        job(QStringLiteral("filter-box"), QStringLiteral("filter-box"), {}, large, n, true);
        job(QStringLiteral("text-filter"), QStringLiteral("text-filter"), {}, large, n, false);
        // Each window gets a job for opening on unchanged data and, apart from frmViewExam, a
        // second one that changes a mark first. planRows() leaves out the same window, so the two
        // conditions belong together.
        for (const char* w : { "frmViewExam", "frmViewBjZf", "frmViewBjPM", "frmViewBjhz" }) {
            job(QStringLiteral("press-") + QLatin1String(w), QStringLiteral("press"),
                { QStringLiteral("--window"), QLatin1String(w) }, large, n, true);
            if (qstrcmp(w, "frmViewExam") != 0)
                job(QStringLiteral("changed-") + QLatin1String(w), QStringLiteral("press"),
                    { QStringLiteral("--window"), QLatin1String(w), QStringLiteral("--changed-mark"),
                      QStringLiteral("yes") },
                    large, n, true);
        }
        job(QStringLiteral("export"), QStringLiteral("export"), {}, large, n, false);
        // The number of marks is fixed at 1,000 here, as the row's label and its target of 2 s
        // speak of that number. The job for the window below takes its number from the command
        // line.
        job(QStringLiteral("record"), QStringLiteral("record"), { QStringLiteral("--marks"), QStringLiteral("1000") },
            large, std::max(1, n - 2), false);
        job(QStringLiteral("record-window"), QStringLiteral("record-window"),
            { QStringLiteral("--marks"), QString::number(m_windowMarks) }, large, std::max(1, n - 2), true);
        // Short figures vary more from run to run, so they get two runs more.
        job(QStringLiteral("login"), QStringLiteral("login"), {}, large, n + 2, false);
        job(QStringLiteral("startup"), QStringLiteral("startup"), {}, large, n + 2, false);
        job(QStringLiteral("tool"), QStringLiteral("tool-commands"), {}, large, n, false);
        // Four jobs come out of the two loops: read-marks-xlsx, read-marks-csv, read-students-xlsx
        // and read-students-csv. The rows name them in full, so a change to the pattern of the id
        // has to be repeated there.
        for (const char* content : { "marks", "students" }) {
            for (const char* format : { "xlsx", "csv" })
                job(QStringLiteral("read-%1-%2").arg(QLatin1String(content), QLatin1String(format)),
                    QStringLiteral("read-sheet"),
                    { QStringLiteral("--content"), QLatin1String(content), QStringLiteral("--format"),
                      QLatin1String(format) },
                    large, n, false);
        }
        job(QStringLiteral("openpyxl-floor"), QStringLiteral("openpyxl-floor"), {}, large, n, false);
        // For these, the id and the figure's name are the same word.
        for (const char* report : { "statistics", "segments", "trend" })
            job(QStringLiteral("report-") + QLatin1String(report), QStringLiteral("report-") + QLatin1String(report),
                {}, large, n, true);
        job(QStringLiteral("report-slips"), QStringLiteral("report-slips"), {}, large, std::max(1, n - 2), true);
        // The same four combinations as the reading jobs, this time with the checking and writing
        // of the rows included, which is why the table shows reading as a part of the import.
        for (const char* content : { "marks", "students" }) {
            for (const char* format : { "xlsx", "csv" })
                job(QStringLiteral("import-%1-%2").arg(QLatin1String(content), QLatin1String(format)),
                    QStringLiteral("import-sheet"),
                    { QStringLiteral("--content"), QLatin1String(content), QStringLiteral("--format"),
                      QLatin1String(format) },
                    large, n, false);
        }
        job(QStringLiteral("import-floor"), QStringLiteral("import-floor"), {}, large, n, false);
        // Papers of questions, on the large school with papers for its four latest exams.
        const QString papers = QStringLiteral("papers");
        // These three use the school with papers; run() generates it only because a selected job
        // carries this word.
        job(QStringLiteral("report-papers"), QStringLiteral("report-papers"), {}, papers, n, true);
        job(QStringLiteral("import-items"), QStringLiteral("import-items"), {}, papers, std::max(1, n - 2), false);
        job(QStringLiteral("import-items-floor"), QStringLiteral("import-items-floor"), {}, papers, std::max(1, n - 2),
            false);
        // The record's cost: each way of recording, with and without it in turns.
        for (const char* way : { "single", "batch" })
            job(QStringLiteral("marklog-%1").arg(QLatin1String(way)), QStringLiteral("mark-log"),
                { QStringLiteral("--way"), QLatin1String(way) }, large,
                qstrcmp(way, "single") == 0 ? std::max(1, n - 2) : n, false);

        // veltrane-web on the large school's file.
        job(QStringLiteral("web"), QStringLiteral("web-service"), {}, large, std::max(1, n - 2), false);

        // On a database server: the copy first, as the others work on the school it leaves; the
        // marks recorded last, as they make one exam's working rows out of date.
        job(QStringLiteral("server-copy"), QStringLiteral("copy-to-server"), {}, large, std::max(1, n - 2), false);
        // The figure and its options are those of the "rebuild" job. What makes it a server job is
        // the prefix of its id, from which run() gives it another database and the options for the
        // server.
        job(QStringLiteral("server-rebuild"), QStringLiteral("rebuild"), setBased, large, n, false);
        job(QStringLiteral("server-floor"), QStringLiteral("psql-floor"), {}, large, n, false);
        job(QStringLiteral("server-score-entry"), QStringLiteral("score-entry"), {}, large, n, true);
        job(QStringLiteral("server-fetch"), QStringLiteral("fetch"), {}, large, n, false);
        job(QStringLiteral("server-marklist"), QStringLiteral("marklist"), {}, large, n, false);
        for (const char* w : { "frmViewExam", "frmViewBjZf", "frmViewBjPM", "frmViewBjhz" })
            job(QStringLiteral("server-press-") + QLatin1String(w), QStringLiteral("press"),
                { QStringLiteral("--window"), QLatin1String(w) }, large, n, true);
        // As on the file, 1,000 marks. It stands after the server's reading and window jobs so
        // that those still find the working tables up to date.
        job(QStringLiteral("server-record"), QStringLiteral("record"),
            { QStringLiteral("--marks"), QStringLiteral("1000") }, large, std::max(1, n - 2), false);
        // The record written by the server's own trigger, for the thousands of marks of an import.
        job(QStringLiteral("server-import-marks-csv"), QStringLiteral("import-sheet"),
            { QStringLiteral("--content"), QStringLiteral("marks"), QStringLiteral("--format"), QStringLiteral("csv") },
            large, n, false);
        job(QStringLiteral("server-newcomers"), QStringLiteral("newcomers"), {}, large, std::max(1, n - 2), false);
        // Last: its imports add an exam of their own to the school.
        job(QStringLiteral("server-office"), QStringLiteral("office-load"), {}, large, 1, false);
    }

    // The figures that the district school's targets name, each on the large school and on the
    // district school ("large-…" and "district-…"), so that the growth from one to the other is
    // measured in the same run; on the server after a copy of each.
    struct DistrictFigure
    {
        // Without a school in front: planDistrict() adds "large-" or "district-", and for the
        // server "server-large-" or "server-district-". planDistrictRows() builds the same names
        // again to find the jobs.
        QString id;
        QString figure;
        QStringList options;
        bool windows;
        // Whether the figure is measured on the server too. The file's jobs are planned in either
        // case.
        bool onServer;
    };
    // Twelve figures: four windows opened, three of them again after a changed mark, three
    // reports, the import and its floor. Five of them, the four plain openings and the import,
    // also run on the server.
    static QList<DistrictFigure> districtFigures()
    {
        QList<DistrictFigure> out;
        for (const char* w : { "frmViewExam", "frmViewBjZf", "frmViewBjPM", "frmViewBjhz" }) {
            out << DistrictFigure { QStringLiteral("press-") + QLatin1String(w),
                                    QStringLiteral("press"),
                                    { QStringLiteral("--window"), QLatin1String(w) },
                                    true,
                                    true };
            // The first window is left out, as in the standard plan, and these are measured on the
            // file alone.
            if (qstrcmp(w, "frmViewExam") != 0)
                out << DistrictFigure { QStringLiteral("changed-") + QLatin1String(w),
                                        QStringLiteral("press"),
                                        { QStringLiteral("--window"), QLatin1String(w),
                                          QStringLiteral("--changed-mark"), QStringLiteral("yes") },
                                        true,
                                        false };
        }
        // The slips are limited by --grades 1, since the row's target is for one grade and the
        // number of grades' slips would otherwise grow with the work measured.
        out << DistrictFigure { QStringLiteral("report-trend"), QStringLiteral("report-trend"), {}, true, false }
            << DistrictFigure { QStringLiteral("report-statistics"),
                                QStringLiteral("report-statistics"),
                                {},
                                true,
                                false }
            << DistrictFigure { QStringLiteral("report-slips"),
                                QStringLiteral("report-slips"),
                                { QStringLiteral("--grades"), QStringLiteral("1") },
                                true,
                                false }
            << DistrictFigure { QStringLiteral("import-marks-csv"),
                                QStringLiteral("import-sheet"),
                                { QStringLiteral("--content"), QStringLiteral("marks"), QStringLiteral("--format"),
                                  QStringLiteral("csv") },
                                false,
                                true }
            << DistrictFigure { QStringLiteral("import-floor"), QStringLiteral("import-floor"), {}, false, false };
        return out;
    }

    // Plans 24 jobs on files (twelve figures on two schools) and 12 on the server: two copies and
    // five figures on both schools. All large jobs on files come before the district's.
    void planDistrict()
    {
        const auto job = [this](const QString& id, const QString& figure, const QStringList& options, const QString& db,
                                bool windows) {
            Job j;
            j.id = id;
            j.figure = figure;
            j.options = options;
            j.database = db;
            j.runs = m_runs;
            j.windows = windows;
            m_jobs.push_back(std::move(j));
        };
        // Gives ids such as large-press-frmViewExam and district-press-frmViewExam. Both members
        // of a pair have the same figure and options, so the ratio between them shows the growth
        // of the school and nothing else.
        for (const char* school : { "large", "district" }) {
            for (const DistrictFigure& f : districtFigures())
                job(QLatin1String(school) + u'-' + f.id, f.figure, f.options, QLatin1String(school), f.windows);
        }
        // On the server: the copy first (once: it takes minutes for the district), then its figures.
        job(QStringLiteral("server-copy"), QStringLiteral("copy-to-server"), {}, QStringLiteral("large"), false);
        // The helper above gives each job m_runs runs; the copy just added is set back to one.
        // This has to follow directly, as back() means the job added last.
        m_jobs.back().runs = 1;
        job(QStringLiteral("server-district-copy"), QStringLiteral("copy-to-server"), {}, QStringLiteral("district"),
            false);
        m_jobs.back().runs = 1;
        for (const DistrictFigure& f : districtFigures()) {
            if (!f.onServer)
                continue;
            // Large and district alternate here, figure by figure. run() recognises
            // "server-district-" and sends those to bench_district, while "server-large-" ones go
            // to bench_large.
            job(QStringLiteral("server-large-") + f.id, f.figure, f.options, QStringLiteral("large"), f.windows);
            job(QStringLiteral("server-district-") + f.id, f.figure, f.options, QStringLiteral("district"), f.windows);
        }
    }

    // Builds the table of the --district run. For each target it writes three lines: the district
    // school with its verdict, the large school for comparison, and the ratio of the two. It is
    // done once for the file and once for the server.
    void planDistrictRows()
    {
        using Met = std::function<bool(double, double)>;
        // The limit itself does not count as met: with below(50), 49.9 passes and 50 does not. The
        // second argument, the peak memory, is not looked at.
        const auto below = [](double limit) { return Met([limit](double v, double) { return v < limit; }); };
        struct Target
        {
            QString id;
            QString key;
            QString label;
            QString target;
            // In milliseconds; 0 means that the figure is shown without a target.
            double limit;
        };
        QList<Target> targets;
        // Pairs each window's object name, from which the job ids are built, with the title shown
        // in the label.
        for (const auto& [form, title] :
             { std::pair { "frmViewExam", "学生成绩查询分析" }, std::pair { "frmViewBjZf", "学生总成绩查询分析" },
               std::pair { "frmViewBjPM", "班级单科成绩查询分析" },
               std::pair { "frmViewBjhz", "班级总成绩查询分析" } }) {
            targets << Target { QStringLiteral("press-") + QLatin1String(form), QStringLiteral("shown"),
                                QString::fromUtf8(title) + QStringLiteral(" shown, data unchanged"),
                                QStringLiteral("< 50 ms"), 50 };
            if (qstrcmp(form, "frmViewExam") != 0)
                targets << Target { QStringLiteral("changed-") + QLatin1String(form), QStringLiteral("shown"),
                                    QString::fromUtf8(title) + QStringLiteral(" shown after one changed mark"),
                                    QStringLiteral("< 100 ms"), 100 };
        }
        // The last two have no target of their own. The import is judged by its ratio to the floor
        // instead.
        targets += QList<Target> {
            { QStringLiteral("report-trend"), QStringLiteral("shown"), QStringLiteral("a student's trend shown"),
              QStringLiteral("< 100 ms"), 100 },
            { QStringLiteral("report-statistics"), QStringLiteral("window"),
              QStringLiteral("statistics of a grade shown"), QStringLiteral("< 200 ms"), 200 },
            { QStringLiteral("report-slips"), QStringLiteral("total"),
              QStringLiteral("score slips of one grade to PDF"), QStringLiteral("< 2 s"), 2000 },
            { QStringLiteral("import-marks-csv"),
              QStringLiteral("total"),
              QStringLiteral("one exam's marks imported from .csv"),
              {},
              0 },
            { QStringLiteral("import-floor"),
              QStringLiteral("total"),
              QStringLiteral("floor: the same marks in the sqlite3 shell"),
              {},
              0 },
        };
        // The school and its marks grow tenfold, so time in step with the work gives a ratio of
        // 10. The half above it is room for measuring noise: 10.4 prints as "10×", because ratios
        // from ten on have no decimals, and is met as the printed target says.
        const Met linear([](double r, double) { return r <= 10.5; });
        for (const char* where : { "", "server-" }) {
            const QString prefix = QLatin1String(where);
            // An empty job id makes this a heading for the rows that follow.
            m_rows.push_back(Row { prefix.isEmpty() ? QStringLiteral("District school (32,400 students, about 10 "
                                                                     "million marks), in the file")
                                                    : QStringLiteral("… on a database server"),
                                   {},
                                   {},
                                   {},
                                   {},
                                   {},
                                   {} });
            for (const Target& t : targets) {
                const QString district = prefix + QStringLiteral("district-") + t.id;
                // Not every target has a job in this part: on the server there are no trend,
                // statistics, slips or changed-mark jobs, and their three lines are left out. The
                // question is whether the job was planned; one that --only passes over keeps its
                // lines and reads "not run".
                if (!job(district))
                    continue;
                // An empty Met for a limit of 0 leaves the verdict column blank.
                m_rows.push_back(Row { QStringLiteral("   ") + t.label,
                                       district,
                                       t.key,
                                       t.target,
                                       t.limit > 0 ? below(t.limit) : Met(),
                                       {},
                                       {} });
                // Only for comparison, hence without a target: the limits above are meant for the
                // district school.
                m_rows.push_back(Row { QStringLiteral("   … the large school"),
                                       prefix + QStringLiteral("large-") + t.id,
                                       t.key,
                                       {},
                                       {},
                                       {},
                                       {} });
                // Divides the district's median by the large school's under the same key. With 30
                // ms against 4 ms the line shows 7.50× and is met.
                m_rows.push_back(Row { QStringLiteral("   … growth district ÷ large (the work ×10)"), district, t.key,
                                       QStringLiteral("≤ 10×"), linear, prefix + QStringLiteral("large-") + t.id,
                                       t.key });
            }
            // The floor is planned for files alone, so this line appears in the first part and not
            // in the server's.
            if (job(prefix + QStringLiteral("district-import-floor")))
                m_rows.push_back(Row { QStringLiteral("   ratio import from .csv ÷ floor, district"),
                                       prefix + QStringLiteral("district-import-marks-csv"), QStringLiteral("total"),
                                       QStringLiteral("≤ 1.5×"), Met([](double r, double) { return r <= 1.5; }),
                                       prefix + QStringLiteral("district-import-floor"), QStringLiteral("total") });
        }
        m_rows.push_back(Row { QStringLiteral("   `copy` of the district school to the server"),
                               QStringLiteral("server-district-copy"),
                               QStringLiteral("copy"),
                               {},
                               {},
                               {},
                               {} });
    }

    // Starting a server takes time, so a run limited by --only starts one just when a server job
    // is among those named. Without --only the plan's server jobs are all wanted.
    bool wantsServer() const
    {
        if (m_only.isEmpty())
            return true;
        for (const QString& id : m_only)
            if (id.startsWith(QLatin1String("server-")))
                return true;
        return false;
    }

    // VELTRANE_PG_SERVER is the path of the script, set when the benchmark is built. A failure is
    // reported on stderr with the script's output and returned as false; nothing is thrown, so the
    // other jobs go on.
    static bool serverScript(const QString& action, const QString& info)
    {
        const ChildProcess::Result r = ChildProcess::run(QStringLiteral(VELTRANE_PG_SERVER), { action, info });
        if (!r.ok())
            std::fprintf(stderr, "pg-server %s: %s %s\n", qPrintable(action), r.out.constData(), r.err.constData());
        return r.ok();
    }

    // The table of a standard run, in the order of its printing. The rows do not ask which jobs
    // will run; printTable() finds out and writes "not run" where there are no values. Labels hold
    // sizes such as 540 students as plain text, so they have to be changed by hand when the demo
    // school or a job's options change.
    void planRows()
    {
        using Met = std::function<bool(double, double)>;
        const auto below = [](double limit) { return Met([limit](double v, double) { return v < limit; }); };
        // Without a target and a check the row only informs, and its verdict stays blank.
        const auto row = [this](const QString& label, const QString& job, const QString& key,
                                const QString& target = {}, const Met& met = {}) {
            m_rows.push_back(Row { label, job, key, target, met, {}, {} });
        };
        // Compares the key "total" of two jobs. Ratios of other keys are built without this
        // helper, further down.
        const auto ratio = [this](const QString& label, const QString& job, const QString& overJob,
                                  const QString& target, const Met& met) {
            m_rows.push_back(
                Row { label, job, QStringLiteral("total"), target, met, overJob, QStringLiteral("total") });
        };
        const QString total = QStringLiteral("total");

        row(QStringLiteral("1. Rebuild of the three working tables, set-based"), QStringLiteral("rebuild"), total);
        // The child reports each table's time under the table's own name, next to the "total" of
        // the three.
        for (const char* table : { "tblStudentHz", "tblBjHz", "tblBjZCJ" })
            row(QStringLiteral("   ") + QLatin1String(table), QStringLiteral("rebuild"), QLatin1String(table));
        row(QStringLiteral("   floor: the same statements in the sqlite3 shell"), QStringLiteral("floor"), total);
        row(QStringLiteral("   per-row algorithm (1 run)"), QStringLiteral("perrow"), total);
        // The floor runs the same statements without this program around them, so the ratio shows
        // what the program itself adds: 1.5 means half as much time again.
        ratio(QStringLiteral("   ratio set-based ÷ sqlite3 floor"), QStringLiteral("rebuild"), QStringLiteral("floor"),
              QStringLiteral("≤ 1.5×"), [](double r, double) { return r <= 1.5; });
        // Here a larger ratio is the better one, so the check is turned round. With --quick the
        // "perrow" job does not exist and the line stays without a number or a verdict.
        ratio(QStringLiteral("   ratio per-row ÷ set-based"), QStringLiteral("perrow"), QStringLiteral("rebuild"),
              QStringLiteral("≥ 50×"), [](double r, double) { return r >= 50; });
        // These keys come from the "refresh" job, whose values have the same names as those of
        // "rebuild"; the job's id keeps the two apart.
        for (const char* table : { "tblStudentHz", "tblBjHz", "tblBjZCJ" })
            row(QStringLiteral("   one mark changed, then %1 brought up to date (that exam's rows)")
                    .arg(QLatin1String(table)),
                QStringLiteral("refresh"), QLatin1String(table), QStringLiteral("< 100 ms"), below(100));
        row(QStringLiteral("   … the three together"), QStringLiteral("refresh"), total);
        row(QStringLiteral("   medium school (a tenth): set-based"), QStringLiteral("rebuild-medium"), total);
        row(QStringLiteral("   medium school: per-row algorithm (1 run)"), QStringLiteral("perrow-medium"), total);
        ratio(QStringLiteral("   medium school: ratio per-row ÷ set-based"), QStringLiteral("perrow-medium"),
              QStringLiteral("rebuild-medium"), {}, {});

        const QString entry = QStringLiteral("score-entry");
        row(QStringLiteral("2. Score-entry window shown"), entry, QStringLiteral("window"), QStringLiteral("< 1 s"),
            below(1000));
        // Time and memory must both hold. A peak of 0 means that memory was not measured, and then
        // the target is not counted as met. The peak belongs to the whole job, not to this key
        // alone.
        row(QStringLiteral("   … with all %1 marks in DgCj").arg(QLocale(QLocale::English).toString(m_marks)), entry,
            QStringLiteral("marks"), QStringLiteral("< 1 s, < 300 MB"),
            [](double v, double mb) { return v < 1000 && mb > 0 && mb < 300; });
        row(QStringLiteral("   DgCj dragged top to end (200 steps) + Ctrl+End: longest step"), entry,
            QStringLiteral("scroll-longest"), QStringLiteral("< 16 ms"), below(16));
        row(QStringLiteral("   … all steps together"), entry, QStringLiteral("scroll-total"));
        row(QStringLiteral("   qryExam fetched whole into a result set (no window)"), QStringLiteral("fetch"),
            QStringLiteral("fetch"));
        row(QStringLiteral("   every mark read as score entry reads them (keys and names, joined here; no window)"),
            QStringLiteral("marklist"), QStringLiteral("marklist"));
        // The first key is shown apart from the later ones because it also pays for indexing the
        // columns. For the later keys the longest is reported, as an average would hide a single
        // slow one.
        row(QStringLiteral("   filter box over DgCj: first key (the columns indexed), repaint included"),
            QStringLiteral("filter-box"), QStringLiteral("key1"), QStringLiteral("< 100 ms"), below(100));
        row(QStringLiteral("   … every later key of a name and an exam typed: the longest"),
            QStringLiteral("filter-box"), QStringLiteral("later"), QStringLiteral("< 100 ms"), below(100));
        row(QStringLiteral("   … the box emptied"), QStringLiteral("filter-box"), QStringLiteral("clear"),
            QStringLiteral("< 100 ms"), below(100));
        row(QStringLiteral("   the same text filter without a window: first key"), QStringLiteral("text-filter"),
            QStringLiteral("key1"));
        row(QStringLiteral("   … every later key: the longest"), QStringLiteral("text-filter"),
            QStringLiteral("later"));

        // The texts that differ between the analysis windows. The list is used again for the
        // server's rows below, so titles stay the same in both.
        struct Window
        {
            const char* form;
            QString title;
            QString opening; // what the opening does
            QString scope; // of the presses
        };
        const QList<Window> windows {
            { "frmViewExam", QStringLiteral("学生成绩查询分析"), QStringLiteral("every mark"),
              QStringLiteral(", 年级统计") },
            { "frmViewBjZf", QStringLiteral("学生总成绩查询分析"), QStringLiteral("qryStudent汇总"),
              QStringLiteral(", 年级统计") },
            { "frmViewBjPM", QStringLiteral("班级单科成绩查询分析"), QStringLiteral("qryBjHz"), {} },
            { "frmViewBjhz", QStringLiteral("班级总成绩查询分析"), QStringLiteral("qryBj总成绩"), {} },
        };
        // Puts the section's number in front of the first window only.
        bool first = true;
        for (const Window& w : windows) {
            const QString id = QStringLiteral("press-") + QLatin1String(w.form);
            row((first ? QStringLiteral("3. ") : QStringLiteral("   ")) + w.title
                    + QStringLiteral(" shown, data unchanged since its table was built"),
                id, QStringLiteral("shown"), QStringLiteral("< 50 ms"), below(50));
            row(QStringLiteral("   … DgCj filled in the background (") + w.opening + QLatin1Char(')'), id,
                QStringLiteral("open"));
            // frmViewExam has no "changed-" job in plan(), so a row for it would read "not run" in
            // each table.
            if (qstrcmp(w.form, "frmViewExam") != 0)
                row(QStringLiteral("   … shown after one changed mark (that exam's rows rebuilt as it opens)"),
                    QStringLiteral("changed-") + QLatin1String(w.form), QStringLiteral("shown"));
            row(QStringLiteral("   “统计”") + w.scope, id, QStringLiteral("statistics"), QStringLiteral("< 50 ms"),
                below(50));
            row(QStringLiteral("   “比对”") + w.scope, id, QStringLiteral("compare"), QStringLiteral("< 50 ms"),
                below(50));
            first = false;
        }

        row(QStringLiteral("4. Export of 32,767 rows × 12 columns to a workbook"), QStringLiteral("export"),
            QStringLiteral("write"), QStringLiteral("< 1 s"), below(1000));
        row(QStringLiteral("5. 1,000 marks recorded (MarkEntry::Record)"), QStringLiteral("record"),
            QStringLiteral("record"), QStringLiteral("< 2 s"), below(2000));
        // The target of 2 s is for 1,000 marks. With another --record-window-marks the times are
        // still shown, but without target and verdict, as they could not be compared.
        const bool full = m_windowMarks == 1000;
        row(QStringLiteral("   %1 × “成绩录入” in the window: the presses").arg(m_windowMarks),
            QStringLiteral("record-window"), QStringLiteral("clicks"), full ? QStringLiteral("< 2 s") : QString(),
            full ? below(2000) : Met());
        row(QStringLiteral("   … until DgCj shows every new mark"), QStringLiteral("record-window"), total,
            full ? QStringLiteral("< 2 s") : QString(), full ? below(2000) : Met());
        // The one target with a lower bound: a password hash checked in less than 50 ms would be
        // too cheap to try in large numbers, so too fast counts as missed as well.
        row(QStringLiteral("6. One login (user row + password hash check)"), QStringLiteral("login"),
            QStringLiteral("verify"), QStringLiteral("50–500 ms"),
            [](double v, double) { return v >= 50 && v <= 500; });
        row(QStringLiteral("7. Start of veltrane to the login window painted"), QStringLiteral("startup"),
            QStringLiteral("shown"));
        row(QStringLiteral("   veltrane-admin --version, the bare start of the tool (median of 20)"),
            QStringLiteral("tool"), QStringLiteral("bare"));
        row(QStringLiteral("   veltrane-admin analyse student-total, the whole command (median of 20)"),
            QStringLiteral("tool"), QStringLiteral("analyse"));
        // The difference between the whole command and the bare start is what the analysis itself
        // costs; the child reports it as a key of its own.
        row(QStringLiteral("   … above the bare start"), QStringLiteral("tool"), QStringLiteral("above"),
            QStringLiteral("< 10 ms"), below(10));

        const QString read = QStringLiteral("read");
        row(QStringLiteral("8. One exam's marks (a row per student, 9 subjects) read from .xlsx"),
            QStringLiteral("read-marks-xlsx"), read, QStringLiteral("< 100 ms"), below(100));
        row(QStringLiteral("   … from .csv"), QStringLiteral("read-marks-csv"), read, QStringLiteral("< 100 ms"),
            below(100));
        row(QStringLiteral("   for scale: openpyxl reads the same .xlsx (read-only mode)"),
            QStringLiteral("openpyxl-floor"), read);
        row(QStringLiteral("   the student list (11 columns) read from .xlsx"), QStringLiteral("read-students-xlsx"),
            read, QStringLiteral("< 100 ms"), below(100));
        row(QStringLiteral("   … from .csv"), QStringLiteral("read-students-csv"), read, QStringLiteral("< 100 ms"),
            below(100));

        const QString core = QStringLiteral("core");
        // "core" is the calculation alone and "window" the same work through the window with its
        // repainting, so a slow figure can be placed in one or the other.
        row(QStringLiteral("9. Statistics of one exam for a grade (540 students, 9 subjects), computed"),
            QStringLiteral("report-statistics"), core, QStringLiteral("< 200 ms"), below(200));
        row(QStringLiteral("   … “统计” in 成绩统计, both pages' grids repainted"), QStringLiteral("report-statistics"),
            QStringLiteral("window"), QStringLiteral("< 200 ms"), below(200));
        row(QStringLiteral("   一分一段表 of the grade's totals, computed"), QStringLiteral("report-segments"), core,
            QStringLiteral("< 50 ms"), below(50));
        row(QStringLiteral("   … “统计” in 一分一段表, the grid repainted"), QStringLiteral("report-segments"),
            QStringLiteral("window"), QStringLiteral("< 50 ms"), below(50));
        row(QStringLiteral("   a student's trend: totals and ranks in 36 exams"), QStringLiteral("report-trend"), core);
        row(QStringLiteral("   … the trend chart shown for a student picked"), QStringLiteral("report-trend"),
            QStringLiteral("shown"), QStringLiteral("< 100 ms"), below(100));
        row(QStringLiteral("   score slips of every grade in turn (3,240 students) to PDF"),
            QStringLiteral("report-slips"), total, QStringLiteral("< 10 s"), below(10000));

        // The 95th percentile is the value that 95 of 100 pages do not exceed. The memory limit is
        // checked together with it and, as with score entry, an unmeasured peak does not pass.
        row(QStringLiteral("9b. veltrane-web: 200 parents' pages at once over loopback (4 exams published, ranks "
                           "shown): p95"),
            QStringLiteral("web"), QStringLiteral("parents-p95"), QStringLiteral("< 100 ms, < 200 MB"),
            [](double v, double mb) { return v < 100 && mb > 0 && mb < 200; });
        row(QStringLiteral("    … the slowest of them"), QStringLiteral("web"), QStringLiteral("parents-max"));
        // A count, not a time. With several runs the verdict looks at the median of the counts.
        row(QStringLiteral("    … pages failed (of 3 × 200)"), QStringLiteral("web"), QStringLiteral("parents-failed"),
            QStringLiteral("0"), [](double v, double) { return v == 0; });
        row(QStringLiteral("    … p95 of the first 200, the grades' results loaded"), QStringLiteral("web"),
            QStringLiteral("parents-cold-p95"));
        row(QStringLiteral("    200 parents typing their codes at once: the last one in (a 19 MiB hash each)"),
            QStringLiteral("web"), QStringLiteral("codes-last"));
        row(QStringLiteral("    a teacher's sheet of a class (45 students × 9 subjects) shown"), QStringLiteral("web"),
            QStringLiteral("sheet-shown"), QStringLiteral("< 200 ms"), below(200));
        row(QStringLiteral("    … all 405 marks changed and saved"), QStringLiteral("web"),
            QStringLiteral("sheet-saved"), QStringLiteral("< 300 ms"), below(300));

        row(QStringLiteral("10. On a database server: `copy` of the large school file → server"),
            QStringLiteral("server-copy"), QStringLiteral("copy"), QStringLiteral("< 30 s"), below(30000));
        row(QStringLiteral("   rebuild of the three working tables, set-based"), QStringLiteral("server-rebuild"),
            total);
        for (const char* table : { "tblStudentHz", "tblBjHz", "tblBjZCJ" })
            row(QStringLiteral("   ") + QLatin1String(table), QStringLiteral("server-rebuild"), QLatin1String(table));
        row(QStringLiteral("   floor: the same statements in psql"), QStringLiteral("server-floor"), total);
        ratio(QStringLiteral("   ratio set-based ÷ psql floor"), QStringLiteral("server-rebuild"),
              QStringLiteral("server-floor"), QStringLiteral("≤ 1.5×"), [](double r, double) { return r <= 1.5; });
        row(QStringLiteral("   score-entry window shown"), QStringLiteral("server-score-entry"),
            QStringLiteral("window"), QStringLiteral("< 1 s"), below(1000));
        row(QStringLiteral("   … with all marks in DgCj"), QStringLiteral("server-score-entry"),
            QStringLiteral("marks"), QStringLiteral("< 1 s"), below(1000));
        row(QStringLiteral("   qryExam fetched whole into a result set (no window)"), QStringLiteral("server-fetch"),
            QStringLiteral("fetch"));
        row(QStringLiteral("   every mark read as score entry reads them (keys and names, joined here; no window)"),
            QStringLiteral("server-marklist"), QStringLiteral("marklist"));
        // Shorter than the rows for the file: only the opening is listed, although the jobs run
        // the same "press" figure and so collect its other keys too.
        for (const Window& w : windows)
            row(QStringLiteral("   ") + w.title + QStringLiteral(" shown, data unchanged"),
                QStringLiteral("server-press-") + QLatin1String(w.form), QStringLiteral("shown"),
                QStringLiteral("< 50 ms"), below(50));
        row(QStringLiteral("   1,000 marks recorded (MarkEntry::Record)"), QStringLiteral("server-record"),
            QStringLiteral("record"), QStringLiteral("< 2 s"), below(2000));
        row(QStringLiteral("   one exam's marks imported from .csv, the record written by the server"),
            QStringLiteral("server-import-marks-csv"), total);
        row(QStringLiteral("   7 computers writing marks, 30 new ones each connect and record one: median"),
            QStringLiteral("server-newcomers"), QStringLiteral("median"), QStringLiteral("< 1 s"), below(1000));
        row(QStringLiteral("   … the slowest of the 30"), QStringLiteral("server-newcomers"), QStringLiteral("max"),
            QStringLiteral("< 1 s"), below(1000));
        row(QStringLiteral("   50 computers × 5 actions of an office's mix, none failed: analyses' p95"),
            QStringLiteral("server-office"), QStringLiteral("analyses-p95"), QStringLiteral("< 1 s"), below(1000));
        row(QStringLiteral("   … imports' p95"), QStringLiteral("server-office"), QStringLiteral("import-p95"));
        row(QStringLiteral("   … an import alone"), QStringLiteral("server-office"), QStringLiteral("import-alone"));
        // Both sides come from the same job, "server-office", under different keys. The ratio()
        // helper would look for "total", so the row is written out in full.
        m_rows.push_back(Row { QStringLiteral("   … ratio imports' p95 ÷ alone"), QStringLiteral("server-office"),
                               QStringLiteral("import-p95"), QStringLiteral("< 3×"),
                               [](double r, double) { return r < 3; }, QStringLiteral("server-office"),
                               QStringLiteral("import-alone") });

        row(QStringLiteral("11. Import of one exam's marks (3,240 students × 9 subjects) from .xlsx: read, checked, "
                           "written with the record"),
            QStringLiteral("import-marks-xlsx"), total, QStringLiteral("< 500 ms"), below(500));
        row(QStringLiteral("    … of which reading the file"), QStringLiteral("import-marks-xlsx"), read);
        row(QStringLiteral("    … from .csv"), QStringLiteral("import-marks-csv"), total, QStringLiteral("< 300 ms"),
            below(300));
        row(QStringLiteral("    floor: the same marks and their record rows, INSERT … SELECT in the sqlite3 shell"),
            QStringLiteral("import-floor"), total);
        // The floor includes the rows of the record of changes, as the import writes them too;
        // otherwise the ratio would compare unequal work.
        ratio(QStringLiteral("    ratio import from .csv ÷ floor"), QStringLiteral("import-marks-csv"),
              QStringLiteral("import-floor"), QStringLiteral("≤ 1.5×"), [](double v, double) { return v <= 1.5; });
        row(QStringLiteral("    3,240 students into an empty school, from .xlsx"),
            QStringLiteral("import-students-xlsx"), total, QStringLiteral("< 300 ms"), below(300));
        row(QStringLiteral("    … from .csv"), QStringLiteral("import-students-csv"), total, QStringLiteral("< 300 ms"),
            below(300));
        // A ratio of two keys within one job, so that both ways were measured in the same child
        // processes and under the same conditions.
        const auto keyRatio = [this](const QString& label, const QString& job, const QString& key,
                                     const QString& overKey, const QString& target, const Met& met) {
            m_rows.push_back(Row { label, job, key, target, met, job, overKey });
        };
        const QString plain = QStringLiteral("plain");
        const QString logged = QStringLiteral("logged");
        // The record of changes may cost one fifth on top: 600 ms with it against 500 ms without
        // gives 1.2 and is still met.
        const Met fifth = [](double v, double) { return v <= 1.2; };
        row(QStringLiteral("12. 1,000 marks one by one (MarkEntry::Record), without the record of changes"),
            QStringLiteral("marklog-single"), plain);
        row(QStringLiteral("    … with it"), QStringLiteral("marklog-single"), logged);
        keyRatio(QStringLiteral("    ratio with ÷ without"), QStringLiteral("marklog-single"), logged, plain,
                 QStringLiteral("≤ 1.2×"), fifth);
        row(QStringLiteral("    4 × 1,000 marks, each 1,000 in one transaction (as the mark sheet and the import), "
                           "without the record"),
            QStringLiteral("marklog-batch"), plain);
        row(QStringLiteral("    … with it"), QStringLiteral("marklog-batch"), logged);
        keyRatio(QStringLiteral("    ratio with ÷ without"), QStringLiteral("marklog-batch"), logged, plain,
                 QStringLiteral("≤ 1.2×"), fifth);
    }

    // Adds the section on papers of questions after the rows of planRows(), so it has to be called
    // second. Its jobs run on the school with papers, which the standard rows do not use.
    void planPaperRows()
    {
        const auto below = [](double limit) { return [limit](double v, double) { return v < limit; }; };
        const QString total = QStringLiteral("total");
        m_rows.push_back(Row { QStringLiteral("13. 试卷分析 of a grade (540 students, 数学, 25 questions), computed"),
                               QStringLiteral("report-papers"),
                               QStringLiteral("core"),
                               QStringLiteral("< 100 ms"),
                               below(100),
                               {},
                               {} });
        m_rows.push_back(Row { QStringLiteral("    … “分析” in 试卷分析, its grid repainted"),
                               QStringLiteral("report-papers"),
                               QStringLiteral("window"),
                               QStringLiteral("< 200 ms"),
                               below(200),
                               {},
                               {} });
        // No limit in milliseconds here; the import is judged by the last row of this section, its
        // ratio to the floor.
        m_rows.push_back(Row { QStringLiteral("    import of one exam's marks per question (3,240 × 9 × 25, a .csv per "
                                              "subject): read, checked, written with the record"),
                               QStringLiteral("import-items"),
                               total,
                               {},
                               {},
                               {},
                               {} });
        m_rows.push_back(Row { QStringLiteral("    … of which reading the files"),
                               QStringLiteral("import-items"),
                               QStringLiteral("read"),
                               {},
                               {},
                               {},
                               {} });
        m_rows.push_back(Row { QStringLiteral("    floor: the same rows, INSERT … SELECT in the sqlite3 shell"),
                               QStringLiteral("import-items-floor"),
                               total,
                               {},
                               {},
                               {},
                               {} });
        // Both sides use "total", and the target is the same 1.5 as for the import of whole
        // subject marks.
        m_rows.push_back(Row { QStringLiteral("    ratio import ÷ floor"), QStringLiteral("import-items"), total,
                               QStringLiteral("≤ 1.5×"), [](double v, double) { return v <= 1.5; },
                               QStringLiteral("import-items-floor"), total });
    }

    // Makes the school the current database just for the count and closes it again, so this
    // process holds no connection to the file while the children measure on it.
    static qint64 marksOf(const QString& school)
    {
        UseDatabaseFile(school);
        const qint64 n = BenchData::ListedMarks();
        CloseDatabase();
        return n;
    }

    // Runs one job and fills in its values, peak and failure. Each run is a fresh process of this
    // same program, started with --child, so no cache or memory of one run helps or burdens the
    // next, and a crash in a figure does not end the benchmark.
    void runJob(Job& j, const QString& scratch)
    {
        const QString self = QCoreApplication::applicationFilePath();
        // The job's own options follow these common ones. For a server job they include the
        // address for administration, the database's name and the source file that run() added.
        QStringList args { QStringLiteral("--child"),   j.figure, QStringLiteral("--database"), j.database,
                           QStringLiteral("--scratch"), scratch };
        args += j.options;
        const QStringList env = j.windows ? QStringList { QStringLiteral("QT_QPA_PLATFORM=offscreen") } : QStringList();
        for (int r = 1; r <= j.runs; ++r) {
            std::fprintf(stderr, "%-22s run %d/%d ...", qPrintable(j.id), r, j.runs);
            std::fflush(stderr);
            const ChildProcess::Result res = ChildProcess::run(self, args, env, {}, 30 * 60 * 1000);
            // The peak that was measured from outside is the default. A child that prints a "peak"
            // line of its own replaces it, for figures whose memory is not that of the child
            // itself.
            long peak = res.peakRssKb;
            QStringList shown;
            // The child talks through its standard output, line by line. "value total 412.5" adds
            // 412.5 to the list under "total" and shows as "total=412.5 ms" on stderr. A line of
            // another form is passed over, so a key must not contain a space.
            for (const QByteArray& line : res.out.split('\n')) {
                const QList<QByteArray> parts = line.split(' ');
                if (parts.size() == 3 && parts[0] == "value") {
                    j.values[QString::fromUtf8(parts[1])] << parts[2].toDouble();
                    shown << QString::fromUtf8(parts[1]) + QLatin1Char('=') + duration(parts[2].toDouble());
                } else if (parts.size() == 2 && parts[0] == "peak") {
                    peak = parts[1].toLong();
                }
            }
            // A failed run ends the job, and its remaining runs are not tried. Values read up to
            // here stay in the lists, so the table can still show them, while the failure is
            // listed below it.
            if (!res.ok()) {
                j.failure = QStringLiteral("%1: %2").arg(res.ending(), QString::fromUtf8(res.err).trimmed());
                std::fprintf(stderr, " failed (%s)\n", qPrintable(j.failure));
                return;
            }
            // Reached by successful runs only, so the peak of a failed one does not enter the
            // table.
            j.peakKb = std::max(j.peakKb, peak);
            std::fprintf(stderr, " %s, %s\n", qPrintable(shown.join(QStringLiteral(", "))),
                         qPrintable(megabytes(peak)));
        }
    }

    // Looks through the planned jobs, whether they have run or not, and gives nullptr for an
    // unknown id. The pointer leads into m_jobs and is good only until that list changes.
    const Job* job(const QString& id) const
    {
        for (const Job& j : m_jobs)
            if (j.id == id)
                return &j;
        return nullptr;
    }

    // An unknown job, a job that did not run and a key the child did not report all give nullopt.
    std::optional<Stats> stats(const QString& id, const QString& key) const
    {
        const Job* j = job(id);
        return j ? statsOf(j->values.value(key)) : std::nullopt;
    }

    // Linux repeats the "model name" line for each core, and the first is taken: the text after
    // its colon, without the blanks around it. Where the file or the line is missing, as on some
    // ARM machines, the name of the architecture stands in.
    static QString cpuModel()
    {
        QFile f(QStringLiteral("/proc/cpuinfo"));
        if (f.open(QIODevice::ReadOnly)) {
            for (const QByteArray& line : f.readAll().split('\n'))
                if (line.startsWith("model name"))
                    return QString::fromUtf8(line.mid(line.indexOf(':') + 1).trimmed());
        }
        return QSysInfo::currentCpuArchitecture();
    }

    // Writes the result as a Markdown table on stdout. Progress goes to stderr, so the output can
    // be redirected into a document as it is.
    void printTable() const
    {
        std::printf("\nVeltrane benchmarks, %s — %s, %ld cores; %s; SQLite %s, Qt %s\n",
                    qPrintable(QDate::currentDate().toString(Qt::ISODate)), qPrintable(cpuModel()),
                    sysconf(_SC_NPROCESSORS_ONLN), qPrintable(QSysInfo::prettyProductName()), sqlite3_libversion(),
                    qVersion());
        std::printf("Large school: 3,240 students, %s marks (demo seed %llu).%s\n\n",
                    qPrintable(QLocale(QLocale::English).toString(m_marks)), static_cast<unsigned long long>(m_seed),
                    m_quick ? " --quick: the per-row rebuild ran on the medium school only." : "");
        std::printf("| Figure | Median | Min | Max | Runs | Peak RSS | Target | |\n");
        std::printf("|---|--:|--:|--:|--:|--:|---|---|\n");
        for (const Row& row : m_rows) {
            // The label alone in bold; the other seven columns stay empty so that the row has as
            // many cells as the header.
            if (row.job.isEmpty()) { // a heading
                std::printf("| **%s** | | | | | | | |\n", qPrintable(row.label));
                continue;
            }
            // May be null, as a row can name a job that this plan does not have, such as "perrow"
            // with --quick.
            const Job* j = job(row.job);
            const auto s = stats(row.job, row.key);
            // Dashes are the default for all the number columns, so each branch below fills in
            // only what it knows. The verdict starts empty.
            QString median = QStringLiteral("—"), min = median, max = median, runs = median, peak = median, verdict;
            if (!row.overJob.isEmpty()) {
                const auto over = stats(row.overJob, row.overKey);
                // Both sides need values, and a divisor of 0 is left out. Otherwise the row keeps
                // its dashes and gets no verdict; the rows of the two jobs themselves tell what
                // happened.
                if (s && over && over->median > 0) {
                    const double ratio = s->median / over->median;
                    // Two decimals below ten and none from there on: 1.37 prints as "1.37×" and
                    // 63.4 as "63×". The verdict uses the unrounded ratio. It gets 0 for the
                    // memory, so the check of a ratio row must not ask for a peak.
                    median = QString::number(ratio, 'f', ratio < 10 ? 2 : 0) + QStringLiteral("×");
                    if (row.met)
                        verdict = row.met(ratio, 0) ? QStringLiteral("met") : QStringLiteral("**missed**");
                }
            } else if (s) {
                // Values were found through the same job id, so j is not null in this branch. The
                // limits are compared with the unrounded median, which is why 49.999 is met
                // although it prints as "50.0 ms".
                median = duration(s->median);
                min = duration(s->min);
                max = duration(s->max);
                runs = QString::number(s->runs);
                peak = megabytes(j->peakKb);
                if (row.met)
                    verdict = row.met(s->median, double(j->peakKb) / 1024.0) ? QStringLiteral("met")
                                                                             : QStringLiteral("**missed**");
            } else if (j && !j->failure.isEmpty()) {
                // Only for a job that failed before it reported this key. If some runs did report
                // it, the branch above shows their numbers.
                verdict = QStringLiteral("failed");
            } else {
                // The job is not in the plan, was left out by --only or --no-server, or ran
                // without reporting this key.
                verdict = QStringLiteral("not run");
            }
            std::printf("| %s | %s | %s | %s | %s | %s | %s | %s |\n", qPrintable(row.label), qPrintable(median),
                        qPrintable(min), qPrintable(max), qPrintable(runs), qPrintable(peak),
                        qPrintable(row.target.isEmpty() ? QStringLiteral("—") : row.target), qPrintable(verdict));
        }
        // The reasons stand below the table, as the error text of a child can have several lines
        // and would break a table row.
        for (const Job& j : m_jobs)
            if (!j.failure.isEmpty())
                std::printf("\n%s failed: %s\n", qPrintable(j.id), qPrintable(j.failure));
        std::fflush(stdout);
    }

    bool m_quick = false;
    bool m_list = false;
    bool m_usage = false;
    // The base number from --runs; plan() gives some jobs fewer or more than this.
    int m_runs = 5;
    // Any number other than this default takes away the targets of the record-window rows.
    int m_windowMarks = 1000;
    bool m_server = true;
    bool m_district = false;
    // The same seed gives the same schools, and it is part of their file names, so another one
    // means generating them anew.
    quint64 m_seed = DemoSchool::kDefaultSeed;
    // Empty means that all planned jobs run. An id that matches no job is not reported; it selects
    // nothing.
    QStringList m_only;
    // In the order of running. Filled by one of the two plans before anything else, then changed
    // only in place.
    QList<Job> m_jobs;
    // In the order of printing. Filled after the jobs, and read by printTable() alone.
    QList<Row> m_rows;
    // The marks that qryExam lists in the large school. Shown in the heading of the table and in a
    // label of planRows().
    qint64 m_marks = 0;
};

} // namespace

// The driver lives for this one call; its result is meant as the exit code of the process.
int run(const QStringList& args)
{
    return Driver(args).run();
}

} // namespace BenchDriver
