#pragma once

// Bills for the report tests, made as the bill windows make them: the shared
// header and line datasets opened with their kind's queries, a new bill with
// its values and lines, then the real save (BillSave) and as many audits
// (BillAudit) as asked, so the ledger rows are the posting's own.
#include "ClientFixture.h"
#include "ServerFixture.h"
#include "client/bills/BillAudit.h"
#include "client/bills/BillConfig.h"
#include "client/bills/BillSave.h"
#include "client/bills/BillSettings.h"
#include "client/data/BillNumbers.h"
#include "client/data/DataModule.h"
#include "client/data/MessageService.h"

#include <QDate>
#include <QDateTime>
#include <QTemporaryDir>
#include <QVariantMap>
#include <QVector>
#include <memory>

struct ReportBillKind
{
    const char *windowName;
    const char *headerSet, *linesSet;
    const char *headerTable, *linesTable;
    const char *headerQuery; // followed by the bill's ID
    const char *linesQuery;  // followed by the header ID, then " order by M.HH"
    const char *copyPairs;
};

inline const ReportBillKind PurchaseReceiptBill{
    "frmPurIn",
    "Cgshzb",
    "Cgsh",
    "CGSHZB",
    "CGSH",
    "select Z.*, iif(CGLX=1, JE, YFJE) as YFJE1, JE - YFJE1 as MFJE, switch(CGLX=1,'现款', "
    "CGLX=2,'挂帐') as aCGLX, switch(FPLX=1,'收据', FPLX=2,'普通发票', FPLX=3,'增值税发票') as "
    "aFPLX, K.BH as aGYSBH, K.MC as aGYSMC, C.MC as aCKMC, S.MC as aSFKFSMC, H.MC as aZHMC from "
    "CGSHZB Z,GYS K,CK C, SFKFS S, ZH H, Z inner join K on Z.GYSID = K.ID, Z inner join C on "
    "Z.CKID = C.ID, Z left join S on Z.SFKFSID = S.ID, Z left join H on Z.ZHID = H.ID where "
    "Z.ID = ",
    " select M.*,  H.BH as aBH, H.PM as aPM, H.DW as aDW, H.GG as aGG,H.HPHSFSID,TypeName  from "
    "(CGSH M left join HP H on M.HPID=H.ID) left join Pub_ItemType P on H.HPLBID=P.ItemType  "
    "where ZBID = ",
    "ID,ZBID; RQ,RQ; CKID,CKID;DJBH,DJBH"};

inline const ReportBillKind SalesDeliveryBill{
    "frmSalOunt",
    "Xskdzb",
    "Xskd",
    "XSKDZB",
    "XSKD",
    "select Z.*, iif(XSLX=1, JE, YSJE) as YSJE1, JE - YSJE1 as MSJE, switch(XSLX=1,'现款', "
    "XSLX=2,'挂帐') as aXSLX, switch(FPLX=1,'收据', FPLX=2,'普通发票',FPLX=3,'增值税发票') as "
    "aFPLX, K.BH as aKHBH, K.MC as aKHMC, K.PriceLevel,C.MC as aCKMC, S.MC as aSFKFSMC, H.MC as "
    "aZHMC from XSKDZB Z,KH K,CK C, SFKFS S, ZH H, Z inner join K on Z.KHID = K.ID, Z inner join "
    "C on Z.CKID = C.ID, Z left join S on Z.SFKFSID = S.ID, Z left join H on Z.ZHID = H.ID where "
    "Z.ID = ",
    "select M.*, H.BH as aBH, H.PM as aPM, H.DW as aDW , H.GG as aGG,H.HPHSFSID from XSKD M left "
    "join HP H on M.HPID=H.ID where ZBID = ",
    "ID,ZBID; RQ,RQ; CKID,CKID;DJBH,DJBH"};

inline const ReportBillKind ExpenseBill{
    "frmFykz",
    "Fykzzb",
    "Fykz",
    "FYKZZB",
    "FYKZ",
    " select Z.*, S.MC as aSFKFSMC, H.MC as aZHMC,G.MC AS aGYSMC from ((FYKZZB Z left join SFKFS S "
    "on Z.SFKFSID = S.ID) left join ZH H on Z.ZHID = H.ID) left join GYS G on Z.GYSID=G.ID where "
    "Z.ID = ",
    "select M.*, L.BH as aBH, L.MC as aMC from FYKZ M, SRZCLB L, M inner join L on "
    "M.SRZCLBID=L.ID where ZBID = ",
    "ID,ZBID; RQ,RQ"};

