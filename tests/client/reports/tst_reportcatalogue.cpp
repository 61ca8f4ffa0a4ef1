// The reports of the catalogue as windows against a real server, over the
// bills of ReportBills made by the real save and audit, driven by object
// name through the message service: the figures of the stock ledgers, the
// alarm's colours, the gross profit and its drill-down to one customer, the
// member report, the money reports for one account, the recomputed
// requisition totals, and every report opened by its class, run, printed
// to PDF and exported.
#include "ReportBills.h"
#include "client/app/ShowMDIWindowObj.h"
#include "client/bills/BillWindows.h"
#include "client/reports/ReportCatalogue.h"
#include "client/reports/ReportWindows.h"
#include "client/reports/RptCash.h"
#include "client/reports/RptModal.h"
#include "client/reports/RptPurchase.h"
#include "client/reports/RptSales.h"
#include "client/reports/RptStock.h"
#include "client/security/SystemFunctionRight.h"
#include "client/ui/DBEdit.h"
#include "client/ui/DBGridEh.h"
#include "client/ui/GridColumn.h"
#include "client/ui/GridPrinter.h"
#include "client/ui/ModalService.h"
#include "client/ui/XlsxReader.h"
#include "client/workspace/WindowFactory.h"
#include "client/workspace/Workspace.h"

#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QDateEdit>
#include <QDialog>
#include <QDir>
#include <QFileDialog>
#include <QLineEdit>
#include <QMdiArea>
#include <QProcess>
#include <QPushButton>
#include <QStandardPaths>
#include <QTabBar>
#include <QTest>
#include <QTimer>
#include <cmath>

// The tests share one server, one client and one set of bills, started and posted once in
// initTestCase; the workspace, the MDI area and the opener also live for the whole run, so windows
// a drill-down opens are found through m_opener and closed again in cleanup. QtTest runs the slots
// in the order they are declared, and partlyAuditedInNoReport relies on the order of its data
// rows.
class tst_ReportCatalogue : public QObject
{
    Q_OBJECT
private:
    // Holds the server, the logged-in client and the message recorder. The tests that add rows of
    // their own post them in 2015 and 2016, before the 2017 to 2024 periods the other tests query.
    ReportBills s;
    // Handed to the workspace through a shared_ptr with a no-op deleter, so the workspace never
    // frees this member; LoadSettings is called again whenever the audit levels change on the
    // server.
    TSystemFunctionRight m_rights;
    TWorkspace m_workspace;
    QMdiArea m_area;
    QTabBar m_tabs;
    // The single opener that every call of the workspace's opener factory returns; drill-downs
    // open their windows through it, which is how FindWindow locates them.
    std::shared_ptr<TShowMDIWindowObj> m_opener = std::make_shared<TShowMDIWindowObj>();

