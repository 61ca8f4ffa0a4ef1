/*
 * Runs the reference dialog that copies still-open lines of earlier bills into a target bill.
 * Headers and Lines are in-memory sets filled row by row from ReferQuery statements run on the
 * shared scratch set. Refresh loads the bills first, then their lines keyed by the collected bill
 * IDs. Ticking a bill marks all its lines. OK checks every marked quantity, then appends each
 * marked line to TargetLines. SetSourceHeader, SourceDetail and TargetDetail must be set before
 * the first show, or the dialog closes itself. m_marking pauses quantity validation and line
 * following while the code itself writes.
 */
#include "client/bills/ReferBase.h"

#include "client/bills/ReferQuery.h"
#include "client/data/DataModule.h"
#include "client/data/DataSource.h"
#include "client/data/FailureReport.h"
#include "client/data/MessageService.h"
#include "client/masterdata/MultiSelect.h"
#include "client/security/SystemFunctionRight.h"
#include "client/ui/DBEdit.h"
#include "client/ui/DBGridEh.h"
#include "client/ui/ModalService.h"

#include <QDateEdit>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QShowEvent>
#include <QTableView>
#include <QTimer>
#include <QVBoxLayout>

#include <functional>

namespace {

// Lines mark their Chk field with this text, while Headers keep a boolean.
const QString mark = QStringLiteral("√");

// A refused request is told to the user, a silent abort just ends the work.
bool tryData(const std::function<void()> &work)
{
    // The result is ReportFailures's own. An AbortError that escapes it becomes false as well, so
    // callers handle both the same way.
    try {
        return ReportFailures(work);
    } catch (const AbortError &) {
        return false;
    }
}

Field *field(DataSet *dataSet, const char *name)
{
    return dataSet->FieldByName(QLatin1String(name));
}

} // namespace

