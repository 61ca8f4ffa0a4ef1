/*
 * Builds the shell's title from the product's display name and version, and the sans-serif CJK
 * font its windows use.
 */
#include "client/ui/ProductDisplay.h"

#include "common/ProductInfo.h"

QString ProductDisplay::Title()
{
    return QString::fromUtf8(ProductInfo::DisplayName) + QLatin1Char(' ')
           + QString::fromLatin1(ProductInfo::Version);
}

QFont ProductDisplay::Font(int pointSize)
{
    QFont font(QStringLiteral("Noto Sans CJK SC"), pointSize);
    font.setStyleHint(QFont::SansSerif);
    return font;
}
