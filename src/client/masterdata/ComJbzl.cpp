/*
 * Implements a master-data list window: a toolbar of actions over a grid, a search row, an
 * optional category tree and status tabs. Creation and the first display wait for the first show
 * event. User commands run through Handle, which reports failures and then recomputes the enabled
 * commands in SetButton from each action's data tag and from whether the list has rows. FormShow
 * takes the list dataset from the grid, installs this window's OnNewRecord and AfterScroll
 * handlers under a guard and opens the data. FormClose runs once, whether from closeEvent,
 * ShowModal or the destructor, and restores those handlers and closes both datasets. The window
 * runs embedded or inside a modal WindowHostDialog, and leave closes whichever host it has.
 */
#include "client/masterdata/ComJbzl.h"

#include "client/data/DataModule.h"
#include "client/data/DataSet.h"
#include "client/data/DataSource.h"
#include "client/data/FailureReport.h"
#include "client/data/MessageService.h"
#include "client/data/SharedUtilities.h"
#include "client/data/SocketConnection.h"
#include "client/masterdata/ComEdit.h"
#include "client/masterdata/SqlScriptExport.h"
#include "client/security/SystemFunctionRight.h"
#include "client/ui/DBGridEh.h"
#include "client/ui/DBTreeView.h"
#include "client/ui/FrmRoot.h"
#include "client/ui/GridExport.h"
#include "client/ui/GridPrinter.h"
#include "client/ui/ModalForm.h"
#include "client/ui/ModalService.h"

#include <QAction>
#include <QCloseEvent>
#include <QContextMenuEvent>
#include <QDialog>
#include <QFileDialog>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMdiSubWindow>
#include <QMenu>
#include <QPushButton>
#include <QRegularExpression>
#include <QSplitter>
#include <QStyle>
#include <QTabBar>
#include <QToolBar>
#include <QToolButton>
#include <QVBoxLayout>

namespace {

// Footer colour of the money lists: 15724519 as the grid's colour value (BGR).
const QColor footerColour(0xE7, 0xEF, 0xEF);

} // namespace

