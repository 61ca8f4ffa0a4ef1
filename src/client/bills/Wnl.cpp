/*
 * Builds a top-level calendar window with a month calendar above a centred label. Whenever the
 * calendar's date changes, the label is rewritten with that day's Gregorian date, lunar month and
 * day, the stem-branch names of its year, month and day, and its animal.
 */
#include "client/bills/Wnl.h"

#include "client/ui/LunarCalendar.h"
#include "client/ui/MonthCalendar.h"

#include <QLabel>
#include <QVBoxLayout>

TfrmWnl::TfrmWnl(QWidget *owner)
    : QWidget(owner, Qt::Window)
    , m_calendar(new MonthCalendar(this))
    , m_day(new QLabel(this))
{
    setObjectName(QStringLiteral("frmWnl"));
    setWindowTitle(QStringLiteral("万年历"));
    m_calendar->setObjectName(QStringLiteral("Calendar"));
    m_day->setObjectName(QStringLiteral("lblDay"));
    m_day->setAlignment(Qt::AlignCenter);
    auto *layout = new QVBoxLayout(this);
    layout->addWidget(m_calendar, 1);
    layout->addWidget(m_day);
    // showDay is also called directly by ShowToday, so the label is filled on each showing whether
    // or not a signal arrives.
    connect(m_calendar, &MonthCalendar::dateChanged, this, &TfrmWnl::showDay);
    resize(420, 380);
}

QString TfrmWnl::DayText() const
{
    return m_day->text();
}

void TfrmWnl::ShowToday()
{
    // setToday marks the current date and setDate selects it; the window is then shown, raised and
    // activated, whether it was hidden or behind another window.
    m_calendar->setToday(QDate::currentDate());
    m_calendar->setDate(QDate::currentDate());
    showDay();
    show();
    raise();
    activateWindow();
}

void TfrmWnl::showDay()
{
    const QDate date = m_calendar->date();
    const LunarDate lunar = LunarCalendar::lunarDate(date);
    // A date the lunar conversion rejects leaves the label empty instead of partly filled.
    if (!lunar.isValid()) {
        m_day->clear();
        return;
    }
    // The seven arguments fill %1 to %7 in order: the ISO date, the lunar month name with its leap
    // flag, the lunar day name, the year, month and day stem-branch names, then the animal.
    m_day->setText(QStringLiteral("%1  农历%2%3  %4年 %5月 %6日  属%7")
                       .arg(date.toString(QStringLiteral("yyyy-MM-dd")),
                            LunarCalendar::monthName(lunar.month, lunar.leap),
                            LunarCalendar::dayName(lunar.day),
                            LunarCalendar::yearStemBranch(date),
                            LunarCalendar::monthStemBranch(date),
                            LunarCalendar::dayStemBranch(date),
                            LunarCalendar::zodiac(date)));
}