inline const ReportBillKind OtherIncomeBill{
    "frmQtsr",
    "Qtsrzb",
    "Qtsr",
    "QTSRZB",
    "QTSR",
    " select Z.*, S.MC as aSFKFSMC, H.MC as aZHMC,KH.MC as aKHMC from ((QTSRZB Z left join  SFKFS "
    "S on Z.SFKFSID = S.ID) left join ZH H on Z.ZHID = H.ID) left join KH KH on Z.KHID=KH.ID where "
    "Z.ID = ",
    "select M.*, L.BH as aBH, L.MC as aMC from QTSR M, SRZCLB L, M inner join L on "
    "M.SRZCLBID=L.ID where ZBID = ",
    "ID,ZBID; RQ,RQ"};

inline const ReportBillKind RetailBill{
    "frmLsOut",
    "Lskdzb",
    "Lskd",
    "LSKDZB",
    "LSKD",
    " select Z.*,V.VIPName,K.BH as aKHBH, K.MC as aKHMC,C.MC as aCKMC,PriceLevel  from LSKDZB "
    "Z,KH K,CK C,VIP V, Z left join K on Z.KHID = K.ID,  Z left join V on Z.VIPID=V.ID,  Z left "
    "outer join C on Z.CKID = C.ID  where Z.ID=",
    " select M.*,  H.BH as aBH, H.PM as aPM, H.DW as aDW , H.GG as aGG  from LSKD M, HP H, M "
    "inner join H on M.HPID=H.ID  where ZBID = ",
    "ID,ZBID; RQ,RQ; CKID,CKID;DJBH,DJBH"};

class ReportBills
{
public:
    ServerFixture server;
    QTemporaryDir home;
    std::unique_ptr<TData> data;
    RecordingMessageService messages;
    TBillSettings settings;

    // A server with the demo account set and a client logged in to it.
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

    // The company's number of audit levels, on the server and for the audits here.
    bool setAuditLevels(int levels)
    {
        settings.AuditLevels = levels;
        return data->ExecSQL(QStringLiteral("update CompanyInfo set fAuditNum = %1").arg(levels));
    }

    TBillContext context(const ReportBillKind &kind) const
    {
        TBillContext bill;
        bill.Config.strZbTable = QString::fromLatin1(kind.headerTable);
        bill.Config.strMxDetailTables = QString::fromLatin1(kind.linesTable);
        bill.Config.FObjectName = QStringLiteral("test");
        bill.Config.strZbToMxFields = QString::fromLatin1(kind.copyPairs);
        bill.Config.strMxMustFields = QStringLiteral("ABH");
        bill.Config.strMxSequenceField = QStringLiteral("HH");
        bill.Config.Normalise();
        bill.WindowName = QString::fromLatin1(kind.windowName);
        bill.Header = data->dataSet(QString::fromLatin1(kind.headerSet));
        bill.Lines = data->dataSet(QString::fromLatin1(kind.linesSet));
        return bill;
    }

