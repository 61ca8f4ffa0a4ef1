/*
 * Audits one account set's bills against its stock ledger, Inv_ItemList. checkBills first walks
 * every bill kind, reporting orphaned lines, empty item bills and repeated line numbers, and
 * indexes each bill number with its audit level. It then groups ledger rows by bill number. It
 * reports rows whose bill is gone or not fully audited, and compares each fully audited bill's
 * rows with those the expectedRows statements derive from its lines. Every query passes through
 * rows, which translates the Jet text for the store. runCheckCommand opens the account set, runs
 * the check and turns the findings into output and an exit status.
 */
#include "server/BillCheck.h"

#include "server/AccountStore.h"
#include "server/DataFolder.h"
#include "server/jet/JetError.h"
#include "server/jet/JetTranslator.h"
#include "server/store/Database.h"

#include <QDir>
#include <QFileInfo>
#include <QHash>
#include <QTextStream>
#include <algorithm>

namespace {

// A bill kind: its header and line tables and the prefix its numbers carry.
struct Kind
{
    // Header table, whose ID the line table's ZBID refers to.
    const char *header;
    // Line table, tied to its header by ZBID.
    const char *lines;
    // Only these kinds report a bill that has no line at all.
    bool itemLines; // lines are items (not settlements or categories)
};

// Order matters for duplicate bill numbers: the kind listed first keeps the number, and is named
// first in the finding.
constexpr Kind kinds[] = {
    {"CGSHZB", "CGSH", true},
    {"CGTHZB", "CGTH", true},
    {"CGDDZB", "CGDD", true},
    {"XSKDZB", "XSKD", true},
    {"XSTHZB", "XSTH", true},
    {"XSDDZB", "XSDD", true},
    {"LSKDZB", "LSKD", true},
    {"LLZB", "LL", true},
    {"TLZB", "TL", true},
    {"CPJCZB", "CPJC", true},
    {"KCPDZB", "KCPD", true},
    {"CKDBZB", "CKDB", true},
    {"QTKCBDZB", "QTKCBD", true},
    {"CKZZZB", "CKZZ", false},
    {"QTSRZB", "QTSR", false},
    {"FYKZZB", "FYKZ", false},
    {"XSSKZB", "XSSK", false},
    {"CGFKZB", "CGFK", false},
};

// What the audit of a bill posts, as rows (DJBH, code, flag, item, line,
// quantity, warehouse), one select per posting rule. ":levels" is the
// company's number of audit levels; only fully audited bills are read. The
// statements are Jet's, translated for the account set's store like a
// client's, so they mean the same on SQLite and on PostgreSQL; a bill's kind
// is told by its number's prefix ("like 'CS%'": letters without regard to
// case, as Jet compares them).
const char *const expectedRows[] = {
    // purchase receipt and return, sales, retail sales, requisitions, returns
    "select M.DJBH, 'CS', 1, D.HPID, D.HH, D.SL, M.CKID from CGSHZB M inner join CGSH D"
    " on M.ID=D.ZBID where M.uFlag>=:levels and M.DJBH like 'CS%'",
    "select M.DJBH, 'CT', -1, D.HPID, D.HH, D.SL, M.CKID from CGTHZB M inner join CGTH D"
    " on M.ID=D.ZBID where M.uFlag>=:levels and M.DJBH like 'CT%'",
    "select M.DJBH, 'PS', -1, D.HPID, D.HH, D.SL, M.CKID from LSKDZB M inner join LSKD D"
    " on M.ID=D.ZBID where M.uFlag>=:levels and M.DJBH like 'PS%'",
    "select M.DJBH, 'XS', -1, D.HPID, D.HH, D.SL, M.CKID from XSKDZB M inner join XSKD D"
    " on M.ID=D.ZBID where M.uFlag>=:levels and M.DJBH like 'XS%'",
    "select M.DJBH, 'XT', 1, D.HPID, D.HH, D.SL, M.CKID from XSTHZB M inner join XSTH D"
    " on M.ID=D.ZBID where M.uFlag>=:levels and M.DJBH like 'XT%'",
    "select M.DJBH, iif(M.DJBH like 'LS%', 'LS', iif(M.DJBH like 'LW%', 'LW', 'LL')), -1,"
    " D.HPID, D.HH, D.SL, M.CKID from LLZB M inner join LL D on M.ID=D.ZBID"
    " where M.uFlag>=:levels and (M.DJBH like 'LL%' or M.DJBH like 'LS%' or M.DJBH like 'LW%')",
    "select M.DJBH, 'TL', 1, D.HPID, D.HH, D.SL, M.CKID from TLZB M inner join TL D"
    " on M.ID=D.ZBID where M.uFlag>=:levels and M.DJBH like 'TL%'",
    // stock counts post counted minus book quantity, adjustments the quantity
    "select M.DJBH, M.BillType, 1, D.HPID, D.HH, iif(M.BillType='KCPD', D.SL-D.KCSL, D.SL),"
    " M.CKID from KCPDZB M inner join KCPD D on M.ID=D.ZBID where M.uFlag>=:levels"
    " and M.DJBH like 'PD%' and Nz(M.BZ,'')<>'期初导入'"
    " and iif(M.BillType='KCPD', D.SL-D.KCSL, D.SL)<>0",
    // product receipts
    "select M.DJBH, iif(M.DJBH like 'CJ%', 'CJ', iif(M.DJBH like 'SJ%', 'SJ',"
    " iif(M.DJBH like 'WJ%', 'WJ', iif(M.BillType in ('SJ','WJ'), M.BillType, 'CJ')))), 1,"
    " D.HPID, D.HH, D.SL, M.CKID from CPJCZB M inner join CPJC D on M.ID=D.ZBID"
    " where M.uFlag>=:levels and (M.DJBH like 'CJ%' or M.DJBH like 'SJ%'"
    " or M.DJBH like 'WJ%' or M.DJBH like 'CP%')",
    // transfers: into the destination, out of the source
    "select M.DJBH, M.DBTYPE, 1, D.HPID, D.HH, D.SL, M.DRCID from CKDBZB M inner join CKDB D"
    " on M.ID=D.ZBID where M.uFlag>=:levels and M.DJBH like 'DB%'",
    "select M.DJBH, M.DBTYPE, -1, D.HPID, D.HH, D.SL, M.DCCID from CKDBZB M inner join CKDB D"
    " on M.ID=D.ZBID where M.uFlag>=:levels and M.DJBH like 'DB%'",
    // other stock changes, by the change type's in-flag
    "select M.DJBH, 'QB', iif(L.RKL<>0, 1, -1), D.HPID, D.HH, D.SL, M.CKID"
    " from (QTKCBDZB M inner join QTKCBD D on M.ID=D.ZBID)"
    " inner join QTKCBDLX L on M.QTKCBDLXID=L.ID"
    " where M.uFlag>=:levels and M.DJBH like 'QB%'",
    // assemblies and splits: the assembled item, then its parts
    "select DJBH, BillType, iif(BillType='HPCF', -1, 1), HPID, 1, SL, CKID"
    " from CKZZZB where uFlag>=:levels and DJBH like 'ZZ%'",
    "select M.DJBH, M.BillType, iif(M.BillType='HPCF', 1, -1), D.HPID,"
    " D.HH, D.SL, M.CKID from CKZZZB M inner join CKZZ D on M.ID=D.ZBID"
    " where M.uFlag>=:levels and M.DJBH like 'ZZ%'",
};

// Renders a value for comparison and for messages. A null gives "NULL". Doubles and 64-bit
// integers go through double with 12 significant digits, so a quantity stored as 5 and one stored
// as 5.0 both give "5" and compare equal.
QString text(const QVariant &value)
{
    if (!value.isValid() || value.isNull())
        return QStringLiteral("NULL");
    if (value.typeId() == QMetaType::Double || value.typeId() == QMetaType::LongLong)
        return QString::number(value.toDouble(), 'g', 12);
    return value.toString();
}

// The rows of a Jet statement, translated for the store.
QVector<QVariantList> rows(Database &db, const QString &sql)
{
    // Translation errors are rethrown as ServerError with the offending statement on a second
    // line. All rows are read into memory before returning.
    QVector<QVariantList> result;
    std::shared_ptr<const Jet::Translation> translation;
    try {
        translation = Jet::Translator(db).translate(sql);
    } catch (const JetError &error) {
        throw ServerError(QStringLiteral("%1\n%2").arg(error.message(), sql));
    }
    auto cursor = db.query(translation->sql);
    // The column count is read once from the cursor and used for every row.
    const int columns = int(cursor->columns().size());
    while (cursor->next()) {
        QVariantList row;
        for (int i = 0; i < columns; ++i)
            row << cursor->value(i);
        result << row;
    }
    return result;
}

// Takes the first CompanyInfo row and uses 1 when there is none. The result is clamped to 1..10,
// so a null or 0 becomes 1 and 15 becomes 10.
int auditLevels(Database &db)
{
    const auto found = rows(db, QStringLiteral("select fAuditNum from CompanyInfo"));
    const int levels = found.isEmpty() ? 1 : found.first().value(0).toInt();
    return std::clamp(levels, 1, 10);
}

// A ledger row as the comparison sees it (code without regard to case).
QString ledgerRow(const QVariantList &row)
{
    // Leaves out column 0, the bill number, because rows are grouped by it. Ledger and expected
    // rows pass through here alike, so they compare as plain strings. For example,
    // ("XS1","xs",-1,12,1,3.0,2) gives "XS -1 货品12 行1 数量3 仓库2".
    return QStringLiteral("%1 %2 货品%3 行%4 数量%5 仓库%6")
        .arg(text(row.value(1)).toUpper(),
             text(row.value(2)),
             text(row.value(3)),
             text(row.value(4)),
             text(row.value(5)),
             text(row.value(6)));
}

} // namespace

