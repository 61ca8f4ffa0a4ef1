/*
 * Builds the recall dialog: a read-only, row-select grid over the data module's dsTmp source, with
 * columns for number, date, salesperson and amount. The first time the dialog is shown, the
 * dataset Tmp is reopened with the held-sales statement. Pick reads the ID of the row Tmp stands
 * on and closes with OK, or with Cancel when no ID was read; the caller then takes BillID.
 */
#include "client/pos/FrmQd.h"

#include "client/data/DataModule.h"
#include "client/data/FailureReport.h"
#include "client/ui/DBGridEh.h"

#include <QLabel>
#include <QPushButton>
#include <QTableView>
#include <QVBoxLayout>

TFrmQd::TFrmQd(TData &data, QWidget *parent)
    : TCheckoutDialog(parent)
    , m_data(data)
{
    setObjectName(QStringLiteral("FrmQd"));
    setWindowTitle(QStringLiteral("取单"));

    lblHint = new QLabel(QStringLiteral("Enter键选择要解挂的单 Esc键取消"), this);
    lblHint->setObjectName(QStringLiteral("lblHint"));
    DBGrid1 = new TDBGridEh(this);
    DBGrid1->setObjectName(QStringLiteral("DBGrid1"));
    DBGrid1->SetReadOnly(true);
    DBGrid1->SetRowSelect(true);
    DBGrid1->SetAllowInsert(false);
    DBGrid1->SetAllowAppend(false);
    DBGrid1->SetAutoFitColWidths(true);
    DBGrid1->AddColumn(QStringLiteral("ID"), QStringLiteral("单号"), 110);
    DBGrid1->AddColumn(QStringLiteral("RQ"), QStringLiteral("日期"), 150)->SetReadOnly(true);
    DBGrid1->AddColumn(QStringLiteral("YWY"), QStringLiteral("营业员"), 80);
    DBGrid1->AddColumn(QStringLiteral("JE"), QStringLiteral("金额"), 90);
    DBGrid1->SetDataSource(data.dataSource(QStringLiteral("dsTmp")));

    auto *layout = new QVBoxLayout(this);
    layout->addWidget(lblHint);
    layout->addWidget(DBGrid1, 1);
    layout->addLayout(ButtonRow());
    setTabOrder(DBGrid1, btnOK);
    setTabOrder(btnOK, btnCancel);

    // The grid keeps Enter for itself: it picks the row.
    connect(DBGrid1, &TDBGridEh::rowActivated, this, &TFrmQd::Pick);
    resize(480, 320);
}

QString TFrmQd::HeldBillsStatement()
{
    return QStringLiteral(
        " select ID,RQ,YWY,JE  from LSKDZB Z where Z.BillType='1' order by Z.DJBH  ");
}

void TFrmQd::showEvent(QShowEvent *event)
{
    TCheckoutDialog::showEvent(event);
    // m_opened keeps the query to the first show, so showing the dialog again neither reloads the
    // list nor moves the current row.
    if (m_opened)
        return;
    m_opened = true;
    DataSet *held = m_data.Tmp;
    // A list the server could not give is told; the dialog then holds nothing to pick.
    ReportFailures([held] {
        held->Close();
        held->SetCommandText(HeldBillsStatement());
        held->Open();
        // The sale's number is a key, not an amount: no thousands separators.
        if (Field *id = held->FindField(QStringLiteral("ID")))
            id->SetDisplayFormat(QStringLiteral("0"));
    });
    // Focus goes to the grid's view so the arrows and Enter act on the rows at once.
    DBGrid1->view()->setFocus(Qt::OtherFocusReason);
}

void TFrmQd::Pick()
{
    DataSet *held = m_data.Tmp;
    // If Tmp is closed (the list could not be opened) or empty, no ID is read; an empty m_billID
    // then leads to reject, so the till keeps its sale.
    if (held->Active() && !held->IsEmpty())
        m_billID = held->FieldByName(QStringLiteral("ID"))->AsString();
    if (m_billID.isEmpty())
        reject();
    else
        accept();
}
