#pragma once

#include <QDate>
#include <QString>

// What the reference dialog reads: which source bills a bill kind copies
// lines from, and the statements for the source bills still open and their
// open lines. Offered are the source bills at the company's last audit level
// (their stock is posted) whose lines are not yet all referenced by saved
// lines of the target table.
namespace ReferQuery {

// A bill kind's sources.
struct Setup
{
    QString SourceHeader; // "CGDDZB"
    QString SourceDetail; // "CGDD"
    QString TargetDetail; // "CGSH"
    QString Mode;         // "引用采购订单" for the order dialogs, empty otherwise
    QString PartnerField; // "GYSID", "KHID", or empty: no partner filter
};

// The sources of a bill window ("frmPurIn", "frmSalOunt", "frmPurOut",
// "frmSalIn", "frmStockTl"); false for a kind that references nothing.
bool SetupFor(const QString &windowName, Setup *setup);

// The dialog's caption by its source header table ("CGSHZB" "引用采购入库单"…);
// empty for a table of no known source.
QString CaptionFor(const QString &sourceHeader);

// The filter: " and KHID in (1,2)" / " and GYSID in (3)" for a partner list
// (idList as the multi-select gives it), then the date range.
QString PartnerFilter(const QString &partnerField, const QString &idList);
QString DateFilter(QDate from, QDate to);

// The open source bills of the filter at audit level auditLevel (the
// company's number of levels); jsrColumn is "M.YWY as JSR" in the order
// dialogs, "M.JSR" otherwise.
QString HeaderStatement(const Setup &setup,
                        const QString &filter,
                        int auditLevel,
                        const QString &jsrColumn);

// The open lines of the listed bills; ids joined by "," ("0000" for none).
QString LineStatement(const Setup &setup, const QString &ids);

// The quantity of a source line still to be referenced.
double OpenQuantity(double quantity, double referenced);

// Empty when typed may be referenced from a line with open quantity open:
// more than 0 and not more than open; otherwise the message for the user.
QString CheckQuantity(double typed, double open);

} // namespace ReferQuery