// Each step issues its own queries and appends findings. Nothing in the database is changed.
QStringList checkBills(Database &db)
{
    QStringList findings;
    const int levels = auditLevels(db);

    // Every bill by its number: its table and level.
    struct Bill
    {
        // Header table the number was first found in.
        QString table;
        // The bill's uFlag, compared against the company's audit levels.
        int level = 0;
        bool opening = false; // opening stock booked by an item import, at level 1
    };
    // Keyed by the upper-cased bill number, so numbers differing only in case count as one.
    QHash<QString, Bill> bills;
    for (const Kind &kind : kinds) {
        const QString header = QString::fromLatin1(kind.header);
        const QString lines = QString::fromLatin1(kind.lines);
        // Lines whose ZBID matches no header ID, one finding per missing header with its line
        // count.
        for (const QVariantList &row :
             rows(db,
                  QStringLiteral(
                      "select ZBID, count(*) from %1 where ZBID not in (select ID from %2)"
                      " group by ZBID order by ZBID")
                      .arg(lines, header)))
            findings << QStringLiteral("%1：%2 行明细的主表（ID=%3）不存在")
                            .arg(lines, text(row.value(1)), text(row.value(0)));
        // The "is not null" filter matters. If the subquery yielded a NULL, NOT IN would never be
        // true, and no empty bill would be found.
        if (kind.itemLines) {
            for (const QVariantList &row :
                 rows(db,
                      QStringLiteral("select DJBH, ID from %1 where ID not in (select ZBID from %2"
                                     " where ZBID is not null) order by DJBH")
                          .arg(header, lines)))
                findings << QStringLiteral("%1：单据 %2（ID=%3）没有明细")
                                .arg(header, text(row.value(0)), text(row.value(1)));
        }
        // Counts each (bill number, line number) pair across the joined lines; any count above 1
        // is reported.
        for (const QVariantList &row :
             rows(db,
                  QStringLiteral("select M.DJBH, D.HH, count(*) from %1 D inner join %2 M"
                                 " on M.ID=D.ZBID"
                                 " group by M.DJBH, D.HH having count(*)>1 order by M.DJBH, D.HH")
                      .arg(lines, header)))
            findings << QStringLiteral("%1：单据 %2 的行号 %3 出现 %4 次")
                            .arg(lines, text(row.value(0)), text(row.value(1)), text(row.value(2)));
        // Bills with an empty number are skipped: they are neither indexed nor checked for
        // duplicates. For a repeated number the first bill stays in the index and later ones are
        // only reported.
        for (const QVariantList &row :
             rows(db, QStringLiteral("select DJBH, uFlag, Nz(BZ,'') from %1").arg(header))) {
            const QString number = row.value(0).toString().toUpper();
            if (number.isEmpty())
                continue;
            if (bills.contains(number)) {
                findings << QStringLiteral("单号 %1 重复：%2 与 %3")
                                .arg(number, bills.value(number).table, header);
                continue;
            }
            // The opening flag is set only for a stock count whose BZ marks it as an opening-stock
            // import.
            bills.insert(number,
                         {header,
                          row.value(1).toInt(),
                          header == u"KCPDZB" && row.value(2).toString() == u"期初导入"});
        }
    }

    // Ledger rows whose bill is gone or not fully audited.
    QHash<QString, QStringList> posted; // by bill number
    // Groups ledger rows by upper-cased bill number. The order here does not affect the
    // comparison, which sorts the rows later.
    for (const QVariantList &row :
         rows(db,
              QStringLiteral("select DJBH, BillType, Flag, HPID, HH, SL, CKID from Inv_ItemList"
                             " order by DJBH, ID"))) {
        const QString number = row.value(0).toString().toUpper();
        posted[number] << ledgerRow(row);
    }
    // Sorted because QHash iteration order is unspecified; this keeps findings in a stable order.
    QStringList numbers = posted.keys();
    std::sort(numbers.begin(), numbers.end());
    for (const QString &number : std::as_const(numbers)) {
        const auto bill = bills.constFind(number);
        // With 2 audit levels, a level-1 bill holding 3 ledger rows is reported. The same bill
        // marked as opening stock is not, since it is booked at level 1.
        if (bill == bills.cend())
            findings << QStringLiteral("库存帐：单据 %1 已不存在，还有 %2 行库存记录")
                            .arg(number)
                            .arg(posted.value(number).size());
        else if (bill->level < levels && !(bill->opening && bill->level >= 1))
            findings << QStringLiteral("库存帐：单据 %1 审核级别 %2 未到 %3 级，却有 %4 行库存记录")
                            .arg(number)
                            .arg(bill->level)
                            .arg(levels)
                            .arg(posted.value(number).size());
    }

    // Fully audited bills: their rows as their lines post them.
    QHash<QString, QStringList> expected;
    // ":levels" is replaced by the number in the text, for example "uFlag>=2", before the
    // statement is translated.
    for (const char *sql : expectedRows) {
        for (const QVariantList &row :
             rows(db,
                  QString::fromUtf8(sql).replace(QStringLiteral(":levels"),
                                                 QString::number(levels))))
            expected[row.value(0).toString().toUpper()] << ledgerRow(row);
    }
    // Starts from every bill some rule posts rows for; a bill that should post but has no ledger
    // rows then shows as "want n, have 0".
    QStringList audited = expected.keys();
    for (auto it = bills.cbegin(); it != bills.cend(); ++it) {
        if (it->level >= levels && !it->opening && !expected.contains(it.key())
            && posted.contains(it.key()))
            audited << it.key(); // posts nothing, yet has rows: found by the comparison below
    }
    // Sorted so that findings come out in bill-number order.
    std::sort(audited.begin(), audited.end());
    // Both lists are sorted copies, so rows compare as multisets: the same rows in another order
    // match, while a missing, extra or altered row does not.
    for (const QString &number : std::as_const(audited)) {
        QStringList want = expected.value(number);
        QStringList have = posted.value(number);
        std::sort(want.begin(), want.end());
        std::sort(have.begin(), have.end());
        if (want != have)
            findings << QStringLiteral(
                            "库存帐：已审核单据 %1 应有 %2 行库存记录，实有 %3 行，内容不符")
                            .arg(number)
                            .arg(want.size())
                            .arg(have.size());
    }
    return findings;
}

