/*
 * Wraps SQLite's unix VFS so that writes and truncations of main databases and WALs collect in a
 * FileState until a sync applies them, in order, to the real file. One process-wide Power, guarded
 * by its mutex, holds the per-path states, the event counter and the cut settings. Each write,
 * truncation or sync of such a file goes through countEventLocked, which can call cutLocked to
 * drop, keep or garble the pending data and turn the power off. After that, file operations fail
 * with I/O errors and opens fail, until reset() or install() turns the power back on.
 */
#include "PowerCutVfs.h"

#include <QByteArray>
#include <algorithm>
#include <cstring>
#include <fcntl.h>
#include <map>
#include <memory>
#include <mutex>
#include <random>
#include <sqlite3.h>
#include <string>
#include <unistd.h>
#include <vector>

namespace {

// The unit in which a disk that loses power leaves unsynced data written,
// untouched or garbled.
constexpr qint64 SectorSize = 512;

// A write or a truncation the file system holds in memory.
struct PendingOp
{
    // For a write, the offset where data lands. For a truncation, data stays empty.
    qint64 offset = 0; // the new size for a truncation
    QByteArray data;
    bool truncate = false;
};

// One database file (or WAL) as the machine sees it: what is on the disk (the
// real file) and what is waiting for a sync. Shared by every connection that
// has the file open, and kept after they close, as a page cache would be.
struct FileState
{
    // Applied in the order queued, both by a sync and by reads overlaying them.
    std::vector<PendingOp> pending;
    // Follows the last queued operation: a write can only grow it, and a truncation sets it
    // outright.
    qint64 size = 0; // including what is pending
};

struct Power
{
    std::mutex mutex;
    sqlite3_vfs vfs{};
    sqlite3_vfs *unixVfs = nullptr;
    bool registered = false;
    // Keyed by the name SQLite opened the file with. A file's state is created by its first opener
    // and dropped on delete, cut or reset.
    std::map<std::string, std::shared_ptr<FileState>> files;
    bool off = false;
    qint64 events = 0;
    // Zero means never cut. Otherwise the event whose count reaches this number cuts the power,
    // and that event fails.
    qint64 cutAt = 0;
    bool tear = false;
    std::mt19937_64 random;
    int synchronousLevel = -1;
    PowerCutVfs::Tearing tearing;
};

Power &power()
{
    static Power p;
    return p;
}

struct alignas(16) CutFile
{
    sqlite3_file base;
    // Points into the same allocation, sizeof(CutFile) bytes in, which is why the VFS's szOsFile
    // is the sum of both sizes.
    sqlite3_file *real;                // the unix VFS's file, right after this one
    // Heap-held copy of the map's shared_ptr, so the FileState outlives a cut that clears the map
    // and this handle can still be closed.
    std::shared_ptr<FileState> *state; // null: a file that needs no durability
    std::string *path;
};

sqlite3_file *realOf(sqlite3_file *file)
{
    return reinterpret_cast<CutFile *>(file)->real;
}

// Writes straight to the disk image, for the part of unsynced data that the
// cut lets through.
void writeThrough(const std::string &path, const PendingOp &op)
{
    const int fd = ::open(path.c_str(), O_WRONLY);
    if (fd < 0)
        return;
    if (op.truncate) {
        if (::ftruncate(fd, op.offset) != 0) {
            // The truncation simply did not happen.
        }
    } else if (::pwrite(fd, op.data.constData(), size_t(op.data.size()), op.offset) < 0) {
        // Nor did the write.
    }
    ::close(fd);
}

// Caller holds the mutex. Runs at most once per power-on. Without tearing, every pending write
// counts its sectors as lost, rounded up: 1000 bytes gives (1000+511)/512 = 2, and a truncation
// adds 0.
void cutLocked()
{
    Power &p = power();
    if (p.off)
        return;
    p.off = true;
    p.tearing = {};
    for (auto &[path, state] : p.files) {
        for (const PendingOp &op : state->pending) {
            if (!p.tear) {
                p.tearing.lost += (op.data.size() + SectorSize - 1) / SectorSize;
                continue;
            }
            if (op.truncate) {
                // A torn truncation reaches the disk half the time.
                if (p.random() % 2)
                    writeThrough(path, op);
                continue;
            }
            // The last piece may be shorter than a sector; 1300 bytes split into 512, 512 and 276.
            for (qint64 at = 0; at < op.data.size(); at += SectorSize) {
                PendingOp piece;
                piece.offset = op.offset + at;
                piece.data = op.data.mid(at, SectorSize);
                switch (p.random() % 3) {
                case 0:
                    ++p.tearing.kept;
                    writeThrough(path, piece);
                    break;
                case 1:
                    ++p.tearing.lost;
                    break;
                default:
                    ++p.tearing.garbled;
                    for (char &c : piece.data)
                        c = char(p.random());
                    writeThrough(path, piece);
                    break;
                }
            }
        }
        state->pending.clear();
    }
    // Open handles keep their states through the copies they hold, but later opens start fresh
    // from the disk image.
    p.files.clear();
}

// Counts a write, truncation or sync; true when the power is (now) off.
bool countEventLocked()
{
    Power &p = power();
    if (p.off)
        return true;
    // Events are counted only while the power is on. With cutAt 3, the third write, truncation or
    // sync cuts the power and reports failure.
    ++p.events;
    if (p.cutAt > 0 && p.events >= p.cutAt)
        cutLocked();
    return p.off;
}

int cutClose(sqlite3_file *file)
{
    auto *f = reinterpret_cast<CutFile *>(file);
    // pMethods of the real file is null when its open failed, and then there is nothing to close.
    const int rc = f->real->pMethods ? f->real->pMethods->xClose(f->real) : SQLITE_OK;
    {
        std::lock_guard lock(power().mutex);
        // Deleting the copy under the mutex keeps it from racing with cuts that walk the shared
        // states.
        delete f->state;
        delete f->path;
    }
    return rc;
}

int cutRead(sqlite3_file *file, void *buffer, int amount, sqlite3_int64 offset)
{
    auto *f = reinterpret_cast<CutFile *>(file);
    std::lock_guard lock(power().mutex);
    if (power().off)
        return SQLITE_IOERR_READ;
    if (!f->state)
        return f->real->pMethods->xRead(f->real, buffer, amount, offset);
    // What the disk holds (zeros past its end), then what is pending over it.
    const int rc = f->real->pMethods->xRead(f->real, buffer, amount, offset);
    // A short read from the real file still leaves the buffer filled, zeros past the disk's end,
    // so overlaying can go on.
    if (rc != SQLITE_OK && rc != SQLITE_IOERR_SHORT_READ)
        return rc;
    auto *bytes = static_cast<char *>(buffer);
    const qint64 end = offset + amount;
    // Later operations override earlier ones, as the sync would apply them. A truncation at 1050
    // on a read of 100 bytes at 1000 zeroes the last 50 bytes, and a truncation at or below 1000
    // zeroes all 100.
    for (const PendingOp &op : (*f->state)->pending) {
        if (op.truncate) {
            if (op.offset < end)
                std::memset(bytes + std::max<qint64>(0, op.offset - offset),
                            0,
                            size_t(end - std::max<qint64>(op.offset, offset)));
            continue;
        }
        const qint64 from = std::max<qint64>(offset, op.offset);
        const qint64 to = std::min<qint64>(end, op.offset + op.data.size());
        if (from < to)
            std::memcpy(bytes + (from - offset),
                        op.data.constData() + (from - op.offset),
                        size_t(to - from));
    }
    const qint64 size = (*f->state)->size;
    // Beyond the size including pending operations, the bytes read as zeros and SQLite is told the
    // read was short, as with a real file that ends there.
    if (end > size) {
        const qint64 from = std::max<qint64>(offset, size);
        std::memset(bytes + (from - offset), 0, size_t(end - from));
        return SQLITE_IOERR_SHORT_READ;
    }
    return SQLITE_OK;
}

int cutWrite(sqlite3_file *file, const void *buffer, int amount, sqlite3_int64 offset)
{
    auto *f = reinterpret_cast<CutFile *>(file);
    std::lock_guard lock(power().mutex);
    // Files without a state go straight to disk and are not counted as events; they only fail once
    // the power is off.
    if (!f->state)
        return power().off ? SQLITE_IOERR_WRITE
                           : f->real->pMethods->xWrite(f->real, buffer, amount, offset);
    // A write that cuts the power is itself never queued.
    if (countEventLocked())
        return SQLITE_IOERR_WRITE;
    FileState &state = **f->state;
    state.pending.push_back({offset, QByteArray(static_cast<const char *>(buffer), amount), false});
    state.size = std::max<qint64>(state.size, offset + amount);
    return SQLITE_OK;
}

int cutTruncate(sqlite3_file *file, sqlite3_int64 size)
{
    auto *f = reinterpret_cast<CutFile *>(file);
    std::lock_guard lock(power().mutex);
    if (!f->state)
        return power().off ? SQLITE_IOERR_TRUNCATE : f->real->pMethods->xTruncate(f->real, size);
    if (countEventLocked())
        return SQLITE_IOERR_TRUNCATE;
    FileState &state = **f->state;
    state.pending.push_back({size, QByteArray(), true});
    // The size is set even when it grows, since a truncation past the end extends a file.
    state.size = size;
    return SQLITE_OK;
}

int cutSync(sqlite3_file *file, int flags)
{
    auto *f = reinterpret_cast<CutFile *>(file);
    std::lock_guard lock(power().mutex);
    if (!f->state)
        return power().off ? SQLITE_IOERR_FSYNC : f->real->pMethods->xSync(f->real, flags);
    if (countEventLocked())
        return SQLITE_IOERR_FSYNC;
    // Everything pending reaches the disk, in order, and the disk is synced.
    FileState &state = **f->state;
    // On a failing write the pending list stays as it is, so nothing queued is forgotten.
    for (const PendingOp &op : state.pending) {
        const int rc = op.truncate ? f->real->pMethods->xTruncate(f->real, op.offset)
                                   : f->real->pMethods->xWrite(f->real,
                                                               op.data.constData(),
                                                               int(op.data.size()),
                                                               op.offset);
        if (rc != SQLITE_OK)
            return rc;
    }
    state.pending.clear();
    return f->real->pMethods->xSync(f->real, flags);
}

int cutFileSize(sqlite3_file *file, sqlite3_int64 *size)
{
    auto *f = reinterpret_cast<CutFile *>(file);
    std::lock_guard lock(power().mutex);
    if (power().off)
        return SQLITE_IOERR_FSTAT;
    if (!f->state)
        return f->real->pMethods->xFileSize(f->real, size);
    *size = (*f->state)->size;
    return SQLITE_OK;
}

int cutLock(sqlite3_file *file, int level)
{
    return realOf(file)->pMethods->xLock(realOf(file), level);
}

int cutUnlock(sqlite3_file *file, int level)
{
    return realOf(file)->pMethods->xUnlock(realOf(file), level);
}

int cutCheckReservedLock(sqlite3_file *file, int *out)
{
    return realOf(file)->pMethods->xCheckReservedLock(realOf(file), out);
}

int cutFileControl(sqlite3_file *file, int op, void *arg)
{
    auto *f = reinterpret_cast<CutFile *>(file);
    // Swallowing these hints keeps the real file from growing while its size is tracked here.
    if (f->state && (op == SQLITE_FCNTL_SIZE_HINT || op == SQLITE_FCNTL_CHUNK_SIZE))
        return SQLITE_OK; // these would grow the real file behind the page cache's back
    if (op == SQLITE_FCNTL_PRAGMA) {
        auto **words = static_cast<char **>(arg);
        int level = -1;
        {
            std::lock_guard lock(power().mutex);
            level = power().synchronousLevel;
        }
        // words[2] is SQLite's own copy of the value: at least one byte and its end.
        if (level >= 0 && words[1] && words[2] && sqlite3_stricmp(words[1], "synchronous") == 0) {
            words[2][0] = char('0' + level);
            words[2][1] = 0;
        }
    }
    return f->real->pMethods->xFileControl(f->real, op, arg);
}

int cutSectorSize(sqlite3_file *file)
{
    return realOf(file)->pMethods->xSectorSize(realOf(file));
}

int cutDeviceCharacteristics(sqlite3_file *file)
{
    return realOf(file)->pMethods->xDeviceCharacteristics(realOf(file));
}

// Shared memory is memory: it goes through as it is, and a cut machine's is
// removed before the files are opened again.
int cutShmMap(sqlite3_file *file, int page, int pageSize, int extend, void volatile **out)
{
    return realOf(file)->pMethods->xShmMap(realOf(file), page, pageSize, extend, out);
}

int cutShmLock(sqlite3_file *file, int offset, int n, int flags)
{
    return realOf(file)->pMethods->xShmLock(realOf(file), offset, n, flags);
}

void cutShmBarrier(sqlite3_file *file)
{
    realOf(file)->pMethods->xShmBarrier(realOf(file));
}

int cutShmUnmap(sqlite3_file *file, int deleteFlag)
{
    return realOf(file)->pMethods->xShmUnmap(realOf(file), deleteFlag);
}

// Without xFetch and xUnfetch, SQLite cannot map the file and bypass the pending data.
const sqlite3_io_methods cutMethods = {
    2, // no memory mapping: every read comes through cutRead
    cutClose,
    cutRead,
    cutWrite,
    cutTruncate,
    cutSync,
    cutFileSize,
    cutLock,
    cutUnlock,
    cutCheckReservedLock,
    cutFileControl,
    cutSectorSize,
    cutDeviceCharacteristics,
    cutShmMap,
    cutShmLock,
    cutShmBarrier,
    cutShmUnmap,
    nullptr,
    nullptr,
};

int cutOpen(sqlite3_vfs *, const char *name, sqlite3_file *file, int flags, int *outFlags)
{
    Power &p = power();
    auto *f = reinterpret_cast<CutFile *>(file);
    // Left null until the real open succeeds, so SQLite does not call xClose on a file that never
    // opened.
    f->base.pMethods = nullptr;
    f->real = reinterpret_cast<sqlite3_file *>(reinterpret_cast<char *>(file) + sizeof(CutFile));
    f->state = nullptr;
    f->path = nullptr;
    {
        std::lock_guard lock(p.mutex);
        if (p.off)
            return SQLITE_CANTOPEN;
    }
    const int rc = p.unixVfs->xOpen(p.unixVfs, name, f->real, flags, outFlags);
    if (rc != SQLITE_OK)
        return rc;
    f->base.pMethods = &cutMethods;
    // Rollback journals, temporary files and files deleted on close are passed straight through;
    // only named main databases and WALs have their writes held back.
    const bool durable = name && !(flags & SQLITE_OPEN_DELETEONCLOSE)
                         && (flags & (SQLITE_OPEN_MAIN_DB | SQLITE_OPEN_WAL));
    if (!durable)
        return SQLITE_OK;
    std::lock_guard lock(p.mutex);
    std::shared_ptr<FileState> &state = p.files[name];
    if (!state) {
        state = std::make_shared<FileState>();
        sqlite3_int64 size = 0;
        // The first opener seeds the size from the disk, and later openers of the same path share
        // what is pending.
        f->real->pMethods->xFileSize(f->real, &size);
        state->size = size;
    }
    f->state = new std::shared_ptr<FileState>(state);
    f->path = new std::string(name);
    return SQLITE_OK;
}

int cutDelete(sqlite3_vfs *, const char *name, int syncDirectory)
{
    Power &p = power();
    std::lock_guard lock(p.mutex);
    if (p.off)
        return SQLITE_IOERR_DELETE;
    // SQLite deletes a WAL only once everything in it is synced into the
    // database, so whether the deletion itself survives a cut makes no difference.
    p.files.erase(name);
    return p.unixVfs->xDelete(p.unixVfs, name, syncDirectory);
}

int cutAccess(sqlite3_vfs *, const char *name, int flags, int *out)
{
    return power().unixVfs->xAccess(power().unixVfs, name, flags, out);
}

int cutFullPathname(sqlite3_vfs *, const char *name, int size, char *out)
{
    return power().unixVfs->xFullPathname(power().unixVfs, name, size, out);
}

int cutRandomness(sqlite3_vfs *, int size, char *out)
{
    return power().unixVfs->xRandomness(power().unixVfs, size, out);
}

int cutSleep(sqlite3_vfs *, int microseconds)
{
    return power().unixVfs->xSleep(power().unixVfs, microseconds);
}

int cutCurrentTime(sqlite3_vfs *, double *out)
{
    return power().unixVfs->xCurrentTime(power().unixVfs, out);
}

int cutGetLastError(sqlite3_vfs *, int size, char *out)
{
    return power().unixVfs->xGetLastError(power().unixVfs, size, out);
}

int cutCurrentTimeInt64(sqlite3_vfs *, sqlite3_int64 *out)
{
    return power().unixVfs->xCurrentTimeInt64(power().unixVfs, out);
}

} // namespace

