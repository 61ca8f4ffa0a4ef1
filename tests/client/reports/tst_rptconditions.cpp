// The conditions the named controls of a report's condition panel add, and
// the statements that fill its combos.
#include "client/reports/RptConditions.h"
#include "client/security/SystemFunctionRight.h"

#include <QTest>

using RptConditions::Control;

// Tests the pure functions of RptConditions: each case gives a control's object name, its text and
// its hint, and expects an exact SQL fragment; no server or widget is needed.
class tst_RptConditions : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    // Each row is a control as the panel would pass it, with the fragment expected word for word,
    // leading " and " and spacing included; an empty fragment means the control adds nothing.
    void controlCondition_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("hint");
        QTest::addColumn<QString>("condition");
        // The text "所有" wins over the hint: even with ids in the hint, nothing is added.
        QTest::newRow("所有 adds nothing") << "RzButtonEdit_KH"
                                           << "所有"
                                           << "(3,7)"
                                           << "";
        QTest::newRow("empty adds nothing") << "CombVendor"
                                            << ""
                                            << ""
                                            << "";
        // A single id in the hint gives an equality, while a bracketed list, as in the next row,
        // gives "in".
        QTest::newRow("customer by one id") << "RzButtonEdit_KH"
                                            << "青松商行"
                                            << "12"
                                            << " and K.Id = 12";
        QTest::newRow("customers by a list") << "RzButtonEdit_KH"
                                             << "甲,乙"
                                             << "(3,7)"
                                             << " and K.Id in (3,7)";
        // The supplier edit filters the same K alias as the customer edit, and a one-id bracketed
        // hint still gives "in".
        QTest::newRow("supplier as customer") << "RzButtonEdit_GYS"
                                              << "甲"
                                              << "(5)"
                                              << " and K.Id in (5)";
        // Control names are matched without regard to case.
        QTest::newRow("name case ignored") << "rzbuttonedit_kh"
                                           << "甲"
                                           << "4"
                                           << " and K.Id = 4";
        QTest::newRow("warehouses") << "RzButtonEdit_Stock"
                                    << "总仓"
                                    << "(1,2)"
                                    << " and C.Id in (1,2)";
        // Unlike the customer edit, the warehouse edit always uses "in", so a bare id is wrapped
        // in brackets.
        QTest::newRow("one warehouse id gets brackets") << "RzButtonEdit_Stock"
                                                        << "总仓"
                                                        << "1"
                                                        << " and C.Id in (1)";
        QTest::newRow("members") << "RzButtonEdit_VIP"
                                 << "张三"
                                 << "(9)"
                                 << " and V.Id in (9)";
        // A hint that IdList rejects becomes "in (Null)", which matches no row; the hint's text
        // never reaches the statement.
        QTest::newRow("hint that is no id selects nothing") << "RzButtonEdit_KH"
                                                            << "甲"
                                                            << "1) or (1=1"
                                                            << " and K.Id in (Null)";
        // A name shown without ids also selects nothing rather than everything.
        QTest::newRow("a named customer without ids selects nothing") << "RzButtonEdit_KH"
                                                                      << "甲"
                                                                      << ""
                                                                      << " and K.Id in (Null)";
        // Typed texts become literals with each quote doubled.
        QTest::newRow("vendor quoted") << "CombVendor"
                                       << "O'Neil"
                                       << ""
                                       << " and K.MC = 'O''Neil'";
        QTest::newRow("item code quoted") << "RzButtonEdit_ItemNO"
                                          << "A'1"
                                          << ""
                                          << " and H.BH ='A''1'";
        // The item name goes inside a like pattern between % signs, its quote doubled as well.
        QTest::newRow("item name pattern") << "CombItem"
                                           << "螺'丝"
                                           << ""
                                           << " and H.PM like '%螺''丝%'";
        QTest::newRow("employee quoted") << "RzButtonEdit_Emp"
                                         << "O'Brien"
                                         << ""
                                         << " and Y.XM  = 'O''Brien'";
        // The item dialog's text is already a condition and is appended after " and " unchanged.
        QTest::newRow("item dialog condition as it is") << "RzButtonEdit_ItemInfor"
                                                        << "(H.BH = 'A')"
                                                        << ""
                                                        << " and (H.BH = 'A')";
        // The category's code is used twice: as the item's own type and as the parent of subtypes.
        QTest::newRow("known category")
            << "CombItemType"
            << "五金"
            << ""
            << " and  (L.ItemType= 7 or L.ItemType In( select ItemType from Pub_ItemType where "
               "ParentCode=7))";
        // A name the lookup does not know gives an empty code, written as 0.
        QTest::newRow("unknown category gives code 0")
            << "CombItemType"
            << "没有"
            << ""
            << " and  (L.ItemType= 0 or L.ItemType In( select ItemType from Pub_ItemType where "
               "ParentCode=0))";
        // In an equality, % is an ordinary character.
        QTest::newRow("percent stays text") << "CombVendor"
                                            << "100%"
                                            << ""
                                            << " and K.MC = '100%'";
        // A 200-character text is kept whole, with no cut.
        QTest::newRow("long text whole") << "RzButtonEdit_ItemNO" << QString(200, 'A') << ""
                                         << " and H.BH ='" + QString(200, 'A') + "'";
        // CombStock is not one of the names that add a condition, so its text is ignored.
        QTest::newRow("other names add nothing") << "CombStock"
                                                 << "总仓"
                                                 << ""
                                                 << "";
    }
    void controlCondition()
    {
        QFETCH(QString, name);
        QFETCH(QString, text);
        QFETCH(QString, hint);
        QFETCH(QString, condition);
        // The category lookup knows only 五金, as code 7; every other name gets an empty code.
        const auto categories = [](const QString &category) {
            return category == QStringLiteral("五金") ? QStringLiteral("7") : QString();
        };
        QCOMPARE(RptConditions::ControlCondition({name, text, hint}, categories), condition);
    }

    // PanelConditions joins the controls' fragments in the order given; the "所有" control
    // contributes nothing, so the two fragments sit side by side.
    void conditionsInPanelOrder()
    {
        const QVector<Control> controls = {{"RzButtonEdit_Stock", "总仓", "(1)"},
                                           {"CombItem", "所有", ""},
                                           {"RzButtonEdit_KH", "甲", "12"}};
        QCOMPARE(RptConditions::PanelConditions(controls, {}),
                 QStringLiteral(" and C.Id in (1) and K.Id = 12"));
    }

    // IdList turns a hint into a bracketed list with no spaces, or into an empty string when the
    // hint is not a list of numbers.
    void idList_data()
    {
        QTest::addColumn<QString>("hint");
        QTest::addColumn<QString>("list");
        QTest::newRow("list") << "(3,7)"
                              << "(3,7)";
        QTest::newRow("spaces") << " ( 3, 7 ) "
                                << "(3,7)";
        QTest::newRow("bare") << "12"
                              << "(12)";
        QTest::newRow("empty") << ""
                               << "";
        // Brackets with no id inside count as no list.
        QTest::newRow("empty brackets") << "()"
                                        << "";
        // One element that is not a number rejects the whole list.
        QTest::newRow("text") << "(3,x)"
                              << "";
    }
    void idList()
    {
        QFETCH(QString, hint);
        QFETCH(QString, list);
        QCOMPARE(RptConditions::IdList(hint), list);
    }

    // Each combo name maps to the statement that fills it, compared exactly, spacing included;
    // names are matched without regard to case, as "combstock" shows.
    void comboStatements_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("statement");
        QTest::newRow("departments") << "CombDept"
                                     << "select MC from BM C  order by MC";
        QTest::newRow("warehouses") << "combstock"
                                    << "select MC from  CK C  order by MC ";
        QTest::newRow("employees") << "CombEmp"
                                   << "select XM from YG  order by XM ";
        // The partners combo lists customer and supplier names together, sorted as one list.
        QTest::newRow("partners")
            << "CombVender"
            << "select MC from (select MC from KH  union all select MC from GYS) a order by MC";
        // A combo with fixed entries has no statement.
        QTest::newRow("fixed entries") << "CombKind"
                                       << "";
    }
    void comboStatements()
    {
        QFETCH(QString, name);
        QFETCH(QString, statement);
        // The statements expected here are those given for a default-constructed rights object.
        const TSystemFunctionRight rights;
        QCOMPARE(RptConditions::ComboStatement(name, rights), statement);
    }
};

// No widget is created, so the test runs without a GUI application.
QTEST_GUILESS_MAIN(tst_RptConditions)
#include "tst_rptconditions.moc"
