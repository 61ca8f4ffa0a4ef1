// The bill window's show sequence and its end: the handlers it installs on
// the shared datasets and puts back, loading the lines, the item lookup
// list, the attribute columns, the saved column layout and the print
// settings.
#include "client/bills/BillRules.h"
#include "client/bills/ComDj.h"
#include "client/bills/ProductLookup.h"
#include "client/data/DataModule.h"
#include "client/data/DataSource.h"
#include "client/data/FailureReport.h"
#include "client/data/MessageService.h"
#include "client/ui/DBDateEdit.h"
#include "client/ui/DBEdit.h"
#include "client/ui/DBGridEh.h"
#include "client/ui/GridColumn.h"

#include <QAbstractButton>
#include <QApplication>
#include <QDate>
#include <QFrame>
#include <QLabel>
#include <QLineEdit>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QScreen>
#include <QToolBar>
#include <QToolButton>

namespace {

// The same information box as in the lines file, with the 提示 caption.
void tell(const QString &text)
{
    MessageService::instance().information(text, QStringLiteral("提示"));
}

} // namespace

void TfrmComDj::FormShow()
{
    WaitCursor wait;
    // 1. The date first.
    if (BillDate->isVisible() && BillDate->isEnabled())
        BillDate->setFocus();

    // 2. Three quarters of the main window's width, four fifths of its height.
    auto *frame = qobject_cast<QMdiSubWindow *>(parentWidget());
    // The MDI area's viewport is used when the window is an MDI child, otherwise the screen's
    // available size.
    QSize area;
    if (frame && frame->mdiArea())
        area = frame->mdiArea()->viewport()->size();
    else if (screen())
        area = screen()->availableSize();
    if (area.isValid()) {
        // An area of 1200×800 gives 900×640; a window shown in a modal host without a frame keeps
        // its size.
        const QSize size(area.width() - area.width() / 4, area.height() - area.height() / 5);
        if (frame)
            frame->resize(size);
        else if (!m_modalHost)
            resize(size);
    }

    // 3. The kind's configuration.
    if (strMxDetailTables.isEmpty())
        tell(QStringLiteral("请设置明细表(strMxDetailTables)的表名称！"));
    // Missing configuration is only reported; the show stops only when the grid has no dataset.
    if (FObjectName.isEmpty())
        tell(QStringLiteral("请设置FObjectName的名称！"));
    if (!DetailSet()) {
        tell(QStringLiteral("DBGrid1没有设置数据集！"));
        return;
    }

    // The header set is the list's; a window opened on its own opens it.
    if (DataSet *header = HeaderSet(); header && !header->Active())
        ReportFailures([header] { header->Open(); });

    // 4. The user's rights for this bill.
    m_windowRights = m_rights.LoadWindowRights(FObjectName);

    // 5. Our handlers on the shared datasets; the field lists normalised.
    installWiring();
    // The handlers are installed before aNewExecute and IniRecord below, so the new header and
    // lines get their defaults from ZbOnNewRecord and MxOnNewRecord.
    Normalise();

    // 6. The title.
    Label1->setText(windowTitle().trimmed());

    // 7. Header controls: the view mode's buttons, the help fields' exit
    // rule, the underline of the data edits.
    const bool view = FMode == u"V";
    // In view mode every button on Panel3 is disabled; otherwise they are left as they are.
    const auto buttons = Panel3->findChildren<QAbstractButton *>();
    for (QAbstractButton *button : buttons) {
        if (view)
            button->setEnabled(false);
    }
    const auto edits = findChildren<DBEdit *>();
    for (DBEdit *edit : edits) {
        // Help fields that are button edits get the helpField flag that DBEditExit checks.
        if (InList(strZbHelpFields, edit->DataField()) && qobject_cast<DBButtonEdit *>(edit))
            edit->setProperty("helpField", true);
        // Only edits whose direct parent's name starts with Panel get the underline style.
        if (edit->parentWidget() && edit->parentWidget()->objectName().startsWith(u"Panel"))
            edit->setStyleSheet(QStringLiteral("DBEdit, DBButtonEdit, DBNumberEdit { border: none; "
                                               "border-bottom: 1px solid #808080; }"));
    }
    const auto labels = findChildren<QLabel *>();
    for (QLabel *label : labels) {
        // Labels whose tag property is 1 get the same underline.
        if (label->property("tag").toInt() == 1)
            label->setStyleSheet(QStringLiteral("border-bottom: 1px solid #808080;"));
    }

    // 8. Nothing to save yet; in view mode nothing can be changed.
    SetCanSave(false);
    // In view mode both sources stop auto-editing; their earlier flags are kept in m_autoEdit for
    // FormClose to restore.
    if (view) {
        for (DataSource *source : {m_headerSource.data(), DetailSource()}) {
            if (!source)
                continue;
            m_autoEdit.append({source, source->AutoEdit()});
            source->SetAutoEdit(false);
        }
    }

    // 9. A new bill.
    if (FMode == u"A" || FMode == u"I")
        aNewExecute();

    // 10. The grid takes input unless the bill is only looked at.
    DBGrid1->SetReadOnly(view);
    if (view)
        aDelete->setEnabled(false);

    // 11. The lines.
    IniRecord();
    // A viewed bill selects whole rows instead of cells.
    if (view)
        DBGrid1->SetRowSelect(true);

    // 12. A new header starts with a line being entered.
    if (headerIsNew()) {
        // A new header gets one line in insert state so entry can start at once.
        DetailSet()->Append();
        EnterNewBillState();
    }

    // 13. The item lookup.
    wwDBLKProductCode->SetListSource(m_data.dataSource(QStringLiteral("dsQProducts")));
    OpenProducts();

    // 14. Actions, the audit display, the kind-dependent bars; the title's
    // controls and the report's pipelines follow the two sets.
    SetButton();
    SetAuditButton();
    // Whether the refer menus and the barcode bar show depends on the window's object name.
    const bool refer = BillRules::ShowsReferMenu(objectName());
    Menu_Refer->setVisible(refer);
    N_Refer->setVisible(refer);
    PanelBottom->setVisible(!BillRules::HidesBarcodeBar(objectName()));
    BillDate->SetDataSource(m_headerSource);
    DBEditBillNo->SetDataSource(m_headerSource);
    // The report pipelines follow the header and the line sets.
    ppDBPipMaster->SetDataSet(HeaderSet());
    ppDBPipDetail->SetDataSet(DetailSet());

    // 15. Looking only: the toolbar works, but nothing that makes or un-audits bills.
    if (view) {
        ToolBar1->setEnabled(true);
        aNew->setEnabled(false);
        aUnAudit->setEnabled(false);
        btnOther->setEnabled(false);
        aExit->setEnabled(true);
    }

    // 16. Column titles, the attribute columns, the saved layout, print settings.
    for (int i = 0; i < DBGrid1->ColumnCount(); ++i)
        DBGrid1->Column(i)->SetTitleAlignment(Qt::AlignCenter);
    // Attribute columns are inserted before the saved layout is applied, so the layout can place,
    // size and hide them too.
    insertAttributeColumns();
    applySavedLayout();
    readPrintSettings();
    Label1->setAlignment(Qt::AlignCenter);

    // 17. A new bill's blank lines.
    if (FMode == u"A" || FMode == u"I")
        addBlankLines(15);

    // The application-wide event filter is removed again in FormClose.
    qApp->installEventFilter(this);
}