TfrmComJbzl::TfrmComJbzl(TData &data, TSystemFunctionRight &rights, QWidget *parent)
    : QWidget(parent)
    , m_data(data)
    , m_rights(rights)
{
    // The actions come first because each toolbar button built next mirrors its action and
    // triggers it.
    buildActions();

    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);

    buildToolBar();
    layout->addWidget(ControlBar1);

    Panel1 = new QWidget(this);
    Panel1->setObjectName(QStringLiteral("Panel1"));
    auto *searchRow = new QHBoxLayout(Panel1);
    searchRow->setContentsMargins(6, 4, 6, 4);
    lbl_Search = new QLabel(QStringLiteral("请输入编号\\名称\\助记码查找："), Panel1);
    lbl_Search->setObjectName(QStringLiteral("lbl_Search"));
    RzBtnNo = new QLineEdit(Panel1);
    RzBtnNo->setObjectName(QStringLiteral("RzBtnNo"));
    // Input methods are off for the search box, so it takes plain keyboard text only.
    RzBtnNo->setAttribute(Qt::WA_InputMethodEnabled, false);
    RzBtnNo->setMinimumWidth(200);
    btnFind = new QPushButton(QStringLiteral("查找(&Q)"), Panel1);
    btnFind->setObjectName(QStringLiteral("btnFind"));
    searchRow->addWidget(lbl_Search);
    searchRow->addWidget(RzBtnNo);
    searchRow->addWidget(btnFind);
    searchRow->addStretch();
    layout->addWidget(Panel1);
    // Enter in the search box clicks 查找, which reopens the list through Handle.
    connect(RzBtnNo, &QLineEdit::returnPressed, btnFind, &QPushButton::click);
    connect(btnFind, &QPushButton::clicked, this, [this] { Handle([this] { OpenDataSet(); }); });

    spl_left = new QSplitter(Qt::Horizontal, this);
    spl_left->setObjectName(QStringLiteral("spl_left"));
    PanelLeft = new QWidget(spl_left);
    PanelLeft->setObjectName(QStringLiteral("PanelLeft"));
    auto *leftLayout = new QVBoxLayout(PanelLeft);
    leftLayout->setContentsMargins(0, 0, 0, 0);
    stDBTree1 = new DBTreeView(PanelLeft);
    stDBTree1->setObjectName(QStringLiteral("stDBTree1"));
    leftLayout->addWidget(stDBTree1);
    cdsTree = new DataSet(this);
    cdsTree->setObjectName(QStringLiteral("cdsTree"));
    // The tree's dataset uses the shared connection and the provider "pItemType", fetching 50
    // records per packet.
    cdsTree->SetConnection(&m_data.cn);
    cdsTree->SetProviderName(QStringLiteral("pItemType"));
    cdsTree->SetPacketRecords(50);
    sTree = new DataSource(cdsTree, this);
    sTree->setObjectName(QStringLiteral("sTree"));
    stDBTree1->SetDataSource(sTree);
    // Tree selections, like the other commands, run inside Handle, so a failed open is reported
    // and the commands are recomputed.
    connect(stDBTree1, &DBTreeView::nodeSelected, this, [this](QTreeWidgetItem *node) {
        Handle([this, node] { treeNodeSelected(node); });
    });

    DBGrid1 = new TDBGridEh(spl_left);
    DBGrid1->setObjectName(QStringLiteral("DBGrid1"));
    DBGrid1->SetReadOnly(true);
    DBGrid1->SetAllowInsert(false);
    DBGrid1->SetAllowAppend(false);
    DBGrid1->SetRowSelect(true);
    DBGrid1->SetSortOnTitleClick(true);
    DBGrid1->SetAutoFitColWidths(true);
    spl_left->addWidget(PanelLeft);
    spl_left->addWidget(DBGrid1);
    // The grid takes any extra width; the tree starts at 180 pixels beside 600 for the grid.
    spl_left->setStretchFactor(1, 1);
    spl_left->setSizes({180, 600});
    layout->addWidget(spl_left, 1);
    connect(DBGrid1, &TDBGridEh::rowActivated, this, [this] { Handle([this] { RowActivated(); }); });

    TabStatus = new QTabBar(this);
    TabStatus->setObjectName(QStringLiteral("TabStatus"));
    TabStatus->setShape(QTabBar::RoundedSouth);
    TabStatus->addTab(QStringLiteral("全部"));
    TabStatus->addTab(QStringLiteral("草稿"));
    TabStatus->addTab(QStringLiteral("审核"));
    TabStatus->setCurrentIndex(0);
    layout->addWidget(TabStatus);
    // Switching tabs sets StatusFilter and reopens the list.
    connect(TabStatus, &QTabBar::currentChanged, this, [this](int index) {
        Handle([this, index] { statusTabChanged(index); });
    });

    PopupMenu1 = new QMenu(this);
    PopupMenu1->setObjectName(QStringLiteral("PopupMenu1"));
    PopupMenu1->addActions({aNew, aModify, aDel, aTotal, aRefresh, aSearch, aAll});
    DBGrid1->setContextMenuPolicy(Qt::NoContextMenu); // the window's menu serves the grid too

    resize(800, 520);
}

TfrmComJbzl::~TfrmComJbzl()
{
    FormClose();
}

