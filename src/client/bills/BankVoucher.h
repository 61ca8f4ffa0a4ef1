#pragma once

#include "client/ui/FrmRoot.h"

class QLabel;
class TData;

// 银行存款/取款: one bank deposit or withdrawal (a row of YHCKQK), read-only,
// as the bill opener shows it from a report row. 关闭 or Esc closes it.
class TfrmYhckqkCk : public TFrmRoot
{
    Q_OBJECT
public:
    TfrmYhckqkCk(TData &data, qint64 voucherId, QWidget *parent = nullptr);

    QLabel *lblRQ = nullptr;
    QLabel *lblJSR = nullptr;
    QLabel *lblZCZH = nullptr;
    QLabel *lblZRZH = nullptr;
    QLabel *lblPH = nullptr;
    QLabel *lblJE = nullptr;
    QLabel *lblBZ = nullptr;
};
