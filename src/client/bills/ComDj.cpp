// The bill window's components: actions and their keys, the toolbar, the
// title and header panels, the grid with its columns and footer, the
// barcode bar and the menus; the modal run and the window's close.
#include "client/bills/ComDj.h"

#include "client/bills/BillRules.h"
#include "client/bills/ProductLookup.h"
#include "client/data/DataModule.h"
#include "client/data/DataSource.h"
#include "client/data/FailureReport.h"
#include "client/ui/DBDateEdit.h"
#include "client/ui/DBEdit.h"
#include "client/ui/DBGridEh.h"
#include "client/ui/GridColumn.h"
#include "client/ui/LedgerAmount.h"
#include "client/ui/ModalForm.h"
#include "client/ui/ModalService.h"

#include <QAction>
#include <QApplication>
#include <QCloseEvent>
#include <QDialog>
#include <QFrame>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMdiSubWindow>
#include <QMenu>
#include <QToolBar>
#include <QToolButton>
#include <QVBoxLayout>

TfrmComDj::TfrmComDj(TData &data, TSystemFunctionRight &rights, QWidget *parent)
    : TFrmVxBase(parent)
    , m_data(data)
    , m_rights(rights)
{
    setObjectName(QStringLiteral("frmComDj"));
    // Closing does not free the window. The bill list owns it through a unique_ptr, and ShowModal
    // still uses it after the dialog closes.
    setAttribute(Qt::WA_DeleteOnClose, false);
    buildActions();
    buildLayout();
    buildMenus();
    // FDiscount is read again in FormCreate, so a change in the rights before the first show is
    // picked up.
    FDiscount = rights.UniformDiscount();
}

TfrmComDj::~TfrmComDj()
{
    removeWiring();
}

void TfrmComDj::connectAction(QAction *action, void (TfrmComDj::*handler)())
{
    // Every action runs through Handle, so failures go through ReportFailures and an AbortError
    // ends the handler quietly.
    connect(action, &QAction::triggered, this, [this, handler] {
        Handle([&] { (this->*handler)(); });
    });
}

