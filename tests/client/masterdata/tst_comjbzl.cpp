// The master-data list window against a real server, with the warehouse list
// as its kind: footers only in money lists, handlers of the shared dataset
// put back, the export commands with their refusals and file names, the SQL
// script of a table, Ctrl+A, select mode, title-click sorting, the search
// condition and deleting.
#include "ServerFixture.h"
#include "client/data/DataModule.h"
#include "client/data/Field.h"
#include "client/data/MessageService.h"
#include "client/masterdata/ComJbzl.h"
#include "client/masterdata/SqlScriptExport.h"
#include "client/masterdata/StockCode.h"
#include "client/security/SystemFunctionRight.h"
#include "client/ui/DBGridEh.h"
#include "client/ui/GridExport.h"
#include "client/ui/GridModel.h"
#include "client/ui/ModalService.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QHeaderView>
#include <QLineEdit>
#include <QSignalSpy>
#include <QTableView>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <QToolButton>

namespace {

// A kind over a statement of its own, on a dataset of its own.
class TestList : public TfrmComJbzl
{
public:
    // Each window owns a temporary dataset and a data source of its own, so these tests leave the
    // shared datasets alone. searchRow shows Panel1, and OpenDataSet appends the search condition
    // only while that panel is shown.
    TestList(TData &data,
             TSystemFunctionRight &rights,
             const QString &caption,
             const QString &table,
             const QString &sql,
             const QStringList &fields,
             bool searchRow = false)
        : TfrmComJbzl(data, rights)
        , m_sql(sql)
        , m_dataSet(data.NewTmpDataSet(nullptr))
        , m_source(m_dataSet.get())
    {
        setWindowTitle(caption);
        TableName = table;
        Panel1->setVisible(searchRow);
        DBGrid1->SetDataSource(&m_source);
        for (const QString &field : fields)
            DBGrid1->AddColumn(field);
    }
    // Runs the form's close steps on destruction, because the tests drop these windows without
    // closing them.
    ~TestList() override { FormClose(); }
    DataSet *dataSet() const { return m_dataSet.get(); }

protected:
    // With the search row shown, the statement must end inside a where clause, as searchText's
    // "where 1=1 " does, because SearchCondition's output is appended directly. The condition is
    // built over number, name and mnemonic from RzBtnNo's text and ordered by K.BH. The base class
    // then opens ListDataSet.
    void OpenDataSet() override
    {
        QString sql = m_sql;
        // isVisibleTo(this) rather than isVisible, so the answer does not depend on whether the
        // window itself has been shown yet.
        if (Panel1->isVisibleTo(this))
            sql += SearchCondition(QStringLiteral("K.bh"),
                                   QStringLiteral("K.MC"),
                                   QStringLiteral("K.zjm"),
                                   RzBtnNo->text())
                   + QStringLiteral(" order by K.BH");
        ListDataSet->SetCommandText(sql);
        TfrmComJbzl::OpenDataSet();
    }

private:
    QString m_sql;
    // m_dataSet is declared before m_source because members initialise in declaration order, and
    // m_source is built from m_dataSet.get(). Swapping the two would hand the source a null
    // dataset.
    std::unique_ptr<DataSet> m_dataSet;
    DataSource m_source;
};

// The warehouse list as a picker.
class PickStock : public TfrmStockCode
{
public:
    using TfrmStockCode::TfrmStockCode;

protected:
    // Fills the selection from the list's current row; selectMode compares these two values with
    // the row it moved to.
    void GetSearchModalValue() override
    {
        SelectedID = ListDataSet->FieldByName(QStringLiteral("ID"))->AsString();
        SelectedName = ListDataSet->FieldByName(QStringLiteral("MC"))->AsString();
    }
};

// Walks the dataset from First to Eof, so the cursor is left past the last row. An empty dataset
// gives an empty list.
QStringList column(DataSet &dataSet, const QString &field)
{
    QStringList values;
    for (dataSet.First(); !dataSet.Eof(); dataSet.Next())
        values << dataSet.FieldByName(field)->AsString();
    return values;
}

// The click point comes from the section's viewport position plus half its width, so it lands
// inside the title even when the header is scrolled.
void clickTitle(TDBGridEh *grid, int column)
{
    QHeaderView *header = grid->view()->horizontalHeader();
    const int x = header->sectionViewportPosition(column) + header->sectionSize(column) / 2;
    QTest::mouseClick(header->viewport(), Qt::LeftButton, {}, QPoint(x, header->height() - 4));
}

// The next save dialog (shown through ModalService) picks this name.
void answerSaveDialog(const QString &path,
                      QStringList *filters = nullptr,
                      QString *proposed = nullptr)
{
    // Queues one scripted answer for the next modal dialog. A dialog that is not a file dialog is
    // rejected. For a file dialog the answer records its filters and the name it proposed (taken
    // from the first selected file before the test's own path replaces it), then selects the path
    // and accepts. Extensions are left to the export code, so "ck" ends up as ck.txt.
    ModalService::script([=](QDialog *dialog) {
        auto *files = qobject_cast<QFileDialog *>(dialog);
        if (!files)
            return int(QDialog::Rejected);
        if (filters)
            *filters = files->nameFilters();
        if (proposed)
            *proposed = QFileInfo(files->selectedFiles().value(0)).fileName();
        files->selectFile(path);
        static_cast<QDialog *>(files)->accept();
        return files->result();
    });
}

} // namespace

