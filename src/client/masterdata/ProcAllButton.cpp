/*
 * Handles the button boxes of filter panels. AttachButtons connects each DBButtonEdit in a panel
 * to ButtonClick. ButtonClick picks a picker by the box's object name and writes the choice back
 * as the box's hint (ids) and text (names). A department pick also leaves an SQL condition in
 * m_deptCondition. A user-group pick is also copied into m_groupDataSet when that dataset is open.
 * Shared keeps one instance for the current data and rights pair.
 */
#include "client/masterdata/ProcAllButton.h"

#include "client/data/DataModule.h"
#include "client/data/DataSet.h"
#include "client/data/Field.h"
#include "client/masterdata/Dictionary.h"
#include "client/masterdata/Employees.h"
#include "client/masterdata/ItemCondition.h"
#include "client/masterdata/MultiSelect.h"
#include "client/masterdata/TreeModelFrm.h"
#include "client/security/SystemFunctionRight.h"
#include "client/ui/DBComboBox.h"
#include "client/ui/DBEdit.h"
#include "client/ui/ModalService.h"

#include <QHash>
#include <memory>

namespace {

// The multi-select kind of a box, by its name (without regard to case).
QString multiSelectKind(const QString &name)
{
    static const QHash<QString, QString> kinds{
        {QStringLiteral("rzbuttonedit_stock"), QStringLiteral("STOCK")},
        {QStringLiteral("rzbuttonedit_kh"), QStringLiteral("CUST")},
        {QStringLiteral("rzbuttonedit_gys"), QStringLiteral("GYS")},
        {QStringLiteral("rzbuttonedit_vip"), QStringLiteral("VIP")},
        {QStringLiteral("rzdbbuttonedit_group"), QStringLiteral("GROUP")},
        {QStringLiteral("rzbuttonedit_item"), QStringLiteral("ITEM")},
    };
    // An unknown name gives an empty kind, which ButtonClick treats as not handled.
    return kinds.value(name.toLower());
}

// The text of the root department, meaning no department limit.
const QString allDepartments = QStringLiteral("全部");

} // namespace

TProcAllButtonObj::TProcAllButtonObj(TData &data, TSystemFunctionRight &rights, QObject *parent)
    : QObject(parent)
    , m_data(data)
    , m_rights(rights)
{
    setObjectName(QStringLiteral("ProcAllButtonObj"));
}

TProcAllButtonObj &TProcAllButtonObj::Shared(TData &data, TSystemFunctionRight &rights)
{
    static std::unique_ptr<TProcAllButtonObj> shared;
    // A different data or rights object replaces the instance and destroys the previous one.
    if (!shared || &shared->m_data != &data || &shared->m_rights != &rights)
        shared = std::make_unique<TProcAllButtonObj>(data, rights);
    return *shared;
}

void TProcAllButtonObj::AttachButtons(QWidget *panel)
{
    if (!panel)
        return;
    // Only boxes that exist now are connected. Calling again for the same panel connects them a
    // second time.
    for (DBButtonEdit *box : panel->findChildren<DBButtonEdit *>())
        connect(box, &DBButtonEdit::buttonClicked, this, [this, box] { ButtonClick(box); });
}

bool TProcAllButtonObj::ButtonClick(QWidget *box)
{
    if (!box)
        return false;
    // Names are compared without regard to case. False means the box is not handled here or the
    // pick was cancelled.
    const QString name = box->objectName();
    if (auto *combo = qobject_cast<DBComboBox *>(box)) {
        // A combo box is handled only when it is named EMPLOYEE, and it is then filled with
        // employee names.
        if (name.compare(QLatin1String("EMPLOYEE"), Qt::CaseInsensitive) == 0) {
            FillEmployeeNames(m_data, m_rights, combo);
            return true;
        }
        return false;
    }
    auto *edit = qobject_cast<DBButtonEdit *>(box);
    if (!edit)
        return false;
    if (name.compare(QLatin1String("RzButtonEdit_Dept"), Qt::CaseInsensitive) == 0)
        return pickDepartment(edit);
    if (name.compare(QLatin1String("RzButtonEdit_Emp"), Qt::CaseInsensitive) == 0)
        return pickEmployee(edit);
    if (name.compare(QLatin1String("RzButtonEdit_ItemInfor"), Qt::CaseInsensitive) == 0)
        return pickItemCondition(edit);
    const QString kind = multiSelectKind(name);
    return !kind.isEmpty() && pickSeveral(edit, kind);
}

