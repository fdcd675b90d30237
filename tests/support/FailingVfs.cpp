// SPDX-License-Identifier: GPL-3.0-or-later
#include "tests/support/FailingVfs.h"

#include <QtGlobal>

// A file layer of the engine itself (a VFS) that fails on purpose: the one test fixture that has to
// know the engine's library.
#include <sqlite3.h>

#include <atomic>
#include <mutex>

namespace {

std::atomic<int> g_failAt { 0 }; // 0: disarmed
std::atomic<bool> g_persistent { false };
// Moves only while armed; work done while disarmed leaves no trace here.
std::atomic<int> g_writePoints { 0 };
std::atomic<bool> g_failed { false };

// Set once in Install before our layer is registered, and only read by the callbacks afterwards.
sqlite3_vfs* g_real = nullptr;
// SQLite keeps the pointer it is given at registration, so this object must live as long as the
// process.
sqlite3_vfs g_vfs;

// Our part of an open file; the system layer's own file follows it in the same allocation.
struct File
{
    // Must stay the first member: SQLite passes a pointer to it, and fileOf casts that back to the
    // whole File.
    sqlite3_file base;
    bool counted; // a database or its rollback journal
    // The address just past this struct, which is inside the allocation because Install adds
    // sizeof(File) to szOsFile.
    sqlite3_file* real() { return reinterpret_cast<sqlite3_file*>(this + 1); }
};

File* fileOf(sqlite3_file* f)
{
    return reinterpret_cast<File*>(f);
}

// True when this write point is to fail.
bool failsNow(File* f)
{
    // Temporary files, statement journals and write-ahead logs neither count nor fail.
    if (!f->counted)
        return false;
    const int failAt = g_failAt.load();
    if (failAt == 0)
        return false;
    // The increment is atomic, so two threads never get the same number.
    const int n = ++g_writePoints;
    // With failAt 3, points 1 and 2 pass and 3 fails. Point 4 passes again unless the failure is
    // persistent, in which case writes of a following rollback fail as well.
    if (n == failAt || (n > failAt && g_persistent.load())) {
        g_failed = true;
        return true;
    }
    return false;
}

const sqlite3_io_methods* realMethods(sqlite3_file* f)
{
    return fileOf(f)->real()->pMethods;
}

int xClose(sqlite3_file* f)
{
    return realMethods(f)->xClose(fileOf(f)->real());
}

int xRead(sqlite3_file* f, void* buffer, int amount, sqlite3_int64 offset)
{
    return realMethods(f)->xRead(fileOf(f)->real(), buffer, amount, offset);
}

int xWrite(sqlite3_file* f, const void* buffer, int amount, sqlite3_int64 offset)
{
    // The check comes before the real call, so a failed write leaves the file untouched, not half
    // written.
    if (failsNow(fileOf(f)))
        return SQLITE_FULL;
    return realMethods(f)->xWrite(fileOf(f)->real(), buffer, amount, offset);
}

int xTruncate(sqlite3_file* f, sqlite3_int64 size)
{
    if (failsNow(fileOf(f)))
        return SQLITE_FULL;
    return realMethods(f)->xTruncate(fileOf(f)->real(), size);
}

// Counted, but not carried out: a test never loses power, and one that steps through every
// write point of an operation stays quick.
int xSync(sqlite3_file* f, int)
{
    return failsNow(fileOf(f)) ? SQLITE_IOERR_FSYNC : SQLITE_OK;
}

int xFileSize(sqlite3_file* f, sqlite3_int64* size)
{
    return realMethods(f)->xFileSize(fileOf(f)->real(), size);
}

int xLock(sqlite3_file* f, int level)
{
    return realMethods(f)->xLock(fileOf(f)->real(), level);
}

int xUnlock(sqlite3_file* f, int level)
{
    return realMethods(f)->xUnlock(fileOf(f)->real(), level);
}

int xCheckReservedLock(sqlite3_file* f, int* out)
{
    return realMethods(f)->xCheckReservedLock(fileOf(f)->real(), out);
}

int xFileControl(sqlite3_file* f, int op, void* arg)
{
    return realMethods(f)->xFileControl(fileOf(f)->real(), op, arg);
}

int xSectorSize(sqlite3_file* f)
{
    return realMethods(f)->xSectorSize(fileOf(f)->real());
}

int xDeviceCharacteristics(sqlite3_file* f)
{
    return realMethods(f)->xDeviceCharacteristics(fileOf(f)->real());
}

// The shared-memory and memory-map calls exist only for files whose own layer has them
// (the iVersion of our methods follows the file's own).
int xShmMap(sqlite3_file* f, int page, int size, int extend, void volatile** out)
{
    return realMethods(f)->xShmMap(fileOf(f)->real(), page, size, extend, out);
}

int xShmLock(sqlite3_file* f, int offset, int n, int flags)
{
    return realMethods(f)->xShmLock(fileOf(f)->real(), offset, n, flags);
}

void xShmBarrier(sqlite3_file* f)
{
    realMethods(f)->xShmBarrier(fileOf(f)->real());
}

int xShmUnmap(sqlite3_file* f, int deleteFlag)
{
    return realMethods(f)->xShmUnmap(fileOf(f)->real(), deleteFlag);
}

int xFetch(sqlite3_file* f, sqlite3_int64 offset, int amount, void** out)
{
    return realMethods(f)->xFetch(fileOf(f)->real(), offset, amount, out);
}

int xUnfetch(sqlite3_file* f, sqlite3_int64 offset, void* p)
{
    return realMethods(f)->xUnfetch(fileOf(f)->real(), offset, p);
}

const sqlite3_io_methods* methodsOfVersion(int version)
{
    // SQLite keeps the pointer for as long as the file is open, hence static storage. Version 2
    // adds the shared-memory calls, version 3 the memory-mapped ones.
    static const sqlite3_io_methods byVersion[3] = {
        { 1, xClose, xRead, xWrite, xTruncate, xSync, xFileSize, xLock, xUnlock, xCheckReservedLock, xFileControl,
          xSectorSize, xDeviceCharacteristics, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr },
        { 2, xClose, xRead, xWrite, xTruncate, xSync, xFileSize, xLock, xUnlock, xCheckReservedLock, xFileControl,
          xSectorSize, xDeviceCharacteristics, xShmMap, xShmLock, xShmBarrier, xShmUnmap, nullptr, nullptr },
        { 3, xClose, xRead, xWrite, xTruncate, xSync, xFileSize, xLock, xUnlock, xCheckReservedLock, xFileControl,
          xSectorSize, xDeviceCharacteristics, xShmMap, xShmLock, xShmBarrier, xShmUnmap, xFetch, xUnfetch },
    };
    // A layer newer than version 3 is offered as 3, since the table knows no later calls.
    return &byVersion[qBound(1, version, 3) - 1];
}

int xOpen(sqlite3_vfs*, sqlite3_filename name, sqlite3_file* f, int flags, int* outFlags)
{
    File* file = fileOf(f);
    // Decided once at open, because later calls no longer get the flags.
    file->counted = (flags & (SQLITE_OPEN_MAIN_DB | SQLITE_OPEN_MAIN_JOURNAL)) != 0;
    const int rc = g_real->xOpen(g_real, name, file->real(), flags, outFlags);
    // SQLite closes only a file whose methods are set.
    const sqlite3_io_methods* real = file->real()->pMethods;
    // Set even when rc is an error: if the real layer left methods behind, SQLite still calls
    // xClose, which has to reach it.
    file->base.pMethods = real ? methodsOfVersion(real->iVersion) : nullptr;
    return rc;
}

// The other calls of the layer go to the system's own with its own object, which they may use.
int xDelete(sqlite3_vfs*, const char* name, int)
{
    // Not a write point, so removing a journal is never made to fail.
    return g_real->xDelete(g_real, name, 0); // no sync, as for xSync
}

int xAccess(sqlite3_vfs*, const char* name, int flags, int* out)
{
    return g_real->xAccess(g_real, name, flags, out);
}

int xFullPathname(sqlite3_vfs*, const char* name, int size, char* out)
{
    return g_real->xFullPathname(g_real, name, size, out);
}

void* xDlOpen(sqlite3_vfs*, const char* name)
{
    return g_real->xDlOpen(g_real, name);
}

void xDlError(sqlite3_vfs*, int size, char* out)
{
    g_real->xDlError(g_real, size, out);
}

void (*xDlSym(sqlite3_vfs*, void* handle, const char* symbol))(void)
{
    return g_real->xDlSym(g_real, handle, symbol);
}

void xDlClose(sqlite3_vfs*, void* handle)
{
    g_real->xDlClose(g_real, handle);
}

int xRandomness(sqlite3_vfs*, int size, char* out)
{
    return g_real->xRandomness(g_real, size, out);
}

int xSleep(sqlite3_vfs*, int microseconds)
{
    return g_real->xSleep(g_real, microseconds);
}

int xCurrentTime(sqlite3_vfs*, double* out)
{
    return g_real->xCurrentTime(g_real, out);
}

int xGetLastError(sqlite3_vfs*, int size, char* out)
{
    // The system layer may leave this pointer null; 0 then reports no error code.
    return g_real->xGetLastError ? g_real->xGetLastError(g_real, size, out) : 0;
}

int xCurrentTimeInt64(sqlite3_vfs*, sqlite3_int64* out)
{
    return g_real->xCurrentTimeInt64(g_real, out);
}

} // namespace

