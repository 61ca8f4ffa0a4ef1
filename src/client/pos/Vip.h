#pragma once

#include "client/masterdata/ComJbzl.h"

#include <optional>

// The member list "会员管理(VIP)" over the shared dataset VIP, each member
// with the name and discount of its level. Members are edited in
// TfrmVipEdit; "会员等级" opens the member levels and "积分设置" the points
// setting. Member 1, the walk-in customer "散客" every sale without a member
// refers to, cannot be deleted. In select mode it is the till's member
// picker.
//
// The search box does not narrow the list: Enter lists every member again
// and puts the cursor on the first whose card number, name or telephone
// begins with the text, and the keyboard goes to the grid. At the till a
// card number, Enter and Enter pick the member.
class TfrmVip : public TfrmComJbzl
{
    Q_OBJECT
public:
    TfrmVip(TData &data, TSystemFunctionRight &rights, QWidget *parent = nullptr);

    // The list's statement; the search box does not narrow it.
    static QString ListStatement();
    // Puts the cursor on the first member whose card number, else name, else
    // telephone begins with text; false when none does.
    bool LocateMember(const QString &text);

    // --- the pick of select mode (ID and VIPName are in SelectedID and SelectedName)
    // The discount the member brings to the till: the level's, rounded to two
    // places, or the company's default for a member without one.
    double Discount = 1;
    double Points = 0; // iBPile

public Q_SLOTS:
    void OpenDataSet() override;
    // The walk-in customer stays.
    void aDelExecute() override;
    // "会员等级": the member levels, modally.
    void aPrintExecute() override;
    // "积分设置": the points setting, modally.
    void aTotalExecute() override;

protected:
    void FormCreate() override;
    void FormShow() override;
    void GetSearchModalValue() override;
    void LoadEditForm(const QString &mode) override;
};

// What the till takes from a member picked for a sale.
struct TMemberChoice
{
    QString ID;
    QString Name;
    double Discount = 1;
    double Points = 0;
};

// The member list in select mode, shown modally over owner; nothing when it
// was left without a pick.
std::optional<TMemberChoice> ChooseMember(TData &data,
                                          TSystemFunctionRight &rights,
                                          QWidget *owner = nullptr);