    // A report window of the class, shown, over the dates given.
    template<typename Window>
    std::unique_ptr<Window> report(QDate from, QDate to)
    {
        // The window is built straight from the workspace and owned by the returned unique_ptr, so
        // it is destroyed when the test returns.
        auto window = std::make_unique<Window>(m_workspace);
        window->show();
        window->dtpFrom->setDate(from);
        window->dtpTo->setDate(to);
        return window;
    }
    // A value as the tests compare it: numbers in their shortest form.
    static QString text(const QVariant &value)
    {
        // Doubles are rounded to six decimals, and 'g' drops trailing zeros: 5 × 2.2 gives
        // 11.000000000000002, which becomes 11000000 / 1e6 = 11 and prints as "11", while 2.2
        // stays "2.2". Values of any other type go through toString.
        if (value.typeId() == QMetaType::Double)
            return QString::number(std::round(value.toDouble() * 1e6) / 1e6, 'g', 15);
        return value.toString();
    }
    static QStringList column(const TFrmRptModal &window, const QString &field)
    {
        // Every row of the report's result, top to bottom, for one field, in the same text form as
        // text().
        QStringList texts;
        for (int row = 0; row < window.RowCount(); ++row)
            texts << text(window.Value(row, field));
        return texts;
    }
    static QStringList row(const TFrmRptModal &window, int at, const QStringList &fields)
    {
        QStringList texts;
        for (const QString &field : fields)
            texts << text(window.Value(at, field));
        return texts;
    }
    // Asks the window for the style it would use to draw this cell, starting from a
    // default-constructed CellStyle.
    static TFrmRptModal::CellStyle style(TFrmRptModal &window, int row, const QString &field)
    {
        TFrmRptModal::CellStyle cell;
        window.StyleCell(row, field, cell);
        return cell;
    }
    static bool hidden(TFrmRptModal &window, int row, const QString &field)
    {
        // A cell whose text is drawn in the background colour cannot be seen; the reports use this
        // to hide figures that do not belong to a row.
        return style(window, row, field).textInBackground;
    }
    // The bill number shown by the bill window a double-click opens.
    QStringList openedBills(TFrmRptModal &window, int row)
    {
        QStringList numbers;
        // The handler runs for a modal dialog the double-click opens: it records the number in
        // DBEditBillNo when that edit exists, then rejects the dialog so GridDoubleClicked can
        // return. A row that opens no modal dialog, such as one that opens a report through the
        // opener, yields an empty list.
        ModalService::script([&](QDialog *dialog) {
            if (auto *edit = dialog->findChild<QLineEdit *>(QStringLiteral("DBEditBillNo")))
                numbers << edit->text();
            dialog->reject();
            return int(QDialog::Rejected);
        });
        window.GridDoubleClicked(row);
        ModalService::reset(); // a handler no dialog took goes with this call
        return numbers;
    }
    // Reads one value from the server, so the tests can use demo data such as an item's name
    // without writing it into the test.
    QString serverText(const QString &sql) { return serverValue(*s.data, sql).toString(); }

private Q_SLOTS:
    void initTestCase()
    {
        // The server and the scenario must be in place before the rights are loaded and any window
        // is opened.
        QVERIFY(s.start());
        QVERIFY(s.postScenario());
        // From here on, dialogs shown through ModalService are answered by the handlers the tests
        // install with ModalService::script.
        ModalService::setScripted(true);
        m_rights.SetDataModule(s.data.get());
        m_rights.LoadSettings(*s.data);
        m_workspace.setData(s.data.get());
        m_workspace.setProgramFolder(s.home.path());
        m_workspace.UserName = QStringLiteral("系统管理员");
        m_workspace.setSystemFunctionRightFactory(
            [this] { return std::shared_ptr<TSystemFunctionRight>(&m_rights, [](auto *) {}); });
        m_opener->Attach(&m_area, &m_tabs);
        m_workspace.setOpenerFactory([this] { return m_opener; });
        // Registering the bill windows lets double-clicks on report rows open bills; registering
        // the report windows lets OpenWindow and WindowFactory::Contains find reports by class
        // name.
        RegisterBillWindows(m_workspace);
        RegisterReportWindows(m_workspace);
    }
    void init()
    {
        // Each test that checks messages.texts().isEmpty() then sees only the messages of its own
        // run, and no handler left over from an earlier test can answer one of its dialogs.
        s.messages.clear();
        ModalService::reset();
    }
    // Closes drill-down windows and windows opened with OpenWindow, so FindWindow in the next test
    // cannot return a window left behind by the one before.
    void cleanup() { m_area.closeAllSubWindows(); }

    // 10 before the period at purchase price 3, 5 received at 2.20, 4 issued
    // at cost 2; the zeros of other items are drawn in the background colour.
    void stockSummary()
    {
        // In February 2024 the January receipt of 10 at 3 is the opening balance.
        auto window = report<TFrmRPTCkkcHz>(QDate(2024, 2, 1), QDate(2024, 2, 29));
        window->Condition<DBButtonEdit>(QStringLiteral("RzButtonEdit_ItemNO"))
            ->setText(QStringLiteral("0001"));
        window->aRun->trigger();
        QCOMPARE(window->RowCount(), 1);
        // Opening 10 × 3 = 30; received 5 × 2.2 = 11; issued 4 at cost 2 = 8; closing 10 + 5 − 4 =
        // 11 for 30 + 11 − 8 = 33.
        QCOMPARE(row(*window, 0, {"BH", "SLA", "JEA", "SLB", "JEB", "SLC", "JEC", "SLD", "JED"}),
                 (QStringList{"0001", "10", "30", "5", "11", "4", "8", "11", "33"}));
        // The "|" divides the two-level title into the band above and the column below.
        QCOMPARE(window->DBGridEh1->ColumnByFieldName(QStringLiteral("SLA"))->Title(),
                 QStringLiteral("期初结存|数量"));
        QCOMPARE(window->DBGridEh1->FooterText(0), QStringLiteral("合计"));
        // Without the item: items moved only before the period show 0 receipts.
        window->Condition<DBButtonEdit>(QStringLiteral("RzButtonEdit_ItemNO"))->clear();
        window->aRun->trigger();
        // Item 0011 was received in 2018, so in February 2024 it has a non-zero opening balance,
        // which stays visible, and a zero in receipts, which is hidden.
        const int other = column(*window, QStringLiteral("BH")).indexOf(QStringLiteral("0011"));
        QVERIFY(other >= 0);
        QVERIFY(hidden(*window, other, QStringLiteral("SLB")));
        QVERIFY(!hidden(*window, other, QStringLiteral("SLA")));
        QVERIFY(s.messages.texts().isEmpty());
    }

