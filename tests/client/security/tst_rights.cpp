// Group rights against a real server: company settings read at login, the
// function items of a bill window with its audit levels, the functions and
// menu entries the user's groups allow, and the data permissions that limit
// warehouses, departments and employees to the user's department tree.
#include "ClientFixture.h"
#include "ServerFixture.h"
#include "client/data/DataModule.h"
#include "client/data/MessageService.h"
#include "client/security/SystemFunctionRight.h"

#include <QTemporaryDir>
#include <QTest>
#include <algorithm>

// The test functions share one server, one connection and the rows initTestCase adds. Tests that
// change CompanyInfo set the flags they touch back at the end. Tests that grant to group 20 delete
// that group's grants before granting their own, so no earlier test or row can leak into the next.
class tst_Rights : public QObject
{
    Q_OBJECT
private:
    // Started in initTestCase. Every statement reaches it through m_data on the port it reports.
    ServerFixture m_server;
    // Passed as the home folder to connectedData, so the client's files live in a fresh temporary
    // folder for each run.
    QTemporaryDir m_home;
    // Created in initTestCase and reset in cleanupTestCase before the message service is
    // uninstalled.
    std::unique_ptr<TData> m_data;
    // Installed as the global message service for the whole run, before the connection is made.
    RecordingMessageService m_messages;

    // On failure QVERIFY2 returns only from this helper. The calling test is marked failed, with
    // the statement as the message, but its next lines still run.
    void exec(const QString &sql) { QVERIFY2(m_data->ExecSQL(sql), qPrintable(sql)); }

    // The rows a statement returns in one column, sorted and comma-joined.
    QString column(const QString &sql, bool numeric = true)
    {
        DataSet *ds = m_data->GetTmpDataSet();
        // A failed query gives a marker text that matches no expected value, so the caller's
        // QCOMPARE fails and shows the statement.
        if (!m_data->OpenSQL(ds, sql, true))
            return QStringLiteral("<failed: %1>").arg(sql);
        QStringList values;
        // Only the first field of each row is read, so callers select the one column they compare.
        for (ds->First(); !ds->Eof(); ds->Next())
            values << ds->Fields().at(0)->AsString();
        ds->Close();
        // Numeric order puts "10" after "9" instead of between "1" and "2". Non-numeric strings
        // count as 0 in this order.
        if (numeric)
            std::sort(values.begin(), values.end(), [](const QString &a, const QString &b) {
                return a.toInt() < b.toInt();
            });
        else
            values.sort();
        // For example, rows 5, 1 and 3 give "1,3,5", and no rows give an empty string.
        return values.join(QLatin1Char(','));
    }

    // The insert names no columns, so the six values must keep the table's column order. An empty
    // items string still grants the function, only with no items.
    void grant(int group, const QString &node, const QString &objectName, const QString &items)
    {
        exec(QString::asprintf("insert into Sys_GroupFuncRight values('%s',%s,'%s','%s','%s','%s')",
                               "VX",
                               qPrintable(QString::number(group)),
                               qPrintable(node),
                               qPrintable(objectName),
                               qPrintable(items),
                               "2024-05-01"));
    }

