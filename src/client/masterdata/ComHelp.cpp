/*
 * Implements a lookup dialog over one list. Search boxes whose tooltips name columns feed
 * SetFilter, which builds a LIKE condition in Filter, and Find then lets the kind's SetParam and
 * OpenData hooks reopen the list bound to dsList. On the first show the dialog places itself,
 * hooks the list dataset's AfterOpen and AfterScroll events under a DataSetEventsGuard, and routes
 * keys from its widgets through eventFilter. There, Enter in a box searches and the navigation
 * keys drive the grid. Confirming copies fields of the current row into TargetDataSet and records
 * its ID, MC and BH. release removes the filters, clears the events and closes the list, and both
 * done and the destructor call it.
 */
#include "client/masterdata/ComHelp.h"

#include "client/data/DataModule.h"
#include "client/data/DataSource.h"
#include "client/data/MessageService.h"
#include "client/ui/DBGridEh.h"
#include "client/ui/ModalService.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScreen>
#include <QScrollBar>
#include <QTableView>
#include <QVBoxLayout>

TfrmComHelp::TfrmComHelp(TData &data, QWidget *parent)
    : TFrmRoot(parent)
    , m_data(data)
{
    setObjectName(QStringLiteral("TfrmComHelp"));
    // dsList is created unbound. FormShow reads the dataset from it on the first show, so it must
    // be bound before then; if it is still unbound, the list stays empty and 选中退出 stays disabled.
    dsList = new DataSource(this);

    Edit1 = new QLineEdit(this);
    Edit2 = new QLineEdit(this);
    // A search box's tooltip names the column it filters, and a leading "%" lets the match start
    // anywhere. A bare "%" leaves an empty column name, so SetFilter skips Edit2 until a kind puts
    // a column after the "%"; Edit1 has no tooltip, so it is skipped until it gets one.
    Edit2->setToolTip(QStringLiteral("%"));
    CbItem = new QCheckBox(QStringLiteral("显示全部货品"), this);
    CbItem->setVisible(false);
    btnFind = new QPushButton(QStringLiteral("查找"), this);
    auto *search = new QHBoxLayout;
    search->addWidget(new QLabel(QStringLiteral("编号"), this));
    search->addWidget(Edit1);
    search->addWidget(new QLabel(QStringLiteral("名称"), this));
    search->addWidget(Edit2);
    search->addWidget(CbItem);
    search->addWidget(btnFind);
    search->addStretch(1);

    DBGrid1 = new TDBGridEh(this);
    DBGrid1->SetDataSource(dsList);
    DBGrid1->SetReadOnly(true);
    DBGrid1->SetRowSelect(true);
    DBGrid1->SetShowFooter(true);

    btnOk = new QPushButton(QStringLiteral("选中退出"), this);
    btnCancel = new QPushButton(QStringLiteral("取消"), this);
    btnNew = new QPushButton(QStringLiteral("增加(&A)"), this);
    btnModify = new QPushButton(QStringLiteral("修改(&E)"), this);
    btnDel = new QPushButton(QStringLiteral("删除(&D)"), this);
    btnLayout = new QPushButton(QStringLiteral("栏目布局"), this);
    btnLayout->setVisible(false);
    // With autoDefault off and no default button, QDialog's own Enter handling presses no button;
    // eventFilter decides what Enter does.
    for (QPushButton *b : {btnOk, btnCancel, btnNew, btnModify, btnDel, btnFind, btnLayout})
        b->setAutoDefault(false);
    auto *buttons = new QHBoxLayout;
    buttons->addWidget(btnNew);
    buttons->addWidget(btnModify);
    buttons->addWidget(btnDel);
    buttons->addWidget(btnLayout);
    buttons->addStretch(1);
    buttons->addWidget(btnOk);
    buttons->addWidget(btnCancel);

    auto *layout = new QVBoxLayout(this);
    layout->addLayout(search);
    layout->addWidget(DBGrid1, 1);
    layout->addLayout(buttons);
    resize(720, 420);

    connect(btnFind, &QPushButton::clicked, this, &TfrmComHelp::Find);
    connect(btnOk, &QPushButton::clicked, this, [this] { btnOkClick(); });
    connect(btnCancel, &QPushButton::clicked, this, &QDialog::reject);
    connect(btnNew, &QPushButton::clicked, this, [this] { btnNewClick(); });
    connect(btnModify, &QPushButton::clicked, this, [this] { btnModifyClick(); });
    connect(btnDel, &QPushButton::clicked, this, [this] { btnDelClick(); });
    // Activating a grid row (double-click or Enter in the grid) chooses it, the same as 选中退出.
    connect(DBGrid1, &TDBGridEh::rowActivated, this, [this] { DBGrid1DblClick(); });
}

