#include "client/bills/PurIn.h"

#include "client/bills/BillPickers.h"
#include "client/data/DataModule.h"
#include "client/data/DataSource.h"
#include "client/data/FailureReport.h"
#include "client/masterdata/Employees.h"
#include "client/masterdata/Suppliers.h"
#include "client/ui/DBComboBox.h"
#include "client/ui/DBEdit.h"
#include "client/ui/DBGridEh.h"
#include "client/ui/GridColumn.h"

#include <QFrame>
#include <QGridLayout>
#include <QLabel>

TfrmPurIn::TfrmPurIn(TData &data, TSystemFunctionRight &rights, QWidget *parent)
    : TfrmComDj(data, rights, parent)
{
    setObjectName(QStringLiteral("frmPurIn"));
    setWindowTitle(QStringLiteral("采购入库单"));
    buildHeaderPanel();
    buildColumns();
}

QString TfrmPurIn::LineStatement(qint64 headerId)
{
    return QStringLiteral(" select M.*,  H.BH as aBH, H.PM as aPM, H.DW as aDW, H.GG as "
                          "aGG,H.HPHSFSID,TypeName  from (CGSH M left join HP H on M.HPID=H.ID) "
                          "left join Pub_ItemType P on H.HPLBID=P.ItemType  where ZBID = ")
           + QString::number(headerId) + QStringLiteral("  order by M.HH");
}

QString TfrmPurIn::LineQuery(qint64 headerId) const
{
    return LineStatement(headerId);
}

void TfrmPurIn::buildHeaderPanel()
{
    auto *grid = static_cast<QGridLayout *>(Panel3->layout());
    int row = 0;
    int column = 0;
    const auto place = [&](const QString &caption, QWidget *control, const char *name) {
        control->setObjectName(QString::fromLatin1(name));
        auto *label = new QLabel(caption, Panel3);
        label->setBuddy(control);
        grid->addWidget(label, row, column * 2, Qt::AlignRight);
        grid->addWidget(control, row, column * 2 + 1);
        if (++column == 4) {
            column = 0;
            ++row;
        }
    };
    edtGYSMC = new DBButtonEdit(Panel3);
    edtGYSMC->SetDataField(QStringLiteral("aGYSMC"));
    place(QStringLiteral("供 应 商"), edtGYSMC, "edtGYSMC");
    cmbCK = new DBLookupCombo(Panel3);
    cmbCK->SetDataField(QStringLiteral("CKID"));
    place(QStringLiteral("进货仓"), cmbCK, "cmbCK");
    edtYWY = new DBButtonEdit(Panel3);
    edtYWY->SetDataField(QStringLiteral("YWY"));
    place(QStringLiteral("业务员"), edtYWY, "edtYWY");
    cmbFPLX = new DBComboBox(Panel3);
    cmbFPLX->SetStyle(DBComboBox::Style::DropDownList);
    cmbFPLX->addItems(
        {QStringLiteral("收据"), QStringLiteral("普通发票"), QStringLiteral("增值税发票")});
    cmbFPLX->SetDataField(QStringLiteral("aFPLX"));
    place(QStringLiteral("发票类型"), cmbFPLX, "cmbFPLX");
    edtPH = new DBEdit(Panel3);
    edtPH->SetDataField(QStringLiteral("PH"));
    place(QStringLiteral("发票号码"), edtPH, "edtPH");
    edtFKQX = new DBNumberEdit(Panel3);
    edtFKQX->SetDataField(QStringLiteral("FKQX"));
    place(QStringLiteral("付款期限"), edtFKQX, "edtFKQX");
    edtXFJE = new DBNumberEdit(Panel3);
    edtXFJE->SetDataField(QStringLiteral("XFJE"));
    place(QStringLiteral("现付金额"), edtXFJE, "edtXFJE");
    cmbSFKFS = new DBLookupCombo(Panel3);
    cmbSFKFS->SetDataField(QStringLiteral("SFKFSID"));
    place(QStringLiteral("结算方式"), cmbSFKFS, "cmbSFKFS");
    cmbZH = new DBLookupCombo(Panel3);
    cmbZH->SetDataField(QStringLiteral("ZHID"));
    place(QStringLiteral("付款账户"), cmbZH, "cmbZH");
    edtNZK = new DBNumberEdit(Panel3);
    edtNZK->SetDataField(QStringLiteral("NZK"));
    place(QStringLiteral("折扣"), edtNZK, "edtNZK");
    edtBZ = new DBEdit(Panel3);
    edtBZ->SetDataField(QStringLiteral("BZ"));
    place(QStringLiteral("摘要"), edtBZ, "edtBZ");
    edtYFJE = new DBNumberEdit(Panel3);
    edtYFJE->setObjectName(QStringLiteral("edtYFJE"));
    edtYFJE->SetDataField(QStringLiteral("YFJE"));
    edtYFJE->setEnabled(false);
    edtYFJE->hide();

    connect(edtGYSMC, &DBButtonEdit::buttonClicked, this, [this] {
        Handle([this] { PickSupplier(); });
    });
    connect(edtYWY, &DBButtonEdit::buttonClicked, this, [this] {
        Handle([this] { PickSalesman(); });
    });
}

