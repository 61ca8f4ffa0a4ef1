#pragma once

#include "client/masterdata/ComEdit.h"

class QCheckBox;

// The points setting "积分设置": the row of the shared dataset VipSet, with
// how much money ("每消费" … "元积一分") earns one point. The tick
// "根据消费额自动增加会员积分" is shown, not stored.
class TfrmVipSetEdit : public TfrmComEdit
{
    Q_OBJECT
public:
    TfrmVipSetEdit(TData &data, DataSet *dataSet, const QString &mode, QWidget *parent = nullptr);

    // The editor over the setting's row, opening VipSet when it is closed;
    // an account set without the row gets it on OK.
    static TfrmVipSetEdit *Make(TData &data, QWidget *parent = nullptr);

    DBEdit *RzDBEdit_VipJF = nullptr;
    QCheckBox *cbAuto = nullptr;

protected:
    void FormShow() override;
};
