/*
 * Builds the item picker on top of the shared help dialog, with a category tree, the item list and
 * a per-warehouse stock panel side by side in a splitter, plus search and add-to-bill commands
 * slotted into the inherited rows. Each way of narrowing the list (a tree node, the 物料/成品 boxes,
 * the search box, show all) builds a statement through ItemListQuery and reopens m_list via
 * openList, after which dsAfterOpen refreshes the add commands and the stock of the current row.
 * FormShow must run first: it loads the tree, opens the first list, fetches the server date and
 * remembers the bill line the picker was opened on, which btnOkClick returns to before the
 * inherited OK runs. AddAllToBill walks the whole list with m_stockFrozen set, so row changes do
 * not each requery stock.
 */
#include "client/masterdata/SelectItem.h"

#include "client/data/DataModule.h"
#include "client/data/DataSource.h"
#include "client/data/FailureReport.h"
#include "client/data/SharedUtilities.h"
#include "client/masterdata/ItemEdit.h"
#include "client/masterdata/ItemListQuery.h"
#include "client/security/SystemFunctionRight.h"
#include "client/ui/DBGridEh.h"
#include "client/ui/DBTreeView.h"

#include <QAction>
#include <QBoxLayout>
#include <QCheckBox>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSplitter>
#include <QTableView>
#include <QVBoxLayout>

#include <functional>

namespace {

// Returns the box layout that is the index-th item of layout, or null when layout is null, the
// index is out of range or that item is a widget rather than a nested layout; the constructor
// skips its insertions on null.
QBoxLayout *rowOf(QLayout *layout, int index)
{
    QLayoutItem *item = layout ? layout->itemAt(index) : nullptr;
    return item ? qobject_cast<QBoxLayout *>(item->layout()) : nullptr;
}

// A refused request is told to the user, a silent abort just ends the work.
bool runGuarded(const std::function<void()> &work)
{
    // The result is ReportFailures' own; only an AbortError escaping it is turned into false, so
    // callers such as addCurrent and btnOkClick treat a silent abort like any other failed step.
    try {
        return ReportFailures(work);
    } catch (const AbortError &) {
        return false;
    }
}

} // namespace