void TfrmComDj::buildActions()
{
    // A plain QObject parents the actions as a group. Each action is also added to the window,
    // because a QAction's shortcut only works on a widget it has been added to.
    ActionList1 = new QObject(this);
    ActionList1->setObjectName(QStringLiteral("ActionList1"));
    const auto make = [this](const char *name,
                             const QString &caption,
                             const QString &button,
                             const QKeySequence &key) {
        auto *action = new QAction(caption, ActionList1);
        action->setObjectName(QString::fromLatin1(name));
        // The toolbar shows the short button label when one is given, otherwise the caption.
        action->setIconText(button.isEmpty() ? caption : button);
        if (!key.isEmpty())
            action->setShortcut(key);
        // WidgetWithChildrenShortcut confines each key to this window, so two open bill windows do
        // not compete for Ctrl+S and the other keys.
        action->setShortcutContext(Qt::WidgetWithChildrenShortcut);
        addAction(action);
        return action;
    };
    aPrior = make("aPrior", QStringLiteral("前单"), QString(), QKeySequence(Qt::CTRL | Qt::Key_Up));
    aNext = make("aNext", QStringLiteral("后单"), QString(), QKeySequence(Qt::CTRL | Qt::Key_Down));
    aFirst = make("aFirst",
                  QStringLiteral("第一张单(&F)"),
                  QString(),
                  QKeySequence(Qt::CTRL | Qt::Key_Home));
    aLast = make("aLast",
                 QStringLiteral("最后一张单(&L)"),
                 QString(),
                 QKeySequence(Qt::CTRL | Qt::Key_End));
    aNew = make("aNew",
                QStringLiteral("新增(&N)"),
                QStringLiteral("新增"),
                QKeySequence(Qt::CTRL | Qt::Key_N));
    aSave = make("aSave",
                 QStringLiteral("保存(&S)"),
                 QStringLiteral("保存"),
                 QKeySequence(Qt::CTRL | Qt::Key_S));
    aCancel = make("aCancel", QStringLiteral("取消(&C)"), QStringLiteral("取消"), QKeySequence());
    aDel = make("aDel",
                QStringLiteral("整单删除(&D)"),
                QStringLiteral("删除"),
                QKeySequence(Qt::CTRL | Qt::Key_D));
    aInsert = make("aInsert",
                   QStringLiteral("增加项目(&A)"),
                   QStringLiteral("增行"),
                   QKeySequence(Qt::Key_Insert));
    aDelete = make("aDelete",
                   QStringLiteral("删除项目(&E)"),
                   QStringLiteral("删行"),
                   QKeySequence(Qt::CTRL | Qt::Key_Delete));
    aAudit = make("aAudit", QStringLiteral("审核"), QString(), QKeySequence());
    aUnAudit = make("aUnAudit", QStringLiteral("反审"), QString(), QKeySequence());
    aModify = make("aModify", QStringLiteral("修改"), QString(), QKeySequence());
    aFormat = make("aFormat", QStringLiteral("格式"), QString(), QKeySequence());
    aRefer = make("aRefer", QStringLiteral("引入"), QString(), QKeySequence());
    aPrint = make("aPrint",
                  QStringLiteral("打印(&P)"),
                  QStringLiteral("打印"),
                  QKeySequence(Qt::CTRL | Qt::Key_P));
    aPreview = make("aPreview", QStringLiteral("预览"), QString(), QKeySequence());
    // Esc closes the window through leave. In the quick lookup the key is taken away from this
    // action by eventFilter.
    aExit = make("aExit", QStringLiteral("退出"), QString(), QKeySequence(Qt::Key_Escape));
    aCalendar = make("aCalendar",
                     QStringLiteral("万年历(&C)"),
                     QStringLiteral("万年历"),
                     QKeySequence());
    aCalculator = make("aCalculator",
                       QStringLiteral("计算器(&A)"),
                       QStringLiteral("计算器"),
                       QKeySequence(Qt::Key_F11));

    connectAction(aPrior, &TfrmComDj::aPriorExecute);
    connectAction(aNext, &TfrmComDj::aNextExecute);
    connectAction(aFirst, &TfrmComDj::aFirstExecute);
    connectAction(aLast, &TfrmComDj::aLastExecute);
    connectAction(aNew, &TfrmComDj::aNewExecute);
    connectAction(aSave, &TfrmComDj::aSaveExecute);
    connectAction(aCancel, &TfrmComDj::aCancelExecute);
    connectAction(aDel, &TfrmComDj::aDelExecute);
    connectAction(aInsert, &TfrmComDj::aInsertExecute);
    connectAction(aDelete, &TfrmComDj::aDeleteExecute);
    connectAction(aAudit, &TfrmComDj::aAuditExecute);
    connectAction(aUnAudit, &TfrmComDj::aUnAuditExecute);
    connectAction(aModify, &TfrmComDj::aModifyExecute);
    connectAction(aFormat, &TfrmComDj::aFormatExecute);
    connectAction(aRefer, &TfrmComDj::aReferExecute);
    connectAction(aPrint, &TfrmComDj::aPrintExecute);
    connectAction(aPreview, &TfrmComDj::aPreviewExecute);
    connectAction(aExit, &TfrmComDj::aExitExecute);
    connectAction(aCalendar, &TfrmComDj::aCalendarExecute);
    connectAction(aCalculator, &TfrmComDj::aCalculatorExecute);
}

