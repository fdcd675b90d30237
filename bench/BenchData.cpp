// SPDX-License-Identifier: GPL-3.0-or-later
#include "bench/BenchData.h"

#include "core/analysis/WorkTables.h"
#include "core/app/Passwords.h"
#include "core/data/Database.h"
#include "core/db/DbError.h"
#include "core/db/Schema.h"
#include "core/school/AdminAccount.h"
#include "core/school/DemoPapers.h"

#include <QCryptographicHash>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QStandardPaths>

#include <cstdio>
#include <functional>
#include <unistd.h>

namespace BenchData {

namespace {

// Raised when what the benchmark does to a fresh school changes, so old files are not reused.
constexpr int kPreparation = 3; // 3: tblStudentHz written exam by exam

// Twelve hex digits keep 48 bits of the hash, enough to tell schema versions apart in a file name.
// The hash covers the SQL text itself, so even a changed space or comment in it gives another key
// and has the schools generated anew.
QString schemaKey()
{
    return QString::fromLatin1(
        QCryptographicHash::hash(Schema::sql().toUtf8(), QCryptographicHash::Sha256).toHex().left(12));
}

// Makes the file at `path` under a temporary name, renamed when complete: an interrupted run leaves
// no half-made school that a later run would take for finished.
void madeWhole(const QString& path, const std::function<void(const QString& part)>& make)
{
    // The process id keeps two runs that make the same school at the same time from writing into
    // one file.
    const QString part = path + QStringLiteral(".part%1").arg(::getpid());
    // A killed process that had the same id may have left its part behind; make() has to start
    // from nothing.
    QFile::remove(part);
    try {
        make(part);
    } catch (...) {
        // make() can throw while the part is still the current database, so the connection is
        // closed before its file is removed. The exception then goes on to the caller unchanged.
        CloseDatabase();
        QFile::remove(part);
        throw;
    }
    // QFile::rename does not replace an existing file. If another run has finished the same school
    // in the meantime, this one drops its part and throws.
    if (!QFile::rename(part, path)) {
        QFile::remove(part);
        throw DbError(DbError::Kind::Other, QStringLiteral("cannot rename %1 to %2").arg(part, path));
    }
}

} // namespace

QString CacheFolder()
{
    QString base = qEnvironmentVariable("XDG_CACHE_HOME");
    // A variable that is set but empty counts as not set.
    if (base.isEmpty())
        base = QDir::homePath() + QStringLiteral("/.cache");
    return base + QStringLiteral("/veltrane-bench");
}

// These names go into the cached file names, and PaperSchool() looks for "/large-" in the path. A
// changed name leaves the files cached so far unused.
QString ScaleName(DemoSchool::Scale scale)
{
    switch (scale) {
    case DemoSchool::Scale::Small:
        return QStringLiteral("small");
    case DemoSchool::Scale::Medium:
        return QStringLiteral("medium");
    case DemoSchool::Scale::Large:
        return QStringLiteral("large");
    case DemoSchool::Scale::District:
        return QStringLiteral("district");
    }
    // The switch has no default, so the compiler can warn when a new scale is not handled. This
    // line is reached only by a value outside the enumeration.
    return {};
}

QString School(DemoSchool::Scale scale, quint64 seed)
{
    const QString folder = CacheFolder();
    // For the large scale and seed 7 the name is large-seed7-schema, the twelve digits of
    // schemaKey(), then -p3.mdb. Whatever changes a school's content has to show in this name, as
    // a file found under it is used without a look inside.
    const QString path = QStringLiteral("%1/%2-seed%3-schema%4-p%5.mdb")
                             .arg(folder, ScaleName(scale))
                             .arg(seed)
                             .arg(schemaKey())
                             .arg(kPreparation);
    // The file's existence is enough to reuse it, because madeWhole() gives it this name only
    // after the last step.
    if (QFileInfo(path).isFile())
        return path;
    if (!QDir().mkpath(folder))
        throw DbError(DbError::Kind::CannotOpen, QStringLiteral("cannot make the cache folder %1").arg(folder));

    std::fprintf(stderr, "Generating the %s school (seed %llu) into %s ...\n", qPrintable(ScaleName(scale)),
                 static_cast<unsigned long long>(seed), qPrintable(path));
    madeWhole(path, [&](const QString& part) {
        QElapsedTimer t;
        t.start();
        // Nobody logs in with this password; it only has to be a real, unguessable one.
        const auto counts = DemoSchool::create(part, scale, seed, Passwords::hash(AdminAccount::generatePassword()));
        // The rebuilds below work on CurrentDb(), so the part has to become the current database
        // first. It is closed again before madeWhole() renames it.
        UseDatabaseFile(part);
        WorkTables::RebuildStudentTotals(CurrentDb());
        WorkTables::RebuildClassSubjects(CurrentDb());
        WorkTables::RebuildClassTotals(CurrentDb());
        CloseDatabase();
        std::fprintf(stderr, "  %lld students, %lld marks in %.1f s\n", static_cast<long long>(counts.students),
                     static_cast<long long>(counts.marks), double(t.elapsed()) / 1000.0);
    });
    return path;
}

QString PaperSchool(quint64 seed)
{
    const QString large = School(DemoSchool::Scale::Large, seed);
    // The name comes from the large school's: "/large-seed7-…" becomes "/large-papers-seed7-…". It
    // so carries the same seed, schema key and preparation number, and goes out of use together
    // with it. QString(large) makes a copy, as replace() changes the string it is called on.
    const QString path = QString(large).replace(QStringLiteral("/large-"), QStringLiteral("/large-papers-"));
    if (QFileInfo(path).isFile())
        return path;
    std::fprintf(stderr, "Adding papers of questions to the large school into %s ...\n", qPrintable(path));
    madeWhole(path, [&](const QString& part) {
        QElapsedTimer t;
        t.start();
        if (!QFile::copy(large, part))
            throw DbError(DbError::Kind::CannotOpen, QStringLiteral("cannot copy %1 to %2").arg(large, part));
        // QFile::copy takes over the permissions of its source; the papers are written into this
        // copy, so its owner needs write access.
        QFile::setPermissions(part, QFile::ReadOwner | QFile::WriteOwner);
        UseDatabaseFile(part);
        qint64 written = 0;
        CurrentDb().transaction([&] { written = DemoSchool::addPapers(CurrentDb().engine(), 4, seed); });
        CloseDatabase();
        std::fprintf(stderr, "  %lld marks per question in %.1f s\n", static_cast<long long>(written),
                     double(t.elapsed()) / 1000.0);
    });
    return path;
}

QString WorkingCopy(const QString& database, const QString& folder)
{
    // A school on a server is its own working copy: what the figures write there (rebuilt
    // working tables, the marks of a new exam) leaves it as fit for the next run.
    if (DatabaseLocation::fromText(database).isServer())
        return database;
    const QString copy = folder + QStringLiteral("/") + QFileInfo(database).fileName();
    // QFile::copy refuses to overwrite, so the copy of an earlier figure has to go first. What
    // that figure wrote is lost with it, which gives the next one the cached school's state again.
    QFile::remove(copy);
    if (!QFile::copy(database, copy))
        throw DbError(DbError::Kind::CannotOpen, QStringLiteral("cannot copy %1 to %2").arg(database, copy));
    QFile::setPermissions(copy, QFile::ReadOwner | QFile::WriteOwner);
    return copy;
}

// The inner joins drop a mark whose student, year, class, exam or subject has no row, so the count
// can be lower than the number of rows in tblExam.
qint64 ListedMarks()
{
    return CurrentDb()
        .queryValue(QStringLiteral("SELECT COUNT(*) FROM tblExam AS e "
                                   "JOIN tblStudent AS s ON s.ID = e.StudentID "
                                   "JOIN tblYear AS y ON y.ID = s.YearID "
                                   "JOIN tblClass AS c ON c.ID = s.ClassID "
                                   "JOIN tblExamInfo AS i ON i.ID = e.ExamID "
                                   "JOIN tblSubject AS j ON j.ID = e.SubjectID"))
        .toLongLong();
}

} // namespace BenchData