void TfrmComJbzl::buildActions()
{
    // Each action is added to the window with WidgetWithChildrenShortcut, so its key works only
    // while the focus is inside this window.
    auto make = [this](QAction *&action,
                       const char *name,
                       const QString &caption,
                       const QKeySequence &key,
                       bool visible) {
        action = new QAction(caption, this);
        action->setObjectName(QLatin1String(name));
        if (!key.isEmpty())
            action->setShortcut(key);
        action->setShortcutContext(Qt::WidgetWithChildrenShortcut);
        // aDel, aTotal and aRefresh start hidden, so their keys do nothing until they are shown.
        // FormShow shows aDel for 资料 and 选择 windows.
        action->setVisible(visible);
        addAction(action);
        return action;
    };
    // The order is the action list's: a key two actions claim runs the first.
    make(aModify, "aModify", QStringLiteral("打开(&M)"), QKeySequence(Qt::CTRL | Qt::Key_E), true);
    make(aNew, "aNew", QStringLiteral("增加(&A)"), QKeySequence(Qt::CTRL | Qt::Key_A), true);
    make(aDel, "aDel", QStringLiteral("删除(&D)"), QKeySequence(Qt::CTRL | Qt::Key_D), false);
    make(aSearch, "aSearch", QStringLiteral("查找"), QKeySequence(Qt::CTRL | Qt::Key_F), true);
    // 过滤 shows Ctrl+A in its menu item, but the key belongs to 增加.
    make(aAll, "aAll", QStringLiteral("过滤\tCtrl+A"), QKeySequence(), true);
    make(aPrint, "aPrint", QStringLiteral("打印(&P)"), QKeySequence(Qt::CTRL | Qt::Key_P), true);
    make(aTotal, "aTotal", QStringLiteral("统计(&T)"), QKeySequence(Qt::Key_F6), false);
    make(aRefresh, "aRefresh", QStringLiteral("刷新(&R)"), QKeySequence(Qt::Key_F5), false);
    make(aExit, "aExit", QStringLiteral("返回"), QKeySequence(Qt::Key_Escape), true);
    // Held by the form, offered by no control.
    aPreview = new QAction(QStringLiteral("预览"), this);
    aPreview->setObjectName(QStringLiteral("aPreview"));
    aPrinterSetup = new QAction(QStringLiteral("打印设置(&S)"), this);
    aPrinterSetup->setObjectName(QStringLiteral("aPrinterSetup"));
    aSetColumn = new QAction(QStringLiteral("栏目布局(&O)"), this);
    aSetColumn->setObjectName(QStringLiteral("aSetColumn"));
    aSetSort = new QAction(QStringLiteral("数据排序(&S)"), this);
    aSetSort->setObjectName(QStringLiteral("aSetSort"));

    connect(aModify, &QAction::triggered, this, [this] { Handle([this] { aModifyExecute(); }); });
    connect(aNew, &QAction::triggered, this, [this] { Handle([this] { aNewExecute(); }); });
    connect(aDel, &QAction::triggered, this, [this] { Handle([this] { aDelExecute(); }); });
    connect(aSearch, &QAction::triggered, this, [this] { Handle([this] { aSearchExecute(); }); });
    connect(aAll, &QAction::triggered, this, [this] { Handle([this] { aAllExecute(); }); });
    connect(aPrint, &QAction::triggered, this, [this] { Handle([this] { aPrintExecute(); }); });
    // Preview calls Print directly, outside Handle, so its failures do not pass through
    // ReportFailures.
    connect(aPreview, &QAction::triggered, this, [this] { Print(); });
    connect(aTotal, &QAction::triggered, this, [this] { Handle([this] { aTotalExecute(); }); });
    connect(aRefresh, &QAction::triggered, this, [this] { Handle([this] { aRefreshExecute(); }); });
    // 返回 only leaves the window, so it does not go through Handle.
    connect(aExit, &QAction::triggered, this, [this] { aExitExecute(); });
}