    // The item, its opening balance, the movements by date, its closing
    // balance; a movement row opens its bill, the other rows none.
    void stockDetail()
    {
        auto window = report<TFrmRPTCkMx>(QDate(2024, 2, 1), QDate(2024, 2, 29));
        window->Condition<DBButtonEdit>(QStringLiteral("RzButtonEdit_ItemNO"))
            ->setText(QStringLiteral("0001"));
        window->aRun->trigger();
        // The rows are the item row, the opening balance, the receipt (CS number), the delivery
        // (XS number) and the closing balance.
        const QStringList numbers = column(*window, QStringLiteral("ZBID_BH"));
        QCOMPARE(numbers.size(), 5);
        QCOMPARE(numbers.at(1), QStringLiteral("期初结存"));
        QVERIFY(numbers.at(2).startsWith(QStringLiteral("CS2024")));
        QVERIFY(numbers.at(3).startsWith(QStringLiteral("XS2024")));
        QCOMPARE(numbers.at(4), QStringLiteral("期末结存"));
        QCOMPARE(column(*window, QStringLiteral("BHPM")).first(), QStringLiteral("0001_苏打饼干"));
        // The running balance goes 10 + 5 = 15 after the receipt and 15 − 4 = 11 after the
        // delivery, then repeats 11 on the closing row.
        QCOMPARE(column(*window, QStringLiteral("SLD")), (QStringList{"0", "0", "15", "11", "11"}));
        // Each row keeps its own figures in sight.
        QVERIFY(hidden(*window, 0, QStringLiteral("SLA")));
        QVERIFY(hidden(*window, 1, QStringLiteral("SLB")));
        QVERIFY(!hidden(*window, 1, QStringLiteral("SLA")));
        QVERIFY(hidden(*window, 2, QStringLiteral("SLC")));
        QVERIFY(!hidden(*window, 4, QStringLiteral("SLD")));
        QVERIFY(window->DBGridEh1->ColumnByFieldName(QStringLiteral("JED"))->GetFooterValueType()
                == FooterValueType::None);
        // Only the movement row opens a bill, and it is the bill whose number the row shows.
        QCOMPARE(openedBills(*window, 2), QStringList{numbers.at(2)});
        QCOMPARE(openedBills(*window, 1), QStringList());
        QCOMPARE(openedBills(*window, 0), QStringList());
        QVERIFY(s.messages.texts().isEmpty());
    }

    // A double-click on the summary opens the item's detail, run at once.
    void stockDrillDown()
    {
        auto window = report<TFrmRPTCkkcHz>(QDate(2024, 2, 1), QDate(2024, 2, 29));
        window->aRun->trigger();
        // The row is looked up by item number, because the test does not depend on the order of
        // the rows.
        const int at = column(*window, QStringLiteral("BH")).indexOf(QStringLiteral("0001"));
        // The summary opens no bill dialog; the detail window opens through m_opener instead, and
        // its object name finds it.
        QCOMPARE(openedBills(*window, at), QStringList());
        auto *detail = qobject_cast<TFrmRPTCkMx *>(
            m_opener->FindWindow(QStringLiteral("FrmRPTCkMx")));
        QVERIFY(detail);
        QCOMPARE(detail->Condition<DBButtonEdit>(QStringLiteral("RzButtonEdit_ItemNO"))->text(),
                 QStringLiteral("0001"));
        QCOMPARE(detail->dtpFrom->date(), QDate(2024, 2, 1));
        // Five rows, the same as in stockDetail, show that the detail ran with the item and the
        // dates it was given.
        QCOMPARE(detail->RowCount(), 5);
    }

