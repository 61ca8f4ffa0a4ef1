#pragma once

#include "client/data/MessageService.h"

class QApplication;
class QMessageBox;
class QDialog;
class QWidget;

// The desktop's message service: real message boxes, shown modally through
// ModalService (so a scripted run can read and answer them too).
class WidgetMessageService : public MessageService
{
public:
    Button show(const Message &message) override;
    void updateError(const UpdateError &error) override;

    // The box show() runs: caption, icon, the buttons in the given order, the
    // first of them the default (Enter presses it).
    static QMessageBox *createBox(const Message &message, QWidget *parent = nullptr);
    // The button of a box that was closed: the one clicked; closed some other
    // way (or gone), Cancel, else No, else the last button.
    static Button answerOf(const QMessageBox *box, const QVector<Button> &buttons);
    // The update-error dialog: caption "Update Error", the kind of update,
    // the server's message, and the record's old and new values side by side.
    static QDialog *createUpdateErrorDialog(const UpdateError &error, QWidget *parent = nullptr);
};

// Loads Qt's own Chinese translation (standard button texts such as
// "是(&Y)", "取消") into the application; false when the file is missing.
bool installChineseTranslations(QApplication &application);
