#pragma once

#include "client/masterdata/ComEdit.h"

#include <QString>
#include <QVariant>
#include <QVector>

class TDBGridEh;

// The column layout dialog "格式" of a bill window: one row per grid column
// (TableColumns under the window's object name, or made from the grid's
// visible columns when none is stored) with position, caption, width and
// whether the column is shown on screen and in print. "确定" stores the rows
// when every position lies between 1 and the number of rows; "恢复(&A)"
// removes them, so the window opens with its own layout again. The bill
// window reads the layout when it opens.
class TfrmTableColumnsEdit : public TfrmComEdit
{
    Q_OBJECT
public:
    TfrmTableColumnsEdit(TData &data,
                         const QString &objectName,
                         TDBGridEh *grid,
                         QWidget *parent = nullptr);
    ~TfrmTableColumnsEdit() override;

    TDBGridEh *DBGrid1 = nullptr;
    DataSet *Columns() const { return m_columns; }
    QString LayoutObjectName() const { return m_objectName; }

    // Empty when every position lies between 1 and the number of positions;
    // otherwise the message for the first that does not (Null counts as 0).
    static QString CheckPositions(const QVector<QVariant> &positions);

public Q_SLOTS:
    void btnOk_NewClick() override;     // "确定(&Q)"
    void btnInsert_NewClick() override; // "恢复(&A)"

protected:
    void FormShow() override;
    void MyAfterApplyUpdates() override;

private:
    void loadRows();

    DataSet *m_columns = nullptr;
    QString m_objectName;
    TDBGridEh *m_billGrid = nullptr;
};