void FailingVfs::Install()
{
    static std::once_flag once;
    std::call_once(once, [] {
        // Must run before the registration below. Afterwards the default would be our own layer,
        // and each forwarded call would call itself without end.
        g_real = sqlite3_vfs_find(nullptr);
        if (!g_real)
            qFatal("SQLite has no default file layer");
        g_vfs = sqlite3_vfs {};
        // Version 2: the system-call hooks of version 3 belong to the layer underneath.
        g_vfs.iVersion = 2;
        // SQLite allocates this many bytes per open file: our part first, then the room the system
        // layer asks for.
        g_vfs.szOsFile = int(sizeof(File)) + g_real->szOsFile;
        // SQLite sizes the buffer for xFullPathname by this, and the system layer fills it.
        g_vfs.mxPathname = g_real->mxPathname;
        g_vfs.zName = "veltrane-failing";
        g_vfs.xOpen = xOpen;
        g_vfs.xDelete = xDelete;
        g_vfs.xAccess = xAccess;
        g_vfs.xFullPathname = xFullPathname;
        g_vfs.xDlOpen = xDlOpen;
        g_vfs.xDlError = xDlError;
        g_vfs.xDlSym = xDlSym;
        g_vfs.xDlClose = xDlClose;
        g_vfs.xRandomness = xRandomness;
        g_vfs.xSleep = xSleep;
        g_vfs.xCurrentTime = xCurrentTime;
        g_vfs.xGetLastError = xGetLastError;
        g_vfs.xCurrentTimeInt64 = xCurrentTimeInt64;
        // The 1 makes this the default, so code that opens a database without naming a layer gets
        // it. Connections already open keep the old one.
        if (sqlite3_vfs_register(&g_vfs, 1) != SQLITE_OK)
            qFatal("the failing file layer could not be registered");
    });
}

void FailingVfs::FailAt(int n, bool persistent)
{
    Q_ASSERT(n >= 1);
    // Disarmed while the other values are reset, and armed last, so a write on another thread
    // cannot be counted against a half-set state.
    g_failAt = 0;
    g_writePoints = 0;
    g_failed = false;
    g_persistent = persistent;
    g_failAt = n;
}

void FailingVfs::Disarm()
{
    // The count and the failed flag stay readable until the next FailAt clears them.
    g_failAt = 0;
}

bool FailingVfs::Failed()
{
    return g_failed.load();
}

int FailingVfs::WritePoints()
{
    // After FailAt with an n too high to be reached, this is the number of write points the work
    // needed.
    return g_writePoints.load();
}
