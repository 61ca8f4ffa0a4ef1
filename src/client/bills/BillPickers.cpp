/*
 * Wraps the modal dialogs a bill window opens: the item picker, the reference dialog, the partner
 * lists and the column layout editor. Each function builds its dialog, sets it up from the bill or
 * the caller's arguments, shows it modally, and turns the result into a bool, a code or a count.
 * The dialogs are freed when each function returns.
 */
#include "client/bills/BillPickers.h"

#include "client/bills/BillConfig.h"
#include "client/bills/ReferBase.h"
#include "client/bills/ReferQuery.h"
#include "client/bills/TableColumnsEdit.h"
#include "client/data/DataSet.h"
#include "client/data/MessageService.h"
#include "client/masterdata/Customers.h"
#include "client/masterdata/SelectItem.h"
#include "client/masterdata/Suppliers.h"
#include "client/ui/ModalService.h"

#include <QStringList>
#include <QWidget>

#include <memory>

namespace BillPickers {

// Window names are matched ignoring case, with products checked first. For example, "FRMSALIN"
// gives ProductsOnly and "frmStockdb" gives PickerDefault. Any name in neither list, including an
// empty one, gives MaterialsOnly.
ItemPreset ItemPresetFor(const QString &windowName)
{
    static const QStringList products{QStringLiteral("frmSC_scjh"),
                                      QStringLiteral("frmSC_ProduceOrder"),
                                      QStringLiteral("frmXsdd"),
                                      QStringLiteral("frmSalIn"),
                                      QStringLiteral("frmProductIn"),
                                      QStringLiteral("frmSalOunt")};
    static const QStringList defaults{QStringLiteral("Frmpd"),
                                      QStringLiteral("frmQtkcbd"),
                                      QStringLiteral("frmCgdd"),
                                      QStringLiteral("frmPurIn"),
                                      QStringLiteral("frmPurOut"),
                                      QStringLiteral("frmStockdb")};
    if (products.contains(windowName, Qt::CaseInsensitive))
        return ItemPreset::ProductsOnly;
    if (defaults.contains(windowName, Qt::CaseInsensitive))
        return ItemPreset::PickerDefault;
    return ItemPreset::MaterialsOnly;
}

bool PickItems(TData &data,
               TSystemFunctionRight &rights,
               DataSet *lines,
               const QString &windowName,
               const QString &cellText,
               QWidget *parent)
{
    TfrmSelectItem picker(data, rights, parent);
    // Chosen items go into the given lines, with BH filling their aBH field.
    picker.SetTarget(lines, QStringLiteral("aBH"), QStringLiteral("BH"));
    const ItemPreset preset = ItemPresetFor(windowName);
    // PickerDefault leaves both boxes as the picker sets them, while the other presets tick
    // exactly one of them.
    if (preset != ItemPreset::PickerDefault) {
        picker.SetProduct(preset == ItemPreset::ProductsOnly);
        picker.SetMaterial(preset == ItemPreset::MaterialsOnly);
    }
    picker.SetSearchText(cellText);
    ModalService::showModal(&picker);
    return picker.Selected;
}

QString ChooseItem(TData &data,
                   TSystemFunctionRight &rights,
                   const QString &searchText,
                   QWidget *parent)
{
    TfrmSelectItem picker(data, rights, parent);
    picker.SetChooseOne(true);
    picker.SetSearchText(searchText);
    ModalService::showModal(&picker);
    // The code is returned only when the picker reports a selection. Cancelling yields an empty
    // string even if SelectedBH holds text.
    return picker.Selected ? picker.SelectedBH : QString();
}

int ReferSourceBill(TData &data,
                    TSystemFunctionRight &rights,
                    const TBillContext &bill,
                    QWidget *partnerEdit,
                    QWidget *parent)
{
    ReferQuery::Setup setup;
    // Returns zero without any message when the window name has no reference setup or the bill
    // lacks its header or lines.
    if (!ReferQuery::SetupFor(bill.WindowName, &setup) || !bill.Header || !bill.Lines)
        return 0;
    QString partnerName;
    QString partnerIDs;
    if (!setup.PartnerField.isEmpty()) {
        const Field *partner = bill.Header->FindField(setup.PartnerField);
        // The partner field decides both the wording and the name field: KHID means customers and
        // aKHMC, and any other field means suppliers and aGYSMC.
        const bool customers = setup.PartnerField == QLatin1String("KHID");
        // A missing, null or zero partner stops with a warning and moves focus to the partner
        // edit, if one was given.
        if (!partner || partner->IsNull() || partner->AsInteger() == 0) {
            MessageService::instance().warning(customers ? QStringLiteral("请先录入客户资料。")
                                                         : QStringLiteral("请先录入供应商资料。"),
                                               QStringLiteral("提醒你"));
            if (partnerEdit)
                partnerEdit->setFocus();
            return 0;
        }
        // The ID is wrapped in parentheses as a list; for example, partner 17 gives "(17)".
        partnerIDs = QLatin1Char('(') + partner->AsString() + QLatin1Char(')');
        if (const Field *name = bill.Header->FindField(customers ? QStringLiteral("aKHMC")
                                                                 : QStringLiteral("aGYSMC")))
            partnerName = name->AsString();
    }
    std::unique_ptr<TReferBaseFrm> dialog;
    // An empty Mode opens the plain reference dialog with no partner filter. Any other mode opens
    // the order dialog filtered to this partner.
    if (setup.Mode.isEmpty()) {
        dialog = std::make_unique<TReferBaseFrm>(data, rights, parent);
    } else {
        auto order = std::make_unique<TRef_DdFrm>(data, rights, parent);
        order->PartnerField = setup.PartnerField;
        // An empty name would mean all partners: the id list stands for the bill's.
        order->SetPartner(partnerName.isEmpty() ? partnerIDs : partnerName, partnerIDs);
        dialog = std::move(order);
    }
    dialog->ModeText = setup.Mode;
    dialog->SetSourceHeader(setup.SourceHeader);
    dialog->SourceDetail = setup.SourceDetail;
    dialog->TargetDetail = setup.TargetDetail;
    dialog->TargetHeader = bill.Header;
    dialog->TargetLines = bill.Lines;
    // A dialog that reports itself unconfigured is never shown.
    if (!dialog->Configured())
        return 0;
    if (ModalService::showModal(dialog.get()) != QDialog::Accepted)
        return 0;
    // An accepted dialog returns the count of lines it added to the bill.
    return dialog->AddedLines;
}

bool PickPartner(
    TData &data, TSystemFunctionRight &rights, bool customers, QString *id, QString *name)
{
    std::unique_ptr<TfrmComJbzl> picker;
    if (customers)
        picker = std::make_unique<TfrmCust>(data, rights);
    else
        picker = std::make_unique<TfrmVendCust>(data, rights);
    picker->SetSelectMode(true);
    picker->ShowModal();
    // An empty SelectedID counts as nothing chosen, and id and name are written only on success.
    if (!picker->Selected || picker->SelectedID.isEmpty())
        return false;
    *id = picker->SelectedID;
    *name = picker->SelectedName;
    return true;
}

bool EditColumnLayout(TData &data, const QString &objectName, TDBGridEh *grid, QWidget *parent)
{
    TfrmTableColumnsEdit dialog(data, objectName, grid, parent);
    // True only when the layout dialog closes accepted.
    return ModalService::showModal(&dialog) == QDialog::Accepted;
}

} // namespace BillPickers
