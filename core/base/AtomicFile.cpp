// SPDX-License-Identifier: GPL-3.0-or-later
#include "core/base/AtomicFile.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRandomGenerator>
#include <QRegularExpression>

#include <cerrno>
#include <cstring>
#include <thread>

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <sys/statvfs.h>
#include <sys/syscall.h>
#include <unistd.h>

namespace {

// Writes a file under a locked temporary name and moves it to its target only after it has been
// synced and, if asked, checked. open() clears out dead writers' temporaries, then creates, locks
// and names a new one; writeData() fills it through m_fd; commitWith() syncs, checks and calls
// placeAtTarget(). The first failure is kept in m_error, which blocks later writes and the commit,
// and discard() removes what was made. Devices and pipes skip the temporary through m_direct. The
// name patterns at the top must agree with the names that open() builds, or stale files are not
// recognised.
const QString kMarker = QStringLiteral(".part-");
// A temporary is made under this name after its own, locked, and only then given its name: a
// temporary is locked from the moment it has its name.
const QString kBirth = QStringLiteral("-new");
constexpr int kSuffixLength = 8;
// A file under the first name may be one whose writer is about to lock it; it waits this long.
constexpr qint64 kBirthSeconds = 60;

// The first capture is the target's file name: Data.mdb.part-ab12cd34 gives Data.mdb. A birth name
// does not match, because the pattern ends after the eight characters.
const QRegularExpression& temporaryName()
{
    static const QRegularExpression re(QStringLiteral("^(.+)\\.part-[a-z0-9]{%1}$").arg(kSuffixLength));
    return re;
}

const QRegularExpression& birthName()
{
    static const QRegularExpression re(QStringLiteral("^(.+)\\.part-[a-z0-9]{%1}-new$").arg(kSuffixLength));
    return re;
}

// The capture here is the temporary's whole name, not the target's, so a caller matches it against
// temporaryName() once more to reach the target.
const QRegularExpression& journalName()
{
    static const QRegularExpression re(QStringLiteral("^(.+\\.part-[a-z0-9]{%1})-journal$").arg(kSuffixLength));
    return re;
}

QString randomSuffix()
{
    // These characters must stay within the [a-z0-9] of the patterns above. The array's closing
    // NUL is left out by sizeof - 1, so bounded(36) picks an index from 0 to 35.
    static const char alphabet[] = "abcdefghijklmnopqrstuvwxyz0123456789";
    QString s;
    for (int i = 0; i < kSuffixLength; ++i)
        s += QLatin1Char(alphabet[QRandomGenerator::system()->bounded(int(sizeof alphabet - 1))]);
    return s;
}

QByteArray nativeName(const QString& path)
{
    return QFile::encodeName(path);
}

QString systemWords(int error)
{
    return QString::fromLocal8Bit(std::strerror(error));
}

// A used-up quota counts as a full disk, so both give the user the same text and set m_diskFull.
bool isDiskFull(int error)
{
    return error == ENOSPC || error == EDQUOT;
}

void syncFolder(const QString& folder)
{
    // Makes the rename itself durable; some file systems refuse to sync a folder, which is no failure.
    const int fd = ::open(nativeName(folder).constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0)
        return;
    ::fsync(fd);
    ::close(fd);
}

// Removes the temporary at `path` when its writer is gone: its lock can be taken, it is still the
// file that was opened, and it is at least `minimumAge` seconds old.
bool removeIfStale(const QString& path, qint64 minimumAge)
{
    const QByteArray name = nativeName(path);
    // O_NOFOLLOW refuses a symbolic link under this name, and O_NONBLOCK keeps the open from
    // hanging on a pipe that nobody writes to.
    const int fd = ::open(name.constData(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW | O_NONBLOCK);
    if (fd < 0)
        return false;
    bool removed = false;
    // LOCK_NB gives up at once when a writer holds the lock. An flock belongs to the open file,
    // not to the process, so a temporary being written by this same program is left alone too.
    if (::flock(fd, LOCK_EX | LOCK_NB) == 0) {
        struct stat opened
        {
        };
        struct stat named
        {
        };
        // The writer may have committed between the open and the lock: the opened file is then the
        // finished target and the temporary name is gone or belongs to another file. Comparing
        // inode and device stops the unlink in that case.
        const bool same = ::fstat(fd, &opened) == 0 && ::lstat(name.constData(), &named) == 0
            && opened.st_ino == named.st_ino && opened.st_dev == named.st_dev && S_ISREG(opened.st_mode);
        // A modification time in the future makes the age negative, and the file then stays even
        // with a minimum age of 0.
        const qint64 age = QDateTime::currentSecsSinceEpoch() - qint64(opened.st_mtime);
        if (same && age >= minimumAge) {
            removed = ::unlink(name.constData()) == 0;
            if (removed)
                ::unlink(nativeName(path + QStringLiteral("-journal")).constData());
        }
    }
    ::close(fd); // drops the lock
    return removed;
}

// Lists the folder once and works from that list. A journal that removeIfStale() deleted together
// with its temporary is still in the list, but QFile::remove() fails for it, so it is not
// reported.
QStringList removeStaleWhere(const QString& folder, const std::function<bool(const QString& target)>& wanted)
{
    QStringList removed;
    const QDir dir(folder);
    const QStringList names = dir.entryList(QDir::Files | QDir::Hidden | QDir::System);
    for (const QString& name : names) {
        const auto m = temporaryName().match(name);
        if (m.hasMatch() && wanted(m.captured(1)) && removeIfStale(dir.filePath(name), 0))
            removed << QDir::toNativeSeparators(dir.filePath(name));
        const auto b = birthName().match(name);
        // A birth file may be unlocked for a moment while its writer is alive, so the lock alone
        // proves nothing here and the age has to decide as well.
        if (b.hasMatch() && wanted(b.captured(1)) && removeIfStale(dir.filePath(name), kBirthSeconds))
            removed << QDir::toNativeSeparators(dir.filePath(name));
    }
    // A journal whose temporary is gone belongs to no live writer.
    for (const QString& name : names) {
        const auto m = journalName().match(name);
        if (!m.hasMatch() || !wanted(temporaryName().match(m.captured(1)).captured(1)))
            continue;
        if (!QFileInfo::exists(dir.filePath(m.captured(1))) && QFile::remove(dir.filePath(name)))
            removed << QDir::toNativeSeparators(dir.filePath(name));
    }
    return removed;
}

} // namespace

AtomicFile::AtomicFile(const QString& target, Existing existing)
    : m_target(QFileInfo(target).absoluteFilePath())
    , m_existing(existing)
{
}

// After a failed or missing commit this is the last chance to remove the temporary. A second
// discard() does no harm, because removeTemporary() empties the name and the descriptor.
AtomicFile::~AtomicFile()
{
    if (!m_committed)
        discard();
}

bool AtomicFile::open(OpenMode mode)
{
    if (isOpen() || (mode & ~(QIODevice::WriteOnly | QIODevice::Truncate | QIODevice::Unbuffered)) != 0
        || !(mode & QIODevice::WriteOnly)) {
        m_error = QStringLiteral("无法写入文件 %1：只能新写一个文件。").arg(QDir::toNativeSeparators(m_target));
        return false;
    }
    // The state of an earlier run is cleared, so one object can be opened again after a commit or
    // a failure.
    m_error.clear();
    m_diskFull = false;
    m_committed = false;
    // A link keeps pointing where it did: the file it names is the one replaced.
    if (const QFileInfo link(m_target); link.isSymLink())
        m_target = link.symLinkTarget();
    const QFileInfo info(m_target);
    if (info.isDir()) {
        m_error = QStringLiteral("“%1”是一个文件夹，不能写成文件。").arg(QDir::toNativeSeparators(m_target));
        return false;
    }
    struct stat existing
    {
    };
    if (::stat(nativeName(m_target).constData(), &existing) == 0 && !S_ISREG(existing.st_mode)) {
        // A device or a pipe (/dev/stdout, a printer's) is written as it is: it cannot be renamed over,
        // and what it took is gone once written.
        if (m_existing == Existing::Keep) {
            m_error = QStringLiteral("文件已经存在, 不会覆盖: %1").arg(QDir::toNativeSeparators(m_target));
            return false;
        }
        m_direct = true;
        m_fd = ::open(nativeName(m_target).constData(), O_WRONLY | O_CLOEXEC | O_NOCTTY);
        if (m_fd < 0)
            return fail(errno, QStringLiteral("打开"));
        // The temporary path is the device itself here, so code that writes by name still works;
        // m_direct is what keeps removeTemporary() from unlinking it.
        m_temporary = m_target;
        return QIODevice::open(QIODevice::WriteOnly | QIODevice::Unbuffered);
    }
    m_removedStale = removeStaleOf(m_target);
    // Only a name that is already taken leads to another try with a new suffix; other errors end
    // the loop and are reported.
    for (int attempt = 0; attempt < 16 && m_fd < 0; ++attempt) {
        m_temporary = info.absoluteFilePath() + kMarker + randomSuffix();
        const QByteArray birth = nativeName(m_temporary + kBirth);
        m_fd = ::open(birth.constData(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
        if (m_fd < 0) {
            if (errno != EEXIST)
                break;
            continue;
        }
        // The rights are set while the file is still empty and under its birth name, before any
        // content can be read from it.
        applyAccess();
        // The lock is held until the file is renamed or removed; a file system without such locks
        // leaves the temporary unlocked, and removeStale() then never takes it for a dead writer's.
        ::flock(m_fd, LOCK_EX | LOCK_NB);
        const QByteArray name = nativeName(m_temporary);
        // link() fails when the name exists, so another writer's temporary is not overwritten.
        // When it fails for another reason, such as a file system without hard links, rename()
        // gives the name instead.
        if (::link(birth.constData(), name.constData()) == 0) {
            ::unlink(birth.constData());
        } else if (errno == EEXIST || ::rename(birth.constData(), name.constData()) != 0) {
            const int error = errno;
            ::unlink(birth.constData());
            ::close(m_fd);
            m_fd = -1;
            if (error != EEXIST) {
                m_temporary.clear();
                return fail(error, QStringLiteral("建立"));
            }
        }
    }
    if (m_fd < 0) {
        const int error = errno;
        m_temporary.clear();
        return fail(error, QStringLiteral("建立"));
    }
    return QIODevice::open(QIODevice::WriteOnly | QIODevice::Unbuffered);
}

void AtomicFile::accessLike(const QString& model)
{
    struct stat st
    {
    };
    if (::stat(nativeName(model).constData(), &st) != 0)
        return;
    // Only read and write bits are taken over; execute and set-id bits are dropped, so a model of
    // 0755 gives 0644.
    m_mode = int(st.st_mode & 0666);
    m_group = long(st.st_gid);
}

void AtomicFile::ownerOnly()
{
    m_mode = 0600;
    m_group = -1;
}

// Works on the descriptor, so the file's current name does not matter. The group comes before the
// mode because a refused group changes the mode: 0660 becomes 0600.
void AtomicFile::applyAccess()
{
    if (m_mode < 0)
        return;
    int mode = m_mode;
    if (m_group >= 0 && ::fchown(m_fd, uid_t(-1), gid_t(m_group)) != 0)
        mode &= ~0070; // not a group of this user's: none of its members may read the copy
    ::fchmod(m_fd, mode_t(mode));
}

qint64 AtomicFile::readData(char*, qint64)
{
    return -1;
}

qint64 AtomicFile::writeData(const char* data, qint64 size)
{
    if (m_fd < 0 || failed())
        return -1;
    qint64 done = 0;
    // write() may take fewer bytes than asked, so the loop goes on from where it stopped; a call
    // interrupted by a signal is repeated.
    while (done < size) {
        const ssize_t n = ::write(m_fd, data + done, size_t(size - done));
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0) {
            // A write that takes nothing without an error is treated as a full disk. The recorded
            // failure makes a later commit refuse the incomplete file.
            fail(n < 0 ? errno : ENOSPC, QStringLiteral("写入"));
            return -1;
        }
        done += n;
    }
    return done;
}

// Keeps the first failure, since later ones are often only its consequences. It returns false in
// both cases, so that callers can return its result directly.
bool AtomicFile::fail(int error, const QString& doing)
{
    if (!m_error.isEmpty())
        return false;
    m_diskFull = isDiskFull(error);
    const QString where = QDir::toNativeSeparators(m_target);
    m_error
        = m_diskFull ? diskFullText(where) : QStringLiteral("无法%1文件 %2：%3").arg(doing, where, systemWords(error));
    setErrorString(m_error);
    return false;
}

QString AtomicFile::failWith(const QString& words, int systemError)
{
    if (m_error.isEmpty()) {
        const QString where = QDir::toNativeSeparators(m_target);
        // A library may leave no usable error number, so the free space of the target's folder is
        // looked at as well.
        if (isDiskFull(systemError) || folderIsFull(QFileInfo(m_target).absolutePath())) {
            m_diskFull = true;
            m_error = diskFullText(where);
        } else {
            m_error = words.isEmpty() ? QStringLiteral("无法写入文件 %1。").arg(where)
                                      : QStringLiteral("无法写入文件 %1：%2").arg(where, words);
        }
        setErrorString(m_error);
    }
    const QString error = m_error;
    discard();
    return error;
}

bool AtomicFile::commit(const std::function<QString(const QString& temporaryPath)>& check)
{
    return commitWith(check, false);
}

bool AtomicFile::commitCheckingWhileSyncing(const std::function<QString(const QString& temporaryPath)>& check)
{
    return commitWith(check, true);
}

// The order is sync, check, rename, folder sync. Renaming before the sync could leave the target's
// name on incomplete content after a power loss.
bool AtomicFile::commitWith(const std::function<QString(const QString& temporaryPath)>& check, bool whileSyncing)
{
    if (m_fd < 0) {
        if (m_error.isEmpty())
            m_error = QStringLiteral("无法写入文件 %1。").arg(QDir::toNativeSeparators(m_target));
        return false;
    }
    QString checked;
    std::thread checker;
    // Until join() the check thread alone touches `checked`, and this thread only syncs.
    // m_temporary must not change in that time.
    if (whileSyncing && check && !failed())
        checker = std::thread([&] { checked = check(m_temporary); });
    const int synced = ::fsync(m_fd);
    // Saved at once, because join() may change errno before it is looked at.
    const int syncError = errno;
    if (checker.joinable())
        checker.join();
    // Pipes and some devices cannot be synced and answer EINVAL or EROFS; for a direct target that
    // is no failure.
    if (!failed() && synced != 0 && !(m_direct && (syncError == EINVAL || syncError == EROFS)))
        fail(syncError, QStringLiteral("写入"));
    if (!failed() && check) {
        if (const QString problem = whileSyncing ? checked : check(m_temporary); !problem.isEmpty()) {
            // A check can fail merely because there was no room left, so a full folder takes
            // precedence over the check's own words.
            if (folderIsFull(QFileInfo(m_target).absolutePath())) {
                m_diskFull = true;
                m_error = diskFullText(QDir::toNativeSeparators(m_target));
            } else {
                m_error = problem;
            }
        }
    }
    if (failed() || (!m_direct && !placeAtTarget())) {
        discard();
        return false;
    }
    m_committed = true;
    if (!m_direct)
        syncFolder(QFileInfo(m_target).absolutePath());
    ::close(m_fd); // the lock goes with it, after the rename
    m_fd = -1;
    m_temporary.clear();
    m_direct = false;
    QIODevice::close();
    return true;
}

// Replace relies on rename() swapping the name in one step, so a reader finds either the old file
// or the new one. Keep tries several ways in turn, from the strictest to the most widely
// supported.
bool AtomicFile::placeAtTarget()
{
    const QByteArray from = nativeName(m_temporary);
    const QByteArray to = nativeName(m_target);
    if (m_existing == Existing::Replace) {
        if (::rename(from.constData(), to.constData()) == 0)
            return true;
        return fail(errno, QStringLiteral("写入"));
    }
    // A name that must not be taken from a file that appeared meanwhile: a hard link fails when
    // the name exists; where the file system has none, the kernel's rename that keeps a target.
    if (::link(from.constData(), to.constData()) == 0) {
        ::unlink(from.constData());
        return true;
    }
    int error = errno;
    if (error != EEXIST) {
#ifdef SYS_renameat2
        if (::syscall(SYS_renameat2, AT_FDCWD, from.constData(), AT_FDCWD, to.constData(), 1 /* RENAME_NOREPLACE */)
            == 0)
            return true;
        error = errno;
#endif
        if (error == EINVAL || error == ENOSYS || error == EPERM || error == EOPNOTSUPP) {
            // The link test is needed as well, because exists() follows a link and says no for one
            // whose file is missing.
            if (QFileInfo::exists(m_target) || QFileInfo(m_target).isSymLink())
                error = EEXIST;
            else if (::rename(from.constData(), to.constData()) == 0)
                return true;
            else
                error = errno;
        }
    }
    if (error == EEXIST) {
        m_error = QStringLiteral("文件已经存在, 不会覆盖: %1").arg(QDir::toNativeSeparators(m_target));
        setErrorString(m_error);
        return false;
    }
    return fail(error, QStringLiteral("写入"));
}

void AtomicFile::discard()
{
    removeTemporary();
    if (isOpen())
        QIODevice::close();
}

// The descriptor, and with it the lock, is closed after the unlink. A direct target is only
// closed, and what was already written to it stays written.
void AtomicFile::removeTemporary()
{
    if (!m_temporary.isEmpty() && !m_direct) {
        ::unlink(nativeName(m_temporary).constData());
        ::unlink(nativeName(m_temporary + QStringLiteral("-journal")).constData());
    }
    if (m_fd >= 0)
        ::close(m_fd);
    m_fd = -1;
    m_temporary.clear();
    m_direct = false;
}

QString AtomicFile::writeWhole(const QString& target, const QByteArray& bytes, Existing existing)
{
    AtomicFile file(target, existing);
    // Each step runs only if the one before it succeeded, and a failing step has set the error
    // text that is returned.
    if (!file.open() || file.write(bytes) != bytes.size() || !file.commit())
        return file.errorText();
    return {};
}

QStringList AtomicFile::removeStale(const QString& folder, const QString& targetPattern)
{
    // The expression is anchored, so the wildcard must cover the target's whole name, the part
    // before .part-.
    const QRegularExpression wanted(QRegularExpression::wildcardToRegularExpression(targetPattern));
    return removeStaleWhere(folder, [&wanted](const QString& target) { return wanted.match(target).hasMatch(); });
}

QStringList AtomicFile::removeStaleOf(const QString& target)
{
    const QFileInfo info(target);
    const QString name = info.fileName();
    // Compares names exactly, so a target containing * or [ is not read as a pattern.
    return removeStaleWhere(info.absolutePath(), [&name](const QString& of) { return of == name; });
}

QString AtomicFile::describeRemoved(const QStringList& removed)
{
    if (removed.isEmpty())
        return {};
    return QStringLiteral("已删除上次没有写完的临时文件：%1").arg(removed.join(QStringLiteral("、")));
}

bool AtomicFile::isTemporaryName(const QString& fileName)
{
    return temporaryName().match(fileName).hasMatch() || journalName().match(fileName).hasMatch()
        || birthName().match(fileName).hasMatch();
}

QString AtomicFile::diskFullText(const QString& path)
{
    return QStringLiteral("磁盘已满，无法写入 %1。请先腾出磁盘空间再试。").arg(path);
}

bool AtomicFile::folderIsFull(const QString& folder)
{
    struct statvfs fs
    {
    };
    // When the file system cannot be asked, the folder counts as not full and the original error
    // is shown.
    if (::statvfs(nativeName(folder).constData(), &fs) != 0)
        return false;
    // Root may also write into the blocks a file system keeps back for it.
    const unsigned long long blocks = ::geteuid() == 0 ? fs.f_bfree : fs.f_bavail;
    const unsigned long long nodes = ::geteuid() == 0 ? fs.f_ffree : fs.f_favail;
    constexpr unsigned long long kNearlyNothing = 64 * 1024;
    // With 4096-byte blocks, 15 free blocks (61440 bytes) count as full and 16 (65536) do not.
    // Some file systems report no inode total, so a zero there is not taken as a shortage.
    return blocks * fs.f_frsize < kNearlyNothing || (fs.f_files > 0 && nodes == 0);
}
