// The states of a bill in its window: which actions the state and the
// user's rights allow, the audit button and the status caption, read-only
// or editable, 取消, 修改, saving on close, navigation, and the calendar and
// calculator.
#include "client/bills/BillAudit.h"
#include "client/bills/BillDelete.h"
#include "client/bills/BillLocalFile.h"
#include "client/bills/BillRules.h"
#include "client/bills/BillSave.h"
#include "client/bills/ComDj.h"
#include "client/bills/Wnl.h"
#include "client/data/DataModule.h"
#include "client/data/DataSource.h"
#include "client/data/MessageService.h"
#include "client/ui/DBDateEdit.h"
#include "client/ui/DBEdit.h"
#include "client/ui/DBGridEh.h"
#include "client/ui/ModalService.h"

#include <QAction>
#include <QFileDialog>
#include <QFileInfo>
#include <QFrame>
#include <QGuiApplication>
#include <QLabel>
#include <QMenu>
#include <QProcess>
#include <QScopeGuard>
#include <QStandardPaths>
#include <QToolButton>

namespace {

// True only for a non-null set in Edit or Insert state; a null set counts as not editing, so
// callers can pass HeaderSet() or DetailSet() without checking them first.
bool editing(const DataSet *dataSet)
{
    return dataSet
           && (dataSet->State() == DataSetState::Edit || dataSet->State() == DataSetState::Insert);
}

} // namespace

// --- changes

void TfrmComDj::sZbStateChange()
{
    // This only ever turns saving on. A return to Browse after Post or Cancel leaves the flag as
    // it was, so it is cleared only by the explicit SetCanSave(false) calls after saving,
    // cancelling, auditing or deleting.
    if (editing(HeaderSet()) || editing(DetailSet()))
        SetCanSave(true);
}

void TfrmComDj::SetCanSave(bool canSave)
{
    // Compare before assigning, so the buttons are rebuilt only when the flag really flips.
    const bool changed = m_canSave != canSave;
    m_canSave = canSave;
    // Buttons are touched only while the window is shown and not closed. Repeated true calls while
    // typing cost nothing after the first.
    if (changed && m_shown && !m_closed)
        SetButton();
}

void TfrmComDj::sZbDataChange(Field *field)
{
    // Field edits alone do not mark the bill dirty; that comes through sZbStateChange when a set
    // enters Edit or Insert.
    Q_UNUSED(field);
}

// --- actions by state

