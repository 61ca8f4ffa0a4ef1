/*
 * Holds the item list window, its barcode label printer and its picture side window. TfrmHp fills
 * the grid from HP joined to the user's category source, either through the search boxes or
 * through the category tree. The tree's popup writes to Pub_ItemType directly with plain
 * statements and then reloads the tree. TBarcodeLabels reads PM, BARCODE and JQJ from the list's
 * rows, turns each barcode into Code 39 modules and lays out three labels per row on A4 pages. The
 * picture window is created when the list is activated and dropped when it is deactivated, so only
 * one exists at a time.
 */
#include "client/masterdata/Items.h"

#include "client/data/DataModule.h"
#include "client/data/MessageService.h"
#include "client/data/NumberFormat.h"
#include "client/data/ReferenceCheck.h"
#include "client/data/SharedUtilities.h"
#include "client/masterdata/ItemEdit.h"
#include "client/masterdata/ItemTypeTree.h"
#include "client/masterdata/Mnemonic.h"
#include "client/masterdata/PictureStore.h"
#include "client/security/SystemFunctionRight.h"
#include "client/ui/DBEdit.h"
#include "client/ui/DBGridEh.h"
#include "client/ui/DBImage.h"
#include "client/ui/DBTreeView.h"
#include "client/ui/FrmRoot.h"
#include "client/ui/GridPrinter.h"
#include "client/ui/ModalService.h"
#include "client/ui/WaitBox.h"

#include <QAction>
#include <QApplication>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLayout>
#include <QMdiSubWindow>
#include <QMenu>
#include <QPageLayout>
#include <QPainter>
#include <QPrintPreviewDialog>
#include <QPrinter>
#include <QPushButton>
#include <QScreen>
#include <QSplitter>
#include <QTableView>
#include <QToolButton>
#include <QTreeWidgetItem>
#include <QVBoxLayout>

namespace {

// One filter dialog is shared by every item list. SetItemFilterDialog replaces it, and the search
// row's button uses it only once it has been set.
TfrmHp::ItemFilterDialog &itemFilterDialog()
{
    static TfrmHp::ItemFilterDialog dialog;
    return dialog;
}

// This is the search box's default text, and it means no filter. OpenDataSet compares against it.
const QString allItems = QStringLiteral("所有");

} // namespace

// --- barcode labels

QVector<TBarcodeLabels::Label> TBarcodeLabels::FromDataSet(DataSet *items)
{
    QVector<Label> labels;
    // When there is no dataset or it is closed, the result is empty, so Paint prints no page.
    if (!items || !items->Active())
        return labels;
    // Read without moving the list's cursor.
    const int rows = items->RecordCount();
    for (int row = 0; row < rows; ++row) {
        // PeekRow reads each row by index, so the user's current record in the grid does not
        // change.
        items->PeekRow(row, [&] {
            Label label;
            label.name = items->FieldByName(QStringLiteral("PM"))->AsString();
            label.barcode = items->FieldByName(QStringLiteral("BARCODE"))->AsString();
            label.price = items->FieldByName(QStringLiteral("JQJ"))->AsFloat();
            labels.append(label);
        });
    }
    return labels;
}

QString TBarcodeLabels::PriceText(double price)
{
    return QStringLiteral("￥") + NumberFormat::formatNumber(price, QStringLiteral("#.##"))
           + QStringLiteral("元");
}

