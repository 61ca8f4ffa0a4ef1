#pragma once

#include "client/reports/RptModal.h"

#include <QString>

class QComboBox;
class TWorkspace;

// Registers the reports of the catalogue by their class names, so
// that the menu entries and the navigation tiles open them (the cash
// reports too, although their menu is hidden).
void RegisterReportCatalogue(TWorkspace &workspace);

// What the reports of the catalogue share.
namespace ReportCatalogue {

// The text a combo condition stands at; empty for "所有" or nothing.
QString Chosen(const QComboBox *combo);

// A cell whose value reads "0" is drawn in the background colour: the
// zeros of a ledger stay out of the reader's way.
void HideZero(const TFrmRptModal &window,
              int row,
              const QString &field,
              TFrmRptModal::CellStyle &style);

// The conditions of the panel alone: the condition text without its dates.
QString PanelConditions(const TFrmRptModal &window);

// The company's number of audit levels, which the reports count bills at.
int AuditLevels(const TFrmRptModal &window);

} // namespace ReportCatalogue