void TfrmComJbzl::buildToolBar()
{
    ControlBar1 = new QWidget(this);
    ControlBar1->setObjectName(QStringLiteral("ControlBar1"));
    auto *barLayout = new QHBoxLayout(ControlBar1);
    barLayout->setContentsMargins(0, 0, 0, 0);
    ToolBar1 = new QToolBar(ControlBar1);
    ToolBar1->setObjectName(QStringLiteral("ToolBar1"));
    ToolBar1->setToolButtonStyle(Qt::ToolButtonTextUnderIcon);
    ToolBar1->setIconSize(QSize(24, 24));
    ToolBar1->setMovable(false);
    barLayout->addWidget(ToolBar1); // the toolbar always takes the bar's width

    // Each button sits in the toolbar through the QAction that addWidget returns, and hiding must
    // go through that returned action. For a button backed by an action, a click triggers the
    // action. QAction::changed keeps the button's enabled state and its slot's visibility in step,
    // and follow runs once so both start in step.
    auto button = [this](QToolButton *&target,
                         const char *name,
                         const QString &caption,
                         QStyle::StandardPixmap icon,
                         QAction *action) {
        target = new QToolButton(ToolBar1);
        target->setObjectName(QLatin1String(name));
        target->setText(caption);
        target->setIcon(style()->standardIcon(icon));
        target->setToolButtonStyle(Qt::ToolButtonTextUnderIcon);
        target->setAutoRaise(true);
        QAction *place = ToolBar1->addWidget(target);
        if (action) {
            QToolButton *b = target;
            connect(b, &QToolButton::clicked, action, &QAction::trigger);
            auto follow = [b, action, place] {
                b->setEnabled(action->isEnabled());
                place->setVisible(action->isVisible());
            };
            connect(action, &QAction::changed, b, follow);
            follow();
        }
        return place;
    };
    button(btnModify,
           "btnModify",
           QStringLiteral("打开"),
           QStyle::SP_FileDialogContentsView,
           aModify);
    button(btnNew, "btnNew", QStringLiteral("增加"), QStyle::SP_FileDialogNewFolder, aNew);
    button(btnDel, "btnDel", QStringLiteral("删除"), QStyle::SP_TrashIcon, aDel);
    ToolBar1->addSeparator();
    button(btnSearch,
           "btnSearch",
           QStringLiteral("查找"),
           QStyle::SP_FileDialogDetailedView,
           aSearch);
    button(btnAll, "btnAll", QStringLiteral("过滤"), QStyle::SP_FileDialogListView, aAll);
    button(btnPrint, "btnPrint", QStringLiteral("打印"), QStyle::SP_DialogSaveButton, aPrint);
    button(btnTotal, "btnTotal", QStringLiteral("统计"), QStyle::SP_FileDialogInfoView, aTotal);
    // 其他 has no action; its menu PopOther starts empty.
    button(btnOther, "btnOther", QStringLiteral("其他"), QStyle::SP_DirIcon, nullptr);
    PopOther = new QMenu(btnOther);
    PopOther->setObjectName(QStringLiteral("PopOther"));
    btnOther->setMenu(PopOther);
    btnOther->setPopupMode(QToolButton::InstantPopup);
    ToolBar1->addSeparator();
    button(btnExcel, "btnExcel", QStringLiteral("导出"), QStyle::SP_DriveFDIcon, nullptr);
    PopOut = new QMenu(btnExcel);
    PopOut->setObjectName(QStringLiteral("PopOut"));
    // The export menu items call the export functions directly, not through Handle.
    mnuExcel = PopOut->addAction(QStringLiteral("导出为Excel"), this, [this] { ExportExcel(); });
    mnuExcel2010 = PopOut->addAction(QStringLiteral("导出为Excel2010"), this, [this] {
        ExportExcel2010();
    });
    mnuSqlText = PopOut->addAction(QStringLiteral("导出为SQL文本"), this, [this] {
        ExportSqlText();
    });
    // SQL-text export is offered only where FormShow shows it, in 资料 and 选择 windows.
    mnuSqlText->setVisible(false);
    btnExcel->setMenu(PopOut);
    btnExcel->setPopupMode(QToolButton::InstantPopup);
    ToolBar1->addSeparator();
    // 选中 has no action. Its slot is kept so that SetSelectMode can show it.
    m_selectExitAction = button(btnSelectExit,
                                "btnSelectExit",
                                QStringLiteral("选中"),
                                QStyle::SP_DialogOkButton,
                                nullptr);
    m_selectExitAction->setVisible(false);
    connect(btnSelectExit, &QToolButton::clicked, this, &TfrmComJbzl::SelectExit);
    button(btnExit, "btnExit", QStringLiteral("退出"), QStyle::SP_DialogCloseButton, aExit);
}

int TfrmComJbzl::Tag(const QAction *action)
{
    // A null action or unset data reads as 0, which SetButton treats as allowed. Example:
    // SetTag(aDel, 1) keeps 删除 disabled whatever rows are shown.
    return action ? action->data().toInt() : 0;
}

void TfrmComJbzl::Handle(const std::function<void()> &handler)
{
    // A failed request leaves the list as the server last gave it (or empty);
    // the commands follow what is there.
    if (!ReportFailures(handler))
        SetButton();
}

void TfrmComJbzl::SetTag(QAction *action, int tag)
{
    if (action)
        action->setData(tag);
}

void TfrmComJbzl::SetFindDialog(GridDialog dialog)
{
    // The dialog is stored in GridDialogs, not in this window. aSearchExecute and aAllExecute read
    // it from there.
    GridDialogs::SetFindDialog(std::move(dialog));
}
void TfrmComJbzl::SetFilterDialog(GridDialog dialog)
{
    GridDialogs::SetFilterDialog(std::move(dialog));
}

