#pragma once

#include <QDateTime>
#include <QString>
#include <QVariant>
#include <QVector>

#include <optional>

struct TItemAttribute;

// The rules of the generic bill window that need no screen: the statements
// it sends, which price a line takes, what the barcode bar accepts, the
// texts of the audit button and the status caption, and which actions each
// state of a bill allows. The window applies them; tests run them headless.
namespace BillRules {

// --- statements (every text from the user goes in quoted, quotes doubled)

// The item a code typed into a line names, with its prices, costing method,
// category name and the named attributes (",SX1,SX3": the attribute fields in
// use, each after a comma).
QString ItemStatement(const QString &code, const QString &attributeFields);
// The item of a barcode.
QString BarcodeStatement(const QString &barcode);
// The quick-lookup list of items the user's item categories allow;
// itemTypeSource is the category source of the rights object.
QString ProductsStatement(const QString &itemTypeSource);
// The filter of the quick-lookup list while the user types; empty text, no filter.
QString QuickLookupFilter(const QString &text);
// The saved column layout of a window and its print settings.
QString LayoutStatement(const QString &objectName);
QString PrintModalStatement(const QString &caption);

// --- line numbers and keys

// RECID of a new line: the server's date-time "yyyyMMddhhmmss", "_", the line number.
QString LineRecId(const QDateTime &serverDateTime, int lineNumber);

// --- prices

// Where a line's price (DJ) and cost price (CBDJ) come from when an item is
// entered.
enum class PriceSource {
    None,          // left alone
    PurchasePrice, // JJ
    Wholesale,     // JJJ
    Member,        // JHY
    Vip,           // JVIP
    Retail,        // JQJ
    MovingAverage, // the item's moving average cost in the header's warehouse on the bill date
};
struct LinePricing
{
    PriceSource Price = PriceSource::PurchasePrice;
    PriceSource CostPrice = PriceSource::None;
};
// windowName is the bill kind's component name ("frmSalOunt"), priceLevel the
// header's PriceLevel, costingMethod the item's HPHSFSID.
LinePricing PriceFor(const QString &windowName, const QString &priceLevel, int costingMethod);
// The item field a source reads ("JJ", "JJJ"…); empty for None and MovingAverage.
QString PriceField(PriceSource source);

// --- barcode bar

// The message for an empty code or quantity; empty when both are given.
QString BarcodeInputMessage(const QString &code, const QString &quantity);
// The quantity typed beside a barcode; nothing when it is no number.
std::optional<double> BarcodeQuantity(const QString &text);

// --- kinds

bool HidesBarcodeBar(const QString &windowName);
bool ShowsReferMenu(const QString &windowName);
// Whether the item-code column gets the second (quick lookup) button.
bool HasQuickLookupButton(const QString &windowName);

// --- required header fields

// Whether a required field's value counts as not entered: an empty text, a
// numeric 0, a Null (a Null date).
bool IsMissing(const QVariant &value, bool numeric);
QString MissingFieldMessage(const QString &displayLabel);
inline constexpr char MissingWarehouseMessage[] = "仓库未录入, 请继续录入!";
inline constexpr char InputErrorCaption[] = "录入错误";

// --- audit levels and states

// The audit button: "审核" with one level; otherwise the numeral of the next
// level (the last one once fully audited) and "审": 一审 … 九审, "0审" for the
// tenth.
QString AuditButtonText(int levelCount, int uFlag);
// "已审核" once the last level is done, "草稿" before.
QString StatusText(int levelCount, int uFlag);

// What decides which actions a bill window allows.
struct StateInput
{
    QString Mode;           // "A", "I", "M", "V"
    bool Changed = false;   // FCanSave
    bool NewHeader = false; // the header is a new record not yet saved
    bool HasHeader = false; // the header set has a row (or one being inserted)
    int uFlag = 0;
    int LevelCount = 1;
    bool AtFirst = false; // the header set is on its first row
    bool AtLast = false;  // on its last row
    bool NoNavigate = false;
    bool CanInsert = false;
    bool CanDelete = false;
    bool CanUnAudit = false;
    bool CanPrint = false;
    bool CanAuditNext = false; // the user may audit level uFlag + 1
};
struct ActionStates
{
    bool New = false, Save = false, Cancel = false, Del = false, Insert = false, Delete = false,
         Audit = false, UnAudit = false, Modify = false, Print = false, Refer = false,
         First = false, Prior = false, Next = false, Other = true, Exit = true;
    bool Editable = false; // header panel and grid take input
};
ActionStates StatesFor(const StateInput &input);

} // namespace BillRules
