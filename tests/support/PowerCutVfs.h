#pragma once

#include <QtGlobal>

// A power supply that can fail, for SQLite: a VFS over the default unix VFS
// that keeps what is written to a database or its WAL in memory until the
// file is synced, as an operating system's page cache does. When the power
// goes off every write not yet synced is lost; with tearing, each sector of
// it independently reaches the disk, stays as it was, or holds garbage, as a
// disk that loses power in the middle of its queue may leave it. Files on
// disk then hold exactly what a machine would find after the cut.
//
// Registered as SQLite's default VFS, so that code that opens its databases
// the ordinary way (the server's store) runs over it unchanged.
class PowerCutVfs
{
public:
    // Registers the VFS as the default (once per process) with the power on
    // and nothing pending.
    static void install();
    // The unix VFS back as the default (for reading what survived).
    static void uninstall();

    // Power on, nothing pending, the count of writes and syncs at zero. The
    // power goes off at the cutAt-th write, truncation or sync (never when
    // cutAt is 0). tear: the unsynced data is torn sector by sector rather
    // than simply lost. seed drives the tearing.
    static void reset(quint64 seed, qint64 cutAt, bool tear);
    // Cuts the power now.
    static void powerOff();
    static bool isOff();
    // The writes, truncations and syncs of database files counted so far.
    static qint64 events();

    // Rewrites every "PRAGMA synchronous" to this level (0 to 3) before SQLite
    // runs it; -1 leaves it alone. Shows what a weaker setting would lose.
    static void overrideSynchronous(int level);

    struct Tearing
    {
        qint64 kept = 0;    // sectors of unsynced data that reached the disk
        qint64 lost = 0;    // sectors left as they were
        qint64 garbled = 0; // sectors left holding garbage
    };
    // What the last cut did to unsynced data.
    static Tearing lastTearing();
};
