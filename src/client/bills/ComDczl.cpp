/*
 * Keeps track of the list's current grid. 打开 and 删除 are enabled only when that grid's dataset is
 * open and holds rows and the action's tag is 0. FormShow resets the current grid to DBGrid1
 * before the base show runs, so the base already sees it.
 */
#include "client/bills/ComDczl.h"

#include "client/data/DataSet.h"
#include "client/ui/DBGridEh.h"

#include <QAction>

TfrmComDczl::TfrmComDczl(TData &data, TSystemFunctionRight &rights, QWidget *parent)
    : TfrmComJbzl(data, rights, parent)
{}

void TfrmComDczl::FormShow()
{
    CurrentGrid = DBGrid1;
    TfrmComJbzl::FormShow();
}

bool TfrmComDczl::CurrentGridHasRows() const
{
    const TDBGridEh *grid = CurrentGrid ? CurrentGrid : DBGrid1;
    DataSet *dataSet = grid->DataSet();
    return dataSet && dataSet->Active() && !dataSet->IsEmpty();
}

void TfrmComDczl::SetButton()
{
    TfrmComJbzl::SetButton();
    const bool hasRows = CurrentGridHasRows();
    aModify->setEnabled(Tag(aModify) == 0 && hasRows);
    aDel->setEnabled(Tag(aDel) == 0 && hasRows);
}
