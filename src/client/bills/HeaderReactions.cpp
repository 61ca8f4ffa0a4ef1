/*
 * Keeps a bill header's display fields in step with its id fields and fills the header from modal
 * pickers. SettlementChanged reacts to a changed payment-method or account id by writing the
 * matching name, and for a method also its account id. PickPartner and PickEmployee show a
 * customer, supplier or employee list in select mode. They write the choice into the header, first
 * putting it into Edit if it was browsing. A cancelled or empty pick returns false and leaves the
 * header untouched.
 */
#include "client/bills/HeaderReactions.h"

#include "client/data/DataModule.h"
#include "client/masterdata/Customers.h"
#include "client/masterdata/Employees.h"
#include "client/masterdata/Suppliers.h"

namespace HeaderReactions {

bool SettlementChanged(TData &data,
                       DataSet &header,
                       const Field &field,
                       const QString &methodName,
                       const QString &accountName)
{
    // Field names are compared upper-cased, so any case of sfkfsid or zhid matches.
    const QString name = field.FieldName().toUpper();
    if (name == u"SFKFSID") {
        header.FieldByName(QStringLiteral("aSFKFSMC"))->SetAsString(methodName);
        DataSet *methods = data.dataSet(QStringLiteral("Sfkfs"));
        // The account id is copied only when the methods set is open, the new id is not null and
        // Locate finds it; otherwise only the name changes.
        if (methods && methods->Active() && !field.IsNull()
            && methods->Locate(QStringLiteral("ID"), field.Value()))
            header.FieldByName(QStringLiteral("ZHID"))
                ->SetValue(methods->FieldByName(QStringLiteral("ZHID"))->Value());
        return true;
    }
    if (name == u"ZHID") {
        header.FieldByName(QStringLiteral("aZHMC"))->SetAsString(accountName);
        return true;
    }
    // False tells the caller the field was not handled here.
    return false;
}

bool PickPartner(TData &data, TSystemFunctionRight &rights, DataSet &header, bool customer)
{
    QString id, name, level;
    if (customer) {
        TfrmCust picker(data, rights);
        picker.SetSelectMode(true);
        picker.ShowModal();
        // Cancelling, or picking without an id, returns false before the header is touched.
        if (!picker.Selected || picker.SelectedID.isEmpty())
            return false;
        id = picker.SelectedID;
        name = picker.SelectedName;
        level = picker.SelectedPriceLevel;
    } else {
        TfrmVendCust picker(data, rights);
        picker.SetSelectMode(true);
        picker.ShowModal();
        if (!picker.Selected || picker.SelectedID.isEmpty())
            return false;
        id = picker.SelectedID;
        name = picker.SelectedName;
    }
    // Only Browse needs Edit; a header already in Insert or Edit is written as it is.
    if (header.State() == DataSetState::Browse)
        header.Edit();
    header.FieldByName(customer ? QStringLiteral("KHID") : QStringLiteral("GYSID"))->SetValue(id);
    header.FieldByName(customer ? QStringLiteral("aKHMC") : QStringLiteral("aGYSMC"))
        ->SetAsString(name);
    if (customer) {
        // Headers without a PriceLevel field skip it; suppliers carry no level.
        if (Field *priceLevel = header.FindField(QStringLiteral("PriceLevel")))
            priceLevel->SetAsString(level);
    }
    return true;
}

bool PickEmployee(TData &data,
                  TSystemFunctionRight &rights,
                  DataSet &header,
                  const std::function<void(const TfrmEemployee &picked)> &apply)
{
    TfrmEemployee picker(data, rights);
    picker.SetSelectMode(true);
    picker.ShowModal();
    if (!picker.Selected || picker.ID.isEmpty())
        return false;
    if (header.State() == DataSetState::Browse)
        header.Edit();
    // The caller's callback chooses which header fields take the picked employee.
    apply(picker);
    return true;
}

} // namespace HeaderReactions
