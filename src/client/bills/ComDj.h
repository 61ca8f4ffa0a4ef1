#pragma once

#include "client/bills/BillConfig.h"
#include "client/data/DataSource.h"
#include "client/security/SystemFunctionRight.h"
#include "client/ui/FrmRoot.h"
#include "client/ui/GridPrinter.h"

#include <QDateTime>
#include <QHash>
#include <QMetaObject>
#include <QPointer>
#include <QString>

#include <functional>
#include <memory>

class DataSetEventsGuard;
class DBDateEdit;
class DBEdit;
class Field;
class QAction;
class QDialog;
class QFrame;
class QKeyEvent;
class QLabel;
class QLineEdit;
class QMenu;
class QPainter;
class QRect;
class GridColumn;
class QToolBar;
class QToolButton;
class TData;
class TDBGridEh;
class TProductLookup;
class TfrmWnl;

// The generic bill window: a bill header above a grid of its lines, with
// the toolbar, the barcode bar, the states of a bill and its close rules.
// Every bill kind is a small subclass: its show handler (FormShow) sets the
// two data sources and the configuration items (the TBillConfig members) and
// then calls this class's FormShow; it adds its header controls to Panel3 and
// its grid columns to DBGrid1 in its constructor and overrides the virtual
// operations it needs.
//
// The header and detail sets are datasets of the shared data module. The
// header set is the one the kind's bill list shows: a bill opened from the
// list is the list's current row. At show the window remembers the handlers
// the two datasets and their fields carry and installs its own; closing puts
// them back, so the list behaves as before and nothing points at a closed
// window.
//
// Openers (the bill lists, the drill-down of the reports) set FMode (and
// FNoNavigate), position the header set and call ShowModal, or let the
// window opener show the window in the main window.
class TfrmComDj
    : public TFrmVxBase
    , public TBillConfig
{
    Q_OBJECT
public:
    TfrmComDj(TData &data, TSystemFunctionRight &rights, QWidget *parent = nullptr);
    ~TfrmComDj() override;

    TData &Data() const { return m_data; }
    TSystemFunctionRight &Rights() const { return m_rights; }

    // --- window state
    // "A" new bill appended, "I" new bill inserted, "M" an existing bill
    // opened for change, "V" view only; after a save "A" and "I" become "M".
    QString FMode = QStringLiteral("M");
    // Set by the report drill-down: the first, previous and next actions stay off.
    bool FNoNavigate = false;
    // The discount copied into new lines; the company's default at creation.
    double FDiscount = 1.0;
    // Unsaved changes exist; set only through SetCanSave.
    bool FCanSave() const { return m_canSave; }
    // The kind text some windows carry (stock count "KCPD"/"KCTZ", transfer,
    // product receipt); empty for the others.
    QString BillKind() const { return m_billKind; }
    virtual void SetBillKind(const QString &kind);

    // The print settings read at show (Pub_PrintModal of the window's caption).
    struct PrintSettings
    {
        QString ObjectName;
        QString FileName;
        int MasterBegin = 0;
        int DetailRowBegin = 0;
    };
    const PrintSettings &PrintSetting() const { return m_printSettings; }

    // The data sources a kind sets in its show handler: the header set's
    // (given to DBNavigator1) and the lines' (given to DBGrid1).
    void SetHeaderSource(DataSource *source);
    DataSource *HeaderSource() const { return m_headerSource; }
    void SetDetailSource(DataSource *source);
    DataSource *DetailSource() const;
    DataSet *HeaderSet() const;
    DataSet *DetailSet() const;
    // The configuration and the datasets as the save and audit sequences see them.
    TBillContext Context() const;

    // Shows the window modally (through the modal service) in a dialog named
    // and captioned as the window; returns when it has closed and let go of
    // the shared datasets. The caller deletes the window.
    int ShowModal();

    // The column limit of the Enter key: the columns the saved layout made
    // visible, minus one; 0 without a saved layout.
    int EnterColumnLimit() const { return m_enterColumnLimit; }
    // The user's window rights as loaded at show.
    const WindowRights &Rights4Window() const { return m_windowRights; }

    // Runs one handler of the window: a request the server refused is told
    // to the user, a silent abort ends the handler, and the window stays.
    // Kinds wire their own controls through it. False when the work failed.
    bool Handle(const std::function<void()> &work);

    // --- components (bill kinds refer to them by these names)
    QToolBar *ToolBar1 = nullptr;
    QToolButton *btnPrior = nullptr, *btnNext = nullptr, *btnNew = nullptr, *btnSave = nullptr,
                *btnCancel = nullptr, *btnDel = nullptr, *btnInsert = nullptr, *btnDelete = nullptr,
                *btnAudit = nullptr, *btnUnAudit = nullptr, *btnFormat = nullptr,
                *btnOther = nullptr, *btnPrint = nullptr, *btnExit = nullptr;
    QObject *ActionList1 = nullptr;
    QAction *aPrior = nullptr, *aNext = nullptr, *aFirst = nullptr, *aLast = nullptr,
            *aNew = nullptr, *aSave = nullptr, *aCancel = nullptr, *aDel = nullptr,
            *aInsert = nullptr, *aDelete = nullptr, *aAudit = nullptr, *aUnAudit = nullptr,
            *aModify = nullptr, *aFormat = nullptr, *aRefer = nullptr, *aPrint = nullptr,
            *aPreview = nullptr, *aExit = nullptr, *aCalendar = nullptr, *aCalculator = nullptr;
    QFrame *pTitle = nullptr;
    QLabel *Label1 = nullptr;
    QLabel *lblBillDate = nullptr, *lblInvoNo = nullptr;
    DBDateEdit *BillDate = nullptr;
    DBEdit *DBEditBillNo = nullptr;
    QFrame *Panel3 = nullptr; // the kind's header fields
    QLabel *pStatus = nullptr;
    TDBGridEh *DBGrid1 = nullptr;
    TProductLookup *wwDBLKProductCode = nullptr;
    QFrame *PanelBottom = nullptr;
    QLineEdit *editBarcode = nullptr, *editNum = nullptr;
    QWidget *DBNavigator1 = nullptr;
    QMenu *PopupMenu1 = nullptr;
    QAction *pmnInsert = nullptr, *pmnInsert1 = nullptr, *pmnDelete = nullptr, *pmnSave = nullptr,
            *pmnLoad = nullptr;
    QMenu *PopupOpt = nullptr;
    QAction *Menu_CopyBill = nullptr, *Menu_ExportExcel = nullptr, *Menu_cds = nullptr,
            *N_Refer = nullptr, *Menu_Refer = nullptr;
    GridPrinter PrintDBGridEh1;
    DataSource *ppDBPipMaster = nullptr; // the report's pipelines
    DataSource *ppDBPipDetail = nullptr;
    QPointer<TfrmWnl> CalendarWindow;

    // --- the virtual operations, in slot order (a kind overrides any of them)
    virtual void FormCreate();
    virtual void FormShow();
    virtual bool FormCloseQuery();
    virtual void FormClose();
    virtual void sZbStateChange();
    virtual void SetCanSave(bool canSave);
    virtual void sZbDataChange(Field *field);
    virtual void sMxDataChange(Field *field);
    virtual void sMxDataChange_Extend() {}
    virtual void ZbOnNewRecord(DataSet &dataSet);
    virtual void ZbBeforeEdit(DataSet &dataSet) { Q_UNUSED(dataSet); }
    virtual void ZbBeforePost(DataSet &dataSet);
    virtual void ZbAfterPost(DataSet &dataSet) { Q_UNUSED(dataSet); }
    virtual void ZbBeforeScroll(DataSet &dataSet);
    virtual void ZbAfterScroll(DataSet &dataSet);
    virtual void MxBeforeApplyUpdates(DataSet &dataSet);
    virtual void MxBeforeInsert(DataSet &dataSet);
    virtual void MxOnNewRecord(DataSet &dataSet);
    virtual void MxAfterInsert(DataSet &dataSet);
    virtual void MxBeforeEdit(DataSet &dataSet);
    virtual void MxBeforePost(DataSet &dataSet);
    virtual void MxAfterPost(DataSet &dataSet);
    virtual void MxAfterEdit(DataSet &dataSet) { Q_UNUSED(dataSet); }
    virtual void MxBeforeDelete(DataSet &dataSet);
    virtual void MxAfterDelete(DataSet &dataSet);
    virtual void MxBeforeCancel(DataSet &dataSet);
    virtual void MxAfterCancel(DataSet &dataSet);
    // 保存: SaveBill, and on success the saved bill's state ("A" and "I" become "M").
    virtual void aSaveExecute();
    virtual void aCancelExecute();
    virtual void aPreviewExecute();
    virtual void aPrintExecute();
    virtual void aExitExecute();
    virtual void aNewExecute();
    virtual void aDelExecute();
    virtual void aInsertExecute();
    virtual void aDeleteExecute();
    virtual void aFirstExecute();
    virtual void aPriorExecute();
    virtual void aNextExecute();
    virtual void aLastExecute();
    virtual void aCalendarExecute();
    virtual void aCalculatorExecute();
    virtual void SetReprotBuildParam() {}
    virtual void BillFieldOntext(Field &field, const QString &text);
    virtual void IniRecord();
    // "保存单据吗?": true when the caller may go on (saved, or not to be
    // saved); false when the user cancelled or the save stopped.
    virtual bool SaveQuery();
    virtual void SetButton();
    virtual void SetAuditButton();
    virtual void SetModify(bool readOnly);
    virtual void TotalField() {}
    // Sees every key of the window's controls first; true takes the key.
    virtual bool FormKeyDown(QKeyEvent *event);
    virtual void SetPrintParam();
    virtual void DBGrid1EditButtonClick();

    // --- further handlers
    void MxBeforeApplyUpdates_RefeSequence(DataSet &dataSet);
    void DBEditExit(QWidget *edit);
    virtual void aReferExecute() {}
    virtual void aAuditExecute();
    virtual void aUnAuditExecute();
    virtual void aModifyExecute();
    void DBGrid1ColExit(int column);
    // Draws an amount cell in ledger style; false leaves other cells to the grid.
    bool DBGrid1DrawColumnCell(
        QPainter &painter, const QRect &rect, int row, GridColumn *column, bool selected);
    void editBarcodeKeyDown();
    void Menu_CopyBillClick();
    void Menu_ExportExcelClick();
    void Menu_cdsClick();
    void pmnSaveClick();
    void pmnLoadClick();
    // The local line file: the program folder, the window's name, ".cds".
    QString LocalLineFile() const;
    void pmnInsert1Click();
    void PopupMenu1Popup();
    void aFormatExecute();
    void FormResize();

    // --- hooks for the sequences and dialogs that come with other parts of the bills
    // The save proper: the pending cell, then the save sequence (BillSave)
    // with this window's MxBeforeApplyUpdates; true when the bill was saved.
    virtual bool SaveBill();
    // Opens the item picker for the current line with searchText (the
    // ellipsis of the item-code cell), its boxes preset by the kind.
    virtual void OpenItemPicker(const QString &searchText);
    // Starts the desktop's calculator; false when none is installed. Tests
    // replace it.
    static std::function<bool()> &CalculatorStarter();

    // --- lines
    // Appends one blank line and posts it (增行, the Insert key).
    void AppendBlankLine();
    // Inserts one blank line before the current one and posts it.
    void InsertBlankLine();
    // Fills a line from the item whose code is in aBH (the item entry).
    void FillLineFromItem(const QString &code);
    // Fills the lookup list of items when it is closed.
    void OpenProducts();
    // The quick lookup over the current aBH cell, starting with typed text.
    void DropDownLookup(const QString &typed);
    // Enter in the quick lookup: the first listed item goes into the line.
    void AcceptLookup();
    // The quick lookup list filtered by the text typed so far.
    void FilterProducts(const QString &text);
    // Drops the unsaved changes of the lines and then of the header (no
    // save question meanwhile) and shows the bill as it was saved.
    void DiscardChanges();
    // The window as the new-bill state shows it.
    void EnterNewBillState();
    // Makes the header panel and grid read-only or editable by the state.
    void ApplyEditState(bool editable);

protected:
    void showEvent(QShowEvent *event) override;
    void closeEvent(QCloseEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;

    // The statement a kind's IniRecord sets on the detail set before the
    // base reloads it; kinds give their line query here.
    virtual QString LineQuery(qint64 headerId) const;
    // The server's date-time a new line's RECID is made of; asked of the
    // server for every line unless a kind knows it already.
    virtual QDateTime LineStampTime() const;
    // Sets a line field in every line (remembers the line, freezes the grid,
    // edits, sets, posts and goes back).
    void SetAllLines(const QString &fieldName, const QVariant &value);
    bool m_scrollSuspended = false;

private:
    void buildActions();
    void buildLayout();
    void buildMenus();
    void setUpColumns();
    void installWiring();
    void removeWiring();
    void insertAttributeColumns();
    void applySavedLayout();
    void readPrintSettings();
    void checkRequiredHeaderFields(DataSet &header);
    void addBlankLines(int count);
    void leave();
    void connectAction(QAction *action, void (TfrmComDj::*handler)());
    bool headerIsNew() const;
    int auditLevel() const;

    TData &m_data;
    TSystemFunctionRight &m_rights;
    WindowRights m_windowRights;
    QPointer<DataSource> m_headerSource;
    bool m_canSave = false;
    QString m_billKind;
    PrintSettings m_printSettings;
    int m_enterColumnLimit = 0;
    bool m_created = false;
    bool m_shown = false;
    bool m_closed = false;
    bool m_filling = false;  // an item is being filled into the line
    bool m_inScroll = false; // SaveQuery asked by a move to another bill
    bool m_lookupWired = false;
    bool m_lastSaveOk = false; // what the last aSaveExecute achieved
    QDialog *m_modalHost = nullptr;
    QPointer<QWidget> m_keyTarget; // the control a key previewed by FormKeyDown is for
    std::unique_ptr<DataSetEventsGuard> m_headerEvents;
    std::unique_ptr<DataSetEventsGuard> m_detailEvents;
    QHash<QString, std::function<void(Field &, const QString &)>> m_savedSetText;
    QPointer<DataSet> m_setTextOwner;
    QVector<QMetaObject::Connection> m_sourceConnections;
    QVector<QPair<QPointer<DataSource>, bool>> m_autoEdit; // what view mode switched off
};
