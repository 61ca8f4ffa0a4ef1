/*
 * Implements the item condition dialog and the function that turns its rows into SQL. The dialog
 * holds an in-memory table of three fixed rows shown in an editable grid; the 逻辑 and 比较关系 cells
 * get drop-down menus through pickFromList. On 确定 the pending cell edit is committed, Rows walks
 * the table into ItemConditionRow values, and ItemConditionText validates and joins them; a
 * refusal shows a warning and keeps the dialog open. Execute clears the previous result and runs
 * the dialog modally, and Instance keeps one dialog for the whole run so the typed rows persist
 * between calls.
 */
#include "client/masterdata/ItemCondition.h"

#include "client/data/DataSet.h"
#include "client/data/DataSource.h"
#include "client/data/Field.h"
#include "client/data/MessageService.h"
#include "client/data/SharedUtilities.h"
#include "client/ui/DBGridEh.h"
#include "client/ui/ModalService.h"

#include <QHBoxLayout>
#include <QMenu>
#include <QPointer>
#include <QPushButton>
#include <QVBoxLayout>

namespace {

// The only item columns a row may test; checked case-insensitively, and the row's column name
// comes from the table's BH field.
const QStringList columns{QStringLiteral("BH"), QStringLiteral("PM"), QStringLiteral("ZJM")};

// Assumes the field exists; FieldByName is used without a check.
QString field(DataSet *table, const char *name)
{
    return table->FieldByName(QLatin1String(name))->AsString();
}

} // namespace

const QStringList &TdlgFilter_New::Operators()
{
    static const QStringList list{QStringLiteral("="),
                                  QStringLiteral("<>"),
                                  QStringLiteral(">"),
                                  QStringLiteral("<"),
                                  QStringLiteral(">="),
                                  QStringLiteral("<="),
                                  QStringLiteral("包含")};
    return list;
}

const QStringList &TdlgFilter_New::Links()
{
    static const QStringList list{QStringLiteral("或"), QStringLiteral("与")};
    return list;
}

// Example: rows (或, BH, =, A1) and (与, PM, 包含, 笔) give "(H.BH='A1') and (H.PM like '%笔%')"; the
// first counted row's 或 is accepted and ignored. No space is put between the operator and the
// quoted value.
std::optional<QString> ItemConditionText(const QVector<ItemConditionRow> &rows)
{
    QString text;
    bool first = true;
    for (const ItemConditionRow &row : rows) {
        // Rows without a value are skipped without touching first, so "first" means the first row
        // that has a value, and only that row's 逻辑 is ignored.
        if (row.value.isEmpty())
            continue;
        const QString op = row.op.trimmed();
        const QString flag = row.flag.trimmed();
        // The first row's 逻辑 joins nothing; every later row needs one, or
        // two conditions would stand side by side and make no statement.
        if (!columns.contains(row.column, Qt::CaseInsensitive)
            || !TdlgFilter_New::Operators().contains(op)
            || !((first && flag.isEmpty()) || TdlgFilter_New::Links().contains(flag)))
            return std::nullopt;
        if (!first)
            text += flag == u"或" ? QStringLiteral(" or ") : QStringLiteral(" and ");
        first = false;
        text += QStringLiteral("(H.") + row.column;
        if (op == u"包含")
            text += QStringLiteral(" like ")
                    + QuotedSql(QLatin1Char('%') + row.value + QLatin1Char('%'));
        else
            text += op + QuotedSql(row.value);
        text += QLatin1Char(')');
    }
    // An empty string, not nullopt, when every row was skipped.
    return text;
}

TdlgFilter_New *TdlgFilter_New::Instance()
{
    // A QPointer, so if the dialog has been destroyed the next call makes a fresh one; the dialog
    // has no parent.
    static QPointer<TdlgFilter_New> dialog;
    if (!dialog)
        dialog = new TdlgFilter_New;
    return dialog;
}