    // A bill dated date with the header values and the lines given (each a
    // field → value map; "aBH" is filled from HPID or SRZCLBID), saved and
    // audited audits times. Its ID, or 0 when the save or an audit failed.
    qint64 post(const ReportBillKind &kind,
                QDate date,
                const QVariantMap &headerValues,
                const QVector<QVariantMap> &lineValues,
                int audits)
    {
        const TBillContext bill = context(kind);
        DataSet *h = bill.Header;
        DataSet *l = bill.Lines;
        h->Close();
        h->SetCommandText(QString::fromUtf8(kind.headerQuery) + QStringLiteral("0"));
        h->Open();
        l->Close();
        l->SetCommandText(QString::fromUtf8(kind.linesQuery) + QStringLiteral("0 order by M.HH"));
        l->Open();
        h->Append();
        for (Field *field : h->Fields()) {
            if (field->Kind() == FieldKind::Data && isNumericDataType(field->DataType())
                && !field->ReadOnly())
                field->SetAsFloat(0);
        }
        h->FieldByName(QStringLiteral("RQ"))->SetAsDateTime(date.startOfDay(Qt::UTC));
        // A retail sale takes its ID from the "LS" counter and its number from "PS".
        const bool retail = bill.WindowName == QLatin1String("frmLsOut");
        const QString month = date.toString(QStringLiteral("yyyy-MM-dd"));
        const QString number = NextBillNo(*data,
                                          retail ? QStringLiteral("PS")
                                                 : BillPrefix(bill.Config.strZbTable),
                                          month,
                                          data->GetTmpDataSet());
        h->FieldByName(QStringLiteral("DJBH"))->SetAsString(number);
        h->FieldByName(QStringLiteral("ID"))
            ->SetValue(BillKeyFromNo(
                retail ? NextBillNo(*data, QStringLiteral("LS"), month, data->GetTmpDataSet())
                       : number));
        for (auto it = headerValues.cbegin(); it != headerValues.cend(); ++it)
            h->FieldByName(it.key())->SetValue(it.value());
        h->Post();
        for (const QVariantMap &values : lineValues) {
            l->Append();
            l->FieldByName(QStringLiteral("HH"))->SetAsInteger(l->RecordCount() + 1);
            for (const char *name : {"NZK", "NSL"}) {
                if (Field *f = l->FindField(QString::fromLatin1(name)))
                    f->SetAsFloat(QString::fromLatin1(name) == QLatin1String("NZK") ? 1 : 0);
            }
            for (auto it = values.cbegin(); it != values.cend(); ++it)
                l->FieldByName(it.key())->SetValue(it.value());
            const QVariant key = values.value(QStringLiteral("HPID"),
                                              values.value(QStringLiteral("SRZCLBID")));
            l->FieldByName(QStringLiteral("aBH"))->SetAsString(key.toString());
            l->Post();
        }
        if (BillSave(*data, bill, settings, messages).Execute() != BillOutcome::Done) {
            qWarning("%s", qPrintable(messages.texts().join(QLatin1Char('\n'))));
            return 0;
        }
        for (int i = 0; i < audits; ++i) {
            if (BillAudit(*data, bill, settings, messages).Audit(false) != BillOutcome::Done)
                return 0;
        }
        return h->FieldByName(QStringLiteral("ID"))->AsFloat();
    }

    // A purchase receipt from supplier 1 into warehouse 1 of one line.
    qint64 receipt(QDate date,
                   int item,
                   double quantity,
                   double price,
                   int audits = 1,
                   const QVariantMap &extra = {})
    {
        QVariantMap header{{QStringLiteral("GYSID"), 1},
                           {QStringLiteral("CKID"), 1},
                           {QStringLiteral("CGLX"), 2}};
        header.insert(extra);
        return post(PurchaseReceiptBill,
                    date,
                    header,
                    {{{QStringLiteral("HPID"), item},
                      {QStringLiteral("SL"), quantity},
                      {QStringLiteral("DJ"), price}}},
                    audits);
    }

    // A sales delivery to customer 1 (unless extra says otherwise) of one line.
    qint64 delivery(QDate date, const QVariantMap &line, const QVariantMap &extra = {})
    {
        QVariantMap header{{QStringLiteral("KHID"), 1},
                           {QStringLiteral("CKID"), 1},
                           {QStringLiteral("XSLX"), 2}};
        header.insert(extra);
        return post(SalesDeliveryBill, date, header, {line}, 1);
    }

    // A retail sale of one line to a member, audited audits times; the till
    // stamps it with its time of day.
    qint64 retail(QDate date, int member, const QVariantMap &line, int audits)
    {
        return post(RetailBill,
                    date,
                    {{QStringLiteral("VIPID"), member},
                     {QStringLiteral("CKID"), 1},
                     {QStringLiteral("RQ"), QDateTime(date, QTime(18, 30), Qt::UTC)}},
                    {line},
                    audits);
    }