TfrmComHelp::~TfrmComHelp()
{
    release();
}

void TfrmComHelp::showEvent(QShowEvent *event)
{
    TFrmRoot::showEvent(event);
    // Show events come again each time the dialog is reshown; placement and FormShow run only for
    // the first one.
    if (m_shown)
        return;
    m_shown = true;
    // At the left edge of the screen, the bottom 4 pixels above the bottom
    // of the main window.
    QWidget *main = parentWidget() ? parentWidget()->window() : QApplication::activeWindow();
    const QRect area = main ? main->frameGeometry() : screen()->availableGeometry();
    move(screen()->availableGeometry().left(), area.bottom() - frameGeometry().height() - 4);
    FormShow();
}

void TfrmComHelp::FormShow()
{
    ListDataSet = dsList->DataSet();
    if (ListDataSet) {
        // The guard is made before AfterOpen and AfterScroll are replaced, and it lives until
        // release drops it.
        m_guard = std::make_unique<DataSetEventsGuard>(ListDataSet);
        ListDataSet->Events().AfterOpen = [this](DataSet &) { dsAfterOpen(); };
        ListDataSet->Events().AfterScroll = [this](DataSet &) { dsAfterScroll(); };
        if (!ListDataSet->Active())
            ListDataSet->Open();
    }
    // Called directly because an already open list is not reopened here, so no AfterOpen fires to
    // set the state of the Ok button.
    dsAfterOpen();
    // Line edits and combo boxes get the filter, so a plain Enter in them reaches
    // SetFilter_KeyDown.
    for (QWidget *box : findChildren<QWidget *>()) {
        if (qobject_cast<QLineEdit *>(box) || qobject_cast<QComboBox *>(box)) {
            switchEnterAsTab(box, false);
            box->installEventFilter(this);
        }
    }
    // Every other widget outside the grid also gets the filter, so the focus and scrolling keys of
    // FormKeyDown work from buttons and labels. The grid and its children are left out so their
    // own keys reach the view unchanged.
    for (QWidget *w : findChildren<QWidget *>())
        if (w != DBGrid1 && !DBGrid1->isAncestorOf(w))
            w->installEventFilter(this);
    if (Edit1->isVisible() && Edit1->isEnabled())
        Edit1->setFocus();
}

bool TfrmComHelp::eventFilter(QObject *watched, QEvent *event)
{
    if (event->type() == QEvent::KeyPress) {
        auto *key = static_cast<QKeyEvent *>(event);
        // Boxes are checked first, so a plain Enter searches before FormKeyDown sees it. Keys that
        // neither handler takes go on to the base filter.
        if ((qobject_cast<QLineEdit *>(watched) || qobject_cast<QComboBox *>(watched))
            && SetFilter_KeyDown(key))
            return true;
        if (FormKeyDown(watched, key))
            return true;
    }
    return TFrmRoot::eventFilter(watched, event);
}

bool TfrmComHelp::SetFilter_KeyDown(QKeyEvent *event)
{
    // Only an unmodified Enter searches; Ctrl+Enter and Shift+Enter fall through to FormKeyDown,
    // which moves the focus.
    if ((event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter)
        && event->modifiers() == Qt::NoModifier) {
        Find();
        return true;
    }
    return false;
}

