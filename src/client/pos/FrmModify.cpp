/*
 * Builds the line-change dialog over the bill's lines dataset. The item's code and name are read
 * from the current line once, in the constructor. FillFromLine or SetValues fills the quantity,
 * price, discount and amount boxes. Leaving any of the three editable boxes recomputes the amount
 * through Checkout::LineAmountText. CheckOK allows OK only when all three parse as numbers, and
 * the caller then reads them back through Quantity, Price and Discount.
 */
#include "client/pos/FrmModify.h"

#include "client/data/DataSet.h"
#include "client/data/SharedUtilities.h"
#include "client/pos/CheckoutMath.h"

#include <QFormLayout>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace {

// Returns the named field's text on the current line. It returns an empty string when there is no
// dataset, the dataset is closed or has no rows, or the field does not exist, so the read-only
// boxes show blank instead of failing.
QString fieldText(DataSet *lines, const char *name)
{
    if (!lines || !lines->Active() || lines->IsEmpty())
        return QString();
    const Field *field = lines->FindField(QLatin1String(name));
    return field ? field->AsString() : QString();
}

// Uses the same guards as fieldText, but falls back to "0" so that a missing quantity, price or
// discount still reads as a number; present values go through VariantToText rather than AsString.
QString fieldNumber(DataSet *lines, const char *name)
{
    if (!lines || !lines->Active() || lines->IsEmpty())
        return QStringLiteral("0");
    const Field *field = lines->FindField(QLatin1String(name));
    return field ? VariantToText(field->Value()) : QStringLiteral("0");
}

} // namespace

TFrmModify::TFrmModify(DataSet *lines, QWidget *parent)
    : TCheckoutDialog(parent)
    , m_lines(lines)
{
    setObjectName(QStringLiteral("FrmModify"));
    setWindowTitle(QStringLiteral("修改"));

    // Every box takes at most 30 characters and has the input method switched off, so typed
    // characters go straight into the box instead of through an input method.
    auto box = [this](const char *name, bool readOnly) {
        auto *edit = new QLineEdit(this);
        edit->setObjectName(QLatin1String(name));
        edit->setReadOnly(readOnly);
        edit->setMaxLength(30);
        edit->setAttribute(Qt::WA_InputMethodEnabled, false);
        return edit;
    };
    edtBH = box("edtBH", true);
    edtPM = box("edtPM", true);
    // Shown, never visited: the cashier starts at the quantity.
    edtBH->setFocusPolicy(Qt::NoFocus);
    edtPM->setFocusPolicy(Qt::NoFocus);
    edtSL = box("edtSL", false);
    edtDJ = box("edtDJ", false);
    edtZK = box("edtZK", false);
    edtJE = box("edtJE", true);
    // The code and name are set only here, from the line the dataset stands on at construction;
    // FillFromLine does not refresh them.
    edtBH->setText(fieldText(lines, "aBH"));
    edtPM->setText(fieldText(lines, "aPM"));

    auto *form = new QFormLayout;
    form->addRow(QStringLiteral("货品编号："), edtBH);
    form->addRow(QStringLiteral("货品名称："), edtPM);
    form->addRow(QStringLiteral("数    量："), edtSL);
    form->addRow(QStringLiteral("单    价："), edtDJ);
    form->addRow(QStringLiteral("折    扣："), edtZK);
    form->addRow(QStringLiteral("金    额："), edtJE);
    auto *layout = new QVBoxLayout(this);
    layout->addLayout(form);
    layout->addLayout(ButtonRow());
    // The tab order starts at the quantity, since the two unfocusable boxes are skipped, and runs
    // through the read-only amount to OK and Cancel.
    setTabOrder(edtSL, edtDJ);
    setTabOrder(edtDJ, edtZK);
    setTabOrder(edtZK, edtJE);
    setTabOrder(edtJE, btnOK);
    setTabOrder(btnOK, btnCancel);

    // Each of the three boxes is hooked through OnLeave, so the amount updates when focus leaves a
    // box, not on every keystroke.
    for (QLineEdit *edit : {edtSL, edtDJ, edtZK})
        OnLeave(edit, [this] { workOutAmount(); });
    resize(340, 260);
}

void TFrmModify::SetValues(const QString &quantity,
                           const QString &price,
                           const QString &discount,
                           const QString &amount)
{
    edtSL->setText(quantity);
    edtDJ->setText(price);
    edtZK->setText(discount);
    edtJE->setText(amount);
}

void TFrmModify::FillFromLine()
{
    // Fields that cannot be read come in as "0" from fieldNumber, so a line without values shows
    // zeros rather than blank boxes.
    SetValues(fieldNumber(m_lines, "SL"),
              fieldNumber(m_lines, "DJ"),
              fieldNumber(m_lines, "NZK"),
              // a calculated amount may carry a binary tail
              Checkout::AmountText(Checkout::ReadNumber(fieldNumber(m_lines, "cJE"))));
}

double TFrmModify::Quantity() const
{
    return Checkout::ReadNumber(edtSL->text());
}

double TFrmModify::Price() const
{
    return Checkout::ReadNumber(edtDJ->text());
}

double TFrmModify::Discount() const
{
    return Checkout::ReadNumber(edtZK->text());
}

void TFrmModify::showEvent(QShowEvent *event)
{
    TCheckoutDialog::showEvent(event);
    // Focus starts on the quantity with its text selected, so the first key typed replaces the old
    // quantity.
    edtSL->setFocus(Qt::OtherFocusReason);
    edtSL->selectAll();
}

void TFrmModify::workOutAmount()
{
    // Works from the box texts rather than from Quantity() and the other getters, so the shown
    // amount follows exactly what is typed, with empty boxes counted as LineAmountText takes them.
    edtJE->setText(Checkout::LineAmountText(edtSL->text(), edtDJ->text(), edtZK->text()));
}

bool TFrmModify::CheckOK()
{
    // The line takes the three values as numbers: none may be anything else.
    return CheckNumber(edtSL) && CheckNumber(edtDJ) && CheckNumber(edtZK);
}
