/*
 * Shows MessageService messages as QMessageBoxes and a refused record's update error as a dialog
 * of its old and new values, with one button per reconcile action. Both paths follow the same
 * order: a static function builds the window, ModalService runs it modally, a static function
 * reads the answer from the closed window, then the window is deleted. The window is held in a
 * QPointer throughout, and the answer functions fall back to a default answer when it is gone or
 * was closed without a button.
 */
#include "client/ui/WidgetMessageService.h"

#include "client/ui/ModalService.h"

#include <QApplication>
#include <QDialog>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QMessageBox>
#include <QPointer>
#include <QPushButton>
#include <QTableWidget>
#include <QVBoxLayout>

namespace {

// None and any unlisted value give NoButton.
QMessageBox::StandardButton standardButton(MessageService::Button button)
{
    using B = MessageService::Button;
    switch (button) {
    case B::Ok:
        return QMessageBox::Ok;
    case B::Cancel:
        return QMessageBox::Cancel;
    case B::Yes:
        return QMessageBox::Yes;
    case B::No:
        return QMessageBox::No;
    case B::Abort:
        return QMessageBox::Abort;
    case B::Retry:
        return QMessageBox::Retry;
    case B::Ignore:
        return QMessageBox::Ignore;
    case B::None:
        break;
    }
    return QMessageBox::NoButton;
}

// Error maps to Critical; None gives NoIcon.
QMessageBox::Icon boxIcon(MessageService::Icon icon)
{
    using I = MessageService::Icon;
    switch (icon) {
    case I::Information:
        return QMessageBox::Information;
    case I::Warning:
        return QMessageBox::Warning;
    case I::Error:
        return QMessageBox::Critical;
    case I::Question:
        return QMessageBox::Question;
    case I::None:
        break;
    }
    return QMessageBox::NoIcon;
}

// The buttons asked, each once, in order; a message without any gets OK.
QVector<MessageService::Button> shownButtons(const MessageService::Message &message)
{
    QVector<MessageService::Button> buttons;
    for (MessageService::Button b : message.buttons)
        if (b != MessageService::Button::None && !buttons.contains(b))
            buttons << b;
    // For example {Yes, None, Yes, No} gives {Yes, No}, and {None} or an empty list gives {Ok}.
    if (buttons.isEmpty())
        buttons << MessageService::Button::Ok;
    return buttons;
}

// "NAME = value" as the data module writes a field of a refused record.
QPair<QString, QString> splitFieldValue(const QString &text)
{
    // Splits at the first separator only: "QTY = 5 = 6" gives ("QTY", "5 = 6"); text without one
    // gives an empty field name and the whole text as value.
    const qsizetype at = text.indexOf(QStringLiteral(" = "));
    if (at < 0)
        return {QString(), text};
    return {text.left(at), text.mid(at + 3)};
}

} // namespace

QMessageBox *WidgetMessageService::createBox(const Message &message, QWidget *parent)
{
    auto *box = new QMessageBox(parent);
    box->setWindowTitle(message.caption);
    box->setTextFormat(Qt::PlainText); // texts may hold "<", as SQL does
    box->setText(message.text);
    box->setIcon(boxIcon(message.icon));
    const QVector<Button> buttons = shownButtons(message);
    for (Button b : buttons)
        box->addButton(standardButton(b));
    // shownButtons never returns an empty list, so first() always has an element.
    box->setDefaultButton(standardButton(buttons.first()));
    return box;
}

MessageService::Button WidgetMessageService::answerOf(const QMessageBox *box,
                                                      const QVector<Button> &buttons)
{
    // A null box (its QPointer cleared) or one closed by Escape or the title bar has no clicked
    // button.
    if (QAbstractButton *clicked = box ? box->clickedButton() : nullptr) {
        // The clicked button is mapped back through the requested list, so the answer is always
        // one of the buttons asked for.
        const QMessageBox::StandardButton chosen = box->standardButton(clicked);
        for (Button b : buttons)
            if (standardButton(b) == chosen)
                return b;
    }
    // Fallback order: with {Yes, No} a box closed without a click answers No; with {Ok} it answers
    // Ok.
    if (buttons.contains(Button::Cancel))
        return Button::Cancel;
    if (buttons.contains(Button::No))
        return Button::No;
    return buttons.isEmpty() ? Button::Ok : buttons.last();
}

