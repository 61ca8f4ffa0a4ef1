/*
 * Provides a base window for tree-shaped master data: a toolbar, a tree on the left, and a list
 * page and a detail page on the right, all bound to dsMast. Subclasses fill in KeyField,
 * NameField, ParentField, ParentNameField, TableName, ClashSQL, RootKey and ReferenceKind.
 * SetUpDataSet must run once a dataset is attached, because its hooks do the work. Before an edit
 * or delete they record the key; after an insert they fill in the new record; before a post they
 * check required fields and key clashes; after a post they apply the cached change to the server
 * and return to editing if it is refused. TSearchModalFrm is the tree picker used to choose a
 * parent; it refuses the record itself and its descendants.
 */
#include "client/masterdata/TreeModelFrm.h"

#include "client/data/DataModule.h"
#include "client/data/DataSource.h"
#include "client/data/FailureReport.h"
#include "client/data/MessageService.h"
#include "client/data/ReferenceCheck.h"
#include "client/masterdata/SqlScriptExport.h"
#include "client/ui/DBCheckBox.h"
#include "client/ui/DBEdit.h"
#include "client/ui/DBGridEh.h"
#include "client/ui/DBTreeView.h"
#include "client/ui/GridColumn.h"
#include "client/ui/GridExport.h"
#include "client/ui/GridPrinter.h"
#include "client/ui/ModalService.h"

#include <QAction>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMdiSubWindow>
#include <QMenu>
#include <QPushButton>
#include <QSplitter>
#include <QTabWidget>
#include <QToolBar>
#include <QToolButton>
#include <QVBoxLayout>

namespace {

MessageService &messages()
{
    return MessageService::instance();
}

// No is the default button, and only an explicit Yes returns true.
bool askYesNo(const QString &text, const QString &caption)
{
    return messages().question(text,
                               caption,
                               {MessageService::Button::Yes, MessageService::Button::No},
                               MessageService::Button::No)
           == MessageService::Button::Yes;
}

} // namespace

