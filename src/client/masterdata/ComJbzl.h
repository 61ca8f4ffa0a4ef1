#pragma once

#include "client/masterdata/GridDialogs.h"

#include <QPointer>
#include <QString>
#include <QWidget>

#include <functional>
#include <memory>

class DataSet;
class DataSetEventsGuard;
class DataSource;
class DBTreeView;
class GridPrinter;
class QAction;
class QDialog;
class QLabel;
class QLineEdit;
class QMenu;
class QPushButton;
class QSplitter;
class QTabBar;
class QToolBar;
class QToolButton;
class QTreeWidgetItem;
class TData;
class TDBGridEh;
class TSystemFunctionRight;

// The list window of every kind of record kept as a list (warehouses,
// suppliers, accounts, bill lists…): toolbar, search row, optional tree on
// the left, the grid over a dataset of the shared data module, the status tab
// strip, printing, the three export commands, title-click sorting and select
// mode. A kind sets its caption, columns, data source and TableName in its
// constructor and overrides OpenDataSet (its SQL), LoadEditForm (its editor)
// and, where it has them, the tree and pick hooks.
//
// The window works over the shared data module and the rights of the user
// it is given. It does not own its dataset: at the first show it saves the
// dataset's handlers, installs its own and puts the saved ones back on close.
class TfrmComJbzl : public QWidget
{
    Q_OBJECT
    // Read by whoever showed the window modally: true once a pick ended it.
    Q_PROPERTY(bool Selected MEMBER Selected)
public:
    TfrmComJbzl(TData &data, TSystemFunctionRight &rights, QWidget *parent = nullptr);
    ~TfrmComJbzl() override;

    TData &Data() const { return m_data; }
    TSystemFunctionRight &Rights() const { return m_rights; }

    // --- configuration and results
    QString TableName;    // the kind's table; needed only by the SQL-text export
    QString StatusFilter; // SQL fragment of the status tab; empty for "全部"
    QString PresetSQL;    // when set at show time: the command text opened first
    QString BillType;
    bool SelectMode = false;
    bool Selected = false;
    QString SelectedID;
    QString SelectedName;
    QString Hint; // when set at show time it becomes the caption
    QPointer<DataSet> ListDataSet;
    QPointer<QDialog> EditForm; // the kind's editor for one add or modify

    // --- components
    QWidget *ControlBar1 = nullptr;
    QToolBar *ToolBar1 = nullptr;
    QToolButton *btnModify = nullptr, *btnNew = nullptr, *btnDel = nullptr, *btnSearch = nullptr,
                *btnAll = nullptr, *btnPrint = nullptr, *btnTotal = nullptr, *btnOther = nullptr,
                *btnExcel = nullptr, *btnSelectExit = nullptr, *btnExit = nullptr;
    QAction *aModify = nullptr, *aNew = nullptr, *aDel = nullptr, *aSearch = nullptr,
            *aAll = nullptr, *aPrint = nullptr, *aTotal = nullptr, *aRefresh = nullptr,
            *aExit = nullptr, *aPreview = nullptr, *aPrinterSetup = nullptr, *aSetColumn = nullptr,
            *aSetSort = nullptr;
    QMenu *PopOther = nullptr;
    QMenu *PopOut = nullptr;
    QAction *mnuExcel = nullptr, *mnuExcel2010 = nullptr, *mnuSqlText = nullptr;
    QMenu *PopupMenu1 = nullptr;
    QWidget *Panel1 = nullptr;
    QLabel *lbl_Search = nullptr;
    QLineEdit *RzBtnNo = nullptr;
    QPushButton *btnFind = nullptr;
    QWidget *PanelLeft = nullptr;
    DBTreeView *stDBTree1 = nullptr;
    QSplitter *spl_left = nullptr;
    DataSet *cdsTree = nullptr;
    DataSource *sTree = nullptr;
    TDBGridEh *DBGrid1 = nullptr;
    QTabBar *TabStatus = nullptr;

    // An action's tag (its data): 1 keeps it disabled whatever SetButton finds.
    static int Tag(const QAction *action);
    static void SetTag(QAction *action, int tag);

