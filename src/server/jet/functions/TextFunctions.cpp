#include "server/jet/functions/FunctionBodies.h"

#include <algorithm>
#include <limits>

// Text functions. They count characters as Unicode code points, so a Chinese
// character outside the BMP is one character, as the user sees it.

namespace Jet::Functions {

namespace {

QString fromCodePoints(const CodePoints &points, qsizetype from, qsizetype count)
{
    if (count <= 0)
        return QString();
    return QString::fromUcs4(reinterpret_cast<const char32_t *>(points.constData() + from), count);
}

uint foldCase(uint c)
{
    return c >= 'A' && c <= 'Z' ? c + ('a' - 'A') : c;
}

CodePoints folded(CodePoints points)
{
    for (uint &c : points)
        c = foldCase(c);
    return points;
}

// Finds a text in others in time linear in both (Knuth-Morris-Pratt), so that
// no pair of long texts makes InStr or Replace run for ever.
class Finder
{
public:
    explicit Finder(const CodePoints &needle)
        : m_needle(needle)
        , m_fallback(needle.size(), 0)
    {
        for (qsizetype i = 1, k = 0; i < needle.size(); ++i) {
            while (k > 0 && needle[i] != needle[k])
                k = m_fallback[k - 1];
            if (needle[i] == needle[k])
                ++k;
            m_fallback[i] = k;
        }
    }