    // Minimum 10, maximum 100: 5 in red, 120 in blue, 50 not listed.
    void alarmColours()
    {
        // Items 0011 to 0013 were received in 2018, so on this day they hold 5, 120 and 50.
        auto window = report<TFrmRPTCkkcBj>(QDate(2024, 1, 1), QDate(2024, 1, 1));
        window->aRun->trigger();
        const QStringList items = column(*window, QStringLiteral("BH"));
        QVERIFY(!items.contains(QStringLiteral("0013")));
        QCOMPARE(style(*window, items.indexOf("0011"), "PM").text, QColor(Qt::red));
        QCOMPARE(style(*window, items.indexOf("0012"), "PM").text, QColor(Qt::blue));
        // Filtering by item 12's name, read from the server, leaves only that item.
        window->Condition<QComboBox>(QStringLiteral("CombItem"))
            ->setEditText(serverText(QStringLiteral("select PM from HP where ID = 12")));
        window->aRun->trigger();
        QCOMPARE(column(*window, QStringLiteral("BH")), QStringList{"0012"});
    }

    // 2 at 10 less 10 % with cost 6: sales 18, cost 12, margin 6; the row
    // opens the detail of that one customer (its bare ID as the hint), and
    // no bill.
    void grossProfit()
    {
        // March 2024 holds a single bill: the delivery of 2 of item 0005 to customer 2.
        auto window = report<TFrmRptXSMLHZ>(QDate(2024, 3, 1), QDate(2024, 3, 31));
        window->aRun->trigger();
        QCOMPARE(window->RowCount(), 1);
        // Sales 2 × 10 × 0.9 = 18, cost 2 × 6 = 12, margin 18 − 12 = 6.
        QCOMPARE(row(*window, 0, {"KHID", "JEA", "JE_JJ", "JE_ML"}),
                 (QStringList{"2", "18", "12", "6"}));
        QCOMPARE(openedBills(*window, 0), QStringList());
        auto *detail = qobject_cast<TFrmRptXSMLMX *>(
            m_opener->FindWindow(QStringLiteral("FrmRptXSMLMX")));
        QVERIFY(detail);
        auto *customer = detail->Condition<DBButtonEdit>(QStringLiteral("RzButtonEdit_KH"));
        // The customer filter carries the bare ID in its hint and shows the name from the
        // summary's KHMC.
        QCOMPARE(customer->Hint(), QStringLiteral("2"));
        QCOMPARE(customer->text(), text(window->Value(0, QStringLiteral("KHMC"))));
        QCOMPARE(detail->RowCount(), 1);
        QCOMPARE(row(*detail, 0, {"BH", "JEA", "JE_JJ", "JE_ML"}),
                 (QStringList{"0005", "18", "12", "6"}));
        // The detail opens the delivery.
        QCOMPARE(openedBills(*detail, 0).size(), 1);
    }

    void memberReportWithoutWalkIn()
    {
        // 2019 holds the retail sales to members; at least one row is listed, and the walk-in
        // record 散客 must never appear among the names.
        auto window = report<TFrmRptXSVIPMX>(QDate(2019, 1, 1), QDate(2019, 12, 31));
        window->aRun->trigger();
        QVERIFY(window->RowCount() > 0);
        QVERIFY(!column(*window, QStringLiteral("VIPName")).contains(QStringLiteral("散客")));
        QCOMPARE(openedBills(*window, 0), QStringList());
    }

