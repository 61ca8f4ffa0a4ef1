/*
 * Builds a receipt as printer bytes. LinesOf reads the bill lines out of the dataset, Compose lays
 * them out as GBK text lines, and Fitted fixes the name and price columns to exact byte widths.
 * The ESC/POS framing is returned apart, for the caller to send before and after the lines.
 */
#include "client/pos/ReceiptText.h"

#include "client/data/DataSet.h"

#include <QStringEncoder>

namespace Receipt {

namespace {

const QByteArray starRule = " *******************************";
const QByteArray dashRule = " -------------------------------";

QByteArray money(double value)
{
    // Always two decimals: 12.5 gives "12.50".
    return QByteArray::number(value, 'f', 2);
}

} // namespace

QVector<Line> LinesOf(DataSet &lines)
{
    QVector<Line> result;
    // The cursor goes back to where it was, so reading the lines does not move the current row;
    // when the bookmark is no longer valid the cursor stays where the walk ended.
    const DataSet::Bookmark place = lines.GetBookmark();
    for (lines.First(); !lines.Eof(); lines.Next()) {
        // The price is the unit price after the line discount: DJ 10 and NZK 0.9 give 9.
        result.append({lines.FieldByName(QStringLiteral("aPM"))->AsString(),
                       lines.FieldByName(QStringLiteral("DJ"))->AsFloat()
                           * lines.FieldByName(QStringLiteral("NZK"))->AsFloat(),
                       lines.FieldByName(QStringLiteral("SL"))->AsFloat()});
    }
    if (lines.BookmarkValid(place))
        lines.GotoBookmark(place);
    return result;
}

QByteArray Gbk(const QString &text)
{
    QStringEncoder encoder("GBK");
    return encoder.encode(text);
}

QByteArray Fitted(const QString &text, int width)
{
    QStringEncoder encoder("GBK");
    QByteArray result;
    for (const QChar *c = text.constBegin(); c != text.constEnd(); ++c) {
        // a character outside the basic plane comes as two halves: one "?"
        const int units = c->isHighSurrogate() && c + 1 != text.constEnd() ? 2 : 1;
        // One code point is encoded at a time, so its byte count is known before it is added.
        const QByteArray bytes = encoder.encode(QStringView(c, units));
        c += units - 1;
        // Stops at the first character that does not fit: with width 2, "a中b" gives "a" and a
        // space, since 中 would make three bytes.
        if (result.size() + bytes.size() > width)
            break;
        result += bytes;
    }
    // Only pads; the loop never lets the result grow past width.
    return result.leftJustified(width, ' ');
}

QVector<QByteArray> Compose(const QVector<Line> &lines,
                            const QStringList &header,
                            const QStringList &footer,
                            const QDateTime &now)
{
    QVector<QByteArray> out;
    if (header.isEmpty())
        out << Gbk(QStringLiteral("            POS小票"));
    for (const QString &line : header)
        out << ' ' + Gbk(line);
    out << starRule;
    out << Gbk(QStringLiteral(" 时间:") + now.toString(QStringLiteral("yyyy-MM-dd HH:mm:ss")));
    out << Gbk(QStringLiteral(" 品名       单价 数量     金额"));
    out << dashRule;
    // Totals of all quantities and of all line amounts.
    double quantities = 0, amounts = 0;
    for (const Line &line : lines) {
        const double amount = line.price * line.quantity;
        out << Fitted(QLatin1Char(' ') + line.name, 30);
        const QString priceAndQuantity = QString::fromLatin1(money(line.price) + '*'
                                                             + money(line.quantity));
        // Twelve spaces, price and quantity in 12 bytes, two spaces, then the amount: price 12.5
        // and quantity 3 give "12.50*3.00", two padding spaces, two spaces and "37.50".
        out << QByteArray(12, ' ') + Fitted(priceAndQuantity, 12) + "  " + money(amount);
        quantities += line.quantity;
        amounts += amount;
    }
    out << dashRule;
    out << Gbk(QStringLiteral(" 数量合计:")) + money(quantities);
    out << Gbk(QStringLiteral(" 金额合计:")) + money(amounts);
    out << starRule;
    for (const QString &line : footer)
        out << ' ' + Gbk(line);
    for (int i = 0; i < 4; ++i)
        out << " ";
    return out;
}

QByteArray EscPosStart()
{
    return QByteArray("\x1b\x40\x1c\x26", 4);
}

QByteArray EscPosEnd()
{
    return QByteArray("\x1d\x56\x42\x00", 4);
}

} // namespace Receipt
