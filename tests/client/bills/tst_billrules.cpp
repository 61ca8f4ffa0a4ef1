// The bill window's rules without a screen: which price a line takes by bill
// kind, price level and costing method; what the barcode bar accepts; the
// statements with quoted user text; the audit button and status caption;
// and which actions each state of a bill allows under the user's rights.
#include "client/bills/BillRules.h"

#include <QTest>

using namespace BillRules;

// Registers PriceSource so QTest data columns can hold it.
Q_DECLARE_METATYPE(BillRules::PriceSource)

class tst_BillRules : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void prices_data()
    {
        // Rows trace PriceFor. The receipt takes the purchase price with no cost. Delivery maps
        // VIP价, 会员价 and 零售价 to their sources, and any other level text to wholesale. A return with
        // no level stays wholesale, and a retail sale takes retail even at a VIP level. For sales,
        // costing 0 gives a purchase-price cost and costing 1 a moving-average cost. Requisition
        // prices by moving average at costing 1 and by purchase price at costing 2.
        QTest::addColumn<QString>("window");
        QTest::addColumn<QString>("level");
        QTest::addColumn<int>("costing");
        QTest::addColumn<PriceSource>("price");
        QTest::addColumn<PriceSource>("cost");
        QTest::newRow("receipt: purchase price")
            << "frmPurIn"
            << "" << 1 << PriceSource::PurchasePrice << PriceSource::None;
        QTest::newRow("delivery, VIP")
            << "frmSalOunt"
            << "VIP价" << 0 << PriceSource::Vip << PriceSource::PurchasePrice;
        QTest::newRow("delivery, member")
            << "frmSalOunt"
            << "会员价" << 0 << PriceSource::Member << PriceSource::PurchasePrice;
        QTest::newRow("delivery, retail")
            << "frmSalOunt"
            << "零售价" << 1 << PriceSource::Retail << PriceSource::MovingAverage;
        QTest::newRow("delivery, another text keeps wholesale")
            << "frmSalOunt"
            << "批发价" << 0 << PriceSource::Wholesale << PriceSource::PurchasePrice;
        QTest::newRow("return, no level")
            << "frmSalIn"
            << "" << 0 << PriceSource::Wholesale << PriceSource::PurchasePrice;
        QTest::newRow("retail sale ends with retail")
            << "frmLsOut"
            << "VIP价" << 0 << PriceSource::Retail << PriceSource::PurchasePrice;
        QTest::newRow("requisition, moving average")
            << "frmStockLl"
            << "" << 1 << PriceSource::MovingAverage << PriceSource::None;
        QTest::newRow("requisition, other costing")
            << "frmStockLl"
            << "" << 2 << PriceSource::PurchasePrice << PriceSource::None;
    }
    void prices()
    {
        QFETCH(QString, window);
        QFETCH(QString, level);
        QFETCH(int, costing);
        QFETCH(PriceSource, price);
        QFETCH(PriceSource, cost);
        // The window name, level text and costing number decide both the line price and the cost
        // price.
        const LinePricing pricing = PriceFor(window, level, costing);
        QCOMPARE(pricing.Price, price);
        QCOMPARE(pricing.CostPrice, cost);
    }

    void barcodeInput_data()
    {
        // An empty message means the input is accepted. A code of only spaces counts as blank and
        // is reported before the quantity.
        QTest::addColumn<QString>("code");
        QTest::addColumn<QString>("quantity");
        QTest::addColumn<QString>("message");
        QTest::newRow("no code") << "  "
                                 << "1"
                                 << "条码不能为空！";
        QTest::newRow("no quantity") << "6915861015664"
                                     << ""
                                     << "数量不能为空！";
        QTest::newRow("both") << "6915861015664"
                              << "2"
                              << "";
    }
    void barcodeInput()
    {
        QFETCH(QString, code);
        QFETCH(QString, quantity);
        QFETCH(QString, message);
        QCOMPARE(BarcodeInputMessage(code, quantity), message);
    }

    // Spaces around the number are trimmed and 1,000 reads as 1000. Text that is not a number, and
    // a value too large for a double, give no quantity.
    void barcodeQuantity()
    {
        QCOMPARE(BarcodeQuantity(QStringLiteral(" 2.5 ")), std::optional<double>(2.5));
        QCOMPARE(BarcodeQuantity(QStringLiteral("1,000")), std::optional<double>(1000));
        QVERIFY(!BarcodeQuantity(QStringLiteral("两个")));
        QVERIFY(!BarcodeQuantity(QStringLiteral("1e999")));
    }

    void statementsQuoteUserText()
    {
        // Every single quote in user text is doubled: A'1 becomes 'A''1' and 69' becomes '69'''.
        // The extra columns follow the fixed column list as given.
        QCOMPARE(ItemStatement(QStringLiteral("A'1"), QStringLiteral(",SX1,SX4")),
                 QStringLiteral(" select ID,PM,GG,DW,JJ,JJJ,JHY,JVIP,JQJ,HPHSFSID,TypeName,SX1,SX4"
                                " from HP H left join Pub_ItemType P on H.HPLBID=P.ItemType"
                                " where BH = 'A''1'"));
        QCOMPARE(BarcodeStatement(QStringLiteral("69'")),
                 QStringLiteral("select * from HP where BarCode = '69'''"));
        // The typed text is matched as a prefix of bh, pm and zjm, and it is upper-cased only for
        // zjm. Empty text gives an empty filter, not a condition.
        QCOMPARE(QuickLookupFilter(QStringLiteral("jx'")),
                 QStringLiteral("bh like 'jx''%' or pm like 'jx''%' or zjm like 'JX''%'"));
        QCOMPARE(QuickLookupFilter(QString()), QString());
        // The join text is inserted as given, spaces included, and only items with zt false are
        // listed.
        QCOMPARE(ProductsStatement(QStringLiteral(" Pub_ItemType  C")),
                 QStringLiteral(" select BH,PM,GG,ZJM  from HP H inner join  Pub_ItemType  C on "
                                "H.HPLBID=C.ItemType  where 1=1  and h.zt=false  order by H.BH"));
        // Rows come sorted by XH, which is what lets a layout reorder columns.
        QCOMPARE(LayoutStatement(QStringLiteral("mnuCgsh")),
                 QStringLiteral(
                     "select * from TableColumns where TableName='mnuCgsh' order by XH"));
    }

    void recId()
    {
        // Date and time as yyyyMMddhhmmss, then an underscore and the line number.
        QCOMPARE(LineRecId(QDateTime(QDate(2024, 1, 31), QTime(15, 45, 0)), 3),
                 QStringLiteral("20240131154500_3"));
    }

    void auditButton_data()
    {
        // The button names the level to audit next: with three levels, flag 0 gives 一审 and flag 1
        // gives 二审. Once the flag reaches the level count the button keeps the last level's name
        // and the status turns 已审核. One level always reads 审核, and ten levels read 0审, as the rows
        // show.
        QTest::addColumn<int>("levels");
        QTest::addColumn<int>("flag");
        QTest::addColumn<QString>("button");
        QTest::addColumn<QString>("status");
        QTest::newRow("one level") << 1 << 0 << "审核"
                                   << "草稿";
        QTest::newRow("one level, audited") << 1 << 1 << "审核"
                                            << "已审核";
        QTest::newRow("three, draft") << 3 << 0 << "一审"
                                      << "草稿";
        QTest::newRow("three, second") << 3 << 1 << "二审"
                                       << "草稿";
        QTest::newRow("three, last") << 3 << 2 << "三审"
                                     << "草稿";
        QTest::newRow("three, done") << 3 << 3 << "三审"
                                     << "已审核";
        QTest::newRow("ten, ninth done") << 10 << 9 << "0审"
                                         << "草稿";
        QTest::newRow("ten, done") << 10 << 10 << "0审"
                                   << "已审核";
    }
    void auditButton()
    {
        QFETCH(int, levels);
        QFETCH(int, flag);
        QFETCH(QString, button);
        QFETCH(QString, status);
        QCOMPARE(AuditButtonText(levels, flag), button);
        QCOMPARE(StatusText(levels, flag), status);
    }

    void missing_data()
    {
        // Null and empty text count as missing. Zero counts only when the value is numeric, and
        // the date row is not missing.
        QTest::addColumn<QVariant>("value");
        QTest::addColumn<bool>("numeric");
        QTest::addColumn<bool>("missing");
        QTest::newRow("null") << QVariant() << false << true;
        QTest::newRow("empty text") << QVariant(QString()) << false << true;
        QTest::newRow("text") << QVariant(QStringLiteral("顺达")) << false << false;
        QTest::newRow("zero") << QVariant(0) << true << true;
        QTest::newRow("number") << QVariant(3) << true << false;
        QTest::newRow("date") << QVariant(QDateTime(QDate(2024, 1, 2), QTime())) << false << false;
    }
    void missing()
    {
        QFETCH(QVariant, value);
        QFETCH(bool, numeric);
        QFETCH(bool, missing);
        QCOMPARE(IsMissing(value, numeric), missing);
    }

    void states_data()
    {
        // Each expected string lists ten flags in the order the got list builds them. Example: a
        // draft with every right gives 1001111011, so New, Del, Insert, Delete, Audit, Print and
        // editing are on, Save and Cancel are off because nothing changed, and UnAudit is off at
        // flag 0. A changed draft allows only Save, Cancel, line edits and Print. A partly audited
        // bill keeps Audit and UnAudit but locks editing, and without the A right Audit goes too.
        // View mode leaves only Print.
        QTest::addColumn<QString>("mode");
        QTest::addColumn<bool>("changed");
        QTest::addColumn<int>("flag");
        QTest::addColumn<QString>("rights"); // I D A U P: insert delete audit-next unaudit print
        // New Save Cancel Del Insert Delete Audit UnAudit Print Editable, as 0/1
        QTest::addColumn<QString>("expected");
        QTest::newRow("draft, every right") << "M" << false << 0 << "IDAUP"
                                            << "1001111011";
        QTest::newRow("draft, Insert,Print") << "M" << false << 0 << "IP"
                                             << "1000000011";
        QTest::newRow("changed") << "M" << true << 0 << "IDAUP"
                                 << "0110110011";
        QTest::newRow("partly audited") << "M" << false << 1 << "IDAUP"
                                        << "1000001110";
        QTest::newRow("partly, no next level") << "M" << false << 1 << "IDUP"
                                               << "1000000110";
        QTest::newRow("fully audited") << "M" << false << 3 << "IDAUP"
                                       << "1000000110";
        QTest::newRow("view") << "V" << false << 0 << "IDAUP"
                              << "0000000010";
    }
    void states()
    {
        QFETCH(QString, mode);
        QFETCH(bool, changed);
        QFETCH(int, flag);
        QFETCH(QString, rights);
        QFETCH(QString, expected);
        StateInput in;
        in.Mode = mode;
        in.Changed = changed;
        in.HasHeader = true;
        in.uFlag = flag;
        // Three levels for every row, so flag 1 is partly audited and flag 3 fully.
        in.LevelCount = 3;
        // Each right is on when its letter appears in the rights column.
        in.CanInsert = rights.contains(u'I');
        in.CanDelete = rights.contains(u'D');
        in.CanAuditNext = rights.contains(u'A');
        in.CanUnAudit = rights.contains(u'U');
        in.CanPrint = rights.contains(u'P');
        const ActionStates s = StatesFor(in);
        const QList<bool> got{s.New,
                              s.Save,
                              s.Cancel,
                              s.Del,
                              s.Insert,
                              s.Delete,
                              s.Audit,
                              s.UnAudit,
                              s.Print,
                              s.Editable};
        QString text;
        for (bool on : got)
            text += on ? u'1' : u'0';
        QCOMPARE(text, expected);
    }

    void navigation()
    {
        StateInput in;
        in.HasHeader = true;
        in.AtFirst = true;
        // At the first record Prior is off and Next is on.
        QVERIFY(!StatesFor(in).Prior);
        QVERIFY(StatesFor(in).Next);
        // NoNavigate turns off Prior, Next and First whatever the position.
        in.NoNavigate = true;
        in.AtFirst = false;
        QVERIFY(!StatesFor(in).Prior);
        QVERIFY(!StatesFor(in).Next);
        QVERIFY(!StatesFor(in).First);
    }
};

// No windows are built, so the rules run without a screen.
QTEST_GUILESS_MAIN(tst_BillRules)
#include "tst_billrules.moc"
