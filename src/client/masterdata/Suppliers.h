#pragma once

#include "client/masterdata/ComJbzl.h"

// The supplier list "供应商资料" over the shared suppliers (GYS), with the
// area tree on the left and the search row (code, short name, mnemonic
// code); bill windows open it in select mode and read the supplier's ID and
// name. Edited in TfrmVendCustEdit.
class TfrmVendCust : public TfrmComJbzl
{
    Q_OBJECT
public:
    TfrmVendCust(TData &data, TSystemFunctionRight &rights, QWidget *parent = nullptr);

public Q_SLOTS:
    void OpenDataSet() override;
    // Suppliers named by purchase bills are not deleted.
    void aDelExecute() override;

protected:
    void FormCreate() override;
    void SetTreeParam() override;
    void OpenTreeDataSet(bool all) override;
    void GetSearchModalValue() override;
    void LoadEditForm(const QString &mode) override;
};
