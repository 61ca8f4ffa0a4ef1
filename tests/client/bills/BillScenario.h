/*
 * Starts a server, connects a client data module to it, and gives bill tests helpers to build,
 * fill and read back bills of several kinds. Each BillKind row holds a kind's dataset names, the
 * SQL that reopens its header and lines by ID, its server tables and its header-to-line field
 * pairs. context turns a kind into a TBillContext bound to this scenario's datasets. Call start
 * first, then context, open, newBill and addLine. id and number read the current header, while
 * sql, rows, value and check ask the server directly.
 */
#pragma once

// A bill on the real server as the bill window would hold it: the shared
// header and line datasets opened with their kind's queries, a new bill
// with lines typed in, and the rows read back with "qingsong-server sql" and
// checked with "qingsong-server check".
#include "ClientFixture.h"
#include "ServerFixture.h"
#include "client/bills/BillConfig.h"
#include "client/bills/BillSettings.h"
#include "client/data/BillNumbers.h"
#include "client/data/DataModule.h"
#include "client/data/MessageService.h"

#include <QDateTime>
#include <QTemporaryDir>
#include <QTest>
#include <memory>

// One kind of bill: header and lines name datasets inside the data module, while headerTable and
// detailTable name the server tables the config is given.
struct BillKind
{
    const char *windowName;
    const char *caption;
    const char *header;      // dataset name
    const char *lines;       // dataset name
    const char *headerQuery; // "%1": the bill's ID (the bill opener's queries)
    const char *linesQuery;  // "%1": the header ID
    const char *headerTable;
    const char *detailTable;
    // Header-to-line field pairs passed to strZbToMxFields, such as ID,ZBID, whose line side is
    // the ZBID the lines query filters on.
    const char *copyPairs;
};

// The header query inner-joins the supplier and the warehouse, so a header only reads back when
// GYSID and CKID match rows; newBill sets both to 1.
inline const BillKind PurchaseReceipt{
    "frmPurIn",
    "采购入库单",
    "Cgshzb",
    "Cgsh",
    "select Z.*, iif(CGLX=1, JE, YFJE) as YFJE1, JE - YFJE1 as MFJE, switch(CGLX=1,'现款', "
    "CGLX=2,'挂帐') as aCGLX, switch(FPLX=1,'收据', FPLX=2,'普通发票', FPLX=3,'增值税发票') as "
    "aFPLX, K.BH as aGYSBH, K.MC as aGYSMC, C.MC as aCKMC, S.MC as aSFKFSMC, H.MC as aZHMC from "
    "CGSHZB Z,GYS K,CK C, SFKFS S, ZH H, Z inner join K on Z.GYSID = K.ID, Z inner join C on "
    "Z.CKID = C.ID, Z left join S on Z.SFKFSID = S.ID, Z left join H on Z.ZHID = H.ID where "
    "Z.ID = %1",
    " select M.*,  H.BH as aBH, H.PM as aPM, H.DW as aDW, H.GG as aGG,H.HPHSFSID,TypeName  from "
    "(CGSH M left join HP H on M.HPID=H.ID) left join Pub_ItemType P on H.HPLBID=P.ItemType  "
    "where ZBID = %1  order by M.HH",
    "CGSHZB",
    "CGSH",
    "ID,ZBID; RQ,RQ; CKID,CKID;DJBH,DJBH"};

inline const BillKind StockCount{
    "Frmpd",
    "盘点单",
    "Kcpdzb",
    "Kcpd",
    "select Z.*, C.MC as aCKMC from KCPDZB Z, CK C, Z inner join C on Z.CKID = C.ID where Z.ID "
    "= %1",
    "select M.*, H.BH as aBH, H.PM as aPM, H.DW as aDW , H.GG as aGG from KCPD M, HP H, M inner "
    "join H on M.HPID=H.ID where ZBID = %1  order by M.HH",
    "KCPDZB",
    "KCPD",
    "ID,ZBID; RQ,RQ; CKID,CKID"};

// Both warehouse IDs are inner-joined, so DCCID and DRCID must each name a warehouse; newBill sets
// them to 1 and 2.
inline const BillKind Transfer{
    "frmStockdb",
    "仓库调拨单",
    "Ckdbzb",
    "Ckdb",
    "select Z.*, DC.MC as aDCCMC, DR.MC as aDRCMC from CKDBZB Z,CK DC,CK DR, Z inner join DC on "
    "Z.DCCID = DC.ID, Z inner join DR on Z.DRCID = DR.ID where Z.ID = %1",
    "select M.*, H.BH as aBH, H.PM as aPM, H.DW as aDW , H.GG as aGG from CKDB M, HP H, M inner "
    "join H on M.HPID=H.ID where ZBID = %1 order by M.HH",
    "CKDBZB",
    "CKDB",
    "ID,ZBID; RQ,RQ; DCCID,DCCID; DRCID,DRCID;DJBH,DJBH"};

