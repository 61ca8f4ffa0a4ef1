#pragma once

#include "client/data/MessageService.h"

class QMessageBox;
class QDialog;
class QWidget;

// The desktop's message service: real message boxes, shown modally through
// ModalService (so a scripted run can read and answer them too).
class WidgetMessageService : public MessageService
{
public:
    Button show(const Message &message) override;
    ReconcileAction updateError(UpdateError &error) override;

    // The box show() runs: caption, icon, the buttons in the given order, the
    // first of them the default (Enter presses it).
    static QMessageBox *createBox(const Message &message, QWidget *parent = nullptr);
    // The button of a box that was closed: the one clicked; closed some other
    // way (or gone), Cancel, else No, else the last button.
    static Button answerOf(const QMessageBox *box, const QVector<Button> &buttons);
    // The update-error dialog: caption "Update Error", the kind of update,
    // the server's message, the record's old and new values side by side
    // (grid "gridValues"; a new value the user may correct can be edited in
    // place), and one button per action: btnSkip "跳过" (the default),
    // btnCancel "撤销修改", btnCorrect "更正" (only when a value may be
    // corrected), btnRefresh "刷新", btnMerge "合并", btnAbort "中止".
    static QDialog *createUpdateErrorDialog(const UpdateError &error, QWidget *parent = nullptr);
    // The action chosen in such a dialog once it has closed: the button
    // pressed, Skip when it was closed some other way (or is gone). With
    // Correct, the new values as they stand in the grid go into
    // error.corrected.
    static ReconcileAction updateErrorAnswer(const QDialog *dialog, UpdateError &error);
};
