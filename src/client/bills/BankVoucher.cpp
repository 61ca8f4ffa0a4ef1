/*
 * Builds a read-only dialog for one bank deposit or withdrawal. The constructor lays out seven
 * framed labels in a form above a close button. It then reads the voucher row and both account
 * names through the data module's scratch dataset and fills the labels. If the query fails or
 * finds no row, the labels stay blank. The scratch dataset is closed at the end either way.
 */
#include "client/bills/BankVoucher.h"

#include "client/data/DataModule.h"
#include "client/data/DataSet.h"
#include "client/data/Field.h"
#include "client/data/NumberFormat.h"

#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

TfrmYhckqkCk::TfrmYhckqkCk(TData &data, qint64 voucherId, QWidget *parent)
    : TFrmRoot(parent)
{
    setObjectName(QStringLiteral("frmYhckqkCk"));
    setWindowTitle(QStringLiteral("银行存款/取款"));
    auto *form = new QFormLayout;
    // Each label gets this dialog as parent, so Qt deletes it with the dialog; it is stored
    // through the member reference passed in, and the form row puts the caption to its left.
    auto add = [&](QLabel *&label, const char *name, const QString &caption) {
        label = new QLabel(this);
        label->setObjectName(QLatin1String(name));
        label->setMinimumWidth(220);
        label->setFrameShape(QFrame::StyledPanel);
        form->addRow(caption, label);
    };
    add(lblRQ, "lblRQ", QStringLiteral("日    期："));
    add(lblJSR, "lblJSR", QStringLiteral("经 办 人："));
    add(lblZCZH, "lblZCZH", QStringLiteral("转出帐户："));
    add(lblZRZH, "lblZRZH", QStringLiteral("转入帐户："));
    add(lblPH, "lblPH", QStringLiteral("票    号："));
    add(lblJE, "lblJE", QStringLiteral("金    额："));
    add(lblBZ, "lblBZ", QStringLiteral("备    注："));
    // The amount is the only number shown, so it alone is right-aligned.
    lblJE->setAlignment(Qt::AlignRight | Qt::AlignVCenter);

    auto *close = new QPushButton(QStringLiteral("关闭"), this);
    close->setObjectName(QStringLiteral("btnClose"));
    // The button goes through reject, so it and Esc end the dialog the same way.
    connect(close, &QPushButton::clicked, this, &QDialog::reject);
    auto *buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(close);
    auto *layout = new QVBoxLayout(this);
    layout->addLayout(form);
    layout->addLayout(buttons);

    // The scratch dataset is not owned here: it is closed at the end, not deleted.
    DataSet *scratch = data.GetTmpDataSet();
    // The id is appended as a decimal number; for example, 42 ends the statement with "where Z.ID
    // = 42". The two ZH aliases give the names of the outgoing and incoming accounts.
    const QString statement
        = QStringLiteral("select Z.*, ZC.MC as aZCZHMC, ZR.MC as aZRZHMC from YHCKQK Z, ZH ZC, "
                         "ZH ZR, Z left join ZC on Z.ZCZHID = ZC.ID, Z left join ZR on Z.ZRZHID = "
                         "ZR.ID where Z.ID = ")
          + QString::number(voucherId);
    if (data.OpenSQL(scratch, statement, true) && !scratch->IsEmpty()) {
        const auto text = [scratch](const char *field) {
            return scratch->FieldByName(QLatin1String(field))->AsString();
        };
        // RQ holds a date-time; only its date part is shown, in year-month-day form.
        lblRQ->setText(scratch->FieldByName(QStringLiteral("RQ"))
                           ->AsDateTime()
                           .date()
                           .toString(QStringLiteral("yyyy-MM-dd")));
        lblJSR->setText(text("JSR"));
        lblZCZH->setText(text("aZCZHMC"));
        lblZRZH->setText(text("aZRZHMC"));
        lblPH->setText(text("PH"));
        // JE gets thousands separators and two decimals; for example, 12345.6 shows as 12,345.60.
        lblJE->setText(
            NumberFormat::formatNumber(scratch->FieldByName(QStringLiteral("JE"))->AsFloat(),
                                       QStringLiteral("#,0.00")));
        lblBZ->setText(text("BZ"));
    }
    // Closed also when the open failed or found nothing, so the next user of the scratch dataset
    // starts from a closed one.
    scratch->Close();
}
