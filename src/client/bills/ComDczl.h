#pragma once

#include "client/masterdata/ComJbzl.h"

// A list window with a detail: the list keeps track of which of its grids is
// the current one (the main grid DBGrid1 after show) and enables its actions
// by that grid's dataset.
class TfrmComDczl : public TfrmComJbzl
{
    Q_OBJECT
public:
    TfrmComDczl(TData &data, TSystemFunctionRight &rights, QWidget *parent = nullptr);

    TDBGridEh *CurrentGrid = nullptr;

    void SetButton() override;

protected:
    void FormShow() override;
    // The current grid's dataset holds rows.
    bool CurrentGridHasRows() const;
};
