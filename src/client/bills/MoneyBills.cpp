/*
 * Runs the other-income and expense bill windows on top of the generic bill window. The
 * constructor lays the header controls into Panel3 and adds the category line columns. FormShow
 * opens the method and account lists, binds the controls to the header source, and fills the
 * generic window's table, required-field and sequence settings before calling the base. Header
 * edits go through HeaderReactions first; after that, a typed handler code is swapped for the
 * employee's name. On the lines, a code typed into aBH is looked up in SRZCLB to fill SRZCLBID and
 * aMC, and an unknown code opens the category picker. TfrmQtsr and TfrmFykz differ only in their
 * setup.
 */
#include "client/bills/MoneyBills.h"

#include "client/bills/HeaderReactions.h"
#include "client/data/DataModule.h"
#include "client/data/DataSource.h"
#include "client/data/FailureReport.h"
#include "client/masterdata/Employees.h"
#include "client/masterdata/SrzclbHelp.h"
#include "client/ui/DBComboBox.h"
#include "client/ui/DBEdit.h"
#include "client/ui/DBGridEh.h"
#include "client/ui/GridColumn.h"
#include "client/ui/ModalService.h"

#include <QApplication>
#include <QFrame>
#include <QGridLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QScopeGuard>

namespace {

// A null data set gives false, so callers need no separate null check.
bool editing(const DataSet *dataSet)
{
    return dataSet
           && (dataSet->State() == DataSetState::Edit || dataSet->State() == DataSetState::Insert);
}

// Wraps text in single quotes and doubles each quote inside it so it can sit in an SQL literal,
// e.g. A'1 becomes 'A''1'.
QString quoted(QString text)
{
    return QLatin1Char('\'') + text.replace(QLatin1Char('\''), QStringLiteral("''"))
           + QLatin1Char('\'');
}

} // namespace

TfrmMoneyBill::TfrmMoneyBill(TData &data,
                             TSystemFunctionRight &rights,
                             TMoneySetup setup,
                             QWidget *parent)
    : TfrmComDj(data, rights, parent)
    , m_setup(std::move(setup))
{
    // The cast assumes Panel3 already has a QGridLayout.
    auto *grid = static_cast<QGridLayout *>(Panel3->layout());
    int column = 0;
    // Each call takes the next slot, four per row: slot n goes to row n/4, with its label at grid
    // column (n%4)*2 and the control just right of it. The fifth control, edtBZ (n = 4), lands at
    // row 1, label column 0, control column 1.
    const auto place = [&](const QString &caption, QWidget *control, const char *name) {
        control->setObjectName(QString::fromLatin1(name));
        auto *label = new QLabel(caption, Panel3);
        label->setBuddy(control);
        grid->addWidget(label, column / 4, (column % 4) * 2, Qt::AlignRight);
        grid->addWidget(control, column / 4, (column % 4) * 2 + 1);
        ++column;
    };
    // Income chooses the captions and the partner field: a customer bound to aKHMC, or a supplier
    // bound to aGYSMC.
    const bool income = m_setup.Income;
    cmbSFKFS = new DBLookupCombo(Panel3);
    cmbSFKFS->SetDataField(QStringLiteral("SFKFSID"));
    place(income ? QStringLiteral("收款方式") : QStringLiteral("付款方式"), cmbSFKFS, "cmbSFKFS");
    cmbZH = new DBLookupCombo(Panel3);
    cmbZH->SetDataField(QStringLiteral("ZHID"));
    place(income ? QStringLiteral("收款账户") : QStringLiteral("付款账户"), cmbZH, "cmbZH");
    edtJSR = new DBButtonEdit(Panel3);
    edtJSR->SetDataField(QStringLiteral("JSR"));
    edtJSR->SetReadOnly(false); // an employee code may be typed
    place(QStringLiteral("经办人"), edtJSR, "edtJSR");
    edtPartner = new DBButtonEdit(Panel3);
    edtPartner->SetDataField(income ? QStringLiteral("aKHMC") : QStringLiteral("aGYSMC"));
    place(income ? QStringLiteral("客    户") : QStringLiteral("供 应 商"),
          edtPartner,
          income ? "edtKHMC" : "edtGYSMC");
    edtBZ = new DBEdit(Panel3);
    edtBZ->SetDataField(QStringLiteral("BZ"));
    place(QStringLiteral("备    注"), edtBZ, "edtBZ");
    connect(edtPartner, &DBButtonEdit::buttonClicked, this, [this] {
        Handle([this] { PickPartner(); });
    });
    connect(edtJSR, &DBButtonEdit::buttonClicked, this, [this] {
        Handle([this] { PickHandler(); });
    });

    // Only the code column has the ellipsis button, matching DBGrid1EditButtonClick. aMC is
    // read-only because FillLineFromCategory writes it.
    DBGrid1->AddColumn(QStringLiteral("aBH"), QString(), 90)
        ->SetButtonStyle(EditButtonStyle::Ellipsis);
    DBGrid1->AddColumn(QStringLiteral("aMC"), QString(), 160)->SetReadOnly(true);
    DBGrid1->AddColumn(QStringLiteral("JE"), QString(), 100);
    DBGrid1->AddColumn(QStringLiteral("ZY"), QString(), 220);
    // Categories are picked, not items: no quick item lookup, no barcode bar.
    if (PanelBottom)
        PanelBottom->hide();
}