void TfrmPurIn::buildColumns()
{
    DBGrid1->AddColumn(QStringLiteral("aBH"), QStringLiteral("货品编号"), 90)
        ->SetButtonStyle(EditButtonStyle::Ellipsis);
    DBGrid1->AddColumn(QStringLiteral("aPM"), QStringLiteral("货品名称"), 150)->SetReadOnly(true);
    DBGrid1->AddColumn(QStringLiteral("aGG"), QString(), 90)->SetReadOnly(true);
    DBGrid1->AddColumn(QStringLiteral("aDW"), QString(), 40)->SetReadOnly(true);
    DBGrid1->AddColumn(QStringLiteral("SL"), QString(), 70);
    DBGrid1->AddColumn(QStringLiteral("DJ"), QString(), 80);
    DBGrid1->AddColumn(QStringLiteral("NZK"), QStringLiteral("折扣"), 50);
    DBGrid1->AddColumn(QStringLiteral("NSL"), QString(), 50);
    DBGrid1->AddColumn(QStringLiteral("cJE"), QStringLiteral("价税合计"), 110)->SetReadOnly(true);
    DBGrid1->AddColumn(QStringLiteral("SRCNO"), QStringLiteral("订单号"), 90)->SetVisible(false);
    DBGrid1->AddColumn(QStringLiteral("DDID"), QStringLiteral("订单序号"), 60)->SetVisible(false);
}

void TfrmPurIn::FormShow()
{
    TData &data = Data();
    const auto openList = [&](const char *name, const QString &statement) {
        DataSet *list = data.dataSet(QString::fromLatin1(name));
        if (!list || list->Active())
            return;
        ReportFailures([&] {
            if (list->CommandText().isEmpty())
                list->SetCommandText(statement);
            list->Open();
        });
    };
    openList("Ck", Rights().WarehouseSQL());
    openList("Sfkfs", QString()); // their providers' own statements
    openList("Zh", QString());
    cmbCK->SetListDataSet(data.dataSet(QStringLiteral("Ck")));
    cmbSFKFS->SetListDataSet(data.dataSet(QStringLiteral("Sfkfs")));
    cmbZH->SetListDataSet(data.dataSet(QStringLiteral("Zh")));

    DataSource *header = data.dataSource(QStringLiteral("sCgshzb"));
    SetHeaderSource(header);
    SetDetailSource(data.dataSource(QStringLiteral("sCgsh")));
    const auto controls = Panel3->findChildren<QWidget *>();
    for (QWidget *control : controls) {
        if (auto *edit = qobject_cast<DBEdit *>(control))
            edit->SetDataSource(header);
        else if (auto *combo = qobject_cast<DBComboBox *>(control))
            combo->SetDataSource(header);
        else if (auto *lookup = qobject_cast<DBLookupCombo *>(control))
            lookup->SetDataSource(header);
    }

    strZbTable = QStringLiteral("CGSHZB");
    strMxDetailTables = QStringLiteral("CGSH");
    FObjectName = QStringLiteral("mnuCgsh");
    strZbToMxFields = QStringLiteral("ID,ZBID; RQ,RQ; CKID,CKID;DJBH,DJBH");
    strZbMustFields = QStringLiteral("DJBH;RQ;AGYSMC;CKID;ACGLX;AFPLX;YWY");
    strZbHelpFields = QStringLiteral("AGYSBH");
    strMxMustFields = QStringLiteral("ABH");
    strMxSequenceField = QStringLiteral("HH");
    TfrmComDj::FormShow();
}

void TfrmPurIn::PickSupplier()
{
    DataSet *header = HeaderSet();
    if (!header || FMode == u"V" || !Panel3->isEnabled())
        return;
    TfrmVendCust picker(Data(), Rights());
    picker.SetSelectMode(true);
    picker.ShowModal();
    if (!picker.Selected || picker.SelectedID.isEmpty())
        return;
    if (header->State() == DataSetState::Browse)
        header->Edit();
    header->FieldByName(QStringLiteral("GYSID"))->SetValue(picker.SelectedID);
    header->FieldByName(QStringLiteral("aGYSMC"))->SetAsString(picker.SelectedName);
}

void TfrmPurIn::PickSalesman()
{
    DataSet *header = HeaderSet();
    if (!header || FMode == u"V" || !Panel3->isEnabled())
        return;
    TfrmEemployee picker(Data(), Rights());
    picker.SetSelectMode(true);
    picker.ShowModal();
    if (!picker.Selected || picker.ID.isEmpty())
        return;
    if (header->State() == DataSetState::Browse)
        header->Edit();
    header->FieldByName(QStringLiteral("YGID"))->SetValue(picker.ID);
    header->FieldByName(QStringLiteral("YWY"))->SetAsString(picker.XM);
}

void TfrmPurIn::aReferExecute()
{
    if (FMode == u"V" || !Panel3->isEnabled())
        return;
    BillPickers::ReferSourceBill(Data(), Rights(), Context(), edtGYSMC, this);
}