// Returns one bool per narrow module, true for a bar. Each 'w' becomes three modules and each 'n'
// one. For example, a pattern with three 'w' and six 'n' gives 15 modules, and characters are
// separated by one false module.
QVector<bool> TBarcodeLabels::Code39Modules(const QString &text)
{
    // Code 39: each character is nine elements (bar, space, …, bar), three of
    // them wide; the patterns are given as "n"/"w" strings.
    static const QHash<QChar, QString> patterns = [] {
        const char *chars = "0123456789ABCDEFGHIJKLMNOPQRSTUVWXYZ-. $/+%*";
        const char *codes[] = {"nnnwwnwnn", "wnnwnnnnw", "nnwwnnnnw", "wnwwnnnnn", "nnnwwnnnw",
                               "wnnwwnnnn", "nnwwwnnnn", "nnnwnnwnw", "wnnwnnwnn", "nnwwnnwnn",
                               "wnnnnwnnw", "nnwnnwnnw", "wnwnnwnnn", "nnnnwwnnw", "wnnnwwnnn",
                               "nnwnwwnnn", "nnnnnwwnw", "wnnnnwwnn", "nnwnnwwnn", "nnnnwwwnn",
                               "wnnnnnnww", "nnwnnnnww", "wnwnnnnwn", "nnnnwnnww", "wnnnwnnwn",
                               "nnwnwnnwn", "nnnnnnwww", "wnnnnnwwn", "nnwnnnwwn", "nnnnwnwwn",
                               "wwnnnnnnw", "nwwnnnnnw", "wwwnnnnnn", "nwnnwnnnw", "wwnnwnnnn",
                               "nwwnwnnnn", "nwnnnnwnw", "wwnnnnwnn", "nwwnnnwnn", "nwnwnwnnn",
                               "nwnwnnnwn", "nwnnnwnwn", "nnnwnwnwn", "nwnnwnwnn"};
        QHash<QChar, QString> map;
        for (int i = 0; chars[i]; ++i)
            map.insert(QLatin1Char(chars[i]), QLatin1String(codes[i]));
        return map;
    }();
    QVector<bool> modules;
    // Upper-casing lets lower-case barcodes find their patterns. Any character that has no pattern
    // is skipped without output.
    QString body = text.toUpper();
    // Removing '*' from the body keeps it as the frame only. If nothing is left, the result is
    // just the two frame characters.
    body.remove(QLatin1Char('*')); // '*' only starts and stops the code
    const QString framed = QLatin1Char('*') + body + QLatin1Char('*');
    for (const QChar c : framed) {
        const auto it = patterns.constFind(c);
        if (it == patterns.constEnd())
            continue;
        if (!modules.isEmpty())
            modules.append(false); // the gap between characters
        for (int i = 0; i < 9; ++i) {
            // Even positions (0, 2, 4, 6, 8) are bars and odd positions are spaces, so each
            // character starts and ends with a bar.
            const bool bar = i % 2 == 0;
            const int width = it->at(i) == QLatin1Char('w') ? 3 : 1;
            for (int w = 0; w < width; ++w)
                modules.append(bar);
        }
    }
    return modules;
}

