// The dialogs the bill window opens from its lines and its toolbar: the item
// picker of the item code's ellipsis and the column layout of "格式".
#include "client/bills/BillPickers.h"
#include "client/bills/ComDj.h"

void TfrmComDj::OpenItemPicker(const QString &searchText)
{
    BillPickers::PickItems(m_data, m_rights, DetailSet(), objectName(), searchText, this);
}

void TfrmComDj::aFormatExecute()
{
    // The window reads the layout when it opens; the dialog says so.
    BillPickers::EditColumnLayout(m_data, FObjectName, DBGrid1, this);
}