void TfrmComDj::buildLayout()
{
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(2);

    ToolBar1 = new QToolBar(this);
    ToolBar1->setObjectName(QStringLiteral("ToolBar1"));
    ToolBar1->setToolButtonStyle(Qt::ToolButtonTextOnly);
    const auto button = [this](const char *name, QAction *action) {
        auto *tool = new QToolButton(ToolBar1);
        tool->setObjectName(QString::fromLatin1(name));
        tool->setDefaultAction(action);
        tool->setToolButtonStyle(Qt::ToolButtonTextOnly);
        ToolBar1->addWidget(tool);
        return tool;
    };
    btnPrior = button("btnPrior", aPrior);
    btnNext = button("btnNext", aNext);
    ToolBar1->addSeparator();
    btnNew = button("btnNew", aNew);
    btnSave = button("btnSave", aSave);
    btnCancel = button("btnCancel", aCancel);
    btnDel = button("btnDel", aDel);
    ToolBar1->addSeparator();
    btnInsert = button("btnInsert", aInsert);
    btnDelete = button("btnDelete", aDelete);
    ToolBar1->addSeparator();
    btnAudit = button("btnAudit", aAudit);
    btnUnAudit = button("btnUnAudit", aUnAudit);
    ToolBar1->addSeparator();
    btnFormat = button("btnFormat", aFormat);
    // 其他 has no action of its own. buildMenus attaches PopupOpt as its menu, and InstantPopup
    // opens that menu on a plain click.
    btnOther = new QToolButton(ToolBar1);
    btnOther->setObjectName(QStringLiteral("btnOther"));
    btnOther->setText(QStringLiteral("其他"));
    btnOther->setPopupMode(QToolButton::InstantPopup);
    ToolBar1->addWidget(btnOther);
    btnPrint = button("btnPrint", aPrint);
    ToolBar1->addSeparator();
    btnExit = button("btnExit", aExit);
    layout->addWidget(ToolBar1);

    // The title: the caption centred in purple, the date and number below it.
    pTitle = new QFrame(this);
    pTitle->setObjectName(QStringLiteral("pTitle"));
    auto *title = new QGridLayout(pTitle);
    title->setContentsMargins(8, 4, 8, 4);
    Label1 = new QLabel(pTitle);
    Label1->setObjectName(QStringLiteral("Label1"));
    Label1->setAlignment(Qt::AlignCenter);
    QFont titleFont = Label1->font();
    titleFont.setBold(true);
    titleFont.setPointSize(titleFont.pointSize() + 6);
    Label1->setFont(titleFont);
    Label1->setStyleSheet(QStringLiteral("color: purple;"));
    title->addWidget(Label1, 0, 0, 1, 5);
    lblBillDate = new QLabel(QStringLiteral("日期"), pTitle);
    lblBillDate->setObjectName(QStringLiteral("lblBillDate"));
    BillDate = new DBDateEdit(pTitle);
    BillDate->setObjectName(QStringLiteral("BillDate"));
    BillDate->SetDataField(QStringLiteral("RQ"));
    lblInvoNo = new QLabel(QStringLiteral("单号"), pTitle);
    lblInvoNo->setObjectName(QStringLiteral("lblInvoNo"));
    DBEditBillNo = new DBEdit(pTitle);
    DBEditBillNo->setObjectName(QStringLiteral("DBEditBillNo"));
    DBEditBillNo->SetDataField(QStringLiteral("DJBH"));
    title->addWidget(lblBillDate, 1, 0);
    title->addWidget(BillDate, 1, 1);
    title->setColumnStretch(2, 1);
    title->addWidget(lblInvoNo, 1, 3);
    title->addWidget(DBEditBillNo, 1, 4);
    layout->addWidget(pTitle);

    // The kind's header fields; the status caption sits at the right.
    Panel3 = new QFrame(this);
    Panel3->setObjectName(QStringLiteral("Panel3"));
    auto *header = new QGridLayout(Panel3);
    header->setContentsMargins(8, 2, 8, 2);
    pStatus = new QLabel(QStringLiteral("草稿"), Panel3);
    pStatus->setObjectName(QStringLiteral("pStatus"));
    QFont statusFont = pStatus->font();
    statusFont.setBold(true);
    statusFont.setPointSize(statusFont.pointSize() + 4);
    pStatus->setFont(statusFont);
    pStatus->setStyleSheet(QStringLiteral("color: red;"));
    // Placed at column 20 and spanning two rows, so header fields a kind adds in lower columns
    // stay to its left.
    header->addWidget(pStatus, 0, 20, 2, 1, Qt::AlignRight | Qt::AlignVCenter);
    layout->addWidget(Panel3);

    DBGrid1 = new TDBGridEh(this);
    DBGrid1->setObjectName(QStringLiteral("DBGrid1"));
    DBGrid1->SetAlwaysShowEditor(true);
    // Stretch 1 gives the grid all the extra height when the window grows.
    layout->addWidget(DBGrid1, 1);
    // This connection opens the item search only for the aBH column; the buttons of other columns,
    // such as the DJ ellipsis, are not handled here.
    connect(DBGrid1, &TDBGridEh::editButtonClicked, this, [this](int column) {
        const GridColumn *col = DBGrid1->Column(column);
        if (col && col->FieldName().compare(QLatin1String("aBH"), Qt::CaseInsensitive) == 0)
            Handle([this] { DBGrid1EditButtonClick(); });
    });
    // The second, drop-down button of aBH opens the quick lookup with empty text.
    connect(DBGrid1, &TDBGridEh::extraEditButtonClicked, this, [this](int column, int) {
        const GridColumn *col = DBGrid1->Column(column);
        if (col && col->FieldName().compare(QLatin1String("aBH"), Qt::CaseInsensitive) == 0)
            Handle([this] { DropDownLookup(QString()); });
    });
    connect(DBGrid1, &TDBGridEh::columnExited, this, [this](int column) {
        Handle([this, column] { DBGrid1ColExit(column); });
    });

    wwDBLKProductCode = new TProductLookup(this);
    wwDBLKProductCode->setObjectName(QStringLiteral("wwDBLKProductCode"));
    connect(wwDBLKProductCode, &TProductLookup::accepted, this, [this] {
        Handle([this] { AcceptLookup(); });
    });

    PanelBottom = new QFrame(this);
    PanelBottom->setObjectName(QStringLiteral("PanelBottom"));
    auto *bottom = new QHBoxLayout(PanelBottom);
    bottom->setContentsMargins(8, 2, 8, 2);
    auto *barcodeLabel = new QLabel(QStringLiteral("条形码："), PanelBottom);
    editBarcode = new QLineEdit(PanelBottom);
    editBarcode->setObjectName(QStringLiteral("editBarcode"));
    auto *numLabel = new QLabel(QStringLiteral("数量："), PanelBottom);
    editNum = new QLineEdit(QStringLiteral("1"), PanelBottom);
    editNum->setObjectName(QStringLiteral("editNum"));
    editNum->setMaximumWidth(80);
    bottom->addWidget(barcodeLabel);
    bottom->addWidget(editBarcode);
    bottom->addWidget(numLabel);
    bottom->addWidget(editNum);
    bottom->addStretch(1);
    layout->addWidget(PanelBottom);
    // Enter in the barcode box enters the item; in the quantity box it moves on.
    switchEnterAsTab(editBarcode, false);
    connect(editBarcode, &QLineEdit::returnPressed, this, [this] {
        Handle([this] { editBarcodeKeyDown(); });
    });

    // The navigator and the two report sources are not in the layout, and the navigator stays
    // hidden.
    DBNavigator1 = new QWidget(this);
    DBNavigator1->setObjectName(QStringLiteral("DBNavigator1"));
    DBNavigator1->hide();
    ppDBPipMaster = new DataSource(this);
    ppDBPipMaster->setObjectName(QStringLiteral("ppDBPipMaster"));
    ppDBPipDetail = new DataSource(this);
    ppDBPipDetail->setObjectName(QStringLiteral("ppDBPipDetail"));
}