TTreeModelFrm::TTreeModelFrm(TData &data, QWidget *parent)
    : TFrmVxBase(parent)
    , m_data(data)
{
    dsMast = new DataSource(this);

    ToolBar = new QToolBar(this);
    ToolBar->setToolButtonStyle(Qt::ToolButtonTextUnderIcon);
    // Every action is added to the window, with shortcuts scoped to the window and its children.
    // That is how 前条 works by Ctrl+Up even though it is not on the toolbar.
    auto action = [this](const QString &caption, const QKeySequence &key = QKeySequence()) {
        auto *a = new QAction(caption, this);
        if (!key.isEmpty()) {
            a->setShortcut(key);
            a->setShortcutContext(Qt::WidgetWithChildrenShortcut);
        }
        addAction(a);
        return a;
    };
    acModify = action(QStringLiteral("编辑"));
    acInsert = action(QStringLiteral("新增"), QKeySequence(Qt::CTRL | Qt::Key_N));
    acInsert->setIconText(QStringLiteral("增加"));
    acSave = action(QStringLiteral("保存"), QKeySequence(Qt::CTRL | Qt::Key_S));
    asCancelDS = action(QStringLiteral("取消"));
    acDelete = action(QStringLiteral("删除"), QKeySequence(Qt::CTRL | Qt::Key_D));
    acSearch = action(QStringLiteral("查找"));
    acAll = action(QStringLiteral("过滤"));
    acPrint = action(QStringLiteral("打印"), QKeySequence(Qt::CTRL | Qt::Key_P));
    // The two export actions get no shortcut and are not added to the window; they are reached
    // only through the 数据导出 menu.
    acExportExcel = new QAction(QStringLiteral("导出为Excel"), this);
    acExportSql = new QAction(QStringLiteral("导出为SQL文本"), this);
    acExportSql->setVisible(false);
    // 选中 stays hidden until SetSelectMode turns on select mode.
    aSelectExit = action(QStringLiteral("选中"));
    aSelectExit->setVisible(false);
    acReturn = action(QStringLiteral("返回"), QKeySequence(Qt::Key_Escape));
    acPrior = action(QStringLiteral("前条"), QKeySequence(Qt::CTRL | Qt::Key_Up));

    mnuExport = new QMenu(this);
    mnuExport->addAction(acExportExcel);
    mnuExport->addAction(acExportSql);
    btnExport = new QToolButton(this);
    btnExport->setText(QStringLiteral("数据导出"));
    btnExport->setMenu(mnuExport);
    btnExport->setPopupMode(QToolButton::InstantPopup);
    btnExport->setToolButtonStyle(Qt::ToolButtonTextUnderIcon);

    ToolBar->addAction(acModify);
    ToolBar->addSeparator();
    ToolBar->addAction(acInsert);
    ToolBar->addAction(acSave);
    ToolBar->addAction(asCancelDS);
    ToolBar->addAction(acDelete);
    ToolBar->addSeparator();
    ToolBar->addAction(acSearch);
    ToolBar->addAction(acAll);
    ToolBar->addAction(acPrint);
    ToolBar->addSeparator();
    ToolBar->addWidget(btnExport);
    ToolBar->addAction(aSelectExit);
    ToolBar->addSeparator();
    ToolBar->addAction(acReturn);

    stDBTree1 = new DBTreeView(this);
    stDBTree1->SetDataSource(dsMast);
    RzPageTree = new QTabWidget(this);
    TabSheetLB = new QWidget;
    TabSheetZL = new QWidget;
    RzPageTree->addTab(TabSheetLB, QStringLiteral("列表"));
    RzPageTree->addTab(TabSheetZL, QStringLiteral("详细资料"));
    DBGrid1 = new TDBGridEh(TabSheetLB);
    DBGrid1->SetDataSource(dsMast);
    DBGrid1->SetReadOnly(true);
    DBGrid1->SetRowSelect(true);
    DBGrid1->SetSortOnTitleClick(true);
    DBGrid1->SetShowFooter(false);
    auto *listLayout = new QVBoxLayout(TabSheetLB);
    listLayout->setContentsMargins(0, 0, 0, 0);
    listLayout->addWidget(DBGrid1);

    auto *splitter = new QSplitter(Qt::Horizontal, this);
    splitter->addWidget(stDBTree1);
    splitter->addWidget(RzPageTree);
    splitter->setStretchFactor(1, 1);
    splitter->setSizes({220, 600});
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(ToolBar);
    layout->addWidget(splitter, 1);

    connect(acModify, &QAction::triggered, this, [this] { ReportFailures([this] { Modify(); }); });
    connect(acInsert, &QAction::triggered, this, [this] {
        ReportFailures([this] { InsertRecord(); });
    });
    connect(acSave, &QAction::triggered, this, [this] { ReportFailures([this] { Save(); }); });
    connect(asCancelDS, &QAction::triggered, this, [this] {
        ReportFailures([this] { CancelEdit(); });
    });
    connect(acDelete, &QAction::triggered, this, [this] {
        ReportFailures([this] { DeleteRecord(); });
    });
    connect(acSearch, &QAction::triggered, this, [this] { ReportFailures([this] { Search(); }); });
    connect(acAll, &QAction::triggered, this, [this] { ReportFailures([this] { FilterRows(); }); });
    connect(acPrint, &QAction::triggered, this, [this] { ReportFailures([this] { Print(); }); });
    connect(acExportExcel, &QAction::triggered, this, [this] {
        ReportFailures([this] { ExportExcel(); });
    });
    connect(acExportSql, &QAction::triggered, this, [this] {
        ReportFailures([this] { ExportSqlText(); });
    });
    connect(aSelectExit, &QAction::triggered, this, [this] {
        ReportFailures([this] { SelectExit(); });
    });
    connect(acReturn, &QAction::triggered, this, [this] { ReportFailures([this] { Return(); }); });
    connect(acPrior, &QAction::triggered, this, [this] {
        ReportFailures([this] { PriorRecord(); });
    });
    // Activating a grid row picks it in select mode and opens the detail page otherwise.
    connect(DBGrid1, &TDBGridEh::rowActivated, this, [this] {
        ReportFailures([this] { SelectMode ? SelectExit() : Modify(); });
    });
    connect(stDBTree1, &DBTreeView::nodeSelected, this, [this](QTreeWidgetItem *node) {
        LocateGridRecord(node);
    });
    // The toolbar is refreshed on every state change and data change of the master dataset; a
    // record change goes to TreeDataSetChanged.
    connect(dsMast, &DataSource::stateChanged, this, &TTreeModelFrm::UpdateToolbar);
    connect(dsMast, &DataSource::dataChanged, this, [this] { UpdateToolbar(); });
    connect(dsMast, &DataSource::recordChanged, this, [this] { TreeDataSetChanged(); });
}

