// The report query window against a real server, through a small report of
// purchase receipts: the panel and its conditions, the run into the
// in-memory table, a statement the server refuses, the combos, the
// double-click, the drill-down through the window opener, the saved layout,
// export read back and printing read back from the PDF.
#include "ClientFixture.h"
#include "ServerFixture.h"
#include "client/app/ShowMDIWindowObj.h"
#include "client/bills/BillWindows.h"
#include "client/data/DataModule.h"
#include "client/data/DataSet.h"
#include "client/data/DateRanges.h"
#include "client/data/MessageService.h"
#include "client/reports/ReportWindows.h"
#include "client/reports/RptModal.h"
#include "client/security/SystemFunctionRight.h"
#include "client/ui/DBEdit.h"
#include "client/ui/DBGridEh.h"
#include "client/ui/GridColumn.h"
#include "client/ui/GridExport.h"
#include "client/ui/GridPrinter.h"
#include "client/ui/ModalService.h"
#include "client/ui/WaitBox.h"
#include "client/ui/XlsxReader.h"
#include "client/workspace/WindowFactory.h"
#include "client/workspace/Workspace.h"

#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QDateEdit>
#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QLabel>
#include <QMdiArea>
#include <QMenu>
#include <QProcess>
#include <QStandardPaths>
#include <QTabBar>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <QToolBar>
#include <QToolButton>

#include <memory>

namespace {

// Receipts of the test, apart from the demo's.
const QString receiptsSql = QStringLiteral(
    "select '采购入库' as LX, M.ID as ZBID, M.DJBH, K.MC, M.JE, M.SL from "
    "(select Z.*, 2 as SL from CGSHZB Z) M, GYS K where M.GYSID = K.ID and M.DJBH like 'RPT-%'");

// A report of the receipts per supplier; "明细" in its caption lets a row
// open its bill.
class TFrmRptSample : public TFrmRptModal
{
    Q_OBJECT
public:
    // Builds the condition panel and grid columns of a small receipts report; the caption defaults
    // to the detail caption, and the summary subclass passes its own.
    explicit TFrmRptSample(TWorkspace &workspace, const QString &caption = QString())
        : TFrmRptModal(workspace)
    {
        setWindowTitle(caption.isEmpty() ? QStringLiteral("采购入库明细表") : caption);
        // These object names are among those RptConditions turns into conditions, so the panel
        // text reflects what a test types.
        AddButtonEdit(QStringLiteral("供应商："), QStringLiteral("RzButtonEdit_GYS"));
        AddComboBox(QStringLiteral("货品类别："), QStringLiteral("CombItemType"));
        AddComboBox(QStringLiteral("供应商名："), QStringLiteral("CombVendor"));
        AddColumn(QStringLiteral("DJBH"), QStringLiteral("单据编号"));
        AddColumn(QStringLiteral("LX"), QStringLiteral("类型"));
        // Passing false hides the column (checked in runLoadsRowsAndFormats); the bill id is still
        // in each row for opening the bill.
        AddColumn(QStringLiteral("ZBID"), QStringLiteral("单据"), false);
        AddColumn(QStringLiteral("MC"), QStringLiteral("供应商"));
        // With these flags SL gets the quantity format #,0.### in the test, while JE keeps the
        // default #,0.00; both get a sum footer.
        AddColumn(QStringLiteral("SL"), QStringLiteral("数量"), true, true);
        AddColumn(QStringLiteral("JE"), QStringLiteral("金额"));
    }
    // Builds the statement from receiptsSql plus the panel's conditions, then loads the rows.
    void Run() override
    {
        // The receipts carry no date of the test's choosing: only the panel counts.
        const QString panel = ConditionText(false);
        // ConditionText(false) ends with " and M.RQ <=" and the to-date's serial, so cutting at
        // that text keeps only the panel part. For example, " and K.Id = 12 and M.RQ <=…" becomes
        // " and K.Id = 12". If the text were not found, indexOf gives -1, and left(-1) keeps the
        // whole string.
        SetSql(receiptsSql + panel.left(panel.indexOf(QStringLiteral(" and M.RQ <=")))
               + QStringLiteral(" order by M.DJBH"));
        // RunQuery copies the rows into the report's in-memory table, which Value and RowCount
        // read.
        RunQuery();
    }
};

// Differs only in caption and class: without 明细 in its caption, a double-click opens no bill, and
// its object name gives it a layout section of its own.
class TFrmRptSampleSummary : public TFrmRptSample
{
    Q_OBJECT
public:
    explicit TFrmRptSampleSummary(TWorkspace &workspace)
        : TFrmRptSample(workspace, QStringLiteral("采购入库汇总表"))
    {}
};

} // namespace