MessageService::Button WidgetMessageService::show(const Message &message)
{
    // Guarded: the parent window may go while the box is open.
    QPointer<QMessageBox> box = createBox(message, QApplication::activeWindow());
    // The box may be deleted while it is open, for example along with its parent; the QPointer
    // then reads null.
    ModalService::showModal(box);
    // answerOf copes with a null box, and delete of a null pointer does nothing.
    const Button answer = answerOf(box, shownButtons(message));
    delete box;
    return answer;
}

namespace {

// Dynamic property on the dialog holding the chosen action as an int; the buttons write it and
// updateErrorAnswer reads it.
const char actionProperty[] = "reconcileAction";

struct ActionButton
{
    ReconcileAction action;
    const char *name;
    const char16_t *text;
    const char16_t *tip;
};

// The actions the dialog offers, left to right.
const ActionButton actionButtons[] = {
    {ReconcileAction::Skip, "btnSkip", u"跳过", u"这条记录先不保存，修改留着，接着处理下一条"},
    {ReconcileAction::Cancel, "btnCancel", u"撤销修改", u"放弃对这条记录的修改，恢复原来的值"},
    {ReconcileAction::Correct,
     "btnCorrect",
     u"更正",
     u"按表中“新值”一栏改正后的值，下次保存时再提交"},
    {ReconcileAction::Refresh, "btnRefresh", u"刷新", u"放弃修改，显示服务器上这条记录现在的内容"},
    {ReconcileAction::Merge,
     "btnMerge",
     u"合并",
     u"以服务器上这条记录现在的内容为准，加上自己的修改，下次保存时再提交"},
    {ReconcileAction::Abort, "btnAbort", u"中止", u"修改都留着，其余出错的记录不再询问"},
};

// The grid's third column; edited new values are read back from it.
constexpr int newValueColumn = 2;

} // namespace

