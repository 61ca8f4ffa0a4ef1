#pragma once

#include "client/masterdata/ComEdit.h"

class DataSet;
class DBCheckBox;
class DBComboBox;
class DBLookupCombo;
class QToolButton;

// The customer editor, opened by the customer list: the pages "基本信息"
// (code, names, area, contacts, discount level, price level, opening
// receivable), "详细信息" (the four dictionary boxes) and "银行信息". Code,
// short name and area are required; the short name is unique. After a save
// the record takes the receivable the bills keep on the server.
class TfrmCustomEdit : public TfrmComEdit
{
    Q_OBJECT
public:
    TfrmCustomEdit(TData &data, DataSet *dataSet, const QString &mode, QWidget *parent = nullptr);

    DBEdit *RzDBEdit_Name = nullptr;             // 简称 MC
    DBEdit *RzDBEdit_ZJM = nullptr;              // 助记码
    DBEdit *RzDBEdit_QC = nullptr;               // 全称
    DBLookupCombo *RzDBLookupCombo_DQ = nullptr; // 所属地区 (DQID)
    QToolButton *btnNewDq = nullptr;             // opens "地区资料"
    DBEdit *RzDBEdit_LXR = nullptr, *RzDBEdit_DH = nullptr, *RzDBEdit_CZ = nullptr,
           *RzDBEdit_DZ = nullptr, *RzDBEdit_WZ = nullptr, *RzDBEdit_DY = nullptr,
           *RzDBEdit_YB = nullptr, *RzDBEdit_QCJE = nullptr;
    DBLookupCombo *RzDBLookupCombo_Level = nullptr; // 折扣等级 (LevelID)
    QToolButton *btnNewLevel = nullptr;             // opens the member levels
    DBComboBox *cbPriceLevel = nullptr;             // 价格等级
    DBCheckBox *RzDBCheckBox_ZT = nullptr;
    QWidget *TabSheet_XXXX = nullptr; // "详细信息"
    DBComboBox *KHLY = nullptr, *KHZT = nullptr, *KHDJ = nullptr, *XYDJ = nullptr;
    QWidget *TabSheet_YHXX = nullptr; // "银行信息"
    DBEdit *RzDBEdit_YHZH = nullptr, *RzDBEdit_KHYH = nullptr, *RzDBEdit_NSH = nullptr,
           *RzDBEdit_XYED = nullptr, *RzDBEdit_BZ = nullptr;

    // The four price levels a customer may buy at.
    static QStringList PriceLevels();

    // The short-name box was left: fills the full name and the mnemonic
    // code when they are empty.
    void NameBoxLeft();

protected:
    void FormShow() override;
    void dsOnNewRecord(DataSet &dataSet) override;
    void sDataChange(Field *field) override;
    void SetDuplicateValue() override;
    void MyAfterApplyUpdates() override;
    bool eventFilter(QObject *watched, QEvent *event) override;
};
