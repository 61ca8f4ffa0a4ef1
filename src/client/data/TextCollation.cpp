#include "client/data/TextCollation.h"

#include <QChar>
#include <QCollator>
#include <QLocale>

namespace TextCollation {

char16_t foldCase(char16_t c)
{
    if (c < 0x80)
        return c >= u'A' && c <= u'Z' ? char16_t(c + 32) : c;
    if (c >= 0xD800 && c < 0xE000)
        return c;
    return QChar(c).toCaseFolded().unicode();
}

namespace {

// UTF-16 units put in code point order: surrogates after the rest of the BMP.
char16_t codePointOrder(char16_t c)
{
    if (c < 0xD800)
        return c;
    return c >= 0xE000 ? char16_t(c - 0x800) : char16_t(c + 0x2000);
}

// Code-point order with letter case folded.
int compareFolded(QStringView a, QStringView b)
{
    const qsizetype n = std::min(a.size(), b.size());
    for (qsizetype i = 0; i < n; ++i) {
        char16_t x = a[i].unicode();
        char16_t y = b[i].unicode();
        if (x == y)
            continue;
        x = foldCase(x);
        y = foldCase(y);
        if (x != y)
            return codePointOrder(x) < codePointOrder(y) ? -1 : 1;
    }
    return a.size() == b.size() ? 0 : (a.size() < b.size() ? -1 : 1);
}

const QCollator &collator()
{
    // A collator of its own for each thread: one is not to be shared.
    thread_local const QCollator chinese = [] {
        QCollator c(QLocale(QLocale::Chinese, QLocale::China));
        c.setCaseSensitivity(Qt::CaseInsensitive);
        return c;
    }();
    return chinese;
}

} // namespace

int compare(QStringView a, QStringView b)
{
    const int folded = compareFolded(a, b);
    if (folded == 0)
        return 0;
    const int collated = collator().compare(a, b);
    if (collated != 0)
        return collated < 0 ? -1 : 1;
    return folded;
}

} // namespace TextCollation
