// Referencing source bills against a real server: the open orders and their
// open lines, the bills offered by audit level, the refusal without a
// supplier, the date range and "刷新", ticking a bill, the quantity that
// starts at what is still open and is never raised above it, and "确定",
// whose lines carry SRCNO and SRCSEQ and are saved with them.
#include "ClientFixture.h"
#include "ServerFixture.h"
#include "client/bills/BillConfig.h"
#include "client/bills/BillPickers.h"
#include "client/bills/ReferBase.h"
#include "client/bills/ReferQuery.h"
#include "client/data/DataModule.h"
#include "client/data/MessageService.h"
#include "client/masterdata/MultiSelect.h"
#include "client/security/SystemFunctionRight.h"
#include "client/ui/DBEdit.h"
#include "client/ui/DBGridEh.h"
#include "client/ui/GridModel.h"
#include "client/ui/ModalService.h"

#include <QApplication>
#include <QDateEdit>
#include <QDir>
#include <QFont>
#include <QLineEdit>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>

namespace {

// Source setup that offeredBills passes to ReferQuery::HeaderStatement: the order header table
// CGDDZB, its line table CGDD, the receipt line table CGSH whose SRCNO and SRCSEQ lower what stays
// open, the dialog title, and the supplier column GYSID. openLines expects the dialog opened from
// a receipt to list the same bills as this setup.
const ReferQuery::Setup orders{QStringLiteral("CGDDZB"),
                               QStringLiteral("CGDD"),
                               QStringLiteral("CGSH"),
                               QStringLiteral("引用采购订单"),
                               QStringLiteral("GYSID")};

// One line as the dialog lists it: the source bill number, its line number HH, the quantity
// already referenced (HaverefSL) and SL, which starts at what is still open.
struct OfferedLine
{
    QString bill;
    int line;
    double referenced;
    double quantity;
};

} // namespace

class tst_Refer : public QObject
{
    Q_OBJECT
private:
    ServerFixture m_server;
    QTemporaryDir m_home;
    std::unique_ptr<TData> m_data;
    TSystemFunctionRight m_rights;
    RecordingMessageService m_messages;
    QDate m_today;
    // Gives each order() call a new ID and number. It is not reset in init, so IDs keep rising
    // across tests (700001, 700002, …) and never repeat within a run.
    int m_nextOrder = 1;

    // QVERIFY2 returns only from this helper, so a rejected statement is recorded as a failure
    // with its SQL text while the caller goes on.
    void exec(const QString &sql) { QVERIFY2(m_data->ExecSQL(sql), qPrintable(sql)); }

    // Wraps the server's today plus days in '#', the date literal form used by every insert here;
    // days = -1 gives yesterday's date.
    QString date(int days) const
    {
        return QLatin1Char('#') + m_today.addDays(days).toString(QStringLiteral("yyyy-MM-dd"))
               + QLatin1Char('#');
    }

    // A purchase order of supplier 1 dated days from today at audit level
    // uFlag with one line per quantity (item 1, 2, …, price 2.5); its number.
    QString order(int days, int uFlag, const QVector<double> &quantities, int supplier = 1)
    {
        const int id = 700000 + m_nextOrder;
        const QString number = QStringLiteral("CD%1").arg(id);
        ++m_nextOrder;
        m_data->ExecSQL(QStringLiteral("insert into CGDDZB (ID, DJBH, RQ, JE, uFlag, GYSID, YWY) "
                                       "values (%1, '%2', %3, 100, %4, %5, '李四')")
                            .arg(id)
                            .arg(number, date(days))
                            .arg(uFlag)
                            .arg(supplier));
        for (int i = 0; i < quantities.size(); ++i)
            m_data->ExecSQL(QStringLiteral("insert into CGDD (ZBID, HH, DJBH, RQ, HPID, SL, DJ) "
                                           "values (%1, %2, '%3', %4, %5, %6, 2.5)")
                                .arg(id)
                                .arg(i + 1)
                                .arg(number, date(days))
                                .arg(i + 1)
                                .arg(quantities.at(i)));
        return number;
    }

