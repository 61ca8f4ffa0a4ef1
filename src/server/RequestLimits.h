#pragma once

#include "common/Frame.h"

// What one request may be. Before login a client needs no more than to
// choose an account set, ask for the client version and list the account
// sets, so it is held to much less than a logged-in client, whose largest
// requests are the change logs of imports.
namespace RequestLimits {

inline constexpr qint64 FrameBeforeLogin = 1024 * 1024;
inline constexpr qint64 FrameAfterLogin = Frame::DefaultMaxSize;

inline constexpr Frame::DecodeLimits DecodeBeforeLogin{20'000, 2'000, 8};
// About 130 MB of decoded values at most, beside the frame itself.
inline constexpr Frame::DecodeLimits DecodeAfterLogin{6'000'000, 600'000, 32};

// The rows of a result are read to the end at once and kept for the client
// in chunks of about this size: in memory while a session's results take no
// more than ResultsInMemory, past that in a temporary file, up to
// ResultsOnDisk for all its results together.
inline constexpr qint64 ResultChunk = 1024 * 1024;
inline constexpr qint64 ResultsInMemory = 32 * 1024 * 1024;
inline constexpr qint64 ResultsOnDisk = qint64(1024) * 1024 * 1024;
// A packet of rows carries at most this much whatever its row count, and
// one row must fit in a frame the client accepts.
inline constexpr qint64 PacketBytes = 16 * 1024 * 1024;
inline constexpr qint64 RowBytes = Frame::DefaultMaxSize - 1024 * 1024;

// Jet's own limit on the text of one statement.
inline constexpr qsizetype StatementLength = 64'000;

} // namespace RequestLimits