inline const BillKind ProductReceipt{
    "frmProductIn",
    "产品进仓单",
    "Cpjczb",
    "Cpjc",
    "select Z.*, C.MC as aCKMC from CPJCZB Z, CK C, Z inner join C on Z.CKID = C.ID where Z.ID "
    "= %1",
    "select M.*, H.BH as aBH, H.PM as aPM,  H.DW as aDW , H.GG as aGG from CPJC M, HP H, M "
    "inner join H on M.HPID=H.ID where ZBID = %1  order by M.HH",
    "CPJCZB",
    "CPJC",
    "ID,ZBID; RQ,RQ; CKID,CKID;DJBH,DJBH"};

// The header query uses only left joins, so a header reads back even when CKID or YGID matches
// nothing.
inline const BillKind Requisition{
    "frmStockLl",
    "领料单",
    "Llzb",
    "Ll",
    " select Z.*, C.MC as aCKMC,Y.BMID,B.MC as aBMMC from ((LLZB Z left join CK C on Z.CKID = "
    "C.ID) left join YG Y on Z.YGID=Y.ID) left join BM B on Y.BMID=B.ID where Z.ID = %1",
    " select M.*,  H.BH as aBH, H.PM as aPM, H.DW as aDW , H.GG as aGG,H.HPHSFSID,TypeName  from "
    "(LL M left join HP H on M.HPID=H.ID) left join Pub_ItemType P on H.HPLBID=P.ItemType where "
    "ZBID = %1  order by M.HH",
    "LLZB",
    "LL",
    "ID,ZBID; RQ,RQ; CKID,CKID;DJBH,DJBH"};

class BillScenario
{
public:
    ServerFixture server;
    // Temporary home path for the client connection; QTemporaryDir removes it when the scenario is
    // destroyed.
    QTemporaryDir home;
    // Stays null until start has connected it; context and newBill dereference it.
    std::unique_ptr<TData> data;
    // Installed as the message service by start; tests queue answers into it and read back the
    // texts and captions shown.
    RecordingMessageService messages;
    TBillSettings settings;

    // Returns false, with the server's error as a warning, before anything is connected if the
    // server fails to start; otherwise success depends on the connection.
    bool start()
    {
        QString error;
        if (!server.start(&error)) {
            qWarning("%s", qPrintable(error));
            return false;
        }
        MessageService::install(&messages);
        data = connectedData(home.path(), server.port());
        settings.UserName = QStringLiteral("系统管理员");
        return data != nullptr;
    }

    // The bill window's view of a kind: its datasets, configuration and names.
    TBillContext context(const BillKind &kind) const
    {
        // Every kind shares the same required line field and the sequence field HH that addLine
        // numbers; only tables, object name and copy pairs differ.
        TBillContext bill;
        bill.Config.strZbTable = QString::fromLatin1(kind.headerTable);
        bill.Config.strMxDetailTables = QString::fromLatin1(kind.detailTable);
        bill.Config.FObjectName = QStringLiteral("test");
        bill.Config.strZbToMxFields = QString::fromLatin1(kind.copyPairs);
        bill.Config.strMxMustFields = QStringLiteral("ABH");
        bill.Config.strMxSequenceField = QStringLiteral("HH");
        // Normalise runs once, after every config field is set.
        bill.Config.Normalise();
        bill.WindowName = QString::fromLatin1(kind.windowName);
        bill.Caption = QString::fromUtf8(kind.caption);
        // The context holds the data module's datasets, so two contexts of one kind opened on the
        // same data module work on the same datasets.
        bill.Header = data->dataSet(QString::fromLatin1(kind.header));
        bill.Lines = data->dataSet(QString::fromLatin1(kind.lines));
        return bill;
    }

    // Opens the header set on the bill with this ID (none: empty) and its lines.
    void open(const BillKind &kind, const TBillContext &bill, qint64 id = 0)
    {
        // The query is swapped while the set is closed, then reopened. With id 0 the text ends in
        // "Z.ID = 0", which matches no bill, so the header opens empty and ready for Append.
        bill.Header->Close();
        bill.Header->SetCommandText(QString::fromUtf8(kind.headerQuery).arg(id));
        bill.Header->Open();
        // The lines use the same id as their ZBID, so they always follow the header that was just
        // opened.
        openLines(kind, bill, id);
    }
    void openLines(const BillKind &kind, const TBillContext &bill, qint64 id)
    {
        bill.Lines->Close();
        bill.Lines->SetCommandText(QString::fromUtf8(kind.linesQuery).arg(id));
        bill.Lines->Open();
    }

