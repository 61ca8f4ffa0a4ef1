#pragma once

#include "client/masterdata/ComJbzl.h"

// The customer list "客户资料" over the shared customers (KH), with the area
// tree on the left and the search row (code, short name, mnemonic code);
// bill windows open it in select mode and read the customer's ID, name and
// price level. Edited in TfrmCustomEdit.
class TfrmCust : public TfrmComJbzl
{
    Q_OBJECT
public:
    TfrmCust(TData &data, TSystemFunctionRight &rights, QWidget *parent = nullptr);

    QString SelectedPriceLevel;

public Q_SLOTS:
    void OpenDataSet() override;
    // The walk-in customer and customers named by bills are not deleted.
    void aDelExecute() override;

protected:
    void FormCreate() override;
    void SetTreeParam() override;
    void OpenTreeDataSet(bool all) override;
    void GetSearchModalValue() override;
    void LoadEditForm(const QString &mode) override;
};

// The area tree of the customer and supplier lists, and the condition that
// narrows a list to the selected area and its sub-areas (empty for the
// root).
namespace PartnerList {
void SetAreaTree(TfrmComJbzl &list);
QString AreaCondition(TfrmComJbzl &list, bool all, const QString &areaColumn);
} // namespace PartnerList
