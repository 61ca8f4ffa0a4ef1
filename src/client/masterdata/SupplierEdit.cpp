/*
 * Implements the supplier editor. The constructor lays out labelled, data-bound boxes two to a row
 * on the basic page, and takes the area row and the bank page from the PartnerEdit helpers.
 * FormShow sets the required fields and the table Gys, and opens the area list. A change of DQID
 * copies the area name through PartnerEdit. When focus leaves the short-name box, the event filter
 * calls NameBoxLeft, which passes the trimmed text to PartnerEdit::FillFromShortName. The
 * duplicate rule comes from PartnerEdit::DuplicateRule.
 */
#include "client/masterdata/SupplierEdit.h"

#include "client/data/DataModule.h"
#include "client/masterdata/PartnerEdit.h"
#include "client/ui/DBCheckBox.h"
#include "client/ui/DBEdit.h"

#include <QEvent>
#include <QGridLayout>
#include <QLabel>

TfrmVendCustEdit::TfrmVendCustEdit(TData &data,
                                   DataSet *dataSet,
                                   const QString &mode,
                                   QWidget *parent)
    : TfrmComEdit(data, dataSet, mode, parent)
{
    SetComponentName(QStringLiteral("frmVendCustEdit"));

    // Passing number = true creates a DBNumberEdit. Only the opening amount QCJE uses it.
    auto edit = [this](QWidget *page, const char *name, const QString &field, bool number = false) {
        DBEdit *e = number ? new DBNumberEdit(page) : new DBEdit(page);
        e->setObjectName(QLatin1String(name));
        e->SetDataSource(EditSource());
        e->SetDataField(field);
        return e;
    };

    QWidget *page = TabSheet_JBXX;
    auto *grid = new QGridLayout(page);
    // Each logical column takes two grid columns, label then box. Row 2, column 1 puts the label
    // in grid column 2 and the box in grid column 3.
    auto place = [grid, page](int row, int column, const QString &caption, QWidget *box) {
        grid->addWidget(new QLabel(caption, page), row, column * 2);
        grid->addWidget(box, row, column * 2 + 1);
    };
    // The ID box from the base editor is bound here to the supplier code BH.
    RzDBEdit_ID->SetDataField(QStringLiteral("BH"));
    RzDBEdit_Name = edit(page, "RzDBEdit_Name", QStringLiteral("MC"));
    // The filter lets eventFilter see focus leaving the short-name box.
    RzDBEdit_Name->installEventFilter(this);
    RzDBEdit_ZJM = edit(page, "RzDBEdit_ZJM", QStringLiteral("ZJM"));
    RzDBEdit_QC = edit(page, "RzDBEdit_QC", QStringLiteral("QC"));

    // The helper builds both the area combo and its new-area button; area.row is the widget that
    // holds them in the grid.
    const PartnerEdit::AreaBox area = PartnerEdit::AddAreaBox(*this, data, page);
    RzDBLookupCombo_DQ = area.combo;
    btnNewDq = area.button;

    RzDBEdit_DZ = edit(page, "RzDBEdit_DZ", QStringLiteral("DZ"));
    RzDBEdit_DH = edit(page, "RzDBEdit_DH", QStringLiteral("DH"));
    RzDBEdit_WZ = edit(page, "RzDBEdit_WZ", QStringLiteral("WZ"));
    RzDBEdit_CZ = edit(page, "RzDBEdit_CZ", QStringLiteral("CZ"));
    RzDBEdit_LXR = edit(page, "RzDBEdit_LXR", QStringLiteral("LXR"));
    RzDBEdit_YB = edit(page, "RzDBEdit_YB", QStringLiteral("YB"));
    RzDBEdit_QCJE = edit(page, "RzDBEdit_QCJE", QStringLiteral("QCJE"), true);
    RzDBEdit_DY = edit(page, "RzDBEdit_DY", QStringLiteral("DY"));
    RzDBCheckBox_ZT = new DBCheckBox(QStringLiteral("非使用中"), page);
    RzDBCheckBox_ZT->setObjectName(QStringLiteral("RzDBCheckBox_ZT"));
    RzDBCheckBox_ZT->SetDataSource(EditSource());
    RzDBCheckBox_ZT->SetDataField(QStringLiteral("ZT"));

    place(0, 0, QStringLiteral("编    号"), RzDBEdit_ID);
    place(0, 1, QStringLiteral("简    称"), RzDBEdit_Name);
    place(1, 0, QStringLiteral("助 记 码"), RzDBEdit_ZJM);
    place(1, 1, QStringLiteral("全    称"), RzDBEdit_QC);
    place(2, 0, QStringLiteral("所属地区"), area.row);
    place(2, 1, QStringLiteral("地    址"), RzDBEdit_DZ);
    place(3, 0, QStringLiteral("电    话"), RzDBEdit_DH);
    place(3, 1, QStringLiteral("网    址"), RzDBEdit_WZ);
    place(4, 0, QStringLiteral("传    真"), RzDBEdit_CZ);
    place(4, 1, QStringLiteral("联 系 人"), RzDBEdit_LXR);
    place(5, 0, QStringLiteral("邮    编"), RzDBEdit_YB);
    place(5, 1, QStringLiteral("期初应付"), RzDBEdit_QCJE);
    place(6, 0, QStringLiteral("电子邮箱"), RzDBEdit_DY);
    // The not-in-use check box sits in the box column of row 6, next to the email field.
    grid->addWidget(RzDBCheckBox_ZT, 6, 3);
    // Stretching the empty row 7 keeps all fields packed at the top of the page.
    grid->setRowStretch(7, 1);

    // The bank page and its four boxes come from the shared helper and are stored in this editor's
    // members.
    const PartnerEdit::BankPage bank = PartnerEdit::AddBankPage(*this, false);
    TabSheet_YHXX = bank.page;
    RzDBEdit_YHZH = bank.account;
    RzDBEdit_KHYH = bank.bank;
    RzDBEdit_NSH = bank.taxNumber;
    RzDBEdit_BZ = bank.remarks;

    resize(620, 320);
}

