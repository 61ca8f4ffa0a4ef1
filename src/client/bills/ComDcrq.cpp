/*
 * Adds a date panel to the list window and folds its range into the list condition. The
 * constructor builds the panel above the grid, and FormCreate loads the default range. After that,
 * every change of range reopens the dataset through OpenDataSet: ticking the box, choosing a
 * period, or leaving a picker. While a picker has the focus, m_inPicker is set and SetEnterKeys
 * lets subclasses take Enter away from the list. leavePicker clears the flag, hands Enter back and
 * reopens the list. Focus-out is checked on a zero timer, so a calendar popup or an F4 move
 * between pickers does not count as leaving.
 */
#include "client/bills/ComDcrq.h"

#include "client/data/DataModule.h"
#include "client/data/DateRanges.h"
#include "client/ui/DBDateEdit.h"
#include "client/ui/DBGridEh.h"

#include <QAction>
#include <QApplication>
#include <QCalendarWidget>
#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QFocusEvent>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QSplitter>
#include <QTimer>
#include <QVBoxLayout>

TfrmComDcrq::TfrmComDcrq(TData &data, TSystemFunctionRight &rights, QWidget *parent)
    : TfrmComDczl(data, rights, parent)
{
    buildDatePanel();
}

void TfrmComDcrq::buildDatePanel()
{
    PanelDate = new QWidget(this);
    PanelDate->setObjectName(QStringLiteral("PanelDate"));
    auto *row = new QHBoxLayout(PanelDate);
    row->setContentsMargins(4, 2, 4, 2);
    chkDate = new QCheckBox(QStringLiteral("日期："), PanelDate);
    chkDate->setObjectName(QStringLiteral("chkDate"));
    chkDate->setToolTip(QStringLiteral("是否按选定的日期查看资料 (F2)"));
    chkDate->setChecked(true);
    dtpBegin = MakeDatePicker(QStringLiteral("dtpBegin"), PanelDate);
    lblTo = new QLabel(QStringLiteral("至"), PanelDate);
    lblTo->setObjectName(QStringLiteral("lblTo"));
    dtpEnd = MakeDatePicker(QStringLiteral("dtpEnd"), PanelDate);
    cbbPeriod = new QComboBox(PanelDate);
    cbbPeriod->setObjectName(QStringLiteral("cbbPeriod"));
    cbbPeriod->addItems(DateRangePeriods());
    cbbPeriod->setPlaceholderText(QStringLiteral("时段"));
    // Index -1 leaves no period selected, so the placeholder shows until the user picks one.
    cbbPeriod->setCurrentIndex(-1);
    row->addWidget(chkDate);
    row->addWidget(dtpBegin);
    row->addWidget(lblTo);
    row->addWidget(dtpEnd);
    row->addWidget(cbbPeriod);
    row->addStretch();

    // Above the grid (and the tree beside it).
    auto *layout = static_cast<QVBoxLayout *>(this->layout());
    // The static_cast requires the window's layout to be a QVBoxLayout, and the grid's parent
    // widget must be one of its items. Inserting at that widget's index puts the panel directly
    // above it.
    const QWidget *gridArea = DBGrid1->parentWidget();
    layout->insertWidget(layout->indexOf(const_cast<QWidget *>(gridArea)), PanelDate);

    for (QDateEdit *picker : {dtpBegin, dtpEnd}) {
        // This window filters each picker's events, so eventFilter can track its focus and its
        // Enter key.
        picker->installEventFilter(this);
        // A day picked in the calendar closes it: the list shows that range.
        connect(picker->calendarWidget(), &QCalendarWidget::clicked, this, [this] {
            // Deferred to the next event loop turn, so the calendar popup has finished closing
            // before leavePicker reopens the list.
            QTimer::singleShot(0, this, [this] { Handle([this] { leavePicker(); }); });
        });
    }
    connect(chkDate, &QCheckBox::clicked, this, [this] { Handle([this] { chkDateClick(); }); });
    connect(cbbPeriod, &QComboBox::activated, this, [this](int index) {
        // The item text of the activated index is passed, so PeriodChosen works by the period's
        // name.
        Handle([this, index] { PeriodChosen(cbbPeriod->itemText(index)); });
    });

    aViewMode = new QAction(QStringLiteral("按日期查看(&C)"), this);
    aViewMode->setObjectName(QStringLiteral("aViewMode"));
    aViewMode->setShortcut(QKeySequence(Qt::Key_F2));
    aViewMode->setCheckable(true);
    aViewMode->setChecked(true);
    aSetViewMode = new QAction(QStringLiteral("日期设置(&S)"), this);
    aSetViewMode->setObjectName(QStringLiteral("aSetViewMode"));
    aSetViewMode->setShortcut(QKeySequence(Qt::Key_F4));
    for (QAction *action : {aViewMode, aSetViewMode}) {
        // WidgetWithChildrenShortcut limits F2 and F4 to this window and its children, so other
        // open windows with the same keys do not collide.
        action->setShortcutContext(Qt::WidgetWithChildrenShortcut);
        addAction(action);
    }
    // The check mark follows the box; triggering the action toggles the box.
    connect(aViewMode, &QAction::triggered, this, [this] {
        Handle([this] { aViewModeExecute(); });
    });
    connect(aSetViewMode, &QAction::triggered, this, [this] {
        Handle([this] { aSetViewModeExecute(); });
    });
}