// Sets up the VFS once, copying path limits from the unix VFS. Each call turns the power back on,
// forgets all file states and makes the VFS the default, but leaves the event count, cut point and
// seed alone.
void PowerCutVfs::install()
{
    Power &p = power();
    std::lock_guard lock(p.mutex);
    if (!p.registered) {
        p.unixVfs = sqlite3_vfs_find("unix");
        // Version 2 covers xCurrentTimeInt64, which is set below.
        p.vfs.iVersion = 2;
        p.vfs.szOsFile = int(sizeof(CutFile)) + p.unixVfs->szOsFile;
        p.vfs.mxPathname = p.unixVfs->mxPathname;
        p.vfs.zName = "powercut";
        p.vfs.xOpen = cutOpen;
        p.vfs.xDelete = cutDelete;
        p.vfs.xAccess = cutAccess;
        p.vfs.xFullPathname = cutFullPathname;
        p.vfs.xRandomness = cutRandomness;
        p.vfs.xSleep = cutSleep;
        p.vfs.xCurrentTime = cutCurrentTime;
        p.vfs.xGetLastError = cutGetLastError;
        p.vfs.xCurrentTimeInt64 = cutCurrentTimeInt64;
        p.registered = true;
    }
    p.off = false;
    p.files.clear();
    sqlite3_vfs_register(&p.vfs, 1);
}

