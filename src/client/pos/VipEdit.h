#pragma once

#include "client/masterdata/ComEdit.h"

class DBCheckBox;
class DBComboBox;
class DBDateEdit;
class DBLookupCombo;
class QToolButton;
class TSystemFunctionRight;

// The member editor "会员资料", opened by the member list. A new member gets
// the next key, the card number made of it ("0012" for key 12), today's
// server date as the card's issue date and its own discount factor 1. Card
// number and name are required and the card number is unique. A member's own
// discount factor is never saved as 0 ("折扣不能为零！"); the editor shows it,
// so a member stored with 0 can be put right here.
class TfrmVipEdit : public TfrmComEdit
{
    Q_OBJECT
public:
    TfrmVipEdit(TData &data,
                TSystemFunctionRight &rights,
                DataSet *dataSet,
                const QString &mode,
                QWidget *parent = nullptr);

    // The card kinds a member card may be.
    static QStringList CardTypes();

    // RzDBEdit_ID is the card number 卡号编码 (VIPCardID).
    DBEdit *RzDBEdit_Name = nullptr; // 名称 VIPName
    DBEdit *RzDBEdit_NickName = nullptr, *RzDBEdit_Tel = nullptr, *RzDBEdit_Address = nullptr,
           *RzDBEdit_IDCard = nullptr;
    DBDateEdit *RzDBDate_Birthday = nullptr, *RzDBDate_Begin = nullptr;
    DBComboBox *cbCardType = nullptr;
    DBEdit *RzDBEdit_CardMoney = nullptr;
    DBLookupCombo *RzDBLookupCombo_Level = nullptr;
    QToolButton *btnLevel = nullptr; // the member levels, modally
    DBEdit *RzDBEdit_Pile = nullptr;
    DBEdit *RzDBEdit_Discount = nullptr;
    DBCheckBox *RzDBCheckBox_Close = nullptr;

public Q_SLOTS:
    void btnOk_NewClick() override;
    void btnInsert_NewClick() override;
    void btnLevelClick();

protected:
    void FormShow() override;
    void dsOnNewRecord(DataSet &dataSet) override;
    void sDataChange(Field *field) override;
    void SetDuplicateValue() override;
    bool FillsOwnComboBoxes() const override { return true; }

private:
    // False, with the message, while the member's own discount is 0.
    bool discountGiven();

    TSystemFunctionRight &m_rights;
};