int TBarcodeLabels::Paint(const QVector<Label> &labels, QPagedPaintDevice *device)
{
    device->setPageLayout(QPageLayout(QPageSize(QPageSize::A4),
                                      QPageLayout::Portrait,
                                      QMarginsF(6.35, 6.35, 6.35, 6.35),
                                      QPageLayout::Millimeter));
    QPainter painter(device);
    if (!painter.isActive())
        return 0;
    // The layout is in pixels at the device's resolution, and mm converts millimetres into those
    // pixels.
    const QRectF page = device->pageLayout().paintRectPixels(device->logicalDpiX());
    const double mm = device->logicalDpiX() / 25.4;
    const double labelWidth = page.width() / 3;
    const double labelHeight = 30 * mm;
    // On A4 with 6.35 mm margins the printable height is 284.3 mm. 284.3 / 30 gives 9 rows, so 27
    // labels fit on a page. qMax keeps at least one row if the page is shorter than a label.
    const int rowsPerPage = qMax(1, int(page.height() / labelHeight));
    int pages = labels.isEmpty() ? 0 : 1;
    // The print font, so that the PDF's names read back as printed.
    QFont font = GridPrinter::font(QString(), 9);
    font.setPixelSize(int(3.5 * mm));
    painter.setFont(font);
    for (int i = 0; i < labels.size(); ++i) {
        // For example, i = 27 gives onPage 0, which starts page 2. onPage 4 lands in column 1, row
        // 1.
        const int onPage = i % (rowsPerPage * 3);
        if (i > 0 && onPage == 0) {
            device->newPage();
            ++pages;
        }
        const QRectF cell(onPage % 3 * labelWidth,
                          onPage / 3 * labelHeight,
                          labelWidth,
                          labelHeight);
        const QRectF inner = cell.adjusted(2 * mm, 2 * mm, -2 * mm, -2 * mm);
        const Label &label = labels.at(i);
        painter.drawText(QRectF(inner.left(), inner.top(), inner.width(), 5 * mm),
                         Qt::AlignHCenter | Qt::AlignVCenter,
                         label.name);
        const QVector<bool> modules = Code39Modules(label.barcode);
        if (!modules.isEmpty()) {
            // Every module gets the same width, so the whole code is stretched or squeezed to fill
            // the label's inner width, whatever the barcode's length.
            const double module = inner.width() / modules.size();
            const QRectF bars(inner.left(), inner.top() + 6 * mm, inner.width(), 10 * mm);
            for (int m = 0; m < modules.size(); ++m)
                if (modules.at(m))
                    painter.fillRect(QRectF(bars.left() + m * module,
                                            bars.top(),
                                            module,
                                            bars.height()),
                                     Qt::black);
        }
        // Below the bars come the barcode text and then the price. Their offsets (16.5 mm and 21
        // mm) sit under the 6 to 16 mm bar band.
        painter.drawText(QRectF(inner.left(), inner.top() + 16.5 * mm, inner.width(), 4 * mm),
                         Qt::AlignHCenter,
                         label.barcode);
        painter.drawText(QRectF(inner.left(), inner.top() + 21 * mm, inner.width(), 5 * mm),
                         Qt::AlignHCenter,
                         PriceText(label.price));
    }
    // The count is 0 for no labels, otherwise 1 plus each newPage() call.
    return pages;
}

// --- the list