    // The bills of the report tests, each year a story of its own, with one
    // audit level:
    // 2024  item 0001 at purchase price 3: 10 received in January, 5 at 2.20
    //       in February and 4 issued at cost 2 in it; in March 2 of item 0005
    //       to customer 2 at 10 less 10 %, cost 6.
    // 2020  on 6 May an expense of 30 (办公费, account 1) and an income of 50
    //       (利息收入, account 2).
    // 2019  on 4 April a delivery and a member's retail sale of item 0003; on
    //       9 September retail sales (not audited) of item 0004 to the walk-in
    //       record and to member 2.
    // 2018  items 0011 to 0013 with minimum 10 and maximum 100 get 5, 120, 50.
    // 2017  account 1 pays 7 for a receipt on 5 July and moves 5 to account 2
    //       on the 15th; account 2 receives 20 for a delivery on the 20th.
    bool postScenario()
    {
        const auto line = [](int item, double quantity, double price) {
            return QVariantMap{{QStringLiteral("HPID"), item},
                               {QStringLiteral("SL"), quantity},
                               {QStringLiteral("DJ"), price}};
        };
        auto issue = line(1, 4, 5);
        issue.insert(QStringLiteral("CBDJ"), 2);
        auto sale = line(5, 2, 10);
        sale.insert(
            {{QStringLiteral("NZK"), 0.9}, {QStringLiteral("NSL"), 0}, {QStringLiteral("CBDJ"), 6}});
        auto memberSale = line(4, 2, 12);
        memberSale.insert(QStringLiteral("NZK"), 0.5);
        auto transferred = line(2, 2, 10);
        transferred.insert(QStringLiteral("CBDJ"), 6);
        const QVariantMap paidFromCash{{QStringLiteral("XFJE"), 7},
                                       {QStringLiteral("ZHID"), 1},
                                       {QStringLiteral("SFKFSID"), 1}};
        const QVariantMap intoBank{{QStringLiteral("XSJE"), 20},
                                   {QStringLiteral("ZHID"), 2},
                                   {QStringLiteral("SFKFSID"), 2}};
        return setAuditLevels(1)
               && data->ExecSQL(QStringLiteral("update HP set JJ = 3 where ID = 1"))
               && receipt(QDate(2024, 1, 10), 1, 10, 3) && receipt(QDate(2024, 2, 5), 1, 5, 2.2)
               && delivery(QDate(2024, 2, 20), issue)
               && delivery(QDate(2024, 3, 12), sale, {{QStringLiteral("KHID"), 2}})
               && post(ExpenseBill,
                       QDate(2020, 5, 6),
                       {{QStringLiteral("GYSID"), 1},
                        {QStringLiteral("ZHID"), 1},
                        {QStringLiteral("SFKFSID"), 1},
                        {QStringLiteral("JSR"), QStringLiteral("王芳")}},
                       {{{QStringLiteral("SRZCLBID"), 3},
                         {QStringLiteral("JE"), 30},
                         {QStringLiteral("ZY"), QStringLiteral("纸")}}},
                       1)
               && post(OtherIncomeBill,
                       QDate(2020, 5, 6),
                       {{QStringLiteral("KHID"), 1},
                        {QStringLiteral("ZHID"), 2},
                        {QStringLiteral("SFKFSID"), 2}},
                       {{{QStringLiteral("SRZCLBID"), 1}, {QStringLiteral("JE"), 50}}},
                       1)
               && delivery(QDate(2019, 4, 4), line(3, 1, 4))
               && retail(QDate(2019, 4, 4), 2, line(3, 1, 4), 1)
               && retail(QDate(2019, 9, 9), 1, memberSale, 0)
               && retail(QDate(2019, 9, 9), 2, memberSale, 0)
               && data->ExecSQL(
                   QStringLiteral("update HP set SX = 10, XX = 100 where ID in (11, 12, 13)"))
               && receipt(QDate(2018, 1, 1), 11, 5, 1) && receipt(QDate(2018, 1, 1), 12, 120, 1)
               && receipt(QDate(2018, 1, 1), 13, 50, 1)
               && receipt(QDate(2017, 7, 5), 2, 1, 7, 1, paidFromCash)
               && data->ExecSQL(
                   QStringLiteral("insert into YHCKQK (ID, RQ, ZCZHID, ZRZHID, JE, BZ) values (1, "
                                  "#2017-07-15#, 1, 2, 5, 'O''Brien')"))
               && delivery(QDate(2017, 7, 20), transferred, intoBank);
    }
};
