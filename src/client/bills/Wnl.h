#pragma once

#include <QWidget>

class MonthCalendar;
class QLabel;

// The perpetual calendar (万年历) a bill window shows beside itself: a month
// of Gregorian and lunar days and, for the chosen day, its lunar date, the
// stem-branch names of its year, month and day and the year's animal. It is
// made once per bill window and shown without blocking it.
class TfrmWnl : public QWidget
{
    Q_OBJECT
public:
    explicit TfrmWnl(QWidget *owner);

    MonthCalendar *Calendar() const { return m_calendar; }
    // The text under the month for the chosen day.
    QString DayText() const;
    // Shows the window (again) on today.
    void ShowToday();

private:
    void showDay();

    MonthCalendar *m_calendar;
    QLabel *m_day;
};