    // A new header as ZbOnNewRecord leaves it: numbers 0, the date, a number
    // drawn now or "新单".
    void newBill(const TBillContext &bill,
                 const QDate &date = QDate(2024, 3, 15),
                 bool gapFree = false)
    {
        // Needs an open header set. The loop zeroes only editable numeric data fields, leaving
        // lookup, calculated and read-only fields as they are.
        DataSet *h = bill.Header;
        h->Append();
        for (Field *field : h->Fields()) {
            if (field->Kind() == FieldKind::Data && isNumericDataType(field->DataType())
                && !field->ReadOnly())
                field->SetAsFloat(0);
        }
        h->FieldByName(QStringLiteral("RQ"))->SetAsDateTime(date.startOfDay(Qt::UTC));
        // With gapFree the number stays a placeholder and ID is not set here. Otherwise a number
        // is drawn now for the table's prefix and the date, passed as "2024-03-15" for the default
        // date, and ID is derived from that number.
        if (gapFree) {
            h->FieldByName(QStringLiteral("DJBH"))
                ->SetAsString(QString::fromUtf8(NewBillPlaceholder));
        } else {
            const QString number = NextBillNo(*data,
                                              BillPrefix(bill.Config.strZbTable),
                                              date.toString(QStringLiteral("yyyy-MM-dd")),
                                              data->GetTmpDataSet());
            h->FieldByName(QStringLiteral("DJBH"))->SetAsString(number);
            h->FieldByName(QStringLiteral("ID"))->SetValue(BillKeyFromNo(number));
        }
        // The operator name contains a single quote, so any statement built from it has to escape
        // it.
        h->FieldByName(QStringLiteral("CZY"))->SetAsString(QStringLiteral("O'Brien"));
        // FindField returns nothing for fields a kind lacks, so one helper serves every kind. A
        // transfer gets DCCID 1 and DRCID 2. A purchase gets supplier 1 and CGLX 2, for which the
        // header query takes YFJE rather than JE as YFJE1.
        for (const char *name : {"CKID", "DCCID"})
            if (Field *f = h->FindField(QString::fromLatin1(name)))
                f->SetAsInteger(1);
        if (Field *f = h->FindField(QStringLiteral("DRCID")))
            f->SetAsInteger(2);
        if (Field *f = h->FindField(QStringLiteral("GYSID")))
            f->SetAsInteger(1);
        if (Field *f = h->FindField(QStringLiteral("CGLX")))
            f->SetAsInteger(2);
    }

    // A line as item entry fills it; item 0 leaves the code empty (a blank line).
    void addLine(const TBillContext &bill, int item, double quantity, double price = 0)
    {
        // Needs an open lines set. Item 0 leaves code, HPID and name unset, so the line is blank.
        // NZK and NSL are set only where the kind has them.
        DataSet *l = bill.Lines;
        l->Append();
        l->FieldByName(QStringLiteral("HH"))->SetAsInteger(l->RecordCount() + 1);
        if (item > 0) {
            l->FieldByName(QStringLiteral("aBH"))->SetAsString(PadNumber(4, item));
            l->FieldByName(QStringLiteral("HPID"))->SetAsInteger(item);
            l->FieldByName(QStringLiteral("aPM"))->SetAsString(QStringLiteral("货品%1").arg(item));
        }
        l->FieldByName(QStringLiteral("SL"))->SetAsFloat(quantity);
        l->FieldByName(QStringLiteral("DJ"))->SetAsFloat(price);
        if (Field *f = l->FindField(QStringLiteral("NZK")))
            f->SetAsFloat(1);
        if (Field *f = l->FindField(QStringLiteral("NSL")))
            f->SetAsFloat(0);
        // Each line is posted before the next Append, so the following call starts a fresh record.
        l->Post();
    }

    static qint64 id(const TBillContext &bill)
    {
        // ID is read as a float and converted to qint64.
        return bill.Header->FieldByName(QStringLiteral("ID"))->AsFloat();
    }
    static QString number(const TBillContext &bill)
    {
        return bill.Header->FieldByName(QStringLiteral("DJBH"))->AsString();
    }

    QString sql(const QString &statement)
    {
        const ServerFixture::Run run = server.sql(statement);
        // A failed run yields "<error> " plus stderr rather than an empty string, so a failed
        // query never matches an expected empty result.
        return run.exitCode == 0 ? run.out.trimmed() : QStringLiteral("<error> ") + run.err;
    }
    // The rows of a query without its header line.
    QStringList rows(const QString &statement)
    {
        // Output rows are tab-separated, as the tests compare them. The first non-empty line is
        // the column header and is dropped, so output with no rows gives an empty list.
        QStringList lines = sql(statement).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
        if (!lines.isEmpty())
            lines.removeFirst();
        return lines;
    }
    QString value(const QString &statement)
    {
        const QStringList found = rows(statement);
        // Returns a null string when the query finds no row.
        return found.isEmpty() ? QString() : found.first();
    }

    // "qingsong-server check": its findings, empty when everything agrees.
    QString check()
    {
        // Runs the server's check command on the fixture's data directory for account 001. A
        // nonzero exit returns stdout and stderr together as the findings.
        const ServerFixture::Run run = ServerFixture::run({QStringLiteral("check"),
                                                           QStringLiteral("--data"),
                                                           server.dataDir(),
                                                           QStringLiteral("--account"),
                                                           QStringLiteral("001")});
        return run.exitCode == 0 ? QString() : run.out + run.err;
    }
};