void TfrmComDj::buildMenus()
{
    PopupMenu1 = new QMenu(this);
    PopupMenu1->setObjectName(QStringLiteral("PopupMenu1"));
    pmnInsert = PopupMenu1->addAction(QStringLiteral("增加明细(&A)"));
    pmnInsert->setObjectName(QStringLiteral("pmnInsert"));
    connect(pmnInsert, &QAction::triggered, aInsert, &QAction::trigger);
    pmnInsert1 = PopupMenu1->addAction(QStringLiteral("插入明细(&Z)"));
    pmnInsert1->setObjectName(QStringLiteral("pmnInsert1"));
    pmnInsert1->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_Z));
    pmnInsert1->setShortcutContext(Qt::WidgetWithChildrenShortcut);
    // Added to the grid too, so Ctrl+Z works there; WidgetWithChildrenShortcut keeps the key to
    // the grid and its editor.
    DBGrid1->addAction(pmnInsert1);
    connect(pmnInsert1, &QAction::triggered, this, [this] {
        Handle([this] { pmnInsert1Click(); });
    });
    pmnDelete = PopupMenu1->addAction(QStringLiteral("删除明细(&E)"));
    pmnDelete->setObjectName(QStringLiteral("pmnDelete"));
    // Ctrl+D is 整单删除 for the window but 删除明细 in the grid; the menu
    // shows the key and FormKeyDown gives it to the grid (two actions on one
    // key would silence both).
    pmnDelete->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_D));
    pmnDelete->setShortcutContext(Qt::WidgetShortcut);
    connect(pmnDelete, &QAction::triggered, aDelete, &QAction::trigger);
    PopupMenu1->addSeparator();
    pmnSave = PopupMenu1->addAction(QStringLiteral("保存到本地"));
    pmnSave->setObjectName(QStringLiteral("pmnSave"));
    connect(pmnSave, &QAction::triggered, this, [this] { Handle([this] { pmnSaveClick(); }); });
    pmnLoad = PopupMenu1->addAction(QStringLiteral("从本地加载数据"));
    pmnLoad->setObjectName(QStringLiteral("pmnLoad"));
    connect(pmnLoad, &QAction::triggered, this, [this] { Handle([this] { pmnLoadClick(); }); });
    DBGrid1->setContextMenuPolicy(Qt::CustomContextMenu);
    // PopupMenu1Popup runs before the menu appears, so it can adjust the items first.
    connect(DBGrid1, &QWidget::customContextMenuRequested, this, [this](const QPoint &pos) {
        PopupMenu1Popup();
        PopupMenu1->popup(DBGrid1->mapToGlobal(pos));
    });

    PopupOpt = new QMenu(this);
    PopupOpt->setObjectName(QStringLiteral("PopupOpt"));
    Menu_CopyBill = PopupOpt->addAction(QStringLiteral("复制单据"));
    Menu_CopyBill->setObjectName(QStringLiteral("Menu_CopyBill"));
    connect(Menu_CopyBill, &QAction::triggered, this, [this] {
        Handle([this] { Menu_CopyBillClick(); });
    });
    Menu_ExportExcel = PopupOpt->addAction(QStringLiteral("导出Excel"));
    Menu_ExportExcel->setObjectName(QStringLiteral("Menu_ExportExcel"));
    connect(Menu_ExportExcel, &QAction::triggered, this, [this] {
        Handle([this] { Menu_ExportExcelClick(); });
    });
    Menu_cds = PopupOpt->addAction(QStringLiteral("导入cds文件"));
    Menu_cds->setObjectName(QStringLiteral("Menu_cds"));
    connect(Menu_cds, &QAction::triggered, this, [this] { Handle([this] { Menu_cdsClick(); }); });
    N_Refer = PopupOpt->addSeparator();
    N_Refer->setObjectName(QStringLiteral("N_Refer"));
    Menu_Refer = PopupOpt->addAction(QStringLiteral("选择单据"));
    Menu_Refer->setObjectName(QStringLiteral("Menu_Refer"));
    // 选择单据 triggers aRefer, so it shares that action's handler.
    connect(Menu_Refer, &QAction::triggered, aRefer, &QAction::trigger);
    btnOther->setMenu(PopupOpt);
}

