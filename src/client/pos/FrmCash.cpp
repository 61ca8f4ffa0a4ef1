/*
 * The till's payment dialog. The caller sets the amount due; the cashier types the amount
 * tendered, and leaving that box fills in the change. On 确定 both amounts must be numbers, and a
 * receipt of the sale lines is printed first if the box is ticked. Afterwards the caller reads
 * back the amounts, the change and the receipt choice. The receipt setting is loaded from the
 * program folder's config when the dialog is built and saved back when it is destroyed.
 */
#include "client/pos/FrmCash.h"

#include "client/data/AppConfig.h"
#include "client/data/MessageService.h"
#include "client/pos/CheckoutMath.h"
#include "client/pos/XiaoPiaoPrint.h"

#include <QCheckBox>
#include <QFormLayout>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

TFrmCash::TFrmCash(DataSet *lines, const QString &programFolder, QWidget *parent)
    : TCheckoutDialog(parent)
    , m_lines(lines)
    , m_programFolder(programFolder)
{
    setObjectName(QStringLiteral("FrmCash"));
    setWindowTitle(QStringLiteral("收银"));

    // Amounts in large figures, to be read at a glance at the counter.
    QFont large = font();
    large.setPixelSize(24);
    auto amountBox = [&](const char *name, bool readOnly) {
        auto *edit = new QLineEdit(this);
        edit->setObjectName(QLatin1String(name));
        edit->setFont(large);
        edit->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
        edit->setReadOnly(readOnly);
        edit->setMaxLength(30);
        // Typing goes straight to the box, with no input method composing text in an amount.
        edit->setAttribute(Qt::WA_InputMethodEnabled, false);
        return edit;
    };
    edtYS = amountBox("edtYS", true);
    edtSS = amountBox("edtSS", false);
    edtZL = amountBox("edtZL", true);
    // The change shows 0 until a change is worked out; tenderedLeft never clears it.
    edtZL->setText(QStringLiteral("0"));
    cbPrint = new QCheckBox(QStringLiteral("打印小票"), this);
    cbPrint->setObjectName(QStringLiteral("cbPrint"));
    cbPrint->setChecked(AppConfig(m_programFolder).printReceipt());

    auto *form = new QFormLayout;
    form->addRow(QStringLiteral("应收"), edtYS);
    form->addRow(QStringLiteral("实收"), edtSS);
    form->addRow(QStringLiteral("找零"), edtZL);
    form->addRow(QString(), cbPrint);
    auto *layout = new QVBoxLayout(this);
    layout->addLayout(form);
    layout->addLayout(ButtonRow());

    // Tab starts from the tendered box and goes on to the change, 确定 and 取消, then wraps to the due
    // box and the check box.
    setTabOrder(edtSS, edtZL);
    setTabOrder(edtZL, btnOK);
    setTabOrder(btnOK, btnCancel);
    setTabOrder(btnCancel, edtYS);
    setTabOrder(edtYS, cbPrint);

    // Leaving the tendered box works out the change; a bad amount there or in the due box is
    // reported through Refuse.
    OnLeave(edtSS, [this] { tenderedLeft(); });
    resize(360, 240);
}

// cbPrint is a child widget and is still alive here, because QObject deletes children only after
// this body runs.
TFrmCash::~TFrmCash()
{
    // Kept however the dialog closed, also when the receipt failed.
    AppConfig(m_programFolder).setPrintReceipt(cbPrint->isChecked());
}

void TFrmCash::SetAmountDue(const QString &text)
{
    edtYS->setText(text);
}

void TFrmCash::SetAmountTendered(const QString &text)
{
    edtSS->setText(text);
}

QString TFrmCash::AmountDue() const
{
    return edtYS->text();
}

QString TFrmCash::AmountTendered() const
{
    return edtSS->text();
}

QString TFrmCash::Change() const
{
    return edtZL->text();
}

bool TFrmCash::PrintReceipt() const
{
    return cbPrint->isChecked();
}

void TFrmCash::showEvent(QShowEvent *event)
{
    TCheckoutDialog::showEvent(event);
    // Each time the dialog appears, typing goes straight into 实收, and the selected text is
    // replaced.
    edtSS->setFocus(Qt::OtherFocusReason);
    edtSS->selectAll();
}

void TFrmCash::tenderedLeft()
{
    const QString change = Checkout::ChangeText(edtYS->text(), edtSS->text());
    // When either box is blank, the change keeps its last text.
    if (!change.isEmpty())
        edtZL->setText(change);
}

bool TFrmCash::CheckOK()
{
    // A blank amount due would read as 0, so it is refused here with its own message before the
    // number checks.
    if (edtYS->text().trimmed().isEmpty()) {
        MessageService::instance().information(QStringLiteral("应收金额不能为空！"));
        edtYS->setFocus(Qt::OtherFocusReason);
        return false;
    }
    // The caller goes on with these amounts: a sale never closes on a text
    // that is no number.
    if (!CheckNumber(edtYS) || !CheckNumber(edtSS))
        return false;
    // Printing comes before accept and only after both amounts read as numbers, so a refused OK
    // prints nothing.
    if (cbPrint->isChecked())
        TXiaoPiaoPrint(m_lines, AppConfig(m_programFolder).sysConfigPath()).Print();
    return true;
}
