// The monthly purchase analysis window against a real server, over receipts
// made by the real save and audit: opened as the menu opens it, its panel
// (year, content) and two-level titles, a run with the months' amounts and
// their sum, the content renaming the first column, a year without
// purchases, a year that is not a number, the year reset on activation.
#include "ReportBills.h"
#include "client/reports/ReportWindows.h"
#include "client/reports/StaticMonth.h"
#include "client/security/SystemFunctionRight.h"
#include "client/ui/DBGridEh.h"
#include "client/ui/GridColumn.h"
#include "client/ui/ModalService.h"
#include "client/workspace/WindowFactory.h"
#include "client/workspace/Workspace.h"

#include <QApplication>
#include <QComboBox>
#include <QDateEdit>
#include <QDir>
#include <QLineEdit>
#include <QTest>
#include <cmath>

// Each slot below runs against the same server and the same two 2025 receipts posted in
// initTestCase; the workspace, rights and data module are wired once there and then shared by
// every window the tests open.
class tst_StaticMonth : public QObject
{
    Q_OBJECT
private:
    ReportBills s;
    TSystemFunctionRight m_rights;
    TWorkspace m_workspace;

    // Creates the window by class name through WindowFactory, the way the menu opens it. The
    // result is null when the created object is not a TFrm_Static_Month or never becomes active,
    // so every caller checks it before use.
    std::unique_ptr<TFrm_Static_Month> opened()
    {
        std::unique_ptr<TFrm_Static_Month> window(qobject_cast<TFrm_Static_Month *>(
            WindowFactory::Create(QStringLiteral("TFrm_Static_Month"))));
        // Shown and active, so that its year is not reset under the test.
        if (window) {
            window->show();
            window->activateWindow();
            if (!QTest::qWaitForWindowActive(window.get()))
                window.reset();
        }
        return window;
    }

    // The grid's rows as "keyid|Amount3|Amount5|AllAmount".
    static QStringList shown(TFrm_Static_Month &w)
    {
        // Rounds each amount to 6 decimals so that floating-point noise does not show, and writes
        // a null amount as an empty field. For example, 4 at 2.5 prints "10" and a month with no
        // purchase leaves "||".
        QStringList rows;
        for (int row = 0; row < w.RowCount(); ++row) {
            QStringList values{w.Value(row, QStringLiteral("keyid")).toString().trimmed()};
            for (const char *field : {"Amount3", "Amount5", "Amount4", "AllAmount"}) {
                const QVariant v = w.Value(row, QLatin1String(field));
                values << (v.isNull() ? QString()
                                      : QString::number(std::round(v.toDouble() * 1e6) / 1e6));
            }
            rows << values.join(QLatin1Char('|'));
        }
        return rows;
    }

    // The defaults are supplier 1, warehouse 1, CGLX 2 and salesman 王芳. Keys given in header
    // replace these defaults, which is how screenshot switches the supplier. The returned id must
    // be nonzero for the callers' QVERIFY to pass.
    qint64 receipt(QDate date, double quantity, double price, const QVariantMap &header = {})
    {
        QVariantMap h{{QStringLiteral("GYSID"), 1},
                      {QStringLiteral("CKID"), 1},
                      {QStringLiteral("CGLX"), 2},
                      {QStringLiteral("YWY"), QStringLiteral("王芳")}};
        h.insert(header);
        return s.post(PurchaseReceiptBill,
                      date,
                      h,
                      {{{QStringLiteral("HPID"), 2},
                        {QStringLiteral("SL"), quantity},
                        {QStringLiteral("DJ"), price}}},
                      1);
    }

private Q_SLOTS:
    void initTestCase()
    {
        QVERIFY(s.start());
        QVERIFY(s.setAuditLevels(1));
        // Messages raised by the windows are collected rather than shown, so the tests can assert
        // on them and none of them blocks a run.
        ModalService::setScripted(true);
        m_rights.LoadSettings(*s.data);
        m_rights.SetDataModule(s.data.get());
        m_workspace.setData(s.data.get());
        m_workspace.setProgramFolder(s.home.path());
        m_workspace.UserName = QStringLiteral("系统管理员");
        // The deleter does nothing, so the shared pointers handed to windows never free the member
        // m_rights, which lives as long as the test object.
        m_workspace.setSystemFunctionRightFactory(
            [this] { return std::shared_ptr<TSystemFunctionRight>(&m_rights, [](auto *) {}); });
        RegisterReportWindows(m_workspace);
        // Item 2: 4 at 2.5 in March, 1 at 6 in May of 2025.
        QVERIFY(receipt(QDate(2025, 3, 12), 4, 2.5));
        QVERIFY(receipt(QDate(2025, 5, 2), 1, 6));
    }
    // yearNotANumber counts messages exactly, so messages left over from an earlier slot must be
    // cleared first.
    void init() { s.messages.clear(); }

