/*
 * Builds the SQL text that writes a bill's rows into the Inv_Itemlist stock ledger and removes
 * them again. PostStatements reads the bill number from the header's DJBH field and lets Posts
 * decide, by its first two letters, whether the bill posts at all. It then takes one branch per
 * prefix, and most branches join that kind's master table M to its line table D on M.ID=D.ZBID,
 * inserting one ledger row per line with Flag 1 or -1. Text from the bill enters the statements
 * only through Quoted or code, which double single quotes.
 */
#include "client/bills/BillPosting.h"

#include "client/bills/BillConfig.h"
#include "client/bills/BillLines.h"
#include "client/data/DataSet.h"
#include "common/WireValue.h"

namespace {

// Split into sixteen two-letter codes; "CP" is not in this list and Posts checks it on its own.
const QStringList postingPrefixes
    = QStringLiteral("CS,LL,LS,LW,TL,PD,CT,XS,XT,CJ,SJ,WJ,DB,QB,PS,ZZ").split(QLatin1Char(','));

// The two column-list heads of the insert statements.
const QString listA = QStringLiteral(
    " insert into Inv_Itemlist(RQ,BillType,Flag,DJBH,HPID,HH,NZK,NSL,SL,DJ,CBDJ,JE,"
    "CustVendID,CKID,F1,YGID)  select D.RQ,'");
// The shorter head without NZK, NSL, CustVendID and F1, for bill kinds whose lines carry only
// quantity, price, warehouse and employee.
const QString listB = QStringLiteral(
    " insert into Inv_Itemlist(RQ,BillType,Flag,DJBH,HPID,HH,SL,DJ,CBDJ,JE,CKID,YGID) select "
    "D.RQ,'");

// A field the header lacks gives an empty string rather than an error, so a header without DJBH
// makes Posts false and nothing is written.
QString headerText(const TBillContext &bill, const char *field)
{
    const Field *f = bill.Header->FindField(QString::fromLatin1(field));
    return f ? f->AsString() : QString();
}

// A code goes inside a quoted literal of the statement.
QString code(const QString &text)
{
    // Doubles quotes but adds none around the text, for pieces spliced into a literal that is
    // already open, such as the BillType after listA's trailing quote: O'Neil becomes O''Neil.
    return QString(text).replace(QLatin1Char('\''), QStringLiteral("''"));
}

} // namespace