    // The user id and password are fixed, and only the code and the group list vary. The group
    // list is written like "(20)" or "(11,14)", or is empty. Calls follow the order user, then
    // settings, then rights.
    void login(TSystemFunctionRight &rights, const QString &code, const QString &groups)
    {
        rights.SetUser(QStringLiteral("99"),
                       code,
                       QStringLiteral("测试员"),
                       QStringLiteral("123"),
                       groups);
        rights.LoadSettings(*m_data);
        rights.LoadRights(*m_data);
    }

private Q_SLOTS:
    // Everything added here stays for the whole run. Later data rows count on these groups,
    // grants, departments and warehouses.
    void initTestCase()
    {
        QString error;
        QVERIFY2(m_server.start(&error), qPrintable(error));
        MessageService::install(&m_messages);
        m_data = connectedData(m_home.path(), m_server.port());
        QVERIFY(m_data);

        // Groups: 11 items but no item categories, department 1 (the whole tree);
        // 12 department 2; 13 no department; 14 purchasing in department 7.
        exec(QStringLiteral("insert into AppUserGroup (ID, gName, bmid) values (11, '货品组', 1)"));
        // Group 12 sits in department 2, whose subtree becomes 2, 5 and 8 below.
        exec(QStringLiteral(
            "insert into AppUserGroup (ID, gName, bmid) values (12, '办公室组', 2)"));
        // No bmid is given, so the group has no department. The dataPermissions rows expect such a
        // group to add nothing.
        exec(QStringLiteral("insert into AppUserGroup (ID, gName) values (13, '无部门组')"));
        exec(QStringLiteral("insert into AppUserGroup (ID, gName, bmid) values (14, '门市组', 7)"));
        // Group 11 gets mnuHp with no items. functionsOfTheGroups expects mnuHp on for it and
        // mnuHplb off.
        grant(11, QStringLiteral("0207"), QStringLiteral("mnuHp"), QString());
        grant(11, QStringLiteral("0106"), QStringLiteral("mnuPassword"), QString());
        // Group 14's grant brings in mnuCgsh when groups 11 and 14 are combined.
        grant(14,
              QStringLiteral("0301"),
              QStringLiteral("mnuCgsh"),
              QStringLiteral("Insert,Delete,Auditing,UnAudit,Print"));

        // Department 5 (仓储部, warehouses 1, 3, 4 and employees 9, 10) moves under
        // department 2 (employees 1, 2) and gets a sub-department 8 with warehouse 5.
        // 30 and 31 are each other's parent; 32 hangs from a department that does not exist.
        exec(QStringLiteral("update BM set ParentCode = 2 where ID = 5"));
        // With 8 under 5 and 5 under 2, department 2's subtree is 2, 5 and 8, and warehouse 5
        // joins the warehouses of department 2.
        exec(QStringLiteral("insert into BM (ID, MC, ParentCode) values (8, '仓储二组', 5)"));
        // 30 and 31 form a cycle that no path from department 1 reaches. So the root row lists 1
        // to 8 only, and a walk from 30 must stop after 30 and 31.
        exec(QStringLiteral("insert into BM (ID, MC, ParentCode) values (30, '环甲', 31)"));
        exec(QStringLiteral("insert into BM (ID, MC, ParentCode) values (31, '环乙', 30)"));
        // Parent 99 has no row, so 32 is found only when a walk starts from 99 itself.
        exec(QStringLiteral("insert into BM (ID, MC, ParentCode) values (32, '悬空', 99)"));
        exec(QStringLiteral("insert into CK (ID, XH, MC, BMID) values (5, 5, '二组仓', 8)"));
    }
    // The data module goes before the message service it may still report to.
    void cleanupTestCase()
    {
        m_data.reset();
        MessageService::install(nullptr);
    }