    // A saved receipt line that referenced quantity of a source line.
    void received(const QString &source, int line, double quantity)
    {
        // Only SL, SRCNO and SRCSEQ matter here. They tie the quantity to a source line, so an
        // order line of 10 with 4 received leaves 6 open. The header, line and number fields are
        // fixed filler.
        exec(QStringLiteral("insert into CGSH (ZBID, HH, DJBH, HPID, SL, DJ, SRCNO, SRCSEQ) "
                            "values (1, 1, 'CS1', 1, %1, 2.5, '%2', %3)")
                 .arg(quantity)
                 .arg(source)
                 .arg(line));
    }

    // Runs the header statement directly, without the dialog, for the given audit level count and
    // filter, and returns the bill numbers in query order. If the query fails to open, the result
    // is the single entry "<error>", so any comparison fails visibly.
    QStringList offeredBills(int levels, const QString &filter)
    {
        std::unique_ptr<DataSet> ds(m_data->NewTmpDataSet(nullptr));
        if (!m_data->OpenSQL(ds.get(),
                             ReferQuery::HeaderStatement(orders,
                                                         filter,
                                                         levels,
                                                         QStringLiteral("M.YWY as JSR")),
                             true))
            return {QStringLiteral("<error>")};
        QStringList out;
        for (ds->First(); !ds->Eof(); ds->Next())
            out << ds->FieldByName(QStringLiteral("DJBH"))->AsString();
        return out;
    }

    // Writes fAuditNum and reloads the rights so that AuditLevelCount reflects it. The QCOMPARE
    // checks that the reload took effect before a test depends on it.
    void setAuditLevels(int levels)
    {
        exec(QStringLiteral("update CompanyInfo set fAuditNum = %1").arg(levels));
        m_rights.LoadSettings(*m_data);
        QCOMPARE(m_rights.AuditLevelCount(), levels);
    }

    // A new purchase receipt of supplier 1 (none: 0) with no lines.
    TBillContext newReceipt(int supplier = 1)
    {
        TBillContext bill;
        bill.WindowName = QStringLiteral("frmPurIn");
        bill.Caption = QStringLiteral("采购入库单");
        bill.Config.strZbTable = QStringLiteral("CGSHZB");
        bill.Config.strMxDetailTables = QStringLiteral("CGSH");
        bill.Header = m_data->dataSet(QStringLiteral("Cgshzb"));
        bill.Lines = m_data->dataSet(QStringLiteral("Cgsh"));
        // The header query ends in 1=0, so it opens with no rows. Append then adds the one unsaved
        // row that each test calls CancelUpdates on at its end.
        bill.Header->Close();
        bill.Header->SetCommandText(QStringLiteral(
            "select Z.*, '' as aCGLX, '' as aFPLX, G.BH as aGYSBH, G.MC as aGYSMC, '' as aCKMC, "
            "'' as aSFKFSMC, '' as aZHMC from CGSHZB Z left join GYS G on Z.GYSID = G.ID where "
            "1=0"));
        bill.Header->Open();
        bill.Header->Append();
        bill.Header->FieldByName(QStringLiteral("ID"))->SetAsInteger(880001);
        bill.Header->FieldByName(QStringLiteral("DJBH"))->SetAsString(QStringLiteral("CS880001"));
        bill.Header->FieldByName(QStringLiteral("RQ"))
            ->SetAsDateTime(QDateTime(m_today, {}, Qt::UTC));
        // Supplier 0 leaves GYSID and its name empty, the case withoutSupplier checks. Otherwise
        // the name is read from GYS on the server so that aGYSMC matches the ID.
        if (supplier) {
            bill.Header->FieldByName(QStringLiteral("GYSID"))->SetAsInteger(supplier);
            bill.Header->FieldByName(QStringLiteral("aGYSMC"))
                ->SetAsString(
                    serverValue(*m_data,
                                QStringLiteral("select MC from GYS where ID = %1").arg(supplier))
                        .toString());
        }
        bill.Header->Post();
        bill.Lines->Close();
        // The line query selects ZBID 880001, the header ID set above. init empties CGSH, so the
        // lines start empty until referencing copies lines in or transferAndSave saves them.
        bill.Lines->SetCommandText(QStringLiteral(
            "select M.*, H.BH as aBH, H.PM as aPM, H.GG as aGG, H.DW as aDW, H.HPHSFSID, "
            "P.TypeName "
            "from (CGSH M left join HP H on M.HPID = H.ID) left join Pub_ItemType P on H.HPLBID = "
            "P.ItemType where M.ZBID = 880001"));
        bill.Lines->Open();
        return bill;
    }