TTreeModelFrm::~TTreeModelFrm() = default;

DataSet *TTreeModelFrm::MastDataSet() const
{
    return dsMast->DataSet();
}

bool TTreeModelFrm::IsEditing() const
{
    DataSet *ds = MastDataSet();
    // True only in Edit or Insert state. A window without a dataset counts as not editing.
    return ds && (ds->State() == DataSetState::Edit || ds->State() == DataSetState::Insert);
}

void TTreeModelFrm::SetSelectMode(bool selectMode)
{
    // Select mode also renames 返回 to 取消退出, and the grid's row activation then calls SelectExit.
    SelectMode = selectMode;
    aSelectExit->setVisible(selectMode);
    if (selectMode) {
        aSelectExit->setText(QStringLiteral("选中退出"));
        acReturn->setText(QStringLiteral("取消退出"));
    } else {
        aSelectExit->setText(QStringLiteral("选中"));
        acReturn->setText(QStringLiteral("返回"));
    }
}

void TTreeModelFrm::SetUpDataSet()
{
    // The hooks are placed on the dataset currently attached to dsMast, which must not be null; a
    // dataset attached later gets none of them.
    DataSet *ds = MastDataSet();
    DataSetEvents &ev = ds->Events();
    // A new record has no key to restore, and in the clash check any existing row counts against
    // it.
    ev.BeforeInsert = [this](DataSet &) { m_rememberedKey.clear(); };
    ev.AfterInsert = [this](DataSet &) {
        // Inside InsertRecord the hook does nothing, because InsertRecord fills the record itself
        // using the tree node it read before Append.
        if (m_inInsert)
            return;
        InitNewRecord(stDBTree1->currentItem());
    };
    // The key from before the change lets the clash check accept a record keeping its own key, and
    // lets afterPost put the key back after a refusal.
    ev.BeforeEdit = [this](DataSet &d) { m_rememberedKey = d.FieldByName(KeyField)->AsString(); };
    ev.BeforeDelete = [this](DataSet &d) { m_rememberedKey = d.FieldByName(KeyField)->AsString(); };
    ev.BeforePost = [this](DataSet &) { CheckBeforePost(); };
    ev.AfterPost = [this](DataSet &) { afterPost(); };
    // A handler already set by a subclass is kept; only a missing one is taken from the shared
    // "Dq" dataset.
    if (!ev.OnReconcileError) {
        // Refused records go to the update-error dialog as those of the
        // shared datasets do.
        if (DataSet *shared = m_data.dataSet(QStringLiteral("Dq")))
            ev.OnReconcileError = shared->Events().OnReconcileError;
    }
}

void TTreeModelFrm::showEvent(QShowEvent *event)
{
    TFrmVxBase::showEvent(event);
    // The setup below runs only on the first show; later shows only pass through to the base.
    if (m_shown)
        return;
    m_shown = true;
    RzPageTree->setCurrentWidget(TabSheetLB);
    DataSet *ds = MastDataSet();
    // A failure to open is handed to ReportFailures rather than leaving showEvent.
    if (ds && !ds->Active())
        ReportFailures([ds] { ds->Open(); });
    stDBTree1->FullExpand();
    stDBTree1->setFocus();
    for (int i = 0; i < DBGrid1->ColumnCount(); ++i) {
        DBGrid1->Column(i)->SetTitleAlignment(Qt::AlignCenter);
        DBGrid1->Column(i)->SetTitleButton(true);
    }
    stDBTree1->scrollToTop();
    UpdateToolbar();
}

void TTreeModelFrm::UpdateToolbar()
{
    const bool editing = IsEditing();
    // Save and Cancel are enabled only while editing, and the other actions only when not editing,
    // so a pending record must be saved or cancelled first.
    acSave->setEnabled(editing);
    asCancelDS->setEnabled(editing);
    for (QAction *a : {acInsert, acDelete, acPrint, acModify, acSearch, acAll})
        a->setEnabled(!editing);
    btnExport->setEnabled(!editing);
}