bool TfrmComHelp::FormKeyDown(QObject *, QKeyEvent *event)
{
    const int key = event->key();
    const bool enter = key == Qt::Key_Return || key == Qt::Key_Enter;
    if (enter && event->modifiers() == Qt::ControlModifier) {
        focusNextChild();
        return true;
    }
    if (enter && event->modifiers() == Qt::ShiftModifier) {
        focusPreviousChild();
        return true;
    }
    switch (key) {
    case Qt::Key_PageUp:
    case Qt::Key_PageDown:
    case Qt::Key_End:
    case Qt::Key_Home:
    case Qt::Key_Up:
    case Qt::Key_Down: {
        // Modified presses such as Shift+Down stay with the focused widget.
        if (event->modifiers() != Qt::NoModifier)
            return false;
        // A fresh press without modifiers goes to the grid's view, so the current row moves while
        // the focus stays in the search box; the original press is consumed.
        QKeyEvent copy(QEvent::KeyPress, key, Qt::NoModifier);
        QApplication::sendEvent(DBGrid1->view(), &copy);
        return true;
    }
    case Qt::Key_Left:
    case Qt::Key_Right:
        if (event->modifiers() == Qt::ControlModifier) {
            QScrollBar *bar = DBGrid1->view()->horizontalScrollBar();
            // Ctrl+Left and Ctrl+Right scroll the columns by four single steps. With a step of 20
            // and a value of 100, the result is 20 or 180; QScrollBar clamps it to its range.
            bar->setValue(bar->value()
                          + (key == Qt::Key_Left ? -bar->singleStep() * 4 : bar->singleStep() * 4));
            return true;
        }
        return false;
    default:
        return false;
    }
}

void TfrmComHelp::SetFilter()
{
    // GetFilter gives the kind's fixed start, which is empty by default. Each box with both a
    // column and text then adds one condition. Example: tooltip "%PM" with text A'B adds " and PM
    // like '%A''B%'", and tooltip "BH" with text 01 adds " and BH like '01%'".
    Filter = GetFilter();
    for (QWidget *box : findChildren<QWidget *>()) {
        QString text;
        if (auto *edit = qobject_cast<QLineEdit *>(box))
            text = edit->text();
        else if (auto *combo = qobject_cast<QComboBox *>(box))
            text = combo->currentText();
        else
            continue;
        QString field = box->toolTip();
        QString prefix;
        if (field.startsWith(QLatin1Char('%'))) {
            prefix = QStringLiteral("%");
            field = field.mid(1);
        }
        if (field.isEmpty() || text.isEmpty())
            continue;
        // Quotes in the text are doubled, so any search text makes a valid statement.
        text.replace(QLatin1Char('\''), QStringLiteral("''"));
        Filter += QStringLiteral(" and ") + field + QStringLiteral(" like ") + QStringLiteral("'")
                  + prefix + text + QStringLiteral("%") + QStringLiteral("'");
    }
}

void TfrmComHelp::Find()
{
    WaitCursor wait;
    // SetFilter only fills Filter. SetParam and OpenData, which the kind supplies, are the steps
    // that can put it to use.
    SetFilter();
    OpenDataSet();
}

void TfrmComHelp::OpenDataSet()
{
    SetParam();
    OpenData();
}

void TfrmComHelp::dsAfterOpen()
{
    // Choosing needs a current row. The state is recomputed after an open, after the editor closes
    // and after a delete.
    btnOk->setEnabled(ListDataSet && ListDataSet->Active() && !ListDataSet->IsEmpty());
}

