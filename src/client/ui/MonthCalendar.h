#pragma once

#include <QDate>
#include <QVector>
#include <QWidget>

class QLabel;
class QToolButton;

// A month calendar with lunar dates: a navigation bar (previous and next
// year and month, the month's title), a row of weekday names and six week
// rows; each day shows its Gregorian number and, under it, its lunar day
// (the month's name on a lunar month's first day, a festival's name on a
// festival). Today is framed, the chosen day filled; days of the months
// around are grey, weekends red. Dates run from 1901-01-01 to 2050-12-31.
//
// Keys: arrows move by a day or a week, Page Up/Down by a month (with Ctrl
// by a year), Home and End to the month's first and last day.
class MonthCalendar : public QWidget
{
    Q_OBJECT
    Q_PROPERTY(QDate date READ date WRITE setDate NOTIFY dateChanged)
    Q_PROPERTY(int startOfWeek READ startOfWeek WRITE setStartOfWeek)

public:
    explicit MonthCalendar(QWidget *parent = nullptr);

    static QDate minimumDate();
    static QDate maximumDate();

    QDate date() const { return m_date; }
    int year() const { return m_date.year(); }
    int month() const { return m_date.month(); }
    int day() const { return m_date.day(); }

    // The parts of the date, each settable on its own. Ignored: years out of
    // range, months out of 1..12, days below 1 or past the end of the shown
    // month. A month or year whose month is shorter than the chosen day
    // moves the day to that month's last day.
    void setYear(int year);
    void setMonth(int month);
    void setDay(int day);

    // The first column's weekday: 0 Sunday, 1 Monday … 6 Saturday.
    int startOfWeek() const { return m_startOfWeek; }
    void setStartOfWeek(int day);

    // The day framed as today; the computer's date unless one is set.
    QDate today() const;
    void setToday(const QDate &today);

    bool navigationBarVisible() const;
    void setNavigationBarVisible(bool visible);

    // The day in the top-left cell, the day under a point (invalid when
    // none), and a day's cell (empty when it is not shown).
    QDate firstShownDate() const;
    QDate dateAt(const QPoint &point) const;
    QRect dayRect(const QDate &date) const;
    // The title of the shown month: "2024年2月".
    QString title() const;

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

public Q_SLOTS:
    // Sets the date (out of range: ignored); dateChanged when it changes.
    void setDate(const QDate &date);
    void showPreviousMonth();
    void showNextMonth();
    void showPreviousYear();
    void showNextYear();

Q_SIGNALS:
    // A day was clicked or the date was set.
    void dateChanged(const QDate &date);

protected:
    void paintEvent(QPaintEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
    bool event(QEvent *event) override;

private:
    struct Cell
    {
        QDate date;
        QString lunarText;
        bool festival = false;
        bool lunarMonthStart = false;
    };

    void moveTo(const QDate &date);
    void fillCells();
    void updateNavigation();
    QRect gridRect() const;
    int headerHeight() const;

    QDate m_date;
    QDate m_today;
    int m_startOfWeek = 0;
    QVector<Cell> m_cells; // 42, from firstShownDate()

    QWidget *m_navigation = nullptr;
    QToolButton *m_previousYear = nullptr;
    QToolButton *m_previousMonth = nullptr;
    QToolButton *m_nextMonth = nullptr;
    QToolButton *m_nextYear = nullptr;
    QLabel *m_title = nullptr;
};