void TfrmComDcrq::FormCreate()
{
    TfrmComDczl::FormCreate();
    QDate from = QDate::currentDate();
    QDate to = from;
    // from and to both start as today and are handed to DefaultDateRange along with the program
    // folder to be filled in. The code it returns decides whether the box starts ticked.
    const int range = DefaultDateRange(Data().programFolder(), from, to);
    SetDateRange(from, to);
    if (range == 4) {
        // No date restriction: the box unticked without reopening the list.
        const QSignalBlocker blocker(chkDate);
        chkDate->setChecked(false);
        dtpBegin->setEnabled(false);
        dtpEnd->setEnabled(false);
        lblTo->setEnabled(false);
        aViewMode->setChecked(false);
        // F4 is disabled as well, matching what chkDateClick does when the box is unticked.
        aSetViewMode->setEnabled(false);
    }
}

void TfrmComDcrq::SetDateRange(QDate from, QDate to)
{
    dtpBegin->setDate(from);
    dtpEnd->setDate(to);
}

QString TfrmComDcrq::ListCondition() const
{
    // When the box is ticked, the condition takes the form "and Z.RQ between #yyyy-MM-dd# and
    // #yyyy-MM-dd#" with both picker dates. Because it begins with "and", it can be appended to an
    // existing where clause. StatusFilter is appended in either case, so an unticked box leaves
    // only the status condition.
    QString condition;
    if (chkDate->isChecked())
        condition = QStringLiteral("and Z.RQ between #")
                    + dtpBegin->date().toString(QStringLiteral("yyyy-MM-dd"))
                    + QStringLiteral("# and ") + QStringLiteral("#")
                    + dtpEnd->date().toString(QStringLiteral("yyyy-MM-dd")) + QStringLiteral("#");
    return condition + StatusFilter;
}

void TfrmComDcrq::chkDateClick()
{
    // Called after the box already holds its new state: clicked fires after the toggle, and
    // aViewModeExecute flips the box before calling. So this method only mirrors that state onto
    // the pickers and the actions, then reopens the list.
    const bool ticked = chkDate->isChecked();
    dtpBegin->setEnabled(ticked);
    dtpEnd->setEnabled(ticked);
    lblTo->setEnabled(ticked);
    aViewMode->setChecked(ticked);
    aSetViewMode->setEnabled(ticked);
    OpenDataSet();
    DBGrid1->setFocus();
}

void TfrmComDcrq::aViewModeExecute()
{
    chkDate->setChecked(!chkDate->isChecked());
    chkDateClick();
}

void TfrmComDcrq::aSetViewModeExecute()
{
    // With dates off the pickers are disabled, and F4 does nothing.
    if (!dtpBegin->isEnabled())
        return;
    // F4 alternates between the pickers: from the begin picker it goes to the end picker, and from
    // anywhere else to the begin picker.
    if (dtpBegin->hasFocus())
        dtpEnd->setFocus(Qt::ShortcutFocusReason);
    else
        dtpBegin->setFocus(Qt::ShortcutFocusReason);
}

void TfrmComDcrq::PeriodChosen(const QString &period)
{
    QDateTime from;
    QDateTime to;
    // An unknown period name leaves both the range and the list untouched.
    if (!DateRangeByName(period, from, to))
        return;
    // Only the date parts are used; the times are dropped.
    SetDateRange(from.date(), to.date());
    OpenDataSet();
}

bool TfrmComDcrq::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == dtpBegin || watched == dtpEnd) {
        switch (event->type()) {
        case QEvent::FocusIn:
            // Set only on the first focus-in, so moving between the two pickers does not call
            // SetEnterKeys again.
            if (!m_inPicker) {
                m_inPicker = true;
                SetEnterKeys();
            }
            break;
        case QEvent::FocusOut:
            // The calendar popping up, or F4 moving to the other picker, is
            // not leaving the range; look once the focus has settled.
            if (static_cast<QFocusEvent *>(event)->reason() != Qt::PopupFocusReason)
                QTimer::singleShot(0, this, [this] { checkPickerFocus(); });
            break;
        case QEvent::KeyPress: {
            const int key = static_cast<QKeyEvent *>(event)->key();
            // Enter is consumed here so the list's Enter action never sees it; leavePicker then
            // reopens the list with the chosen range.
            if (key == Qt::Key_Return || key == Qt::Key_Enter) {
                Handle([this] { leavePicker(); });
                return true;
            }
            break;
        }
        default:
            break;
        }
    }
    // Events of other widgets, and picker events not consumed above, still go to the base filter.
    return TfrmComDczl::eventFilter(watched, event);
}

void TfrmComDcrq::checkPickerFocus()
{
    const QWidget *focus = QApplication::focusWidget();
    // Focus on either picker, on a widget inside one (such as its line edit), or on any open popup
    // still counts as being in the range.
    const bool stillIn = focus
                         && (focus == dtpBegin || focus == dtpEnd || dtpBegin->isAncestorOf(focus)
                             || dtpEnd->isAncestorOf(focus) || QApplication::activePopupWidget());
    // Does nothing if leavePicker has already run, for example after Enter.
    if (m_inPicker && !stillIn)
        Handle([this] { leavePicker(); });
}

void TfrmComDcrq::leavePicker()
{
    // Both the focus timer and Enter can arrive here, so the flag guard makes the list reopen only
    // once.
    if (!m_inPicker)
        return;
    m_inPicker = false;
    SetEnterKeys();
    OpenDataSet();
    DBGrid1->setFocus();
}
