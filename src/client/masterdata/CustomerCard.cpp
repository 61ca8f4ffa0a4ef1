/*
 * Builds a read-only customer card and fills it from the server each time it is shown. The
 * constructor adds six caption and box rows to a grid, with the close button below them. Every
 * show calls ReadCustomer, which clears the boxes and runs a query for the KH row whose ID is
 * CustomerID. It then copies each matching column into its box. The opener must set CustomerID
 * before the dialog is shown, because the query only runs at show time.
 */
#include "client/masterdata/CustomerCard.h"

#include "client/data/DataModule.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

TfrmKhXx::TfrmKhXx(TData &data, QWidget *parent)
    : QDialog(parent)
    , m_data(data)
{
    setObjectName(QStringLiteral("frmKhXx"));
    setWindowTitle(QStringLiteral("客户资料"));
    auto *grid = new QGridLayout;
    grid->setHorizontalSpacing(8);
    grid->setVerticalSpacing(10);
    int row = 0;
    // Each call places its caption in column 0 and its box in column 1 of the current row, then
    // advances the row it shares by reference. The six calls fill rows 0 to 5, with object names
    // such as "lblQC" and "edtQC".
    auto line = [this,
                 grid,
                 &row](QLabel *&label, QLineEdit *&box, const char *field, const QString &caption) {
        label = new QLabel(caption, this);
        label->setObjectName(QStringLiteral("lbl") + QLatin1String(field));
        box = new QLineEdit(this);
        box->setObjectName(QStringLiteral("edt") + QLatin1String(field));
        box->setReadOnly(true);
        // Click focus keeps the boxes out of the Tab order, but they can still be clicked to
        // select and copy text.
        box->setFocusPolicy(Qt::ClickFocus);
        label->setBuddy(box);
        grid->addWidget(label, row, 0, Qt::AlignRight);
        grid->addWidget(box, row, 1);
        ++row;
    };
    line(lblQC, edtQC, "QC", QStringLiteral("客户全称："));
    line(lblDZ, edtDZ, "DZ", QStringLiteral("地    址："));
    line(lblDH, edtDH, "DH", QStringLiteral("电    话："));
    line(lblNSH, edtNSH, "NSH", QStringLiteral("纳 税 号："));
    line(lblKHYH, edtKHYH, "KHYH", QStringLiteral("开户银行："));
    line(lblYHZH, edtYHZH, "YHZH", QStringLiteral("银行帐号："));
    grid->setColumnStretch(1, 1);

    btnClose = new QPushButton(QStringLiteral("关闭"), this);
    btnClose->setObjectName(QStringLiteral("btnClose"));
    btnClose->setDefault(true);
    connect(btnClose, &QPushButton::clicked, this, &QDialog::accept);
    auto *buttons = new QHBoxLayout;
    buttons->addStretch(1);
    buttons->addWidget(btnClose);

    auto *layout = new QVBoxLayout(this);
    layout->addLayout(grid);
    layout->addStretch(1);
    layout->addLayout(buttons);
    resize(420, 260);
}

void TfrmKhXx::showEvent(QShowEvent *event)
{
    QDialog::showEvent(event);
    // The read runs on every show, so reopening the card for another CustomerID shows that
    // customer.
    ReadCustomer();
    btnClose->setFocus();
}

void TfrmKhXx::ReadCustomer()
{
    const QList<QPair<QLineEdit *, QString>> boxes = {{edtQC, QStringLiteral("QC")},
                                                      {edtDZ, QStringLiteral("DZ")},
                                                      {edtDH, QStringLiteral("DH")},
                                                      {edtNSH, QStringLiteral("NSH")},
                                                      {edtKHYH, QStringLiteral("KHYH")},
                                                      {edtYHZH, QStringLiteral("YHZH")}};
    // The boxes are cleared first, so a failed query or a missing customer leaves them empty and
    // never shows the previous customer's values.
    for (const auto &box : boxes)
        box.first->clear();
    DataSet *scratch = m_data.GetTmpDataSet();
    if (!m_data.OpenSQL(scratch,
                        QStringLiteral("select * from KH where ID = ") + QString::number(CustomerID),
                        true))
        return;
    if (!scratch->IsEmpty()) {
        for (const auto &box : boxes) {
            // A column missing from the result leaves its box empty.
            if (const Field *field = scratch->FindField(box.second)) {
                box.first->setText(field->AsString());
                box.first->setCursorPosition(0); // a long address shows its beginning
            }
        }
    }
    scratch->Close();
}
