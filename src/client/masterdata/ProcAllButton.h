#pragma once

#include <QObject>
#include <QString>

class DataSet;
class DBButtonEdit;
class DBComboBox;
class QWidget;
class TData;
class TSystemFunctionRight;

// The shared handler of the condition boxes of the report windows (and of
// the user-group box of the user editor): the button of a button box opens
// the picker its component name calls for and leaves the choice in the box,
// the chosen names as its text and the chosen ids as its hint:
//   RzButtonEdit_Dept       the department tree; the department and every
//                           department below it become DeptCondition()
//                           (" and C.ID in (…)"), "全部" none
//   RzButtonEdit_Emp        the employee list in select mode (hint: the id)
//   RzButtonEdit_Stock, _KH, _GYS, _VIP, _Item, RzDBButtonEdit_Group
//                           the multi-select of warehouses, customers,
//                           suppliers, members, items or user groups (hint:
//                           "(3,7)"); the group choice also goes into the
//                           group dataset's gID and gName
//   RzButtonEdit_ItemInfor  the item condition dialog; the text is its condition
// Any other name does nothing. There is one handler for the run (Shared).
class TProcAllButtonObj : public QObject
{
    Q_OBJECT
public:
    TProcAllButtonObj(TData &data, TSystemFunctionRight &rights, QObject *parent = nullptr);

    // The handler of the run over this data module and these rights, made at
    // the first call (and made anew for another data module or rights).
    static TProcAllButtonObj &Shared(TData &data, TSystemFunctionRight &rights);

    // Connects the button of every button box inside panel to the handler.
    void AttachButtons(QWidget *panel);

    // The button of box was pressed; true when a pick changed the box.
    bool ButtonClick(QWidget *box);

    // The drop-down of an editor's combo box: "EMPLOYEE" the employees the
    // user may see, any other its dictionary list.
    void ComboDropDown(DBComboBox *combo);

    // " and C.ID in (…)" for the department last picked, empty when none or 全部.
    QString DeptCondition() const { return m_deptCondition; }
    // The dataset that takes a user's groups (gID, gName).
    void SetGroupDataSet(DataSet *dataSet) { m_groupDataSet = dataSet; }

private:
    bool pickDepartment(DBButtonEdit *box);
    bool pickEmployee(DBButtonEdit *box);
    bool pickSeveral(DBButtonEdit *box, const QString &kind);
    bool pickItemCondition(DBButtonEdit *box);

    TData &m_data;
    TSystemFunctionRight &m_rights;
    QString m_deptCondition;
    DataSet *m_groupDataSet = nullptr;
};