// --- creation

void TfrmComDj::FormCreate()
{
    // A window without an icon borrows the active window's icon at first show; nothing changes if
    // no window is active.
    if (windowIcon().isNull() && QApplication::activeWindow())
        setWindowIcon(QApplication::activeWindow()->windowIcon());
    // Columns are set up at first show, after the constructors of subclasses have run.
    setUpColumns();
    // Only the title's number can be typed over; other number boxes show it.
    const auto edits = findChildren<DBEdit *>();
    for (DBEdit *edit : edits) {
        if (edit != DBEditBillNo
            && edit->DataField().compare(QLatin1String("DJBH"), Qt::CaseInsensitive) == 0)
            edit->SetReadOnly(true);
    }
    FDiscount = m_rights.UniformDiscount();
}

void TfrmComDj::setUpColumns()
{
    // Matched case-insensitively against each column's field name; matching columns become
    // read-only.
    static const QStringList readOnly{QStringLiteral("HH"),
                                      QStringLiteral("aPM"),
                                      QStringLiteral("aGG"),
                                      QStringLiteral("aDW")};
    for (int i = 0; i < DBGrid1->ColumnCount(); ++i) {
        GridColumn *column = DBGrid1->Column(i);
        const QString field = column->FieldName();
        if (readOnly.contains(field, Qt::CaseInsensitive))
            column->SetReadOnly(true);
        // aBH always shows its edit button. Kinds with a quick lookup also get a drop-down button,
        // added only while the column has fewer than two buttons, so it is never added twice.
        if (field.compare(QLatin1String("aBH"), Qt::CaseInsensitive) == 0) {
            column->SetAlwaysShowEditButton(true);
            // The ellipsis is set only when the column has no button style yet, so a style chosen
            // earlier stays.
            if (column->ButtonStyle() == EditButtonStyle::None)
                column->SetButtonStyle(EditButtonStyle::Ellipsis);
            if (BillRules::HasQuickLookupButton(objectName()) && column->EditButtons().size() < 2)
                column->AddEditButton(EditButtonStyle::DropDown);
        }
        if (field.compare(QLatin1String("DJ"), Qt::CaseInsensitive) == 0)
            column->SetButtonStyle(EditButtonStyle::Ellipsis);
        column->SetTitleAlignment(Qt::AlignCenter);
        // Every field whose name contains JE gets a summed footer in #,0.00 format; for example,
        // lines of 1000 and 234.5 show 1,234.50.
        if (field.contains(QLatin1String("JE"), Qt::CaseInsensitive)) {
            column->SetFooterValueType(FooterValueType::Sum);
            column->SetFooterDisplayFormat(QStringLiteral("#,0.00"));
        }
    }
    // Runs after the loop, so column 0's footer becomes the text 合计 even when column 0 is a JE
    // column.
    if (DBGrid1->ColumnCount() > 0) {
        DBGrid1->Column(0)->SetFooterValueType(FooterValueType::StaticText);
        DBGrid1->Column(0)->SetFooterText(QStringLiteral("合计"));
    }
    // The footer is shown whether or not any JE column exists.
    DBGrid1->SetShowFooter(true);
    DBGrid1->SetOnDrawColumnCell(
        [this](QPainter &painter, const QRect &rect, int row, GridColumn *column, bool selected) {
            return DBGrid1DrawColumnCell(painter, rect, row, column, selected);
        });
    // 15724519 as the desktop stores colours: blue, green, red.
    DBGrid1->SetFooterColor(QColor(231, 239, 239));
}

