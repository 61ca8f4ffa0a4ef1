#pragma once

#include "client/ui/FrmRoot.h"

#include <QString>

class DataSet;
class DataSource;
class DBButtonEdit;
class QDateEdit;
class QPushButton;
class TData;
class TDBGridEh;
class TSystemFunctionRight;

// The reference dialog: the source bills still open in a date range (and of
// the chosen partners), their open lines, and "确定", which copies the lines
// of the ticked bills into the target bill with where they came from
// (SRCNO, SRCSEQ). A bill is ticked as a whole; "数量" of each line starts at
// the quantity still open on the source line and can be lowered, never
// raised above it, so a source line is never referenced twice over.
class TReferBaseFrm : public TFrmRoot
{
    Q_OBJECT
public:
    TReferBaseFrm(TData &data, TSystemFunctionRight &rights, QWidget *parent = nullptr);
    ~TReferBaseFrm() override;

    // --- configuration, set before showing
    QString ModeText;
    // Also sets the caption ("引用采购订单" for CGDDZB …).
    void SetSourceHeader(const QString &table);
    QString SourceHeader() const { return m_sourceHeader; }
    QString SourceDetail;
    QString TargetDetail;
    DataSet *TargetHeader = nullptr;
    DataSet *TargetLines = nullptr;
    // "GYSID" or "KHID": the partner edit shown and filtered on; empty: none.
    QString PartnerField;
    // All three tables are set; otherwise "没有设置！" was shown.
    bool Configured();

    // --- components
    QDateEdit *dtpBegin = nullptr; // "开单日期"
    QDateEdit *dtpEnd = nullptr;   // "至"
    DBButtonEdit *RzButtonEdit_KH = nullptr;
    DBButtonEdit *RzButtonEdit_GYS = nullptr;
    TDBGridEh *DBGridHeader = nullptr;
    TDBGridEh *DBGridLines = nullptr;
    QPushButton *btnRefresh = nullptr; // "刷新"
    QPushButton *btnOk = nullptr;      // "确定"
    QPushButton *btnCancel = nullptr;  // "取消"
    DataSet *Headers = nullptr;        // the open source bills, "选中" in Chk
    DataSet *Lines = nullptr;          // their open lines, "√" in Chk

    // Lines copied by the last "确定".
    int AddedLines = 0;

    // --- commands
    // Ticks or unticks the current bill with all its lines.
    void SetBillChecked(bool checked);
    void ToggleBill();
    // Opens the multi-select of a partner edit.
    void PickPartners(DBButtonEdit *edit);
    void btnOkClick();

    // --- the steps a kind may change, in slot order
    virtual QString BuildHeaderQuery();
    virtual void BeforeTransfer() {}
    // Copies the marked lines into the target; false when nothing may be copied.
    virtual bool TransferLines();
    virtual void OpenLines();
    virtual void Refresh();
    virtual QString BuildLineQuery();

protected:
    // "M.JSR"; the order dialog reads the salesman.
    virtual QString HandlerColumn() const { return QStringLiteral("M.JSR"); }
    QString FilterText() const;
    TData &Data() const { return m_data; }
    void showEvent(QShowEvent *event) override;
    virtual void FormShow();

private:
    void headerScrolled();
    void openHeaders();
    void defineFields();

    TData &m_data;
    TSystemFunctionRight &m_rights;
    DataSource *m_headerSource = nullptr;
    DataSource *m_lineSource = nullptr;
    QString m_sourceHeader;
    QString m_ids;
    bool m_shown = false;
    bool m_marking = false;
};

// The order reference dialog: opened by the purchase receipt and the sales
// delivery with the mode text "引用采购订单" or "引用销售订单", the bill's
// partner preset in the filter; the handler shown is the order's salesman.
class TRef_DdFrm : public TReferBaseFrm
{
    Q_OBJECT
public:
    using TReferBaseFrm::TReferBaseFrm;

    // The partner of the bill: its name and its id list "(3)".
    void SetPartner(const QString &name, const QString &ids);

protected:
    QString HandlerColumn() const override { return QStringLiteral("M.YWY as JSR"); }
};