    void companySettings_data()
    {
        QTest::addColumn<QString>("zk");
        QTest::addColumn<QString>("pageSetup");
        QTest::addColumn<QString>("attributes"); // HP_SX1..HP_SX5 joined by "|"
        QTest::addColumn<double>("discount");
        QTest::addColumn<double>("top");
        QTest::addColumn<double>("footer");
        QTest::addColumn<QString>("attributeFields");
        // 0.856 rounds to 0.86. The first margin gives the top (2.0) and the sixth gives the
        // footer (0.8). Only SX1 and SX3 have captions.
        QTest::newRow("discount rounded to two places, six margins, attributes 1 and 3")
            << "0.856"
            << "2,2.5,1.2,1.2,0.6,0.8"
            << "颜色||尺码||" << 0.86 << 2.0 << 0.8 << ",SX1,SX3";
        // Zero turns into 1. With five margins no footer is given, so both expected margins are
        // the defaults 1.5 and 0.5.
        QTest::newRow("zero discount is 1, five margins keep the defaults, no attributes")
            << "0"
            << "2,2,2,2,2"
            << "||||" << 1.0 << 1.5 << 0.5 << "";
        // 0.004 rounds to 0.00, which also becomes 1. The top comes from the first value, 3. The
        // sixth value "abc" falls back to 0.5. The seventh value is ignored.
        QTest::newRow(
            "discount that rounds to zero is 1, a margin that is no number keeps its default")
            << "0.004"
            << "3,x,1,1,1,abc,9"
            << "||||产地" << 1.0 << 3.0 << 0.5 << ",SX5";
    }
    void companySettings()
    {
        QFETCH(QString, zk);
        QFETCH(QString, pageSetup);
        QFETCH(QString, attributes);
        QFETCH(double, discount);
        QFETCH(double, top);
        QFETCH(double, footer);
        QFETCH(QString, attributeFields);
        // Each attributes string holds four bars, so the split gives five pieces. "颜色||尺码||" gives
        // a caption, an empty piece, a caption and two empty pieces.
        const QStringList sx = attributes.split(QLatin1Char('|'));
        // -1 stands for true in these flag columns. The expectations below read 3 audit levels, no
        // negative stock, no data rights and gap-free bill numbers from them.
        QString set = QStringLiteral(
                          "fAuditNum = 3, fIsFSCK = -1, fBoolean2 = 0, fBoolean3 = -1, fZK = %1, "
                          "fExcelPageSetup = '%2'")
                          .arg(zk, pageSetup);
        for (int n = 0; n < 5; ++n)
            set += QStringLiteral(", HP_SX%1 = '%2'").arg(n + 1).arg(sx.at(n));
        exec(QStringLiteral("update CompanyInfo set ") + set);

        // Only LoadSettings is called, with no SetUser. The settings alone must supply every value
        // checked below.
        TSystemFunctionRight rights;
        rights.LoadSettings(*m_data);
        QCOMPARE(rights.CompanyName(), QStringLiteral("青松商贸有限公司"));
        QCOMPARE(rights.CompanyTel(), QStringLiteral("0571-88861234"));
        QCOMPARE(rights.CompanyAddress(), QStringLiteral("浙江省杭州市西湖区文三路388号"));
        QCOMPARE(rights.AuditLevelCount(), 3);
        QVERIFY(rights.NoNegativeStock());
        QVERIFY(!rights.DataRights());
        QVERIFY(rights.GapFreeBillNo());
        QCOMPARE(rights.UniformDiscount(), discount);
        QCOMPARE(rights.ExcelPageSetup().TopMargin, top);
        QCOMPARE(rights.ExcelPageSetup().FooterMargin, footer);
        QCOMPARE(rights.ItemAttributeFields(), attributeFields);
        // Each attribute adds one comma, so ",SX1,SX3" means two attributes.
        QCOMPARE(rights.ItemAttributes().size(), int(attributeFields.count(QLatin1Char(','))));
        if (!rights.ItemAttributes().isEmpty()) {
            const TItemAttribute &first = rights.ItemAttributes().first();
            // section(',', 0, 1) of ",SX1,SX3" is ",SX1". So the first attribute must be the
            // lowest-numbered one that has a caption.
            QCOMPARE(QStringLiteral(",") + first.FieldName,
                     attributeFields.section(QLatin1Char(','), 0, 1));
            QCOMPARE(first.Key, QStringLiteral("HP_") + first.FieldName);
            // "SX3".mid(2) is "3", which picks sx.at(2), the third caption.
            QCOMPARE(first.Caption, sx.at(first.FieldName.mid(2).toInt() - 1));
        }
        // The page setup and HP_SX columns keep the last row's values. Only the flags and the
        // discount are set back.
        exec(QStringLiteral(
            "update CompanyInfo set fAuditNum = 1, fIsFSCK = 0, fBoolean3 = 0, fZK = 1"));
    }