TReferBaseFrm::TReferBaseFrm(TData &data, TSystemFunctionRight &rights, QWidget *parent)
    : TFrmRoot(parent)
    , m_data(data)
    , m_rights(rights)
{
    setObjectName(QStringLiteral("ReferBaseFrm"));
    Headers = new DataSet(this);
    Lines = new DataSet(this);
    // Fields are defined before the data sources and grids are attached.
    defineFields();
    m_headerSource = new DataSource(Headers, this);
    m_lineSource = new DataSource(Lines, this);

    dtpBegin = new QDateEdit(this);
    dtpBegin->setObjectName(QStringLiteral("dtpBegin"));
    dtpEnd = new QDateEdit(this);
    dtpEnd->setObjectName(QStringLiteral("dtpEnd"));
    for (QDateEdit *d : {dtpBegin, dtpEnd}) {
        d->setDisplayFormat(QStringLiteral("yyyy-MM-dd"));
        d->setCalendarPopup(true);
    }
    RzButtonEdit_KH = new DBButtonEdit(this);
    RzButtonEdit_KH->setObjectName(QStringLiteral("RzButtonEdit_KH"));
    RzButtonEdit_GYS = new DBButtonEdit(this);
    RzButtonEdit_GYS->setObjectName(QStringLiteral("RzButtonEdit_GYS"));
    auto *lblKH = new QLabel(QStringLiteral("客户："), this);
    auto *lblGYS = new QLabel(QStringLiteral("供应商："), this);
    btnRefresh = new QPushButton(QStringLiteral("刷新"), this);
    btnRefresh->setObjectName(QStringLiteral("btnRefresh"));
    auto *filters = new QHBoxLayout;
    filters->addWidget(new QLabel(QStringLiteral("开单日期"), this));
    filters->addWidget(dtpBegin);
    filters->addWidget(new QLabel(QStringLiteral("至"), this));
    filters->addWidget(dtpEnd);
    filters->addWidget(lblKH);
    filters->addWidget(RzButtonEdit_KH);
    filters->addWidget(lblGYS);
    filters->addWidget(RzButtonEdit_GYS);
    filters->addWidget(btnRefresh);
    filters->addStretch(1);
    // The label goes with its edit.
    lblKH->setVisible(false);
    lblGYS->setVisible(false);
    // Both partner filters start hidden. FormShow shows at most one of them, depending on
    // PartnerField.
    RzButtonEdit_KH->setVisible(false);
    RzButtonEdit_GYS->setVisible(false);
    lblKH->setObjectName(QStringLiteral("lblKH"));
    lblGYS->setObjectName(QStringLiteral("lblGYS"));

    DBGridHeader = new TDBGridEh(this);
    DBGridHeader->setObjectName(QStringLiteral("DBGridHeader"));
    DBGridHeader->SetDataSource(m_headerSource);
    DBGridHeader->SetReadOnly(true);
    DBGridHeader->SetRowSelect(true);
    DBGridHeader->AddColumn(QStringLiteral("Chk"), QStringLiteral("选中"), 40);
    DBGridHeader->AddColumn(QStringLiteral("DJBH"), QStringLiteral("单号"), 110);
    DBGridHeader->AddColumn(QStringLiteral("RQ"), QStringLiteral("日期"), 80);
    DBGridHeader->AddColumn(QStringLiteral("JE"), QStringLiteral("金额"), 80);
    DBGridHeader->AddColumn(QStringLiteral("JSR"), QStringLiteral("经手人"), 70);

    DBGridLines = new TDBGridEh(this);
    DBGridLines->setObjectName(QStringLiteral("DBGridLines"));
    DBGridLines->SetDataSource(m_lineSource);
    DBGridLines->SetAllowAppend(false);
    DBGridLines->SetAllowInsert(false);
    DBGridLines->AddColumn(QStringLiteral("Chk"), QStringLiteral("选中"), 40);
    DBGridLines->AddColumn(QStringLiteral("aBH"), QStringLiteral("产品编号"), 80);
    DBGridLines->AddColumn(QStringLiteral("aPM"), QStringLiteral("产品名称"), 130);
    DBGridLines->AddColumn(QStringLiteral("aGG"), QStringLiteral("规格"), 90);
    DBGridLines->AddColumn(QStringLiteral("aDW"), QStringLiteral("单位"), 40);
    DBGridLines->AddColumn(QStringLiteral("DJ"), QStringLiteral("单价"), 70);
    DBGridLines->AddColumn(QStringLiteral("HaverefSL"), QStringLiteral("已引用数量"), 80);
    DBGridLines->AddColumn(QStringLiteral("SL"), QStringLiteral("数量"), 70);
    // Every column but SL is read-only, which makes quantity the only editable value.
    for (int i = 0; i < DBGridLines->ColumnCount(); ++i)
        DBGridLines->Column(i)->SetReadOnly(DBGridLines->Column(i)->FieldName() != u"SL");

    btnOk = new QPushButton(QStringLiteral("确定"), this);
    btnOk->setObjectName(QStringLiteral("btnOk"));
    btnCancel = new QPushButton(QStringLiteral("取消"), this);
    btnCancel->setObjectName(QStringLiteral("btnCancel"));
    // With autoDefault off, focusing a button does not make it the default, so Enter in a grid
    // does not press it.
    for (QPushButton *b : {btnRefresh, btnOk, btnCancel})
        b->setAutoDefault(false);
    auto *buttons = new QHBoxLayout;
    buttons->addStretch(1);
    buttons->addWidget(btnOk);
    buttons->addWidget(btnCancel);

    auto *layout = new QVBoxLayout(this);
    layout->addLayout(filters);
    layout->addWidget(DBGridHeader, 2);
    layout->addWidget(DBGridLines, 3);
    layout->addLayout(buttons);
    resize(820, 560);

    connect(btnRefresh, &QPushButton::clicked, this, [this] { Refresh(); });
    connect(btnOk, &QPushButton::clicked, this, &TReferBaseFrm::btnOkClick);
    connect(btnCancel, &QPushButton::clicked, this, &QDialog::reject);
    connect(RzButtonEdit_KH, &DBButtonEdit::buttonClicked, this, [this] {
        PickPartners(RzButtonEdit_KH);
    });
    connect(RzButtonEdit_GYS, &DBButtonEdit::buttonClicked, this, [this] {
        PickPartners(RzButtonEdit_GYS);
    });
    // The check box of a bill: a click on it, Enter or a double click on the row.
    connect(DBGridHeader, &TDBGridEh::rowActivated, this, &TReferBaseFrm::ToggleBill);
    // The Chk test uses the grid's current column, not the clicked index's column.
    connect(DBGridHeader->view(), &QTableView::clicked, this, [this](const QModelIndex &index) {
        if (GridColumn *column = DBGridHeader->Column(DBGridHeader->CurrentColumn());
            column && column->FieldName() == u"Chk" && index.isValid())
            ToggleBill();
    });
    // Moving between bills makes the line grid follow through headerScrolled.
    connect(m_headerSource, &DataSource::scrolled, this, &TReferBaseFrm::headerScrolled);
}