QString TfrmComJbzl::SearchCondition(const QString &codeColumn,
                                     const QString &nameColumn,
                                     const QString &mnemonicColumn,
                                     const QString &text)
{
    // Example: text "ab" gives the pattern "ab%" for the code and name columns and "AB%" for the
    // mnemonic column, each passed through QuotedSql.
    const QString pattern = QuotedSql(text + QLatin1Char('%'));
    return QStringLiteral(" and ") + codeColumn + QStringLiteral(" like ") + pattern
           + QStringLiteral(" or ") + nameColumn + QStringLiteral(" like ") + pattern
           + QStringLiteral(" or ") + mnemonicColumn + QStringLiteral(" like ")
           + QuotedSql(text.toUpper() + QLatin1Char('%'));
}

// --- lifecycle

void TfrmComJbzl::EnsureCreated()
{
    // FormCreate thus runs once, at the first show, after the kind has set the title and the grid
    // columns.
    if (m_created)
        return;
    m_created = true;
    FormCreate();
}

void TfrmComJbzl::FormCreate()
{
    // Grid footers only in money lists: a column whose field name holds "JE"
    // gets its sum, the first column "合计"; never in a "资料" list.
    DBGrid1->SetShowFooter(false);
    // A money list is one whose title lacks "资料". Example: a column "YSJE" in such a list gets a
    // sum footer and column 0 gets "合计"; if the JE column is column 0 itself, it keeps its sum.
    const bool moneyList = !windowTitle().contains(QStringLiteral("资料"));
    for (int i = 0; i < DBGrid1->ColumnCount(); ++i) {
        GridColumn *column = DBGrid1->Column(i);
        column->SetTitleAlignment(Qt::AlignCenter);
        column->SetTitleButton(true);
        if (moneyList && column->FieldName().contains(QLatin1String("JE"))) {
            DBGrid1->SetShowFooter(true);
            DBGrid1->SetFooterColor(footerColour);
            column->SetFooterValueType(FooterValueType::Sum);
            GridColumn *first = DBGrid1->Column(0);
            if (first != column) {
                first->SetFooterValueType(FooterValueType::StaticText);
                first->SetFooterText(QStringLiteral("合计"));
            }
        }
    }
    const QString caption = windowTitle();
    // The tree panel shows only for the object name frmHp or a title containing 员工 or 人事;
    // otherwise the grid has the whole width.
    PanelLeft->setVisible(objectName() == QLatin1String("frmHp")
                          || caption.contains(QStringLiteral("员工"))
                          || caption.contains(QStringLiteral("人事")));
}

void TfrmComJbzl::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    if (m_shown)
        return;
    m_shown = true;
    WaitCursor wait;
    EnsureCreated();
    // FormShow runs inside Handle, so a failed first open is reported and the commands follow the
    // empty list.
    Handle([this] { FormShow(); });
}

void TfrmComJbzl::FormShow()
{
    const QString caption = windowTitle();
    if (caption.contains(QStringLiteral("资料")) || caption.contains(QStringLiteral("选择"))) {
        TabStatus->hide();
        // An empty TableName only warns here; the window still opens, and ExportSqlText refuses
        // later.
        if (TableName.isEmpty())
            MessageService::instance().information(
                QStringLiteral("没有指定数据表的名称,数据不能导出为文本文件！"));
        mnuSqlText->setVisible(true);
        // 删除 becomes a command of the list (button and menu item); an
        // action that is not visible can be neither enabled nor triggered.
        aDel->setVisible(true);
        btnModify->setText(QStringLiteral("编辑"));
    }
    SetTreeParam();
    ListDataSet = DBGrid1->DataSet();
    // Without a dataset on the grid, the window stays open after the error with no handlers
    // installed, so FormClose has nothing to restore.
    if (!ListDataSet) {
        MessageService::instance().error(QStringLiteral("没有设置数据集！"),
                                         QStringLiteral("出错提示"));
        return;
    }
    // The guard is made before OnNewRecord and AfterScroll are replaced; FormClose restores what
    // it saved.
    m_savedEvents = std::make_unique<DataSetEventsGuard>(ListDataSet.data());
    DataSetEvents &events = ListDataSet->Events();
    events.OnNewRecord = [this](DataSet &dataSet) { dsOnNewRecord(dataSet); };
    events.AfterScroll = [this](DataSet &dataSet) { dsAfterScroll(dataSet); };
    // The connection is kept so that FormClose can disconnect it.
    m_dataChange = connect(DBGrid1->DataSource(), &DataSource::dataChanged, this, [this] {
        sDataChange();
    });
    if (!PresetSQL.isEmpty()) {
        ListDataSet->SetCommandText(PresetSQL);
        OpenDataSet();
    }
    // Rs_SingleFrm is not opened here. It opens from PresetSQL above or from a later call such as
    // SetBillType or 查找.
    if (objectName() != QLatin1String("Rs_SingleFrm"))
        OpenDataSet();
    // Hint replaces the title only after the choices that depend on the title, here and in
    // FormCreate, have been made.
    if (!Hint.isEmpty())
        setWindowTitle(Hint);
}

