/*
 * Registers each report window class with WindowFactory under its own class name. It also holds
 * helpers that the catalogue's report windows share: reading a combo condition, blanking zero
 * cells, stripping the dates from a condition text and reading the number of audit levels from the
 * window's rights.
 */
#include "client/reports/ReportCatalogue.h"

#include "client/data/DateRanges.h"
#include "client/reports/RptCash.h"
#include "client/reports/RptConditions.h"
#include "client/reports/RptPurchase.h"
#include "client/reports/RptSales.h"
#include "client/reports/RptStock.h"
#include "client/security/SystemFunctionRight.h"
#include "client/workspace/WindowFactory.h"
#include "client/workspace/Workspace.h"

#include <QComboBox>
#include <QDateEdit>

namespace {

template<typename Window>
void registerReport(TWorkspace &workspace, const char *windowClass)
{
    // The factory keeps a reference to workspace, so workspace has to outlive the registration.
    // When the workspace has no Data, the factory creates nothing and returns nullptr.
    WindowFactory::Register(QString::fromLatin1(windowClass), [&workspace]() -> QWidget * {
        return workspace.Data() ? new Window(workspace) : nullptr;
    });
}

} // namespace

void RegisterReportCatalogue(TWorkspace &workspace)
{
    registerReport<TFrmRptCGHZ>(workspace, "TFrmRptCGHZ");
    registerReport<TFrmRptCGMX>(workspace, "TFrmRptCGMX");
    registerReport<TFrmRPTCkkcHz>(workspace, "TFrmRPTCkkcHz");
    registerReport<TFrmRPTCkMx>(workspace, "TFrmRPTCkMx");
    registerReport<TFrmRPTCkkcBj>(workspace, "TFrmRPTCkkcBj");
    registerReport<TFrmRptXjyhHZ>(workspace, "TFrmRptXjyhHZ");
    registerReport<TFrmRptSzLsz>(workspace, "TFrmRptSzLsz");
    registerReport<TFrmRptSzHZ>(workspace, "TFrmRptSzHZ");
    registerReport<TFrmRptSzMx>(workspace, "TFrmRptSzMx");
    registerReport<TFrmRptXSMLHZ>(workspace, "TFrmRptXSMLHZ");
    registerReport<TFrmRptXSMLMX>(workspace, "TFrmRptXSMLMX");
    registerReport<TFrmRptXSVIPMX>(workspace, "TFrmRptXSVIPMX");
}

namespace ReportCatalogue {

QString Chosen(const QComboBox *combo)
{
    if (!combo)
        return QString();
    // The text is trimmed first, so the all text with spaces around it still counts as no
    // condition; a null combo gives empty too.
    const QString text = combo->currentText().trimmed();
    return text == RptConditions::AllText() ? QString() : text;
}

void HideZero(const TFrmRptModal &window,
              int row,
              const QString &field,
              TFrmRptModal::CellStyle &style)
{
    // An empty cell keeps its style unchanged.
    const QVariant value = window.Value(row, field);
    if (value.isNull())
        return;
    switch (value.typeId()) {
    case QMetaType::Double:
    case QMetaType::Float:
    case QMetaType::Int:
    case QMetaType::LongLong:
    case QMetaType::UInt:
    case QMetaType::ULongLong:
        // Numeric cells compare by value, so 0, 0.0 and a zero long long are all hidden, while 0.5
        // is not.
        if (value.toDouble() != 0)
            return;
        break;
    default:
        // Other types compare as text: exactly 0 is hidden, but a string such as 0.00 stays
        // visible.
        if (value.toString() != QLatin1String("0"))
            return;
    }
    style.textInBackground = true;
}

QString PanelConditions(const TFrmRptModal &window)
{
    const QString text = window.ConditionText(false);
    // The date part is rebuilt the way DateRangeCondition makes it, with no start date and the
    // panel's to-date. If the text does not end with exactly that part, it is returned whole.
    const QString dates = DateRangeCondition(false, QDate(), window.dtpTo->date());
    return text.endsWith(dates) ? text.chopped(dates.size()) : text;
}

int AuditLevels(const TFrmRptModal &window)
{
    return window.Rights().AuditLevelCount();
}

} // namespace ReportCatalogue