    void windowRights_data()
    {
        QTest::addColumn<QString>("userCode");
        QTest::addColumn<QString>("funcItems"); // null: the function is not granted
        QTest::addColumn<QString>("flags");     // I D A U P of the granted items
        QTest::addColumn<QString>("levels");    // the levels 1..10 CheckAuditLevel allows
        QTest::newRow("Insert,Print: new bills and printing only") << "001"
                                                                   << "Insert,Print"
                                                                   << "I...P"
                                                                   << "";
        // Each AuditingN item allows level N, and the plain Auditing item allows level 1.
        QTest::newRow("Auditing,Auditing2,Auditing3") << "001"
                                                      << "Auditing,Auditing2,Auditing3"
                                                      << "..A.."
                                                      << "1,2,3";
        QTest::newRow("Auditing10") << "001"
                                    << "Insert,Auditing10"
                                    << "I.A.."
                                    << "10";
        // Auditing2 alone still sets CanAudit, without the plain Auditing item.
        QTest::newRow("second level without the plain audit item") << "001"
                                                                   << "Auditing2"
                                                                   << "..A.."
                                                                   << "2";
        // UnAudit sets U but allows no audit level.
        QTest::newRow("UnAudit is not an audit right") << "001"
                                                       << "UnAudit,Delete"
                                                       << ".D.U."
                                                       << "";
        // A null funcItems means no grant row at all. This is not the same as an empty item list.
        QTest::newRow("function not granted: every item off") << "001" << QString() << "....."
                                                              << "";
        // The lower-case "sys" user, with no grant, is expected to hold every flag and all ten
        // levels.
        QTest::newRow("sys in lower case holds everything") << "sys" << QString() << "IDAUP"
                                                            << "1,2,3,4,5,6,7,8,9,10";
    }
    void windowRights()
    {
        QFETCH(QString, userCode);
        QFETCH(QString, funcItems);
        QFETCH(QString, flags);
        QFETCH(QString, levels);
        // The grant of the previous row is removed, so each row sees only its own items.
        exec(QStringLiteral("delete from Sys_GroupFuncRight where UserGroupNo = 20"));
        // isNull, not isEmpty, because a null string from the data row means the function is not
        // granted.
        if (!funcItems.isNull())
            grant(20, QStringLiteral("0301"), QStringLiteral("mnuCgsh"), funcItems);

        TSystemFunctionRight rights;
        login(rights, userCode, QStringLiteral("(20)"));
        const WindowRights window = rights.LoadWindowRights(QStringLiteral("mnuCgsh"));
        // The flags are built in I D A U P order, so CanInsert and CanPrint alone give "I...P".
        const QString got = QString(window.CanInsert ? 'I' : '.') + (window.CanDelete ? 'D' : '.')
                            + (window.CanAudit ? 'A' : '.') + (window.CanUnAudit ? 'U' : '.')
                            + (window.CanPrint ? 'P' : '.');
        QCOMPARE(got, flags);
        // The object's own CanInsert and CanPrint are expected to follow the window loaded last.
        QCOMPARE(rights.CanInsert(), window.CanInsert);
        QCOMPARE(rights.CanPrint(), window.CanPrint);

        QStringList allowed;
        // Each CheckAuditLevel call is expected to leave its answer in AuditLevelAllowed and
        // CanAudit, so both are read right after the call.
        for (int level = 1; level <= 10; ++level) {
            const bool ok = rights.CheckAuditLevel(level);
            QCOMPARE(rights.AuditLevelAllowed(), ok);
            QCOMPARE(rights.CanAudit(), ok);
            if (ok)
                allowed << QString::number(level);
        }
        // For example, Auditing, Auditing2 and Auditing3 give "1,2,3".
        QCOMPARE(allowed.join(QLatin1Char(',')), levels);
    }

    // Loading mnuKcpd after mnuCgsh must replace the audit rights, not add to them. The Auditing10
    // of the first window no longer counts.
    void auditLevelsBelongToTheWindowShownLast()
    {
        exec(QStringLiteral("delete from Sys_GroupFuncRight where UserGroupNo = 20"));
        grant(20, QStringLiteral("0301"), QStringLiteral("mnuCgsh"), QStringLiteral("Auditing10"));
        grant(20, QStringLiteral("0501"), QStringLiteral("mnuKcpd"), QStringLiteral("Insert,Print"));
        TSystemFunctionRight rights;
        login(rights, QStringLiteral("001"), QStringLiteral("(20)"));
        rights.LoadWindowRights(QStringLiteral("mnuCgsh"));
        QVERIFY(rights.CheckAuditLevel(10));
        rights.LoadWindowRights(QStringLiteral("mnuKcpd"));
        QVERIFY(!rights.CanAudit());
        QVERIFY(!rights.CheckAuditLevel(10));
    }