bool TfrmComDj::FormCloseQuery()
{
    // An open lookup is hidden before anything else is decided.
    if (wwDBLKProductCode->isVisible())
        wwDBLKProductCode->hideLookup();
    // Text still in a cell editor is part of the bill.
    if (!DBGrid1->UpdateData())
        return false;
    // Without changes the window closes without asking; otherwise SaveQuery decides.
    if (!m_canSave)
        return true;
    return SaveQuery();
}

void TfrmComDj::FormClose()
{
    // m_closed makes a second call do nothing, and the scroll handler and deferred posts check it
    // as well.
    if (m_closed)
        return;
    m_closed = true;
    qApp->removeEventFilter(this);
    wwDBLKProductCode->hideLookup();
    removeWiring();
    // The shared sources edit as they did before.
    for (const auto &[source, autoEdit] : std::as_const(m_autoEdit)) {
        if (source)
            source->SetAutoEdit(autoEdit);
    }
    m_autoEdit.clear();
    // Any unsaved line edit is cancelled before the lines are closed.
    if (DataSet *detail = DetailSet()) {
        if (detail->State() == DataSetState::Edit || detail->State() == DataSetState::Insert)
            detail->Cancel();
        detail->Close();
    }
    // The product filter is cleared and the list closed, so the next OpenProducts opens it again
    // with a fresh statement.
    if (DataSet *products = m_data.dataSet(QStringLiteral("QProducts"))) {
        products->SetFilter(QString());
        products->SetFiltered(false);
        products->Close();
    }
}