    void openedFromTheMenu()
    {
        // A window built directly keeps the generic title. Only the factory path gives it the
        // purchase title checked below.
        TFrm_Static_Month bare(m_workspace);
        QCOMPARE(bare.windowTitle(), QStringLiteral("年分析"));
        auto w = opened();
        QVERIFY(w);
        QCOMPARE(w->windowTitle(), QStringLiteral("年采购量分析"));
        QStringList contents;
        for (int i = 0; i < w->cbbContent->count(); ++i)
            contents << w->cbbContent->itemText(i);
        QCOMPARE(contents, (QStringList{"货品", "供应商", "业务员"}));
        QCOMPARE(w->cbbContent->currentText(), QStringLiteral("货品"));
        // The year starts at the current year, which is why the other slots type 2025 before each
        // run.
        QCOMPARE(w->edtYear->text(), QString::number(QDate::currentDate().year()));
        QVERIFY(!w->dtpFrom->isVisible());
        QVERIFY(!w->dtpTo->isVisible());
        QVERIFY(w->edtYear->isVisible());
        QStringList titles;
        for (int i = 0; i < w->DBGridEh1->ColumnCount(); ++i)
            titles << w->DBGridEh1->Column(i)->Title();
        // Titles are two-level, with group and column joined by '|'. There are 14 columns: the
        // content column, twelve months under 金额, and the total.
        QCOMPARE(titles,
                 (QStringList{"货品",
                              "金额|一月",
                              "金额|二月",
                              "金额|三月",
                              "金额|四月",
                              "金额|五月",
                              "金额|六月",
                              "金额|七月",
                              "金额|八月",
                              "金额|九月",
                              "金额|十月",
                              "金额|十一月",
                              "金额|十二月",
                              "金额|总金额"}));
        QCOMPARE(w->RowCount(), 0); // nothing runs before 统计
    }

    void run()
    {
        auto w = opened();
        QVERIFY(w);
        // The item name is read from the server, so the expected row follows whatever the HP table
        // holds.
        const QString item = serverValue(*s.data, QStringLiteral("select PM from HP where ID = 2"))
                                 .toString();
        w->edtYear->setText(QStringLiteral("2025"));
        w->Run();
        QVERIFY2(s.messages.messages.isEmpty(), qPrintable(s.messages.texts().join('\n')));
        // Traced: March is 10, May is 6, April is null and so empty, and the sum is 16.
        QCOMPARE(shown(*w), QStringList{item + QStringLiteral("|10|6||16")});
        QCOMPARE(w->DBGridEh1->Column(0)->Width(), 80);
        // Column 0 carries the footer label. Column 13, the total, sums to 16 over the single row.
        QCOMPARE(w->DBGridEh1->FooterText(0), QStringLiteral("合计"));
        QCOMPARE(w->DBGridEh1->FooterValue(13).toDouble(), 16.0);

        // Another content renames the first column at once and keeps the rows.
        w->cbbContent->setCurrentText(QStringLiteral("业务员"));
        // Only the title changes here. The rows stay keyed by item until Run is called again.
        QCOMPARE(w->DBGridEh1->Column(0)->Title(), QStringLiteral("业务员"));
        QCOMPARE(shown(*w), QStringList{item + QStringLiteral("|10|6||16")});
        w->Run();
        QVERIFY2(s.messages.messages.isEmpty(), qPrintable(s.messages.texts().join('\n')));
        // The key is now the salesman that receipt() puts in every header.
        QCOMPARE(shown(*w), QStringList{QStringLiteral("王芳|10|6||16")});

        // A year without purchases: no rows.
        w->edtYear->setText(QStringLiteral("1999"));
        // The earlier run left one row, so a count of 0 shows that a run replaces the rows rather
        // than adding to them.
        w->Run();
        QCOMPARE(w->RowCount(), 0);
    }

