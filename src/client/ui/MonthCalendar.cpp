/*
 * Draws a month grid of Gregorian days with the lunar day, lunar month or festival under each
 * number, plus an optional bar that steps by month and year. Every change of the selected date
 * passes through moveTo, which keeps the date within 1901–2050, rebuilds the cached cells only
 * when the month changes, refreshes the bar and emits dateChanged. fillCells computes the 42
 * cells' lunar text once per month, so painting and hit-testing need only dates and geometry:
 * dayRect and dateAt map between cell indexes and pixels inside gridRect, the area below the bar
 * and the weekday header.
 */
#include "client/ui/MonthCalendar.h"

#include "client/ui/LunarCalendar.h"

#include <QHBoxLayout>
#include <QHelpEvent>
#include <QKeyEvent>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QToolButton>
#include <QToolTip>

namespace {

// Six weeks of seven days cover any month whatever weekday it starts on, so the grid always shows
// 42 cells.
constexpr int Columns = 7;
constexpr int Rows = 6;

const QColor WeekendColor(0xc8, 0x28, 0x28);
const QColor FestivalColor(0xd0, 0x30, 0x30);
const QColor LunarMonthColor(0x1f, 0x6f, 0xb2);
const QColor LunarDayColor(0x70, 0x70, 0x70);
const QColor TodayFrameColor(0xe0, 0x57, 0x3a);
const QColor GridLineColor(0xe2, 0xe2, 0xe2);

// Expects 1..7; any other value would index outside the table.
QString weekdayName(int dayOfWeek) // 1 Monday … 7 Sunday
{
    static const char16_t Names[] = u"一二三四五六日";
    return QString(QChar(Names[dayOfWeek - 1]));
}

// A font set in pixels reports a point size of -1, so the pixel size is scaled instead, never
// dropping below 1.
QFont scaled(QFont font, qreal factor, bool bold = false)
{
    if (font.pointSizeF() > 0)
        font.setPointSizeF(font.pointSizeF() * factor);
    else
        font.setPixelSize(qMax(1, int(font.pixelSize() * factor)));
    font.setBold(bold);
    return font;
}

QToolButton *navigationButton(QWidget *parent,
                              const QString &name,
                              const QString &text,
                              const QString &tip)
{
    auto *button = new QToolButton(parent);
    button->setObjectName(name);
    button->setText(text);
    button->setToolTip(tip);
    button->setAutoRaise(true);
    button->setFocusPolicy(Qt::NoFocus);
    return button;
}

} // namespace

MonthCalendar::MonthCalendar(QWidget *parent)
    : QWidget(parent)
{
    setFocusPolicy(Qt::StrongFocus);
    setAttribute(Qt::WA_OpaquePaintEvent);

    m_navigation = new QWidget(this);
    m_navigation->setObjectName(QStringLiteral("navigationBar"));
    auto *bar = new QHBoxLayout(m_navigation);
    bar->setContentsMargins(4, 2, 4, 2);
    m_previousYear = navigationButton(m_navigation,
                                      QStringLiteral("btnPreviousYear"),
                                      QStringLiteral("«"),
                                      QStringLiteral("上一年"));
    m_previousMonth = navigationButton(m_navigation,
                                       QStringLiteral("btnPreviousMonth"),
                                       QStringLiteral("‹"),
                                       QStringLiteral("上一月"));
    m_nextMonth = navigationButton(m_navigation,
                                   QStringLiteral("btnNextMonth"),
                                   QStringLiteral("›"),
                                   QStringLiteral("下一月"));
    m_nextYear = navigationButton(m_navigation,
                                  QStringLiteral("btnNextYear"),
                                  QStringLiteral("»"),
                                  QStringLiteral("下一年"));
    m_title = new QLabel(m_navigation);
    m_title->setObjectName(QStringLiteral("lblTitle"));
    m_title->setAlignment(Qt::AlignCenter);
    m_title->setFont(scaled(font(), 1.1, true));
    bar->addWidget(m_previousYear);
    bar->addWidget(m_previousMonth);
    bar->addWidget(m_title, 1);
    bar->addWidget(m_nextMonth);
    bar->addWidget(m_nextYear);
    connect(m_previousYear, &QToolButton::clicked, this, &MonthCalendar::showPreviousYear);
    connect(m_previousMonth, &QToolButton::clicked, this, &MonthCalendar::showPreviousMonth);
    connect(m_nextMonth, &QToolButton::clicked, this, &MonthCalendar::showNextMonth);
    connect(m_nextYear, &QToolButton::clicked, this, &MonthCalendar::showNextYear);

    // The constructor sets the date directly, not through moveTo, so it emits no dateChanged;
    // qBound keeps the starting date inside the supported range even if the clock is outside it.
    m_date = qBound(minimumDate(), QDate::currentDate(), maximumDate());
    fillCells();
    updateNavigation();
}