// Runs the report window against a server it starts itself; the members are wired together once in
// initTestCase and shared by all tests, which close their windows so later tests start clean.
class tst_RptModal : public QObject
{
    Q_OBJECT
private:
    ServerFixture m_server;
    // Serves as the program folder, so System/SystemSet.ini and System/GridLayout.ini are written
    // here and nowhere else.
    QTemporaryDir m_home;
    std::unique_ptr<TData> m_data;
    TSystemFunctionRight m_rights;
    TWorkspace m_workspace;
    // Installed as the message service, so messages are recorded for checking instead of being
    // shown.
    RecordingMessageService m_messages;
    QMdiArea m_area;
    QTabBar m_tabs;
    // Handed out by the workspace's opener factory each time, so every drill-down goes through
    // this one opener and its MDI area.
    std::shared_ptr<TShowMDIWindowObj> m_opener = std::make_shared<TShowMDIWindowObj>();

    void exec(const QString &sql) { QVERIFY2(m_data->ExecSQL(sql), qPrintable(sql)); }

    // Each test owns its report, which is destroyed when the pointer leaves scope.
    std::unique_ptr<TFrmRptSample> shownReport(const QString &caption = QString())
    {
        auto report = std::make_unique<TFrmRptSample>(m_workspace, caption);
        report->show();
        return report;
    }
    // Reads the report's in-memory table, not the dataset, which is closed again after a run.
    static QStringList columnTexts(TFrmRptModal &report, const QString &field)
    {
        QStringList texts;
        for (int row = 0; row < report.RowCount(); ++row)
            texts << report.Value(row, field).toString();
        return texts;
    }

private Q_SLOTS:
    // The message service is installed before connecting, so errors during start-up are recorded.
    // The rights are loaded before the workspace can hand them out.
    void initTestCase()
    {
        QString error;
        QVERIFY2(m_server.start(&error), qPrintable(error));
        MessageService::install(&m_messages);
        m_data = connectedData(m_home.path(), m_server.port());
        QVERIFY(m_data);
        m_rights.LoadSettings(*m_data);
        m_rights.SetDataModule(m_data.get());
        m_workspace.setData(m_data.get());
        m_workspace.setProgramFolder(m_home.path());
        m_workspace.UserName = QStringLiteral("系统管理员");
        m_workspace.setSystemFunctionRightFactory(
            [this] { return std::shared_ptr<TSystemFunctionRight>(&m_rights, [](auto *) {}); });
        m_opener->Attach(&m_area, &m_tabs);
        m_workspace.setOpenerFactory([this] { return m_opener; });
        RegisterBillWindows(m_workspace);
        RegisterReportWindows(m_workspace);
        // Registering by class name lets DrillDown and the opener create the sample report.
        WindowFactory::Register(QStringLiteral("TFrmRptSample"),
                                [this] { return new TFrmRptSample(m_workspace); });
        // %1 to %4 are the id, the bill number, the supplier id and the amount, filled in that
        // order by arg. The RPT- prefix is what receiptsSql filters on.
        const QString receipt = QStringLiteral(
            "insert into CGSHZB (ID, DJBH, RQ, GYSID, CKID, FPLX, CGLX, uFlag, NZK, YWY, JE, "
            "SFKFSID, ZHID) values (%1, '%2', #2026-11-02#, %3, 1, 1, 1, 0, 1, '王芳', %4, 0, 0)");
        // Suppliers 1, 2 and 2 with amounts 1234.5, 10 and 0.25: the JE footer becomes 1,244.75,
        // and with SL fixed at 2 the quantity footer is 6.
        exec(receipt.arg(9501).arg(QStringLiteral("RPT-1")).arg(1).arg(1234.5));
        exec(receipt.arg(9502).arg(QStringLiteral("RPT-2")).arg(2).arg(10));
        exec(receipt.arg(9503).arg(QStringLiteral("RPT-3")).arg(2).arg(0.25));
    }
    // Each test starts with no recorded messages and no scripted or recorded modal dialogs, so
    // counts such as messages.size() refer to that test alone.
    void init()
    {
        m_messages.messages.clear();
        ModalService::reset();
    }