void TfrmComJbzl::FormClose()
{
    // FormClose can be reached from closeEvent, ShowModal and the destructor; only the first call
    // acts.
    if (m_closed)
        return;
    m_closed = true;
    // The handlers found at show time go back; none of this window's stays.
    if (m_savedEvents)
        m_savedEvents->restore();
    m_savedEvents.reset();
    if (m_dataChange)
        disconnect(m_dataChange);
    if (ListDataSet)
        ListDataSet->Close();
    // With ListDataSet null, later calls to OpenDataSet and aRefreshExecute do nothing, and
    // SetButton sees no rows.
    ListDataSet = nullptr;
    if (cdsTree->Active())
        cdsTree->Close();
}

void TfrmComJbzl::closeEvent(QCloseEvent *event)
{
    FormClose();
    QWidget::closeEvent(event);
}

void TfrmComJbzl::contextMenuEvent(QContextMenuEvent *event)
{
    // Right-clicks that no child takes, those on the grid included, show PopupMenu1 at the cursor.
    PopupMenu1->popup(event->globalPos());
}

int TfrmComJbzl::ShowModal()
{
    // The window is shown inside a host dialog of its own size. m_modalHost is set only while the
    // modal loop runs, so leave ends the loop instead of closing the window. The result is the
    // host's: SelectExit gives Accepted and 返回 gives Rejected.
    WindowHostDialog host(this, size());
    show();
    m_modalHost = &host;
    const int result = ModalService::showModal(&host);
    m_modalHost = nullptr;
    FormClose();
    return result;
}

void TfrmComJbzl::leave(bool accepted)
{
    if (m_modalHost) {
        accepted ? m_modalHost->accept() : m_modalHost->reject();
        return;
    }
    // Embedded in an MDI area, the frame is closed rather than only the window inside it.
    if (auto *frame = qobject_cast<QMdiSubWindow *>(parentWidget()))
        frame->close();
    else
        close();
}

// --- operations for other windows

void TfrmComJbzl::SetSelectMode(bool selectMode)
{
    SelectMode = selectMode;
    // Turning select mode off changes only SelectMode; the captions and the 选中 button stay as they
    // were set.
    if (selectMode) {
        btnSelectExit->setText(QStringLiteral("选中退出"));
        m_selectExitAction->setVisible(true);
        btnExit->setText(QStringLiteral("取消退出"));
    }
}

void TfrmComJbzl::SetBillType(const QString &billType)
{
    BillType = billType;
    // Before the first show, or after FormClose, ListDataSet is null and the reopen does nothing.
    OpenDataSet();
}

void TfrmComJbzl::SelectExit()
{
    // Selected is set and GetSearchModalValue runs before leave ends the modal loop, so the caller
    // reads them after ShowModal returns.
    Selected = true;
    GetSearchModalValue();
    leave(true);
}

// --- data

void TfrmComJbzl::OpenDataSet()
{
    if (!ListDataSet)
        return;
    WaitCursor wait;
    // Closing first makes every call requery, even when the list is already open.
    ListDataSet->Close();
    ListDataSet->Open();
    SetButton();
}

void TfrmComJbzl::SetButton()
{
    // Each command needs a tag of 0; 打开 and 删除 also need a current row. Example: an empty list
    // with no tags enables 打印, 增加 and 统计, but not 打开 or 删除.
    const bool hasRows = ListDataSet && ListDataSet->Active() && !ListDataSet->IsEmpty();
    aPrint->setEnabled(Tag(aPrint) == 0);
    aPreview->setEnabled(aPrint->isEnabled());
    aNew->setEnabled(Tag(aNew) == 0);
    aModify->setEnabled(Tag(aModify) == 0 && hasRows);
    aDel->setEnabled(Tag(aDel) == 0 && hasRows);
    aTotal->setEnabled(Tag(aTotal) == 0);
}