// Exit status 2 when the number is invalid, or when neither the SQLite file nor a store descriptor
// exists. It is also 2 when opening or checking throws, 1 when there are findings and 0 when there
// are none.
int runCheckCommand(const DataFolder &folder,
                    const QString &accountNo,
                    QTextStream &out,
                    QTextStream &err)
{
    if (!DataFolder::isValidAccountNo(accountNo)
        || (!QFileInfo::exists(folder.accountPath(accountNo))
            && !QFileInfo::exists(
                QDir(folder.accountFolder(accountNo))
                    .filePath(QString::fromLatin1(AccountStore::DescriptorFile))))) {
        err << QStringLiteral("帐套 %1 不存在或无法打开").arg(accountNo) << Qt::endl;
        return 2;
    }
    QStringList findings;
    try {
        // The database is released at the end of the try block, before anything is printed.
        const std::unique_ptr<Database> db = AccountStore::open(folder, accountNo);
        findings = checkBills(*db);
    } catch (const ServerError &error) {
        err << QStringLiteral("帐套 %1 无法检查：%2").arg(accountNo, error.message()) << Qt::endl;
        return 2;
    }
    for (const QString &finding : std::as_const(findings))
        out << finding << '\n';
    if (findings.isEmpty())
        out << QStringLiteral("帐套 %1 的单据与库存帐一致").arg(accountNo) << '\n';
    out.flush();
    return findings.isEmpty() ? 0 : 1;
}