bool TfrmComDj::DBGrid1DrawColumnCell(
    QPainter &painter, const QRect &rect, int row, GridColumn *column, bool selected)
{
    Q_UNUSED(row);
    Q_UNUSED(selected);
    // Amounts are written as in a paper ledger, one digit per ruled slot.
    const Field *field = column ? column->GetField() : nullptr;
    // Uses the same JE test as the footer, and also requires a numeric field. Other cells return
    // false; numeric JE cells are drawn with DrawLedgerAmount and return true.
    if (!field || !field->IsNumeric()
        || !column->FieldName().contains(QLatin1String("JE"), Qt::CaseInsensitive))
        return false;
    DrawLedgerAmount(painter, rect, field->Value(), DBGrid1->font());
    return true;
}

// --- sources and context

void TfrmComDj::SetHeaderSource(DataSource *source)
{
    // Kept only here; HeaderSet returns null until a source has been set.
    m_headerSource = source;
}

void TfrmComDj::SetDetailSource(DataSource *source)
{
    // The detail source is the grid's own, so DetailSet and DetailSource always read the grid.
    DBGrid1->SetDataSource(source);
}

DataSource *TfrmComDj::DetailSource() const
{
    return DBGrid1->DataSource();
}

DataSet *TfrmComDj::HeaderSet() const
{
    return m_headerSource ? m_headerSource->DataSet() : nullptr;
}

