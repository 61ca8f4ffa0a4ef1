#pragma once

#include <QString>

class DataSet;
class QWidget;
class TData;
class TDBGridEh;
class TSystemFunctionRight;
struct TBillContext;

// What the bill window opens from its lines: the item picker from the
// ellipsis of the item code, the reference dialog from "选择单据", and the
// column layout dialog from "格式".
namespace BillPickers {

// The "物料"/"成品" boxes of the item picker for a bill kind.
enum class ItemPreset {
    ProductsOnly,  // production plans and orders, sales bills, product receipts
    PickerDefault, // counts, other stock changes, purchases, transfers
    MaterialsOnly, // every other kind
};
ItemPreset ItemPresetFor(const QString &windowName);

// The item picker over the bill's lines: the chosen items fill aBH from BH;
// cellText is the text of the item code cell. True when an item was chosen
// with "选中退出" (lines added with "添加到单据" count on the lines alone).
bool PickItems(TData &data,
               TSystemFunctionRight &rights,
               DataSet *lines,
               const QString &windowName,
               const QString &cellText,
               QWidget *parent);

// The item picker in its choose-one mode ("添加到单据" and "全添到单据"
// hidden), for the till's code box: the chosen item's code, empty when none
// was chosen. searchText is what the box held.
QString ChooseItem(TData &data,
                   TSystemFunctionRight &rights,
                   const QString &searchText,
                   QWidget *parent);

// The reference dialog of the bill's kind: refuses without a partner where
// the kind references orders ("请先录入供应商资料。", focus to partnerEdit);
// the number of lines copied into the bill (0: none, or refused).
int ReferSourceBill(TData &data,
                    TSystemFunctionRight &rights,
                    const TBillContext &bill,
                    QWidget *partnerEdit,
                    QWidget *parent);

// The customer list (customers) or the supplier list in select mode; false
// when nothing was chosen, otherwise the partner's ID and name.
bool PickPartner(
    TData &data, TSystemFunctionRight &rights, bool customers, QString *id, QString *name);

// "格式": the column layout of the grid under objectName; true when stored or restored.
bool EditColumnLayout(TData &data, const QString &objectName, TDBGridEh *grid, QWidget *parent);

} // namespace BillPickers