TReferBaseFrm::~TReferBaseFrm() = default;

void TReferBaseFrm::defineFields()
{
    auto add = [](DataSet *d, const char *name, FieldDataType type, const QString &label) {
        Field *f = d->addField(QLatin1String(name), type);
        f->SetDisplayLabel(label);
        return f;
    };
    // "√;" shows √ for true and nothing for false.
    add(Headers, "Chk", FieldDataType::Boolean, QStringLiteral("选中"))
        ->SetDisplayFormat(QStringLiteral("√;"));
    add(Headers, "ID", FieldDataType::Integer, QStringLiteral("ID"));
    add(Headers, "DJBH", FieldDataType::String, QStringLiteral("单号"));
    add(Headers, "RQ", FieldDataType::Date, QStringLiteral("日期"))
        ->SetDisplayFormat(QStringLiteral("yyyy-mm-dd"));
    add(Headers, "JE", FieldDataType::Float, QStringLiteral("金额"))
        ->SetDisplayFormat(QStringLiteral("#,0.00"));
    add(Headers, "JSR", FieldDataType::String, QStringLiteral("经手人"));

    // Only "数量" is typed into: the grid's other columns are read-only.
    add(Lines, "Chk", FieldDataType::String, QStringLiteral("选中"));
    for (const char *name : {"ZBID", "HPID", "HH", "SRCSEQ"})
        add(Lines, name, FieldDataType::Integer, QLatin1String(name));
    for (const char *name : {"DJBH", "SRCNO", "aBH", "aPM", "aDW", "aGG"})
        add(Lines, name, FieldDataType::String, QLatin1String(name));
    add(Lines, "DJ", FieldDataType::Float, QStringLiteral("单价"));
    add(Lines, "HaverefSL", FieldDataType::Float, QStringLiteral("已引用数量"));
    add(Lines, "OpenSL", FieldDataType::Float, QStringLiteral("未引用数量"));
    Field *sl = add(Lines, "SL", FieldDataType::Float, QStringLiteral("数量"));
    // A quantity above what is still open, zero or negative is refused here,
    // and the line keeps the quantity it had.
    sl->SetOnValidate([this](Field &quantity) {
        // Writes made by the code while m_marking is set skip the check. Otherwise the typed
        // quantity is checked against the line's OpenSL.
        if (m_marking)
            return;
        const QString problem = ReferQuery::CheckQuantity(quantity.AsFloat(),
                                                          field(Lines, "OpenSL")->AsFloat());
        if (!problem.isEmpty())
            throw DataError(problem);
    });
    // The sets are created once, after all their fields are defined.
    Headers->CreateDataSet();
    Lines->CreateDataSet();
}

void TReferBaseFrm::SetSourceHeader(const QString &table)
{
    m_sourceHeader = table;
    setWindowTitle(ReferQuery::CaptionFor(table));
}

bool TReferBaseFrm::Configured()
{
    // Each of the three names must be non-blank after trimming.
    if (!m_sourceHeader.trimmed().isEmpty() && !SourceDetail.trimmed().isEmpty()
        && !TargetDetail.trimmed().isEmpty())
        return true;
    MessageService::instance().information(QStringLiteral("没有设置！"));
    return false;
}

void TReferBaseFrm::showEvent(QShowEvent *event)
{
    TFrmRoot::showEvent(event);
    // m_shown makes FormShow run on the first show only, not on later re-shows.
    if (m_shown)
        return;
    m_shown = true;
    FormShow();
}