    // Runs the reference dialog of the bill; work fills it in while it is open.
    int refer(const TBillContext &bill, const std::function<void(TReferBaseFrm &)> &work)
    {
        // The script runs while the reference dialog is modal. work drives the dialog, and if it
        // has not closed it (as 确定 does), reject closes it so that ReferSourceBill can return. The
        // dialog's result becomes the script's result.
        ModalService::script([&work](QDialog *dialog) {
            // static_cast assumes the first modal dialog shown is the reference dialog. Nested
            // pickers need their own script, as in partnersInTheDialog.
            auto *refer = static_cast<TReferBaseFrm *>(dialog);
            work(*refer);
            if (refer->isVisible())
                refer->reject();
            return refer->result();
        });
        // Returns what ReferSourceBill returns, which transferAndSave expects to be the number of
        // lines added. withoutSupplier passes a widget as the first pointer instead of null, and
        // that widget gets the focus.
        return BillPickers::ReferSourceBill(*m_data, m_rights, bill, nullptr, nullptr);
    }

    // Walks dialog.Lines and rewinds to the first row afterwards, so tests that act on the current
    // line afterwards start from the first one.
    static QVector<OfferedLine> offeredLines(TReferBaseFrm &dialog)
    {
        QVector<OfferedLine> out;
        DataSet *lines = dialog.Lines;
        for (lines->First(); !lines->Eof(); lines->Next())
            out.append({lines->FieldByName(QStringLiteral("DJBH"))->AsString(),
                        lines->FieldByName(QStringLiteral("HH"))->AsInteger(),
                        lines->FieldByName(QStringLiteral("HaverefSL"))->AsFloat(),
                        lines->FieldByName(QStringLiteral("SL"))->AsFloat()});
        lines->First();
        return out;
    }

    // Rewinds Headers afterwards, because SetBillChecked acts on the current header:
    // transferAndSave relies on it to tick the first bill.
    static QStringList listedBills(TReferBaseFrm &dialog)
    {
        QStringList out;
        for (dialog.Headers->First(); !dialog.Headers->Eof(); dialog.Headers->Next())
            out << dialog.Headers->FieldByName(QStringLiteral("DJBH"))->AsString();
        dialog.Headers->First();
        return out;
    }

private Q_SLOTS:
    // Starts the server and installs the message capture and scripted modals before any dialog can
    // appear. It takes today from the server date, so date filters follow the server's clock, and
    // sets one audit level as the baseline that auditLevels restores.
    void initTestCase()
    {
        QString error;
        QVERIFY2(m_server.start(&error), qPrintable(error));
        MessageService::install(&m_messages);
        ModalService::setScripted(true);
        m_data = connectedData(m_home.path(), m_server.port());
        QVERIFY(m_data);
        signInAsSys(m_rights, *m_data, QStringLiteral("SYS"));
        m_today = m_data->GetServerDate().date();
        setAuditLevels(1);
    }

    // Clears the order lines before their headers, and the receipts, so every order starts fully
    // open. Message and modal scripts are reset so that each test sees only its own.
    void init()
    {
        exec(QStringLiteral("delete from CGDD"));
        exec(QStringLiteral("delete from CGDDZB"));
        exec(QStringLiteral("delete from CGSH"));
        m_messages.clear();
        ModalService::reset();
    }

