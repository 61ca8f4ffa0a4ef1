/*
 * Turns the date list into a bill list. It adds 查看 beside 打开 and routes Enter and row activation
 * to change or view. LoadEditForm opens the bill window modally, and aDelExecute deletes whole
 * bills. Subclasses supply CreateBillWindow, typically through CreateRegisteredBillWindow and the
 * window factory, and name ZbTableName and MxTableName to make deleting possible. SetButton
 * recomputes which actions are enabled and then reassigns Enter; it runs after show, after a bill
 * window closes and after a delete.
 */
#include "client/bills/ComDczb.h"

#include "client/bills/ComDj.h"
#include "client/data/DataModule.h"
#include "client/data/DataSet.h"
#include "client/data/Field.h"
#include "client/data/MessageService.h"
#include "client/data/SharedUtilities.h"
#include "client/data/SocketConnection.h"
#include "client/ui/DBGridEh.h"
#include "client/workspace/WindowFactory.h"

#include <QAction>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QShortcut>
#include <QStyle>
#include <QToolBar>
#include <QToolButton>

TfrmComDczb::TfrmComDczb(TData &data, TSystemFunctionRight &rights, QWidget *parent)
    : TfrmComDcrq(data, rights, parent)
{
    aView = new QAction(QStringLiteral("查看(&V)"), this);
    aView->setObjectName(QStringLiteral("aView"));
    aView->setShortcutContext(Qt::WidgetWithChildrenShortcut);
    addAction(aView);
    // Its button stands after 打开, and follows the action as the others do.
    btnView = new QToolButton(ToolBar1);
    btnView->setObjectName(QStringLiteral("btnView"));
    btnView->setText(QStringLiteral("查看"));
    btnView->setIcon(style()->standardIcon(QStyle::SP_FileDialogInfoView));
    btnView->setToolButtonStyle(Qt::ToolButtonTextUnderIcon);
    btnView->setAutoRaise(true);
    QAction *before = nullptr;
    // Keeps the last action whose widget is btnNew, and the view button is inserted before it. If
    // btnNew is not on the toolbar, before stays null and insertWidget appends the button at the
    // end.
    for (QAction *place : ToolBar1->actions())
        if (ToolBar1->widgetForAction(place) == btnNew)
            before = place;
    ToolBar1->insertWidget(before, btnView);
    connect(btnView, &QToolButton::clicked, aView, &QAction::trigger);
    // The button mirrors the action's enabled state by hand, because it has no default action.
    connect(aView, &QAction::changed, btnView, [this] { btnView->setEnabled(aView->isEnabled()); });
    // In the popup menu 查看 goes just before aNew.
    PopupMenu1->insertAction(aNew, aView);
    connect(aView, &QAction::triggered, this, [this] { Handle([this] { aViewExecute(); }); });
    // 删除 stays hidden; its key still deletes the bill.
    DeleteKey = new QShortcut(QKeySequence(Qt::CTRL | Qt::Key_D), this);
    DeleteKey->setObjectName(QStringLiteral("DeleteKey"));
    DeleteKey->setContext(Qt::WidgetWithChildrenShortcut);
    // (A hidden action counts as disabled: the rights and the rows decide.)
    connect(DeleteKey, &QShortcut::activated, this, [this] {
        // Tag(aDel) == 0 takes the place of aDel's enabled state, together with the same rows
        // check that SetButton uses.
        if (Tag(aDel) == 0 && CurrentGridHasRows())
            Handle([this] { aDelExecute(); });
    });
}

void TfrmComDczb::FormCreate()
{
    TfrmComDcrq::FormCreate();
    // Bill lists have no search row.
    Panel1->hide();
    // A nonzero tag blocks search for this list, and SetButton also disables it on every call.
    SetTag(aSearch, 1);
    aSearch->setEnabled(false);
}

void TfrmComDczb::FormShow()
{
    TfrmComDcrq::FormShow();
    // Enablement is recomputed after the base show has made DBGrid1 the current grid.
    SetButton();
}

void TfrmComDczb::SetButton()
{
    TfrmComDcrq::SetButton();
    aSearch->setEnabled(false);
    // 查看 is only for the main grid, and a nonzero tag blocks it, as it does the other actions.
    aView->setEnabled(CurrentGrid == DBGrid1 && Tag(aView) == 0 && CurrentGridHasRows());
    // Enter is reassigned last, because the choice depends on aModify's enabled state that was
    // just set.
    SetEnterKeys();
}

void TfrmComDczb::SetEnterKeys()
{
    // Enter opens the bill (or shows it when it may not be changed), except
    // while a date picker has it. 打开 loses Ctrl+E to Enter.
    const QKeySequence enter(Qt::Key_Return);
    if (InDatePicker()) {
        aModify->setShortcut(QKeySequence());
        aView->setShortcut(QKeySequence());
    } else if (aModify->isEnabled()) {
        // Only one of the two actions holds Return at a time. If two actions shared the key it
        // would be ambiguous and neither would fire.
        aModify->setShortcut(enter);
        aView->setShortcut(QKeySequence());
    } else {
        aModify->setShortcut(QKeySequence());
        aView->setShortcut(enter);
    }
}

