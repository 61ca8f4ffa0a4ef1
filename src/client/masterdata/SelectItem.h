#pragma once

#include "client/data/DataSet.h"
#include "client/masterdata/ComHelp.h"

#include <QDate>
#include <QString>

class DBTreeView;
class QAction;
class QLabel;
class TSystemFunctionRight;

// The item picker "选择货品": the category tree, the items in use of the
// chosen category (and of its direct sub-categories) under the "物料" and
// "成品" boxes, a search by code, name or mnemonic code, and the stock of the
// current item per warehouse up to the server's date. A bill opens it over
// its lines to fill them ("选中退出" fills the current line, "添加到单据"
// and "全添到单据" add lines and leave the picker open); the till opens it to
// choose one item and reads SelectedText.
class TfrmSelectItem : public TfrmComHelp
{
    Q_OBJECT
public:
    TfrmSelectItem(TData &data, TSystemFunctionRight &rights, QWidget *parent = nullptr);
    ~TfrmSelectItem() override;

    QCheckBox *cbMaterial = nullptr; // "物料"
    QCheckBox *cbProduct = nullptr;  // "成品"
    DBTreeView *stDBTree1 = nullptr;
    TDBGridEh *DBGridStock = nullptr; // "库存列表："
    QPushButton *btnAddToBill = nullptr;
    QPushButton *btnAddAll = nullptr;
    QAction *actStock = nullptr;     // "查看库存"
    QAction *actAddToBill = nullptr; // "添加到单据"

    // --- what the caller sets before showing it
    // The bill's lines and the fields the chosen item fills: target and
    // source names ";"-separated, an empty source meaning the target's name.
    void SetTarget(DataSet *lines,
                   const QString &targetFields = QStringLiteral("aBH"),
                   const QString &sourceFields = QStringLiteral("BH"));
    void SetMaterial(bool on);
    void SetProduct(bool on);
    void SetSearchText(const QString &text);
    // Choose-one mode: no adding to a bill; SelectedText is filled.
    void SetChooseOne(bool on);

    // After the dialog: ID|BH|PM|GG|DW|JJ|JJJ|JQJ| of the chosen item (choose-one mode).
    QString SelectedText;

    // --- the commands, also for the keyboard and tests
    void LoadList();            // the list under the current filter
    void Search();              // "查找货品(&Q)"
    void ShowAllItems(bool on); // "显示全部货品"
    void ShowStock();           // "查看库存"
    void AddToBill();           // "添加到单据"
    void AddAllToBill();        // "全添到单据"
    // The filter the tree and the boxes give now.
    QString CurrentFilter() const { return m_filter; }
    QDate ServerDate() const { return m_serverDate; }

    void FormShow() override;
    void btnOkClick() override;
    void dsAfterOpen() override;
    void dsAfterScroll() override;
    QDialog *LoadEditForm(const QString &mode) override;
    bool SetFilter_KeyDown(QKeyEvent *event) override;

private:
    QString categorySource() const;
    QString warehouseSource() const;
    void nodeSelected();
    bool addCurrent(); // one item as a new line; false when the bill refused it
    void openList(const QString &statement);

    TSystemFunctionRight &m_rights;
    DataSet *m_list = nullptr;
    DataSet *m_stock = nullptr;
    DataSet *m_tree = nullptr;
    DataSource *m_stockSource = nullptr;
    DataSource *m_treeSource = nullptr;
    QLabel *m_searchLabel = nullptr;
    QString m_filter;
    QDate m_serverDate;
    bool m_chooseOne = false;
    // The bill line the picker was opened on: "选中退出" fills it, also
    // after lines were added meanwhile.
    DataSet::Bookmark m_startLine;
    bool m_hasStartLine = false;
    bool m_stockFrozen = false;
};