// Reshapes the inherited help dialog rather than building a new one: it renames and relabels
// inherited widgets, hides Edit2 and the delete button, and inserts its own widgets into inherited
// layout rows found by position (row 0 search, row 2 buttons).
TfrmSelectItem::TfrmSelectItem(TData &data, TSystemFunctionRight &rights, QWidget *parent)
    : TfrmComHelp(data, parent)
    , m_rights(rights)
{
    setObjectName(QStringLiteral("frmSelectItem"));
    setWindowTitle(QStringLiteral("选择货品"));

    // The items: a list of the picker's own, written back like the item list's.
    m_list = new DataSet(this);
    m_list->SetConnection(&data.cn);
    m_list->SetProviderName(QStringLiteral("pHp"));
    // A long list comes in packets: the first shows at once, the rest as the
    // grid scrolls down (or a search, 全添到单据 or a locate needs them).
    m_list->SetPacketRecords(TData::PacketSize);
    // The fields of the shared item dataset, so the item editor finds the
    // fields it edits and writes them back to HP.
    CopyFieldDefinitions(data.dataSet(QStringLiteral("Hp")), m_list);
    // The inherited grid and data source now show m_list.
    dsList->SetDataSet(m_list);
    DBGrid1->setObjectName(QStringLiteral("DBGrid1"));
    DBGrid1->AddColumn(QStringLiteral("BH"), QStringLiteral("货品编号"), 90);
    DBGrid1->AddColumn(QStringLiteral("PM"), QStringLiteral("货品名称"), 150);
    DBGrid1->AddColumn(QStringLiteral("ZJM"), QStringLiteral("助记码"), 70);
    DBGrid1->AddColumn(QStringLiteral("GG"), QStringLiteral("规格"), 100);
    DBGrid1->AddColumn(QStringLiteral("DW"), QStringLiteral("单位"), 40);
    DBGrid1->AddColumn(QStringLiteral("aHPLBMC"), QStringLiteral("货品类别"), 80);
    DBGrid1->AddColumn(QStringLiteral("SX"), QStringLiteral("最低库存"), 60);
    DBGrid1->AddColumn(QStringLiteral("XX"), QStringLiteral("最高库存"), 60);
    DBGrid1->SetShowFooter(false);

    // The search row: one box for code, name and mnemonic code, the two
    // kinds of item, and all items.
    Edit1->setObjectName(QStringLiteral("Edit1"));
    Edit2->setVisible(false);
    // The inherited labels are found by their text, so this must run before anything else relabels
    // them; 编号 becomes the combined search label kept in m_searchLabel, and 名称 is hidden along
    // with Edit2.
    for (QLabel *label : findChildren<QLabel *>()) {
        if (label->text() == QStringLiteral("编号")) {
            label->setText(QStringLiteral("货品编号/货品名称/助记码："));
            m_searchLabel = label;
        } else if (label->text() == QStringLiteral("名称")) {
            label->setVisible(false);
        }
    }
    btnFind->setText(QStringLiteral("查找货品(&Q)"));
    btnFind->setObjectName(QStringLiteral("btnFind"));
    cbMaterial = new QCheckBox(QStringLiteral("物料"), this);
    cbMaterial->setObjectName(QStringLiteral("cbMaterial"));
    cbProduct = new QCheckBox(QStringLiteral("成品"), this);
    cbProduct->setObjectName(QStringLiteral("cbProduct"));
    CbItem->setObjectName(QStringLiteral("CbItem"));
    CbItem->setVisible(true);
    // Both boxes go in at CbItem's index, cbProduct first, so the row ends up 物料, 成品, then CbItem.
    if (QBoxLayout *search = rowOf(layout(), 0)) {
        const int at = search->indexOf(CbItem);
        search->insertWidget(at, cbProduct);
        search->insertWidget(at, cbMaterial);
    }

    // The tree left of the list, the stock of the current item right of it.
    m_tree = new DataSet(this);
    m_tree->SetConnection(&data.cn);
    m_tree->SetProviderName(QStringLiteral("pItemType"));
    m_treeSource = new DataSource(m_tree, this);
    stDBTree1 = new DBTreeView(this);
    stDBTree1->setObjectName(QStringLiteral("stDBTree1"));
    // The tree is built from the three columns FormShow selects from Pub_ItemType.
    stDBTree1->SetFields(QStringLiteral("ItemType"),
                         QStringLiteral("ParentCode"),
                         QStringLiteral("TypeName"));
    // nodeSelected treats this 全部 root as no category filter at all.
    stDBTree1->SetRootCaption(QStringLiteral("全部"));
    stDBTree1->SetCollapseSiblings(false);
    stDBTree1->SetDataSource(m_treeSource);

    m_stock = new DataSet(this);
    m_stock->SetConnection(&data.cn);
    m_stock->SetProviderName(QStringLiteral("pTmp"));
    m_stockSource = new DataSource(m_stock, this);
    auto *stockPanel = new QWidget(this);
    stockPanel->setObjectName(QStringLiteral("pnlStock"));
    auto *stockLayout = new QVBoxLayout(stockPanel);
    stockLayout->setContentsMargins(0, 0, 0, 0);
    stockLayout->addWidget(new QLabel(QStringLiteral("库存列表："), stockPanel));
    DBGridStock = new TDBGridEh(stockPanel);
    DBGridStock->setObjectName(QStringLiteral("DBGridStock"));
    DBGridStock->SetDataSource(m_stockSource);
    DBGridStock->SetReadOnly(true);
    DBGridStock->SetRowSelect(true);
    DBGridStock->AddColumn(QStringLiteral("mc"), QStringLiteral("仓库名称"), 90);
    DBGridStock->AddColumn(QStringLiteral("qty"), QStringLiteral("数量"), 60);
    stockLayout->addWidget(DBGridStock, 1);

    auto *splitter = new QSplitter(Qt::Horizontal, this);
    // replaceWidget puts the splitter where DBGrid1 was and returns the layout item that held the
    // grid, which is deleted here; the grid itself is then moved into the splitter.
    delete layout()->replaceWidget(DBGrid1, splitter);
    splitter->addWidget(stDBTree1);
    splitter->addWidget(DBGrid1);
    splitter->addWidget(stockPanel);
    // Only the item list at index 1 grows when the dialog is resized; 170, 520 and 190 are the
    // starting widths of tree, list and stock panel.
    splitter->setStretchFactor(1, 1);
    splitter->setSizes({170, 520, 190});

    // The commands.
    btnOk->setObjectName(QStringLiteral("btnOk"));
    btnCancel->setObjectName(QStringLiteral("btnCancel"));
    btnNew->setObjectName(QStringLiteral("btnNew"));
    btnModify->setObjectName(QStringLiteral("btnModify"));
    btnDel->setVisible(false);
    btnAddToBill = new QPushButton(QStringLiteral("添加到单据"), this);
    btnAddToBill->setObjectName(QStringLiteral("btnAddToBill"));
    btnAddAll = new QPushButton(QStringLiteral("全添到单据"), this);
    btnAddAll->setObjectName(QStringLiteral("btnAddAll"));
    // With autoDefault off, neither button becomes the dialog's default when it has focus, so
    // Enter does not press it.
    for (QPushButton *b : {btnAddToBill, btnAddAll})
        b->setAutoDefault(false);
    // Both are inserted at btnOk's index, AddAll first, giving the order 添加到单据, 全添到单据, then btnOk.
    if (QBoxLayout *buttons = rowOf(layout(), 2)) {
        const int at = buttons->indexOf(btnOk);
        buttons->insertWidget(at, btnAddAll);
        buttons->insertWidget(at, btnAddToBill);
    }
    actStock = new QAction(QStringLiteral("查看库存"), this);
    actStock->setObjectName(QStringLiteral("actStock"));
    actAddToBill = new QAction(QStringLiteral("添加到单据"), this);
    actAddToBill->setObjectName(QStringLiteral("actAddToBill"));
    DBGrid1->view()->addAction(actStock);
    DBGrid1->view()->addAction(actAddToBill);
    // Right-clicking the item grid shows exactly the actions added to its view: 查看库存 and 添加到单据.
    DBGrid1->view()->setContextMenuPolicy(Qt::ActionsContextMenu);
    resize(900, 460);

    // Every earlier receiver of btnFind's click is dropped first; otherwise a click would run the
    // inherited find as well as Search.
    disconnect(btnFind, &QPushButton::clicked, nullptr, nullptr);
    connect(btnFind, &QPushButton::clicked, this, [this] { Search(); });
    connect(btnAddToBill, &QPushButton::clicked, this, [this] { AddToBill(); });
    connect(actAddToBill, &QAction::triggered, this, [this] { AddToBill(); });
    connect(btnAddAll, &QPushButton::clicked, this, [this] { AddAllToBill(); });
    connect(actStock, &QAction::triggered, this, [this] { ShowStock(); });
    connect(stDBTree1, &DBTreeView::nodeSelected, this, [this] { nodeSelected(); });
    connect(CbItem, &QCheckBox::clicked, this, [this](bool on) { ShowAllItems(on); });
    // Checking either kind box unchecks CbItem, but toggling a box does not reload the list; the
    // boxes take effect at the next tree pick or FormShow.
    for (QCheckBox *box : {cbMaterial, cbProduct}) {
        connect(box, &QCheckBox::toggled, this, [this](bool on) {
            if (on)
                CbItem->setChecked(false);
        });
    }
}

