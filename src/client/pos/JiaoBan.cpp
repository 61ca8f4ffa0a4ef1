/*
 * Builds and runs the shift handover dialog. On the first show, FormShow reads the latest Pos_work
 * row for the period's start and the balance carried over. It then sums the paid retail bills
 * between that start and the server's time now, and fills the labels. The hand-up and hand-down
 * edits recompute the handover total as the cashier types. OK checks both edits and writes one
 * Pos_work row through the data module's scratch dataset; the dialog closes only when that insert
 * succeeded, and otherwise shows the failure and stays open.
 */
#include "client/pos/JiaoBan.h"

#include "client/data/DataModule.h"
#include "client/data/DataSet.h"
#include "client/data/Field.h"
#include "client/data/MessageService.h"
#include "client/data/SharedUtilities.h"
#include "client/pos/ShiftFigures.h"

#include <QApplication>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRegularExpressionValidator>
#include <QTabWidget>
#include <QVBoxLayout>

namespace {

// Makes a framed, right-aligned label for a figure. It is created without a parent and is owned
// once buildForm puts it in the grid.
QLabel *figureLabel(const QString &name, const QString &text)
{
    auto *label = new QLabel(text);
    label->setObjectName(name);
    label->setMinimumWidth(120);
    label->setFrameShape(QFrame::StyledPanel);
    label->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    return label;
}

// A number read from the database as the labels show it; empty for Null.
QString figureOf(Field *field)
{
    // Null maps to an empty string, so callers can tell "no value" apart and keep their "0"
    // default.
    return field->IsNull() ? QString() : ShortestDecimal(field->AsFloat());
}

} // namespace

TFrmJiaoBan::TFrmJiaoBan(TData &data, const QString &userName, QWidget *parent)
    : TFrmRoot(parent)
    , m_data(data)
    , m_userName(userName)
{
    setObjectName(QStringLiteral("FrmJiaoBan"));
    setWindowTitle(QStringLiteral("交班管理"));
    buildForm();
    // Wide enough for both ends of the period on one line.
    setMinimumWidth(460);
}

QString TFrmJiaoBan::ShiftTimeText(const QDateTime &value)
{
    // The text is zero-padded with the largest unit first, so comparing two such texts as strings
    // orders them as times.
    return value.toString(QStringLiteral("yyyy-MM-dd HH:mm:ss"));
}