// --- event wiring

void TfrmComDj::installWiring()
{
    // Removing first keeps a repeated call from stacking a second set of handlers and connections.
    removeWiring();
    if (DataSet *header = HeaderSet()) {
        // The guard is held until removeWiring resets it.
        m_headerEvents = std::make_unique<DataSetEventsGuard>(header);
        DataSetEvents &e = header->Events();
        e.OnNewRecord = [this](DataSet &ds) { ZbOnNewRecord(ds); };
        e.BeforeEdit = [this](DataSet &ds) {
            // Header edits are blocked in view mode before ZbBeforeEdit runs.
            if (FMode == u"V")
                Abort();
            ZbBeforeEdit(ds);
        };
        e.BeforePost = [this](DataSet &ds) { ZbBeforePost(ds); };
        e.AfterPost = [this](DataSet &ds) { ZbAfterPost(ds); };
        e.BeforeScroll = [this](DataSet &ds) { ZbBeforeScroll(ds); };
        e.AfterScroll = [this](DataSet &ds) { ZbAfterScroll(ds); };
    }
    if (DataSet *detail = DetailSet()) {
        m_detailEvents = std::make_unique<DataSetEventsGuard>(detail);
        DataSetEvents &e = detail->Events();
        e.BeforeInsert = [this](DataSet &ds) { MxBeforeInsert(ds); };
        e.OnNewRecord = [this](DataSet &ds) { MxOnNewRecord(ds); };
        e.AfterInsert = [this](DataSet &ds) { MxAfterInsert(ds); };
        e.BeforeEdit = [this](DataSet &ds) { MxBeforeEdit(ds); };
        e.BeforePost = [this](DataSet &ds) { MxBeforePost(ds); };
        e.AfterPost = [this](DataSet &ds) { MxAfterPost(ds); };
        e.AfterEdit = [this](DataSet &ds) { MxAfterEdit(ds); };
        e.BeforeDelete = [this](DataSet &ds) { MxBeforeDelete(ds); };
        e.AfterDelete = [this](DataSet &ds) { MxAfterDelete(ds); };
        e.BeforeCancel = [this](DataSet &ds) { MxBeforeCancel(ds); };
        e.AfterCancel = [this](DataSet &ds) { MxAfterCancel(ds); };
    }
    if (m_headerSource) {
        // Each slot runs inside Handle; the header's and the lines' state changes both go to
        // sZbStateChange.
        m_sourceConnections << connect(m_headerSource, &DataSource::stateChanged, this, [this] {
            Handle([this] { sZbStateChange(); });
        });
        m_sourceConnections << connect(m_headerSource,
                                       &DataSource::dataChanged,
                                       this,
                                       [this](Field *field) {
                                           Handle([this, field] { sZbDataChange(field); });
                                       });
    }
    if (DataSource *detail = DetailSource()) {
        m_sourceConnections << connect(detail, &DataSource::stateChanged, this, [this] {
            Handle([this] { sZbStateChange(); });
        });
        // Line data changes go to sMxDataChange, while the header's go to sZbDataChange.
        m_sourceConnections << connect(detail, &DataSource::dataChanged, this, [this](Field *field) {
            Handle([this, field] { sMxDataChange(field); });
        });
    }
}