    void toolbarAndPanel()
    {
        auto report = shownReport();
        QCOMPARE(report->findChild<QAction *>(QStringLiteral("aRun"))->text(),
                 QStringLiteral("统计"));
        auto *operate = report->findChild<QToolButton *>(QStringLiteral("btnOperate"));
        QCOMPARE(operate->text(), QStringLiteral("操作"));
        QStringList menu;
        for (QAction *action : operate->menu()->actions())
            menu << action->text();
        QCOMPARE(menu, QStringList({"导出Excel", "保存表格当前列宽"}));
        QStringList bar;
        for (QAction *action : report->ToolBar1->actions())
            bar << (action->isSeparator() ? QStringLiteral("|") : action->text());
        // The separator is listed as "|" so its position shows between 打印 and 退出.
        QCOMPARE(bar, QStringList({"统计", "", "打印", "|", "退出"}));
        QCOMPARE(report->lblDate->text(), QStringLiteral("日期："));
        QCOMPARE(report->lblTo->text(), QStringLiteral("至"));
        QCOMPARE(report->cbbPeriod->placeholderText(), QStringLiteral("时段"));
        QCOMPARE(report->cbbPeriod->count(), 9);
        QStringList names;
        for (QWidget *control : report->ConditionControls())
            names << control->objectName();
        QCOMPARE(names,
                 QStringList({"dtpFrom",
                              "dtpTo",
                              "cbbPeriod",
                              "RzButtonEdit_GYS",
                              "CombItemType",
                              "CombVendor"}));
        // The object name is the class name without its leading T; it also names the saved layout
        // section.
        QCOMPARE(report->objectName(), QStringLiteral("FrmRptSample"));
        // The period sets the pickers and runs nothing.
        report->cbbPeriod->setCurrentText(QStringLiteral("上月"));
        // setCurrentText emits no activated signal, so the test emits it with the index, as a
        // user's choice would.
        Q_EMIT report->cbbPeriod->activated(report->cbbPeriod->currentIndex());
        // QDate::addMonths clamps the day: on March 31 of 2024 it gives February 29, so the
        // expected range is February 1 to 29.
        const QDate lastMonth = QDate::currentDate().addMonths(-1);
        QCOMPARE(report->dtpFrom->date(), MonthStart(lastMonth));
        QCOMPARE(report->dtpTo->date(), MonthEnd(lastMonth));
        // No row after choosing a period shows that the choice did not run the report.
        QCOMPARE(report->RowCount(), 0);
    }