void TFrmJiaoBan::buildForm()
{
    PageControl1 = new QTabWidget(this);
    PageControl1->setObjectName(QStringLiteral("PageControl1"));
    auto *page = new QWidget;
    page->setObjectName(QStringLiteral("TabSheet1"));
    PageControl1->addTab(page, QStringLiteral("当次交班信息"));

    // The start begins as the first-shift default and is replaced in FormShow when an earlier
    // handover exists.
    lblBeginTime = new QLabel(FirstShiftStart());
    lblBeginTime->setObjectName(QStringLiteral("lblBeginTime"));
    lblEndTime = new QLabel;
    lblEndTime->setObjectName(QStringLiteral("lblEndTime"));
    auto *period = new QHBoxLayout;
    period->addWidget(new QLabel(QStringLiteral("当班时间：")));
    period->addWidget(lblBeginTime);
    period->addWidget(new QLabel(QStringLiteral("至")));
    period->addWidget(lblEndTime);
    period->addStretch();

    lblLastPrice = figureLabel(QStringLiteral("lblLastPrice"), QStringLiteral("0"));
    lblIncome = figureLabel(QStringLiteral("lblIncome"), QStringLiteral("0"));
    lblTotal = figureLabel(QStringLiteral("lblTotal"), QStringLiteral("0"));
    lblHandOver = figureLabel(QStringLiteral("lblHandOver"), QStringLiteral("0"));
    lblWorker = figureLabel(QStringLiteral("lblWorker"), QString());
    lblWorker->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);

    // Digits and one point only, also for what is pasted; the key filter
    // beeps at anything else typed.
    auto *figures = new QRegularExpressionValidator(QRegularExpression(
                                                        QStringLiteral("[0-9]*\\.?[0-9]*")),
                                                    this);
    // Each edit starts at "0", shares the one validator and has its keys filtered by this dialog's
    // eventFilter.
    auto makeEdit = [this, figures](const QString &name) {
        auto *edit = new QLineEdit(QStringLiteral("0"));
        edit->setObjectName(name);
        edit->setValidator(figures);
        edit->setAlignment(Qt::AlignRight);
        edit->installEventFilter(this);
        return edit;
    };
    edtAccept = makeEdit(QStringLiteral("edtAccept"));
    edtSend = makeEdit(QStringLiteral("edtSend"));
    // Each edit recomputes the amount handed over from its own value only.
    connect(edtAccept, &QLineEdit::textEdited, this, [this](const QString &text) {
        // Computed from lblTotal rather than from the current handover, so editing the same box
        // again does not compound.
        lblHandOver->setText(ShiftFigures::Subtract(lblTotal->text(), text));
    });
    connect(edtSend, &QLineEdit::textEdited, this, [this](const QString &text) {
        lblHandOver->setText(ShiftFigures::Add(lblTotal->text(), text));
    });

    auto *takings = new QGroupBox(QStringLiteral("当班营业款"));
    takings->setObjectName(QStringLiteral("GroupBox1"));
    auto *grid = new QGridLayout(takings);
    const QList<QPair<QString, QWidget *>> rows = {
        {QStringLiteral("前班余结："), lblLastPrice},
        {QStringLiteral("现金收入："), lblIncome},
        {QStringLiteral("营业款总额："), lblTotal},
        {QStringLiteral("上交营业款："), edtAccept},
        {QStringLiteral("下放营业款："), edtSend},
        {QStringLiteral("交接总额："), lblHandOver},
        {QStringLiteral("交班员工："), lblWorker},
    };
    // Captions go right-aligned in column 0 and their widgets in column 1, one row each, in the
    // listed order.
    for (int row = 0; row < rows.size(); ++row) {
        grid->addWidget(new QLabel(rows.at(row).first), row, 0, Qt::AlignRight);
        grid->addWidget(rows.at(row).second, row, 1);
    }

    auto *pageLayout = new QVBoxLayout(page);
    pageLayout->addLayout(period);
    pageLayout->addWidget(takings);

    btnOK = new QPushButton(QStringLiteral("确定"));
    btnOK->setObjectName(QStringLiteral("btnOK"));
    btnCancel = new QPushButton(QStringLiteral("取消"));
    btnCancel->setObjectName(QStringLiteral("btnCancel"));
    // Neither button is auto-default, so Enter in an edit does not press OK by itself.
    btnOK->setAutoDefault(false);
    btnCancel->setAutoDefault(false);
    connect(btnOK, &QPushButton::clicked, this, &TFrmJiaoBan::btnOKClick);
    connect(btnCancel, &QPushButton::clicked, this, &QDialog::reject);
    auto *buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(btnOK);
    buttons->addWidget(btnCancel);

    auto *layout = new QVBoxLayout(this);
    layout->addWidget(PageControl1);
    layout->addLayout(buttons);
}

void TFrmJiaoBan::showEvent(QShowEvent *event)
{
    TFrmRoot::showEvent(event);
    // m_shown limits FormShow to the first show, so a dialog hidden and shown again keeps what the
    // cashier typed.
    if (!m_shown) {
        m_shown = true;
        FormShow();
    }
}

void TFrmJiaoBan::FormShow()
{
    // The end comes from the server's clock, the same clock the till uses to stamp a sale's RQ,
    // not the local clock.
    const QString end = ShiftTimeText(m_data.GetServerDateTime());
    QString start = FirstShiftStart();
    QString carried = QStringLiteral("0");
    QString income = QStringLiteral("0");

    DataSet *scratch = m_data.GetTmpDataSet();
    // The latest handover by id: its overtime becomes this shift's start, and its lastprice (which
    // insertStatement fills from the handover total) becomes the balance carried over; a Null in
    // either keeps the default.
    if (m_data.OpenSQL(scratch,
                       QStringLiteral("select top 1 * from Pos_work order by id desc"),
                       true)
        && !scratch->IsEmpty()) {
        Field *overtime = scratch->FieldByName(QStringLiteral("overtime"));
        if (!overtime->IsNull())
            start = ShiftTimeText(overtime->AsDateTime());
        const QString last = figureOf(scratch->FieldByName(QStringLiteral("lastprice")));
        if (!last.isEmpty())
            carried = last;
    }
    // The scratch dataset is closed whether or not OpenSQL succeeded, so it is free for the next
    // query.
    scratch->Close();

    // Every retail bill whose date-time as text lies in the period: bills of
    // all cashiers, not yet audited ones too. A held bill (BillType "1") has
    // not been paid: its money is not in the drawer.
    if (m_data.OpenSQL(scratch,
                       QStringLiteral(" select val(Format(sum(JE), '0.00')) as cJE from LSKDZB "
                                      "where CStr(RQ) >=")
                           + QuotedSql(start) + QStringLiteral(" and CStr(RQ) <=") + QuotedSql(end)
                           + QStringLiteral(" and (BillType is null or BillType <> '1')"),
                       true)
        && !scratch->IsEmpty()) {
        // A period with no bills gives a Null sum, which figureOf turns into an empty text, so the
        // income stays "0".
        const QString sum = figureOf(scratch->FieldByName(QStringLiteral("cJE")));
        if (!sum.isEmpty())
            income = sum;
    }
    scratch->Close();

    lblBeginTime->setText(start);
    lblEndTime->setText(end);
    lblLastPrice->setText(carried);
    lblIncome->setText(income);
    // The total is the carried balance plus the income, and the handover starts equal to it, as if
    // nothing were handed up or down.
    lblTotal->setText(ShiftFigures::Add(carried, income));
    lblHandOver->setText(lblTotal->text());
    lblWorker->setText(m_userName);
    // Focus goes to the hand-up amount with its 0 selected, so typing replaces it.
    edtAccept->setFocus();
    edtAccept->selectAll();
}

