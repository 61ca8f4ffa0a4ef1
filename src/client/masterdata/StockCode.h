#pragma once

#include "client/masterdata/ComJbzl.h"

// The warehouse list "仓库资料" over the shared warehouses (CK), each shown
// with its department; the warehouses a user sees follow the departments
// the user's groups may see. Edited in TfrmStockEdit.
class TfrmStockCode : public TfrmComJbzl
{
    Q_OBJECT
public:
    TfrmStockCode(TData &data, TSystemFunctionRight &rights, QWidget *parent = nullptr);

public Q_SLOTS:
    // A warehouse that bills or the stock ledger still use is not deleted.
    void aDelExecute() override;

protected:
    void FormCreate() override;
    void OpenDataSet() override;
    void LoadEditForm(const QString &mode) override;
};