    // Partly received: offered with its open lines only; fully received: not.
    void openLines()
    {
        const QString partly = order(0, 1, {10, 5, 3});
        const QString fully = order(0, 1, {2});
        received(partly, 1, 4);
        received(partly, 2, 5);
        received(fully, 1, 2);
        // Yesterday to today, the same range dateRange finds as the dialog's default.
        const QString range = ReferQuery::DateFilter(m_today.addDays(-1), m_today);
        QCOMPARE(offeredBills(1, range), QStringList{partly});

        TBillContext bill = newReceipt();
        refer(bill, [&](TReferBaseFrm &dialog) {
            QCOMPARE(dialog.windowTitle(), QStringLiteral("引用采购订单"));
            QCOMPARE(listedBills(dialog), QStringList{partly});
            const QVector<OfferedLine> lines = offeredLines(dialog);
            QCOMPARE(lines.size(), 2);
            QCOMPARE(lines.at(0).line, 1);
            QCOMPARE(lines.at(0).referenced, 4.0);
            // 10 ordered minus 4 referenced.
            QCOMPARE(lines.at(0).quantity, 6.0);
            QCOMPARE(lines.at(1).line, 3);
            QCOMPARE(lines.at(1).referenced, 0.0);
            QCOMPARE(lines.at(1).quantity, 3.0);
            // The supplier of the bill is the filter.
            QCOMPARE(dialog.RzButtonEdit_GYS->toolTip(), QStringLiteral("(1)"));
            QVERIFY(dialog.RzButtonEdit_GYS->isVisible());
            // For a purchase receipt, the supplier box is shown and the customer box is hidden.
            QVERIFY(!dialog.RzButtonEdit_KH->isVisible());
        });
        bill.Header->CancelUpdates();
    }

    // The supplier box: the bill's supplier first, "所有" from the multi-select lists all.
    void partnersInTheDialog()
    {
        // The two orders differ only in supplier, so the first listing, filtered by the bill's
        // supplier 1, shows only mine.
        const QString mine = order(0, 1, {1}, 1);
        const QString other = order(0, 1, {1}, 2);
        TBillContext bill = newReceipt();
        refer(bill, [&](TReferBaseFrm &dialog) {
            QCOMPARE(listedBills(dialog), QStringList{mine});
            // A nested script for the picker the supplier button opens; any other dialog is
            // rejected. Ticking key "0" is expected to set the box to 所有 and drop the supplier
            // condition.
            ModalService::script([](QDialog *picker) {
                auto *multi = qobject_cast<TMultiSelectFrm *>(picker);
                if (!multi)
                    return int(QDialog::Rejected);
                multi->SetChecked(QStringLiteral("0"), true);
                multi->btnOk->click();
                return multi->result();
            });
            Q_EMIT dialog.RzButtonEdit_GYS->buttonClicked();
            QCOMPARE(dialog.RzButtonEdit_GYS->text(), QStringLiteral("所有"));
            // The list changes only on 刷新, not when the box changes.
            dialog.btnRefresh->click();
            QCOMPARE(listedBills(dialog), (QStringList{mine, other}));
        });
        bill.Header->CancelUpdates();
    }

    // In these rows a bill is offered exactly when its uFlag equals the configured number of
    // levels: with three levels, bills at levels 1 and 2 stay hidden.
    void auditLevels_data()
    {
        QTest::addColumn<int>("levels");
        QTest::addColumn<int>("uFlag");
        QTest::addColumn<bool>("offered");
        QTest::newRow("one level, audited") << 1 << 1 << true;
        QTest::newRow("one level, draft") << 1 << 0 << false;
        QTest::newRow("three levels, first") << 3 << 1 << false;
        QTest::newRow("three levels, second") << 3 << 2 << false;
        QTest::newRow("three levels, last") << 3 << 3 << true;
    }
    void auditLevels()
    {
        QFETCH(int, levels);
        QFETCH(int, uFlag);
        QFETCH(bool, offered);
        const QString number = order(0, uFlag, {4});
        // Set after inserting the order and before opening the dialog. It is put back to 1
        // afterwards so that later tests keep the baseline.
        setAuditLevels(levels);
        TBillContext bill = newReceipt();
        refer(bill, [&](TReferBaseFrm &dialog) {
            QCOMPARE(listedBills(dialog), offered ? QStringList{number} : QStringList{});
        });
        setAuditLevels(1);
        bill.Header->CancelUpdates();
    }

