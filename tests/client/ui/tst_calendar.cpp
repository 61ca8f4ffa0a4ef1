// Lunar dates and stem-branch names, and the month calendar widget.
#include "client/ui/LunarCalendar.h"
#include "client/ui/MonthCalendar.h"

#include <QApplication>
#include <QDir>
#include <QImage>
#include <QLabel>
#include <QSignalSpy>
#include <QTest>
#include <QToolButton>

// TestCalendar is a Qt Test class. Each slot with a matching name_data slot is data-driven: the
// _data slot declares typed columns and adds named rows, and QTest runs the plain slot once per
// row, reading the columns back with QFETCH in the declared types.
class TestCalendar : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // Sets a font with Han glyphs before any test runs. The widget sizes and the pixels later read
    // from grabbed images then rest on a font that can draw the Chinese texts.
    void initTestCase() { QApplication::setFont(QFont(QStringLiteral("Noto Sans CJK SC"), 10)); }

    // Each row gives a Gregorian date and the expected lunar year number, month-plus-day name,
    // year stem-branch and zodiac animal. The rows cover the lunar new year boundary, leap months,
    // and both ends of the table (1901-01-01 and the 2050 new year).
    void lunarDates_data()
    {
        QTest::addColumn<QDate>("date");
        QTest::addColumn<int>("year");
        QTest::addColumn<QString>("name"); // month and day
        QTest::addColumn<QString>("yearName");
        QTest::addColumn<QString>("animal");
        QTest::newRow("spring festival 2024") << QDate(2024, 2, 10) << 2024 << "正月初一"
                                              << "甲辰"
                                              << "龙";
        // The day before the 2024 spring festival still belongs to lunar year 2023, so its
        // stem-branch and animal are those of 2023, not of the Gregorian year.
        QTest::newRow("the eve before") << QDate(2024, 2, 9) << 2023 << "腊月三十"
                                        << "癸卯"
                                        << "兔";
        QTest::newRow("leap month") << QDate(2023, 3, 22) << 2023 << "闰二月初一"
                                    << "癸卯"
                                    << "兔";
        QTest::newRow("leap fourth month 2020") << QDate(2020, 5, 23) << 2020 << "闰四月初一"
                                                << "庚子"
                                                << "鼠";
        QTest::newRow("first new year in range") << QDate(1901, 2, 19) << 1901 << "正月初一"
                                                 << "辛丑"
                                                 << "牛";
        // The first Gregorian day in range falls in lunar year 1900. The lunar year can therefore
        // be below 1901 even though the date is not.
        QTest::newRow("first day in range") << QDate(1901, 1, 1) << 1900 << "冬月十一"
                                            << "庚子"
                                            << "鼠";
        QTest::newRow("last new year in range") << QDate(2050, 1, 23) << 2050 << "正月初一"
                                                << "庚午"
                                                << "马";
        QTest::newRow("2000-01-01") << QDate(2000, 1, 1) << 1999 << "冬月廿五"
                                    << "己卯"
                                    << "兔";
        QTest::newRow("founding day") << QDate(1949, 10, 1) << 1949 << "八月初十"
                                      << "己丑"
                                      << "牛";
    }
    void lunarDates()
    {
        QFETCH(QDate, date);
        QFETCH(int, year);
        QFETCH(QString, name);
        QFETCH(QString, yearName);
        QFETCH(QString, animal);
        // isValid is checked first, so a date the table cannot convert fails here instead of being
        // compared field by field against default values.
        const LunarDate lunar = LunarCalendar::lunarDate(date);
        QVERIFY(lunar.isValid());
        QCOMPARE(lunar.year, year);
        // The expected name is monthName(month, leap) followed by dayName(day). A leap month must
        // therefore come out with its 闰 prefix, for example 闰二月 + 初一.
        QCOMPARE(LunarCalendar::monthName(lunar.month, lunar.leap)
                     + LunarCalendar::dayName(lunar.day),
                 name);
        // Ties the leap flag to the 闰 prefix of the expected name, so a wrong flag cannot pass
        // behind a correct string.
        QCOMPARE(lunar.leap, name.startsWith(QStringLiteral("闰")));
        // yearStemBranch and zodiac take the Gregorian date, so they must switch at the lunar new
        // year: 2024-02-09 expects 癸卯 and 兔, 2024-02-10 expects 甲辰 and 龙.
        QCOMPARE(LunarCalendar::yearStemBranch(date), yearName);
        QCOMPARE(LunarCalendar::zodiac(date), animal);
    }

    // Rows of month and day stem-branch pairs. The leap second month of 2023 is expected to carry
    // the ordinary second month's pair, 乙卯. The day before the 2024 new year still carries 乙丑, and
    // the new year's day carries 丙寅.
    void stemBranches_data()
    {
        QTest::addColumn<QDate>("date");
        QTest::addColumn<QString>("month");
        QTest::addColumn<QString>("day");
        // 2000-01-01 is a 戊午 day; the doubleHours rows derive their hour stems from this.
        QTest::newRow("2000-01-01") << QDate(2000, 1, 1) << "丙子"
                                    << "戊午";
        QTest::newRow("founding day") << QDate(1949, 10, 1) << "癸酉"
                                      << "甲子";
        QTest::newRow("spring festival 2024") << QDate(2024, 2, 10) << "丙寅"
                                              << "甲辰";
        QTest::newRow("leap second month takes the second's") << QDate(2023, 3, 22) << "乙卯"
                                                              << "己卯";
        QTest::newRow("twelfth month") << QDate(2024, 2, 9) << "乙丑"
                                       << "癸卯";
    }
    void stemBranches()
    {
        QFETCH(QDate, date);
        QFETCH(QString, month);
        QFETCH(QString, day);
        QCOMPARE(LunarCalendar::monthStemBranch(date), month);
        QCOMPARE(LunarCalendar::dayStemBranch(date), day);
    }

    // Each double hour spans two clock hours, and 子 runs from 23:00 to 00:59: hour 23 gives 子,
    // hours 1 and 2 give 丑. The hour's stem starts from the day's stem. Worked example on the 戊
    // day, which begins with 壬子: noon is the seventh branch 午, and seven stems from 壬 (壬癸甲乙丙丁戊)
    // give 戊午.
    void doubleHours_data()
    {
        QTest::addColumn<QDate>("date");
        QTest::addColumn<int>("hour");
        QTest::addColumn<QString>("branch");
        QTest::addColumn<QString>("stemBranch");
        // 2000-01-01 is a 戊 day (its hours begin with 壬子); the next, 己, begins with 甲子.
        QTest::newRow("23:30 is the next day's 子") << QDate(2000, 1, 1) << 23 << "子"
                                                    << "甲子";
        QTest::newRow("00:00") << QDate(2000, 1, 1) << 0 << "子"
                               << "壬子";
        QTest::newRow("01:00") << QDate(2000, 1, 1) << 1 << "丑"
                               << "癸丑";
        QTest::newRow("02:59") << QDate(2000, 1, 1) << 2 << "丑"
                               << "癸丑";
        QTest::newRow("noon") << QDate(2000, 1, 1) << 12 << "午"
                              << "戊午";
        QTest::newRow("13:00") << QDate(2000, 1, 1) << 13 << "未"
                               << "己未";
        // Hour 22 is the twelfth branch 亥. Twelve stems counted from 壬 wrap past 癸 back to 壬 and
        // end on 癸, giving 癸亥.
        QTest::newRow("22:00") << QDate(2000, 1, 1) << 22 << "亥"
                               << "癸亥";
        // Hour 23 on 1999-12-31 counts as the first hour of 2000-01-01, so it gives 壬子, the same
        // as 00:00 of that day.
        QTest::newRow("eve of 2000") << QDate(1999, 12, 31) << 23 << "子"
                                     << "壬子";
        // Hour 24 is outside 0..23; both functions are expected to return an empty string rather
        // than wrap around to 子.
        QTest::newRow("no such hour") << QDate(2000, 1, 1) << 24 << ""
                                      << "";
    }
    void doubleHours()
    {
        QFETCH(QDate, date);
        QFETCH(int, hour);
        QFETCH(QString, branch);
        QFETCH(QString, stemBranch);
        QCOMPARE(LunarCalendar::hourBranch(hour), branch);
        QCOMPARE(LunarCalendar::hourStemBranch(date, hour), stemBranch);
    }

    // The day column is also passed to monthName as a month number. Numbers above 12 are expected
    // to give an empty month name. Day 31 is expected to give an empty day name, since the rows
    // name days only up to 三十.
    void names_data()
    {
        QTest::addColumn<int>("day");
        QTest::addColumn<QString>("dayName");
        QTest::addColumn<bool>("leap");
        QTest::addColumn<QString>("monthName");
        QTest::newRow("1") << 1 << "初一" << false << "正月";
        QTest::newRow("10") << 10 << "初十" << false << "十月";
        QTest::newRow("11") << 11 << "十一" << false << "冬月";
        // With the leap flag set, month 12 is expected as 闰腊月: the plain name 腊月 with 闰 in front.
        QTest::newRow("12") << 12 << "十二" << true << "闰腊月";
        QTest::newRow("20") << 20 << "二十" << false << "";
        QTest::newRow("21") << 21 << "廿一" << false << "";
        QTest::newRow("29") << 29 << "廿九" << false << "";
        QTest::newRow("30") << 30 << "三十" << false << "";
        QTest::newRow("31") << 31 << "" << false << "";
    }
    void names()
    {
        QFETCH(int, day);
        QFETCH(QString, dayName);
        QFETCH(bool, leap);
        QFETCH(QString, monthName);
        QCOMPARE(LunarCalendar::dayName(day), dayName);
        QCOMPARE(LunarCalendar::monthName(day, leap), monthName);
    }

    // gridText is the short label under a day's number in the month grid. A festival name is
    // expected over the lunar day, and the first day of a lunar month shows the month name instead
    // of 初一 (闰二月 for a leap month). Other days show the lunar day name, such as 初二.
    void gridTexts_data()
    {
        QTest::addColumn<QDate>("date");
        QTest::addColumn<QString>("text");
        QTest::newRow("eve") << QDate(2024, 2, 9) << "除夕";
        QTest::newRow("spring festival") << QDate(2024, 2, 10) << "春节";
        QTest::newRow("ordinary day") << QDate(2024, 2, 11) << "初二";
        QTest::newRow("lantern") << QDate(2024, 2, 24) << "元宵节";
        QTest::newRow("new month") << QDate(2024, 3, 10) << "二月";
        QTest::newRow("new leap month") << QDate(2023, 3, 22) << "闰二月";
        QTest::newRow("dragon boat 2009") << QDate(2009, 5, 28) << "端午节";
        // 2009 had a leap fifth month. Its fifth day shows only 初五, because 端午节 is expected only
        // in the ordinary fifth month, 2009-05-28.
        QTest::newRow("no 端午 in a leap fifth month") << QDate(2009, 6, 27) << "初五";
        // 元旦 is keyed to the Gregorian 1 January, not to a lunar date.
        QTest::newRow("new year's day") << QDate(2024, 1, 1) << "元旦";
        QTest::newRow("mid-autumn") << QDate(2024, 9, 17) << "中秋节";
    }
    void gridTexts()
    {
        QFETCH(QDate, date);
        QFETCH(QString, text);
        QCOMPARE(LunarCalendar::gridText(date), text);
    }

    // startOfWeek counts 0 for Sunday; the rows pair 0 with 日, 1 with 一 and 4 with 四. The first
    // shown date is the last day on or before the 1st that falls on that weekday. For Thursday
    // 2024-02-01: Monday first steps back three days to 01-29, Sunday four days to 01-28, and
    // Thursday first starts on the 1st.
    void firstShownDate_data()
    {
        QTest::addColumn<int>("startOfWeek");
        QTest::addColumn<QDate>("first");
        QTest::addColumn<QString>("firstHeader");
        // 2024-02-01 is a Thursday.
        QTest::newRow("Sunday first") << 0 << QDate(2024, 1, 28) << "日";
        QTest::newRow("Monday first") << 1 << QDate(2024, 1, 29) << "一";
        QTest::newRow("Thursday first: the 1st opens the grid") << 4 << QDate(2024, 2, 1) << "四";
    }
    void firstShownDate()
    {
        QFETCH(int, startOfWeek);
        QFETCH(QDate, first);
        // The date is set before the start of week, so the first shown date is worked out for
        // February 2024 under the week start set last.
        MonthCalendar calendar;
        calendar.setDate(QDate(2024, 2, 10));
        calendar.setStartOfWeek(startOfWeek);
        QCOMPARE(calendar.firstShownDate(), first);
        // Resizing to sizeHint gives the widget its cell geometry; dayRect and dateAt need real
        // cell sizes to map between dates and points.
        calendar.resize(calendar.sizeHint());
        // The grid holds 42 cells, six weeks of seven. The first and 42nd dates round-trip through
        // dayRect and dateAt, and the 43rd date (first + 42) has no cell, so its rect is empty.
        QCOMPARE(calendar.dateAt(calendar.dayRect(first).center()), first);
        QCOMPARE(calendar.dateAt(calendar.dayRect(first.addDays(41)).center()), first.addDays(41));
        QVERIFY(calendar.dayRect(first.addDays(42)).isEmpty());
    }

    // Rows for setYear, setMonth and setDay. A day missing from the new month or year is clamped
    // to that month's last day: 31 March with month 2 gives 29 February 2024, and 29 February 2024
    // with year 2023 gives 28 February. Values outside 1..12 for months, or years outside
    // 1901..2050, leave the date unchanged.
    void dateParts_data()
    {
        QTest::addColumn<QDate>("start");
        QTest::addColumn<QString>("part");
        QTest::addColumn<int>("value");
        QTest::addColumn<QDate>("expected");
        QTest::newRow("shorter month takes its last day")
            << QDate(2024, 3, 31) << "month" << 2 << QDate(2024, 2, 29);
        QTest::newRow("year without 29 February")
            << QDate(2024, 2, 29) << "year" << 2023 << QDate(2023, 2, 28);
        QTest::newRow("day") << QDate(2024, 2, 10) << "day" << 14 << QDate(2024, 2, 14);
        // Day 30 does not exist in February 2024. Unlike the month and year cases, setDay does not
        // clamp here and keeps 2024-02-10.
        QTest::newRow("day past the month's end")
            << QDate(2024, 2, 10) << "day" << 30 << QDate(2024, 2, 10);
        QTest::newRow("day 0") << QDate(2024, 2, 10) << "day" << 0 << QDate(2024, 2, 10);
        QTest::newRow("month 13") << QDate(2024, 2, 10) << "month" << 13 << QDate(2024, 2, 10);
        QTest::newRow("month 0") << QDate(2024, 2, 10) << "month" << 0 << QDate(2024, 2, 10);
        QTest::newRow("year before the range")
            << QDate(2024, 2, 10) << "year" << 1900 << QDate(2024, 2, 10);
        QTest::newRow("year after the range")
            << QDate(2024, 2, 10) << "year" << 2051 << QDate(2024, 2, 10);
        QTest::newRow("same day") << QDate(2024, 2, 10) << "day" << 10 << QDate(2024, 2, 10);
    }
    void dateParts()
    {
        QFETCH(QDate, start);
        QFETCH(QString, part);
        QFETCH(int, value);
        QFETCH(QDate, expected);
        MonthCalendar calendar;
        calendar.setDate(start);
        // The spy is attached after setDate, so only the call under test is counted.
        QSignalSpy changed(&calendar, &MonthCalendar::dateChanged);
        if (part == "year")
            calendar.setYear(value);
        else if (part == "month")
            calendar.setMonth(value);
        else
            calendar.setDay(value);
        QCOMPARE(calendar.date(), expected);
        // dateChanged is expected once, carrying the new date, when the date moves. It is not
        // expected at all for rejected values or an unchanged day.
        QCOMPARE(changed.count(), expected == start ? 0 : 1);
        if (!changed.isEmpty())
            QCOMPARE(changed.first().first().toDate(), expected);
    }

    // Navigation buttons are found by object name. Month and year steps clamp the day the way
    // setMonth and setYear do: 31 January plus a month gives 29 February. At the ends of the
    // range, going back from January 1901 or a year forward from 2050, the date and title stay.
    void navigation_data()
    {
        QTest::addColumn<QDate>("start");
        QTest::addColumn<QString>("button");
        QTest::addColumn<QDate>("expected");
        QTest::addColumn<QString>("title");
        QTest::newRow("next month")
            << QDate(2024, 1, 31) << "btnNextMonth" << QDate(2024, 2, 29) << "2024年2月";
        QTest::newRow("previous month")
            << QDate(2024, 1, 15) << "btnPreviousMonth" << QDate(2023, 12, 15) << "2023年12月";
        QTest::newRow("next year")
            << QDate(2024, 2, 29) << "btnNextYear" << QDate(2025, 2, 28) << "2025年2月";
        QTest::newRow("previous year")
            << QDate(2024, 2, 10) << "btnPreviousYear" << QDate(2023, 2, 10) << "2023年2月";
        QTest::newRow("no month before 1901")
            << QDate(1901, 1, 15) << "btnPreviousMonth" << QDate(1901, 1, 15) << "1901年1月";
        QTest::newRow("no year after 2050")
            << QDate(2050, 6, 1) << "btnNextYear" << QDate(2050, 6, 1) << "2050年6月";
    }
    void navigation()
    {
        QFETCH(QDate, start);
        QFETCH(QString, button);
        QFETCH(QDate, expected);
        QFETCH(QString, title);
        MonthCalendar calendar;
        calendar.setDate(start);
        // The button must exist under that object name; otherwise the test stops here instead of
        // dereferencing null.
        auto *b = calendar.findChild<QToolButton *>(button);
        QVERIFY(b);
        // A button is expected to be disabled exactly when clicking it would not change the date.
        // A disabled button ignores click(), so the date checks below still hold for the range-end
        // rows.
        QCOMPARE(b->isEnabled(), expected != start);
        b->click();
        QCOMPARE(calendar.date(), expected);
        // lblTitle is expected to show the new date's year and month in the form 2024年2月.
        QCOMPARE(calendar.findChild<QLabel *>(QStringLiteral("lblTitle"))->text(), title);
    }

    // All actions start from 2024-02-10. A click on a trailing cell selects that next-month day.
    // Right moves one day and Up one week (the 10th becomes the 3rd). PgDown moves one month,
    // Ctrl+PgUp one year, and End jumps to the month's last day, 29 February.
    void mouseAndKeys_data()
    {
        QTest::addColumn<QString>("action");
        QTest::addColumn<QDate>("expected");
        QTest::newRow("click a day") << "click 2024-02-14" << QDate(2024, 2, 14);
        QTest::newRow("click a day of the next month") << "click 2024-03-02" << QDate(2024, 3, 2);
        QTest::newRow("right") << "Right" << QDate(2024, 2, 11);
        QTest::newRow("up") << "Up" << QDate(2024, 2, 3);
        QTest::newRow("page down") << "PgDown" << QDate(2024, 3, 10);
        QTest::newRow("ctrl page up") << "Ctrl+PgUp" << QDate(2023, 2, 10);
        QTest::newRow("end") << "End" << QDate(2024, 2, 29);
    }
    void mouseAndKeys()
    {
        QFETCH(QString, action);
        QFETCH(QDate, expected);
        MonthCalendar calendar;
        calendar.resize(calendar.sizeHint());
        calendar.setDate(QDate(2024, 2, 10));
        QSignalSpy changed(&calendar, &MonthCalendar::dateChanged);
        if (action.startsWith("click ")) {
            // "click " is six characters long, so mid(6) leaves the ISO date to click on.
            const QDate target = QDate::fromString(action.mid(6), Qt::ISODate);
            QTest::mouseClick(&calendar, Qt::LeftButton, {}, calendar.dayRect(target).center());
        } else {
            // Other actions are parsed as a QKeySequence so that "Ctrl+PgUp" gives both a key and
            // a modifier; only the first combination is sent.
            const QKeySequence key(action);
            QTest::keyClick(&calendar, Qt::Key(key[0].key()), key[0].keyboardModifiers());
        }
        QCOMPARE(calendar.date(), expected);
        // Exactly one dateChanged is expected for each action, carrying the new date.
        QCOMPARE(changed.count(), 1);
        QCOMPARE(changed.first().first().toDate(), expected);
    }

    // February 2024 drawn: the chosen day filled, today framed, lunar days
    // under the numbers.
    void paintsFebruary2024()
    {
        MonthCalendar calendar;
        calendar.setDate(QDate(2024, 2, 10));
        // Today is set apart from the selected date, so the fill for the selection and the frame
        // for today can be told apart in the image.
        calendar.setToday(QDate(2024, 2, 14));
        calendar.resize(calendar.sizeHint());
        const QImage image = calendar.grab().toImage();

        const QRect chosen = calendar.dayRect(QDate(2024, 2, 10));
        // The selected cell is sampled 4 pixels in from its top-left corner. The expected colour
        // is the palette's Inactive Highlight.
        QCOMPARE(image.pixelColor(chosen.left() + 4, chosen.top() + 4),
                 calendar.palette().color(QPalette::Inactive, QPalette::Highlight));
        // The frame runs a few pixels inside the cell's edge.
        auto framed = [&](const QDate &day) {
            const QRect r = calendar.dayRect(day);
            // Scans the first six pixels across the cell's vertical middle for the exact frame
            // colour. The 14th must have it; the 15th and the selected 10th must not.
            for (int x = r.left(); x < r.left() + 6; ++x)
                if (image.pixelColor(x, r.center().y()) == QColor(0xe0, 0x57, 0x3a))
                    return true;
            return false;
        };
        QVERIFY(framed(QDate(2024, 2, 14)));
        QVERIFY(!framed(QDate(2024, 2, 15)));
        QVERIFY(!framed(QDate(2024, 2, 10)));
    }

    void screenshot()
    {
        const QString folder = qEnvironmentVariable("QINGSONG_UI_SHOTS");
        // The screenshot is written only when QINGSONG_UI_SHOTS names a folder; otherwise the test
        // is skipped and no file is created.
        if (folder.isEmpty())
            QSKIP("QINGSONG_UI_SHOTS names no folder");
        MonthCalendar calendar;
        calendar.setDate(QDate(2024, 2, 10));
        calendar.setToday(QDate(2024, 2, 14));
        calendar.resize(calendar.sizeHint());
        QVERIFY(calendar.grab().save(
            QDir(folder).filePath(QStringLiteral("month_calendar_2024_02.png"))));
    }
};

QTEST_MAIN(TestCalendar)
#include "tst_calendar.moc"
