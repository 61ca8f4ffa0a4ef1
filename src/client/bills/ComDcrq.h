#pragma once

#include "client/bills/ComDczl.h"

#include <QDate>

class QCheckBox;
class QComboBox;
class QDateEdit;
class QLabel;

// A list over a date range: the date panel above the grid (the box "日期：",
// the two pickers, "时段" with the named periods) and the date part of the
// list condition. F2 ticks or unticks the box, F4 moves into the pickers.
// While a picker has the focus, Enter belongs to it: it leaves the picker,
// which reopens the list and gives Enter back to the list.
class TfrmComDcrq : public TfrmComDczl
{
    Q_OBJECT
public:
    TfrmComDcrq(TData &data, TSystemFunctionRight &rights, QWidget *parent = nullptr);

    QWidget *PanelDate = nullptr;
    QCheckBox *chkDate = nullptr;
    QDateEdit *dtpBegin = nullptr;
    QLabel *lblTo = nullptr;
    QDateEdit *dtpEnd = nullptr;
    QComboBox *cbbPeriod = nullptr;
    QAction *aViewMode = nullptr;    // 按日期查看(&C)
    QAction *aSetViewMode = nullptr; // 日期设置(&S)

    // The list condition: the date range while the box is ticked, then the
    // status tab's condition.
    QString ListCondition() const;

    void SetDateRange(QDate from, QDate to);
    void aViewModeExecute();
    void aSetViewModeExecute();
    void chkDateClick();
    void PeriodChosen(const QString &period);

protected:
    void FormCreate() override;
    bool eventFilter(QObject *watched, QEvent *event) override;
    // While a picker has the focus Enter is not the list's.
    bool InDatePicker() const { return m_inPicker; }
    // Gives Enter to the list's opening actions again (the bill lists assign it).
    virtual void SetEnterKeys() {}

private:
    void buildDatePanel();
    void leavePicker();
    void checkPickerFocus();

    bool m_inPicker = false;
};