// The base does nothing when a tree node is selected; a subclass that wants the grid to follow the
// tree overrides this.
void TTreeModelFrm::LocateGridRecord(QTreeWidgetItem *) {}

void TTreeModelFrm::Modify()
{
    // Switching to the detail page does not put the dataset into Edit.
    RzPageTree->setCurrentWidget(TabSheetZL);
}

void TTreeModelFrm::InsertRecord()
{
    DataSet *ds = MastDataSet();
    // Inserting while already editing is ignored, so an unsaved record is never replaced.
    if (!ds || !ds->Active() || IsEditing())
        return;
    RzPageTree->setCurrentWidget(TabSheetZL);
    QTreeWidgetItem *node = stDBTree1->currentItem();
    // The flag is cleared on both paths, and the exception is rethrown so ReportFailures sees it;
    // otherwise every later insert would skip its initialisation.
    m_inInsert = true;
    try {
        ds->Append();
    } catch (...) {
        m_inInsert = false;
        throw;
    }
    m_inInsert = false;
    InitNewRecord(node);
    UpdateToolbar();
}

QVariant TTreeModelFrm::NewKey()
{
    // The next key is the largest key plus one, or 1 when the table is empty: a largest key of 7
    // gives 8.
    return LookupValue(m_data,
                       QStringLiteral("select iif(isnull(max(%1)), 1, max(%1)+1) from ").arg(KeyField)
                           + TableName);
}

void TTreeModelFrm::InitNewRecord(QTreeWidgetItem *parentNode)
{
    DataSet *ds = MastDataSet();
    // A new record always starts as in use.
    if (Field *zt = ds->FindField(QStringLiteral("ZT")))
        zt->SetAsBoolean(false);
    // With no current node, the parent fields are left untouched.
    if (parentNode) {
        const QString key = stDBTree1->NodeKeyText(parentNode);
        // The root node gives parent 0 and an empty parent name. Any other node gives its key and
        // its text.
        if (stDBTree1->IsRootNode(parentNode)) {
            // Under the root: a top-level record without a parent.
            ds->FieldByName(ParentField)->SetAsInteger(0);
            ds->FieldByName(ParentNameField)->SetAsString(QString());
        } else {
            ds->FieldByName(ParentField)->SetAsString(key);
            ds->FieldByName(ParentNameField)->SetAsString(parentNode->text(0));
        }
    }
    // The name box gets the focus before the key is filled in, and the key is the last field set.
    focusBox(NameBox);
    ds->FieldByName(KeyField)->SetValue(NewKey());
}

void TTreeModelFrm::focusBox(QWidget *box)
{
    // A null box is ignored. The box is enabled in any case, but takes the focus only while the
    // window is visible.
    if (!box)
        return;
    box->setEnabled(true);
    if (isVisible())
        box->setFocus();
}

bool TTreeModelFrm::CheckFilled(const QString &value, const QString &label)
{
    // A value made only of spaces counts as empty.
    if (!value.trimmed().isEmpty())
        return true;
    messages().warning(QStringLiteral("字段 [%1] 不能为空！").arg(label));
    return false;
}

void TTreeModelFrm::CheckBeforePost()
{
    DataSet *ds = MastDataSet();
    const QList<QPair<QString, QWidget *>> required = {{KeyField, KeyBox}, {NameField, NameBox}};
    // Key and name are checked in that order. The first empty one gets the focus, and Abort stops
    // the post.
    for (const auto &[name, box] : required) {
        Field *f = ds->FieldByName(name);
        if (!CheckFilled(f->AsString(), f->DisplayLabel())) {
            focusBox(box);
            Abort();
        }
    }
    if (ClashSQL.isEmpty())
        return;
    const QString key = ds->FieldByName(KeyField)->AsString();
    bool clash = false;
    // ClashSQL is followed by the key. Any returned row whose first column differs from the
    // remembered key is a clash: if record 5 is changed to 7 and another row has 7, the result "7"
    // is not "5", so the save is refused. If the query cannot be run, no clash is reported.
    if (m_data.OpenSQL(m_data.Tmpl, ClashSQL + key + QStringLiteral(" "), true)) {
        for (m_data.Tmpl->First(); !m_data.Tmpl->Eof(); m_data.Tmpl->Next())
            if (m_data.Tmpl->Fields().at(0)->AsString() != m_rememberedKey)
                clash = true;
        m_data.Tmpl->Close();
    }
    if (clash) {
        messages().warning(ClashMessage);
        focusBox(KeyBox);
        Abort();
    }
}