void TfrmComJbzl::LoadEditForm(const QString &mode)
{
    // EditForm is supplied beforehand by the kind; when it is null, the command does nothing.
    if (!EditForm)
        return;
    // Only a TfrmComEdit receives the mode. The editor is deleted after the modal run and EditForm
    // is cleared, so each command needs a fresh editor.
    if (auto *editor = qobject_cast<TfrmComEdit *>(EditForm.data()))
        editor->EditMode = mode;
    ModalService::showModal(EditForm);
    delete EditForm.data();
    EditForm = nullptr;
    SetButton();
}

void TfrmComJbzl::aNewExecute()
{
    // The mode is "A" when aNew's statusTip is "A", and "I" in every other case, an empty tip
    // included.
    LoadEditForm(aNew->statusTip() == QLatin1String("A") ? QStringLiteral("A")
                                                         : QStringLiteral("I"));
}

void TfrmComJbzl::aModifyExecute()
{
    if (aModify->isEnabled())
        LoadEditForm(QStringLiteral("M"));
}

void TfrmComJbzl::RowActivated()
{
    // In select mode, activating a row chooses it; otherwise it opens the row for change if 打开 is
    // enabled.
    if (SelectMode)
        SelectExit();
    else if (aModify->isEnabled())
        LoadEditForm(QStringLiteral("M"));
}

void TfrmComJbzl::aDelExecute()
{
    MessageService &messages = MessageService::instance();
    // Unlike the lookup dialog, deleting with no row shows an error instead of returning silently.
    if (!ListDataSet || !ListDataSet->Active() || ListDataSet->IsEmpty()) {
        messages.error(QStringLiteral("请选择网格内一条记录！"), QStringLiteral("资料删除"));
        return;
    }
    if (messages.question(QStringLiteral("确定要删除此项资料吗?"),
                          QStringLiteral("资料删除"),
                          {MessageService::Button::Yes, MessageService::Button::No},
                          MessageService::Button::No)
        != MessageService::Button::Yes)
        return;
    deleteCurrentRecord();
    SetButton();
}

void TfrmComJbzl::deleteCurrentRecord()
{
    // The record and what belongs to it go together or not at all.
    bool deleted = false;
    try {
        // Commit runs only when DeleteDependentRows succeeds and ApplyUpdates reports 0; on any
        // other path the scope ends without it. A DataError is shown here, and other exceptions go
        // on to Handle's ReportFailures.
        TransactionScope transaction(m_data.cn);
        if (DeleteDependentRows()) {
            ListDataSet->Delete();
            if (ListDataSet->ApplyUpdates(0) == 0) {
                transaction.Commit();
                deleted = true;
            }
        }
    } catch (const DataError &error) {
        MessageService::instance().error(error.message(), QStringLiteral("资料删除"));
    }
    // The server has undone everything: the list shows again what it holds,
    // so no refused delete stays behind to be sent with a later change.
    if (!deleted && ListDataSet && ListDataSet->ChangeCount() > 0)
        aRefreshExecute();
}

// 统计 does nothing here, and it starts hidden.
void TfrmComJbzl::aTotalExecute() {}

void TfrmComJbzl::aRefreshExecute()
{
    if (!ListDataSet)
        return;
    WaitCursor wait;
    ListDataSet->Close();
    ListDataSet->Open();
    SetButton();
}

void TfrmComJbzl::aSearchExecute()
{
    // Find and filter need an open list and a dialog set through SetFindDialog or SetFilterDialog;
    // otherwise nothing happens.
    if (ListDataSet && ListDataSet->Active() && GridDialogs::FindDialog())
        GridDialogs::FindDialog()(this, DBGrid1);
}

void TfrmComJbzl::aAllExecute()
{
    if (ListDataSet && ListDataSet->Active() && GridDialogs::FilterDialog())
        GridDialogs::FilterDialog()(this, DBGrid1);
}

void TfrmComJbzl::aExitExecute()
{
    leave(false);
}

void TfrmComJbzl::treeNodeSelected(QTreeWidgetItem *node)
{
    if (!node)
        return;
    // A root node, or the only top-level item, opens the tree's data with true. Other nodes open
    // it with false, and only if their key text is not empty.
    if (stDBTree1->IsRootNode(node) || (!node->parent() && stDBTree1->topLevelItemCount() == 1)) {
        OpenTreeDataSet(true);
        return;
    }
    if (!stDBTree1->NodeKeyText(node).isEmpty())
        OpenTreeDataSet(false);
}

