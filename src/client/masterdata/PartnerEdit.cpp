/*
 * Helpers shared by the customer and supplier editors, working on the editor's data source or on a
 * given dataset. AddAreaBox builds the DQID lookup with WithButton. It wires the button to
 * ShowAreaWindow, which rereads the shared "Dq" list so the lookup sees areas added there.
 * FillFromShortName and CopyAreaName copy derived values into the current record. DuplicateRule
 * builds the text that checks a short name against the other rows.
 */
#include "client/masterdata/PartnerEdit.h"

#include "client/data/DataModule.h"
#include "client/masterdata/AreaTree.h"
#include "client/masterdata/ComEdit.h"
#include "client/masterdata/Mnemonic.h"
#include "client/ui/DBComboBox.h"
#include "client/ui/DBEdit.h"
#include "client/ui/ModalForm.h"

#include <QFormLayout>
#include <QHBoxLayout>
#include <QTabWidget>
#include <QToolButton>
#include <QVBoxLayout>

namespace {

// Closing and then opening makes the dataset read its rows again. A null dataset is ignored.
void reopen(DataSet *dataSet)
{
    if (!dataSet)
        return;
    dataSet->Close();
    dataSet->Open();
}

} // namespace

namespace PartnerEdit {

BoxWithButton WithButton(QWidget *box, const char *buttonName, QWidget *parent)
{
    BoxWithButton result;
    result.row = new QWidget(parent);
    auto *layout = new QHBoxLayout(result.row);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(2);
    // The box is moved into the row, so it is destroyed with the row rather than with its former
    // parent.
    box->setParent(result.row);
    result.button = new QToolButton(result.row);
    result.button->setObjectName(QLatin1String(buttonName));
    result.button->setText(QStringLiteral("…"));
    // NoFocus keeps the button out of the tab order, so tabbing moves from box to box.
    result.button->setFocusPolicy(Qt::NoFocus);
    layout->addWidget(box, 1);
    layout->addWidget(result.button);
    return result;
}

AreaBox AddAreaBox(TfrmComEdit &editor, TData &data, QWidget *page)
{
    auto *combo = new DBLookupCombo(page);
    combo->setObjectName(QStringLiteral("RzDBLookupCombo_DQ"));
    combo->SetDataSource(editor.EditSource());
    combo->SetDataField(QStringLiteral("DQID"));
    combo->SetListDataSet(data.dataSet(QStringLiteral("Dq")));
    combo->SetKeyField(QStringLiteral("ID"));
    combo->SetListField(QStringLiteral("MC"));
    const BoxWithButton row = WithButton(combo, "btnNewDq", page);
    // data and editor are captured by reference and must outlive the button. Because editor is the
    // connection's context, the connection ends when the editor is destroyed.
    QObject::connect(row.button, &QToolButton::clicked, &editor, [&data, &editor] {
        ShowAreaWindow(data, &editor);
    });
    return {row.row, combo, row.button};
}

BankPage AddBankPage(TfrmComEdit &editor, bool withCreditLimit)
{
    BankPage bank;
    bank.page = new QWidget(editor.RzPageClient);
    bank.page->setObjectName(QStringLiteral("TabSheet_YHXX"));
    editor.RzPageClient->addTab(bank.page, QStringLiteral("银行信息"));
    auto *form = new QFormLayout(bank.page);
    auto add = [&editor, &bank, form](const char *name,
                                      const QString &field,
                                      const QString &caption,
                                      bool number = false) {
        // Only the credit limit uses the number box. Rows appear in the order of the add calls
        // below.
        DBEdit *box = number ? new DBNumberEdit(bank.page) : new DBEdit(bank.page);
        box->setObjectName(QLatin1String(name));
        box->SetDataSource(editor.EditSource());
        box->SetDataField(field);
        form->addRow(caption, box);
        return box;
    };
    bank.account = add("RzDBEdit_YHZH", QStringLiteral("YHZH"), QStringLiteral("银行帐号"));
    bank.bank = add("RzDBEdit_KHYH", QStringLiteral("KHYH"), QStringLiteral("开户银行"));
    bank.taxNumber = add("RzDBEdit_NSH", QStringLiteral("NSH"), QStringLiteral("纳 税 号"));
    // Without a credit limit, creditLimit stays null and callers must allow for that.
    if (withCreditLimit)
        bank.creditLimit = add("RzDBEdit_XYED",
                               QStringLiteral("XYED"),
                               QStringLiteral("信用额度"),
                               true);
    bank.remarks = add("RzDBEdit_BZ", QStringLiteral("BZ"), QStringLiteral("备    注"));
    return bank;
}

void FillFromShortName(DataSet *dataSet, const QString &name)
{
    if (!dataSet || name.isEmpty())
        return;
    // Both fields are fetched with FieldByName and not checked, so the dataset must have QC and
    // ZJM.
    Field *qc = dataSet->FieldByName(QStringLiteral("QC"));
    Field *zjm = dataSet->FieldByName(QStringLiteral("ZJM"));
    const bool fillName = qc->AsString().isEmpty();
    const QString code = Mnemonic(name).trimmed();
    // Example: with name 北京朝阳, QC empty and ZJM "X", only QC is filled. If ZJM is empty too, it
    // becomes BJCY. A mnemonic that trims to empty never fills ZJM.
    const bool fillCode = zjm->AsString().isEmpty() && !code.isEmpty();
    if (!fillName && !fillCode)
        return;
    // Edit is called only when a field will change and the record is not already being edited or
    // inserted.
    if (dataSet->State() != DataSetState::Edit && dataSet->State() != DataSetState::Insert)
        dataSet->Edit();
    if (fillName)
        qc->SetAsString(name);
    if (fillCode)
        zjm->SetAsString(code);
}

void CopyAreaName(TData &data, DataSet *dataSet)
{
    Field *dqid = dataSet->FieldByName(QStringLiteral("DQID"));
    // aDQMC is optional (FindField) but DQID is required. A null DQID leaves the name as it is.
    Field *name = dataSet->FindField(QStringLiteral("aDQMC"));
    if (!name || dqid->IsNull())
        return;
    DataSet *scratch = data.GetTmpDataSet();
    if (!data.OpenSQL(scratch,
                      QStringLiteral("select MC from DQ where ID = ")
                          + QString::number(dqid->AsInteger()),
                      true))
        return;
    const bool found = !scratch->IsEmpty();
    const QString mc = found ? scratch->Fields().at(0)->AsString() : QString();
    scratch->Close();
    // When no area has that ID, the old name stays.
    if (found)
        name->SetAsString(mc);
}

void ShowAreaWindow(TData &data, QWidget *owner)
{
    ShowModalForm([&data] { return new TfrmDq(data); }, owner);
    // The list is reread after the modal window closes, so lookups bound to "Dq" show areas added
    // or renamed there.
    reopen(data.dataSet(QStringLiteral("Dq")));
}

QString DuplicateRule(const QString &label, const QString &table, DataSet *dataSet)
{
    QString name = dataSet->FieldByName(QStringLiteral("MC"))->AsString();
    // Quotes in the name are doubled for the SQL literal. Example: label 客户, table kh, MC O'Neil
    // and ID 7 give "客户|select MC from kh where  MC= 'O''Neil' and id <> 7". Excluding the
    // record's own ID keeps an unchanged name from matching itself.
    name.replace(QLatin1Char('\''), QStringLiteral("''"));
    return label + QStringLiteral("|select MC from ") + table + QStringLiteral(" where  MC= '")
           + name + QStringLiteral("'") + QStringLiteral(" and id <> ")
           + QString::number(dataSet->FieldByName(QStringLiteral("ID"))->AsInteger());
}

} // namespace PartnerEdit