    // The money reports for one account chosen by name.
    void cashReportsByAccount_data()
    {
        QTest::addColumn<QString>("account");
        QTest::addColumn<QStringList>("closing");
        QTest::addColumn<QStringList>("kinds");
        // The account that paid 7 on 5 July, before the period, and moved 5 out on the 15th closes
        // at −7 − 5 = −12; only the transfer falls inside the period.
        QTest::newRow("现金") << "现金" << QStringList{"-12"} << QStringList{"帐户转出"};
        // The other account closes at 5 transferred in + 20 from the delivery = 25.
        QTest::newRow("银行存款") << "银行存款" << QStringList{"25"}
                                  << QStringList{"帐户转入", "销售出库"};
        QTest::newRow("所有") << "所有" << QStringList{"-12", "25"}
                              << QStringList{"帐户转出", "帐户转入", "销售出库"};
        // No account has this name; the transfer's note BZ holds the same text, and since the test
        // also requires no messages, the apostrophe must not break either query.
        QTest::newRow("no such account") << "O'Brien" << QStringList() << QStringList();
    }
    void cashReportsByAccount()
    {
        QFETCH(QString, account);
        QFETCH(QStringList, closing);
        QFETCH(QStringList, kinds);
        // The period starts on the 10th, so the 5 July receipt counts only toward the opening
        // balance.
        auto summary = report<TFrmRptXjyhHZ>(QDate(2017, 7, 10), QDate(2017, 7, 31));
        summary->Condition<QComboBox>(QStringLiteral("CombZH"))->setEditText(account);
        summary->aRun->trigger();
        QCOMPARE(column(*summary, QStringLiteral("JED")), closing);
        auto detail = report<TFrmRptSzLsz>(QDate(2017, 7, 10), QDate(2017, 7, 31));
        detail->Condition<QComboBox>(QStringLiteral("CombZH"))->setEditText(account);
        detail->aRun->trigger();
        QCOMPARE(column(*detail, QStringLiteral("LX")), kinds);
        QVERIFY(s.messages.texts().isEmpty());
    }

    // The income and expense summary opens the category's lines.
    void incomeSummaryDrillDown()
    {
        auto window = report<TFrmRptSzHZ>(QDate(2020, 5, 1), QDate(2020, 5, 31));
        window->aRun->trigger();
        // The May 2020 expense of 30 is in category 3, listed under its name 办公费.
        const int at = column(*window, QStringLiteral("MC")).indexOf(QStringLiteral("办公费"));
        QVERIFY(at >= 0);
        QCOMPARE(text(window->Value(at, QStringLiteral("JEA"))), QStringLiteral("30"));
        // The drill-down opens no modal dialog, only the detail window through the opener,
        // filtered to the category of the clicked row.
        window->GridDoubleClicked(at);
        auto *detail = qobject_cast<TFrmRptSzMx *>(
            m_opener->FindWindow(QStringLiteral("FrmRptSzMx")));
        QVERIFY(detail);
        QCOMPARE(column(*detail, QStringLiteral("MC")), QStringList{"办公费"});
    }

    // Every requisition's total becomes the sum of its lines.
    void recomputeRequisitionTotals()
    {
        // Requisition 9901 is stored with JE 1, a value its lines do not add up to.
        QVERIFY(s.data->ExecSQL(QStringLiteral(
            "insert into LLZB (ID, DJBH, RQ, JE, uFlag) values (9901, 'LL2016010001', "
            "#2016-01-05#, 1, 0)")));
        // Each line gives HH, SL and DJ: 2 × 3.5 = 7 and 1 × 4 = 4.
        for (const char *line : {"1, 2, 3.5", "2, 1, 4"})
            QVERIFY(s.data->ExecSQL(
                QStringLiteral("insert into LL (ZBID, HH, SL, DJ, DJBH) values (9901, %1, "
                               "'LL2016010001')")
                    .arg(QString::fromLatin1(line))));
        auto window = report<TFrmRPTCkkcHz>(QDate(2016, 1, 1), QDate(2016, 1, 31));
        // The stock summary's recompute button recalculates the totals and reports success through
        // the message service.
        window->btnCalcCost->click();
        QCOMPARE(s.messages.texts(), QStringList{"重新计算成本成功！"});
        // 7 + 4 = 11 replaces the stored 1.
        QCOMPARE(serverText(QStringLiteral("select JE from LLZB where ID = 9901")),
                 QStringLiteral("11"));
    }

