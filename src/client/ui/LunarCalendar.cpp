/*
 * Converts Gregorian dates to Chinese lunar dates through a per-thread ICU Chinese calendar and
 * builds the names shown for them. lunarDate is the only function that calls ICU; the year, month
 * and zodiac functions work from its cycleYear and month, while the day and hour pairs come from
 * the Julian day number alone. festival checks the Gregorian holidays first, then the lunar table,
 * and finds 除夕 by converting the following day. An invalid date or an ICU failure gives an invalid
 * LunarDate, which the year, month and zodiac functions turn into empty strings.
 */
#include "client/ui/LunarCalendar.h"

#include <unicode/calendar.h>
#include <unicode/locid.h>
#include <unicode/timezone.h>

#include <memory>

namespace {

// Indexed by position in the cycle: stem index mod 10, branch and animal index mod 12, each
// starting at 甲, 子 and 鼠.
const char16_t Stems[] = u"甲乙丙丁戊己庚辛壬癸";
const char16_t Branches[] = u"子丑寅卯辰巳午未申酉戌亥";
const char16_t Animals[] = u"鼠牛虎兔龙蛇马羊猴鸡狗猪";

// The Gregorian year of a lunar year is the Chinese calendar's extended year
// less this (ICU counts from 2637 BC).
constexpr int ExtendedYearOffset = 2637;
// Julian day number of 1970-01-01, ICU's epoch.
constexpr qint64 UnixEpochJulianDay = 2440588;

// The double modulo maps negative indexes into range, so -1 gives 癸 rather than reading before the
// array.
QString stemOf(int index)
{
    return QString(QChar(Stems[((index % 10) + 10) % 10]));
}
// Wraps the same way as stemOf: 12 gives 子 and -1 gives 亥.
QString branchOf(int index)
{
    return QString(QChar(Branches[((index % 12) + 12) % 12]));
}

// One calendar per thread: creating one is costly, and an ICU calendar is
// not to be shared between threads.
icu::Calendar *chineseCalendar()
{
    // The lambda runs once per thread; if ICU reports a failure the pointer is emptied, so every
    // later call on that thread returns null and lunarDate returns an invalid date.
    thread_local std::unique_ptr<icu::Calendar> calendar = [] {
        UErrorCode status = U_ZERO_ERROR;
        std::unique_ptr<icu::Calendar> c(
            icu::Calendar::createInstance(icu::TimeZone::createTimeZone(icu::UnicodeString(u"GMT")),
                                          icu::Locale("zh_CN@calendar=chinese"),
                                          status));
        if (U_FAILURE(status))
            c.reset();
        return c;
    }();
    return calendar.get();
}

// Position 0..59 of the date's day in the cycle; 2000-01-01 (day 2451545) is 戊午, 54.
int dayCycleIndex(const QDate &date)
{
    // Adding 49 aligns the Julian day with the cycle: 2451545 + 49 = 2451594, and 2451594 mod 60 =
    // 54 (stem 4 戊, branch 6 午). The outer +60 keeps the result non-negative for days before the
    // Julian epoch.
    return int(((date.toJulianDay() + 49) % 60 + 60) % 60);
}

} // namespace

LunarDate LunarCalendar::lunarDate(const QDate &date)
{
    LunarDate result;
    icu::Calendar *calendar = chineseCalendar();
    // Both checks return the default LunarDate, whose month 0 makes isValid false.
    if (!date.isValid() || !calendar)
        return result;
    UErrorCode status = U_ZERO_ERROR;
    // Noon of the day in the calendar's zone (GMT) names that day.
    const UDate noon = (double(date.toJulianDay() - UnixEpochJulianDay) + 0.5) * U_MILLIS_PER_DAY;
    // Julian day minus 2440588 counts days since 1970-01-01; for that day itself the time is 0.5 ×
    // 86400000 = 43200000 ms.
    calendar->setTime(noon, status);
    const int extendedYear = calendar->get(UCAL_EXTENDED_YEAR, status);
    const int cycleYear = calendar->get(UCAL_YEAR, status);
    const int month = calendar->get(UCAL_MONTH, status);
    const int leap = calendar->get(UCAL_IS_LEAP_MONTH, status);
    const int day = calendar->get(UCAL_DATE, status);
    // Each get passes the same status, so a single check after all five catches a failure in any
    // of them.
    if (U_FAILURE(status))
        return result;
    result.year = extendedYear - ExtendedYearOffset;
    result.cycleYear = cycleYear;
    // ICU numbers months from 0; the leap flag is separate, so a leap month keeps the number of
    // the month it repeats.
    result.month = month + 1;
    result.leap = leap != 0;
    result.day = day;
    return result;
}

QString LunarCalendar::stemBranch(int index)
{
    return stemOf(index) + branchOf(index);
}

QString LunarCalendar::yearStemBranch(const QDate &date)
{
    const LunarDate lunar = lunarDate(date);
    // cycleYear runs 1..60, so subtracting 1 gives the 0-based index that stemBranch expects
    // (cycle year 1 gives 甲子).
    return lunar.isValid() ? stemBranch(lunar.cycleYear - 1) : QString();
}