TfrmHp::TfrmHp(TData &data, TSystemFunctionRight &rights, QWidget *parent)
    : TfrmComJbzl(data, rights, parent)
{
    setObjectName(QStringLiteral("frmHp"));
    setWindowTitle(QStringLiteral("货品资料"));
    TableName = QStringLiteral("HP");
    DBGrid1->SetDataSource(data.dataSource(QStringLiteral("sHp")));
    if (DataSet *items = data.dataSet(QStringLiteral("Hp"))) {
        if (Field *zt = items->FindField(QStringLiteral("ZT")))
            zt->SetDisplayFormat(QStringLiteral("√;"));
    }
    struct Col
    {
        const char *field;
        const char *title;
        int width;
    };
    static const Col columns[] = {
        {"BH", "货品编号", 90},
        {"BARCODE", "条形码", 110},
        {"PM", "货品名称", 160},
        {"GG", "货品规格", 100},
        {"aHPLBMC", "货品类别", 100},
        {"DW", "计量单位", 60},
        {"JJ", "采购价", 70},
        {"JJJ", "批发价", 70},
        {"JQJ", "零售价", 70},
        {"JHY", "会员价", 70},
        {"JVIP", "VIP价", 70},
        {"SX", "最低库存", 70},
        {"XX", "最高库存", 70},
        {"ZJM", "助记码", 70},
        {"ZT", "停用标志", 60},
        {"BZ", "备注", 160},
    };
    for (const Col &c : columns)
        DBGrid1->AddColumn(QLatin1String(c.field), QString::fromUtf8(c.title), c.width);
    // The grid gets one extra column per item attribute the rights allow. SX1 to SX3 are 130 wide
    // and any other attribute is 40.
    for (const TItemAttribute &attribute : rights.ItemAttributes()) {
        const bool text = attribute.FieldName == QLatin1String("SX1")
                          || attribute.FieldName == QLatin1String("SX2")
                          || attribute.FieldName == QLatin1String("SX3");
        DBGrid1->AddColumn(attribute.FieldName, attribute.Caption, text ? 130 : 40);
    }

    // The search row: "货品信息：" and the filter box.
    lbl_ItemInfor = new QLabel(QStringLiteral("货品信息："), Panel1);
    lbl_ItemInfor->setObjectName(QStringLiteral("lbl_ItemInfor"));
    RzButtonEdit_ItemInfor = new DBButtonEdit(Panel1);
    RzButtonEdit_ItemInfor->setObjectName(QStringLiteral("RzButtonEdit_ItemInfor"));
    RzButtonEdit_ItemInfor->setText(allItems);
    RzButtonEdit_ItemInfor->setMinimumWidth(260);
    // The label and box are placed just after btnFind, and only when Panel1 has a horizontal
    // layout; otherwise they are never added to it.
    if (auto *row = qobject_cast<QHBoxLayout *>(Panel1->layout())) {
        const int at = row->indexOf(static_cast<QWidget *>(btnFind)) + 1;
        row->insertWidget(at, lbl_ItemInfor);
        row->insertWidget(at + 1, RzButtonEdit_ItemInfor);
    }
    connect(RzButtonEdit_ItemInfor, &DBButtonEdit::buttonClicked, this, [this] {
        QString condition;
        // The box keeps its text if the dialog is not set or is answered No.
        if (itemFilterDialog() && itemFilterDialog()(this, &condition))
            RzButtonEdit_ItemInfor->setText(condition);
    });

    // The category popup of the tree.
    PopupMenuTree = new QMenu(this);
    PopupMenuTree->setObjectName(QStringLiteral("PopupMenuTree"));
    mnuAddType = PopupMenuTree->addAction(QStringLiteral("新增类别"), this, [this] {
        AddItemType();
    });
    mnuAddType->setObjectName(QStringLiteral("mnuAddType"));
    mnuEditType = PopupMenuTree->addAction(QStringLiteral("修改类别"), this, [this] {
        EditItemType();
    });
    mnuEditType->setObjectName(QStringLiteral("mnuEditType"));
    mnuDelType = PopupMenuTree->addAction(QStringLiteral("删除类别"), this, [this] {
        DeleteItemType();
    });
    mnuDelType->setObjectName(QStringLiteral("mnuDelType"));
    stDBTree1->setContextMenuPolicy(Qt::CustomContextMenu);
    connect(stDBTree1, &QWidget::customContextMenuRequested, this, [this](const QPoint &at) {
        PopupMenuTree->popup(stDBTree1->viewport()->mapToGlobal(at));
    });

    // 统计 prints the barcode labels.
    aTotal->setText(QStringLiteral("打印条码"));
    aTotal->setVisible(true);
    btnTotal->setText(QStringLiteral("打印条码"));
    mnuUpdateZJM = PopOther->addAction(QStringLiteral("更新助记码"), this, [this] {
        UpdateMnemonics();
    });
    mnuUpdateZJM->setObjectName(QStringLiteral("mnuUpdateZJM"));

    // 其它信息: a bar at the right edge, shown while ticked.
    RightBar = new QWidget(spl_left);
    RightBar->setObjectName(QStringLiteral("RightBar"));
    RightBar->setMinimumWidth(4);
    RightBar->setMaximumWidth(4);
    spl_left->addWidget(RightBar);
    mnuOtherInfo = new QAction(QStringLiteral("其它信息(&I)"), this);
    mnuOtherInfo->setObjectName(QStringLiteral("mnuOtherInfo"));
    mnuOtherInfo->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_I));
    mnuOtherInfo->setCheckable(true);
    mnuOtherInfo->setChecked(true);
    addAction(mnuOtherInfo);
    PopupMenu1->addAction(mnuOtherInfo);
    connect(mnuOtherInfo, &QAction::toggled, RightBar, &QWidget::setVisible);

    // Pictures: hp_pict, queries through Tmp, inserts through a dataset of the list.
    m_pictInsert = new DataSet(this);
    m_pictInsert->setObjectName(QStringLiteral("HpPict"));
    m_pictInsert->SetConnection(&data.cn);
    m_pictInsert->SetProviderName(QStringLiteral("pTmp"));
    // The store reads hp_pict through the shared Tmp dataset and writes new pictures through
    // m_pictInsert on provider pTmp.
    m_store = std::make_unique<TPictureStore>(data,
                                              QStringLiteral("hp_pict"),
                                              data.Tmp,
                                              m_pictInsert);
}

