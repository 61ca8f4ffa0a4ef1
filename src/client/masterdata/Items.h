#pragma once

#include "client/masterdata/ComJbzl.h"
#include "client/masterdata/ListPicture.h"

#include <QDialog>
#include <QPointer>

#include <functional>
#include <memory>

class DBButtonEdit;
class DBImage;
class QPagedPaintDevice;
class QPainter;
class TPictureStore;

// The barcode labels of the items: three across an A4 page (margins
// 6.35 mm), each with the item name PM, the bar code of BARCODE in Code 39
// and the retail price JQJ as "￥#.##元".
class TBarcodeLabels
{
public:
    struct Label
    {
        QString name;
        QString barcode;
        double price = 0;
    };
    // The labels of every row of the dataset, in its order.
    static QVector<Label> FromDataSet(DataSet *items);
    // The price as the label shows it: "￥12.5元", "￥3元".
    static QString PriceText(double price);
    // The Code 39 bars of text ('*' start and stop added): true for a bar,
    // each element one module wide or three (wide) modules, a narrow gap
    // between characters. Characters Code 39 has no pattern for are left out.
    static QVector<bool> Code39Modules(const QString &text);
    // Paints the labels page by page; returns the number of pages.
    static int Paint(const QVector<Label> &labels, QPagedPaintDevice *device);
};

// The item list "货品资料" over the shared items (Hp), with the item-category
// tree on the left, a search by number, name or mnemonic code, the item
// filter ("货品信息："), barcode labels, the update of every mnemonic code
// and the floating picture of the current item. Edited in TfrmItemEdit.
class TfrmHp : public TfrmComJbzl
{
    Q_OBJECT
public:
    TfrmHp(TData &data, TSystemFunctionRight &rights, QWidget *parent = nullptr);
    ~TfrmHp() override;

    // The item filter dialog: given the window, it returns true with the
    // condition text it built for the "货品信息：" box (provided from outside).
    using ItemFilterDialog = std::function<bool(TfrmHp *window, QString *condition)>;
    static void SetItemFilterDialog(ItemFilterDialog dialog);

    QLabel *lbl_ItemInfor = nullptr;                // "货品信息："
    DBButtonEdit *RzButtonEdit_ItemInfor = nullptr; // "所有", or the filter's condition
    QMenu *PopupMenuTree = nullptr;
    QAction *mnuAddType = nullptr, *mnuEditType = nullptr, *mnuDelType = nullptr;
    QAction *mnuUpdateZJM = nullptr; // "更新助记码"
    QAction *mnuOtherInfo = nullptr; // "其它信息(&I)"
    QWidget *RightBar = nullptr;     // the splitter bar at the right edge

    TPictureStore *PictureStore() const { return m_store.get(); }
    TFrmShowPic *PictureWindow() const { return m_showPic; }
    // The floating picture is there while the list is the active window.
    void ListActivated();
    void ListDeactivated();

    // The category commands of the tree's popup.
    void AddItemType();
    void EditItemType();
    void DeleteItemType();
    // "更新助记码": every item's ZJM from its name, under the wait box,
    // which counts the items when there are many.
    void UpdateMnemonics();

public Q_SLOTS:
    void aDelExecute() override;
    // "打印条码": the barcode labels of the listed items in a print preview.
    void aTotalExecute() override;

protected:
    void FormCreate() override;
    void OpenDataSet() override;
    void SetTreeParam() override;
    void OpenTreeDataSet(bool all) override;
    // Select mode: the picked item's ID and name.
    void GetSearchModalValue() override;
    void LoadEditForm(const QString &mode) override;
    void FormClose() override;
    bool event(QEvent *event) override;

private:
    void showCurrentPicture();
    void reopenTree();
    QString categoryTable() const;

    std::unique_ptr<TPictureStore> m_store;
    DataSet *m_pictInsert = nullptr;
    QPointer<TFrmShowPic> m_showPic;
};