class tst_ComJbzl : public QObject
{
    Q_OBJECT
private:
    ServerFixture m_server;
    QTemporaryDir m_home;
    QTemporaryDir m_out;
    std::unique_ptr<TData> m_data;
    TSystemFunctionRight m_rights;
    RecordingMessageService m_messages;

    // Returns the first field of the first row, or an invalid QVariant when the statement returns
    // no rows. The scratch dataset is deleted on return.
    QVariant serverValue(const QString &sql)
    {
        std::unique_ptr<DataSet> scratch(m_data->NewTmpDataSet(nullptr));
        scratch->SetCommandText(sql);
        scratch->Open();
        return scratch->IsEmpty() ? QVariant() : scratch->Fields().at(0)->Value();
    }
    // Every row of the statement, each as the texts of its fields.
    QVector<QStringList> serverRows(const QString &sql)
    {
        std::unique_ptr<DataSet> scratch(m_data->NewTmpDataSet(nullptr));
        scratch->SetCommandText(sql);
        scratch->Open();
        QVector<QStringList> rows;
        for (scratch->First(); !scratch->Eof(); scratch->Next()) {
            QStringList row;
            for (const Field *field : scratch->Fields())
                row << (field->IsNull() ? QStringLiteral("<null>") : field->AsString());
            rows << row;
        }
        return rows;
    }
    // Built with the test's shared rights object and shown at once, because opening the list
    // happens on show.
    std::unique_ptr<TfrmStockCode> shownStockList()
    {
        auto list = std::make_unique<TfrmStockCode>(*m_data, m_rights);
        list->show();
        return list;
    }

private Q_SLOTS:
    // Scripted modal mode makes dialogs take their answers from ModalService::script instead of
    // blocking the test. T_Script and T_ReadBack are scratch tables for the script tests. Customer
    // 9001 carries a quote in its name for searchText.
    void initTestCase()
    {
        QString error;
        QVERIFY2(m_server.start(&error), qPrintable(error));
        MessageService::install(&m_messages);
        ModalService::setScripted(true);
        m_data = std::make_unique<TData>(m_home.path());
        QFile config(m_data->configPath());
        QVERIFY(config.open(QIODevice::WriteOnly));
        config.write(QStringLiteral("[login]\r\nhostname=127.0.0.1\r\nport=%1\r\n")
                         .arg(m_server.port())
                         .toUtf8());
        config.close();
        QVERIFY(m_data->ConnectServer(&m_data->cn));
        QString account = QStringLiteral("001");
        QVERIFY(!m_data->ConnectAct(account));
        QVERIFY(m_data->cn.Login(QStringLiteral("SYS"), QString()).refusal
                == SocketConnection::LoginResult::Refusal::None);
        QVERIFY(m_data->ExecSQL(QStringLiteral("create table T_Script (ID integer, MC varchar(20), "
                                               "BZ memo, RQ datetime, SL float, ZT bit)")));
        QVERIFY(m_data->ExecSQL(QStringLiteral(
            "insert into KH (ID, BH, MC, ZJM, DQID) values (9001, 'T9001', 'O''Hara', 'OH', 1)")));
        QVERIFY(m_data->ExecSQL(QStringLiteral("create table T_ReadBack (ID integer, MC "
                                               "varchar(20), RQ datetime, SL float, ZT bit)")));
    }
    void cleanupTestCase()
    {
        m_data.reset();
        MessageService::install(nullptr);
    }
    void init()
    {
        m_messages.clear();
        // Drops any scripted answer a failed test left behind, so it cannot answer the next test's
        // dialog.
        ModalService::reset();
        // Filter and order stay with the shared dataset from one window to the next.
        DataSet *ck = m_data->dataSet(QStringLiteral("Ck"));
        ck->SetFiltered(false);
        ck->SetFilter(QString());
        ck->SetIndexFieldNames(QString());
    }