QDate MonthCalendar::minimumDate()
{
    return QDate(LunarCalendar::FirstYear, 1, 1);
}

QDate MonthCalendar::maximumDate()
{
    return QDate(LunarCalendar::LastYear, 12, 31);
}

void MonthCalendar::setDate(const QDate &date)
{
    moveTo(date);
}

// The day is clamped to the target month's length: 2024-02-29 with setYear(2023) becomes
// 2023-02-28.
void MonthCalendar::setYear(int year)
{
    if (year < LunarCalendar::FirstYear || year > LunarCalendar::LastYear)
        return;
    const QDate first(year, month(), 1);
    moveTo(QDate(year, month(), qMin(day(), first.daysInMonth())));
}

void MonthCalendar::setMonth(int month)
{
    if (month < 1 || month > 12)
        return;
    const QDate first(year(), month, 1);
    moveTo(QDate(year(), month, qMin(day(), first.daysInMonth())));
}

// Days outside the current month are ignored rather than clamped.
void MonthCalendar::setDay(int day)
{
    if (day < 1 || day > m_date.daysInMonth())
        return;
    moveTo(QDate(year(), month(), day));
}

// 0 is Sunday through 6 Saturday; the cells are rebuilt because the first shown date depends on
// this setting.
void MonthCalendar::setStartOfWeek(int day)
{
    if (day < 0 || day > 6 || day == m_startOfWeek)
        return;
    m_startOfWeek = day;
    fillCells();
    update();
}

QDate MonthCalendar::today() const
{
    // An invalid override, the default, falls back to the system date each time it is asked.
    return m_today.isValid() ? m_today : QDate::currentDate();
}

void MonthCalendar::setToday(const QDate &today)
{
    m_today = today;
    update();
}

bool MonthCalendar::navigationBarVisible() const
{
    // isHidden reflects the widget's own setting, so the answer is correct even before the
    // calendar is shown.
    return !m_navigation->isHidden();
}

void MonthCalendar::setNavigationBarVisible(bool visible)
{
    m_navigation->setVisible(visible);
    update();
}

QDate MonthCalendar::firstShownDate() const
{
    const QDate first(year(), month(), 1);
    const int weekday = first.dayOfWeek() % 7; // 0 Sunday
    // Steps back to the nearest start-of-week day: 2024-05-01 is a Wednesday (3); with weeks
    // starting Sunday the grid starts 3 days earlier on 04-28, and with Monday 2 days earlier on
    // 04-29.
    return first.addDays(-((weekday - m_startOfWeek + 7) % 7));
}

QString MonthCalendar::title() const
{
    return QStringLiteral("%1年%2月").arg(year()).arg(month());
}

void MonthCalendar::showPreviousMonth()
{
    // addMonths clamps the day, so 03-31 becomes 02-29 in 2024; a step outside the range is
    // dropped by moveTo.
    moveTo(m_date.addMonths(-1));
}

void MonthCalendar::showNextMonth()
{
    moveTo(m_date.addMonths(1));
}

void MonthCalendar::showPreviousYear()
{
    moveTo(m_date.addYears(-1));
}

void MonthCalendar::showNextYear()
{
    moveTo(m_date.addYears(1));
}