    // With no supplier on the bill, ReferSourceBill returns 0, shows one reminder with its
    // caption, opens no dialog and moves focus to the passed widget. The widget must be shown,
    // exposed and active for focus to land, and QTRY_VERIFY waits for the focus to arrive through
    // the event loop.
    void withoutSupplier()
    {
        order(0, 1, {4});
        TBillContext bill = newReceipt(0);
        QLineEdit partner;
        partner.show();
        QVERIFY(QTest::qWaitForWindowExposed(&partner));
        partner.activateWindow();
        QCOMPARE(BillPickers::ReferSourceBill(*m_data, m_rights, bill, &partner, nullptr), 0);
        QCOMPARE(m_messages.texts(), QStringList{QStringLiteral("请先录入供应商资料。")});
        QCOMPARE(m_messages.messages.first().caption, QStringLiteral("提醒你"));
        QVERIFY(ModalService::shown().isEmpty());
        QTRY_VERIFY(partner.hasFocus());
        bill.Header->CancelUpdates();
    }

    // The default range is yesterday to today, so the order from five days ago is hidden. Bills
    // are listed oldest first. Changing the begin date alone does not requery; only 刷新 does.
    void dateRange()
    {
        const QString today = order(0, 1, {1});
        const QString yesterday = order(-1, 1, {1});
        const QString older = order(-5, 1, {1});
        TBillContext bill = newReceipt();
        refer(bill, [&](TReferBaseFrm &dialog) {
            QCOMPARE(dialog.dtpBegin->date(), m_today.addDays(-1));
            QCOMPARE(dialog.dtpEnd->date(), m_today);
            QCOMPARE(listedBills(dialog), (QStringList{yesterday, today}));
            dialog.dtpBegin->setDate(m_today.addDays(-10));
            QCOMPARE(listedBills(dialog).size(), 2); // until 刷新
            dialog.btnRefresh->click();
            QCOMPARE(listedBills(dialog), (QStringList{older, yesterday, today}));
            QCOMPARE(offeredLines(dialog).size(), 3);
            // A start after the end: an empty list, no error.
            dialog.dtpBegin->setDate(m_today.addDays(2));
            dialog.btnRefresh->click();
            QVERIFY(listedBills(dialog).isEmpty());
            QVERIFY(offeredLines(dialog).isEmpty());
        });
        QVERIFY(m_messages.messages.isEmpty());
        bill.Header->CancelUpdates();
    }

    // The open quantity is 6 (10 ordered, 4 received). Values from 2 to 6 are kept, while 7, 0 and
    // -1 show the message naming the open quantity and SL goes back to 6. "*" means any single
    // message, for text that is not a number.
    void quantityChecks_data()
    {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("message");
        QTest::addColumn<double>("kept");
        QTest::newRow("lower") << "2"
                               << "" << 2.0;
        QTest::newRow("all that is open") << "6"
                                          << "" << 6.0;
        QTest::newRow("more than open") << "7"
                                        << "数量必须大于0，且不能超过未引用的数量6！" << 6.0;
        QTest::newRow("zero") << "0"
                              << "数量必须大于0，且不能超过未引用的数量6！" << 6.0;
        QTest::newRow("negative") << "-1"
                                  << "数量必须大于0，且不能超过未引用的数量6！" << 6.0;
        QTest::newRow("not a number") << "abc"
                                      << "*" << 6.0;
    }
    void quantityChecks()
    {
        QFETCH(QString, typed);
        QFETCH(QString, message);
        QFETCH(double, kept);
        const QString number = order(0, 1, {10});
        received(number, 1, 4);
        TBillContext bill = newReceipt();
        refer(bill, [&](TReferBaseFrm &dialog) {
            QCOMPARE(dialog.Lines->RecordCount(), 1);
            GridModel *model = dialog.DBGridLines->model();
            // Column 7 is the one whose edit the test reads back as SL. Making it current first
            // lets the edit go the same way as a user's.
            dialog.DBGridLines->SetCurrentColumn(7);
            // setData on the model is expected to trigger the dialog's quantity check, as typed
            // text would.
            model->setData(model->index(0, 7), typed);
            if (message.isEmpty()) {
                QVERIFY(m_messages.messages.isEmpty());
            } else {
                QCOMPARE(m_messages.messages.size(), 1);
                if (message != QLatin1String("*"))
                    QCOMPARE(m_messages.messages.first().text, message);
            }
            QCOMPARE(dialog.Lines->FieldByName(QStringLiteral("SL"))->AsFloat(), kept);
        });
        bill.Header->CancelUpdates();
    }