    void footerOnlyInMoneyLists_data()
    {
        QTest::addColumn<QString>("caption");
        QTest::addColumn<bool>("footer");
        QTest::newRow("money list") << QStringLiteral("银行存款/取款单总表") << true;
        QTest::newRow("master data") << QStringLiteral("客户资料") << false;
    }
    // The caption alone decides. The money-list caption must show a footer: "合计" under column 0
    // and the server's sum of QCJE under column 2. The "资料" caption shows neither a footer nor the
    // status tabs, and every title works as a button either way.
    void footerOnlyInMoneyLists()
    {
        QFETCH(QString, caption);
        QFETCH(bool, footer);
        TestList list(*m_data,
                      m_rights,
                      caption,
                      QStringLiteral("KH"),
                      QStringLiteral("select ID, MC, QCJE from KH"),
                      {QStringLiteral("ID"), QStringLiteral("MC"), QStringLiteral("QCJE")});
        list.show();
        QCOMPARE(list.DBGrid1->ShowFooter(), footer);
        QCOMPARE(list.DBGrid1->Column(2)->GetFooterValueType(),
                 footer ? FooterValueType::Sum : FooterValueType::None);
        if (footer) {
            QCOMPARE(list.DBGrid1->FooterText(0), QStringLiteral("合计"));
            QCOMPARE(list.DBGrid1->FooterValue(2).toDouble(),
                     serverValue(QStringLiteral("select sum(QCJE) from KH")).toDouble());
        }
        QVERIFY(list.DBGrid1->Column(1)->TitleButton());
        QCOMPARE(list.TabStatus->isVisibleTo(&list),
                 footer); // the tab strip is hidden in "资料" lists
    }

    void statusTabs_data()
    {
        QTest::addColumn<int>("levels"); // the company's audit levels
        QTest::addColumn<int>("tab");
        QTest::addColumn<QString>("filter");
        QTest::newRow("草稿") << 1 << 1 << QStringLiteral(" and uFlag <>1");
        QTest::newRow("审核") << 1 << 2 << QStringLiteral(" and uFlag=1");
        QTest::newRow("全部") << 1 << 0 << QString();
        QTest::newRow("草稿, three audit levels") << 3 << 1 << QStringLiteral(" and uFlag <>3");
        QTest::newRow("审核, three audit levels") << 3 << 2 << QStringLiteral(" and uFlag=3");
    }
    // The audit level count is read when the rights load, so CompanyInfo is reset to 1 straight
    // after loading and later tests see the default. With 3 levels, 草稿 becomes "uFlag <>3" and 审核
    // becomes "uFlag=3". 全部 adds no filter.
    void statusTabs()
    {
        QFETCH(int, levels);
        QFETCH(int, tab);
        QFETCH(QString, filter);
        QVERIFY(
            m_data->ExecSQL(QStringLiteral("update CompanyInfo set fAuditNum = %1").arg(levels)));
        TSystemFunctionRight rights;
        rights.LoadSettings(*m_data);
        QVERIFY(m_data->ExecSQL(QStringLiteral("update CompanyInfo set fAuditNum = 1")));
        TestList list(*m_data,
                      rights,
                      QStringLiteral("单据列表"),
                      QString(),
                      QStringLiteral("select ID, MC from CK"),
                      {QStringLiteral("ID"), QStringLiteral("MC")});
        list.show();
        // Moves to a different tab first (1 when 0 is wanted, otherwise 0), so the next
        // setCurrentIndex is a real change. The AfterOpen counter is attached only after this
        // move, so opened must come out at exactly 1.
        list.TabStatus->setCurrentIndex(tab == 0 ? 1 : 0);
        int opened = 0;
        list.ListDataSet->Events().AfterOpen = [&opened](DataSet &) { ++opened; };
        list.TabStatus->setCurrentIndex(tab);
        QCOMPARE(list.StatusFilter, filter);
        QCOMPARE(opened, 1);
    }

    // The stock list runs on the data module's shared Ck dataset. While open it adds OnNewRecord
    // and AfterScroll next to the test's AfterOpen without replacing it. Closing the window closes
    // Ck and clears the list's pointer. After destruction both of its handlers are gone and
    // AfterOpen still fires. The events are cleared at the end so the counter's captured local
    // does not outlive the test.
    void handlersOfTheSharedDataSetComeBack()
    {
        DataSet *ck = m_data->dataSet(QStringLiteral("Ck"));
        int opened = 0;
        ck->Events().AfterOpen = [&opened](DataSet &) { ++opened; };
        {
            auto list = shownStockList();
            QCOMPARE(opened, 1);
            QVERIFY(bool(ck->Events().OnNewRecord));
            QVERIFY(bool(ck->Events().AfterScroll));
            QCOMPARE(list->ListDataSet.data(), ck);
            list->close();
            QVERIFY(!ck->Active());
            QVERIFY(!list->ListDataSet);
        }
        QVERIFY(!ck->Events().OnNewRecord);
        QVERIFY(!ck->Events().AfterScroll);
        ck->Open();
        QCOMPARE(opened, 2);
        ck->Close();
        ck->Events() = DataSetEvents();
    }