void MonthCalendar::moveTo(const QDate &date)
{
    // Invalid, out-of-range and unchanged dates are ignored, so a navigation step past 1901 or
    // 2050 does nothing and no duplicate signal is emitted.
    if (!date.isValid() || date < minimumDate() || date > maximumDate() || date == m_date)
        return;
    // This is compared before m_date is replaced; a move within the same month only repaints.
    const bool otherMonth = date.year() != m_date.year() || date.month() != m_date.month();
    m_date = date;
    if (otherMonth)
        fillCells();
    updateNavigation();
    update();
    Q_EMIT dateChanged(m_date);
}

void MonthCalendar::fillCells()
{
    m_cells.clear();
    m_cells.reserve(Columns * Rows);
    const QDate first = firstShownDate();
    for (int i = 0; i < Columns * Rows; ++i) {
        Cell cell;
        cell.date = first.addDays(i);
        // The grid's leading and trailing days can fall outside the month, and they are converted
        // too so their lunar text is ready when painted.
        const QString festival = LunarCalendar::festival(cell.date);
        const LunarDate lunar = LunarCalendar::lunarDate(cell.date);
        cell.festival = !festival.isEmpty();
        cell.lunarMonthStart = lunar.day == 1;
        // Priority is festival, then month name on a lunar first day, then the day name, as in
        // LunarCalendar::gridText.
        cell.lunarText = cell.festival          ? festival
                         : cell.lunarMonthStart ? LunarCalendar::monthName(lunar.month, lunar.leap)
                                                : LunarCalendar::dayName(lunar.day);
        m_cells << cell;
    }
}

void MonthCalendar::updateNavigation()
{
    m_title->setText(title());
    // Each button is enabled only when its step stays in range, matching the checks moveTo would
    // apply; for example 1901-01-15 disables both backward buttons.
    m_previousYear->setEnabled(m_date.addYears(-1) >= minimumDate());
    m_previousMonth->setEnabled(m_date.addMonths(-1) >= minimumDate());
    m_nextMonth->setEnabled(m_date.addMonths(1) <= maximumDate());
    m_nextYear->setEnabled(m_date.addYears(1) <= maximumDate());
}

// Height of the weekday-name row: one line of the widget font plus 8 pixels.
int MonthCalendar::headerHeight() const
{
    return fontMetrics().height() + 8;
}

QRect MonthCalendar::gridRect() const
{
    QRect r = rect();
    if (navigationBarVisible())
        r.setTop(m_navigation->geometry().bottom() + 1);
    r.setTop(r.top() + headerHeight());
    return r;
}

QRect MonthCalendar::dayRect(const QDate &date) const
{
    // The cell index is the number of days from the first shown date; dates before it or 42 or
    // more days after it have no cell and give an empty rect.
    const qint64 index = firstShownDate().daysTo(date);
    if (!date.isValid() || index < 0 || index >= Columns * Rows)
        return QRect();
    const QRect grid = gridRect();
    const int column = int(index % Columns);
    const int row = int(index / Columns);
    // Edges come from scaled integer division so the leftover pixels spread across columns: with
    // width 365 column 0 spans 0..52 and column 1 spans 52..104.
    const int left = grid.left() + column * grid.width() / Columns;
    const int right = grid.left() + (column + 1) * grid.width() / Columns;
    const int top = grid.top() + row * grid.height() / Rows;
    const int bottom = grid.top() + (row + 1) * grid.height() / Rows;
    // QRect built from two points includes both corners, hence the -1 so neighbouring cells share
    // no pixels.
    return QRect(QPoint(left, top), QPoint(right - 1, bottom - 1));
}

QDate MonthCalendar::dateAt(const QPoint &point) const
{
    const QRect grid = gridRect();
    if (!grid.contains(point) || grid.width() <= 0 || grid.height() <= 0)
        return QDate();
    // Inverse of dayRect's edge formula; qBound keeps points on the last pixel row or column
    // inside index 6 or 5.
    const int column = qBound(0, (point.x() - grid.left()) * Columns / grid.width(), Columns - 1);
    const int row = qBound(0, (point.y() - grid.top()) * Rows / grid.height(), Rows - 1);
    return firstShownDate().addDays(row * Columns + column);
}