TfrmSelectItem::~TfrmSelectItem() = default;

// Only stored here; FormShow, the add commands and btnOkClick read these later, so this must be
// called before the dialog is shown.
void TfrmSelectItem::SetTarget(DataSet *lines,
                               const QString &targetFields,
                               const QString &sourceFields)
{
    TargetDataSet = lines;
    TargetFields = targetFields;
    SourceFields = sourceFields;
}

void TfrmSelectItem::SetMaterial(bool on)
{
    cbMaterial->setChecked(on);
}

void TfrmSelectItem::SetProduct(bool on)
{
    cbProduct->setChecked(on);
}

void TfrmSelectItem::SetSearchText(const QString &text)
{
    Edit1->setText(text);
}

// Hiding the add commands is backed by AddToBill and AddAllToBill, which also return early in
// choose-one mode.
void TfrmSelectItem::SetChooseOne(bool on)
{
    m_chooseOne = on;
    btnAddToBill->setVisible(!on);
    btnAddAll->setVisible(!on);
    actAddToBill->setVisible(!on);
}

// The rights' category source, or the whole category table aliased C when the rights give none;
// list and search statements are built on it.
QString TfrmSelectItem::categorySource() const
{
    const QString source = m_rights.ItemTypeSource();
    return source.isEmpty() ? QStringLiteral(" Pub_ItemType  C") : source;
}

// Same fallback for warehouses, also aliased C; only the stock statement uses it.
QString TfrmSelectItem::warehouseSource() const
{
    const QString source = m_rights.WarehouseSource();
    return source.isEmpty() ? QStringLiteral(" CK C ") : source;
}