void TfrmComDj::SetButton()
{
    DataSet *header = HeaderSet();
    // Mode, dirty flag, header position and rights are gathered into one input.
    // BillRules::StatesFor decides every action's state, and this method only copies the result
    // onto the widgets.
    BillRules::StateInput in;
    in.Mode = FMode;
    in.Changed = m_canSave;
    in.NewHeader = headerIsNew();
    in.HasHeader = header && header->Active() && !header->IsEmpty();
    in.uFlag = auditLevel();
    // The level count is clamped to 1..10, e.g. 0 configured levels becomes 1 and 15 becomes 10;
    // SetAuditButton uses the same clamp so caption and buttons agree.
    in.LevelCount = qBound(1, m_rights.AuditLevelCount(), 10);
    if (in.HasHeader && !in.NewHeader) {
        // RecNo is 1-based: with 5 bills and RecNo 1, AtFirst is true and AtLast false; at RecNo 5
        // it is the reverse.
        const int at = header->RecNo();
        in.AtFirst = at <= 1;
        in.AtLast = at >= header->RecordCount();
    } else {
        // A new, missing or empty header counts as being at both ends.
        in.AtFirst = in.AtLast = true;
    }
    in.NoNavigate = FNoNavigate;
    in.CanInsert = m_windowRights.CanInsert;
    in.CanDelete = m_windowRights.CanDelete;
    in.CanUnAudit = m_windowRights.CanUnAudit;
    in.CanPrint = m_windowRights.CanPrint;
    // Auditing goes up one level at a time. With 3 levels at uFlag 2, next is 3 ≤ 3 and is allowed
    // if the window has CanAudit and the user is system or lists "3". At uFlag 3, next is 4 > 3,
    // so it is refused.
    const int next = in.uFlag + 1;
    in.CanAuditNext = next <= in.LevelCount && m_windowRights.CanAudit
                      && (m_rights.IsSys()
                          || m_windowRights.AllowedAuditLevels.contains(QString::number(next)));
    const BillRules::ActionStates s = BillRules::StatesFor(in);
    aNew->setEnabled(s.New);
    aSave->setEnabled(s.Save);
    aCancel->setEnabled(s.Cancel);
    aDel->setEnabled(s.Del);
    aInsert->setEnabled(s.Insert);
    aDelete->setEnabled(s.Delete);
    aAudit->setEnabled(s.Audit);
    aUnAudit->setEnabled(s.UnAudit);
    aModify->setEnabled(s.Modify);
    aPrint->setEnabled(s.Print);
    // Preview has no state of its own and follows Print.
    aPreview->setEnabled(s.Print);
    aRefer->setEnabled(s.Refer);
    Menu_Refer->setEnabled(s.Refer);
    aFirst->setEnabled(s.First);
    aPrior->setEnabled(s.Prior);
    aNext->setEnabled(s.Next);
    btnOther->setEnabled(s.Other);
    aExit->setEnabled(s.Exit);
    // This must come before the lines below: they read DBGrid1->ReadOnly(), which SetModify sets.
    ApplyEditState(s.Editable);
    // Importing a line file needs the 草稿 caption written by SetAuditButton as well as an editable
    // bill.
    Menu_cds->setEnabled(pStatus->text() == u"草稿" && s.Editable);
    const bool lines = !DBGrid1->ReadOnly();
    pmnInsert->setEnabled(lines);
    pmnInsert1->setEnabled(lines);
    pmnDelete->setEnabled(lines);
}

void TfrmComDj::SetAuditButton()
{
    const int levels = qBound(1, m_rights.AuditLevelCount(), 10);
    // A new header shows level 0 whatever its stored audit level.
    const int flag = headerIsNew() ? 0 : auditLevel();
    const QString text = BillRules::AuditButtonText(levels, flag);
    aAudit->setText(text);
    aAudit->setIconText(text);
    // Menu_cds and Menu_cdsClick test this caption for 草稿, so it also gates importing lines.
    pStatus->setText(BillRules::StatusText(levels, flag));
}

void TfrmComDj::ApplyEditState(bool editable)
{
    // Editable maps to read-only false; SetModify does the widget work.
    SetModify(!editable);
}

void TfrmComDj::SetModify(bool readOnly)
{
    // In mode "V" the grid stays read-only even when the bill is editable, while the header panels
    // still follow readOnly. The grid is set only when its state differs.
    const bool gridReadOnly = readOnly || FMode == u"V";
    if (DBGrid1->ReadOnly() != gridReadOnly)
        DBGrid1->SetReadOnly(gridReadOnly);
    Panel3->setEnabled(!readOnly);
    BillDate->setEnabled(!readOnly);
    DBEditBillNo->setEnabled(!readOnly);
    PanelBottom->setEnabled(!readOnly);
}

// --- 取消 and 修改

void TfrmComDj::aCancelExecute()
{
    // No is the default button, so an accidental Enter keeps the changes.
    const auto answer = MessageService::instance()
                            .question(QStringLiteral("没有保存的数据会丢失，确实要取消吗？"),
                                      QStringLiteral("取消提示"),
                                      {MessageService::Button::Yes, MessageService::Button::No},
                                      MessageService::Button::No);
    if (answer != MessageService::Button::Yes)
        return;
    if (!DBGrid1->ReadOnly() && DBGrid1->ColumnCount() > 0)
        DBGrid1->SetCurrentColumn(0);
    // Discard first, then clear the flag and rebuild the buttons and caption from the bill that
    // remains, since its audit level may differ from the dropped one.
    DiscardChanges();
    SetCanSave(false);
    SetButton();
    SetAuditButton();
}