void TfrmComDczb::RowActivated()
{
    // In select mode the base class handles the activated row.
    if (SelectMode)
        TfrmComDcrq::RowActivated();
    else if (aModify->isEnabled())
        LoadEditForm(QStringLiteral("M"));
    else if (aView->isEnabled())
        LoadEditForm(QStringLiteral("V"));
}

void TfrmComDczb::aViewExecute()
{
    if (aView->isEnabled())
        LoadEditForm(QStringLiteral("V"));
}

TfrmComDj *TfrmComDczb::CreateRegisteredBillWindow(const QString &windowClass)
{
    // A created widget that is not a TfrmComDj is deleted and reported. A null result from the
    // factory is reported too, and null is returned.
    QWidget *created = WindowFactory::Create(windowClass);
    auto *bill = qobject_cast<TfrmComDj *>(created);
    if (!bill) {
        delete created;
        MessageService::instance().error(QStringLiteral("无法打开单据窗口：") + windowClass);
    }
    return bill;
}

void TfrmComDczb::LoadEditForm(const QString &mode)
{
    if (!ListDataSet)
        return;
    // Change and view need a bill to stand on.
    if ((mode == QLatin1String("M") || mode == QLatin1String("V"))
        && (!ListDataSet->Active() || ListDataSet->IsEmpty()))
        return;
    // The window is destroyed as soon as ShowModal returns, before SetButton looks at the list
    // again, since the bill window works on the list's dataset.
    std::unique_ptr<TfrmComDj> bill(CreateBillWindow());
    if (!bill)
        return;
    // FMode is set before ShowModal, whose first show runs FormCreate and FormShow, so both see
    // the mode.
    bill->FMode = mode;
    bill->ShowModal();
    bill.reset();
    SetButton();
}

void TfrmComDczb::aDelExecute()
{
    if (!ListDataSet || !ListDataSet->Active() || ListDataSet->IsEmpty())
        return;
    MessageService &messages = MessageService::instance();
    // A nonzero uFlag refuses the delete; the message asks for the bill to be un-audited first.
    if (ListDataSet->FieldByName(QStringLiteral("uFlag"))->AsInteger() != 0) {
        messages.error(QStringLiteral("本单据已经审核,不能删除。请反审后再删除单据"));
        return;
    }
    // Both table names must be set; when neither is set, only the header table's message is shown.
    if (ZbTableName.isEmpty()) {
        messages.error(QStringLiteral("没有设置主表表名，不能删除！"));
        return;
    }
    if (MxTableName.isEmpty()) {
        messages.error(QStringLiteral("没有设置明细表表名，不能删除！"));
        return;
    }
    if (messages.show({QStringLiteral("确实要删除吗？"),
                       QStringLiteral("确认"),
                       MessageService::Icon::Information,
                       {MessageService::Button::Yes, MessageService::Button::No},
                       MessageService::Button::No})
        != MessageService::Button::Yes)
        return;
    // The lines are matched on ZBID by the unquoted header ID, and the header is matched by its
    // quoted DJBH. The lines' statement comes first and the statements run in list order.
    const QString id = ListDataSet->FieldByName(QStringLiteral("ID"))->AsString();
    const QString number = ListDataSet->FieldByName(QStringLiteral("DJBH"))->AsString();
    DeleteCurrentBill(
        {QStringLiteral("Delete from ") + MxTableName + QStringLiteral(" where ZBID =") + id,
         QStringLiteral("Delete from ") + ZbTableName + QStringLiteral(" where DJBH =")
             + QuotedSql(number)});
}

void TfrmComDczb::DeleteCurrentBill(const QStringList &statements)
{
    // What belongs to the bill goes together or not at all.
    {
        TransactionScope transaction(Data().cn);
        DataSet *scratch = Data().GetTmpDataSet();
        for (const QString &statement : statements) {
            // One scratch dataset runs each statement in turn and is closed before the next one.
            scratch->SetCommandText(statement);
            scratch->Execute();
            scratch->Close();
        }
        // If a statement throws, Commit is never reached and the exception leaves the block, so
        // the list is not changed below.
        transaction.Commit();
    }
    // The bill is gone on the server: the list drops its row without a
    // change record a later apply could send again.
    if (ListDataSet->ChangeCount() == 0) {
        ListDataSet->Delete();
        ListDataSet->MergeChangeLog();
    } else {
        aRefreshExecute();
    }
    SetButton();
}

TfrmComDclbzb::TfrmComDclbzb(TData &data, TSystemFunctionRight &rights, QWidget *parent)
    : TfrmComDczb(data, rights, parent)
{}

void TfrmComDclbzb::FormCreate()
{
    TfrmComDczb::FormCreate();
    // The date panel is shown here explicitly for this list.
    PanelDate->show();
    DBGrid1->SetShowFooter(true);
}