void TProcAllButtonObj::ComboDropDown(DBComboBox *combo)
{
    if (combo)
        FillEditorComboBox(m_data, m_rights, combo);
}

bool TProcAllButtonObj::pickDepartment(DBButtonEdit *box)
{
    // The condition is cleared first, so a cancelled pick leaves no department condition.
    m_deptCondition.clear();
    TSearchModalFrm picker(m_data, box->window());
    // An excluded key no department has: the root ("全部") may be picked.
    picker.SetUp(QStringLiteral("depart"), QStringLiteral("-1"));
    if (ModalService::showModal(&picker) != QDialog::Accepted)
        return false;
    const QString key = picker.PickedKey();
    const QString name = picker.PickedName();
    // An empty name shows "全部" with no hint.
    if (name.isEmpty()) {
        box->SetHint(QString());
        box->setText(allDepartments);
        return true;
    }
    box->SetHint(key);
    box->setText(name);
    // Picking a department limits C.ID to the ids that SubtreeValues gives for the key over the bm
    // tree. Picking the root leaves no condition.
    if (name != allDepartments) {
        m_deptCondition = QStringLiteral(" and C.ID in (")
                          + m_rights.SubtreeValues(key,
                                                   QStringLiteral("id"),
                                                   QStringLiteral(
                                                       " select ID, ParentCode,MC  from bm"))
                          + QStringLiteral(")");
    }
    return true;
}

bool TProcAllButtonObj::pickEmployee(DBButtonEdit *box)
{
    TfrmEemployee picker(m_data, m_rights);
    picker.SetSelectMode(true);
    picker.ShowModal();
    // The pick is taken only when Selected is set and the ID is not empty. The hint keeps the ID
    // and the text shows XM.
    if (!picker.Selected || picker.ID.isEmpty())
        return false;
    box->SetHint(picker.ID);
    box->setText(picker.XM);
    return true;
}

bool TProcAllButtonObj::pickSeveral(DBButtonEdit *box, const QString &kind)
{
    // The box's hint holds the previous "(1,3)" choice, so the picker opens with those rows
    // ticked.
    TMultiSelectFrm picker(m_data, kind, box->Hint(), box->window());
    if (ModalService::showModal(&picker) != QDialog::Accepted)
        return false;
    box->SetHint(picker.SelectedIDs);
    box->setText(picker.SelectedNames);
    // For user groups the choice is also written into gID and gName of the group dataset when it
    // is open. Edit is called only from Browse.
    if (kind == QLatin1String("GROUP") && m_groupDataSet && m_groupDataSet->Active()) {
        if (m_groupDataSet->State() == DataSetState::Browse)
            m_groupDataSet->Edit();
        m_groupDataSet->FieldByName(QStringLiteral("gID"))->SetAsString(picker.SelectedIDs);
        m_groupDataSet->FieldByName(QStringLiteral("gName"))->SetAsString(picker.SelectedNames);
    }
    return true;
}

bool TProcAllButtonObj::pickItemCondition(DBButtonEdit *box)
{
    // The dialog is a shared instance. Only the box's text changes, and its hint is kept.
    TdlgFilter_New *dialog = TdlgFilter_New::Instance();
    if (!dialog->Execute())
        return false;
    box->setText(dialog->ConditionText);
    return true;
}
