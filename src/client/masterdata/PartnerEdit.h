#pragma once

#include <QString>

class DataSet;
class DBEdit;
class DBLookupCombo;
class QToolButton;
class QWidget;
class TData;
class TfrmComEdit;

// What the customer and supplier editors share: the area box with its
// button, the page "银行信息", the short name that fills the full name and
// the mnemonic code, the area's name and the duplicate rule on the short name.
namespace PartnerEdit {

// A box with a small "…" button right of it, in one row of parent.
struct BoxWithButton
{
    QWidget *row = nullptr;
    QToolButton *button = nullptr;
};
BoxWithButton WithButton(QWidget *box, const char *buttonName, QWidget *parent);

// The area box (DQID, listing the shared areas) and the button that opens
// "地区资料", in one row for the editor's first page.
struct AreaBox
{
    QWidget *row = nullptr;
    DBLookupCombo *combo = nullptr; // RzDBLookupCombo_DQ
    QToolButton *button = nullptr;  // btnNewDq
};
AreaBox AddAreaBox(TfrmComEdit &editor, TData &data, QWidget *page);

// The page "银行信息": account, bank, tax number, the credit limit when
// asked for (customers have one), remarks.
struct BankPage
{
    QWidget *page = nullptr; // TabSheet_YHXX
    DBEdit *account = nullptr, *bank = nullptr, *taxNumber = nullptr, *creditLimit = nullptr,
           *remarks = nullptr;
};
BankPage AddBankPage(TfrmComEdit &editor, bool withCreditLimit);

// QC := name when QC is empty, ZJM := the mnemonic of name when ZJM is
// empty; the record is put into edit state only when something changes.
void FillFromShortName(DataSet *dataSet, const QString &name);
// aDQMC := the name of area DQID, when that area exists.
void CopyAreaName(TData &data, DataSet *dataSet);
// The area window "地区资料" shown modally over owner; the shared areas are
// read again afterwards.
void ShowAreaWindow(TData &data, QWidget *owner);
// The duplicate rule on MC: label + "|" + the query over table.
QString DuplicateRule(const QString &label, const QString &table, DataSet *dataSet);

} // namespace PartnerEdit