DataSet *TfrmComDj::DetailSet() const
{
    return DBGrid1->DataSet();
}

TBillContext TfrmComDj::Context() const
{
    TBillContext context;
    context.Config = *this;
    context.WindowName = objectName();
    context.Caption = windowTitle();
    context.BillKind = m_billKind;
    // Header and Lines are the datasets current at the time of the call; a context taken before
    // the sources are set holds nulls.
    context.Header = HeaderSet();
    context.Lines = DetailSet();
    return context;
}

void TfrmComDj::SetBillKind(const QString &kind)
{
    m_billKind = kind;
}

bool TfrmComDj::Handle(const std::function<void()> &work)
{
    // An AbortError, even one that comes out of ReportFailures, ends the work quietly with false.
    // Otherwise the result is whatever ReportFailures returns.
    try {
        return ReportFailures(work);
    } catch (const AbortError &) {
        return false;
    }
}

// --- showing and closing

void TfrmComDj::showEvent(QShowEvent *event)
{
    TFrmVxBase::showEvent(event);
    // Once m_shown is set, later show events return right after the base handling.
    if (m_shown)
        return;
    m_shown = true;
    // FormCreate runs once, at first show rather than in the constructor. By then the subclass
    // constructor and the caller (for example LoadEditForm setting FMode) have finished.
    if (!m_created) {
        m_created = true;
        FormCreate();
    }
    Handle([this] { FormShow(); });
}

void TfrmComDj::closeEvent(QCloseEvent *event)
{
    // Once m_closed is set, close events are accepted without asking again.
    if (m_closed) {
        event->accept();
        return;
    }
    bool mayClose = true;
    // A failure or abort inside FormCloseQuery counts as a refusal, so the window stays open.
    if (!Handle([&] { mayClose = FormCloseQuery(); }))
        mayClose = false;
    if (!mayClose) {
        event->ignore();
        return;
    }
    FormClose();
    event->accept();
}

int TfrmComDj::ShowModal()
{
    // The window is hosted in a dialog of at least 800×560, larger where the window already is;
    // for example, a 1024×500 window gets 1024×560.
    WindowHostDialog host(this, size().expandedTo(QSize(800, 560)));
    m_modalHost = &host;
    // Closing the dialog asks the window first, as closing the window does.
    host.installEventFilter(this);
    show();
    // Blocks until the dialog ends; m_modalHost points at the local host only for the length of
    // this call.
    const int result = ModalService::showModal(&host);
    host.removeEventFilter(this);
    m_modalHost = nullptr;
    // Unless m_closed is already set, FormClose still runs once here, however the dialog ended.
    if (!m_closed)
        FormClose();
    return result;
}