void TTreeModelFrm::afterPost()
{
    DataSet *ds = MastDataSet();
    // The flag is reset on every post, so it only describes the latest apply.
    m_applyFailed = false;
    if (ds->ChangeCount() == 0)
        return;
    // ApplyUpdates(-1) returning a count above zero means some changes were refused.
    if (ds->ApplyUpdates(-1) > 0) {
        // The server refused it: back into editing with the key it had.
        m_applyFailed = true;
        ds->Edit();
        // Only an edit has a remembered key, so after a refused insert the key field keeps
        // whatever it held.
        if (!m_rememberedKey.isEmpty())
            ds->FieldByName(KeyField)->SetAsString(m_rememberedKey);
        focusBox(KeyBox);
    }
}

bool TTreeModelFrm::Save()
{
    DataSet *ds = MastDataSet();
    if (!ds || !ds->Active())
        return false;
    // A stopped post returns false without a message, a data error is shown, and a refused apply
    // leaves the record in editing and returns false.
    if (IsEditing()) {
        try {
            ds->Post();
        } catch (const AbortError &) {
            return false;
        } catch (const DataError &e) {
            messages().error(e.message());
            return false;
        }
        if (m_applyFailed)
            return false;
    }
    // Changes still cached after the post are applied again. If they are refused, they are dropped
    // and the save fails.
    if (ds->ChangeCount() > 0 && ds->ApplyUpdates(-1) > 0) {
        ds->CancelUpdates();
        UpdateToolbar();
        return false;
    }
    UpdateToolbar();
    return true;
}

void TTreeModelFrm::CancelEdit()
{
    DataSet *ds = MastDataSet();
    if (!ds || !ds->Active())
        return;
    if (IsEditing())
        ds->Cancel();
    // Cached changes that were already posted are dropped too, not only the record being edited.
    ds->CancelUpdates();
    m_applyFailed = false;
    UpdateToolbar();
}

bool TTreeModelFrm::CheckBeforeDelete()
{
    DataSet *ds = MastDataSet();
    const QString key = ds->FieldByName(KeyField)->AsString();
    // An empty RootKey turns this check off, and so does an empty ReferenceKind for the reference
    // check.
    if (!RootKey.isEmpty() && key == RootKey) {
        messages().warning(QStringLiteral("根节点不能删除！"));
        return false;
    }
    if (!ReferenceKind.isEmpty() && CheckReferences(m_data, ReferenceKind, key))
        return false;
    return true;
}

bool TTreeModelFrm::DeleteRecord()
{
    DataSet *ds = MastDataSet();
    if (!ds || !ds->Active() || IsEditing())
        return false;
    // A check that aborts counts as a refusal. On an empty dataset the checks are skipped, and the
    // empty test below returns false.
    try {
        if (!ds->IsEmpty() && !CheckBeforeDelete())
            return false;
    } catch (const AbortError &) {
        return false;
    }
    QTreeWidgetItem *node = stDBTree1->currentItem();
    // There must be a current node; the root node and any node with children are never deleted.
    if (!node || stDBTree1->IsRootNode(node))
        return false;
    if (node->childCount() > 0) {
        messages().error(QStringLiteral("存在子节点，不能删除！"), QStringLiteral("删除出错"));
        return false;
    }
    if (ds->IsEmpty())
        return false;
    if (!askYesNo(QStringLiteral("确定要删除吗?"), QStringLiteral("资料删除")))
        return false;
    ds->Delete();
    afterDelete();
    // The result is true only when afterDelete left nothing cached, that is, when the server
    // accepted the delete.
    return ds->ChangeCount() == 0;
}

void TTreeModelFrm::afterDelete()
{
    DataSet *ds = MastDataSet();
    // A refused delete is dropped from the cache instead of staying pending.
    if (ds->ChangeCount() > 0 && ds->ApplyUpdates(-1) > 0)
        ds->CancelUpdates();
    UpdateToolbar();
}

void TTreeModelFrm::SetFindDialog(GridDialog dialog)
{
    GridDialogs::SetFindDialog(std::move(dialog));
}

