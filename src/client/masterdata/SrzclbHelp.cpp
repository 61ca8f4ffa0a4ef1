/*
 * Implements the picker for income and expense categories. Each time the picker is shown, it
 * reloads its list with a query that keeps one side only; the side is chosen by comparing the
 * window caption in FilterPart. It then moves the cursor to the first code that begins with
 * SearchText. Adding a category passes the same side to the editor, so new entries land on the
 * side being picked. Deleting first counts the uses of the category in QTSR and FYKZ, and calls
 * the base delete only when neither table refers to it.
 */
#include "client/masterdata/SrzclbHelp.h"

#include "client/data/DataModule.h"
#include "client/data/DataSource.h"
#include "client/data/MessageService.h"
#include "client/masterdata/SrzclbEdit.h"
#include "client/ui/DBGridEh.h"

#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

TfrmSrzclbHelp::TfrmSrzclbHelp(TData &data, QWidget *parent)
    : TfrmComHelp(data, parent)
{
    setObjectName(QStringLiteral("frmSrzclbHelp"));
    setWindowTitle(QStringLiteral("选择收支类别"));
    // The list reads the data module's shared dataset named "SrzclbHelp", and OpenData replaces
    // its query text.
    dsList->SetDataSet(data.dataSet(QStringLiteral("SrzclbHelp")));
    DBGrid1->setObjectName(QStringLiteral("DBGrid1"));
    DBGrid1->AddColumn(QStringLiteral("BH"), QStringLiteral("编号"), 80);
    DBGrid1->AddColumn(QStringLiteral("MC"), QStringLiteral("名称"), 160);
    DBGrid1->AddColumn(QStringLiteral("BZ"), QStringLiteral("备注"), 160);
    Edit1->setToolTip(QStringLiteral("BH"));
    Edit2->setToolTip(QStringLiteral("%MC"));
    // The search boxes, the find button and every QLabel under the window are hidden, so only the
    // grid and the buttons remain.
    for (QWidget *w : {static_cast<QWidget *>(Edit1),
                       static_cast<QWidget *>(Edit2),
                       static_cast<QWidget *>(btnFind)})
        w->setVisible(false);
    for (QLabel *label : findChildren<QLabel *>())
        label->setVisible(false);
    btnOk->setObjectName(QStringLiteral("btnOk"));
    btnCancel->setObjectName(QStringLiteral("btnCancel"));
}

QString TfrmSrzclbHelp::FilterPart() const
{
    // The whole caption must match for the expense filter. Any other caption, including the bare
    // "选择收支类别" set in the constructor, gives the income filter.
    return windowTitle() == QStringLiteral("选择收支类别 - 支出类")
               ? QStringLiteral(" SRL = False ")
               : QStringLiteral(" SRL = True ");
}

QString TfrmSrzclbHelp::Statement() const
{
    // "where 1=1 and" lets the side filter be appended as a plain condition. For the expense
    // caption the text becomes "... where 1=1 and  SRL = False  order by BH", and aSRL names each
    // row's side.
    return QStringLiteral("select *,iif(SRL,'收入类','支出类') as aSRL from SRZCLB  where 1=1 and ")
           + FilterPart() + QStringLiteral(" order by BH");
}

void TfrmSrzclbHelp::OpenData()
{
    DataSet *list = dsList->DataSet();
    // Closing, setting the text and reopening makes each show reload the list under the current
    // caption.
    list->Close();
    list->SetCommandText(Statement());
    list->Open();
}

void TfrmSrzclbHelp::FormShow()
{
    // The list is reloaded before the base show runs, and the search below works on the fresh
    // rows.
    OpenData();
    TfrmComHelp::FormShow();
    DataSet *list = dsList->DataSet();
    // When there is no search text or the list did not open, the cursor stays where the base show
    // left it.
    if (SearchText.isEmpty() || !list->Active())
        return;
    // The scan starts at the first row and stops on the first code with the prefix, ignoring case.
    // With codes "101" and "02" and SearchText "0", it stops on "02".
    for (list->First(); !list->Eof(); list->Next()) {
        if (list->FieldByName(QStringLiteral("BH"))
                ->AsString()
                .startsWith(SearchText, Qt::CaseInsensitive))
            return;
    }
    // When no code matches, the cursor goes back to the first row rather than staying past the
    // end.
    list->First();
}

QDialog *TfrmSrzclbHelp::LoadEditForm(const QString &mode)
{
    // The editor works directly on the picker's list dataset, so a saved category appears in the
    // list.
    auto *editor = new TfrmSrzclbEdit(Data(), dsList->DataSet(), mode, this);
    // a category added here is one of the side being picked
    editor->NewIncome = FilterPart() == u" SRL = True ";
    return editor;
}

void TfrmSrzclbHelp::btnDelClick()
{
    DataSet *list = dsList->DataSet();
    // With an inactive or empty list there is nothing to check, and the base delete runs at once.
    if (list && list->Active() && !list->IsEmpty()) {
        const QString id = list->FieldByName(QStringLiteral("ID"))->AsString();
        DataSet *scratch = Data().GetTmpDataSet();
        bool used = false;
        // QTSR is checked first. FYKZ is queried only when QTSR showed no use.
        for (const char *lines : {"QTSR", "FYKZ"}) {
            if (used)
                break;
            const QString sql = QStringLiteral("select count(*) from ") + QLatin1String(lines)
                                + QStringLiteral(" where SRZCLBID = ") + id;
            // unread counts as used: nothing is deleted on a doubt
            used = !Data().OpenSQL(scratch, sql, true) || scratch->Fields().at(0)->AsInteger() > 0;
        }
        // The scratch dataset is closed once, after both counts have been read.
        scratch->Close();
        if (used) {
            MessageService::instance().information(
                QStringLiteral("此收支类别已用在其它收入或费用开支单据中，不能删除！"));
            return;
        }
    }
    TfrmComHelp::btnDelClick();
}