QString LunarCalendar::monthStemBranch(const QDate &date)
{
    const LunarDate lunar = lunarDate(date);
    if (!lunar.isValid())
        return QString();
    // 甲 and 己 years begin with 丙寅, 乙 and 庚 with 戊寅, and so on.
    const int yearStem = (lunar.cycleYear - 1) % 10;
    // For a 甲 year (stem 0) 正月 gets 0*2 + 2 + 0 = 2, 丙; for a 乙 year it gets 4, 戊. Values above 9
    // are wrapped by stemOf.
    const int stem = yearStem * 2 + 2 + (lunar.month - 1);
    // Month 1 maps to branch 2, 寅; month 11 maps to 12, which wraps to 子.
    const int branch = lunar.month + 1;
    return stemOf(stem) + branchOf(branch);
}

QString LunarCalendar::dayStemBranch(const QDate &date)
{
    return date.isValid() ? stemBranch(dayCycleIndex(date)) : QString();
}

QString LunarCalendar::hourBranch(int hour)
{
    if (hour < 0 || hour > 23)
        return QString();
    // Each double hour covers an odd hour and the even hour after it: 23 gives 24/2 = 12, which
    // wraps to 子; 1 and 2 both give 丑.
    return branchOf((hour + 1) / 2);
}

QString LunarCalendar::hourStemBranch(const QDate &date, int hour)
{
    if (!date.isValid() || hour < 0 || hour > 23)
        return QString();
    // The 子 hour from 23:00 takes its stem from the next day's stem.
    const QDate day = hour == 23 ? date.addDays(1) : date;
    const int dayStem = dayCycleIndex(day) % 10;
    const int branch = (hour + 1) / 2 % 12;
    // 甲 and 己 days begin with 甲子, 乙 and 庚 with 丙子, and so on.
    return stemOf(dayStem * 2 + branch) + branchOf(branch);
}

QString LunarCalendar::zodiac(const QDate &date)
{
    const LunarDate lunar = lunarDate(date);
    // cycleYear is at least 1 here, so the index never goes negative.
    return lunar.isValid() ? QString(QChar(Animals[(lunar.cycleYear - 1) % 12])) : QString();
}

QString LunarCalendar::monthName(int month, bool leap)
{
    static const char16_t *const names[] = {u"正月",
                                            u"二月",
                                            u"三月",
                                            u"四月",
                                            u"五月",
                                            u"六月",
                                            u"七月",
                                            u"八月",
                                            u"九月",
                                            u"十月",
                                            u"冬月",
                                            u"腊月"};
    if (month < 1 || month > 12)
        return QString();
    const QString name = QString::fromUtf16(names[month - 1]);
    return leap ? QStringLiteral("闰") + name : name;
}

QString LunarCalendar::dayName(int day)
{
    static const char16_t Digits[] = u"一二三四五六七八九十";
    if (day < 1 || day > 30)
        return QString();
    // 10, 20 and 30 are handled first because day % 10 - 1 would be -1 for them.
    if (day == 10)
        return QStringLiteral("初十");
    if (day == 20)
        return QStringLiteral("二十");
    if (day == 30)
        return QStringLiteral("三十");
    static const char16_t *const tens[] = {u"初", u"十", u"廿"};
    // day / 10 selects the prefix and day % 10 the digit: 5 gives 初五, 15 gives 十五, 21 gives 廿一.
    return QString::fromUtf16(tens[day / 10]) + QChar(Digits[day % 10 - 1]);
}

QString LunarCalendar::festival(const QDate &date)
{
    if (!date.isValid())
        return QString();
    const int m = date.month();
    const int d = date.day();
    // The Gregorian holidays are checked before any lunar conversion, so on a date that is also a
    // lunar festival the Gregorian name wins.
    if (m == 1 && d == 1)
        return QStringLiteral("元旦");
    if (m == 5 && d == 1)
        return QStringLiteral("劳动节");
    if (m == 10 && d == 1)
        return QStringLiteral("国庆节");
    const LunarDate lunar = lunarDate(date);
    // A leap month never carries a festival, so the same lunar date in a repeated month is not
    // marked a second time.
    if (!lunar.isValid() || lunar.leap)
        return QString();
    struct Festival
    {
        int month;
        int day;
        const char16_t *name;
    };
    static const Festival lunarFestivals[] = {
        {1, 1, u"春节"},
        {1, 15, u"元宵节"},
        {5, 5, u"端午节"},
        {7, 7, u"七夕"},
        {8, 15, u"中秋节"},
        {9, 9, u"重阳节"},
        {12, 8, u"腊八节"},
    };
    for (const Festival &f : lunarFestivals)
        if (lunar.month == f.month && lunar.day == f.day)
            return QString::fromUtf16(f.name);
    // The last day of the twelfth month may be the 29th or the 30th, so the code converts the next
    // day and checks whether it is 正月初一.
    if (lunar.month == 12) {
        const LunarDate next = lunarDate(date.addDays(1));
        if (next.month == 1 && next.day == 1)
            return QStringLiteral("除夕");
    }
    return QString();
}

QString LunarCalendar::gridText(const QDate &date)
{
    const QString special = festival(date);
    if (!special.isEmpty())
        return special;
    const LunarDate lunar = lunarDate(date);
    if (!lunar.isValid())
        return QString();
    // The first day of a lunar month shows the month name (for example 闰四月) instead of 初一.
    return lunar.day == 1 ? monthName(lunar.month, lunar.leap) : dayName(lunar.day);
}