// Joins the detail table to SRZCLB to show each line's category code and name as aBH and aMC.
// Header ID 42 gives "... where ZBID = 42 order by M.HH".
QString TfrmMoneyBill::LineQuery(qint64 headerId) const
{
    return QStringLiteral("select M.*, L.BH as aBH, L.MC as aMC from ") + m_setup.DetailTable
           + QStringLiteral(" M, SRZCLB L, M inner join L on M.SRZCLBID=L.ID where ZBID = ")
           + QString::number(headerId) + QStringLiteral(" order by M.HH");
}

void TfrmMoneyBill::FormShow()
{
    TData &data = Data();
    // Only lists that exist and are closed are opened. A failure goes to ReportFailures, and the
    // combos below are still given whatever data set is found.
    for (const char *name : {"Sfkfs", "Zh"}) {
        DataSet *list = data.dataSet(QString::fromLatin1(name));
        if (list && !list->Active())
            ReportFailures([list] { list->Open(); });
    }
    cmbSFKFS->SetListDataSet(data.dataSet(QStringLiteral("Sfkfs")));
    cmbZH->SetListDataSet(data.dataSet(QStringLiteral("Zh")));
    // Source names are the set names with an 's' prefix, e.g. "Qtsrzb" becomes "sQtsrzb".
    DataSource *header = data.dataSource(QLatin1Char('s') + m_setup.HeaderSet);
    SetHeaderSource(header);
    SetDetailSource(data.dataSource(QLatin1Char('s') + m_setup.DetailSet));
    // Every control in Panel3 that casts to DBEdit or DBLookupCombo is bound to the header source,
    // so the field names set in the constructor are resolved here.
    for (QWidget *control : Panel3->findChildren<QWidget *>()) {
        if (auto *edit = qobject_cast<DBEdit *>(control))
            edit->SetDataSource(header);
        else if (auto *lookup = qobject_cast<DBLookupCombo *>(control))
            lookup->SetDataSource(header);
    }
    strZbTable = m_setup.HeaderTable;
    strMxDetailTables = m_setup.DetailTable;
    FObjectName = m_setup.ObjectName;
    // Each ';' separated "header,line" pair maps a header field to a line field: the header ID
    // goes into the lines' ZBID, and RQ into RQ.
    strZbToMxFields = QStringLiteral("ID,ZBID; RQ,RQ");
    strZbMustFields = QStringLiteral("DJBH; RQ; ABH; SFKFSID; ZHID");
    strZbHelpFields.clear();
    strMxMustFields = QStringLiteral("ABH");
    strMxSequenceField = QStringLiteral("HH");
    TfrmComDj::FormShow();
}