void TReferBaseFrm::FormShow()
{
    if (!Configured()) {
        // The reject is queued so it runs after the show event has finished.
        QTimer::singleShot(0, this, &QDialog::reject);
        return;
    }
    QDate today = QDate::currentDate();
    // The server date is used when it can be read, otherwise the local date. The range covers the
    // day before through that day, e.g. the 9th to the 10th.
    tryData([&] { today = m_data.GetServerDate().date(); });
    dtpBegin->setDate(today.addDays(-1));
    dtpEnd->setDate(today);
    // A PartnerField of KHID shows the customer filter and GYSID the supplier filter. Any other
    // value shows neither.
    const bool customers = PartnerField.compare(QLatin1String("KHID"), Qt::CaseInsensitive) == 0;
    const bool suppliers = PartnerField.compare(QLatin1String("GYSID"), Qt::CaseInsensitive) == 0;
    RzButtonEdit_KH->setVisible(customers);
    findChild<QLabel *>(QStringLiteral("lblKH"))->setVisible(customers);
    RzButtonEdit_GYS->setVisible(suppliers);
    findChild<QLabel *>(QStringLiteral("lblGYS"))->setVisible(suppliers);
    Refresh();
}

void TReferBaseFrm::PickPartners(DBButtonEdit *edit)
{
    const QString kind = edit == RzButtonEdit_KH ? QStringLiteral("CUST") : QStringLiteral("GYS");
    // The edit's tooltip holds the chosen IDs and is passed in as the current selection. The names
    // go into the text. A cancelled picker leaves both unchanged.
    TMultiSelectFrm picker(m_data, kind, edit->toolTip(), this);
    if (ModalService::showModal(&picker) != QDialog::Accepted)
        return;
    edit->setText(picker.SelectedNames);
    edit->setToolTip(picker.SelectedIDs);
}

QString TReferBaseFrm::FilterText() const
{
    QString filter;
    const auto partner = [&](const DBButtonEdit *edit, const QString &column) {
        const QString text = edit->text().trimmed();
        // An empty or "所有" partner text adds no partner condition. The IDs come from the tooltip.
        if (!text.isEmpty() && text != QStringLiteral("所有"))
            filter += ReferQuery::PartnerFilter(column, edit->toolTip());
    };
    partner(RzButtonEdit_KH, QStringLiteral("KHID"));
    partner(RzButtonEdit_GYS, QStringLiteral("GYSID"));
    // A start after the end lists nothing, as the statement says.
    filter += ReferQuery::DateFilter(dtpBegin->date(), dtpEnd->date());
    return filter;
}

QString TReferBaseFrm::BuildHeaderQuery()
{
    ReferQuery::Setup setup{m_sourceHeader, SourceDetail, TargetDetail, ModeText, PartnerField};
    // The number of audit levels in the rights is passed on to the header statement.
    return ReferQuery::HeaderStatement(setup,
                                       FilterText(),
                                       m_rights.AuditLevelCount(),
                                       HandlerColumn());
}

QString TReferBaseFrm::BuildLineQuery()
{
    ReferQuery::Setup setup{m_sourceHeader, SourceDetail, TargetDetail, ModeText, PartnerField};
    // The line statement is limited to m_ids, so openHeaders must run first.
    return ReferQuery::LineStatement(setup, m_ids);
}

void TReferBaseFrm::openHeaders()
{
    Headers->EmptyDataSet();
    QStringList ids;
    DataSet *scratch = m_data.GetTmpDataSet();
    tryData([&] {
        scratch->Close();
        scratch->SetCommandText(BuildHeaderQuery());
        scratch->Open();
        Headers->DisableControls();
        for (scratch->First(); !scratch->Eof(); scratch->Next()) {
            Headers->Append();
            // Chk is false for each new row. Every other column takes the same-named value, where
            // the statement returns it.
            field(Headers, "Chk")->SetAsBoolean(false);
            // Every column of the list the statement gives (a kind may add some).
            for (Field *column : Headers->Fields())
                if (column->FieldName() != u"Chk")
                    if (const Field *given = scratch->FindField(column->FieldName()))
                        column->SetValue(given->Value());
            Headers->Post();
            ids << field(scratch, "ID")->AsString();
        }
    });
    // Controls are turned back on even after a failure partway through, because tryData has caught
    // it.
    if (Headers->ControlsDisabled())
        Headers->EnableControls();
    scratch->Close();
    Headers->MergeChangeLog();
    Headers->First();
    // The IDs are joined by commas, e.g. bills 12 and 15 give "12,15". With no bills, "0000" is
    // used so the line statement still has a list.
    m_ids = ids.isEmpty() ? QStringLiteral("0000") : ids.join(QLatin1Char(','));
}

