/*
 * Converts between Jet day serials and Qt dates and texts. Every conversion passes through
 * fromDateTime or toDateTime. These treat the whole part as a signed day count from the epoch and
 * the absolute value of the fraction as the time after midnight. All times are kept in UTC.
 */
#include "common/JetDate.h"

#include <QRegularExpression>
#include <cmath>

namespace {
const QDate epoch(1899, 12, 30);
constexpr qint64 msPerDay = 24LL * 60 * 60 * 1000;
} // namespace

namespace JetDate {

double fromDate(QDate date)
{
    return double(epoch.daysTo(date));
}

double fromDateTime(const QDateTime &dateTime)
{
    const double days = fromDate(dateTime.date());
    const double fraction = double(dateTime.time().msecsSinceStartOfDay()) / double(msPerDay);
    // Before the epoch the fraction is subtracted, so its magnitude still counts forward from
    // midnight: day -1 at 06:00 gives -1 - 0.25 = -1.25.
    return days < 0 ? days - fraction : days + fraction;
}

QDateTime toDateTime(double serial)
{
    const double whole = std::trunc(serial);
    // fabs removes the sign of a negative serial: -1.25 gives whole -1 and fraction 0.25, which is
    // 06:00.
    const double fraction = std::fabs(serial - whole);
    qint64 ms = qint64(std::llround(fraction * double(msPerDay)));
    qint64 day = qint64(whole);
    if (ms >= msPerDay) { // rounding reached the next midnight
        ms -= msPerDay;
        day += serial < 0 ? -1 : 1;
    }
    // UTC stands for "no zone": Jet dates carry none, and UTC has no daylight-saving gaps.
    return QDateTime(epoch.addDays(day), QTime::fromMSecsSinceStartOfDay(int(ms)), Qt::UTC);
}

QDate toDate(double serial)
{
    return toDateTime(serial).date();
}

std::optional<double> parse(const QString &text)
{
    static const QRegularExpression pattern(
        QStringLiteral("^\\s*(\\d{4})[-/.](\\d{1,2})[-/.](\\d{1,2})"
                       "(?:[ T]+(\\d{1,2}):(\\d{1,2})(?::(\\d{1,2})(?:\\.(\\d{1,3}))?)?)?\\s*$"));
    const QRegularExpressionMatch m = pattern.match(text);
    if (!m.hasMatch())
        return std::nullopt;
    const QDate date(m.captured(1).toInt(), m.captured(2).toInt(), m.captured(3).toInt());
    if (!date.isValid())
        return std::nullopt;
    QTime time(0, 0);
    if (m.capturedLength(4) > 0) {
        const QString msText = m.captured(7);
        // Milliseconds are padded on the right, so ".5" means 500 and ".05" means 50.
        const int ms = msText.isEmpty() ? 0 : msText.leftJustified(3, QLatin1Char('0')).toInt();
        // A missing seconds group converts to 0, so a time written as 08:30 means 08:30:00.
        time = QTime(m.captured(4).toInt(), m.captured(5).toInt(), m.captured(6).toInt(), ms);
        // Out-of-range parts such as 25:00 make the whole text invalid.
        if (!time.isValid())
            return std::nullopt;
    }
    return fromDateTime(QDateTime(date, time, Qt::UTC));
}

QString toText(double serial)
{
    const QDateTime dt = toDateTime(serial);
    // Seconds are what Jet shows; milliseconds round to the nearest second.
    const QDateTime shown = dt.time().msec() >= 500 ? dt.addMSecs(1000 - dt.time().msec())
                                                    : dt.addMSecs(-dt.time().msec());
    return shown.toString(QStringLiteral("yyyy-MM-dd HH:mm:ss"));
}

QString toDateText(double serial)
{
    // Takes the day as it stands, without the rounding toText applies. So a time of 23:59:59.6
    // keeps its day here, while toText shows the next day's date.
    return toDate(serial).toString(QStringLiteral("yyyy-MM-dd"));
}

} // namespace JetDate