void PowerCutVfs::uninstall()
{
    Power &p = power();
    std::lock_guard lock(p.mutex);
    // Nothing to restore when install() never ran.
    if (p.unixVfs)
        sqlite3_vfs_register(p.unixVfs, 1);
}

void PowerCutVfs::reset(quint64 seed, qint64 cutAt, bool tear)
{
    Power &p = power();
    std::lock_guard lock(p.mutex);
    // Also forgets file states, so data written after the reset starts from what is on disk.
    p.off = false;
    p.files.clear();
    p.events = 0;
    p.cutAt = cutAt;
    p.tear = tear;
    p.random.seed(seed);
    p.tearing = {};
}

void PowerCutVfs::powerOff()
{
    std::lock_guard lock(power().mutex);
    cutLocked();
}

bool PowerCutVfs::isOff()
{
    std::lock_guard lock(power().mutex);
    return power().off;
}

qint64 PowerCutVfs::events()
{
    std::lock_guard lock(power().mutex);
    return power().events;
}

void PowerCutVfs::overrideSynchronous(int level)
{
    std::lock_guard lock(power().mutex);
    power().synchronousLevel = level;
}

PowerCutVfs::Tearing PowerCutVfs::lastTearing()
{
    std::lock_guard lock(power().mutex);
    return power().tearing;
}