void TfrmComDj::removeWiring()
{
    for (const QMetaObject::Connection &connection : std::as_const(m_sourceConnections))
        disconnect(connection);
    m_sourceConnections.clear();
    m_headerEvents.reset();
    m_detailEvents.reset();
    // The saved OnSetText handlers go back onto the dataset they were taken from, matched by field
    // name; names it no longer has are skipped.
    if (m_setTextOwner) {
        for (auto it = m_savedSetText.cbegin(); it != m_savedSetText.cend(); ++it) {
            if (Field *field = m_setTextOwner->FindField(it.key()))
                field->SetOnSetText(it.value());
        }
    }
    m_savedSetText.clear();
    m_setTextOwner = nullptr;
}

// --- loading the lines

QString TfrmComDj::LineQuery(qint64 headerId) const
{
    // The base query is empty, so IniRecord keeps the dataset's existing command text.
    Q_UNUSED(headerId);
    return QString();
}

void TfrmComDj::IniRecord()
{
    DataSet *detail = DetailSet();
    DataSet *header = HeaderSet();
    if (!detail)
        return;
    // headerId stays 0 when there is no open header or it has no ID field.
    qint64 headerId = 0;
    if (header && header->Active()) {
        if (Field *id = header->FindField(QStringLiteral("ID")))
            headerId = id->Value().toLongLong();
    }
    const QString query = LineQuery(headerId);
    if (!query.isEmpty())
        detail->SetCommandText(query);
    {
        WaitCursor wait;
        // An open failure is reported with its message and then aborted.
        try {
            detail->Close();
            detail->Open();
        } catch (const DataError &error) {
            MessageService::instance().error(QStringLiteral("打开明细表错误：") + error.message());
            Abort();
        }
    }
    detail->First();
    // The current column becomes the first visible, writable column whose field is writable too,
    // or column 0 when none is.
    int first = 0;
    for (int i = 0; i < DBGrid1->ColumnCount(); ++i) {
        const GridColumn *column = DBGrid1->Column(i);
        const Field *field = column->GetField();
        if (column->Visible() && !column->ReadOnly() && field && !field->ReadOnly()) {
            first = i;
            break;
        }
    }
    DBGrid1->SetCurrentColumn(first);
    // Every line field's typed text goes through the window.
    if (m_setTextOwner != detail) {
        m_savedSetText.clear();
        m_setTextOwner = detail;
    }
    for (Field *field : detail->Fields()) {
        // Only the first handler seen per field name is saved, so a second IniRecord does not save
        // this window's own handler as the original.
        if (!m_savedSetText.contains(field->FieldName()))
            m_savedSetText.insert(field->FieldName(), field->OnSetText());
        field->SetOnSetText([this](Field &f, const QString &text) { BillFieldOntext(f, text); });
    }
    SetButton();
}

void TfrmComDj::OpenProducts()
{
    DataSet *products = m_data.dataSet(QStringLiteral("QProducts"));
    // A list that is already open is left as it is, filter included.
    if (!products || products->Active())
        return;
    ReportFailures([&] {
        products->SetCommandText(BillRules::ProductsStatement(m_rights.ItemTypeSource()));
        products->Open();
    });
}

// --- columns, layout, print settings

void TfrmComDj::insertAttributeColumns()
{
    const QVector<TItemAttribute> &attributes = m_rights.ItemAttributes();
    if (attributes.isEmpty())
        return;
    GridColumn *size = DBGrid1->ColumnByFieldName(QStringLiteral("aGG"));
    // Columns go right after aGG, which must exist, be visible and sit at index 2 or later.
    if (!size || !size->Visible() || size->Index() < 2)
        return;
    int at = size->Index() + 1;
    for (const TItemAttribute &attribute : attributes) {
        // Attributes that already have a column are skipped.
        if (DBGrid1->ColumnByFieldName(attribute.FieldName))
            continue;
        const bool narrow = attribute.FieldName.compare(QLatin1String("SX4"), Qt::CaseInsensitive)
                                == 0
                            || attribute.FieldName.compare(QLatin1String("SX5"), Qt::CaseInsensitive)
                                   == 0;
        // With aGG at index 3 the attributes take 4, 5 and so on; SX4 and SX5 get width 40, the
        // others 130.
        GridColumn *column = DBGrid1->InsertColumn(at++,
                                                   attribute.FieldName,
                                                   attribute.Caption,
                                                   narrow ? 40 : 130);
        column->SetTitleAlignment(Qt::AlignCenter);
    }
}

