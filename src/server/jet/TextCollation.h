#pragma once

struct sqlite3;

namespace Jet {

// How text compares and sorts in an account set: in the order a Chinese user
// reads it (ICU's "zh" collator: Chinese characters by pinyin), letters
// without regard to case. Two texts are equal exactly when they differ in
// nothing but the case of ASCII letters, as SQLite's NOCASE has it, so that
// codes that look alike (a full-width "Ａ01" beside "A01") stay different.
inline constexpr char TextCollationName[] = "ZH_NOCASE";

// The clause a text column or expression takes to compare that way.
inline constexpr char CollateText[] = " COLLATE ZH_NOCASE";

// Registers the collation on one connection, with a collator of its own.
// False when ICU has no collator for Chinese.
bool registerTextCollation(sqlite3 *db);

} // namespace Jet