bool TFrmJiaoBan::eventFilter(QObject *watched, QEvent *event)
{
    if (event->type() == QEvent::KeyPress && (watched == edtAccept || watched == edtSend)) {
        auto *key = static_cast<QKeyEvent *>(event);
        const QString text = key->text();
        // Key presses with Ctrl or Alt pass untouched, so shortcuts such as paste still work.
        const bool command = key->modifiers() & (Qt::ControlModifier | Qt::AltModifier);
        if (!command && !text.isEmpty() && text.at(0).isPrint()) {
            const QChar c = text.at(0);
            // Only ASCII digits and the point pass; isDigit alone would also accept full-width and
            // other Unicode digits.
            if (!(c.isDigit() && c.unicode() < 128) && c != QLatin1Char('.')) {
                QApplication::beep();
                return true;
            }
        }
    }
    return TFrmRoot::eventFilter(watched, event);
}

bool TFrmJiaoBan::figureTyped(QLineEdit *edit, const QString &caption)
{
    // An emptied box counts as 0 and is written back as "0" before the check.
    if (edit->text().trimmed().isEmpty())
        edit->setText(QStringLiteral("0"));
    // IsFigure judges the trimmed text. On failure, the warning names the box by its caption, and
    // focus returns to it with the text selected.
    if (ShiftFigures::IsFigure(edit->text().trimmed()))
        return true;
    MessageService::instance().show(
        {QStringLiteral("'") + caption + QStringLiteral("'不是有效的金额，请重新输入！"),
         QStringLiteral("录入错误"),
         MessageService::Icon::Warning,
         {MessageService::Button::Ok}});
    edit->setFocus();
    edit->selectAll();
    return false;
}

QString TFrmJiaoBan::insertStatement() const
{
    const auto figure = [](const QString &text) {
        // Values the dialog computed or read are numbers already; the typed
        // ones were checked. The shortest decimal form keeps "12." valid SQL.
        return ShortestDecimal(ShiftFigures::Value(text));
    };
    // The two times and the worker go in quoted through QuotedSql, while the figures go in bare as
    // numbers; the handover total goes into lastprice.
    return QStringLiteral(" insert into Pos_work(begintime,overtime,income,Accept,Send,worker,"
                          "lastprice)")
           + QStringLiteral(" values (") + QuotedSql(lblBeginTime->text()) + QLatin1Char(',')
           + QuotedSql(lblEndTime->text()) + QLatin1Char(',') + figure(lblIncome->text())
           + QLatin1Char(',') + figure(edtAccept->text()) + QLatin1Char(',')
           + figure(edtSend->text()) + QLatin1Char(',') + QuotedSql(lblWorker->text())
           + QLatin1Char(',') + figure(lblHandOver->text()) + QLatin1Char(')');
}

void TFrmJiaoBan::btnOKClick()
{
    // The checks run in order, so when both boxes are wrong only the hand-up box is reported.
    if (!figureTyped(edtAccept, QStringLiteral("上交营业款"))
        || !figureTyped(edtSend, QStringLiteral("下放营业款")))
        return;
    // A handover that was not written must not be confirmed: the cashier
    // would leave believing the shift is closed.
    DataSet *scratch = m_data.GetTmpDataSet();
    QString failure;
    // DataError and AbortError are caught here, and each becomes the text shown to the cashier.
    try {
        scratch->Close();
        scratch->SetCommandText(insertStatement());
        scratch->Execute();
    } catch (const DataError &error) {
        failure = error.message();
    } catch (const AbortError &) {
        failure = QStringLiteral("操作已中止");
    }
    // The scratch dataset is closed on both paths before the outcome is decided.
    scratch->Close();
    if (!failure.isEmpty()) {
        MessageService::instance().error(QStringLiteral("交班记录保存失败：") + failure);
        return;
    }
    // Reached only after the insert ran without error.
    accept();
}