    // Group 1 comes with the server's data. Groups 11 and 14 get their grants in initTestCase.
    void functionsOfTheGroups_data()
    {
        QTest::addColumn<QString>("userCode");
        QTest::addColumn<QString>("groups");
        QTest::addColumn<QStringList>("enabled");
        QTest::addColumn<QStringList>("disabled");
        QTest::newRow("demo group 业务组")
            << "001"
            << "(1)" << QStringList{"mnuCgsh", "mnuHp", "mnuHplb", "mnuPassword"}
            << QStringList{"mnuUser", "mnuPopedom"};
        QTest::newRow("without mnuCgsh; mnuHp but not mnuHplb")
            << "002"
            << "(11)" << QStringList{"mnuHp", "mnuPassword"}
            << QStringList{"mnuCgsh", "mnuHplb", "mnuUser", "mnuPopedom"};
        // Group 14 adds mnuCgsh to what group 11 grants.
        QTest::newRow("two groups grant the union")
            << "003"
            << "(11,14)" << QStringList{"mnuCgsh", "mnuHp", "mnuPassword"}
            << QStringList{"mnuHplb", "mnuUser", "mnuPopedom"};
        // An empty group list grants nothing.
        QTest::newRow("no groups at all")
            << "004"
            << "" << QStringList{}
            << QStringList{"mnuCgsh", "mnuHp", "mnuHplb", "mnuPassword", "mnuUser"};
        QTest::newRow("SYS") << "SYS"
                             << ""
                             << QStringList{"mnuCgsh",
                                            "mnuHp",
                                            "mnuHplb",
                                            "mnuPassword",
                                            "mnuUser",
                                            "mnuPopedom"}
                             << QStringList{};
        // For lower-case "sys", only the listed entries are checked. mnuHp and mnuPassword appear
        // on neither side.
        QTest::newRow("sys in lower case")
            << "sys"
            << "" << QStringList{"mnuCgsh", "mnuHplb", "mnuUser", "mnuPopedom"} << QStringList{};
    }
    void functionsOfTheGroups()
    {
        QFETCH(QString, userCode);
        QFETCH(QString, groups);
        QFETCH(QStringList, enabled);
        QFETCH(QStringList, disabled);

        TSystemFunctionRight rights;
        login(rights, userCode, groups);
        for (const QString &name : enabled)
            QVERIFY2(rights.HasRight(name), qPrintable(name));
        for (const QString &name : disabled)
            QVERIFY2(!rights.HasRight(name), qPrintable(name));

        // The main menu's entries, one named twice in another case.
        QStringList entries = enabled + disabled;
        // A copy of the first entry in upper case, such as "MNUCGSH", is added. UsableMenus must
        // still equal enabled, in the same order and without that copy.
        if (!entries.isEmpty())
            entries.append(entries.first().toUpper());
        rights.RecordUsableMenus(entries);
        QCOMPARE(rights.UsableMenus(), enabled);
        for (const QString &name : enabled)
            QVERIFY2(rights.MenuUsable(name), qPrintable(name));
        for (const QString &name : disabled)
            QVERIFY2(!rights.MenuUsable(name), qPrintable(name));
        QVERIFY(!rights.MenuUsable(QStringLiteral("mnuZh"))); // not among the entries
        // When the groups grant mnuHp, its node name is expected among RightNodeNames.
        if (rights.RightObjects().contains(QStringLiteral("mnuHp")))
            QVERIFY(rights.RightNodeNames().contains(QStringLiteral("货品资料")));
        // An empty list must clear the menus recorded before.
        rights.RecordUsableMenus({});
        QVERIFY(rights.UsableMenus().isEmpty());
    }