void TfrmComDj::DiscardChanges()
{
    DataSet *header = HeaderSet();
    DataSet *detail = DetailSet();
    {
        // Dropping a new header moves the header set; that is no scroll to ask about.
        m_scrollSuspended = true;
        // The guard clears the suspension on every exit from this block, including an exception
        // from Cancel or CancelUpdates.
        const auto resume = qScopeGuard([this] { m_scrollSuspended = false; });
        // Lines go first. Cancel drops a row being edited, and CancelUpdates drops the line
        // changes cached since the last apply.
        if (detail && detail->Active()) {
            if (editing(detail))
                detail->Cancel();
            detail->CancelUpdates();
        }
        if (header && header->Active()) {
            // A header in edit is cancelled. A header already posted but not yet applied is
            // reverted to its saved values instead.
            if (editing(header))
                header->Cancel();
            else if (header->UpdateStatus() != RecordStatus::Unmodified)
                header->RevertRecord();
        }
    }
    // What is left is the bill as saved (or the row the list stands on).
    if (header && header->Active() && !m_closed && !m_inScroll) {
        // Reloading is skipped when the window is closed or a scroll is being handled.
        IniRecord();
        // An empty header after dropping a new bill puts any mode but "V" back to "M".
        if (FMode != u"V" && header->IsEmpty())
            FMode = QStringLiteral("M");
    }
}

void TfrmComDj::aModifyExecute()
{
    DataSet *header = HeaderSet();
    // With no bill on the header there is nothing to modify.
    if (!header || !header->Active() || header->IsEmpty())
        return;
    // The states are set here directly instead of through BillRules. The next SetButton replaces
    // them.
    ApplyEditState(true);
    aSave->setEnabled(true);
    aCancel->setEnabled(true);
    aNew->setEnabled(false);
    aPrint->setEnabled(false);
    aExit->setEnabled(false);
    aDel->setEnabled(false);
    aAudit->setEnabled(false);
    aUnAudit->setEnabled(false);
}

// --- saving

void TfrmComDj::aSaveExecute()
{
    // The result is kept so SaveQuery can report whether the save it started succeeded.
    m_lastSaveOk = SaveBill();
    if (m_lastSaveOk) {
        // A new bill ("A" or "I") that has been saved is from then on edited in "M" mode.
        if (FMode == u"A" || FMode == u"I")
            FMode = QStringLiteral("M");
        SetCanSave(false);
        SetButton();
        SetAuditButton();
    }
}

bool TfrmComDj::SaveBill()
{
    // The text still in a cell goes into its line first; focusing the date
    // ends any cell edit in progress.
    if (!DBGrid1->UpdateData())
        return false;
    // Focus moves only to a visible, enabled date editor; otherwise the cell edit is left to
    // UpdateData above.
    if (BillDate && BillDate->isVisible() && BillDate->isEnabled())
        BillDate->setFocus();
    QGuiApplication::setOverrideCursor(Qt::WaitCursor);
    // The guard restores the cursor on every return, including a failed or throwing save.
    const auto restore = qScopeGuard([] { QGuiApplication::restoreOverrideCursor(); });
    BillSave saving(m_data, Context(), TBillSettings::From(m_rights), MessageService::instance());
    // BillSave calls this hook before applying updates. DetailSet() is dereferenced, so a detail
    // set must exist by then.
    saving.MxBeforeApplyUpdates = [this] { MxBeforeApplyUpdates(*DetailSet()); };
    // Only Done counts as saved; every other outcome leaves the dirty flag set.
    return saving.Execute() == BillOutcome::Done;
}