QDialog *WidgetMessageService::createUpdateErrorDialog(const UpdateError &error, QWidget *parent)
{
    auto *dialog = new QDialog(parent);
    dialog->setObjectName(QStringLiteral("UpdateErrorDialog"));
    dialog->setWindowTitle(QStringLiteral("Update Error"));
    auto *layout = new QVBoxLayout(dialog);

    auto *kind = new QLabel(QStringLiteral("更新类型：") + error.kind, dialog);
    kind->setObjectName(QStringLiteral("lblUpdateType"));
    layout->addWidget(kind);
    auto *caption = new QLabel(QStringLiteral("错误信息："), dialog);
    layout->addWidget(caption);
    auto *message = new QLabel(error.message, dialog);
    message->setObjectName(QStringLiteral("lblErrorMessage"));
    message->setWordWrap(true);
    message->setTextInteractionFlags(Qt::TextSelectableByMouse);
    layout->addWidget(message);

    // One row per value on the longer side: 3 old and 5 new values give 5 rows, the last two with
    // an empty old value.
    const int rows = int(qMax(error.oldValues.size(), error.newValues.size()));
    auto *table = new QTableWidget(rows, 3, dialog);
    table->setObjectName(QStringLiteral("gridValues"));
    table->setHorizontalHeaderLabels(
        {QStringLiteral("字段"), QStringLiteral("原值"), QStringLiteral("新值")});
    table->verticalHeader()->hide();
    // Any key typed in an editable cell starts editing it, besides double-click and the edit key.
    table->setEditTriggers(QAbstractItemView::DoubleClicked | QAbstractItemView::EditKeyPressed
                           | QAbstractItemView::AnyKeyPressed);
    table->setSelectionBehavior(QAbstractItemView::SelectItems);
    bool anyCorrectable = false;
    for (int row = 0; row < rows; ++row) {
        // value() past the end gives an empty string, which splits into an empty field and an
        // empty value.
        const auto oldPart = splitFieldValue(error.oldValues.value(row));
        const auto newPart = splitFieldValue(error.newValues.value(row));
        const bool hasOld = row < error.oldValues.size();
        const bool hasNew = row < error.newValues.size();
        // A missing entry in error.correctable counts as false, and a row without a new value is
        // never correctable.
        const bool correctable = hasNew && error.correctable.value(row);
        anyCorrectable = anyCorrectable || correctable;
        // The field name comes from the old value, else from the new one.
        const QString field = oldPart.first.isEmpty() ? newPart.first : oldPart.first;
        auto *fieldItem = new QTableWidgetItem(field);
        auto *oldItem = new QTableWidgetItem(hasOld ? oldPart.second : QString());
        auto *newItem = new QTableWidgetItem(hasNew ? newPart.second : QString());
        // Every cell is made read-only first; only a correctable new value is then made editable
        // again.
        for (QTableWidgetItem *item : {fieldItem, oldItem, newItem})
            item->setFlags(item->flags() & ~Qt::ItemIsEditable);
        if (correctable)
            newItem->setFlags(newItem->flags() | Qt::ItemIsEditable);
        // The new value is bold only when both sides exist and their values differ.
        if (hasOld && hasNew && oldPart.second != newPart.second) {
            QFont bold = newItem->font();
            bold.setBold(true);
            newItem->setFont(bold);
        }
        table->setItem(row, 0, fieldItem);
        table->setItem(row, 1, oldItem);
        table->setItem(row, newValueColumn, newItem);
    }
    table->horizontalHeader()->setSectionResizeMode(0, QHeaderView::ResizeToContents);
    table->horizontalHeader()->setSectionResizeMode(1, QHeaderView::Stretch);
    table->horizontalHeader()->setSectionResizeMode(2, QHeaderView::Stretch);
    layout->addWidget(table);

    auto *question = new QLabel(anyCorrectable ? QStringLiteral(
                                    "这条记录怎么处理？要更正，先在“新值”一栏改好，再按“更正”。")
                                               : QStringLiteral("这条记录怎么处理？"),
                                dialog);
    question->setObjectName(QStringLiteral("lblQuestion"));
    layout->addWidget(question);
    auto *buttons = new QHBoxLayout;
    for (const ActionButton &entry : actionButtons) {
        auto *button = new QPushButton(QString::fromUtf16(entry.text), dialog);
        button->setObjectName(QLatin1String(entry.name));
        button->setToolTip(QString::fromUtf16(entry.tip));
        // Without this a focused button would become the default, and Enter would stop pressing
        // Skip.
        button->setAutoDefault(false);
        // Correct is enabled only when at least one row is correctable.
        if (entry.action == ReconcileAction::Correct)
            button->setEnabled(anyCorrectable);
        if (entry.action == ReconcileAction::Skip)
            button->setDefault(true);
        // Stored as an int so the lambda can put it in a QVariant property.
        const int action = int(entry.action);
        QObject::connect(button, &QPushButton::clicked, dialog, [dialog, table, action] {
            // A value still being typed counts as typed: leaving the cell
            // commits it.
            table->setCurrentItem(nullptr);
            // The property is set before accept(), so it is in place by the time the modal run
            // ends.
            dialog->setProperty(actionProperty, action);
            dialog->accept();
        });
        buttons->addWidget(button);
    }
    layout->addLayout(buttons);
    dialog->resize(600, 380);
    return dialog;
}

ReconcileAction WidgetMessageService::updateErrorAnswer(const QDialog *dialog, UpdateError &error)
{
    // Cleared first, so values from an earlier answer never survive an answer other than Correct.
    error.corrected.clear();
    // Rejected (Escape, the close button) or deleted while open counts as Skip.
    if (!dialog || dialog->result() != QDialog::Accepted)
        return ReconcileAction::Skip;
    const QVariant chosen = dialog->property(actionProperty);
    // Accepted without a button press leaves the property unset, which also counts as Skip.
    if (!chosen.isValid())
        return ReconcileAction::Skip;
    const auto action = ReconcileAction(chosen.toInt());
    if (action == ReconcileAction::Correct) {
        // The grid is found by the object name the dialog gave it.
        const auto *table = dialog->findChild<QTableWidget *>(QStringLiteral("gridValues"));
        // Every row up to the number of new values is read, editable or not, so error.corrected
        // lines up with error.newValues by index.
        for (int row = 0; table && row < error.newValues.size() && row < table->rowCount(); ++row)
            error.corrected << table->item(row, newValueColumn)->text();
    }
    return action;
}

ReconcileAction WidgetMessageService::updateError(UpdateError &error)
{
    // Guarded like the message box: the dialog may be deleted while it is open.
    QPointer<QDialog> dialog = createUpdateErrorDialog(error, QApplication::activeWindow());
    ModalService::showModal(dialog);
    // Runs even when the dialog is gone; updateErrorAnswer then answers Skip with an empty
    // corrected list.
    const ReconcileAction action = updateErrorAnswer(dialog, error);
    delete dialog;
    return action;
}