    // The dates a report starts with: day 1 of the month to today, then the
    // default range of System/SystemSet.ini where it names one.
    void startingDates_data()
    {
        QTest::addColumn<QString>("settings");
        QTest::addColumn<QDate>("from");
        QTest::addColumn<QDate>("to");
        const QDate today = QDate::currentDate();
        // With no settings file, both pickers show today.
        QTest::newRow("no settings") << "" << today << today;
        QTest::newRow("current month") << "ItemIndex=1" << MonthStart(today) << MonthEnd(today);
        // Under [CurrentWork], ItemIndex 2 with Day 7 gives a range ending today that starts 7
        // days earlier.
        QTest::newRow("last days") << "ItemIndex=2\r\nDay=7" << today.addDays(-7) << today;
        // An index the report does not handle falls back to the first of the month through today.
        QTest::newRow("a choice it does not know") << "ItemIndex=9" << MonthStart(today) << today;
    }
    void startingDates()
    {
        QFETCH(QString, settings);
        QFETCH(QDate, from);
        QFETCH(QDate, to);
        const QString file = m_home.filePath("System/SystemSet.ini");
        if (!settings.isEmpty()) {
            QVERIFY(QDir(m_home.path()).mkpath("System"));
            QFile ini(file);
            QVERIFY(ini.open(QIODevice::WriteOnly));
            ini.write(("[CurrentWork]\r\n" + settings + "\r\n").toUtf8());
        }
        // The report reads the file while it is built, so the file can be removed right after; the
        // next row then starts without it.
        auto report = shownReport();
        QFile::remove(file);
        QCOMPARE(report->dtpFrom->date(), from);
        QCOMPARE(report->dtpTo->date(), to);
    }

    // The panel's conditions in panel order, then the serial dates.
    void conditionText_data()
    {
        QTest::addColumn<QString>("hint");
        QTest::addColumn<QString>("supplier");
        QTest::addColumn<QString>("category");
        QTest::addColumn<QString>("vendor");
        QTest::addColumn<QString>("panel");
        const QString food = QStringLiteral(
            " and  (L.ItemType= 1 or L.ItemType In( select ItemType from Pub_ItemType where "
            "ParentCode=1))");
        const QString none = QStringLiteral(
            " and  (L.ItemType= 0 or L.ItemType In( select ItemType from Pub_ItemType where "
            "ParentCode=0))");
        // The supplier text "所有" outweighs its hint, and a vendor of "所有" adds nothing either.
        QTest::newRow("all and empty") << "(1,2)"
                                       << "所有"
                                       << ""
                                       << "所有"
                                       << "";
        QTest::newRow("one supplier") << "12"
                                      << "顺达食品"
                                      << ""
                                      << ""
                                      << " and K.Id = 12";
        QTest::newRow("two suppliers and a category")
            << "(3,7)"
            << "甲,乙"
            << "食品"
            << "" << QStringLiteral(" and K.Id in (3,7)") + food;
        // The unknown category gives code 0. Its fragment comes before the vendor's because
        // CombItemType precedes CombVendor on the panel.
        QTest::newRow("unknown category") << ""
                                          << ""
                                          << "没有这类"
                                          << "O'Neil" << none + " and K.MC = 'O''Neil'";
    }
    void conditionText()
    {
        QFETCH(QString, hint);
        QFETCH(QString, supplier);
        QFETCH(QString, category);
        QFETCH(QString, vendor);
        QFETCH(QString, panel);
        auto report = shownReport();
        // Condition<T> finds a control by object name; the lowercase "combvendor" below shows the
        // lookup ignores case.
        auto *edit = report->Condition<DBButtonEdit>(QStringLiteral("RzButtonEdit_GYS"));
        edit->SetHint(hint);
        edit->setText(supplier);
        report->Condition<QComboBox>(QStringLiteral("CombItemType"))->setEditText(category);
        report->Condition<QComboBox>(QStringLiteral("combvendor"))->setEditText(vendor);
        report->dtpFrom->setDate(QDate(2024, 3, 1));
        report->dtpTo->setDate(QDate(2024, 3, 1));
        // ConditionText(true) appends both date bounds, the lower one fixed and the upper one the
        // day-end serial of the to-date; false appends only the upper bound, which Run cuts away.
        QCOMPARE(report->ConditionText(true),
                 panel + " and M.RQ >=45352 and M.RQ <=" + DayEndSerial(QDate(2024, 3, 1)));
        QCOMPARE(report->ConditionText(false),
                 panel + " and M.RQ <=" + DayEndSerial(QDate(2024, 3, 1)));
    }