    // --- operations for other windows
    void SetSelectMode(bool selectMode);
    virtual void SetBillType(const QString &billType);
    // Select mode: shows the window modally (through ModalService) in a dialog
    // named and captioned as the window; returns when it closes, after the
    // window has let go of its dataset. The caller reads Selected and the
    // result fields, then deletes the window.
    int ShowModal();

    // --- the export commands of the 导出 menu; false when nothing was written
    bool ExportExcel();
    bool ExportExcel2010();
    bool ExportSqlText();
    // The print preview of the grid (打印).
    void Print();
    // The printer as 打印 sets it up: caption header, page footer, fonts.
    GridPrinter MakePrinter() const;

    // The search condition of the kinds with a search row, for a statement
    // that goes on after "where 1=1 ": " and <bh> like 'T%' or <mc> like
    // 'T%' or <zjm> like 'UPPER(T)%'" (text quoted, quotes doubled).
    static QString SearchCondition(const QString &codeColumn,
                                   const QString &nameColumn,
                                   const QString &mnemonicColumn,
                                   const QString &text);

    // The find and filter dialogs (查找, 过滤), provided from outside; the
    // tree windows use the same ones (GridDialogs.h).
    using GridDialog = GridDialogs::GridDialog;
    static void SetFindDialog(GridDialog dialog);
    static void SetFilterDialog(GridDialog dialog);

    // Runs FormCreate once (the first show does it otherwise); a kind has set
    // its caption, columns and TableName by then.
    void EnsureCreated();

    // Runs one handler of the window; a request that fails in it is told to
    // the user and the window stays. Kinds wire their own controls through it.
    void Handle(const std::function<void()> &handler);

public Q_SLOTS:
    virtual void SetButton();
    virtual void OpenDataSet();
    virtual void aNewExecute();
    virtual void aModifyExecute();
    virtual void aDelExecute();
    virtual void aPrintExecute();
    virtual void aTotalExecute();
    virtual void aRefreshExecute();
    virtual void aSearchExecute();
    virtual void aAllExecute();
    virtual void aExitExecute();
    // Confirms the pick of the current row (选中退出, a double-click in select mode).
    void SelectExit();

protected:
    // --- hooks of the kinds (nothing in the base)
    virtual void SetTreeParam() {}
    virtual void OpenTreeDataSet(bool all) { Q_UNUSED(all); }
    virtual void GetSearchModalValue() {}
    virtual void dsOnNewRecord(DataSet &dataSet) { Q_UNUSED(dataSet); }
    virtual void dsAfterScroll(DataSet &dataSet) { Q_UNUSED(dataSet); }
    virtual void sDataChange() {}
    // Removes what belongs to the record the list stands on (nothing in the
    // base), in the server transaction that removes the record; false stops
    // the delete, and nothing is removed.
    virtual bool DeleteDependentRows() { return true; }

    // Base part, after the kind created EditForm with its mode: shows it
    // modally, frees it, SetButton.
    virtual void LoadEditForm(const QString &mode);
    // Enter or a double-click on a row: the pick in select mode, otherwise
    // 打开 while it is enabled.
    virtual void RowActivated();
    virtual void FormCreate();
    virtual void FormShow();
    virtual void FormClose();

    void showEvent(QShowEvent *event) override;
    void closeEvent(QCloseEvent *event) override;
    void contextMenuEvent(QContextMenuEvent *event) override;

private:
    void buildActions();
    void buildToolBar();
    void treeNodeSelected(QTreeWidgetItem *node);
    void statusTabChanged(int index);
    QString saveFileName(const QString &filter);
    void leave(bool accepted);
    void deleteCurrentRecord();

    TData &m_data;
    TSystemFunctionRight &m_rights;
    bool m_created = false;
    bool m_shown = false;
    bool m_closed = false;
    QDialog *m_modalHost = nullptr;
    std::unique_ptr<DataSetEventsGuard> m_savedEvents;
    QMetaObject::Connection m_dataChange;
    QAction *m_selectExitAction = nullptr;
};
