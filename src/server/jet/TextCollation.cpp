#include "server/jet/TextCollation.h"

#include <sqlite3.h>
#include <unicode/ucol.h>

namespace Jet {

namespace {

unsigned char foldAscii(unsigned char c)
{
    return c >= 'A' && c <= 'Z' ? c + ('a' - 'A') : c;
}

// NOCASE's order: bytes with ASCII letters folded, then the shorter first.
int compareFolded(const unsigned char *a, int aSize, const unsigned char *b, int bSize)
{
    const int n = aSize < bSize ? aSize : bSize;
    for (int i = 0; i < n; ++i) {
        const unsigned char x = foldAscii(a[i]);
        const unsigned char y = foldAscii(b[i]);
        if (x != y)
            return x < y ? -1 : 1;
    }
    return aSize == bSize ? 0 : (aSize < bSize ? -1 : 1);
}

UCollator *openCollator()
{
    UErrorCode status = U_ZERO_ERROR;
    UCollator *collator = ucol_open("zh", &status);
    if (U_FAILURE(status)) {
        ucol_close(collator);
        return nullptr;
    }
    // Secondary strength: accents count, case does not.
    ucol_setStrength(collator, UCOL_SECONDARY);
    return collator;
}

// The collator first; texts it holds equal but NOCASE does not (case beyond
// ASCII, full and half width) are kept apart in NOCASE's order, which makes
// the whole a total order whose equality is NOCASE's.
int compareWith(UCollator *collator, const void *a, int aSize, const void *b, int bSize)
{
    const auto *x = static_cast<const unsigned char *>(a);
    const auto *y = static_cast<const unsigned char *>(b);
    const int folded = compareFolded(x, aSize, y, bSize);
    if (folded == 0)
        return 0;
    UErrorCode status = U_ZERO_ERROR;
    const UCollationResult order = ucol_strcollUTF8(collator,
                                                    static_cast<const char *>(a),
                                                    aSize,
                                                    static_cast<const char *>(b),
                                                    bSize,
                                                    &status);
    if (U_FAILURE(status) || order == UCOL_EQUAL)
        return folded;
    return order == UCOL_LESS ? -1 : 1;
}

int collate(void *collator, int aSize, const void *a, int bSize, const void *b)
{
    return compareWith(static_cast<UCollator *>(collator), a, aSize, b, bSize);
}

void closeCollator(void *collator)
{
    ucol_close(static_cast<UCollator *>(collator));
}

} // namespace

bool registerTextCollation(sqlite3 *db)
{
    UCollator *collator = openCollator();
    if (!collator)
        return false;
    if (sqlite3_create_collation_v2(db,
                                    TextCollationName,
                                    SQLITE_UTF8,
                                    collator,
                                    collate,
                                    closeCollator)
        != SQLITE_OK) {
        // Unlike elsewhere, SQLite leaves the data to the caller when this fails.
        ucol_close(collator);
        return false;
    }
    return true;
}

} // namespace Jet