void TfrmComJbzl::statusTabChanged(int index)
{
    // Example: with 3 audit levels, 草稿 gives " and uFlag <>3", 审核 gives " and uFlag=3", and 全部
    // clears the filter.
    const int levels = m_rights.AuditLevelCount();
    if (index == 1)
        StatusFilter = QStringLiteral(" and uFlag <>") + QString::number(levels);
    else if (index == 2)
        StatusFilter = QStringLiteral(" and uFlag=") + QString::number(levels);
    else
        StatusFilter.clear();
    OpenDataSet();
}

// --- printing

GridPrinter TfrmComJbzl::MakePrinter() const
{
    // Each call builds a new printer from what the grid shows now; both 打印 and 预览 end in a
    // preview.
    GridPrinter printer(DBGrid1->ToGridTable(windowTitle()));
    printer.setPageHeader(windowTitle());
    printer.setHeaderFont(GridPrinter::font(QStringLiteral("宋体"), 12, true));
    printer.setPageFooter(QStringLiteral("第&[Page]页，共&[Pages]页"));
    printer.setFooterFont(GridPrinter::font(QStringLiteral("宋体"), 10));
    printer.setBodyFont(GridPrinter::font(QStringLiteral("宋体"), 9));
    return printer;
}

void TfrmComJbzl::Print()
{
    MakePrinter().preview(this);
}

void TfrmComJbzl::aPrintExecute()
{
    Print();
}

// --- export

QString TfrmComJbzl::saveFileName(const QString &filter)
{
    // Characters not allowed in file names become "_": a title "A/B:C" suggests the name A_B_C.
    static const QRegularExpression notInNames(QStringLiteral("[/\\\\:*?\"<>|]"));
    QFileDialog dialog(this);
    dialog.setObjectName(QStringLiteral("SaveDialog1"));
    dialog.setOption(QFileDialog::DontUseNativeDialog);
    // An existing file is replaced without asking.
    dialog.setOption(QFileDialog::DontConfirmOverwrite);
    dialog.setAcceptMode(QFileDialog::AcceptSave);
    dialog.setFileMode(QFileDialog::AnyFile);
    dialog.setNameFilter(filter);
    dialog.selectFile(QString(windowTitle()).replace(notInNames, QStringLiteral("_")));
    // A cancelled dialog gives an empty name, which ExportExcel2010 treats as stopping.
    if (ModalService::showModal(&dialog) != QDialog::Accepted || dialog.selectedFiles().isEmpty())
        return QString();
    return dialog.selectedFiles().first();
}

bool TfrmComJbzl::ExportExcel()
{
    return GridExport::exportToFile(this, DBGrid1->ToGridTable(windowTitle()), windowTitle());
}

bool TfrmComJbzl::ExportExcel2010()
{
    const GridTable table = DBGrid1->ToGridTable(windowTitle());
    // An empty grid gets a message, and no file dialog opens.
    if (table.rows.isEmpty()) {
        MessageService::instance().information(GridExport::noDataMessage());
        return false;
    }
    const QString chosen = saveFileName(GridExport::workbookFileType());
    if (chosen.isEmpty())
        return false;
    return GridExport::save(table,
                            GridExport::fileNameFor(chosen, GridExport::Format::Excel),
                            GridExport::Format::Excel);
}

bool TfrmComJbzl::ExportSqlText()
{
    MessageService &messages = MessageService::instance();
    // The checks run in order: the title must contain 资料, TableName must be set, and the grid's
    // dataset must be open and have rows. Each refusal informs the user and returns false.
    if (!windowTitle().contains(QStringLiteral("资料"))) {
        messages.information(QStringLiteral("只有基础资料才能导出为文本文件！"));
        return false;
    }
    if (TableName.isEmpty()) {
        messages.information(QStringLiteral("没有指定数据表的名称,数据不能导出为文本文件！"));
        return false;
    }
    DataSet *shown = DBGrid1->DataSet();
    if (!shown || !shown->Active() || shown->IsEmpty()) {
        messages.information(GridExport::noDataMessage());
        return false;
    }
    return SqlScriptExport::ExportToChosenFile(this, *m_data.Tmp, TableName, windowTitle());
}
