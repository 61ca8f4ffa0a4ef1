#pragma once

#include <QStringView>

// The order of text in the client, the same as the server's: Chinese order as
// a Chinese user reads it (the zh_CN collator of ICU: Chinese characters by
// pinyin), letters without regard to case.
namespace TextCollation {

// Negative, zero or positive as a sorts before, with or after b. Zero only
// for texts that differ in nothing but letter case; texts the collator holds
// equal otherwise (a full-width "Ａ" beside "A") keep the order of their
// code points, so that they never fall together.
int compare(QStringView a, QStringView b);

// One UTF-16 unit with its letter case folded, as compare folds it.
char16_t foldCase(char16_t c);

} // namespace TextCollation
