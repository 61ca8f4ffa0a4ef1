#pragma once

#include <QFont>
#include <QString>

// How the product shows itself on screen. Its name, version and code are
// common/ProductInfo.h's.
namespace ProductDisplay {
// The name followed by the version ("青松进销存 1.0.0").
QString Title();
// The font of the shell's own windows and pictures: the Chinese shapes of
// the CJK fonts (without the family fontconfig picks the Japanese ones).
QFont Font(int pointSize = 10);
} // namespace ProductDisplay