void TReferBaseFrm::OpenLines()
{
    Lines->EmptyDataSet();
    const QString statement = BuildLineQuery();
    // A blank statement leaves Lines empty after the message.
    if (statement.trimmed().isEmpty()) {
        MessageService::instance().information(QStringLiteral("明细表的SQL语句没有设置！"));
        return;
    }
    DataSet *scratch = m_data.GetTmpDataSet();
    // Writing OpenSL and SL while m_marking is set skips the quantity check.
    m_marking = true;
    tryData([&] {
        scratch->Close();
        scratch->SetCommandText(statement);
        scratch->Open();
        Lines->DisableControls();
        for (scratch->First(); !scratch->Eof(); scratch->Next()) {
            const double open = ReferQuery::OpenQuantity(field(scratch, "SL")->AsFloat(),
                                                         field(scratch, "HaverefSL")->AsFloat());
            // Lines with nothing open are not listed. SL starts at the full open quantity.
            if (open <= 0)
                continue; // nothing left to reference
            Lines->Append();
            for (const char *name : {"ZBID",
                                     "DJ",
                                     "HPID",
                                     "DJBH",
                                     "HH",
                                     "SRCNO",
                                     "SRCSEQ",
                                     "HaverefSL",
                                     "aBH",
                                     "aPM",
                                     "aDW",
                                     "aGG"})
                field(Lines, name)->SetValue(field(scratch, name)->Value());
            field(Lines, "OpenSL")->SetAsFloat(open);
            field(Lines, "SL")->SetAsFloat(open);
            Lines->Post();
        }
    });
    // The flag is cleared after tryData, so a failed load does not leave validation switched off.
    m_marking = false;
    if (Lines->ControlsDisabled())
        Lines->EnableControls();
    scratch->Close();
    Lines->MergeChangeLog();
    // This puts the line grid on the current bill's first line.
    headerScrolled();
}

void TReferBaseFrm::Refresh()
{
    WaitCursor wait;
    // Headers must be loaded first, because OpenLines filters on their IDs.
    openHeaders();
    OpenLines();
}

void TReferBaseFrm::headerScrolled()
{
    // Nothing moves while the code is marking or either set is empty. Otherwise the first line
    // whose ZBID equals the current bill's ID becomes current.
    if (m_marking || Headers->IsEmpty() || Lines->IsEmpty())
        return;
    Lines->Locate(QStringLiteral("ZBID"), field(Headers, "ID")->Value());
}

// Sets the current bill's Chk, then writes √ or empty text into Chk of each of its lines. The line
// position is restored from a bookmark when it is still valid.
void TReferBaseFrm::SetBillChecked(bool checked)
{
    if (Headers->IsEmpty())
        return;
    tryData([&] {
        Headers->Edit();
        field(Headers, "Chk")->SetAsBoolean(checked);
        Headers->Post();
        const qint64 id = field(Headers, "ID")->Value().toLongLong();
        m_marking = true;
        const DataSet::Bookmark here = Lines->GetBookmark();
        Lines->DisableControls();
        for (Lines->First(); !Lines->Eof(); Lines->Next()) {
            if (field(Lines, "ZBID")->Value().toLongLong() != id)
                continue;
            Lines->Edit();
            field(Lines, "Chk")->SetAsString(checked ? mark : QString());
            Lines->Post();
        }
        if (Lines->BookmarkValid(here))
            Lines->GotoBookmark(here);
        Lines->EnableControls();
        m_marking = false;
    });
    // This clears the flag again when the work inside threw before its own reset.
    m_marking = false;
    headerScrolled();
}