void TTreeModelFrm::SetFilterDialog(GridDialog dialog)
{
    GridDialogs::SetFilterDialog(std::move(dialog));
}

void TTreeModelFrm::Search()
{
    DataSet *ds = MastDataSet();
    // Nothing happens unless a find dialog has been registered through SetFindDialog; FilterRows
    // treats the filter dialog the same way.
    if (ds && ds->Active() && GridDialogs::FindDialog())
        GridDialogs::FindDialog()(this, DBGrid1);
}

void TTreeModelFrm::FilterRows()
{
    DataSet *ds = MastDataSet();
    if (ds && ds->Active() && GridDialogs::FilterDialog())
        GridDialogs::FilterDialog()(this, DBGrid1);
}

void TTreeModelFrm::Print()
{
    // Prints a preview of the grid's current rows, titled with the window caption.
    GridPrinter printer(DBGrid1->ToGridTable(windowTitle()));
    printer.preview(this);
}

void TTreeModelFrm::ExportExcel()
{
    GridExport::exportToFile(this, DBGrid1->ToGridTable(windowTitle()), windowTitle());
}

bool TTreeModelFrm::ExportSqlTextCheck()
{
    // The export needs both a table name and at least one loaded row, and warns about whichever is
    // missing.
    if (TableName.isEmpty()) {
        messages().warning(QStringLiteral("没有指定数据表的名称,数据不能导出为文本文件！"));
        return false;
    }
    DataSet *ds = MastDataSet();
    if (!ds || !ds->Active() || ds->IsEmpty()) {
        messages().warning(GridExport::noDataMessage());
        return false;
    }
    return true;
}

bool TTreeModelFrm::ExportSqlText()
{
    if (!ExportSqlTextCheck())
        return false;
    // The script is written through the data module's Tmp dataset for TableName.
    return SqlScriptExport::ExportToChosenFile(this, *m_data.Tmp, TableName, windowTitle());
}

void TTreeModelFrm::SelectExit()
{
    DataSet *ds = MastDataSet();
    // Picking is ignored on an empty list and while a record is being edited.
    if (!ds || !ds->Active() || ds->IsEmpty() || IsEditing())
        return;
    // The subclass stores the picked values before Selected is set and the window closes.
    GetSearchModalValue();
    Selected = true;
    closeWindow();
}

bool TTreeModelFrm::Return()
{
    DataSet *ds = MastDataSet();
    // The window asks only when there is an edit or a cached change. Answering No, or a failed
    // save, keeps it open.
    if (ds && ds->Active() && (IsEditing() || ds->ChangeCount() > 0)) {
        if (!askYesNo(QStringLiteral("确定要退出吗?"), QStringLiteral("退出")))
            return false;
        if (!Save())
            return false;
    }
    closeWindow();
    return true;
}

void TTreeModelFrm::closeWindow()
{
    // The dataset is closed and every view is detached before closing. Inside an MDI sub-window,
    // the frame is closed instead of the widget.
    if (DataSet *ds = MastDataSet())
        ds->Close();
    stDBTree1->SetDataSource(nullptr);
    DBGrid1->SetDataSource(nullptr);
    dsMast->SetDataSet(nullptr);
    if (auto *sub = qobject_cast<QMdiSubWindow *>(parentWidget()))
        sub->close();
    else
        close();
}

void TTreeModelFrm::PriorRecord()
{
    DataSet *ds = MastDataSet();
    if (!ds || !ds->Active() || IsEditing())
        return;
    ds->Prior();
    // 前条 is disabled once the cursor reaches the first record.
    acPrior->setEnabled(!ds->Bof());
}

bool TTreeModelFrm::ChooseParent()
{
    DataSet *ds = MastDataSet();
    // A subclass without a PickerName has no parent picker.
    if (!ds || !ds->Active() || PickerName.isEmpty())
        return false;
    TSearchModalFrm picker(m_data, this);
    // The current key is excluded, so the picker refuses the record itself and its descendants.
    picker.SetUp(PickerName, ds->FieldByName(KeyField)->AsString());
    if (ModalService::showModal(&picker) != QDialog::Accepted)
        return false;
    if (!IsEditing())
        ds->Edit();
    // An empty picked key stores parent 0, the same value InitNewRecord uses under the root, and a
    // root pick stores an empty name.
    if (picker.PickedKey().isEmpty())
        ds->FieldByName(ParentField)->SetAsInteger(0);
    else
        ds->FieldByName(ParentField)->SetAsString(picker.PickedKey());
    ds->FieldByName(ParentNameField)->SetAsString(picker.PickedName());
    return true;
}