    // Every row in the table, the formats of the creation and run steps.
    void runLoadsRowsAndFormats()
    {
        auto report = shownReport();
        QString waitText;
        // The hook runs while the query opens, so it captures the wait box's text at that moment;
        // afterwards the box must be gone.
        report->cdsQry->Events().BeforeOpen = [&](DataSet &) {
            waitText = TFrmMsgdlg::Instance() ? TFrmMsgdlg::Instance()->lblInfo->text() : "none";
        };
        report->aRun->trigger();
        QCOMPARE(waitText, QStringLiteral("正在查询，请稍候..."));
        QVERIFY(!TFrmMsgdlg::Instance());
        QVERIFY2(m_messages.messages.isEmpty(), qPrintable(m_messages.texts().join('\n')));
        QCOMPARE(columnTexts(*report, "DJBH"), QStringList({"RPT-1", "RPT-2", "RPT-3"}));
        QCOMPARE(report->cdsQry->ProviderName(), QStringLiteral("pQryPub"));
        // Rows are fetched in packets of 10000.
        QCOMPARE(report->cdsQry->PacketRecords(), 10000);
        QVERIFY(!report->cdsQry->Active()); // the table holds the rows
        QVERIFY(report->cdsQry->CommandText().startsWith(receiptsSql));
        TDBGridEh *grid = report->DBGridEh1;
        QCOMPARE(grid->RowCount(), 3);
        GridColumn *je = grid->ColumnByFieldName("JE");
        QCOMPARE(je->DisplayFormat(), QStringLiteral("#,0.00"));
        QCOMPARE(je->GetFooterValueType(), FooterValueType::Sum);
        // 1234.5 + 10 + 0.25 = 1244.75, shown with the #,0.00 format.
        QCOMPARE(grid->FooterText(je->Index()), QStringLiteral("1,244.75"));
        GridColumn *sl = grid->ColumnByFieldName("SL");
        QCOMPARE(sl->DisplayFormat(), QStringLiteral("#,0.###"));
        // Three rows with SL 2 each.
        QCOMPARE(grid->FooterText(sl->Index()), QStringLiteral("6"));
        QCOMPARE(grid->FooterText(0), QStringLiteral("合计"));
        QCOMPARE(je->TitleAlignment(), Qt::AlignCenter);
        QVERIFY(je->TitleButton());
        QVERIFY(!grid->ColumnByFieldName("ZBID")->Visible());
        // A supplier picked: only its receipts.
        auto *edit = report->Condition<DBButtonEdit>(QStringLiteral("RzButtonEdit_GYS"));
        // Supplier 2 owns RPT-2 and RPT-3 only.
        edit->SetHint(QStringLiteral("(2)"));
        edit->setText(QStringLiteral("宏远食品"));
        report->aRun->trigger();
        QCOMPARE(columnTexts(*report, "DJBH"), QStringList({"RPT-2", "RPT-3"}));
    }

    // Typed texts go to the server as literals: quotes, "%" and long texts
    // find what they say and nothing else.
    void typedTextsRun_data()
    {
        QTest::addColumn<QString>("vendor");
        QTest::addColumn<QStringList>("bills");
        QTest::newRow("a name") << "宏远食品" << QStringList({"RPT-2", "RPT-3"});
        // The quote is doubled into the literal, so the text matches no name rather than every
        // row.
        QTest::newRow("quotes") << "宏远' or 'a'='a" << QStringList();
        QTest::newRow("percent") << "%" << QStringList();
        // A long name runs without a server error and finds nothing.
        QTest::newRow("200 characters") << QString(200, QChar(u'远')) << QStringList();
    }
    void typedTextsRun()
    {
        QFETCH(QString, vendor);
        QFETCH(QStringList, bills);
        auto report = shownReport();
        report->Condition<QComboBox>("CombVendor")->setEditText(vendor);
        report->aRun->trigger();
        QVERIFY2(m_messages.messages.isEmpty(), qPrintable(m_messages.texts().join('\n')));
        QCOMPARE(columnTexts(*report, "DJBH"), bills);
    }