    // A grid with no data source is reported once on show, as an error box with the caption
    // "出错提示".
    void gridWithoutDataSet()
    {
        TestList list(*m_data,
                      m_rights,
                      QStringLiteral("客户资料"),
                      QStringLiteral("KH"),
                      QString(),
                      {QStringLiteral("ID")});
        list.DBGrid1->SetDataSource(nullptr);
        list.show();
        QCOMPARE(m_messages.texts(), QStringList{QStringLiteral("没有设置数据集！")});
        QCOMPARE(m_messages.messages.first().caption, QStringLiteral("出错提示"));
        QCOMPARE(m_messages.messages.first().icon, MessageService::Icon::Error);
    }

    void sqlTextRefusals_data()
    {
        QTest::addColumn<QString>("caption");
        QTest::addColumn<QString>("table");
        QTest::addColumn<QString>("sql");
        QTest::addColumn<QStringList>("messages");
        const QString noTable = QStringLiteral("没有指定数据表的名称,数据不能导出为文本文件！");
        QTest::newRow("not master data")
            << QStringLiteral("收付款方式") << QStringLiteral("SFKFS")
            << QStringLiteral("select * from SFKFS")
            << QStringList{QStringLiteral("只有基础资料才能导出为文本文件！")};
        // told once on show, once more on export
        QTest::newRow("no table name")
            << QStringLiteral("测试资料") << QString() << QStringLiteral("select * from CK")
            << QStringList{noTable, noTable};
        QTest::newRow("no rows") << QStringLiteral("仓库资料") << QStringLiteral("CK")
                                 << QStringLiteral("select * from CK where 1=0")
                                 << QStringList{QStringLiteral("没有数据,不能导出！")};
    }
    // Each refusal returns false, shows exactly the listed messages and opens no save dialog. The
    // empty ModalService::shown() proves no file dialog was reached.
    void sqlTextRefusals()
    {
        QFETCH(QString, caption);
        QFETCH(QString, table);
        QFETCH(QString, sql);
        QFETCH(QStringList, messages);
        TestList list(*m_data,
                      m_rights,
                      caption,
                      table,
                      sql,
                      {QStringLiteral("ID"), QStringLiteral("MC")});
        list.show();
        QVERIFY(!list.ExportSqlText());
        QCOMPARE(m_messages.texts(), messages);
        QCOMPARE(ModalService::shown(), QStringList());
    }

    // The filter to ID 1 checks that the script is built from the whole table rather than from the
    // rows the grid shows. The file holds one delete line, then an insert line and an empty line
    // for each row, then a final empty piece after the last CRLF. With 4 warehouses that gives 1 +
    // 8 + 1 = 10 pieces. The proposed name is the window caption.
    void sqlTextOfTheWholeTable()
    {
        auto list = shownStockList();
        QVERIFY(list->mnuSqlText->isVisible());
        // the grid shows one warehouse; the script holds them all
        list->ListDataSet->SetFiltered(false);
        list->ListDataSet->SetFilter(QStringLiteral("ID = 1"));
        list->ListDataSet->SetFiltered(true);
        QStringList filters;
        QString proposed;
        answerSaveDialog(m_out.filePath(QStringLiteral("ck")), &filters, &proposed);
        QVERIFY(list->ExportSqlText());
        QCOMPARE(filters, QStringList{QStringLiteral("文本文件(*.txt)")});
        QCOMPARE(proposed, QStringLiteral("仓库资料"));
        QFile file(m_out.filePath(QStringLiteral("ck.txt")));
        QVERIFY(file.open(QIODevice::ReadOnly));
        const QStringList lines = QString::fromUtf8(file.readAll()).split(QStringLiteral("\r\n"));
        const int count = serverValue(QStringLiteral("select count(*) from CK")).toInt();
        QCOMPARE(lines.size(), 1 + 2 * count + 1);
        QCOMPARE(lines.first(), QStringLiteral("delete from CK"));
        for (int i = 0; i < count; ++i) {
            QVERIFY2(lines[1 + 2 * i].startsWith(QStringLiteral("insert into CK(")),
                     qPrintable(lines[1 + 2 * i]));
            QVERIFY(lines[1 + 2 * i].endsWith(QStringLiteral(") ")));
            QCOMPARE(lines[2 + 2 * i], QString());
        }
    }

