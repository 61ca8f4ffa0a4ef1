/*
 * Implements the column layout dialog. A private dataset over TableColumns is made before the
 * TfrmComEdit base is built, then bound to an editing grid. FormShow loads the stored rows for the
 * object name, or builds rows from the bill grid when none are stored. 确定 posts any pending edit,
 * checks every XH, then lets the base store the rows. 恢复 deletes the stored rows on the server and
 * throws away the local changes.
 */
#include "client/bills/TableColumnsEdit.h"

#include "client/data/DataModule.h"
#include "client/data/DataSource.h"
#include "client/data/MessageService.h"
#include "client/data/SharedUtilities.h"
#include "client/ui/DBEdit.h"
#include "client/ui/DBGridEh.h"

#include <QPushButton>
#include <QTabWidget>
#include <QVBoxLayout>

namespace {

// The dataset the dialog edits, made in the constructor's initialiser list
// before the editor binds to it.
DataSet *newColumnsDataSet(TData &data, QObject *owner)
{
    // The dataset is created with no owner here, because the dialog does not exist yet while the
    // base class is being initialised.
    auto *columns = new DataSet(owner);
    columns->SetConnection(&data.cn);
    columns->SetProviderName(QStringLiteral("pTableColumns"));
    // The field layout is copied from the shared TableColumns dataset, so this dataset has the
    // same fields without opening the shared one.
    CopyFieldDefinitions(data.dataSet(QStringLiteral("TableColumns")), columns);
    for (const char *name : {"IsShow", "PrintIsShow"})
        if (Field *flag = columns->FindField(QLatin1String(name)))
            flag->SetDisplayFormat(QStringLiteral("是;否"));
    return columns;
}

} // namespace

TfrmTableColumnsEdit::TfrmTableColumnsEdit(TData &data,
                                           const QString &objectName,
                                           TDBGridEh *grid,
                                           QWidget *parent)
    : TfrmComEdit(data, newColumnsDataSet(data, nullptr), QStringLiteral("M"), parent)
    , m_objectName(objectName)
    , m_billGrid(grid)
{
    SetComponentName(QStringLiteral("frmTableColumnsEdit"));
    EditCaption = QStringLiteral("格式");
    // The base hands back the dataset made by newColumnsDataSet, and the dialog keeps a pointer to
    // it.
    m_columns = EditSource()->DataSet();
    // Making the dialog the parent ties the dataset's lifetime to the dialog, since it was created
    // without an owner.
    m_columns->setParent(this);
    // The base's ID edit is pointed at XH and hidden, so XH plays the role of the record key on
    // this form.
    RzDBEdit_ID->SetDataField(QStringLiteral("XH"));
    RzDBEdit_ID->setVisible(false);
    RzPageClient->setTabText(0, QStringLiteral("格式"));

    DBGrid1 = new TDBGridEh(TabSheet_JBXX);
    DBGrid1->setObjectName(QStringLiteral("DBGrid1"));
    DBGrid1->SetDataSource(EditSource());
    DBGrid1->SetAllowAppend(false);
    DBGrid1->SetAllowInsert(false);
    DBGrid1->AddColumn(QStringLiteral("XH"), QStringLiteral("序号"), 50);
    DBGrid1->AddColumn(QStringLiteral("FieldCaption"), QStringLiteral("表格列名称"), 160);
    DBGrid1->AddColumn(QStringLiteral("Width"), QStringLiteral("宽度"), 60);
    DBGrid1->AddColumn(QStringLiteral("IsShow"), QStringLiteral("显示"), 50);
    DBGrid1->AddColumn(QStringLiteral("PrintIsShow"), QStringLiteral("打印"), 50);
    auto *page = new QVBoxLayout(TabSheet_JBXX);
    page->addWidget(DBGrid1);
    resize(520, 420);

    // There is no paging between records here; all rows are edited in the one grid.
    btnPrior_New->setVisible(false);
    btnNext_New->setVisible(false);
    // The base's insert button is reused as 恢复, and its click is handled by btnInsert_NewClick.
    btnInsert_New->setText(QStringLiteral("恢复(&A)"));
}

TfrmTableColumnsEdit::~TfrmTableColumnsEdit() = default;

QString TfrmTableColumnsEdit::CheckPositions(const QVector<QVariant> &positions)
{
    // The count of rows is the upper bound. For example, with positions {1, 2, 5} the count is 3,
    // and 5 gives "序号不能大于3".
    const int count = int(positions.size());
    for (const QVariant &position : positions) {
        double value = 0;
        try {
            // A value that cannot be turned into a number gets the same message as a value below
            // 1.
            value = VariantToFloat(position);
        } catch (const DataError &) {
            return QStringLiteral("序号不能小于1");
        }
        if (value < 1)
            return QStringLiteral("序号不能小于1");
        // Only the range of each value is checked; the first value out of range decides the
        // message.
        if (value > count)
            return QStringLiteral("序号不能大于") + QString::number(count);
    }
    return QString();
}

