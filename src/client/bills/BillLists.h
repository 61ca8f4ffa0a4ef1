#pragma once

#include "client/bills/ComDczb.h"

// The bill lists of the menus, each over its type's header dataset of the
// shared data module and opening that type's bill window.

// 采购入库单总表: purchase receipts, with a footer row.
class TfrmPurInWork : public TfrmComDclbzb
{
    Q_OBJECT
public:
    TfrmPurInWork(TData &data, TSystemFunctionRight &rights, QWidget *parent = nullptr);
    void OpenDataSet() override;

protected:
    TfrmComDj *CreateBillWindow() override;
};

// The lists of the kinds a menu entry names (its mode): the stock counts
// "KCPD" and adjustments "KCTZ", the transfers "CKDB". The caption follows
// the kind, and nothing is listed before a kind is given.
class TfrmKindBillList : public TfrmComDczb
{
    Q_OBJECT
public:
    using TfrmComDczb::TfrmComDczb;
    void SetBillType(const QString &billType) override;

protected:
    bool event(QEvent *event) override;
    // The caption for the kind; empty keeps the caption.
    virtual QString CaptionOf(const QString &kind) const = 0;
    virtual QString BillWindowClass() const = 0;
    TfrmComDj *CreateBillWindow() override;
};

// 库存盘点单总表 / 库存调整单总表.
class TFrmPdWork : public TfrmKindBillList
{
    Q_OBJECT
public:
    TFrmPdWork(TData &data, TSystemFunctionRight &rights, QWidget *parent = nullptr);
    void OpenDataSet() override;

protected:
    QString CaptionOf(const QString &kind) const override;
    QString BillWindowClass() const override { return QStringLiteral("TFrmpd"); }
};

// 仓库调拨单总表.
class TfrmStockdbWork : public TfrmKindBillList
{
    Q_OBJECT
public:
    TfrmStockdbWork(TData &data, TSystemFunctionRight &rights, QWidget *parent = nullptr);
    void OpenDataSet() override;

protected:
    QString CaptionOf(const QString &kind) const override;
    QString BillWindowClass() const override { return QStringLiteral("TfrmStockdb"); }
};

// 费用开支单总表.
class TfrmArapFykzWork : public TfrmComDczb
{
    Q_OBJECT
public:
    TfrmArapFykzWork(TData &data, TSystemFunctionRight &rights, QWidget *parent = nullptr);
    void OpenDataSet() override;

protected:
    TfrmComDj *CreateBillWindow() override;
};

// 其它收入单总表: the one list that deletes whole bills itself.
class TfrmArapQtsrWork : public TfrmComDczb
{
    Q_OBJECT
public:
    TfrmArapQtsrWork(TData &data, TSystemFunctionRight &rights, QWidget *parent = nullptr);
    void OpenDataSet() override;

protected:
    void FormShow() override;
    TfrmComDj *CreateBillWindow() override;
};