    // Ticked bills copy their lines; saved, they count as referenced, copied
    // but unsaved they do not.
    void transferAndSave()
    {
        const QString first = order(0, 1, {10, 3});
        const QString second = order(0, 1, {8});
        received(first, 1, 4);
        TBillContext bill = newReceipt();
        const int added = refer(bill, [&](TReferBaseFrm &dialog) {
            QCOMPARE(listedBills(dialog), (QStringList{first, second}));
            dialog.SetBillChecked(true); // the first bill: both its lines
            QStringList marks;
            for (dialog.Lines->First(); !dialog.Lines->Eof(); dialog.Lines->Next())
                marks << dialog.Lines->FieldByName(QStringLiteral("Chk"))->AsString();
            QCOMPARE(marks, (QStringList{"√", "√", ""}));
            // Lowered on the second line.
            dialog.Lines->First();
            dialog.Lines->Next();
            dialog.Lines->Edit();
            dialog.Lines->FieldByName(QStringLiteral("SL"))->SetAsFloat(2);
            dialog.Lines->Post();
            // 确定 accepts and closes the dialog, so the reject in refer does not run.
            dialog.btnOk->click();
        });
        // Only the ticked first bill's two lines are copied; second's line stays unticked.
        QCOMPARE(added, 2);
        DataSet *lines = bill.Lines;
        QCOMPARE(lines->RecordCount(), 2);
        // After the transfer the current row is the first one, which the loop below reads from.
        QCOMPARE(lines->RecNo(), 1);
        struct Copied
        {
            QString code;
            double quantity;
            int line;
        };
        // Item codes come from the HP join, and HPID equals the line number because order() sets
        // it so. The quantities are 6 (all that is open) and 2 (lowered), and the price 2.5 is
        // copied too.
        const QVector<Copied> expected{{QStringLiteral("0001"), 6, 1},
                                       {QStringLiteral("0002"), 2, 2}};
        for (const Copied &c : expected) {
            QCOMPARE(lines->FieldByName(QStringLiteral("aBH"))->AsString(), c.code);
            QCOMPARE(lines->FieldByName(QStringLiteral("HPID"))->AsInteger(), c.line);
            QCOMPARE(lines->FieldByName(QStringLiteral("SL"))->AsFloat(), c.quantity);
            QCOMPARE(lines->FieldByName(QStringLiteral("DJ"))->AsFloat(), 2.5);
            QCOMPARE(lines->FieldByName(QStringLiteral("SRCNO"))->AsString(), first);
            QCOMPARE(lines->FieldByName(QStringLiteral("SRCSEQ"))->AsInteger(), c.line);
            lines->Next();
        }

        // Not saved yet: the order is offered as before.
        refer(bill, [&](TReferBaseFrm &dialog) {
            QCOMPARE(listedBills(dialog), (QStringList{first, second}));
            QCOMPARE(offeredLines(dialog).first().quantity, 6.0);
        });

        // Saved as the bill's lines: the source link goes with them.
        int hh = 0;
        // Gives each copied line the bill's ZBID, DJBH and a line number HH counting from 1 before
        // saving.
        for (lines->First(); !lines->Eof(); lines->Next()) {
            lines->Edit();
            lines->FieldByName(QStringLiteral("ZBID"))->SetAsInteger(880001);
            lines->FieldByName(QStringLiteral("HH"))->SetAsInteger(++hh);
            lines->FieldByName(QStringLiteral("DJBH"))->SetAsString(QStringLiteral("CS880001"));
            lines->Post();
        }
        // ApplyUpdates is expected to report 0 errors, after which both lines are on the server
        // with SRCNO and SRCSEQ.
        QCOMPARE(lines->ApplyUpdates(0), 0);
        QCOMPARE(serverValue(*m_data,
                             QStringLiteral("select count(*) from CGSH where ZBID = 880001 and "
                                            "SRCNO = '%1'")
                                 .arg(first))
                     .toInt(),
                 2);
        QCOMPARE(serverValue(*m_data,
                             QStringLiteral(
                                 "select SL from CGSH where ZBID = 880001 and SRCSEQ = 2"))
                     .toDouble(),
                 2.0);
        refer(bill, [&](TReferBaseFrm &dialog) {
            QCOMPARE(listedBills(dialog), (QStringList{first, second}));
            const QVector<OfferedLine> open = offeredLines(dialog);
            QCOMPARE(open.size(), 2);
            QCOMPARE(open.at(0).bill, first);
            QCOMPARE(open.at(0).line, 2);
            QCOMPARE(open.at(0).quantity, 1.0);
        });
        bill.Header->CancelUpdates();
    }