bool TfrmComDj::SaveQuery()
{
    // Nothing unsaved means the caller may go on without asking.
    if (!m_canSave)
        return true;
    const auto answer = MessageService::instance().question(QStringLiteral("保存单据吗?"),
                                                            QStringLiteral("单据保存"),
                                                            {MessageService::Button::Yes,
                                                             MessageService::Button::No,
                                                             MessageService::Button::Cancel},
                                                            MessageService::Button::Yes);
    // Yes reports the save's own result. No drops the changes and lets the caller go on. Cancel or
    // a closed box returns false so the caller stops.
    switch (answer) {
    case MessageService::Button::Yes:
        aSaveExecute();
        return m_lastSaveOk;
    case MessageService::Button::No:
        DiscardChanges();
        SetCanSave(false);
        return true;
    default:
        return false;
    }
}

// --- auditing, deleting and the local line file

void TfrmComDj::aAuditExecute()
{
    const BillOutcome outcome = BillAudit(m_data,
                                          Context(),
                                          TBillSettings::From(m_rights),
                                          MessageService::instance())
                                    .Audit(true);
    // Only a completed audit clears the dirty flag. The buttons and caption are refreshed for
    // every outcome.
    if (outcome == BillOutcome::Done)
        SetCanSave(false);
    SetButton();
    SetAuditButton();
    // Abort runs only after the buttons are refreshed.
    if (outcome == BillOutcome::Failed)
        Abort();
}

void TfrmComDj::aUnAuditExecute()
{
    const BillOutcome outcome = BillAudit(m_data,
                                          Context(),
                                          TBillSettings::From(m_rights),
                                          MessageService::instance())
                                    .UnAudit();
    // Same handling as aAuditExecute: only Done clears the flag, and Failed reaches Abort after
    // the refresh.
    if (outcome == BillOutcome::Done)
        SetCanSave(false);
    SetButton();
    SetAuditButton();
    if (outcome == BillOutcome::Failed)
        Abort();
}

void TfrmComDj::aDelExecute()
{
    const BillDelete::Result result = BillDelete(m_data, Context(), MessageService::instance())
                                          .DeleteBill();
    switch (result) {
    // A new, unsaved bill is dropped through aCancelExecute. That asks its own question and
    // refreshes the buttons, hence the early return.
    case BillDelete::Result::CancelNewBill:
        aCancelExecute();
        return;
    case BillDelete::Result::Deleted:
        SetCanSave(false);
        break;
    case BillDelete::Result::Failed:
        IniRecord(); // the bill is back: its own lines again
        break;
    case BillDelete::Result::Stopped:
        break;
    }
    SetButton();
    SetAuditButton();
    // As with auditing, Abort follows the refresh on failure.
    if (result == BillDelete::Result::Failed)
        Abort();
}

QString TfrmComDj::LocalLineFile() const
{
    // The name comes from the program folder and this window's object name, so each kind of bill
    // window has its own line file.
    return BillLocalFile::FileName(m_data.programFolder(), objectName());
}

void TfrmComDj::pmnSaveClick()
{
    DataSet *detail = DetailSet();
    if (!detail || !detail->Active())
        return;
    // A line still being edited is posted first so the file includes it.
    if (editing(detail))
        detail->Post();
    BillLocalFile::Save(detail, LocalLineFile());
}

void TfrmComDj::pmnLoadClick()
{
    DataSet *detail = DetailSet();
    // Loaded lines are unsaved changes to the bill.
    if (detail && BillLocalFile::Load(detail, LocalLineFile(), MessageService::instance()))
        SetCanSave(true);
}