    void dataPermissions_data()
    {
        QTest::addColumn<QString>("userCode");
        QTest::addColumn<QString>("groups");
        QTest::addColumn<bool>("dataRights");
        QTest::addColumn<QString>("departments"); // what DeptIDs and the department names select
        QTest::addColumn<QString>("deptTree");    // rows of DeptSQL
        QTest::addColumn<QString>("warehouses");  // rows of WarehouseSQL
        QTest::addColumn<int>("employees");       // rows of EmployeeNamesSQL
        QTest::addColumn<int>("defaultWarehouse");
        // These are all BM ids, including the cycle 30 and 31 and the dangling 32.
        const QString all = QStringLiteral("1,2,3,4,5,6,7,8,30,31,32");
        // Warehouses 1, 3 and 4 come from department 5 and warehouse 5 from department 8. The four
        // employees are the ones in departments 2 and 5.
        QTest::newRow("department 2 with sub-department 5 (and its 8)") << "001"
                                                                        << "(12)" << true << "2,5,8"
                                                                        << "2,5,8"
                                                                        << "1,3,4,5" << 4 << 1;
        // Without data permissions, DeptIDs still names the group's subtree. The department,
        // warehouse and employee lists are then not limited.
        QTest::newRow("the same without data permissions")
            << "001"
            << "(12)" << false << "2,5,8" << all << "1,2,3,4,5" << 15 << 1;
        QTest::newRow("the root: loops and dangling parents stay outside")
            << "001"
            << "(11)" << true << "1,2,3,4,5,6,7,8"
            << "1,2,3,4,5,6,7,8"
            << "1,2,3,4,5" << 15 << 1;
        // A group without a department gives empty lists and default warehouse 0.
        QTest::newRow("group without department sees no department") << "001"
                                                                     << "(13)" << true << ""
                                                                     << ""
                                                                     << "" << 0 << 0;
        // Group 13 adds nothing, so only department 7 of group 14 counts, with warehouse 2 and
        // three employees.
        QTest::newRow("group without department beside department 7") << "001"
                                                                      << "(13,14)" << true << "7"
                                                                      << "7"
                                                                      << "2" << 3 << 2;
        QTest::newRow("SYS sees every department")
            << "SYS"
            << "" << true << all << all << "1,2,3,4,5" << 15 << 1;
    }
    void dataPermissions()
    {
        QFETCH(QString, userCode);
        QFETCH(QString, groups);
        QFETCH(bool, dataRights);
        QFETCH(QString, departments);
        QFETCH(QString, deptTree);
        QFETCH(QString, warehouses);
        QFETCH(int, employees);
        QFETCH(int, defaultWarehouse);
        // fBoolean2 decides DataRights, and -1 stands for true.
        exec(QStringLiteral("update CompanyInfo set fBoolean2 = %1").arg(dataRights ? -1 : 0));

        TSystemFunctionRight rights;
        login(rights, userCode, groups);
        QCOMPARE(rights.DataRights(), dataRights);
        // DeptIDs must fit inside an in(...) list. GetDeptNames must be quoted names that fit
        // there too, and both must select the same departments.
        QCOMPARE(column(QStringLiteral("select ID from BM where ID in (") + rights.DeptIDs()
                        + QStringLiteral(")")),
                 departments);
        QCOMPARE(column(QStringLiteral("select ID from BM where MC in (") + rights.GetDeptNames()
                        + QStringLiteral(")")),
                 departments);
        // DeptSource follows "from" directly, so it must be a table or an aliased subquery.
        // DeptSQL is wrapped as subquery T.
        QCOMPARE(column(QStringLiteral("select ID from ") + rights.DeptSource()), deptTree);
        QCOMPARE(column(QStringLiteral("select ID from (") + rights.DeptSQL()
                        + QStringLiteral(") T")),
                 deptTree);
        QCOMPARE(column(QStringLiteral("select ID from (") + rights.WarehouseSQL()
                        + QStringLiteral(") T")),
                 warehouses);
        QCOMPARE(column(QStringLiteral("select ID from ") + rights.WarehouseSource()), warehouses);
        // Names are sorted as text, because a numeric sort would treat every name as 0.
        const QString names = column(rights.EmployeeNamesSQL(), false);
        // There is one more name than commas, so "a,b,c,d" counts 4. An empty result counts 0.
        QCOMPARE(names.isEmpty() ? 0 : int(names.count(QLatin1Char(',')) + 1), employees);
        QCOMPARE(rights.DefaultWarehouseID(), defaultWarehouse);
        // This is only for department 2 with data permissions: the four names in QStringList::sort
        // order.
        if (dataRights && groups == QLatin1String("(12)"))
            QCOMPARE(names,
                     QStringList({"吴刚", "林晓燕", "郑浩", "陈建国"}).join(QLatin1Char(',')));
        exec(QStringLiteral("update CompanyInfo set fBoolean2 = 0"));
    }