void TfrmComHelp::btnOkClick()
{
    // A grid double-click also comes here, so the disabled check covers that path too.
    if (!btnOk->isEnabled() || !ListDataSet)
        return;
    if (TargetDataSet) {
        // The target is put into Edit unless it is already being edited or inserted, so the writes
        // below have a record to go into. The record is left unposted.
        if (TargetDataSet->State() != DataSetState::Edit
            && TargetDataSet->State() != DataSetState::Insert)
            TargetDataSet->Edit();
        if (!TargetFields.isEmpty()) {
            // Targets and sources pair by position, separated by ';'. A missing or blank source
            // uses the target's own name. Example: targets "KHID;KHMC" with sources "ID" copy ID
            // into KHID and KHMC into KHMC.
            const QStringList targets = TargetFields.split(QLatin1Char(';'));
            const QStringList sources = SourceFields.split(QLatin1Char(';'));
            for (int i = 0; i < targets.size(); ++i) {
                const QString target = targets.at(i).trimmed();
                if (target.isEmpty())
                    continue;
                QString source = i < sources.size() ? sources.at(i).trimmed() : QString();
                if (source.isEmpty())
                    source = target;
                Field *to = TargetDataSet->FieldByName(target);
                Field *from = ListDataSet->FieldByName(source);
                // A field is written only when its text differs, so unchanged fields are not
                // touched.
                if (to->AsString() != from->AsString())
                    to->SetAsString(from->AsString());
            }
        } else {
            // Without TargetFields, each list field goes to the same-named target field, but only
            // if that field is a writable data field. Fields the target lacks are skipped.
            for (Field *from : ListDataSet->Fields()) {
                Field *to = TargetDataSet->FindField(from->FieldName());
                if (to && to->Kind() == FieldKind::Data && !to->ReadOnly())
                    to->SetAsString(from->AsString());
            }
        }
    }
    Selected = true;
    auto value = [this](const char *name) {
        // A list without one of these fields yields an empty string for it.
        Field *f = ListDataSet->FindField(QLatin1String(name));
        return f ? f->AsString() : QString();
    };
    SelectedID = value("ID");
    SelectedName = value("MC");
    SelectedBH = value("BH");
    accept();
}

QDialog *TfrmComHelp::LoadEditForm(const QString &)
{
    // By default there is no editor, so 增加 and 修改 only recompute the Ok button and return the
    // focus to Edit1.
    return nullptr;
}

void TfrmComHelp::runEditor(const QString &mode)
{
    // runEditor owns the editor: it shows it modally, then deletes it. EditForm points to it only
    // while it is open.
    EditForm = LoadEditForm(mode);
    if (EditForm) {
        ModalService::showModal(EditForm);
        delete EditForm;
        EditForm = nullptr;
    }
    dsAfterOpen();
    if (Edit1->isVisible() && Edit1->isEnabled())
        Edit1->setFocus();
}

void TfrmComHelp::btnNewClick()
{
    runEditor(QStringLiteral("A"));
}

void TfrmComHelp::btnModifyClick()
{
    // 修改 needs a current row; 增加 does not.
    if (ListDataSet && ListDataSet->Active() && !ListDataSet->IsEmpty())
        runEditor(QStringLiteral("M"));
}

void TfrmComHelp::btnDelClick()
{
    if (!ListDataSet || !ListDataSet->Active() || ListDataSet->IsEmpty())
        return;
    if (MessageService::instance().question(QStringLiteral("确定要删除此项资料吗?"),
                                            QStringLiteral("资料删除"),
                                            {MessageService::Button::Yes,
                                             MessageService::Button::No},
                                            MessageService::Button::No)
        != MessageService::Button::Yes)
        return;
    ListDataSet->Delete();
    // A positive result is taken as a refusal, and CancelUpdates restores the row so the list
    // shows what the server still holds.
    if (ListDataSet->ApplyUpdates(0) > 0)
        ListDataSet->CancelUpdates(); // refused: the row comes back
    dsAfterOpen();
}

void TfrmComHelp::DBGrid1DblClick()
{
    btnOkClick();
}

void TfrmComHelp::release()
{
    // The filters come off first. The handlers that point at this dialog are then cleared before
    // the guard is dropped and the list is closed.
    for (QWidget *w : findChildren<QWidget *>())
        w->removeEventFilter(this);
    if (ListDataSet) {
        ListDataSet->Events().AfterOpen = nullptr;
        ListDataSet->Events().AfterScroll = nullptr;
        m_guard.reset();
        ListDataSet->Close();
    }
    m_guard.reset();
}

void TfrmComHelp::done(int result)
{
    // The list is released before the base class delivers the result.
    release();
    TFrmRoot::done(result);
}
