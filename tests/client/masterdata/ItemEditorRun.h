#pragma once

#include "client/masterdata/ItemEdit.h"
#include "client/ui/ModalService.h"

#include <QTest>
#include <functional>

// Runs the item editor modally over items; work runs while it is open and
// active. The dialog's result, or -1 when it never became active.
inline int runItemEditor(TData &data,
                         TSystemFunctionRight &rights,
                         DataSet *items,
                         const QString &mode,
                         const std::function<void(TfrmItemEdit &)> &work)
{
    TfrmItemEdit editor(data, rights, items, mode);
    ModalService::script([&work](QDialog *dialog) {
        dialog->activateWindow();
        if (!QTest::qWaitForWindowActive(dialog))
            return -1;
        work(*static_cast<TfrmItemEdit *>(dialog));
        return dialog->isVisible() ? int(QDialog::Rejected) : dialog->result();
    });
    const int result = ModalService::showModal(&editor);
    if (editor.isVisible())
        editor.btnCancel_NewClick();
    return result;
}