    void subtreeValuesQuoteNames()
    {
        // The doubled quote stores a single apostrophe, to test how names are quoted below.
        exec(QStringLiteral("insert into BM (ID, MC, ParentCode) values (40, 'O''Brien 部', 8)"));
        TSystemFunctionRight rights;
        // Only the data module is set, with no login. SubtreeValues needs nothing more here.
        rights.SetDataModule(m_data.get());
        // The tree query supplies ID, ParentCode and MC. The field names passed below are matched
        // in other letter cases ("id", "Mc").
        const QString tree = QStringLiteral(" select ID, ParentCode,MC  from bm");
        // Starting at 5 gives 5, then its child 8, then 8's child 40.
        QCOMPARE(rights.SubtreeValues(QStringLiteral("5"), QStringLiteral("id"), tree),
                 QStringLiteral("5,8,40"));
        // The start department is included. Text values are single-quoted with the apostrophe
        // doubled, so they fit into an SQL list.
        QCOMPARE(rights.SubtreeValues(QStringLiteral("8"), QStringLiteral("Mc"), tree),
                 QStringLiteral("'仓储二组','O''Brien 部'"));
        // 99 has no row, so it is left out, but 32 names it as parent and is returned.
        QCOMPARE(rights.SubtreeValues(QStringLiteral("99"), QStringLiteral("id"), tree),
                 QStringLiteral("32"));
        // 98 has no row and no children, so the result is an empty string.
        QCOMPARE(rights.SubtreeValues(QStringLiteral("98"), QStringLiteral("id"), tree), QString());
        // The cycle is walked once: 30, then 31, whose child 30 is not added again.
        QCOMPARE(rights.SubtreeValues(QStringLiteral("30"), QStringLiteral("id"), tree),
                 QStringLiteral("30,31"));
        // Department 40 is removed so later tests see the tree as initTestCase built it.
        exec(QStringLiteral("delete from BM where ID = 40"));
    }

    void hiddenItemCategories()
    {
        // Group 13 is denied item category 3.
        exec(QStringLiteral(
            " insert into Sys_GroupUnRight_HPLB(UserGroupNo,ItemType)  values(13,3)"));
        const QString total = column(QStringLiteral("select count(*) from Pub_ItemType"));
        TSystemFunctionRight group13, sys;
        login(group13, QStringLiteral("001"), QStringLiteral("(13)"));
        login(sys, QStringLiteral("SYS"), QString());
        // ItemTypeSQL is used as subquery T, and ItemTypeSource directly after "from".
        const QString shown = column(QStringLiteral("select ItemType from (")
                                     + group13.ItemTypeSQL() + QStringLiteral(") T"));
        QVERIFY(!shown.split(QLatin1Char(',')).contains(QStringLiteral("3")));
        // Exactly one category is hidden, so a total of 6 would expect "5".
        QCOMPARE(column(QStringLiteral("select count(*) from ") + group13.ItemTypeSource()),
                 QString::number(total.toInt() - 1));
        // SYS has no groups, so it sees every category.
        QCOMPARE(column(QStringLiteral("select count(*) from ") + sys.ItemTypeSource()), total);
        exec(QStringLiteral("delete from Sys_GroupUnRight_HPLB where UserGroupNo = 13"));
    }
};

// The tests need no window system, so the application is started without a GUI.
QTEST_GUILESS_MAIN(tst_Rights)
#include "tst_rights.moc"