TfrmHp::~TfrmHp()
{
    // Deleting the pointer's data is harmless when the window was never opened or has already been
    // dropped.
    delete m_showPic.data();
}

void TfrmHp::SetItemFilterDialog(ItemFilterDialog dialog)
{
    itemFilterDialog() = std::move(dialog);
}

void TfrmHp::FormCreate()
{
    // Set again before the base's FormCreate, so the base sees HP.
    TableName = QStringLiteral("HP");
    TfrmComJbzl::FormCreate();
}

QString TfrmHp::categoryTable() const
{
    // Every statement here refers to the category source as alias C, so a source from the rights
    // must supply that alias too.
    return !Rights().ItemTypeSource().isEmpty() ? Rights().ItemTypeSource()
                                                : QStringLiteral(" Pub_ItemType  C");
}

void TfrmHp::OpenDataSet()
{
    if (!ListDataSet)
        return;
    QString search;
    const QString text = RzBtnNo->text();
    if (!text.isEmpty()) {
        // The code and name match as typed prefixes and the mnemonic code as an upper-case prefix.
        // For example, "ab" matches a BH of "ab01" and a ZJM of "AB…".
        search = QStringLiteral(" and (bh like ") + QuotedSql(text + QLatin1Char('%'))
                 + QStringLiteral(" or pm like ") + QuotedSql(text + QLatin1Char('%'))
                 + QStringLiteral(" or zjm like ") + QuotedSql(text.toUpper() + QLatin1Char('%'))
                 + QStringLiteral(")");
    }
    QString filter;
    const QString info = RzButtonEdit_ItemInfor->text().trimmed();
    // Text other than "所有" is appended as a condition, wrapped in parentheses.
    if (!info.isEmpty() && info != allItems)
        filter = QStringLiteral(" and (") + info + QStringLiteral(")");
    // A left join keeps items whose HPLBID matches no visible category; the tree's inner join
    // below drops them. This list sorts by name, the tree list by number.
    ListDataSet->SetCommandText(
        QStringLiteral(" select H.*, C.TypeName as aHPLBMC from HP H left join ") + categoryTable()
        + QStringLiteral(" on H.HPLBID=C.ItemType WHERE 1= 1 ") + search + filter
        + QStringLiteral(" order by H.PM"));
    TfrmComJbzl::OpenDataSet();
}

void TfrmHp::SetTreeParam()
{
    stDBTree1->SetFields(QStringLiteral("ItemType"),
                         QStringLiteral("ParentCode"),
                         QStringLiteral("TypeName"),
                         QStringLiteral("TypeName"));
    stDBTree1->SetRootCaption(QStringLiteral("全部"));
    cdsTree->SetProviderName(QStringLiteral("pItemType"));
    // The tree is reopened with the current rights' query, so it shows the same categories as the
    // category window.
    reopenTree();
}

void TfrmHp::reopenTree()
{
    QString query = Rights().ItemTypeSQL();
    if (query.isEmpty())
        query = QStringLiteral(
            " SELECT A.TypeName AS ParentName, C.* FROM Pub_ItemType  C LEFT JOIN Pub_ItemType  A "
            "ON C.ParentCode=A.ItemType");
    cdsTree->Close();
    cdsTree->SetCommandText(query);
    cdsTree->Open();
    // Only the first top-level node is expanded after the reload.
    if (QTreeWidgetItem *first = stDBTree1->topLevelItem(0))
        first->setExpanded(true);
}

void TfrmHp::OpenTreeDataSet(bool all)
{
    if (!ListDataSet)
        return;
    QString where = QStringLiteral(" where 1=1 ");
    if (!all) {
        const QString key = stDBTree1->NodeKeyText(stDBTree1->currentItem());
        // A node without a key leaves the list unchanged.
        if (key.isEmpty())
            return;
        where = QStringLiteral(" Where (C.ItemType= ") + key
                + QStringLiteral(
                    " or C.ItemType In( select ItemType from Pub_ItemType where ParentCode=")
                + key + QStringLiteral("))");
    }
    WaitCursor wait;
    ListDataSet->Close();
    ListDataSet->SetCommandText(
        QStringLiteral(" select H.*, C.TypeName as aHPLBMC  from HP H Inner join ") + categoryTable()
        + QStringLiteral("  on H.HPLBID=C.ItemType ") + where + QStringLiteral(" order by H.BH"));
    ListDataSet->Open();
    // SetButton runs after the reopen so the buttons follow the new rows.
    SetButton();
}

