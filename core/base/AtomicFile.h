// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QIODevice>
#include <QString>
#include <QStringList>

#include <functional>

// A file that is written whole or not at all. Its bytes go to a temporary file beside the target
// ("NAME.part-XXXXXXXX", in the same folder so that the rename stays on one file system), which
// the writer holds locked (flock) for as long as it lives; commit() flushes it to the disk, lets
// the caller check it, and only then gives it the target's name. A failure at any point removes
// the temporary and leaves the target's name as it was (no file, or the file that was there).
//
// A writer killed part way leaves its temporary behind, and the kernel drops its lock. A PID in
// the name would not tell such a file from the file of a live writer (PIDs are reused); the lock
// does: removeStale() removes exactly the temporaries whose lock it can take, and every open()
// does so for the temporaries of its own target (removedStale() lists them, for the caller to
// say so).
//
// A target that is a device or a pipe (/dev/stdout) is written as it is, with no temporary; a
// symbolic link keeps pointing where it did, and the file it names is replaced.
//
// Write through the device (write(), a QTextStream, QImage::save), or let a library or a child
// process write temporaryPath() by its name (it must write the same file, not replace it), then
// commit(). A failure's text is for the user: "磁盘已满" and the path when the disk (or the
// user's quota) is full, never a library's "Unknown error".
class AtomicFile : public QIODevice
{
public:
    enum class Existing {
        Replace, // a file at the target's name is replaced
        Keep, // commit() fails, and changes nothing, when a file has the target's name by then
    };

    explicit AtomicFile(const QString& target, Existing existing = Existing::Replace);
    ~AtomicFile() override; // discards what was not committed
    AtomicFile(const AtomicFile&) = delete;
    AtomicFile& operator=(const AtomicFile&) = delete;

    // Who may read the file, for copies of personal data; set before open(), which gives the
    // temporary these rights from its first moment. By default a file gets what the umask
    // leaves. accessLike: the permission bits and group of the file at `model` (a backup of a
    // database file shared by an office's accounts stays shared with them alone; where the
    // group cannot be given, the group's bits are dropped). ownerOnly: 0600.
    void accessLike(const QString& model);
    void ownerOnly();

    // Makes the temporary (empty) and locks it; false with errorText(). Only WriteOnly.
    bool open(OpenMode mode = QIODevice::WriteOnly) override;
    bool isSequential() const override { return true; }

    QString target() const { return m_target; }
    QString temporaryPath() const { return m_temporary; }
    // The temporaries of this target's earlier, killed writers that open() removed.
    const QStringList& removedStale() const { return m_removedStale; }

    // Flushes and syncs the temporary, runs `check` on it (an empty text: sound; else what is
    // wrong, which becomes errorText()), renames it to the target and syncs the folder. False
    // with errorText() and nothing left behind otherwise. The file is closed either way.
    bool commit(const std::function<QString(const QString& temporaryPath)>& check = {});
    // The same with `check` run on a thread of its own while the temporary is synced, so that the
    // two take as long as the longer of them (a copy of a database checked by its engine, which
    // reads what was written through a handle of its own and needs no event loop).
    bool commitCheckingWhileSyncing(const std::function<QString(const QString& temporaryPath)>& check);
    // Removes the temporary; the target's name is as it was.
    void discard();

    bool failed() const { return !m_error.isEmpty(); }
    // Why the file could not be written, for the user; empty while nothing failed.
    QString errorText() const { return m_error; }
    bool diskFull() const { return m_diskFull; }
    // For a library or program that wrote temporaryPath() by its name and failed in its own
    // `words` (with the system's error number when it left one): records the failure (磁盘已满
    // when that number says so or the folder has no room left), discards, and returns it.
    QString failWith(const QString& words, int systemError = 0);

    // The whole of `bytes` as the file `target`; an empty text, or what went wrong.
    static QString writeWhole(const QString& target, const QByteArray& bytes, Existing existing = Existing::Replace);

    // Removes from `folder` the temporaries of this kind whose writer is gone (their lock can
    // be taken), with a database engine's journal beside them; `targetPattern` (a wildcard over
    // the target's file name, "*数据库备份.mdb") narrows them to one kind of file. Returns the
    // paths removed.
    static QStringList removeStale(const QString& folder, const QString& targetPattern = QStringLiteral("*"));
    // The same for the temporaries of one target, which open() removes by itself.
    static QStringList removeStaleOf(const QString& target);
    // What the user reads of temporaries removed: "已删除上次没有写完的临时文件：…"; empty for none.
    static QString describeRemoved(const QStringList& removed);
    // Whether a file name is one of these temporaries.
    static bool isTemporaryName(const QString& fileName);
    // The one text of a full disk: "磁盘已满，无法写入 PATH。请先腾出磁盘空间再试。"
    static QString diskFullText(const QString& path);
    // Whether the folder's file system has (nearly) no room left for this user.
    static bool folderIsFull(const QString& folder);

protected:
    qint64 readData(char* data, qint64 maxSize) override;
    qint64 writeData(const char* data, qint64 size) override;

private:
    bool fail(int error, const QString& doing);
    void removeTemporary();
    bool placeAtTarget();
    void applyAccess();

    QString m_target;
    QString m_temporary;
    Existing m_existing;
    int m_fd = -1;
    bool m_direct = false; // the target is a device or a pipe, written as it is
    QString m_error;
    bool m_diskFull = false;
    bool m_committed = false;

    bool commitWith(const std::function<QString(const QString& temporaryPath)>& check, bool whileSyncing);
    QStringList m_removedStale;
    int m_mode = -1; // permission bits given to the temporary, -1: the umask's
    long m_group = -1; // its group, -1: the process's
};