void TfrmVendCustEdit::FormShow()
{
    // BH, MC and DQID must all be filled before a save.
    RequiredFields = QStringLiteral("BH;MC;DQID");
    TableName = QStringLiteral("Gys");
    // The area list is opened only when it is closed.
    if (DataSet *areas = Data().dataSet(QStringLiteral("Dq")); areas && !areas->Active())
        areas->Open();
    TfrmComEdit::FormShow();
}

void TfrmVendCustEdit::sDataChange(Field *field)
{
    // Only a change of DQID, matched ignoring case, triggers the area name copy.
    if (field && field->FieldName().compare(QLatin1String("DQID"), Qt::CaseInsensitive) == 0)
        PartnerEdit::CopyAreaName(Data(), EditDataSet());
}

void TfrmVendCustEdit::SetDuplicateValue()
{
    DuplicateCheck = PartnerEdit::DuplicateRule(QStringLiteral("【供应商简称】"),
                                                QStringLiteral("Gys"),
                                                EditDataSet());
}

void TfrmVendCustEdit::NameBoxLeft()
{
    // The box's own text is used, trimmed of surrounding spaces, together with the edit dataset.
    PartnerEdit::FillFromShortName(EditDataSet(), RzDBEdit_Name->text().trimmed());
}

bool TfrmVendCustEdit::eventFilter(QObject *watched, QEvent *event)
{
    // Only focus leaving the short-name box while an edit dataset exists calls NameBoxLeft. The
    // event always goes on to the base filter, so it is never consumed.
    if (watched == RzDBEdit_Name && event->type() == QEvent::FocusOut && EditDataSet())
        NameBoxLeft();
    return TfrmComEdit::eventFilter(watched, event);
}