    // The 0-based start of the first occurrence at or after from; -1 when none.
    qsizetype find(const CodePoints &haystack, qsizetype from) const
    {
        const qsizetype m = m_needle.size();
        for (qsizetype i = from, k = 0; i < haystack.size(); ++i) {
            while (k > 0 && haystack[i] != m_needle[k])
                k = m_fallback[k - 1];
            if (haystack[i] == m_needle[k])
                ++k;
            if (k == m)
                return i - m + 1;
        }
        return -1;
    }

private:
    CodePoints m_needle;
    QList<qsizetype> m_fallback;
};

int compareCodePoints(const CodePoints &a, const CodePoints &b)
{
    const auto [ia, ib] = std::mismatch(a.begin(), a.end(), b.begin(), b.end());
    if (ia == a.end() && ib == b.end())
        return 0;
    if (ia == a.end())
        return -1;
    if (ib == b.end())
        return 1;
    return *ia < *ib ? -1 : 1;
}

} // namespace

Value leftBody(Call &call)
{
    call.expect(2, 2);
    if (call.anyNull())
        return {};
    const qint64 n = call.length(1);
    const CodePoints s = call.codePoints(0);
    return Value::ofText(fromCodePoints(s, 0, std::min<qint64>(n, s.size())));
}

Value rightBody(Call &call)
{
    call.expect(2, 2);
    if (call.anyNull())
        return {};
    const qint64 n = call.length(1);
    const CodePoints s = call.codePoints(0);
    const qsizetype take = qsizetype(std::min<qint64>(n, s.size()));
    return Value::ofText(fromCodePoints(s, s.size() - take, take));
}

Value midBody(Call &call)
{
    call.expect(2, 3);
    if (call.anyNull())
        return {};
    const qint64 start = call.whole(1);
    if (start < 1)
        throw call.invalid();
    const qint64 length = call.count() == 3 ? call.length(2) : std::numeric_limits<qint64>::max();
    const CodePoints s = call.codePoints(0);
    if (start > s.size())
        return Value::ofText(QString());
    const qsizetype from = qsizetype(start - 1);
    return Value::ofText(
        fromCodePoints(s, from, qsizetype(std::min<qint64>(length, s.size() - from))));
}

Value lenBody(Call &call)
{
    call.expect(1, 1);
    if (call.isNull(0))
        return {};
    return Value::ofInteger(call.codePoints(0).size());
}

namespace {

// Trim, LTrim and RTrim take off spaces only, as Jet does (not tabs).
Value trimText(Call &call, bool left, bool right)
{
    call.expect(1, 1);
    if (call.isNull(0))
        return {};
    const QString s = call.text(0);
    qsizetype begin = 0;
    qsizetype end = s.size();
    while (left && begin < end && s[begin] == u' ')
        ++begin;
    while (right && end > begin && s[end - 1] == u' ')
        --end;
    return Value::ofText(s.mid(begin, end - begin));
}

} // namespace

Value trimBody(Call &call)
{
    return trimText(call, true, true);
}

Value ltrimBody(Call &call)
{
    return trimText(call, true, false);
}

Value rtrimBody(Call &call)
{
    return trimText(call, false, true);
}

namespace {

// UCase and LCase map character by character, so the length never changes
// ("ß" stays "ß" rather than becoming "SS").
Value mapCase(Call &call, bool upper)
{
    call.expect(1, 1);
    if (call.isNull(0))
        return {};
    CodePoints s = call.codePoints(0);
    for (uint &c : s)
        c = upper ? QChar::toUpper(char32_t(c)) : QChar::toLower(char32_t(c));
    return Value::ofText(fromCodePoints(s, 0, s.size()));
}

} // namespace

Value ucaseBody(Call &call)
{
    return mapCase(call, true);
}

Value lcaseBody(Call &call)
{
    return mapCase(call, false);
}

namespace {

// Text comparison: 0 binary, 1 (and Jet's -1 and 2) without regard to case.
bool textCompare(const Call &call, int i)
{
    if (i >= call.count())
        return true;
    const qint64 mode = call.whole(i);
    if (mode == 0)
        return false;
    if (mode == 1 || mode == 2 || mode == -1)
        return true;
    throw call.invalid();
}

} // namespace

// InStr(s1, s2) or InStr(start, s1, s2[, compare]).
Value instrBody(Call &call)
{
    call.expect(2, 4);
    if (call.anyNull())
        return {};
    qint64 start = 1;
    int first = 0;
    bool caseless = true;
    if (call.count() >= 3) {
        start = call.whole(0);
        if (start < 1)
            throw call.invalid();
        first = 1;
        caseless = textCompare(call, 3);
    }
    CodePoints haystack = call.codePoints(first);
    CodePoints needle = call.codePoints(first + 1);
    if (haystack.isEmpty())
        return Value::ofInteger(0);
    if (needle.isEmpty())
        return Value::ofInteger(start <= haystack.size() ? start : 0);
    if (caseless) {
        haystack = folded(haystack);
        needle = folded(needle);
    }
    if (start > haystack.size())
        return Value::ofInteger(0);
    const qsizetype found = Finder(needle).find(haystack, qsizetype(start - 1));
    return Value::ofInteger(found < 0 ? 0 : found + 1);
}

namespace {

QString repeated(qint64 count, uint codePoint)
{
    checkTextLength(codePoint > 0xFFFF ? count * 2 : count);
    const char32_t c = char32_t(codePoint);
    const QString one = QString::fromUcs4(&c, 1);
    return one.repeated(qsizetype(count));
}

} // namespace

Value spaceBody(Call &call)
{
    call.expect(1, 1);
    if (call.isNull(0))
        return {};
    return Value::ofText(repeated(call.length(0), ' '));
}

// String(n, ch): ch is a character code (a Unicode code point) or a text whose
// first character is repeated.
Value stringBody(Call &call)
{
    call.expect(2, 2);
    if (call.anyNull())
        return {};
    const qint64 n = call.length(0);
    uint c = 0;
    if (call.at(1).isNumber()) {
        const qint64 code = call.whole(1);
        if (code < 0 || code > 0x10FFFF || (code >= 0xD800 && code <= 0xDFFF))
            throw call.invalid();
        c = uint(code);
    } else {
        const CodePoints text = call.codePoints(1);
        if (text.isEmpty())
            throw call.invalid();
        c = text.first();
    }
    return Value::ofText(repeated(n, c));
}

// Replace(s, find, with): every occurrence, found without regard to case.
Value replaceBody(Call &call)
{
    call.expect(3, 3);
    if (call.anyNull())
        return {};
    const CodePoints s = call.codePoints(0);
    const CodePoints find = call.codePoints(1);
    if (find.isEmpty())
        return Value::ofText(call.text(0));
    const QString with = call.text(2);
    const CodePoints foldedText = folded(s);
    const CodePoints foldedFind = folded(find);
    const Finder finder(foldedFind);
    QString out;
    qsizetype from = 0;
    for (qsizetype at; (at = finder.find(foldedText, from)) >= 0; from = at + find.size()) {
        const QString before = fromCodePoints(s, from, at - from);
        checkTextLength(out.size() + before.size() + with.size());
        out += before;
        out += with;
    }
    const QString rest = fromCodePoints(s, from, s.size() - from);
    checkTextLength(out.size() + rest.size());
    return Value::ofText(out + rest);
}

Value strcompBody(Call &call)
{
    call.expect(2, 3);
    if (call.anyNull())
        return {};
    const bool caseless = textCompare(call, 2);
    CodePoints a = call.codePoints(0);
    CodePoints b = call.codePoints(1);
    if (caseless) {
        a = folded(a);
        b = folded(b);
    }
    return Value::ofInteger(compareCodePoints(a, b));
}

// Asc and Chr use Unicode code points (Jet's Asc gives the ANSI code page's
// double-byte code for Chinese text; Unicode keeps Asc and Chr each other's
// inverse whatever the client's code page).
Value ascBody(Call &call)
{
    call.expect(1, 1);
    if (call.isNull(0))
        return {};
    const CodePoints s = call.codePoints(0);
    if (s.isEmpty())
        throw call.invalid();
    return Value::ofInteger(s.first());
}

Value chrBody(Call &call)
{
    call.expect(1, 1);
    if (call.isNull(0))
        return {};
    const qint64 code = call.whole(0);
    if (code < 0 || code > 0x10FFFF || (code >= 0xD800 && code <= 0xDFFF))
        throw call.invalid();
    const char32_t c = char32_t(code);
    return Value::ofText(QString::fromUcs4(&c, 1));
}

} // namespace Jet::Functions