void TfrmTableColumnsEdit::loadRows()
{
    // The dataset is closed and its statement rebuilt each time, so a second show reads the stored
    // rows again.
    m_columns->Close();
    m_columns->SetCommandText(QStringLiteral(" select * from TableColumns where TableName=")
                              + QuotedSql(m_objectName) + QStringLiteral(" order by XH"));
    m_columns->Open();
    if (!m_columns->IsEmpty() || !m_billGrid)
        return;
    // Nothing stored: the grid's visible columns in the order shown.
    int position = 0;
    // Hidden grid columns get no row. The kept columns are numbered 1, 2, 3… with no gaps, so the
    // new rows always pass CheckPositions.
    for (int i = 0; i < m_billGrid->ColumnCount(); ++i) {
        const GridColumn *column = m_billGrid->Column(i);
        if (!column->Visible())
            continue;
        m_columns->Append();
        m_columns->FieldByName(QStringLiteral("TableName"))->SetAsString(m_objectName);
        m_columns->FieldByName(QStringLiteral("FieldName"))->SetAsString(column->FieldName());
        m_columns->FieldByName(QStringLiteral("FieldCaption"))->SetAsString(column->Title());
        m_columns->FieldByName(QStringLiteral("Width"))->SetAsInteger(m_billGrid->ColumnWidth(i));
        m_columns->FieldByName(QStringLiteral("IsShow"))->SetAsBoolean(true);
        m_columns->FieldByName(QStringLiteral("PrintIsShow"))->SetAsBoolean(true);
        m_columns->FieldByName(QStringLiteral("XH"))->SetAsInteger(++position);
        m_columns->Post();
    }
    // Going back to the first row leaves the grid at the top after the rows are appended.
    m_columns->First();
}

void TfrmTableColumnsEdit::FormShow()
{
    try {
        // If loading fails, the message is shown and the form still opens through the base
        // FormShow.
        loadRows();
    } catch (const DataError &error) {
        MessageService::instance().error(error.message());
    }
    TfrmComEdit::FormShow();
    // The restore button is shown after the base FormShow, so the base's own handling of that
    // button cannot leave it hidden.
    btnInsert_New->setVisible(true);
    DBGrid1->setFocus();
}

void TfrmTableColumnsEdit::btnOk_NewClick()
{
    if (!m_columns->Active())
        return;
    // What is still typed in the grid counts.
    if (DBGrid1->IsEditing() && !DBGrid1->UpdateData())
        return;
    QVector<QVariant> positions;
    try {
        // The pending row is posted first, so its XH is among the values collected below.
        if (m_columns->State() == DataSetState::Edit || m_columns->State() == DataSetState::Insert)
            m_columns->Post();
        // Walking the rows moves the cursor, so the current row is saved as a bookmark and
        // restored if it is still valid.
        const DataSet::Bookmark here = m_columns->GetBookmark();
        for (m_columns->First(); !m_columns->Eof(); m_columns->Next())
            positions << m_columns->FieldByName(QStringLiteral("XH"))->Value();
        if (m_columns->BookmarkValid(here))
            m_columns->GotoBookmark(here);
    } catch (const AbortError &) {
        // An abort raised while posting is silent by design, so the dialog just stays open.
        return;
    } catch (const DataError &error) {
        MessageService::instance().error(error.message());
        return;
    }
    const QString problem = CheckPositions(positions);
    if (!problem.isEmpty()) {
        MessageService::instance().error(problem, QStringLiteral("格式设置失败"));
        return;
    }
    // The base saves only after every position has passed the check, and MyAfterApplyUpdates then
    // reports success.
    TfrmComEdit::btnOk_NewClick();
}

void TfrmTableColumnsEdit::MyAfterApplyUpdates()
{
    MessageService::instance().information(QStringLiteral("格式设置成功，请关闭单据重新打开！"),
                                           QStringLiteral("格式设置成功"));
}

void TfrmTableColumnsEdit::btnInsert_NewClick()
{
    using B = MessageService::Button;
    // No is the default button, so pressing Enter by mistake leaves the layout alone.
    if (MessageService::instance().question(QStringLiteral("确定要恢复到默认的格式吗？"),
                                            QStringLiteral("恢复"),
                                            {B::Yes, B::No},
                                            B::No)
        != B::Yes)
        return;
    // The delete runs straight on the server for this object name only, whatever the grid shows.
    if (!Data().ExecSQL(QStringLiteral(" delete from TableColumns where TableName=")
                        + QuotedSql(m_objectName))) {
        MessageService::instance().error(QStringLiteral("恢复默认格式失败，请稍后再试！"));
        return;
    }
    // The rows on screen are gone on the server: nothing is left to send.
    try {
        // An unfinished edit is cancelled before the cached changes are dropped, so nothing from
        // the old rows is applied later.
        if (m_columns->State() == DataSetState::Edit || m_columns->State() == DataSetState::Insert)
            m_columns->Cancel();
        m_columns->CancelUpdates();
    } catch (const DataError &) {
    }
    MessageService::instance().information(QStringLiteral("已恢复到默认格式，请关闭单据重新打开！"),
                                           QStringLiteral("格式恢复成功"));
    // The dialog closes as accepted, without going through the base's save path.
    done(QDialog::Accepted);
}