void TTreeModelFrm::keyPressEvent(QKeyEvent *event)
{
    // 前条 does nothing while a record is being edited; the shortcut covers
    // the rest, this keeps the key from reaching the controls.
    if (event->key() == Qt::Key_Up && event->modifiers() == Qt::ControlModifier && IsEditing()) {
        event->accept();
        return;
    }
    TFrmVxBase::keyPressEvent(event);
}

// ---------------------------------------------------------------- picker

TSearchModalFrm::TSearchModalFrm(TData &data, QWidget *parent)
    : TFrmRoot(parent)
    , m_data(data)
{
    setObjectName(QStringLiteral("TSearchModalFrm"));
    setWindowTitle(QStringLiteral("查找模板"));
    // The picker has its own dataset on the data module's connection, opened on the first show and
    // closed in done.
    m_dataSet = new DataSet(this);
    m_dataSet->SetConnection(&data.cn);
    m_source = new DataSource(m_dataSet, this);
    Tree = new DBTreeView(this);
    Tree->SetDataSource(m_source);
    btnOk = new QPushButton(QStringLiteral("选中退出"), this);
    btnOk->setDefault(true);
    btnCancel = new QPushButton(QStringLiteral("取消(&C)"), this);
    auto *buttons = new QHBoxLayout;
    buttons->addStretch(1);
    buttons->addWidget(btnOk);
    buttons->addWidget(btnCancel);
    auto *layout = new QVBoxLayout(this);
    layout->addWidget(Tree, 1);
    layout->addLayout(buttons);
    resize(300, 420);
    // An empty name gives the item-type defaults. The caption stays as the window title just set,
    // "查找模板".
    SetUp(QString(), QString());
    // OK and double-click both accept only when PickSelected allows the current node.
    connect(btnOk, &QPushButton::clicked, this, [this] {
        if (PickSelected())
            accept();
    });
    connect(btnCancel, &QPushButton::clicked, this, &QDialog::reject);
    connect(Tree, &QTreeWidget::itemDoubleClicked, this, [this] {
        if (PickSelected())
            accept();
    });
}

TSearchModalFrm::~TSearchModalFrm() = default;

void TSearchModalFrm::SetUp(const QString &treeName, const QString &excludedKey)
{
    m_excludedKey = excludedKey;
    // The tree name is compared in lower case: "Dq" loads provider pDq, keys on ID, shows MC and
    // is captioned 选择上级地区. An unknown name keeps the item-type provider and the current title.
    // Every tree links nodes through ParentCode.
    const QString name = treeName.toLower();
    QString provider = QStringLiteral("pItemType"), key = QStringLiteral("ItemType"),
            display = QStringLiteral("TypeName"), caption = QStringLiteral("查找模板");
    if (name == QLatin1String("itemtype")) {
        caption = QStringLiteral("选择上级货品类别");
    } else if (name == QLatin1String("dq")) {
        provider = QStringLiteral("pDq");
        key = QStringLiteral("ID");
        display = QStringLiteral("MC");
        caption = QStringLiteral("选择上级地区");
    } else if (name == QLatin1String("depart")) {
        provider = QStringLiteral("pBm");
        key = QStringLiteral("ID");
        display = QStringLiteral("MC");
        caption = QStringLiteral("选择上级部门");
    } else {
        caption = windowTitle();
    }
    m_dataSet->SetProviderName(provider);
    Tree->SetFields(key, QStringLiteral("ParentCode"), display, display);
    setWindowTitle(caption);
}

void TSearchModalFrm::showEvent(QShowEvent *event)
{
    TFrmRoot::showEvent(event);
    // The data is loaded only on the first show.
    if (m_opened)
        return;
    m_opened = true;
    m_dataSet->Open();
    Tree->FullExpand();
    Tree->setFocus();
    // With no current node, the root is selected, or the first top-level item when there is no
    // root.
    if (!Tree->currentItem())
        Tree->setCurrentItem(Tree->RootNode() ? Tree->RootNode() : Tree->topLevelItem(0));
}