void TfrmSelectItem::FormShow()
{
    // Every step below runs in one guarded block, so a failure skips the rest of it (tree, list),
    // while the start-line and focus steps after it still run.
    runGuarded([this] {
        m_serverDate = Data().GetServerDate().date();
        // The same right decides in LoadEditForm whether an editor is made.
        const bool mayEditItems = m_rights.MenuUsable(QStringLiteral("mnuHp"));
        btnNew->setEnabled(mayEditItems);
        btnModify->setEnabled(mayEditItems);
        m_tree->Close();
        m_tree->SetCommandText(
            QStringLiteral("select ItemType, TypeName, ParentCode from Pub_ItemType"));
        m_tree->Open();
        stDBTree1->FullExpand();
        // The first list carries only the box filter, so the picker starts on all categories.
        m_filter = ItemListQuery::BoxFilter(cbMaterial->isChecked(), cbProduct->isChecked());
        m_list->Close();
        m_list->SetCommandText(ItemListQuery::ListStatement(categorySource(), m_filter));
        WaitCursor wait;
        m_list->Open();
    });
    // A start line is remembered only when the bill has a current row that is not being inserted.
    m_hasStartLine = TargetDataSet && TargetDataSet->Active() && !TargetDataSet->IsEmpty()
                     && TargetDataSet->State() != DataSetState::Insert;
    if (m_hasStartLine)
        m_startLine = TargetDataSet->GetBookmark();
    TfrmComHelp::FormShow();
    Edit1->clear();
    switchEnterAsTab(Edit1, false);
}

void TfrmSelectItem::openList(const QString &statement)
{
    WaitCursor wait;
    // The list's AfterOpen refreshes the buttons and the stock panel.
    if (!runGuarded([&] {
            m_list->Close();
            m_list->SetCommandText(statement);
            m_list->Open();
        }))
        dsAfterOpen();
}

void TfrmSelectItem::LoadList()
{
    openList(ItemListQuery::ListStatement(categorySource(), m_filter));
}

void TfrmSelectItem::nodeSelected()
{
    QTreeWidgetItem *node = stDBTree1->currentItem();
    if (!node)
        return;
    // For example, the root gives a blank filter and a category node gives its CategoryFilter; the
    // current box filter is then appended in both cases before the reload.
    m_filter = stDBTree1->IsRootNode(node)
                   ? QStringLiteral(" ")
                   : ItemListQuery::CategoryFilter(stDBTree1->NodeKeyText(node));
    m_filter += ItemListQuery::BoxFilter(cbMaterial->isChecked(), cbProduct->isChecked());
    LoadList();
}

void TfrmSelectItem::ShowAllItems(bool on)
{
    // Unchecking only updates the box and leaves the list as it is; checking clears both search
    // boxes, both kind boxes and m_filter, then reloads every item.
    CbItem->setChecked(on);
    if (!on)
        return;
    Edit1->clear();
    Edit2->clear();
    cbMaterial->setChecked(false);
    cbProduct->setChecked(false);
    CbItem->setChecked(true);
    m_filter.clear();
    LoadList();
}

void TfrmSelectItem::Search()
{
    // A search ignores the tree node and the boxes: its statement comes from the category source
    // and the search text alone, and m_filter stays as it was for the next LoadList.
    openList(ItemListQuery::SearchStatement(categorySource(), Edit1->text()));
}

bool TfrmSelectItem::SetFilter_KeyDown(QKeyEvent *event)
{
    // Only a bare Enter or Return starts the search and is consumed; any other key, or Enter with
    // a modifier, returns false to the inherited handling.
    if ((event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter)
        && event->modifiers() == Qt::NoModifier) {
        Search();
        return true;
    }
    return false;
}

void TfrmSelectItem::dsAfterOpen()
{
    TfrmComHelp::dsAfterOpen();
    // The add commands need both rows in the list and a bill to add them to.
    const bool rows = m_list->Active() && !m_list->IsEmpty();
    btnAddToBill->setEnabled(rows && TargetDataSet);
    btnAddAll->setEnabled(rows && TargetDataSet);
    actAddToBill->setEnabled(rows && TargetDataSet);
    ShowStock();
}

void TfrmSelectItem::dsAfterScroll()
{
    // While AddAllToBill walks the list, m_stockFrozen skips the stock query each row change would
    // otherwise start.
    if (!m_stockFrozen)
        ShowStock();
}