    // The expected lines show the formatting. Text is trimmed and its quotes doubled (' O''Hara '
    // becomes 'O''Hara'). BZ, a memo column, comes out as null even when it holds text. Dates are
    // written as 'yyyy-MM-dd', booleans as True/False and nulls as Null. Every insert ends in "
    // \r\n", while the delete line has no line break. QY1 and MSysObjects give no lines at all.
    void sqlScriptValues_data()
    {
        QTest::addColumn<QString>("table");
        QTest::addColumn<QStringList>("lines");
        const QString insert = QStringLiteral("insert into T_Script(ID,MC,BZ,RQ,SL,ZT) ");
        QTest::newRow("values")
            << QStringLiteral("T_Script")
            << QStringList{QStringLiteral("delete from T_Script"),
                           insert
                               + QStringLiteral(
                                   "Values(Null,'O''Hara',null,'2024-01-02',1.5,True) \r\n"),
                           insert + QStringLiteral("Values(2,Null,null,Null,Null,False) \r\n")};
        QTest::newRow("QY1") << QStringLiteral("QY1") << QStringList();
        QTest::newRow("system table") << QStringLiteral("MSysObjects") << QStringList();
    }
    // T_Script is emptied and reseeded on every row, so each table sees the same two rows
    // whichever row runs first.
    void sqlScriptValues()
    {
        QFETCH(QString, table);
        QFETCH(QStringList, lines);
        QVERIFY(m_data->ExecSQL(QStringLiteral("delete from T_Script")));
        QVERIFY(m_data->ExecSQL(
            QStringLiteral("insert into T_Script (ID, MC, BZ, RQ, SL, ZT) values (Null, ' O''Hara "
                           "', 'memo text', #2024-01-02#, 1.5, True)")));
        QVERIFY(m_data->ExecSQL(QStringLiteral("insert into T_Script (ID, MC, BZ, RQ, SL, ZT) "
                                               "values (2, Null, 'x', Null, Null, False)")));
        QStringList result;
        SqlScriptExport::TableScript(*m_data->Tmp, table, result);
        QCOMPARE(result, lines);
    }

    // The script puts the table back: run into the account set emptied of
    // the table's rows, it gives the same rows, quotes and all.
    void sqlScriptReadsBack_data()
    {
        QTest::addColumn<QString>("table");
        QTest::addColumn<QStringList>("inserts");
        QTest::newRow("suppliers")
            << QStringLiteral("GYS")
            << QStringList{
                   QStringLiteral(
                       "insert into GYS (ID, BH, MC, QC, LXR, QCJE, YXJE, ZT, BZ, DQID, ZJM) "
                       "values (9101, 'G''01', 'O''Brien', 'O''Brien''s Trading Co.', "
                       "'''Quoted''', 1234.5678, -3, True, 'a '' b '''' c', 1, 'OB')"),
                   QStringLiteral("insert into GYS (ID, BH, MC, QC, ZT, F1) values (9102, "
                                  "'G02', '青松''s 供应商', '长城水用高', False, 0.1)"),
                   QStringLiteral("insert into GYS (ID, MC, ZT) values (9103, '''', False)"),
                   // Texts that fill their columns (BH 12, YB 6) with a quote among them.
                   QStringLiteral("insert into GYS (ID, BH, MC, YB, ZT) values (9104, "
                                  "'O''Brien-001', 'O''Brien', '12''456', False)")};
        QTest::newRow("items")
            << QStringLiteral("HP")
            << QStringList{QStringLiteral(
                   "insert into HP (ID, BH, BARCODE, PM, GG, DW, HPHSFSID, JJ, JQJ, ZT, BZ) "
                   "values (9201, 'HP''9201', '6901234567892', 'Bob''s 饼干', '12''x3', '盒', 1, "
                   "2.5, 3.75, False, 'it''s')")};
        QTest::newRow("dates and numbers")
            << QStringLiteral("T_ReadBack")
            << QStringList{QStringLiteral("insert into T_ReadBack (ID, MC, RQ, SL, ZT) values "
                                          "(1, 'D''Arcy', #2024-01-02#, 1.5, True)"),
                           QStringLiteral("insert into T_ReadBack (ID, MC, RQ, SL, ZT) values "
                                          "(2, Null, Null, Null, False)")};
    }
    // Rows already in the table are scripted too, so before may hold more rows than were inserted
    // here. The saved text is run one non-empty line at a time against the emptied table, which
    // gives 1 delete plus one insert per row. Every field's text, nulls included, must then match
    // the snapshot.
    void sqlScriptReadsBack()
    {
        QFETCH(QString, table);
        QFETCH(QStringList, inserts);
        for (const QString &insert : std::as_const(inserts))
            QVERIFY2(m_data->ExecSQL(insert), qPrintable(insert));
        const QString everything = QStringLiteral("select * from ") + table
                                   + QStringLiteral(" order by ID");
        const QVector<QStringList> before = serverRows(everything);
        QVERIFY(before.size() >= inserts.size());

        QStringList script;
        SqlScriptExport::TableScript(*m_data->Tmp, table, script);
        QVERIFY(m_data->ExecSQL(QStringLiteral("delete from ") + table));
        QCOMPARE(serverRows(everything).size(), 0);
        // The file as saved, statement by statement: every statement is one
        // line, the lines between them are empty.
        const QString saved = QString::fromUtf8(SqlScriptExport::FileText(script));
        int statements = 0;
        for (const QString &line : saved.split(QStringLiteral("\r\n"))) {
            if (line.trimmed().isEmpty())
                continue;
            QVERIFY2(m_data->ExecSQL(line), qPrintable(line));
            ++statements;
        }
        QCOMPARE(statements, 1 + before.size());
        QCOMPARE(serverRows(everything), before);
    }