void TReferBaseFrm::ToggleBill()
{
    if (!Headers->IsEmpty())
        SetBillChecked(!field(Headers, "Chk")->AsBoolean());
}

bool TReferBaseFrm::TransferLines()
{
    // Without a target line set, nothing is copied and OK leaves the dialog open.
    if (!TargetLines)
        return false;
    // What is still typed in the grid counts; a refused quantity stops here.
    if (DBGridLines->IsEditing() && !DBGridLines->UpdateData())
        return false;
    // A line still being edited is posted first. A refused quantity returns false and leaves the
    // dialog open.
    if (!tryData([this] {
            if (Lines->State() == DataSetState::Edit)
                Lines->Post();
        }))
        return false;
    // Every marked line is checked before any is copied.
    for (Lines->First(); !Lines->Eof(); Lines->Next()) {
        // Every marked line is checked before any is copied, so a bad quantity never leaves a
        // half-copied target.
        if (field(Lines, "Chk")->AsString() != mark)
            continue;
        const QString problem = ReferQuery::CheckQuantity(field(Lines, "SL")->AsFloat(),
                                                          field(Lines, "OpenSL")->AsFloat());
        if (!problem.isEmpty()) {
            MessageService::instance().warning(field(Lines, "aBH")->AsString()
                                               + QStringLiteral("：") + problem);
            return false;
        }
    }
    // AddedLines counts the lines appended in this transfer.
    AddedLines = 0;
    return tryData([this] {
        for (Lines->First(); !Lines->Eof(); Lines->Next()) {
            if (field(Lines, "Chk")->AsString() != mark)
                continue;
            TargetLines->Append();
            // The code fills the line as typing it would; a window that
            // does not listen still gets the item from the source line.
            TargetLines->FieldByName(QStringLiteral("aBH"))
                ->SetAsString(field(Lines, "aBH")->AsString());
            Field *item = TargetLines->FindField(QStringLiteral("HPID"));
            // An HPID still 0 after the code is set means no listener filled the line, so the item
            // and its name, size and unit are taken from the source line.
            if (item && item->AsInteger() == 0) {
                item->SetValue(field(Lines, "HPID")->Value());
                for (const char *name : {"aPM", "aGG", "aDW"})
                    if (Field *shown = TargetLines->FindField(QLatin1String(name)))
                        shown->SetValue(field(Lines, name)->Value());
            }
            TargetLines->FieldByName(QStringLiteral("SL"))->SetValue(field(Lines, "SL")->Value());
            TargetLines->FieldByName(QStringLiteral("DJ"))->SetValue(field(Lines, "DJ")->Value());
            // SRCNO and SRCSEQ take the source bill number and line number, so each copied line
            // points back to its source.
            TargetLines->FieldByName(QStringLiteral("SRCNO"))
                ->SetValue(field(Lines, "DJBH")->Value());
            TargetLines->FieldByName(QStringLiteral("SRCSEQ"))->SetValue(field(Lines, "HH")->Value());
            TargetLines->Post();
            ++AddedLines;
        }
    });
}

void TReferBaseFrm::btnOkClick()
{
    // BeforeTransfer always runs first. A failed transfer keeps the dialog open with the lines
    // still marked.
    BeforeTransfer();
    if (!TransferLines())
        return;
    // The reference lines are cleared and the target is moved to its first line before the dialog
    // closes as accepted.
    Lines->EmptyDataSet();
    tryData([this] {
        if (TargetLines && TargetLines->Active())
            TargetLines->First();
    });
    accept();
}

void TRef_DdFrm::SetPartner(const QString &name, const QString &ids)
{
    // A KHID PartnerField fills the customer edit, and anything else fills the supplier edit. The
    // tooltip holds the IDs as PickPartners leaves them.
    DBButtonEdit *edit = PartnerField.compare(QLatin1String("KHID"), Qt::CaseInsensitive) == 0
                             ? RzButtonEdit_KH
                             : RzButtonEdit_GYS;
    edit->setText(name);
    edit->setToolTip(ids);
}