// The base reaction runs first. The rules below act only on a real field while the header is being
// edited.
void TfrmMoneyBill::sZbDataChange(Field *field)
{
    TfrmComDj::sZbDataChange(field);
    DataSet *header = HeaderSet();
    if (!field || !editing(header))
        return;
    // A settlement method or account change is fully handled by SettlementChanged, so nothing
    // further runs for it.
    if (HeaderReactions::SettlementChanged(Data(),
                                           *header,
                                           *field,
                                           cmbSFKFS->DisplayText(),
                                           cmbZH->DisplayText()))
        return;
    // The comparison is case-insensitive, and a cleared handler is left alone.
    if (field->FieldName().compare(QLatin1String("JSR"), Qt::CaseInsensitive) == 0
        && !field->AsString().isEmpty()) {
        // An employee's code typed as the handler becomes the employee's
        // name; anything else stays as typed.
        DataSet *tmp = Data().GetTmpDataSet();
        // The guard closes the shared scratch set on every exit from this block, including a
        // throw.
        const auto close = qScopeGuard([tmp] { tmp->Close(); });
        if (Data().OpenSQL(tmp,
                           QStringLiteral("select XM from YG where BH = ")
                               + quoted(field->AsString()),
                           true)
            && !tmp->IsEmpty()) {
            const QString name = tmp->FieldByName(QStringLiteral("XM"))->AsString();
            // The name is written only when it differs from the field. Writing the same value
            // again would just repeat the lookup.
            if (name != field->AsString())
                field->SetAsString(name);
        }
    }
}

// Both forms select the SRZCLB rows whose BH equals the quoted code, e.g. code A1 ends in "BH =
// 'A1'".
QString TfrmMoneyBill::CategoryStatement(const QString &code) const
{
    return (m_setup.Income ? QStringLiteral("select * from SRZCLB where 1=1 and BH = ")
                           : QStringLiteral("select * from SRZCLB where  BH = "))
           + quoted(code);
}

void TfrmMoneyBill::sMxDataChange(Field *field)
{
    // The lines hold categories: the item entry of the generic window does
    // not run here.
    if (!field || m_filling
        || field->FieldName().compare(QLatin1String("aBH"), Qt::CaseInsensitive) != 0)
        return;
    // The lookup runs only while the line is in Edit or Insert with a non-empty code. m_filling
    // above keeps this method's own writes from re-entering.
    if (!editing(DetailSet()) || field->AsString().isEmpty())
        return;
    FillLineFromCategory(field->AsString());
}

// The ID and name are copied out inside the inner scope, so the scratch set is closed before the
// picker opens or the line is written.
void TfrmMoneyBill::FillLineFromCategory(const QString &code)
{
    DataSet *detail = DetailSet();
    DataSet *tmp = Data().GetTmpDataSet();
    bool found = false;
    QVariant id;
    QString name;
    {
        const auto close = qScopeGuard([tmp] { tmp->Close(); });
        found = Data().OpenSQL(tmp, CategoryStatement(code), true) && !tmp->IsEmpty();
        if (found) {
            id = tmp->FieldByName(QStringLiteral("ID"))->Value();
            name = tmp->FieldByName(QStringLiteral("MC"))->AsString();
        }
    }
    // An unknown code becomes the picker's search text.
    if (!found) {
        OpenCategoryPicker(code);
        return;
    }
    // While m_filling is set, sMxDataChange ignores every change. The guard clears it on return or
    // throw.
    m_filling = true;
    const auto done = qScopeGuard([this] { m_filling = false; });
    detail->FieldByName(QStringLiteral("SRZCLBID"))->SetValue(id);
    detail->FieldByName(QStringLiteral("aMC"))->SetAsString(name);
}

void TfrmMoneyBill::OpenCategoryPicker(const QString &searchText)
{
    // The picker is aimed at the current detail row: its BH column is to go into the line's aBH.
    // It runs modally.
    TfrmSrzclbHelp picker(Data(), this);
    picker.setWindowTitle(m_setup.Income ? QStringLiteral("选择收支类别 - 收入类")
                                         : QStringLiteral("选择收支类别 - 支出类"));
    picker.TargetDataSet = DetailSet();
    picker.TargetFields = QStringLiteral("aBH");
    picker.SourceFields = QStringLiteral("BH");
    picker.SearchText = searchText;
    ModalService::showModal(&picker);
}