    void exportFileNames_data()
    {
        QTest::addColumn<int>("fileType");
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("written");
        QTest::newRow("htm kept") << 2 << QStringLiteral("list.HTM") << QStringLiteral("list.HTM");
        QTest::newRow("htm added") << 2 << QStringLiteral("list") << QStringLiteral("list.htm");
        QTest::newRow("csv") << 1 << QStringLiteral("w") << QStringLiteral("w.csv");
    }
    // ExportExcel opens its file dialog itself, so the answer is posted with a zero-delay timer,
    // which runs inside the dialog's event loop. fileType indexes GridExport::fileTypes, which
    // must equal the filters offered. An extension that matches the chosen type is kept whatever
    // its case; otherwise the type's extension is appended.
    void exportFileNames()
    {
        QFETCH(int, fileType);
        QFETCH(QString, typed);
        QFETCH(QString, written);
        QTemporaryDir dir;
        auto list = shownStockList();
        QStringList offered;
        QTimer::singleShot(0, [&] {
            auto *dialog = qobject_cast<QFileDialog *>(QApplication::activeModalWidget());
            QVERIFY(dialog);
            offered = dialog->nameFilters();
            dialog->selectNameFilter(GridExport::fileTypes().value(fileType));
            dialog->selectFile(dir.filePath(typed));
            static_cast<QDialog *>(dialog)->accept();
        });
        QVERIFY(list->ExportExcel());
        QCOMPARE(offered, GridExport::fileTypes());
        QCOMPARE(QDir(dir.path()).entryList(QDir::Files), QStringList{written});
    }

    // "导出为Excel2010" writes a workbook under a name that says so.
    void excel2010WritesXlsx_data()
    {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("written");
        QTest::newRow("name without extension") << QStringLiteral("a") << QStringLiteral("a.xlsx");
        QTest::newRow("old extension typed")
            << QStringLiteral("a.xls") << QStringLiteral("a.xls.xlsx");
        QTest::newRow("extension typed") << QStringLiteral("a.XLSX") << QStringLiteral("a.XLSX");
    }
    // Only .xlsx counts as already extended, so a typed "a.xls" becomes "a.xls.xlsx". The file
    // must begin with the zip signature "PK".
    void excel2010WritesXlsx()
    {
        QFETCH(QString, typed);
        QFETCH(QString, written);
        QTemporaryDir dir;
        auto list = shownStockList();
        QStringList filters;
        answerSaveDialog(dir.filePath(typed), &filters);
        QVERIFY(list->ExportExcel2010());
        QCOMPARE(filters, QStringList{QStringLiteral("Excel 2007-2010(*.xlsx)")});
        QCOMPARE(QDir(dir.path()).entryList(QDir::Files), QStringList{written});
        QFile file(dir.filePath(written));
        QVERIFY(file.open(QIODevice::ReadOnly));
        QCOMPARE(file.read(2), QByteArray("PK")); // a zip package: the workbook
    }

    // Both Excel exports refuse an empty list with the same message and return false.
    void exportsWithoutRows()
    {
        TestList list(*m_data,
                      m_rights,
                      QStringLiteral("仓库资料"),
                      QStringLiteral("CK"),
                      QStringLiteral("select * from CK where 1=0"),
                      {QStringLiteral("ID")});
        list.show();
        QVERIFY(!list.ExportExcel());
        QVERIFY(!list.ExportExcel2010());
        QCOMPARE(m_messages.texts(), QStringList(2, QStringLiteral("没有数据,不能导出！")));
    }

