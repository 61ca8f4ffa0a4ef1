#pragma once

#include "client/masterdata/ComEdit.h"

class DBCheckBox;
class DBLookupCombo;
class QToolButton;

// The supplier editor, opened by the supplier list: the pages "基本信息"
// and "银行信息". Code, short name and area are required; the short name is
// unique.
class TfrmVendCustEdit : public TfrmComEdit
{
    Q_OBJECT
public:
    TfrmVendCustEdit(TData &data, DataSet *dataSet, const QString &mode, QWidget *parent = nullptr);

    DBEdit *RzDBEdit_Name = nullptr; // 简称 MC
    DBEdit *RzDBEdit_ZJM = nullptr;
    DBEdit *RzDBEdit_QC = nullptr;
    DBLookupCombo *RzDBLookupCombo_DQ = nullptr; // 所属地区 (DQID)
    QToolButton *btnNewDq = nullptr;             // opens "地区资料"
    DBEdit *RzDBEdit_DZ = nullptr, *RzDBEdit_DH = nullptr, *RzDBEdit_WZ = nullptr,
           *RzDBEdit_CZ = nullptr, *RzDBEdit_LXR = nullptr, *RzDBEdit_YB = nullptr,
           *RzDBEdit_QCJE = nullptr, *RzDBEdit_DY = nullptr;
    DBCheckBox *RzDBCheckBox_ZT = nullptr;
    QWidget *TabSheet_YHXX = nullptr; // "银行信息"
    DBEdit *RzDBEdit_YHZH = nullptr, *RzDBEdit_KHYH = nullptr, *RzDBEdit_NSH = nullptr,
           *RzDBEdit_BZ = nullptr;

    // The short-name box was left: fills the full name and the mnemonic
    // code when they are empty.
    void NameBoxLeft();

protected:
    void FormShow() override;
    void sDataChange(Field *field) override;
    void SetDuplicateValue() override;
    bool eventFilter(QObject *watched, QEvent *event) override;
};