    // Builds the dialog directly rather than through ReferSourceBill. With only the source tables
    // set, Configured() fails and shows 没有设置！.
    void notConfigured()
    {
        TReferBaseFrm dialog(*m_data, m_rights);
        dialog.SetSourceHeader(QStringLiteral("CGDDZB"));
        dialog.SourceDetail = QStringLiteral("CGDD");
        QVERIFY(!dialog.Configured());
        QCOMPARE(m_messages.texts(), QStringList{QStringLiteral("没有设置！")});
    }

    void captions_data()
    {
        QTest::addColumn<QString>("table");
        QTest::addColumn<QString>("caption");
        QTest::newRow("purchase orders") << "CGDDZB"
                                         << "引用采购订单";
        QTest::newRow("sales orders") << "XSDDZB"
                                      << "引用销售订单";
        QTest::newRow("receipts") << "CGSHZB"
                                  << "引用采购入库单";
        QTest::newRow("deliveries") << "XSKDZB"
                                    << "引用销售出库单";
        QTest::newRow("requisitions") << "LLZB"
                                      << "引用领料单";
        QTest::newRow("material plans") << "SC_WLXQJHZB"
                                        << "引用物料需求计划";
        // A table with no known caption gives an empty string rather than an error.
        QTest::newRow("unknown") << "KCPDZB"
                                 << "";
    }
    void captions()
    {
        QFETCH(QString, table);
        QFETCH(QString, caption);
        QCOMPARE(ReferQuery::CaptionFor(table), caption);
    }

    // The filter keeps only numeric IDs from a parenthesised list: "(2,x)" keeps 2. Empty input
    // gives no condition, and so does input with text outside the parentheses, such as "(1) or
    // 1=1", even though it holds a number.
    void partnerFilter_data()
    {
        QTest::addColumn<QString>("ids");
        QTest::addColumn<QString>("filter");
        QTest::newRow("two") << "(1,3)"
                             << " and GYSID in (1,3)";
        QTest::newRow("nothing") << ""
                                 << "";
        QTest::newRow("not numbers") << "(1) or 1=1"
                                     << "";
        QTest::newRow("some numbers") << "(2,x)"
                                      << " and GYSID in (2)";
    }
    void partnerFilter()
    {
        QFETCH(QString, ids);
        QFETCH(QString, filter);
        QCOMPARE(ReferQuery::PartnerFilter(QStringLiteral("GYSID"), ids), filter);
    }

    // The dialog with a partly received order ticked, for a person to look at.
    void screenshot()
    {
        // Runs only when QINGSONG_UI_SHOTS names a folder and skips otherwise. The font is set so
        // that the CJK text draws with a known face.
        const QString folder = qEnvironmentVariable("QINGSONG_UI_SHOTS");
        if (folder.isEmpty())
            QSKIP("QINGSONG_UI_SHOTS names no folder");
        QApplication::setFont(QFont(QStringLiteral("Noto Sans CJK SC"), 10));
        const QString first = order(0, 1, {10, 5, 3});
        order(-1, 1, {24});
        received(first, 1, 4);
        TBillContext bill = newReceipt();
        refer(bill, [&](TReferBaseFrm &dialog) {
            QVERIFY(QTest::qWaitForWindowExposed(&dialog));
            // Bills are listed oldest first, so Last selects today's partly received order rather
            // than yesterday's.
            dialog.Headers->Last();
            dialog.SetBillChecked(true);
            QVERIFY(dialog.grab().save(QDir(folder).filePath(QStringLiteral("refer_orders.png"))));
        });
        bill.Header->CancelUpdates();
    }

    // Uninstalls the recording service so that nothing keeps pointing at m_messages once the test
    // object is gone.
    void cleanupTestCase() { MessageService::install(nullptr); }
};

QTEST_MAIN(tst_Refer)
#include "tst_refer.moc"