    // The server's message, and the rows of the last run stay.
    void refusedStatementKeepsRows()
    {
        auto report = shownReport();
        // A first run fills 3 rows, so the check below can show the failed run left them.
        report->aRun->trigger();
        QCOMPARE(report->RowCount(), 3);
        report->SetSql(QStringLiteral("select nothing from NoSuchTable"));
        // A refused statement makes RunQuery return false and records exactly one non-empty
        // message.
        QVERIFY(!report->RunQuery());
        QCOMPARE(m_messages.messages.size(), 1);
        QVERIFY(!m_messages.messages.first().text.isEmpty());
        QCOMPARE(report->RowCount(), 3);
        // Both the report's table and the grid keep the rows of the last successful run.
        QCOMPARE(report->DBGridEh1->RowCount(), 3);
    }

    // Filled on the first drop-down, "所有" first; not again.
    void comboFilledOnFirstDropDown()
    {
        auto report = shownReport();
        auto *combo = report->Condition<QComboBox>(QStringLiteral("CombVendor"));
        // Nothing is loaded until the list is first opened.
        QCOMPARE(combo->count(), 0);
        combo->showPopup();
        combo->hidePopup();
        QVERIFY(combo->count() > 3);
        QCOMPARE(combo->itemText(0), QStringLiteral("所有"));
        // A result above 0 means the name sits after "所有".
        QVERIFY(combo->findText(QStringLiteral("宏远食品")) > 0);
        const int count = combo->count();
        combo->showPopup();
        combo->hidePopup();
        // The second opening does not reload, so the count is unchanged and no name appears twice.
        QCOMPARE(combo->count(), count);
    }

    // Only a detail report opens the bill behind a row.
    void doubleClick_data()
    {
        QTest::addColumn<QString>("caption");
        QTest::addColumn<QStringList>("opened");
        QTest::newRow("detail") << "采购入库明细表" << QStringList{"frmPurIn"};
        QTest::newRow("summary") << "采购入库汇总表" << QStringList();
    }
    void doubleClick()
    {
        QFETCH(QString, caption);
        QFETCH(QStringList, opened);
        auto report = shownReport(caption);
        report->aRun->trigger();
        QString number;
        if (!opened.isEmpty())
            ModalService::script([&](QDialog *dialog) {
                if (auto *edit = dialog->findChild<QLineEdit *>(QStringLiteral("DBEditBillNo")))
                    number = edit->text();
                dialog->reject();
                return int(QDialog::Rejected);
            });
        // Rows are sorted by DJBH, so row 1 is RPT-2.
        report->GridDoubleClicked(1);
        QStringList shown;
        for (const QString &name : ModalService::shown())
            shown << name;
        // Counts the modal windows shown: one bill window for the detail report, none for the
        // summary.
        QCOMPARE(shown.size(), opened.size());
        if (!opened.isEmpty())
            QCOMPARE(number, QStringLiteral("RPT-2"));
        QVERIFY(m_messages.messages.isEmpty());
    }