namespace BillPosting {

// Example: ab'c becomes 'ab''c'.
QString Quoted(const QString &text)
{
    return QLatin1Char('\'') + code(text) + QLatin1Char('\'');
}

bool Posts(const QString &billNo)
{
    // Shorter numbers give fewer than two characters and fail the size check. Case is ignored, so
    // "xs0001" posts as XS.
    const QString prefix = billNo.left(2).toUpper();
    return prefix.size() == 2
           && (postingPrefixes.contains(prefix) || prefix == QLatin1String("CP"));
}

QStringList PostStatements(const TBillContext &bill)
{
    const QString billNo = headerText(bill, "DJBH");
    if (!Posts(billNo))
        return {};
    const QString prefix = billNo.left(2).toUpper();
    // Limits each statement to the lines of this one bill; every branch except QB appends it.
    const QString end = QStringLiteral(" where M.ID=D.ZBID   and M.DJBH=") + Quoted(billNo);
    // Aliases the tables M and D, as the column lists expect.
    auto tables = [](const char *header, const char *lines) {
        return QStringLiteral(" from %1 M,%2 D    ")
            .arg(QLatin1StringView(header), QLatin1StringView(lines));
    };
    // The prefix closes the BillType quote, then Flag 1 counts the lines as stock coming in.
    const QString inA = QStringLiteral("',1,M.DJBH,D.HPID,D.HH,D.NZK,D.NSL,D.SL,D.DJ,");

    if (prefix == u"CS")
        return {listA + prefix + inA + QStringLiteral("DJ,D.SL*D.DJ,M.GYSID,M.CKID,M.CGLX,YGID")
                + tables("CGSHZB", "CGSH") + end};
    if (prefix == u"CT")
        return {listA + prefix
                + QStringLiteral("',-1,M.DJBH,D.HPID,D.HH,D.NZK,D.NSL,D.SL,D.DJ,DJ,D.SL*D.DJ,"
                                 "M.GYSID,M.CKID,M.THLX,YGID")
                + tables("CGTHZB", "CGTH") + end};
    // Sales going out take the line's CBDJ as cost and KHID as counterpart, with Flag -1; PS and
    // XS differ only in their tables.
    const QString outSale = QStringLiteral(
        "',-1,M.DJBH,D.HPID,D.HH,D.NZK,D.NSL,D.SL,D.DJ,CBDJ,D.SL*D.DJ,M.KHID,M.CKID,M.XSLX,YGID");
    if (prefix == u"PS")
        return {listA + prefix + outSale + tables("LSKDZB", "LSKD") + end};
    if (prefix == u"XS")
        return {listA + prefix + outSale + tables("XSKDZB", "XSKD") + end};
    if (prefix == u"XT")
        return {listA + prefix
                + QStringLiteral("',1,M.DJBH,D.HPID,D.HH,D.NZK,D.NSL,D.SL,D.DJ,CBDJ,D.SL*D.DJ,"
                                 "M.KHID,M.CKID,M.THLX,YGID")
                + tables("XSTHZB", "XSTH") + end};
    // Three prefixes share the LLZB/LL tables and post their own prefix as BillType.
    if (prefix == u"LL" || prefix == u"LS" || prefix == u"LW")
        return {listB + prefix
                + QStringLiteral("',-1,M.DJBH,D.HPID,D.HH,D.SL,D.DJ,DJ,D.SL*D.DJ,M.CKID,YGID")
                + tables("LLZB", "LL") + end};
    if (prefix == u"TL")
        return {listB + prefix
                + QStringLiteral("',1,M.DJBH,D.HPID,D.HH,D.SL,D.DJ,DJ,D.SL*D.DJ,M.CKID,YGID")
                + tables("TLZB", "TL") + end};
    if (prefix == u"PD") {
        // A window captioned 盘点单 posts counted SL minus book KCSL: counted 8 and book 10 posts -2
        // under Flag 1. Any other caption posts SL as it stands.
        const QString q = bill.Caption == u"盘点单" ? QStringLiteral("D.SL-D.KCSL")
                                                    : QStringLiteral("D.SL");
        // BillType comes from the header here, not from the prefix, and the trailing condition
        // drops lines whose posted quantity is 0.
        return {listB + code(headerText(bill, "BillType"))
                + QStringLiteral("',1,M.DJBH,D.HPID,D.HH,") + q
                + QStringLiteral(",D.DJ,DJ,D.SL*D.DJ,M.CKID,0 ") + tables("KCPDZB", "KCPD") + end
                + QStringLiteral(" and (") + q + QStringLiteral(") <> 0")};
    }
    if (prefix == u"CJ" || prefix == u"SJ" || prefix == u"WJ" || prefix == u"CP") {
        // A product receipt is numbered "CP" and posts with the code its
        // BillType carries ("CJ" unless it names another receipt code).
        QString receiptCode = prefix;
        if (prefix == u"CP") {
            const QString kind = headerText(bill, "BillType").trimmed().toUpper();
            // Example: a BillType of " sj " trims and upper-cases to SJ and posts as SJ; an empty
            // or any other BillType posts as CJ.
            receiptCode = kind == u"SJ" || kind == u"WJ" ? kind : QStringLiteral("CJ");
        }
        return {listB + receiptCode
                + QStringLiteral("',1,M.DJBH,D.HPID,D.HH,D.SL,D.DJ,DJ,D.SL*D.DJ,M.CKID,0")
                + tables("CPJCZB", "CPJC") + end};
    }
    // A transfer sends two statements per bill: Flag 1 rows into the warehouse in M.DRCID, then
    // Flag -1 rows out of M.DCCID, both under the header's DBType.
    if (prefix == u"DB") {
        const QString kind = code(headerText(bill, "DBType"));
        return {listB + kind
                    + QStringLiteral("',1,M.DJBH,D.HPID,D.HH,D.SL,D.DJ,DJ,D.SL*D.DJ,M.DRCID,0")
                    + tables("CKDBZB", "CKDB") + end,
                listB + kind
                    + QStringLiteral("',-1,M.DJBH,D.HPID,D.HH,D.SL,D.DJ,DJ,D.SL*D.DJ,M.DCCID,0")
                    + tables("CKDBZB", "CKDB") + end};
    }
    // Flag is chosen per row from L.RKL through iif: 1 when it is set, -1 otherwise.
    if (prefix == u"QB")
        return {QStringLiteral(" insert into Inv_Itemlist(RQ,BillType,Flag,DJBH,HPID,HH,SL,DJ,"
                               "CBDJ,JE,CKID,YGID)  select D.RQ,'")
                + QStringLiteral("QB")
                + QStringLiteral("',iif(L.RKL,1, -1),M.DJBH,D.HPID,D.HH,D.SL,D.DJ,DJ,D.SL*D.DJ,"
                                 "M.CKID,0")
                + QStringLiteral(" from QTKCBDZB M,QTKCBD D, QTKCBDLX L ,")
                + QStringLiteral(" M inner join D on M.ID=D.ZBID, ")
                + QStringLiteral(" M inner join L on M.QTKCBDLXID = L.ID ")
                + QStringLiteral(" where M.DJBH=") + Quoted(billNo)};
    if (prefix == u"ZZ") {
        // Compared trimmed and upper-cased, but the error shows the raw BillType.
        const QString kind = headerText(bill, "BillType").trimmed().toUpper();
        // Only an assembly or a split says which way its items go.
        if (kind != u"HPZZ" && kind != u"HPCF")
            throw DataError(
                QStringLiteral("组装拆卸单 %1 的类型“%2”既不是组装(HPZZ)也不是拆卸(HPCF)，"
                               "不能记入库存")
                    .arg(billNo, headerText(bill, "BillType")));
        const QString s = kind == u"HPCF" ? QStringLiteral("-1") : QStringLiteral("1");
        return {QStringLiteral(" insert into Inv_Itemlist(RQ,BillType,Flag,DJBH,HPID,HH,SL,DJ,"
                               "CBDJ,JE,CKID,YGID) select RQ,BillType,1*")
                    + s + QStringLiteral(",DJBH,HPID,1,SL,DJ,DJ,SL*DJ,CKID,0")
                    + QStringLiteral(" from CKZZZB") + QStringLiteral(" where DJBH=")
                    + Quoted(billNo),
                QStringLiteral(" insert into Inv_Itemlist(RQ,BillType,Flag,DJBH,HPID,HH,SL,DJ,"
                               "CBDJ,JE,CKID,YGID) select D.RQ,BillType,-1*")
                    + s + QStringLiteral(",M.DJBH,D.HPID,D.HH,D.SL,D.DJ,D.DJ,D.SL*D.DJ,M.CKID,0")
                    + QStringLiteral(" from CKZZZB M,CKZZ D") + end};
    }
    // Every prefix that Posts accepts has a branch above, so none of them reaches this.
    return {};
}

QString UnpostStatement(const QString &billNo)
{
    // Deletes by DJBH alone, so both DB rows and both ZZ statements' rows go in one statement.
    return QStringLiteral(" Delete from Inv_Itemlist where DJBH=") + Quoted(billNo);
}

QStringList SourceLotStatements(const TBillContext &bill, int sign)
{
    QStringList statements;
    // Only LL bills qualify, matched case-insensitively; LS and LW bills give an empty list.
    if (!headerText(bill, "DJBH").startsWith(QLatin1String("LL"), Qt::CaseInsensitive))
        return statements;
    DataSet *lines = bill.Lines;
    const Field *method = lines->FindField(QStringLiteral("HPHSFSID"));
    const Field *quantity = lines->FindField(QStringLiteral("SL"));
    const Field *sourceNo = lines->FindField(QStringLiteral("SRCNO"));
    const Field *sourceLine = lines->FindField(QStringLiteral("SRCSEQ"));
    // If any of these four line columns is absent, no statement is produced.
    if (!method || !quantity || !sourceNo || !sourceLine)
        return statements;
    ForEachLine(lines, [&] {
        // A line that names no source lot has nothing to consume.
        if (method->AsInteger() != 2 || sourceNo->AsString().isEmpty() || sourceLine->IsNull())
            return;
        statements << QStringLiteral(" update inv_itemlist set RefSL=RefSL+")
                          + QString::number(sign) + QLatin1Char('*')
                          + WireValue::formatNumber(quantity->AsFloat())
                          + QStringLiteral(" where DJBH=") + Quoted(sourceNo->AsString())
                          + QStringLiteral(" and HH=") + QString::number(sourceLine->AsInteger());
    });
    return statements;
}

} // namespace BillPosting