void TfrmComDj::Menu_cdsClick()
{
    DataSet *detail = DetailSet();
    // The caption is checked again here because the handler can run apart from the menu's enabled
    // state.
    if (!detail || pStatus->text() != u"草稿")
        return;
    QFileDialog dialog(this);
    dialog.setObjectName(QStringLiteral("dlgImportCds"));
    dialog.setOption(QFileDialog::DontUseNativeDialog);
    dialog.setAcceptMode(QFileDialog::AcceptOpen);
    dialog.setFileMode(QFileDialog::ExistingFile);
    dialog.setDirectory(m_data.programFolder());
    // "cds文件(*.cds)|*.cds": the text before the bar is the filter Qt shows.
    dialog.setNameFilter(BillLocalFile::DialogFilter().section(QLatin1Char('|'), 0, 0));
    // The dialog opens on this window's local line file name.
    dialog.selectFile(QFileInfo(LocalLineFile()).fileName());
    // A rejected dialog or no chosen file leaves the lines unchanged.
    if (ModalService::showModal(&dialog) != QDialog::Accepted || dialog.selectedFiles().isEmpty())
        return;
    if (BillLocalFile::Load(detail, dialog.selectedFiles().first(), MessageService::instance()))
        SetCanSave(true);
}

void TfrmComDj::PopupMenu1Popup()
{
    // The popup applies the same line rule as SetButton: line items follow the grid's read-only
    // state.
    const bool lines = !DBGrid1->ReadOnly();
    pmnInsert->setEnabled(lines);
    pmnInsert1->setEnabled(lines);
    pmnDelete->setEnabled(lines);
}

// --- printing and export

void TfrmComDj::aPreviewExecute()
{
    // Preview and print share one path, which always opens the preview.
    aPrintExecute();
}

void TfrmComDj::aPrintExecute()
{
    SetPrintParam();
    SetReprotBuildParam();
    PrintDBGridEh1.preview(this);
}

void TfrmComDj::Menu_ExportExcelClick()
{
    DataSet *detail = DetailSet();
    if (!detail || !detail->Active() || detail->IsEmpty())
        return;
    // Only the print parameters are prepared, and only for an open, non-empty line set.
    SetPrintParam();
}

// --- moving through the list's bills

void TfrmComDj::aFirstExecute()
{
    // FNoNavigate blocks moving, but the buttons are refreshed either way.
    if (DataSet *header = HeaderSet(); header && !FNoNavigate)
        header->First();
    SetButton();
}

void TfrmComDj::aPriorExecute()
{
    if (DataSet *header = HeaderSet(); header && !FNoNavigate)
        header->Prior();
    SetButton();
}

void TfrmComDj::aNextExecute()
{
    if (DataSet *header = HeaderSet(); header && !FNoNavigate)
        header->Next();
    SetButton();
}

void TfrmComDj::aLastExecute()
{
    if (DataSet *header = HeaderSet(); header && !FNoNavigate)
        header->Last();
    SetButton();
}

// --- calendar and calculator

void TfrmComDj::aCalendarExecute()
{
    // The calendar is created once, parented to this window, and reused on later calls.
    if (!CalendarWindow)
        CalendarWindow = new TfrmWnl(this);
    CalendarWindow->ShowToday();
}

std::function<bool()> &TfrmComDj::CalculatorStarter()
{
    // The static starter is built once. It is returned by reference, so it can be replaced or
    // cleared.
    static std::function<bool()> starter = [] {
        static const QStringList programs{QStringLiteral("gnome-calculator"),
                                          QStringLiteral("kcalc"),
                                          QStringLiteral("galculator"),
                                          QStringLiteral("mate-calc"),
                                          QStringLiteral("qalculate-gtk"),
                                          QStringLiteral("xcalc")};
        // The list order is the preference: the first program found and started wins.
        for (const QString &program : programs) {
            const QString path = QStandardPaths::findExecutable(program);
            if (!path.isEmpty() && QProcess::startDetached(path, {}))
                return true;
        }
        return false;
    };
    return starter;
}

void TfrmComDj::aCalculatorExecute()
{
    // Both an empty starter and a starter that fails end in the same message.
    if (!CalculatorStarter() || !CalculatorStarter()())
        MessageService::instance().information(QStringLiteral("没有找到计算器程序。"),
                                               QStringLiteral("提示"));
}