void TfrmComDj::applySavedLayout()
{
    // The limit stays 0 unless the layout rows open.
    m_enterColumnLimit = 0;
    DataSet *rows = m_data.GetTmpDataSet();
    if (m_data.OpenSQL(rows, BillRules::LayoutStatement(FObjectName), true)) {
        int shown = 0;
        for (rows->First(); !rows->Eof(); rows->Next()) {
            GridColumn *column = DBGrid1->ColumnByFieldName(
                rows->FieldByName(QStringLiteral("FieldName"))->AsString());
            // The first row that names an unknown column ends the loop, and rows after it are not
            // applied.
            if (!column)
                break;
            const QString caption = rows->FieldByName(QStringLiteral("FieldCaption"))->AsString();
            if (!caption.isEmpty())
                column->SetTitle(caption);
            const int width = rows->FieldByName(QStringLiteral("Width"))->AsInteger();
            if (width > 0)
                column->SetWidth(width);
            const bool show = rows->FieldByName(QStringLiteral("IsShow"))->AsBoolean();
            column->SetVisible(show);
            if (show)
                ++shown;
            // XH is 1-based; positions outside the grid's columns are ignored.
            const int position = rows->FieldByName(QStringLiteral("XH"))->AsInteger() - 1;
            if (position >= 0 && position < DBGrid1->ColumnCount())
                DBGrid1->MoveColumn(column->Index(), position);
        }
        // The limit is one less than the shown columns counted: 6 shown gives 5, none gives 0.
        m_enterColumnLimit = qMax(shown - 1, 0);
    }
    rows->Close();
    DBGrid1->SetEnterColumnLimit(m_enterColumnLimit);
}

void TfrmComDj::readPrintSettings()
{
    // Reset first, so when no row comes back the settings stay at their defaults.
    m_printSettings = PrintSettings();
    DataSet *rows = m_data.GetTmpDataSet();
    if (m_data.OpenSQL(rows, BillRules::PrintModalStatement(windowTitle()), true)
        && !rows->IsEmpty()) {
        m_printSettings.ObjectName = rows->FieldByName(QStringLiteral("ObjectName"))->AsString();
        m_printSettings.FileName = rows->FieldByName(QStringLiteral("FileName"))->AsString();
        m_printSettings.MasterBegin = rows->FieldByName(QStringLiteral("MasterBegin"))->AsInteger();
        m_printSettings.DetailRowBegin = rows->FieldByName(QStringLiteral("DetailRowBegin"))
                                             ->AsInteger();
    }
    rows->Close();
}

void TfrmComDj::SetPrintParam()
{
    // The table and page header take the window title; the footer's print date is the local date.
    PrintDBGridEh1.setTable(DBGrid1->ToGridTable(windowTitle()));
    PrintDBGridEh1.setPageHeader(windowTitle());
    PrintDBGridEh1.setPageFooter(QStringLiteral("打印日期：")
                                 + QDate::currentDate().toString(QStringLiteral("yyyy-MM-dd"))
                                 + QStringLiteral("        第&[Page]页，共&[Pages]页"));
    PrintDBGridEh1.setFooterFont(GridPrinter::font(QStringLiteral("宋体"), 10));
    PrintDBGridEh1.setBodyFont(GridPrinter::font(QStringLiteral("宋体"), 9));
}

// --- the help fields' exit rule

void TfrmComDj::DBEditExit(QWidget *edit)
{
    auto *button = qobject_cast<DBButtonEdit *>(edit);
    // Only flagged help-field button edits react, and not in view mode or after the window has
    // closed.
    if (!button || !button->property("helpField").toBool() || FMode == u"V" || m_closed)
        return;
    // A filled or disabled edit is left alone.
    if (!button->text().trimmed().isEmpty() || !button->isEnabled())
        return;
    // Left empty: its look-up opens again, once the focus has settled.
    QMetaObject::invokeMethod(
        button, [button] { Q_EMIT button->buttonClicked(); }, Qt::QueuedConnection);
}