TdlgFilter_New::TdlgFilter_New(QWidget *parent)
    : TFrmRoot(parent)
{
    setObjectName(QStringLiteral("dlgFilter_New"));
    setWindowTitle(QStringLiteral("选择货品"));

    Table = new DataSet(this);
    Table->setObjectName(QStringLiteral("Table"));
    // BH holds the item column the row tests, MC its caption and SZ the typed value.
    Table->addField(QStringLiteral("flag"), FieldDataType::String, 8)
        ->SetDisplayLabel(QStringLiteral("逻辑"));
    Table->addField(QStringLiteral("BH"), FieldDataType::String, 32);
    Table->addField(QStringLiteral("MC"), FieldDataType::String, 32)
        ->SetDisplayLabel(QStringLiteral("名称"));
    Table->addField(QStringLiteral("BJGX"), FieldDataType::String, 32)
        ->SetDisplayLabel(QStringLiteral("比较关系"));
    // Wide enough for any item name or code (40 characters) and more, so a
    // whole name can be looked for.
    Table->addField(QStringLiteral("SZ"), FieldDataType::String, 255)
        ->SetDisplayLabel(QStringLiteral("数值"));
    Table->CreateDataSet();
    // Every row starts as 或 / 包含 with no value, so an untouched dialog yields an empty condition.
    const char *rows[][2] = {{"BH", "货品编号"}, {"PM", "货品名称"}, {"ZJM", "助记码"}};
    for (const auto &row : rows)
        Table->AppendRecord({QStringLiteral("或"),
                             QLatin1String(row[0]),
                             QString::fromUtf8(row[1]),
                             QStringLiteral("包含"),
                             QVariant()});
    Table->First();
    dsTable = new DataSource(this);
    dsTable->SetDataSet(Table);

    dgTable = new TDBGridEh(this);
    dgTable->setObjectName(QStringLiteral("dgTable"));
    dgTable->SetDataSource(dsTable);
    // No rows can be added or inserted, so the table always has exactly the three rows made above.
    dgTable->SetAllowAppend(false);
    dgTable->SetAllowInsert(false);
    dgTable->AddColumn(QStringLiteral("flag"), QStringLiteral("逻辑"), 60);
    // The caption column is read-only; only 逻辑, 比较关系 and 数值 are edited.
    dgTable->AddColumn(QStringLiteral("MC"), QStringLiteral("名称"), 90)->SetReadOnly(true);
    dgTable->AddColumn(QStringLiteral("BJGX"), QStringLiteral("比较关系"), 80);
    dgTable->AddColumn(QStringLiteral("SZ"), QStringLiteral("数值"), 160);
    // Both picked columns get a permanent drop-down button whose click reaches pickFromList with
    // the column index.
    for (const char *pick : {"flag", "BJGX"}) {
        GridColumn *column = dgTable->ColumnByFieldName(QLatin1String(pick));
        column->SetButtonStyle(EditButtonStyle::DropDown);
        column->SetAlwaysShowEditButton(true);
    }
    connect(dgTable, &TDBGridEh::editButtonClicked, this, &TdlgFilter_New::pickFromList);

    btnOk = new QPushButton(QStringLiteral("确定"), this);
    btnOk->setObjectName(QStringLiteral("btnOk"));
    // Neither button is a default, so Enter pressed while editing a cell does not press 确定.
    btnOk->setDefault(false);
    btnOk->setAutoDefault(false);
    btnCancel = new QPushButton(QStringLiteral("取消"), this);
    btnCancel->setObjectName(QStringLiteral("btnCancel"));
    btnCancel->setAutoDefault(false);
    auto *buttons = new QHBoxLayout;
    buttons->addStretch(1);
    buttons->addWidget(btnOk);
    buttons->addWidget(btnCancel);
    auto *layout = new QVBoxLayout(this);
    layout->addWidget(dgTable, 1);
    layout->addLayout(buttons);
    resize(440, 200);
    connect(btnOk, &QPushButton::clicked, this, &TdlgFilter_New::btnOkClick);
    // Esc rejects the dialog as 取消 does (QDialog's own key).
    connect(btnCancel, &QPushButton::clicked, this, &QDialog::reject);
}

// The drop-down of 逻辑 and 比较关系: the offered entries in a list over the cell.
void TdlgFilter_New::pickFromList(int column)
{
    GridColumn *gridColumn = dgTable->Column(column);
    if (!gridColumn)
        return;
    const bool link = gridColumn->FieldName() == QLatin1String("flag");
    QMenu list(this);
    for (const QString &entry : link ? Links() : Operators())
        list.addAction(entry);
    // The menu opens under the current row's cell of that column, or row 0's when there is no
    // current row.
    const QRect cell = dgTable->CellRect(qMax(dgTable->CurrentRow(), 0), column);
    QAction *chosen = list.exec(dgTable->mapToGlobal(cell.bottomLeft()));
    // A dismissed menu or a failed commit of the cell being edited leaves the row unchanged.
    if (!chosen || !dgTable->UpdateData())
        return;
    // The table is put into edit only from browse, so a row already being edited is written and
    // posted as it is.
    if (Table->State() == DataSetState::Browse)
        Table->Edit();
    Table->FieldByName(gridColumn->FieldName())->SetAsString(chosen->text());
    Table->Post();
}

QVector<ItemConditionRow> TdlgFilter_New::Rows()
{
    QVector<ItemConditionRow> rows;
    // The walk moves the cursor, so the current row is remembered and restored afterwards.
    const DataSet::Bookmark here = Table->GetBookmark();
    for (Table->First(); !Table->Eof(); Table->Next())
        rows.append(
            {field(Table, "flag"), field(Table, "BH"), field(Table, "BJGX"), field(Table, "SZ")});
    Table->GotoBookmark(here);
    return rows;
}

void TdlgFilter_New::btnOkClick()
{
    if (!dgTable->UpdateData())
        return;
    // The cell edit is posted first so that Rows reads what was just typed.
    if (Table->State() != DataSetState::Browse)
        Table->Post();
    const std::optional<QString> text = ItemConditionText(Rows());
    if (!text) {
        MessageService::instance().warning(
            QStringLiteral(
                "逻辑只能是“或”“与”，比较关系只能是 =、<>、>、<、>=、<= 或“包含”，请重新选择！"),
            windowTitle());
        return;
    }
    ConditionText = *text;
    accept();
}

bool TdlgFilter_New::Execute()
{
    // Cleared first, so after a cancelled run ConditionText is empty.
    ConditionText.clear();
    return ModalService::showModal(this) == QDialog::Accepted;
}