    // The window must be active so the shortcut reaches the grid. Ctrl+A has to open the stock
    // editor, which the script rejects, and must not trigger aAll. Nothing may remain queued, and
    // the list must stay in Browse with its row count unchanged.
    void ctrlARunsNew()
    {
        auto list = shownStockList();
        list->activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(list.get()));
        const int rows = list->ListDataSet->RecordCount();
        QString editor;
        QVariant mode;
        ModalService::script([&](QDialog *dialog) {
            editor = QString::fromLatin1(dialog->metaObject()->className());
            return int(QDialog::Rejected);
        });
        QSignalSpy filter(list->aAll, &QAction::triggered);
        list->DBGrid1->view()->setFocus();
        QTest::keyClick(list->DBGrid1->view(), Qt::Key_A, Qt::ControlModifier);
        QCOMPARE(editor, QStringLiteral("TfrmStockEdit"));
        QCOMPARE(filter.count(), 0);
        QCOMPARE(ModalService::pending(), 0);
        QCOMPARE(list->ListDataSet->State(), DataSetState::Browse);
        QCOMPARE(list->ListDataSet->RecordCount(), rows);
    }

    void selectMode_data()
    {
        QTest::addColumn<QString>("how");
        QTest::addColumn<bool>("selected");
        QTest::newRow("Esc") << QStringLiteral("esc") << false;
        QTest::newRow("取消退出") << QStringLiteral("cancel") << false;
        QTest::newRow("double-click") << QStringLiteral("dblclick") << true;
        QTest::newRow("选中退出") << QStringLiteral("select") << true;
    }
    // ShowModal wraps the list in a dialog, so the script looks up the list window inside that
    // dialog and acts there. RecNo counts from 1, so RecNo 3 is model row 2, the row the
    // double-click hits. A script that cannot activate the dialog returns -1, which fails the
    // result check. A cancelled pick must leave both selection values empty, and Ck is closed
    // afterwards.
    void selectMode()
    {
        QFETCH(QString, how);
        QFETCH(bool, selected);
        PickStock list(*m_data, m_rights);
        list.SetSelectMode(true);
        QCOMPARE(list.btnSelectExit->text(), QStringLiteral("选中退出"));
        QCOMPARE(list.btnExit->text(), QStringLiteral("取消退出"));
        QString expectedID, expectedName;
        ModalService::script([&](QDialog *dialog) {
            dialog->activateWindow();
            if (!QTest::qWaitForWindowActive(dialog))
                return -1;
            auto *window = dialog->findChild<TfrmComJbzl *>();
            QTableView *view = window->DBGrid1->view();
            window->ListDataSet->SetRecNo(3);
            expectedID = window->ListDataSet->FieldByName(QStringLiteral("ID"))->AsString();
            expectedName = window->ListDataSet->FieldByName(QStringLiteral("MC"))->AsString();
            view->setFocus();
            if (how == u"esc") {
                QTest::keyClick(view, Qt::Key_Escape);
            } else if (how == u"cancel") {
                window->btnExit->click();
            } else if (how == u"select") {
                window->btnSelectExit->click();
            } else {
                const QRect cell = view->visualRect(window->DBGrid1->model()->index(2, 1));
                QTest::mouseDClick(view->viewport(), Qt::LeftButton, {}, cell.center());
            }
            return dialog->result();
        });
        const int result = list.ShowModal();
        QCOMPARE(result, selected ? int(QDialog::Accepted) : int(QDialog::Rejected));
        QCOMPARE(list.Selected, selected);
        QCOMPARE(list.SelectedID, selected ? expectedID : QString());
        QCOMPARE(list.SelectedName, selected ? expectedName : QString());
        QVERIFY(!expectedID.isEmpty());
        QVERIFY(!m_data->dataSet(QStringLiteral("Ck"))->Active()); // let go on the way out
    }

    // The first title click sorts 名称 ascending in pinyin order (cheng, men, tui, zong). A click on
    // 序号 after it is expected to sort descending and show a Down marker. The IDs are compared as
    // numbers, so "10" sorts above "9".
    void titleClicksAlternate()
    {
        auto list = shownStockList();
        QVERIFY(QTest::qWaitForWindowExposed(list.get()));
        DataSet &ck = *list->ListDataSet;
        clickTitle(list->DBGrid1, 1); // 名称 ascending, by pinyin
        QCOMPARE(column(ck, QStringLiteral("MC")),
                 (QStringList{QStringLiteral("城东仓"),
                              QStringLiteral("门市仓"),
                              QStringLiteral("退货仓"),
                              QStringLiteral("总仓")}));
        QCOMPARE(list->DBGrid1->Column(1)->GetSortMarker(), SortMarker::Up);
        clickTitle(list->DBGrid1, 0); // then 序号: descending
        QStringList ids = column(ck, QStringLiteral("ID"));
        QStringList desc = ids;
        std::sort(desc.begin(), desc.end(), [](const QString &a, const QString &b) {
            return a.toInt() > b.toInt();
        });
        QCOMPARE(ids, desc);
        QCOMPARE(ids.size(), 4);
        QCOMPARE(list->DBGrid1->Column(0)->GetSortMarker(), SortMarker::Down);
    }

    void searchText_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QStringList>("names");
        QTest::newRow("quote") << QStringLiteral("O'H") << QStringList{QStringLiteral("O'Hara")};
        QTest::newRow("mnemonic upper-cased")
            << QStringLiteral("oh") << QStringList{QStringLiteral("O'Hara")};
        QTest::newRow("quotes, % and 200 characters")
            << (QStringLiteral("%'x'") + QString(196, u'\'')) << QStringList();
    }
    // Enter in the search box reopens the list. Quotes must be doubled, and the mnemonic is
    // matched in upper case, so "oh" finds ZJM "OH". The 200-character row of %, quotes and x (4 +
    // 196) must still open without any message and match nothing.
    void searchText()
    {
        QFETCH(QString, text);
        QFETCH(QStringList, names);
        TestList list(*m_data,
                      m_rights,
                      QStringLiteral("客户资料"),
                      QStringLiteral("KH"),
                      QStringLiteral("select K.ID, K.BH, K.MC from KH K where 1=1 "),
                      {QStringLiteral("BH"), QStringLiteral("MC")},
                      true);
        list.show();
        list.RzBtnNo->setText(text);
        QTest::keyClick(list.RzBtnNo, Qt::Key_Return);
        QVERIFY(list.ListDataSet->Active());
        QCOMPARE(column(*list.ListDataSet, QStringLiteral("MC")), names);
        QCOMPARE(m_messages.texts(), QStringList());
    }

    void deleting_data()
    {
        QTest::addColumn<QString>("filter");
        QTest::addColumn<int>("answer");
        QTest::addColumn<QStringList>("messages");
        QTest::addColumn<bool>("gone");
        QTest::newRow("nothing selected")
            << QStringLiteral("ID = -1") << int(MessageService::Button::Yes)
            << QStringList{QStringLiteral("请选择网格内一条记录！")} << false;
        QTest::newRow("answered no")
            << QStringLiteral("ID = 99") << int(MessageService::Button::No)
            << QStringList{QStringLiteral("确定要删除此项资料吗?")} << false;
        QTest::newRow("answered yes")
            << QStringLiteral("ID = 99") << int(MessageService::Button::Yes)
            << QStringList{QStringLiteral("确定要删除此项资料吗?")} << true;
    }
    // Warehouse 99 is recreated for every row. Filtering on ID -1 empties the list, and
    // aDelExecute is called directly to check that it still refuses with "请选择网格内一条记录！". Answers
    // are queued before the question is asked. Each message carries the caption "资料删除". The
    // dataset is left with no pending changes, and 删除 is enabled only while rows remain.
    void deleting()
    {
        QFETCH(QString, filter);
        QFETCH(int, answer);
        QFETCH(QStringList, messages);
        QFETCH(bool, gone);
        QVERIFY(m_data->ExecSQL(QStringLiteral("delete from CK where ID = 99")));
        QVERIFY(m_data->ExecSQL(
            QStringLiteral("insert into CK (ID, MC, BMID) values (99, '临时仓', 1)")));
        auto list = shownStockList();
        list->ListDataSet->SetFilter(filter);
        list->ListDataSet->SetFiltered(true);
        list->SetButton();
        m_messages.answers = {MessageService::Button(answer)};
        list->aDelExecute(); // also with nothing to delete, when 删除 is disabled
        QCOMPARE(m_messages.texts(), messages);
        QCOMPARE(m_messages.messages.first().caption, QStringLiteral("资料删除"));
        QCOMPARE(serverValue(QStringLiteral("select count(*) from CK where ID = 99")).toInt(),
                 gone ? 0 : 1);
        QCOMPARE(list->ListDataSet->ChangeCount(), 0);
        QCOMPARE(list->aDel->isEnabled(), !list->ListDataSet->IsEmpty());
    }

    // The lowest item is tied to warehouse 2, so the delete must fail. Exactly one message,
    // captioned "资料删除失败", is shown, and the warehouse stays on the server.
    void usedWarehouseIsNotDeleted()
    {
        const int item = serverValue(QStringLiteral("select min(ID) from HP")).toInt();
        QVERIFY(m_data->ExecSQL(QStringLiteral("update HP set CKID = 2 where ID = %1").arg(item)));
        auto list = shownStockList();
        QVERIFY(list->ListDataSet->Locate(QStringLiteral("ID"), 2));
        m_messages.answers = {MessageService::Button::No};
        list->aDel->trigger();
        QCOMPARE(m_messages.messages.size(), 1);
        QCOMPARE(m_messages.messages.first().caption, QStringLiteral("资料删除失败"));
        QCOMPARE(serverValue(QStringLiteral("select count(*) from CK where ID = 2")).toInt(), 1);
    }

    // A "资料" list offers 编辑 and 删除, without the search row or the tree.
    void masterDataListCommands()
    {
        auto list = shownStockList();
        QVERIFY(QTest::qWaitForWindowExposed(list.get()));
        QCOMPARE(list->btnModify->text(), QStringLiteral("编辑"));
        QVERIFY(list->btnDel->isVisibleTo(list.get()));
        QVERIFY(!list->Panel1->isVisibleTo(list.get()));
        QVERIFY(!list->PanelLeft->isVisibleTo(list.get()));
    }

    // Runs only when QINGSONG_UI_SHOTS names a folder. The list is saved there as list.png at 900
    // by 420.
    void screenshot()
    {
        const QString folder = qEnvironmentVariable("QINGSONG_UI_SHOTS");
        if (folder.isEmpty())
            QSKIP("QINGSONG_UI_SHOTS names no folder");
        auto list = shownStockList();
        list->resize(900, 420);
        QVERIFY(QTest::qWaitForWindowExposed(list.get()));
        QVERIFY(list->grab().save(QDir(folder).filePath(QStringLiteral("list.png"))));
    }
};

QTEST_MAIN(tst_ComJbzl)
#include "tst_comjbzl.moc"