void TfrmMoneyBill::DBGrid1EditButtonClick()
{
    const GridColumn *column = DBGrid1->Column(DBGrid1->CurrentColumn());
    // This early return is the only difference from the base handler: the button is ignored in
    // every column but aBH.
    if (!column || column->FieldName().compare(QLatin1String("aBH"), Qt::CaseInsensitive) != 0)
        return; // the button does nothing in the other columns
    TfrmComDj::DBGrid1EditButtonClick();
}

// The generic window's item picker is replaced by the category picker for this bill kind.
void TfrmMoneyBill::OpenItemPicker(const QString &searchText)
{
    OpenCategoryPicker(searchText);
}

bool TfrmMoneyBill::FormKeyDown(QKeyEvent *event)
{
    // A character typed in the code column is a category code for the cell,
    // not the start of the item lookup.
    const GridColumn *column = DBGrid1->Column(DBGrid1->CurrentColumn());
    QWidget *focus = QApplication::focusWidget();
    const bool inGrid = focus && (focus == DBGrid1 || DBGrid1->isAncestorOf(focus));
    const QString text = event->text();
    // Returning false here skips the base handling for a printable key typed without Ctrl or Alt
    // while the focus is in the grid on the aBH column. Any other key, or a key typed in another
    // column, still reaches TfrmComDj::FormKeyDown.
    if (inGrid && column && !text.isEmpty() && text.at(0).isPrint()
        && !(event->modifiers() & (Qt::ControlModifier | Qt::AltModifier))
        && column->FieldName().compare(QLatin1String("aBH"), Qt::CaseInsensitive) == 0)
        return false;
    return TfrmComDj::FormKeyDown(event);
}

void TfrmMoneyBill::PickPartner()
{
    DataSet *header = HeaderSet();
    // No pick happens without a header, in mode "V", or while Panel3 is disabled.
    if (!header || FMode == u"V" || !Panel3->isEnabled())
        return;
    HeaderReactions::PickPartner(Data(), Rights(), *header, m_setup.Income);
}

void TfrmMoneyBill::PickHandler()
{
    DataSet *header = HeaderSet();
    if (!header || FMode == u"V" || !Panel3->isEnabled())
        return;
    // Only the employee's XM is taken, and it is written into JSR.
    HeaderReactions::PickEmployee(Data(), Rights(), *header, [header](const TfrmEemployee &picked) {
        header->FieldByName(QStringLiteral("JSR"))->SetAsString(picked.XM);
    });
}

// The braces fill TMoneySetup in field order: header set, detail set, header table, detail table,
// object name, then Income = true for the customer side.
TfrmQtsr::TfrmQtsr(TData &data, TSystemFunctionRight &rights, QWidget *parent)
    : TfrmMoneyBill(data,
                    rights,
                    {QStringLiteral("Qtsrzb"),
                     QStringLiteral("Qtsr"),
                     QStringLiteral("QTSRZB"),
                     QStringLiteral("QTSR"),
                     QStringLiteral("mnuQtsr"),
                     true},
                    parent)
{
    setObjectName(QStringLiteral("frmQtsr"));
    setWindowTitle(QStringLiteral("其它收入"));
}

// Income = false gives the supplier field and the payment captions.
TfrmFykz::TfrmFykz(TData &data, TSystemFunctionRight &rights, QWidget *parent)
    : TfrmMoneyBill(data,
                    rights,
                    {QStringLiteral("Fykzzb"),
                     QStringLiteral("Fykz"),
                     QStringLiteral("FYKZZB"),
                     QStringLiteral("FYKZ"),
                     QStringLiteral("mnuFykz"),
                     false},
                    parent)
{
    setObjectName(QStringLiteral("frmFykz"));
    setWindowTitle(QStringLiteral("费用开支"));
}
