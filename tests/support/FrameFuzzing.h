#pragma once

#include <QByteArrayView>

// Arbitrary bytes through what the server does with what arrives on a
// connection (frames, request decoding, every operation with arguments of any
// shape) and through the client's reading of the rows it gets back. The fuzz
// target (fuzz/frame_fuzz.cpp) and the replay of what it found
// (tst_framefuzzcases) run the same. A fault aborts, or trips a sanitizer.
namespace FrameFuzzing {

// The first byte says how the rest is read: a stream of frames as a client
// might send it, requests built from the bytes, or a reply for the client's
// row reader.
void run(QByteArrayView input);

} // namespace FrameFuzzing
