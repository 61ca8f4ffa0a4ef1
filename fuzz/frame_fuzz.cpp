// Any bytes at all as a client might send them to the server, as requests of
// any shape, and as replies for the client's row reader. A refusal with a
// message is what nonsense should get; a crash, a hang or a reply the client
// cannot read is a fault (see tests/support/FrameFuzzing.h).
#include "FrameFuzzing.h"

#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    if (size > 1024 * 1024)
        return 0;
    FrameFuzzing::run(QByteArrayView(reinterpret_cast<const char *>(data), qsizetype(size)));
    return 0;
}