    // Every report of the menu opens by its class with its caption, runs,
    // prints the title, the date line and the user, and exports its rows.
    void everyReport_data()
    {
        QTest::addColumn<QString>("windowClass");
        QTest::addColumn<QString>("caption");
        // A column title that must appear somewhere in the exported sheet.
        QTest::addColumn<QString>("field"); // found in the export
        QTest::newRow("CGHZ") << "TFrmRptCGHZ"
                              << "货品采购汇总表"
                              << "货品编号";
        QTest::newRow("CGMX") << "TFrmRptCGMX"
                              << "采购明细表"
                              << "供应商名称";
        QTest::newRow("CkkcHz") << "TFrmRPTCkkcHz"
                                << "库存总帐"
                                << "期初结存";
        QTest::newRow("CkMx") << "TFrmRPTCkMx"
                              << "库存明细帐"
                              << "单据编号";
        QTest::newRow("CkkcBj") << "TFrmRPTCkkcBj"
                                << "库存报警明细表"
                                << "最低库存";
        QTest::newRow("XjyhHZ") << "TFrmRptXjyhHZ"
                                << "现金银行总帐"
                                << "期末余额";
        QTest::newRow("SzLsz") << "TFrmRptSzLsz"
                               << "现金银行明细帐"
                               << "结算账户";
        QTest::newRow("SzHZ") << "TFrmRptSzHZ"
                              << "费用开支及其它收入汇总表"
                              << "收入支出类别名称";
        QTest::newRow("SzMx") << "TFrmRptSzMx"
                              << "费用开支及其它收入明细表"
                              << "单位名称";
        QTest::newRow("XSMLHZ") << "TFrmRptXSMLHZ"
                                << "销售毛利汇总表"
                                << "销售毛利";
        QTest::newRow("XSMLMX") << "TFrmRptXSMLMX"
                                << "销售毛利明细表"
                                << "成本单价";
        QTest::newRow("XSVIPMX") << "TFrmRptXSVIPMX"
                                 << "会员消费明细表"
                                 << "会员卡号";
    }
    void everyReport()
    {
        QFETCH(QString, windowClass);
        QFETCH(QString, caption);
        QFETCH(QString, field);
        // The opener can make a window only for a class that the report registration added to the
        // factory.
        QVERIFY(WindowFactory::Contains(windowClass));
        auto *window = qobject_cast<TFrmRptModal *>(m_opener->OpenWindow(windowClass));
        QVERIFY(window);
        QCOMPARE(window->windowTitle(), caption);
        window->EnsureCreated(); // the default dates first, then the test's
        // 2017 to 2024 covers the scenario's years, so every report listed has rows.
        window->dtpFrom->setDate(QDate(2017, 1, 1));
        window->dtpTo->setDate(QDate(2024, 12, 31));
        window->aRun->trigger();
        QVERIFY2(s.messages.texts().isEmpty(), qPrintable(s.messages.texts().join('\n')));
        QVERIFY(window->RowCount() > 0);

        QTemporaryDir dir;
        // The printed text is checked only when pdftotext is on the PATH; the export below is
        // tested either way.
        if (!QStandardPaths::findExecutable(QStringLiteral("pdftotext")).isEmpty()) {
            const QString pdf = dir.filePath(QStringLiteral("report.pdf"));
            QVERIFY(window->MakePrinter().printToPdf(pdf));
            QProcess text;
            // "-layout" keeps each printed line on one text line, so the date line can be matched
            // whole; "-" sends the text to standard output.
            text.start(QStringLiteral("pdftotext"), {QStringLiteral("-layout"), pdf, "-"});
            QVERIFY(text.waitForFinished());
            const QString out = QString::fromUtf8(text.readAllStandardOutput());
            QVERIFY2(out.contains(caption), qPrintable(out));
            QVERIFY2(out.contains(QStringLiteral("日期: 2017-01-01 至 2024-12-31")),
                     qPrintable(out));
            QVERIFY2(out.contains(QStringLiteral("制单: 系统管理员")), qPrintable(out));
        }

        QString proposed;
        // A zero-delay timer fires inside the event loop that the export's file dialog runs: it
        // records the proposed file name, points the dialog at dir/out and accepts it. If no
        // QFileDialog is the active modal widget, nothing happens and proposed stays empty, which
        // fails the compare below.
        QTimer::singleShot(0, [&] {
            auto *dialog = qobject_cast<QFileDialog *>(QApplication::activeModalWidget());
            if (!dialog)
                return;
            proposed = QFileInfo(dialog->selectedFiles().value(0)).fileName();
            dialog->selectFile(dir.filePath(QStringLiteral("out")));
            static_cast<QDialog *>(dialog)->accept();
        });
        window->aExport->trigger();
        // The export proposes the report's caption as the file name.
        QCOMPARE(proposed, caption);
        XlsxReader reader;
        // The file was chosen as "out" and is read back as out.xlsx, which the compare expects.
        QVERIFY2(reader.open(dir.filePath(QStringLiteral("out.xlsx"))),
                 qPrintable(reader.errorString()));
        QString all;
        for (const QStringList &cells : reader.rows(0))
            all += cells.join(QLatin1Char('|')) + QLatin1Char('\n');
        QVERIFY2(all.contains(field), qPrintable(all));
        // The sheet has more rows than the report, because the header rows come on top of the data
        // rows.
        QVERIFY2(reader.rows(0).size() > window->RowCount(), qPrintable(all));
    }

