#pragma once

#include "client/ui/FrmRoot.h"

#include <QString>
#include <memory>

class DataSet;
class DataSetEventsGuard;
class DataSource;
class QCheckBox;
class QKeyEvent;
class QLineEdit;
class QPushButton;
class TData;
class TDBGridEh;

// The lookup dialog a bill opens from a grid cell: search boxes that build a
// LIKE filter, the list of a master table, its editor for adding, changing
// and deleting records, and "选中退出", which copies the chosen row into the
// target dataset. A kind binds dsList to its list dataset, names the fields
// of the search boxes in their hints ("BH", "%PM") and supplies the statement
// (OpenData), its fixed filter (SetParam) and its editor (LoadEditForm).
class TfrmComHelp : public TFrmRoot
{
    Q_OBJECT
public:
    explicit TfrmComHelp(TData &data, QWidget *parent = nullptr);
    ~TfrmComHelp() override;

    TData &Data() const { return m_data; }

    QLineEdit *Edit1 = nullptr;  // "编号"
    QLineEdit *Edit2 = nullptr;  // "名称", hint "%"
    QCheckBox *CbItem = nullptr; // "显示全部货品", hidden
    TDBGridEh *DBGrid1 = nullptr;
    DataSource *dsList = nullptr;
    QPushButton *btnOk = nullptr, *btnCancel = nullptr, *btnNew = nullptr, *btnModify = nullptr,
                *btnDel = nullptr, *btnFind = nullptr, *btnLayout = nullptr;

    DataSet *ListDataSet = nullptr;
    DataSet *TargetDataSet = nullptr;
    QString TargetFields, SourceFields;
    QString Filter;
    bool Selected = false;
    QString SelectedID, SelectedName, SelectedBH;
    QDialog *EditForm = nullptr;

    // 查找: the filter from the boxes, then the statement.
    void Find();

    virtual void OpenDataSet();
    virtual void OpenData() {}
    virtual void SetParam() {}
    virtual void btnDelClick();
    virtual void FormShow();
    virtual bool FormKeyDown(QObject *target, QKeyEvent *event);
    virtual void SetFilter();
    virtual bool SetFilter_KeyDown(QKeyEvent *event);
    virtual QString GetFilter() { return QString(); }
    virtual void btnOkClick();
    virtual void dsAfterOpen();
    virtual void dsAfterScroll() {}
    virtual void btnNewClick();
    virtual void btnModifyClick();
    // The kind's editor over the list in mode "A" or "M" (null: none).
    virtual QDialog *LoadEditForm(const QString &mode);
    virtual void DBGrid1DblClick();

protected:
    void showEvent(QShowEvent *event) override;
    void done(int result) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void runEditor(const QString &mode);
    void release();

    TData &m_data;
    std::unique_ptr<DataSetEventsGuard> m_guard;
    bool m_shown = false;
};