    // The target opens through the opener with the source's conditions, the
    // assignment applied, and runs at once; a row without a key opens nothing.
    void drillDown()
    {
        TFrmRptSampleSummary summary(m_workspace);
        summary.show();
        summary.dtpFrom->setDate(QDate(2026, 11, 1));
        summary.dtpTo->setDate(QDate(2026, 11, 30));
        summary.Condition<QComboBox>("CombVendor")->setEditText(QStringLiteral("所有"));
        // An empty key opens no window and returns null.
        QVERIFY(!summary.DrillDown("TFrmRptSample", "", "RzButtonEdit_GYS:"));
        QCOMPARE(m_area.subWindowList().size(), 0);
        // The third argument gives the condition control's name, then the hint and the text after
        // the bar; the second becomes the target's bill type.
        TFrmRptModal *detail = summary.DrillDown("TFrmRptSample",
                                                 "宏远",
                                                 "RzButtonEdit_GYS:2|宏远食品");
        QVERIFY(detail);
        QCOMPARE(m_area.subWindowList().size(), 1);
        QVERIFY(detail->OpenedByDrillDown());
        QCOMPARE(detail->BillType(), QStringLiteral("宏远"));
        auto *edit = detail->Condition<DBButtonEdit>("RzButtonEdit_GYS");
        QCOMPARE(edit->Hint(), QStringLiteral("2"));
        QCOMPARE(edit->text(), QStringLiteral("宏远食品"));
        QCOMPARE(detail->dtpFrom->date(), QDate(2026, 11, 1));
        QCOMPARE(detail->dtpTo->date(), QDate(2026, 11, 30));
        // The source's dates and combo text are copied to the target.
        QCOMPARE(detail->Condition<QComboBox>("CombVendor")->currentText(), QStringLiteral("所有"));
        // The rows are already loaded, so the target ran when it opened.
        QCOMPARE(columnTexts(*detail, "DJBH"), QStringList({"RPT-2", "RPT-3"}));
        // Drilling again brings the same window forward with the new supplier.
        QCOMPARE(summary.DrillDown("TFrmRptSample", "顺达", "RzButtonEdit_GYS:1|顺达食品"), detail);
        QCOMPARE(columnTexts(*detail, "DJBH"), QStringList({"RPT-1"}));
        // Later tests count the MDI area's windows, so it is emptied here.
        m_area.closeAllSubWindows();
    }

    // Saved under the component name; a report without a section keeps its design.
    void layoutSavedAndRestored()
    {
        {
            // The scope destroys this report before the file is read; RestoreLayout returns false
            // because no layout file exists yet.
            auto report = shownReport();
            QVERIFY(!report->RestoreLayout());
            // Column 3 is MC (DJBH, LX, ZBID, MC), which becomes the first column with width 222.
            report->DBGridEh1->Column(3)->SetWidth(222);
            report->DBGridEh1->MoveColumn(3, 0);
            report->aSaveLayout->trigger();
        }
        QFile file(m_home.filePath("System/GridLayout.ini"));
        QVERIFY(file.open(QIODevice::ReadOnly));
        QVERIFY(QString::fromUtf8(file.readAll()).contains("[FrmRptSample]"));
        auto again = shownReport();
        QCOMPARE(again->DBGridEh1->Column(0)->FieldName(), QStringLiteral("MC"));
        QCOMPARE(again->DBGridEh1->Column(0)->Width(), 222);
        TFrmRptSampleSummary other(m_workspace);
        other.show();
        // The summary class reads its own section, which was never saved, so it keeps the designed
        // order.
        QCOMPARE(other.DBGridEh1->Column(0)->FieldName(), QStringLiteral("DJBH"));
        // Later reports must not pick up this layout.
        QVERIFY(QFile::remove(m_home.filePath("System/GridLayout.ini")));
    }

    void exportWithoutRows()
    {
        auto report = shownReport();
        report->aExport->trigger();
        // Without a run there is no row, and export stops with this message.
        QCOMPARE(m_messages.texts(), QStringList{"没有数据,不能导出！"});
    }

