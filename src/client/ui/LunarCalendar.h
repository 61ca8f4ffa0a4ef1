#pragma once

#include <QDate>
#include <QString>

// A day of the Chinese lunisolar calendar.
struct LunarDate
{
    int year = 0;      // the Gregorian year in which this lunar year began (2024 for 甲辰)
    int cycleYear = 0; // 1..60 in the sexagenary cycle, 1 = 甲子
    int month = 0;     // 1..12
    bool leap = false; // a leap month repeats the month before it
    int day = 0;       // 1..30

    bool isValid() const { return month > 0; }
    bool operator==(const LunarDate &) const = default;
};

// Lunar dates, stem-branch (干支) names, zodiac animals and the Chinese names
// of lunar months and days, for the perpetual calendar and the month grids.
// Conversion uses ICU's Chinese calendar (China time); the windows offer
// 1901 to 2050.
class LunarCalendar
{
public:
    static constexpr int FirstYear = 1901;
    static constexpr int LastYear = 2050;

    // An invalid LunarDate for an invalid date.
    static LunarDate lunarDate(const QDate &date);

    // The stem-branch pair of position 0..59 of the cycle (0 = 甲子).
    static QString stemBranch(int index);
    // Of the lunar year of the date (甲辰 for 2024-02-10).
    static QString yearStemBranch(const QDate &date);
    // Of the lunar month: 正月 is a 寅 month whose stem follows the year's
    // stem; a leap month carries the pair of the month it repeats.
    static QString monthStemBranch(const QDate &date);
    // Of the day (戊午 for 2000-01-01).
    static QString dayStemBranch(const QDate &date);
    // The branch of the double hour holding the hour 0..23: 子 for 23 and 0,
    // 丑 for 1 and 2, … 亥 for 21 and 22.
    static QString hourBranch(int hour);
    // The stem-branch of that double hour on the date; the 子 hour that
    // begins at 23:00 already counts to the next day.
    static QString hourStemBranch(const QDate &date, int hour);
    // The animal of the lunar year of the date (龙 for 2024-02-10).
    static QString zodiac(const QDate &date);

    // 正月, 二月 … 十月, 冬月, 腊月; "闰" before a leap month.
    static QString monthName(int month, bool leap = false);
    // 初一 … 初十, 十一 … 二十, 廿一 … 廿九, 三十.
    static QString dayName(int day);
    // The festival of the date, empty when none: 春节, 元宵节, 端午节, 七夕,
    // 中秋节, 重阳节, 腊八节, 除夕 (lunar), 元旦, 劳动节, 国庆节 (Gregorian).
    static QString festival(const QDate &date);
    // What a month grid shows under the day: the festival when there is one,
    // the month name on the first day of a lunar month, the day name otherwise.
    static QString gridText(const QDate &date);
};