QSize MonthCalendar::sizeHint() const
{
    const int navigation = navigationBarVisible() ? m_navigation->sizeHint().height() : 0;
    const QFontMetrics fm(font());
    // A cell must fit a three-character festival name, with at least 52×44 pixels.
    const int cellWidth = qMax(52, fm.horizontalAdvance(QStringLiteral("中秋节")) + 12);
    const int cellHeight = qMax(44, fm.height() * 2 + 12);
    return QSize(cellWidth * Columns, navigation + headerHeight() + cellHeight * Rows);
}

QSize MonthCalendar::minimumSizeHint() const
{
    const int navigation = navigationBarVisible() ? m_navigation->minimumSizeHint().height() : 0;
    const QFontMetrics fm(font());
    return QSize(fm.horizontalAdvance(QStringLiteral("腊八节")) * Columns,
                 navigation + headerHeight() + (fm.height() * 2 + 4) * Rows);
}

void MonthCalendar::resizeEvent(QResizeEvent *event)
{
    // The bar is placed here, before the base handler, and gridRect reads its geometry, so the
    // grid layout follows the widget's size.
    m_navigation->setGeometry(0, 0, width(), m_navigation->sizeHint().height());
    QWidget::resizeEvent(event);
}

void MonthCalendar::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    const QPalette pal = palette();
    // WA_OpaquePaintEvent is set in the constructor, so the whole widget is filled before anything
    // else is drawn.
    painter.fillRect(rect(), pal.base());

    // Weekday names.
    const QRect grid = gridRect();
    const QRect header(grid.left(), grid.top() - headerHeight(), grid.width(), headerHeight());
    painter.fillRect(header, pal.alternateBase());
    for (int column = 0; column < Columns; ++column) {
        // Converts the 0-based start-of-week to Qt's 1..7: with Sunday start (0) column 0 gives
        // (0+0+6)%7+1 = 7; with Monday start (1) it gives 1.
        const int dayOfWeek = (m_startOfWeek + column + 6) % 7 + 1; // 1 Monday … 7 Sunday
        const int left = header.left() + column * header.width() / Columns;
        const int right = header.left() + (column + 1) * header.width() / Columns;
        const QRect r(left, header.top(), right - left, header.height());
        painter.setPen(dayOfWeek >= 6 ? WeekendColor : pal.color(QPalette::Text));
        painter.drawText(r, Qt::AlignCenter, weekdayName(dayOfWeek));
    }

    const QFont dayFont = scaled(font(), 1.3, true);
    const QFont lunarFont = scaled(font(), 0.85);
    const QDate now = today();
    for (const Cell &cell : m_cells) {
        const QRect r = dayRect(cell.date);
        const bool inMonth = cell.date.month() == month();
        const bool selected = cell.date == m_date;
        // Weekend colouring uses Qt's weekday numbers, 6 and 7, regardless of where the week
        // starts.
        const bool weekend = cell.date.dayOfWeek() >= 6;

        painter.setPen(GridLineColor);
        painter.drawRect(r);
        const QRect inner = r.adjusted(2, 2, -1, -1);
        // The highlight uses the Active group only while the calendar has focus, which is why
        // event() repaints on focus changes.
        if (selected)
            painter.fillRect(inner,
                             pal.color(hasFocus() ? QPalette::Active : QPalette::Inactive,
                                       QPalette::Highlight));
        if (cell.date == now) {
            painter.setPen(QPen(TodayFrameColor, 2));
            painter.drawRect(inner.adjusted(1, 1, -1, -1));
        }

        QColor dayColor = weekend ? WeekendColor : pal.color(QPalette::Text);
        QColor lunarColor = cell.festival          ? FestivalColor
                            : cell.lunarMonthStart ? LunarMonthColor
                                                   : LunarDayColor;
        // Order sets precedence: being selected overrides being out of the month, which overrides
        // weekend and festival colours.
        if (!inMonth) {
            dayColor = pal.color(QPalette::Disabled, QPalette::Text);
            lunarColor = dayColor;
        }
        if (selected) {
            dayColor = pal.color(QPalette::HighlightedText);
            lunarColor = dayColor;
        }
        // The day number takes the top 55% of the inner rect, bottom-aligned, and the lunar text
        // hangs below it from the split.
        const int split = inner.top() + inner.height() * 55 / 100;
        const QRect dayPart(inner.left(), inner.top(), inner.width(), split - inner.top());
        const QRect lunarPart(inner.left(), split, inner.width(), inner.bottom() - split);
        painter.setFont(dayFont);
        painter.setPen(dayColor);
        painter.drawText(dayPart,
                         Qt::AlignHCenter | Qt::AlignBottom,
                         QString::number(cell.date.day()));
        painter.setFont(lunarFont);
        painter.setPen(lunarColor);
        painter.drawText(lunarPart, Qt::AlignHCenter | Qt::AlignTop, cell.lunarText);
    }
}