    // The caption as the proposed name; the workbook holds the rows.
    void exportReadBack()
    {
        auto report = shownReport();
        report->aRun->trigger();
        QTemporaryDir dir;
        QString proposed;
        // The zero timer fires only once the file dialog's own event loop runs; it reads the
        // proposed name, then picks "out" in the temporary folder.
        QTimer::singleShot(0, [&] {
            auto *dialog = qobject_cast<QFileDialog *>(QApplication::activeModalWidget());
            if (!dialog)
                return;
            proposed = QFileInfo(dialog->selectedFiles().value(0)).fileName();
            dialog->selectFile(dir.filePath("out"));
            static_cast<QDialog *>(dialog)->accept();
        });
        report->aExport->trigger();
        QCOMPARE(proposed, QStringLiteral("采购入库明细表"));
        XlsxReader reader;
        // The export adds the .xlsx extension to the chosen name.
        QVERIFY2(reader.open(dir.filePath("out.xlsx")), qPrintable(reader.errorString()));
        const QString all = [&] {
            QStringList cells;
            for (const QStringList &row : reader.rows(0))
                cells << row;
            return cells.join('|');
        }();
        // The hidden ZBID column is absent: the cells follow DJBH, LX, MC, SL, JE.
        QVERIFY2(all.contains("RPT-2|采购入库|宏远食品|2|10"), qPrintable(all));
        // The workbook holds the raw number, not the grid's 1,234.50.
        QVERIFY(all.contains("1234.5"));
    }

    // The title, the date line and the footer read back from the PDF.
    void printedToPdf()
    {
        if (QStandardPaths::findExecutable("pdftotext").isEmpty())
            QSKIP("pdftotext is not installed");
        auto report = shownReport();
        report->aRun->trigger();
        // The dates are set after the run; the printed date line takes the pickers' current dates.
        report->dtpFrom->setDate(QDate(2026, 11, 1));
        report->dtpTo->setDate(QDate(2026, 11, 30));
        QTemporaryDir dir;
        const QString pdf = dir.filePath("report.pdf");
        QVERIFY(report->MakePrinter().printToPdf(pdf));
        QProcess text;
        // -layout keeps the columns on their lines; "-" sends the text to standard output.
        text.start("pdftotext", {"-layout", pdf, "-"});
        QVERIFY(text.waitForFinished());
        const QString out = QString::fromUtf8(text.readAllStandardOutput());
        QVERIFY2(out.contains("采购入库明细表"), qPrintable(out));
        QVERIFY2(out.contains("日期: 2026-11-01 至 2026-11-30"), qPrintable(out));
        QVERIFY2(out.contains("制单: 系统管理员"), qPrintable(out));
        QVERIFY2(out.contains("打印日期：" + QDate::currentDate().toString("yyyy-MM-dd")),
                 qPrintable(out));
        QVERIFY(out.contains("RPT-3"));
    }

    // A row whose first field reads 小计 is drawn in blue.
    void subtotalRowsBlue()
    {
        auto report = shownReport();
        // The first row's first field is 小计; the second row is an ordinary receipt.
        report->SetSql("select '小计' as DJBH, JE from CGSHZB where ID = 9501 union all "
                       "select DJBH, JE from CGSHZB where ID = 9502");
        QVERIFY(report->RunQuery());
        TFrmRptModal::CellStyle style;
        report->StyleCell(0, "JE", style);
        QCOMPARE(style.text, QColor(Qt::blue));
        TFrmRptModal::CellStyle plain;
        report->StyleCell(1, "JE", plain);
        // An invalid colour means the cell keeps the grid's default.
        QVERIFY(!plain.text.isValid());
    }

    // The report classes open as report windows, not as placeholders.
    void registered()
    {
        QVERIFY(WindowFactory::Contains("TFrmRptModal"));
        // Opening by class name through the opener must give a real report window.
        QWidget *window = m_opener->OpenWindow("TFrmRptModal", "报表");
        QVERIFY(qobject_cast<TFrmRptModal *>(window));
        m_area.closeAllSubWindows();
    }
};

// The report windows are widgets, so the test needs a full application.
QTEST_MAIN(tst_RptModal)
#include "tst_rptmodal.moc"
