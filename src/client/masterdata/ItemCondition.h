#pragma once

#include "client/ui/FrmRoot.h"

#include <QString>
#include <QStringList>
#include <QVector>
#include <optional>

class DataSet;
class DataSource;
class QPushButton;
class TDBGridEh;

// One row of the item condition dialog: how it joins the rows before it
// ("或", "与" or empty), the item table's column it tests (BH, PM, ZJM), the
// operator and the typed value.
struct ItemConditionRow
{
    QString flag;
    QString column;
    QString op;
    QString value;
};

// The condition text of the rows, for a query with the item table under the
// alias H: every row with a value gives "(H." + column + operator + value +
// ")", joined by " or " / " and " after its own 逻辑 (the first such row's
// is not used). "包含" becomes " like " with the value wrapped in "%"; the
// value is always an SQL string literal with its quotes doubled. Empty when
// no row has a value; nullopt when a row names a column, an operator or a
// 逻辑 the dialog does not offer (they go into the text as they stand, so
// nothing else may), or a row after the first has no 逻辑.
std::optional<QString> ItemConditionText(const QVector<ItemConditionRow> &rows);

// The item condition dialog "选择货品": three rows (货品编号, 货品名称, 助记码),
// each with 逻辑, 比较关系 and 数值, in an editable grid over an in-memory
// table. There is one dialog for the run (Instance()): the rows, with the
// operators and values last typed, are there again at the next Execute.
class TdlgFilter_New : public TFrmRoot
{
    Q_OBJECT
public:
    static const QStringList &Operators(); // "=", "<>", ">", "<", ">=", "<=", "包含"
    static const QStringList &Links();     // "或", "与"

    // The dialog of the run, made at the first call.
    static TdlgFilter_New *Instance();

    explicit TdlgFilter_New(QWidget *parent = nullptr);

    DataSet *Table = nullptr; // flag, BH, MC, BJGX, SZ
    DataSource *dsTable = nullptr;
    TDBGridEh *dgTable = nullptr;
    QPushButton *btnOk = nullptr;     // "确定"
    QPushButton *btnCancel = nullptr; // "取消"

    // The result of the last Execute that returned true.
    QString ConditionText;

    // Shows the dialog modally; true after "确定", with the text in ConditionText.
    bool Execute();
    // The rows as they stand, a row still being edited included.
    QVector<ItemConditionRow> Rows();

    // "确定": takes the rows; a 逻辑 or 比较关系 typed that is not offered is
    // refused with a message and the dialog stays.
    void btnOkClick();

private:
    void pickFromList(int column);
};