void MonthCalendar::mousePressEvent(QMouseEvent *event)
{
    if (event->button() != Qt::LeftButton) {
        QWidget::mousePressEvent(event);
        return;
    }
    // A click outside the grid gives an invalid date and moves nothing, but the press is still
    // accepted.
    const QDate clicked = dateAt(event->position().toPoint());
    if (clicked.isValid())
        moveTo(clicked);
    event->accept();
}

void MonthCalendar::keyPressEvent(QKeyEvent *event)
{
    const bool control = event->modifiers() & Qt::ControlModifier;
    switch (event->key()) {
    case Qt::Key_Left:
        moveTo(m_date.addDays(-1));
        break;
    case Qt::Key_Right:
        moveTo(m_date.addDays(1));
        break;
    case Qt::Key_Up:
        moveTo(m_date.addDays(-7));
        break;
    case Qt::Key_Down:
        moveTo(m_date.addDays(7));
        break;
    case Qt::Key_PageUp:
        // Ctrl with Page Up or Page Down steps a year; without it, a month.
        control ? showPreviousYear() : showPreviousMonth();
        break;
    case Qt::Key_PageDown:
        control ? showNextYear() : showNextMonth();
        break;
    case Qt::Key_Home:
        // Home and End go through setDay, which keeps the selection in the current month.
        setDay(1);
        break;
    case Qt::Key_End:
        setDay(m_date.daysInMonth());
        break;
    default:
        // Other keys go to the base class and leave the event unaccepted.
        QWidget::keyPressEvent(event);
        return;
    }
    event->accept();
}

bool MonthCalendar::event(QEvent *event)
{
    if (event->type() == QEvent::ToolTip) {
        auto *help = static_cast<QHelpEvent *>(event);
        const QDate d = dateAt(help->pos());
        // Outside the grid any tooltip is hidden and the event ignored, but true is returned so
        // the base class shows no tooltip of its own.
        if (!d.isValid()) {
            QToolTip::hideText();
            event->ignore();
            return true;
        }
        const LunarDate lunar = LunarCalendar::lunarDate(d);
        QString tip = d.toString(QStringLiteral("yyyy-MM-dd")) + QStringLiteral(" 星期")
                      + weekdayName(d.dayOfWeek()) + QStringLiteral("\n农历")
                      + LunarCalendar::monthName(lunar.month, lunar.leap)
                      + LunarCalendar::dayName(lunar.day) + QLatin1Char('\n')
                      + LunarCalendar::yearStemBranch(d) + QStringLiteral("年 ")
                      + LunarCalendar::monthStemBranch(d) + QStringLiteral("月 ")
                      + LunarCalendar::dayStemBranch(d) + QStringLiteral("日 （")
                      + LunarCalendar::zodiac(d) + QStringLiteral("年）");
        const QString festival = LunarCalendar::festival(d);
        if (!festival.isEmpty())
            tip += QLatin1Char('\n') + festival;
        // Passing the day's rect makes Qt hide the tooltip once the cursor leaves that cell, so
        // moving to another day brings a fresh tip.
        QToolTip::showText(help->globalPos(), tip, this, dayRect(d));
        return true;
    }
    // Focus changes switch the selection between the active and inactive highlight, so the grid is
    // repainted.
    if (event->type() == QEvent::FocusIn || event->type() == QEvent::FocusOut)
        update();
    return QWidget::event(event);
}
