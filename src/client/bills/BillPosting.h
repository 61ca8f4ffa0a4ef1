#pragma once

#include <QString>
#include <QStringList>

class DataSet;
struct TBillContext;

// The stock ledger rows a bill writes when it reaches its last audit level,
// and the statements that take them away again. The rules go by the first
// two letters of the bill number, never by the window.
namespace BillPosting {

// Whether a bill with this number writes ledger rows. Besides the posting
// prefixes "CS,LL,LS,LW,TL,PD,CT,XS,XT,CJ,SJ,WJ,DB,QB,PS,ZZ", product
// receipts ("CP") post too, with the product-receipt code their BillType
// carries, so that goods received from production are in stock.
bool Posts(const QString &billNo);

// The insert statements of the bill on the header's current row, in the
// order they are sent; empty when the number does not post. The caption
// decides how a stock count posts ("盘点单": counted minus book quantity).
// An assembly bill of neither kind "HPZZ" nor "HPCF" is a DataError.
QStringList PostStatements(const TBillContext &bill);

// Takes every ledger row of the bill away.
QString UnpostStatement(const QString &billNo);

// Requisitions ("LL") record how much of each source receipt lot they
// consumed: sign 1 at the last audit, -1 when that audit is undone. One
// statement per line costed first in, first out that names its source lot.
QStringList SourceLotStatements(const TBillContext &bill, int sign);

// A text as a Jet string literal, quotes doubled.
QString Quoted(const QString &text);

} // namespace BillPosting