bool TSearchModalFrm::PickSelected()
{
    QTreeWidgetItem *node = Tree->currentItem();
    if (!node)
        return false;
    const QString key = Tree->NodeKeyText(node);
    // When choosing a parent, the root is allowed and means no parent. Without an excluded key,
    // the root is refused.
    if (!m_excludedKey.isEmpty()) {
        if (!key.isEmpty()) {
            // Keys are compared ignoring case, both against the record itself and against its
            // subtree.
            if (key.compare(m_excludedKey, Qt::CaseInsensitive) == 0) {
                MessageService::instance().warning(QStringLiteral("不能选择自己作为上级节点！"));
                return false;
            }
            // A descendant as the parent would close a circle of parent codes.
            QTreeWidgetItem *self = Tree->NodeForKey(m_excludedKey);
            if (self && Tree->SubtreeKeys(self).contains(key, Qt::CaseInsensitive)) {
                MessageService::instance().warning(
                    QStringLiteral("不能选择下级节点作为上级节点！"));
                return false;
            }
        }
    } else if (Tree->IsRootNode(node)) {
        MessageService::instance().warning(QStringLiteral("不能选择【全部】节点！"));
        return false;
    }
    m_pickedKey = key;
    // Picking the root gives an empty name.
    m_pickedName = Tree->IsRootNode(node) ? QString() : node->text(0);
    return true;
}

void TSearchModalFrm::done(int result)
{
    // The dataset is closed whether the dialog was accepted or rejected.
    m_dataSet->Close();
    TFrmRoot::done(result);
}

TSearchItemTypeFrm::TSearchItemTypeFrm(TData &data, QWidget *parent)
    : TSearchModalFrm(data, parent)
{
    setObjectName(QStringLiteral("TSearchItemTypeFrm"));
    setWindowTitle(QStringLiteral("选择货品类别"));
    Tree->SetCollapseSiblings(false);
}

// Adds the key, name, parent and not-in-use columns to the grid, and builds the matching detail
// form. The parent box's button calls ChooseParent. KeyBox and NameBox are stored here so the post
// checks and afterPost can give them the focus. The grid and the parent box always use the field
// name ParentName.
TTreeModelFrm::DetailBoxes TTreeModelFrm::BuildDetailPage(const QString &keyField,
                                                          const QString &keyLabel,
                                                          const QString &nameField,
                                                          const QString &nameLabel,
                                                          const QString &parentLabel,
                                                          int nameWidth)
{
    DBGrid1->AddColumn(keyField, keyLabel, 80);
    DBGrid1->AddColumn(nameField, nameLabel, nameWidth);
    DBGrid1->AddColumn(QStringLiteral("ParentName"), parentLabel, nameWidth);
    DBGrid1->AddColumn(QStringLiteral("ZT"), QStringLiteral("非使用中"), 70);

    DetailBoxes boxes;
    // One generic helper binds the plain edit, the button edit and the check box, since each of
    // them offers SetDataSource and SetDataField.
    auto bind = [this](auto *box, const QString &name, const QString &field) {
        box->setObjectName(name);
        box->SetDataSource(dsMast);
        box->SetDataField(field);
        return box;
    };
    boxes.key = bind(new DBEdit(TabSheetZL), QStringLiteral("ed") + keyField, keyField);
    boxes.name = bind(new DBEdit(TabSheetZL), QStringLiteral("ed") + nameField, nameField);
    ParentBox = bind(new DBButtonEdit(TabSheetZL),
                     QStringLiteral("edParentName"),
                     QStringLiteral("ParentName"));
    boxes.notInUse = bind(new DBCheckBox(QStringLiteral("非使用中"), TabSheetZL),
                          QStringLiteral("cbZT"),
                          QStringLiteral("ZT"));
    auto *form = new QFormLayout;
    form->addRow(keyLabel, boxes.key);
    form->addRow(nameLabel, boxes.name);
    form->addRow(parentLabel, ParentBox);
    form->addRow(QString(), boxes.notInUse);
    auto *page = new QVBoxLayout(TabSheetZL);
    page->addLayout(form);
    page->addStretch(1);
    KeyBox = boxes.key;
    NameBox = boxes.name;
    connect(ParentBox, &DBButtonEdit::buttonClicked, this, [this] { ChooseParent(); });
    return boxes;
}