void TfrmHp::GetSearchModalValue()
{
    // With no row the previous SelectedID and SelectedName stay as they were.
    if (!ListDataSet || !ListDataSet->Active() || ListDataSet->IsEmpty())
        return;
    SelectedID = ListDataSet->FieldByName(QStringLiteral("ID"))->AsString();
    SelectedName = ListDataSet->FieldByName(QStringLiteral("PM"))->AsString();
}

void TfrmHp::LoadEditForm(const QString &mode)
{
    // The editor gets the list's dataset and mode before the base shows it. The picture window is
    // refreshed afterwards for the record left current.
    EditForm = new TfrmItemEdit(Data(), Rights(), ListDataSet, mode, this);
    TfrmComJbzl::LoadEditForm(mode);
    showCurrentPicture();
}

void TfrmHp::aDelExecute()
{
    // A true result from CheckReferences, meaning the item is still used, stops the delete before
    // the base is asked.
    if (ListDataSet && ListDataSet->Active() && !ListDataSet->IsEmpty()
        && CheckReferences(Data(),
                           QStringLiteral("HP"),
                           ListDataSet->FieldByName(QStringLiteral("ID"))->AsString()))
        return;
    TfrmComJbzl::aDelExecute();
}

void TfrmHp::aTotalExecute()
{
    const QVector<TBarcodeLabels::Label> labels = TBarcodeLabels::FromDataSet(ListDataSet);
    QPrinter printer(QPrinter::HighResolution);
    QPrintPreviewDialog preview(&printer, this);
    preview.setObjectName(QStringLiteral("BarcodePreview"));
    preview.setWindowTitle(QStringLiteral("打印条码"));
    // The lambda captures labels by reference. This works because the preview runs modally while
    // labels is still alive.
    connect(&preview, &QPrintPreviewDialog::paintRequested, this, [&labels](QPrinter *target) {
        TBarcodeLabels::Paint(labels, target);
    });
    ModalService::showModal(&preview);
}

// --- categories from the tree's popup

void TfrmHp::AddItemType()
{
    TfrmItemTypeEdit dialog(QStringLiteral("I"), QString(), this);
    if (ModalService::showModal(&dialog) != QDialog::Accepted)
        return;
    const QVariant next = LookupValue(Data(),
                                      QStringLiteral("select Max(ItemType)+1 from ")
                                          + QStringLiteral("Pub_ItemType"));
    // An empty table gives a null result, which becomes key 1. For example, a maximum of 7 gives
    // key 8.
    const int key = next.isNull() || next.toInt() < 1 ? 1 : next.toInt();
    Data().ExecSQLQuiet(QStringLiteral("insert into Pub_ItemType(ItemType,TypeName) values(")
                            + QString::number(key) + QStringLiteral(",") + QuotedSql(dialog.Name())
                            + QStringLiteral(")"),
                        Data().GetTmpDataSet());
    reopenTree();
}

void TfrmHp::EditItemType()
{
    QTreeWidgetItem *node = stDBTree1->currentItem();
    const QString key = stDBTree1->NodeKeyText(node);
    if (!node || key.isEmpty())
        return;
    TfrmItemTypeEdit dialog(QStringLiteral("E"), node->text(0), this);
    if (ModalService::showModal(&dialog) != QDialog::Accepted)
        return;
    Data().ExecSQLQuiet(QStringLiteral("update Pub_ItemType set TypeName=")
                            + QuotedSql(dialog.Name()) + QStringLiteral(" where ItemType=") + key,
                        Data().GetTmpDataSet());
    reopenTree();
}