    void yearNotANumber_data()
    {
        QTest::addColumn<QString>("year");
        QTest::newRow("empty") << "";
        QTest::newRow("letters") << "abcd";
        QTest::newRow("a statement") << "1 or";
    }
    void yearNotANumber()
    {
        QFETCH(QString, year);
        auto w = opened();
        QVERIFY(w);
        // A valid run first gives rows that the rejected year must leave in place.
        w->edtYear->setText(QStringLiteral("2025"));
        w->Run();
        QCOMPARE(w->RowCount(), 1);
        w->edtYear->setText(year);
        w->Run();
        // Each rejected year raises exactly one message.
        QCOMPARE(s.messages.messages.size(), 1);
        QVERIFY(s.messages.messages.first().text.contains(QStringLiteral("不是有效的年份")));
        QCOMPARE(w->RowCount(), 1); // the rows of the earlier run stay
    }

    // Coming back to the window puts the current year back.
    void yearResetOnActivation()
    {
        auto w = opened();
        QVERIFY(w);
        // A second top-level widget takes activation away from the window. While the window is
        // inactive, the typed year stays as it is.
        QWidget other;
        other.show();
        w->edtYear->setText(QStringLiteral("2020"));
        other.activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(&other));
        QCOMPARE(w->edtYear->text(), QStringLiteral("2020"));
        w->activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(w.get()));
        QCOMPARE(w->edtYear->text(), QString::number(QDate::currentDate().year()));
    }

    // The analysis with a few suppliers, for a person to look at.
    void screenshot()
    {
        // Runs only when the environment variable names a folder, so ordinary test runs skip it.
        const QString folder = qEnvironmentVariable("QINGSONG_UI_SHOTS");
        if (folder.isEmpty())
            QSKIP("QINGSONG_UI_SHOTS names no folder");
        QApplication::setFont(QFont(QStringLiteral("Noto Sans CJK SC"), 10));
        // Suppliers 2 and 3 get 20 × 3.2 = 64 in January, 12 × 4 = 48 in July and 30 × 1.25 = 37.5
        // in November. This slot is declared last, so in a full run these receipts do not reach
        // the expected rows of the other slots.
        QVERIFY(receipt(QDate(2025, 1, 8), 20, 3.2, {{QStringLiteral("GYSID"), 2}}));
        QVERIFY(receipt(QDate(2025, 7, 19), 12, 4, {{QStringLiteral("GYSID"), 2}}));
        QVERIFY(receipt(QDate(2025, 11, 3), 30, 1.25, {{QStringLiteral("GYSID"), 3}}));
        auto w = opened();
        w->setFont(QApplication::font());
        w->resize(1280, 420);
        w->edtYear->setText(QStringLiteral("2025"));
        w->cbbContent->setCurrentText(QStringLiteral("供应商"));
        w->Run();
        // Pending layout and paint events are handled before the window is grabbed, so the image
        // shows the filled grid.
        QCoreApplication::processEvents();
        QVERIFY(QTest::qWaitForWindowExposed(w.get()));
        QVERIFY(w->grab().save(QDir(folder).filePath(QStringLiteral("static_month.png"))));
    }
};

QTEST_MAIN(tst_StaticMonth)
#include "tst_staticmonth.moc"
