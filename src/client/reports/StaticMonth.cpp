/*
 * Builds the yearly analysis window on the shared report form: the date controls are hidden and
 * replaced by a year box and a content choice, and the grid gets a key column plus thirteen amount
 * columns bound to the work table's Amount1 … Amount12 and AllAmount. Choosing a content only
 * renames the key column. 统计 (Run) parses the year, has StaticMonthSql fill the work table and
 * reads it back inside one transaction. The year box is set to the current year at construction
 * and again whenever the window is activated.
 */
#include "client/reports/StaticMonth.h"

#include "client/data/DataModule.h"
#include "client/data/DataSet.h"
#include "client/data/MessageService.h"
#include "client/data/SocketConnection.h"
#include "client/reports/StaticMonthSql.h"
#include "client/security/SystemFunctionRight.h"
#include "client/ui/ActivationWatcher.h"
#include "client/ui/DBGridEh.h"
#include "client/ui/GridColumn.h"

#include <QComboBox>
#include <QDate>
#include <QDateEdit>
#include <QLabel>
#include <QLineEdit>

namespace {

// Column captions indexed by month minus one, so Amount1 is shown as 一月 and Amount12 as 十二月.
const char *const months[] = {"一月",
                              "二月",
                              "三月",
                              "四月",
                              "五月",
                              "六月",
                              "七月",
                              "八月",
                              "九月",
                              "十月",
                              "十一月",
                              "十二月"};

} // namespace

TFrm_Static_Month::TFrm_Static_Month(TWorkspace &workspace, QWidget *parent)
    : TFrmRptModal(workspace, parent)
{
    setObjectName(QStringLiteral("Frm_Static_Month"));
    setWindowTitle(QStringLiteral("年分析"));
    // The year takes the place of the date range.
    for (QWidget *dateControl : {static_cast<QWidget *>(lblDate),
                                 static_cast<QWidget *>(dtpFrom),
                                 static_cast<QWidget *>(lblTo),
                                 static_cast<QWidget *>(dtpTo),
                                 static_cast<QWidget *>(cbbPeriod)})
        dateControl->hide();

    edtYear = new QLineEdit(PanelCondition);
    edtYear->setObjectName(QStringLiteral("edtYear"));
    edtYear->setMaxLength(4);
    edtYear->setFixedWidth(60);
    AddCondition(QStringLiteral("年    份："), edtYear);
    cbbContent = new QComboBox(PanelCondition);
    cbbContent->setObjectName(QStringLiteral("cbbContent"));
    cbbContent->setEditable(false);
    cbbContent->setMinimumWidth(90);
    AddCondition(QStringLiteral("分析内容："), cbbContent);
    // The first column is named after the content at once; the rows stay.
    connect(cbbContent, &QComboBox::currentTextChanged, this, [this](const QString &content) {
        if (!content.isEmpty())
            DBGridEh1->Column(0)->SetTitle(content);
    });

    // keyid is the work table's key column; its caption is replaced by the chosen content (货品, 供应商
    // or 业务员) in SetBillType, on a content change and on each run.
    AddColumn(QStringLiteral("keyid"), QStringLiteral("货品名称"));
    for (int m = 1; m <= 12; ++m)
        AddColumn(QStringLiteral("Amount%1").arg(m),
                  QStringLiteral("金额|") + QString::fromUtf8(months[m - 1]),
                  true,
                  true);
    AddColumn(QStringLiteral("AllAmount"), QStringLiteral("金额|总金额"), true, true);
    DBGridEh1->SetAutoFitColWidths(true);
    // Called once here so the year is filled before the window is first shown; the watcher repeats
    // it on each later activation.
    Activated();
    connect(new ActivationWatcher(this),
            &ActivationWatcher::activated,
            this,
            &TFrm_Static_Month::Activated);
}

void TFrm_Static_Month::SetBillType(const QString &title)
{
    setWindowTitle(title);
    // Signals are blocked so clear() and addItems() do not send their interim texts to the title
    // lambda; the title is set once, explicitly, two lines below.
    const QSignalBlocker blocker(cbbContent);
    cbbContent->clear();
    cbbContent->addItems(StaticMonthSql::Contents());
    cbbContent->setCurrentIndex(0);
    DBGridEh1->Column(0)->SetTitle(cbbContent->currentText());
    TFrmRptModal::SetBillType(title);
}

void TFrm_Static_Month::Run()
{
    const QString content = cbbContent->currentText();
    // An empty key means the combo text is not one of Contents(); the run then stops without a
    // message.
    const QString key = StaticMonthSql::KeyExpression(content);
    if (key.isEmpty())
        return;
    DBGridEh1->Column(0)->SetTitle(content);
    // ParseYear gives 0 for anything that is not one to four digits, e.g. "24a" or "", and also
    // for "0"; " 2024 " gives 2024.
    const int year = StaticMonthSql::ParseYear(edtYear->text());
    if (year == 0) {
        // The current year is put into the message as an example of a valid entry.
        MessageService::instance().warning(QStringLiteral(
                                               "年份“%1”不是有效的年份，请输入数字年份（如 %2）！")
                                               .arg(edtYear->text(),
                                                    QString::number(QDate::currentDate().year())),
                                           windowTitle());
        edtYear->setFocus();
        return;
    }
    // The query dataset is closed before the work table it reads is dropped and refilled.
    cdsQry->Close();
    // The work table is shared by every client of the account set: it is
    // dropped, made, filled and read in one transaction, so another client's
    // run waits for this one instead of changing the table under it.
    Handle([&] {
        TransactionScope transaction(Data().cn);
        StaticMonthSql::FillWorkTable(Data(), key, year, Rights().AuditLevelCount());
        SetSql(StaticMonthSql::SelectStatement());
        // Committing only after RunQuery succeeds keeps the fill and the read in the same
        // transaction; otherwise the scope ends without Commit.
        if (RunQuery())
            transaction.Commit();
    });
    DBGridEh1->Column(0)->SetWidth(80);
}

void TFrm_Static_Month::Activated()
{
    // arg(year, 4, 10, '0') pads to at least four digits, which is what edtYear's maximum length
    // of 4 lets through and what ParseYear accepts.
    edtYear->setText(QStringLiteral("%1").arg(QDate::currentDate().year(), 4, 10, QLatin1Char('0')));
}