void TfrmSelectItem::ShowStock()
{
    // With no current posted item the stock panel is closed rather than left on the previous
    // item's stock.
    if (!m_list->Active() || m_list->IsEmpty() || m_list->State() == DataSetState::Insert) {
        m_stock->Close();
        return;
    }
    const qint64 id = m_list->FieldByName(QStringLiteral("ID"))->Value().toLongLong();
    // The date is fetched again only if FormShow did not get one; the stock statement counts up to
    // it.
    if (!m_serverDate.isValid())
        runGuarded([this] { m_serverDate = Data().GetServerDate().date(); });
    Data().OpenSQL(m_stock,
                   ItemListQuery::StockStatement(warehouseSource(), id, m_serverDate),
                   true);
}

bool TfrmSelectItem::addCurrent()
{
    // Only the first name of each ';'-separated list is used: with the defaults aBH and BH, the
    // item's BH goes into the line's aBH; an empty source falls back to the target's name.
    const QString target = TargetFields.split(QLatin1Char(';')).value(0).trimmed();
    QString source = SourceFields.split(QLatin1Char(';')).value(0).trimmed();
    if (source.isEmpty())
        source = target;
    bool added = false;
    // A line already in Insert is reused, otherwise a new one is inserted; the line is posted only
    // when its field changes, and added turns true only if no step threw.
    runGuarded([&] {
        if (TargetDataSet->State() != DataSetState::Insert)
            TargetDataSet->Insert();
        Field *to = TargetDataSet->FieldByName(target);
        const QString code = m_list->FieldByName(source)->AsString();
        if (to->AsString() != code) {
            to->SetAsString(code);
            TargetDataSet->Post();
        }
        added = true;
    });
    return added;
}

void TfrmSelectItem::AddToBill()
{
    if (!TargetDataSet || m_chooseOne || !m_list->Active() || m_list->IsEmpty())
        return;
    addCurrent();
}

void TfrmSelectItem::AddAllToBill()
{
    if (!TargetDataSet || m_chooseOne || !m_list->Active() || m_list->IsEmpty())
        return;
    WaitCursor wait;
    // The bookmark brings the list back to the user's row afterwards, if that row still exists;
    // DisableControls keeps the grids from following every row of the walk.
    const DataSet::Bookmark here = m_list->GetBookmark();
    m_stockFrozen = true;
    m_list->DisableControls();
    // The walk stops at the first item the bill refuses; items already added stay on the bill.
    for (m_list->First(); !m_list->Eof(); m_list->Next()) {
        if (!addCurrent())
            break;
    }
    if (m_list->BookmarkValid(here))
        m_list->GotoBookmark(here);
    m_list->EnableControls();
    m_stockFrozen = false;
    // Stock is shown once, for the row restored above.
    ShowStock();
}

void TfrmSelectItem::btnOkClick()
{
    // Nothing happens while OK is disabled or the list has no current item.
    if (!btnOk->isEnabled() || !m_list->Active() || m_list->IsEmpty())
        return;
    if (!TargetDataSet) {
        QString text;
        // Each of the eight fields is followed by '|', so the text also ends in '|'.
        for (const char *name : {"ID", "BH", "PM", "GG", "DW", "JJ", "JJJ", "JQJ"})
            text += m_list->FieldByName(QLatin1String(name))->AsString() + QLatin1Char('|');
        SelectedText = text;
    }
    // Lines added meanwhile stay as they are: the line the picker was
    // opened on is the one filled.
    if (TargetDataSet && m_hasStartLine && TargetDataSet->BookmarkValid(m_startLine)
        && !runGuarded([this] {
               // An edit or insert in progress on the bill is posted before moving back; if either
               // step fails, the return below skips the inherited OK.
               if (TargetDataSet->State() == DataSetState::Edit
                   || TargetDataSet->State() == DataSetState::Insert)
                   TargetDataSet->Post();
               TargetDataSet->GotoBookmark(m_startLine);
           }))
        return;
    // Items have a name (PM) where other lists have MC.
    const QString name = m_list->FieldByName(QStringLiteral("PM"))->AsString();
    // SelectedName is set only when the inherited OK marks a choice in Selected; the name was read
    // before that OK ran.
    runGuarded([this] { TfrmComHelp::btnOkClick(); });
    if (Selected)
        SelectedName = name;
}

QDialog *TfrmSelectItem::LoadEditForm(const QString &mode)
{
    // Without the item menu right no editor is made and null is returned; otherwise the item
    // editor works on m_list itself.
    if (!m_rights.MenuUsable(QStringLiteral("mnuHp")))
        return nullptr;
    return new TfrmItemEdit(Data(), m_rights, m_list, mode, this);
}