void TfrmHp::DeleteItemType()
{
    QTreeWidgetItem *node = stDBTree1->currentItem();
    const QString key = stDBTree1->NodeKeyText(node);
    if (!node || key.isEmpty())
        return;
    // Categories with children are refused before references are checked, so only leaf nodes can
    // go.
    if (node->childCount() > 0) {
        MessageService::instance().warning(QStringLiteral("有子节点，不能删除！"));
        return;
    }
    if (CheckReferences(Data(), QStringLiteral("ItemType"), key))
        return;
    Data().ExecSQLQuiet(QStringLiteral("delete from  Pub_ItemType  where ItemType=") + key,
                        Data().GetTmpDataSet());
    reopenTree();
}

void TfrmHp::UpdateMnemonics()
{
    const QString waitText = QStringLiteral("正在更新，请稍候...");
    // Past this many items the box counts them, every so many.
    constexpr int progressStep = 100;
    {
        WaitCursor cursor;
        WaitBoxScope wait(waitText);
        TData &data = Data();
        if (data.OpenSQL(data.Tmp, QStringLiteral("select id,PM from hp"), true)) {
            const int total = data.Tmp->RecordCount();
            int done = 0;
            for (data.Tmp->First(); !data.Tmp->Eof(); data.Tmp->Next()) {
                // Each update runs through Tmpl, so Tmp keeps the rows being walked.
                data.ExecSQLQuiet(QStringLiteral("update hp set ZJM=")
                                      + QuotedSql(Mnemonic(
                                          data.Tmp->FieldByName(QStringLiteral("PM"))->AsString()))
                                      + QStringLiteral(" where id=")
                                      + data.Tmp->FieldByName(QStringLiteral("id"))->AsString(),
                                  data.Tmpl);
                ++done;
                if (total > progressStep && done % progressStep == 0)
                    ShowWaitBox(waitText + QStringLiteral("（%1/%2）").arg(done).arg(total));
            }
            data.Tmp->Close();
        }
    }
    // The list reloads after the inner block has closed the wait box and restored the cursor.
    OpenDataSet();
}

// --- the picture window

void TfrmHp::showCurrentPicture()
{
    if (m_showPic)
        m_showPic->ShowCurrent();
}

void TfrmHp::ListActivated()
{
    // A window is only created when none exists, so activation arriving through both the event and
    // the sub-window signal makes just one.
    if (!m_showPic) {
        m_showPic = new TFrmShowPic(Data(), QStringLiteral("hp_pict"), DBGrid1);
        m_showPic->show();
        m_showPic->ShowCurrent();
    }
}

void TfrmHp::ListDeactivated()
{
    // Later: the picture's own large view may be what took the activation.
    if (TFrmShowPic *picture = m_showPic.data()) {
        // The pointer is cleared before hiding, so showCurrentPicture and ListActivated stop using
        // the old window straight away. deleteLater removes it once its pending events are done.
        m_showPic = nullptr;
        picture->hide();
        picture->deleteLater();
    }
}

bool TfrmHp::event(QEvent *e)
{
    if (e->type() == QEvent::WindowActivate)
        ListActivated();
    else if (e->type() == QEvent::WindowDeactivate)
        ListDeactivated();
    else if (e->type() == QEvent::ParentChange) {
        // Each time the list is put into a QMdiSubWindow, that sub-window's active-state changes
        // are also routed to the same two handlers.
        if (auto *sub = qobject_cast<QMdiSubWindow *>(parentWidget())) {
            connect(sub,
                    &QMdiSubWindow::windowStateChanged,
                    this,
                    [this](Qt::WindowStates old, Qt::WindowStates now) {
                        if (now.testFlag(Qt::WindowActive) && !old.testFlag(Qt::WindowActive))
                            ListActivated();
                        else if (!now.testFlag(Qt::WindowActive) && old.testFlag(Qt::WindowActive))
                            ListDeactivated();
                    });
        }
    }
    return TfrmComJbzl::event(e);
}

void TfrmHp::FormClose()
{
    // The picture window goes first. The picture store is released only after the base has
    // finished closing.
    delete m_showPic.data();
    TfrmComJbzl::FormClose();
    m_store.reset();
}