void TfrmComDj::leave()
{
    // In a modal run the dialog is closed, which passes through eventFilter's close query.
    // Otherwise the MDI frame is closed, or the window itself when there is no frame.
    if (m_modalHost) {
        m_modalHost->close();
        return;
    }
    if (auto *frame = qobject_cast<QMdiSubWindow *>(parentWidget()))
        frame->close();
    else
        close();
}

bool TfrmComDj::eventFilter(QObject *watched, QEvent *event)
{
    // The dialog's close runs the same query as closeEvent. A refusal consumes the event and the
    // dialog stays open; otherwise FormClose runs and the event continues, so the dialog closes.
    if (watched == m_modalHost && event->type() == QEvent::Close && !m_closed) {
        bool mayClose = true;
        if (!Handle([&] { mayClose = FormCloseQuery(); }))
            mayClose = false;
        if (!mayClose) {
            event->ignore();
            return true;
        }
        FormClose();
        return false;
    }
    // The window previews the keys of its controls: each control a key
    // passes through, until one takes it.
    // (Dialogs the window opens have keys of their own.)
    if (event->type() == QEvent::KeyPress && watched->isWidgetType() && !m_closed
        && isAncestorOf(static_cast<QWidget *>(watched))
        && static_cast<QWidget *>(watched)->window() == window()) {
        bool consumed = false;
        // m_keyTarget tells FormKeyDown which control the key passed through, and is cleared as
        // soon as it returns.
        m_keyTarget = static_cast<QWidget *>(watched);
        Handle([&] { consumed = FormKeyDown(static_cast<QKeyEvent *>(event)); });
        m_keyTarget = nullptr;
        // A key that FormKeyDown takes stops here; any other key continues to the control.
        if (consumed)
            return true;
    }
    // In the grid Ctrl+D stays a key for FormKeyDown rather than 整单删除.
    if (event->type() == QEvent::ShortcutOverride && watched->isWidgetType() && !m_closed
        && (watched == DBGrid1 || DBGrid1->isAncestorOf(static_cast<QWidget *>(watched)))
        && static_cast<QKeyEvent *>(event)->keyCombination() == (Qt::CTRL | Qt::Key_D)) {
        // Accepting ShortcutOverride makes Qt deliver Ctrl+D as a key press, instead of firing the
        // window's 整单删除 shortcut.
        event->accept();
        return true;
    }
    // Esc in the quick lookup closes the lookup, not the window.
    if (event->type() == QEvent::ShortcutOverride && watched == wwDBLKProductCode
        && static_cast<QKeyEvent *>(event)->key() == Qt::Key_Escape) {
        // The same applies to Esc in the lookup: the window's 退出 shortcut does not fire.
        event->accept();
        return true;
    }
    // Every focus-out inside the window reports the widget that was left to DBEditExit, and the
    // event still goes on to the base filter.
    if (event->type() == QEvent::FocusOut && watched->isWidgetType()
        && isAncestorOf(static_cast<QWidget *>(watched)))
        DBEditExit(static_cast<QWidget *>(watched));
    return TFrmVxBase::eventFilter(watched, event);
}

void TfrmComDj::resizeEvent(QResizeEvent *event)
{
    TFrmVxBase::resizeEvent(event);
    FormResize();
}

void TfrmComDj::FormResize()
{
    // An open quick lookup is hidden, not moved, whenever the window is resized.
    if (wwDBLKProductCode && wwDBLKProductCode->isVisible())
        wwDBLKProductCode->hideLookup();
}

void TfrmComDj::aExitExecute()
{
    // Esc and 退出 both close through leave, so a modal run closes its dialog and an MDI window
    // closes its frame.
    leave();
}