    // With three levels a receipt audited twice is in no report, the money
    // reports included.
    void partlyAuditedInNoReport_data()
    {
        QTest::addColumn<QString>("windowClass");
        // Rows run in this order: the first posts the receipt, the last restores a single audit
        // level.
        for (const char *name : {"TFrmRptCGHZ",
                                 "TFrmRptCGMX",
                                 "TFrmRPTCkkcHz",
                                 "TFrmRPTCkMx",
                                 "TFrmRptXjyhHZ",
                                 "TFrmRptSzLsz"})
            QTest::newRow(name) << QString::fromLatin1(name);
    }
    void partlyAuditedInNoReport()
    {
        QFETCH(QString, windowClass);
        // No other bill is dated on this day, so a report that counted the receipt would show it
        // as a row.
        const QDate day(2015, 3, 3);
        // Only the first row switches to three levels and posts a receipt audited twice, paying 12
        // from account 1, so the money reports would list it too if they ignored the audit level.
        if (qstrcmp(QTest::currentDataTag(), "TFrmRptCGHZ") == 0) {
            QVERIFY(s.setAuditLevels(3));
            QVERIFY(s.receipt(day,
                              8,
                              3,
                              4,
                              2,
                              {{QStringLiteral("XFJE"), 12},
                               {QStringLiteral("ZHID"), 1},
                               {QStringLiteral("SFKFSID"), 1}}));
            // The rights are reloaded so they read the three levels now on the server.
            m_rights.LoadSettings(*s.data);
            QCOMPARE(m_rights.AuditLevelCount(), 3);
        }
        auto *window = qobject_cast<TFrmRptModal *>(m_opener->OpenWindow(windowClass));
        QVERIFY(window);
        window->EnsureCreated(); // the default dates first, then the test's
        window->dtpFrom->setDate(day);
        window->dtpTo->setDate(day);
        window->aRun->trigger();
        QCOMPARE(window->RowCount(), 0);
        if (qstrcmp(QTest::currentDataTag(), "TFrmRptSzLsz") == 0) {
            // Back to one level, on the server and in s.settings, for the tests that follow.
            QVERIFY(s.setAuditLevels(1));
            m_rights.LoadSettings(*s.data);
        }
    }

    // The stock summary with its two-level titles and footers, and the
    // alarm's colours, for a person to look at.
    void screenshot_data()
    {
        QTest::addColumn<QString>("windowClass");
        QTest::addColumn<QString>("file");
        QTest::newRow("stock summary") << "TFrmRPTCkkcHz"
                                       << "stock-summary.png";
        QTest::newRow("alarm") << "TFrmRPTCkkcBj"
                               << "stock-alarm.png";
    }
    void screenshot()
    {
        QFETCH(QString, windowClass);
        QFETCH(QString, file);
        // Screenshots are written only when this variable names a folder; otherwise the test is
        // skipped.
        const QString folder = qEnvironmentVariable("QINGSONG_UI_SHOTS");
        if (folder.isEmpty())
            QSKIP("QINGSONG_UI_SHOTS names no folder");
        // A CJK font so the Chinese titles and cells are drawn with their glyphs.
        QApplication::setFont(QFont(QStringLiteral("Noto Sans CJK SC"), 10));
        // Made by the factory directly rather than by the opener, so the unique_ptr owns it and it
        // does not join the MDI area.
        std::unique_ptr<QWidget> made(WindowFactory::Create(windowClass));
        auto *window = qobject_cast<TFrmRptModal *>(made.get());
        QVERIFY(window);
        window->resize(1280, 420);
        window->show();
        window->EnsureCreated();
        window->dtpFrom->setDate(QDate(2024, 2, 1));
        window->dtpTo->setDate(QDate(2024, 2, 29));
        window->aRun->trigger();
        // The grab waits until the window is shown on screen, so the picture is not blank.
        QVERIFY(QTest::qWaitForWindowExposed(window));
        QVERIFY(window->grab().save(QDir(folder).filePath(file)));
    }
};

// Widget tests need a QApplication, which QTEST_MAIN creates when QtWidgets is in use.
QTEST_MAIN(tst_ReportCatalogue)
#include "tst_reportcatalogue.moc"
