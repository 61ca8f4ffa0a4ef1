/*
 * Implements the modal record editor: the constructor builds a button column and a tab widget
 * whose first page holds the ID box, all bound to one data source over the caller's dataset. On
 * the first show, FormShow opens the dataset, starts an appended or inserted record for modes A
 * and I, and swaps in the editor's dataset event handlers behind a guard. Saving runs in this
 * order: push typed text into the record, check the duplicate rules, post (number clean-up and the
 * required-field check), apply with no error allowed, then MyAfterApplyUpdates. Closing goes
 * through done, which discards unaccepted edits, restores the saved handlers and disconnects the
 * change signal once.
 */
#include "client/masterdata/ComEdit.h"

#include "client/data/BillNumbers.h"
#include "client/data/DataModule.h"
#include "client/data/DataSource.h"
#include "client/data/MessageService.h"
#include "client/data/NumberFormat.h"
#include "client/ui/DBCheckBox.h"
#include "client/ui/DBComboBox.h"
#include "client/ui/DBDateEdit.h"
#include "client/ui/DBEdit.h"
#include "client/ui/DBMemo.h"
#include "client/ui/FieldDataLink.h"

#include <QAbstractSpinBox>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QHBoxLayout>
#include <QLayout>
#include <QPalette>
#include <QPushButton>
#include <QRadioButton>
#include <QScreen>
#include <QShowEvent>
#include <QTabBar>
#include <QTabWidget>
#include <QVBoxLayout>

namespace {

// A function-local static, so a single filler is shared by every editor and is built on first use.
TfrmComEdit::ComboBoxFiller &comboBoxFiller()
{
    static TfrmComEdit::ComboBoxFiller filler;
    return filler;
}

// The link of a data-aware control; null for any other widget.
FieldDataLink *linkOf(QWidget *control)
{
    // A data-aware control owns its FieldDataLink as a direct child, so the search looks no deeper
    // and the links of nested controls are not picked up.
    return control->findChild<FieldDataLink *>(QString(), Qt::FindDirectChildrenOnly);
}

// Strings and memos count as empty when their text is empty, and dates and times when they are
// null. A numeric field counts as empty when it holds 0, so a required quantity of 0 is reported
// as missing; any other type is never empty.
bool isEmptyRequired(const Field &field)
{
    switch (field.DataType()) {
    case FieldDataType::String:
    case FieldDataType::Memo:
        return field.AsString().isEmpty();
    case FieldDataType::Date:
    case FieldDataType::DateTime:
    case FieldDataType::Time:
        return field.IsNull();
    default:
        return field.IsNumeric() && field.AsFloat() == 0;
    }
}

void showDataError(const DataError &error)
{
    MessageService::instance().error(error.message());
}

bool isCommandButton(const QWidget *w)
{
    // Check boxes and radio buttons are QAbstractButton subclasses but take input, so they are not
    // treated as command buttons.
    return qobject_cast<const QAbstractButton *>(w) && !qobject_cast<const QCheckBox *>(w)
           && !qobject_cast<const QRadioButton *>(w);
}

// The controls of a page that take typed input, in reading order: line by
// line from the top, left to right within a line. Parts of a composite
// control (a combo box's edit) are left to the control.
QList<QWidget *> inputsInReadingOrder(QWidget *page)
{
    // A page not shown yet has its boxes laid out now, so they have places.
    if (QLayout *layout = page->layout()) {
        // Resizing a hidden page to its parent's size before activating the layout gives its boxes
        // the positions they will have when shown.
        if (!page->isVisible() && page->parentWidget())
            page->resize(page->parentWidget()->size());
        layout->activate();
    }
    QList<QWidget *> inputs;
    const auto widgets = page->findChildren<QWidget *>();
    for (QWidget *w : widgets) {
        // Skipped are widgets that can't take Tab focus, that pass focus to a proxy, that are
        // windows of their own, that are hidden within the page, command buttons and tab bars.
        if (!(w->focusPolicy() & Qt::TabFocus) || w->focusProxy() || w->isWindow()
            || !w->isVisibleTo(page) || isCommandButton(w) || qobject_cast<QTabBar *>(w))
            continue;
        bool part = false;
        // Any ancestor below the page that is a combo box, a spin box or itself Tab-focusable
        // makes w an inner part, for example the line edit inside an editable combo box.
        for (QWidget *up = w->parentWidget(); up && up != page; up = up->parentWidget()) {
            if (qobject_cast<QComboBox *>(up) || qobject_cast<QAbstractSpinBox *>(up)
                || (up->focusPolicy() & Qt::TabFocus)) {
                part = true;
                break;
            }
        }
        if (!part)
            inputs << w;
    }
    struct Place
    {
        QWidget *widget;
        QRect rect;
    };
    QVector<Place> places;
    // Positions are mapped into page coordinates so that boxes inside nested containers can be
    // compared.
    for (QWidget *w : std::as_const(inputs))
        places.append({w, QRect(w->mapTo(page, QPoint(0, 0)), w->size())});
    std::stable_sort(places.begin(), places.end(), [](const Place &a, const Place &b) {
        return a.rect.center().y() < b.rect.center().y();
    });
    // A line holds the boxes whose middles lie within the first box's height.
    QList<QWidget *> ordered;
    // Worked example: a first box with top 10 and height 21 has bottom 30. A box whose centre is
    // at y 28 joins its line, while one centred at y 40 starts the next line. Each line is then
    // ordered by left edge, and the stable sort keeps equal left edges in vertical order.
    for (int i = 0; i < places.size();) {
        const QRect first = places.at(i).rect;
        int end = i + 1;
        while (end < places.size() && places.at(end).rect.center().y() <= first.bottom())
            ++end;
        std::stable_sort(places.begin() + i,
                         places.begin() + end,
                         [](const Place &a, const Place &b) {
                             return a.rect.left() < b.rect.left();
                         });
        for (int k = i; k < end; ++k)
            ordered << places.at(k).widget;
        i = end;
    }
    return ordered;
}

} // namespace

// The flags make a fixed-size dialog with only a title and a system menu. m_source wraps the
// caller's dataset, and FormShow later finds that dataset again through RzDBEdit_ID's data source.
TfrmComEdit::TfrmComEdit(TData &data, DataSet *dataSet, const QString &mode, QWidget *parent)
    : TFrmRoot(parent,
               Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowSystemMenuHint
                   | Qt::MSWindowsFixedSizeDialogHint)
    , EditMode(mode)
    , m_data(data)
{
    SetComponentName(QStringLiteral("frmComEdit"));
    m_source = new ::DataSource(dataSet, this);

    auto *outer = new QHBoxLayout(this);

    RzPanelClient = new QWidget(this);
    RzPanelClient->setObjectName(QStringLiteral("RzPanelClient"));
    auto *clientLayout = new QVBoxLayout(RzPanelClient);
    clientLayout->setContentsMargins(0, 0, 0, 0);
    RzPageClient = new QTabWidget(RzPanelClient);
    RzPageClient->setObjectName(QStringLiteral("RzPageClient"));
    clientLayout->addWidget(RzPageClient);
    TabSheet_JBXX = new QWidget(RzPageClient);
    TabSheet_JBXX->setObjectName(QStringLiteral("TabSheet_JBXX"));
    RzPageClient->addTab(TabSheet_JBXX, QStringLiteral("基本信息"));
    RzDBEdit_ID = new DBEdit(TabSheet_JBXX);
    RzDBEdit_ID->setObjectName(QStringLiteral("RzDBEdit_ID"));
    RzDBEdit_ID->SetDataSource(m_source);
    RzPanelLeft = new QWidget(this);
    RzPanelLeft->setObjectName(QStringLiteral("RzPanelLeft"));
    auto *buttons = new QVBoxLayout(RzPanelLeft);
    buttons->setContentsMargins(0, 0, 0, 0);
    auto button = [&](const char *name, const QString &caption) {
        auto *b = new QPushButton(caption, RzPanelLeft);
        b->setObjectName(QLatin1String(name));
        // With auto-default off, a button that gets focus does not become the dialog's default
        // button and take the Enter key.
        b->setAutoDefault(false);
        buttons->addWidget(b);
        return b;
    };
    btnPrior_New = button("btnPrior_New", QStringLiteral("前一(&B)"));
    btnNext_New = button("btnNext_New", QStringLiteral("后一(&N)"));
    btnInsert_New = button("btnInsert_New", QStringLiteral("新增(&A)"));
    btnOk_New = button("btnOk_New", QStringLiteral("确定(&Q)"));
    btnCancel_New = button("btnCancel_New", QStringLiteral("取消(&C)"));
    buttons->addStretch(1);
    outer->addWidget(RzPanelLeft);
    outer->addWidget(RzPanelClient, 1);

    connect(btnPrior_New, &QPushButton::clicked, this, [this] { btnPrior_NewClick(); });
    connect(btnNext_New, &QPushButton::clicked, this, [this] { btnNext_NewClick(); });
    connect(btnInsert_New, &QPushButton::clicked, this, [this] { btnInsert_NewClick(); });
    connect(btnOk_New, &QPushButton::clicked, this, [this] { btnOk_NewClick(); });
    connect(btnCancel_New, &QPushButton::clicked, this, [this] { btnCancel_NewClick(); });
}

TfrmComEdit::~TfrmComEdit() = default;

void TfrmComEdit::SetComboBoxFiller(ComboBoxFiller filler)
{
    // The filler is looked up each time a combo box drops down (see restyleControls), so replacing
    // it also affects editors that are already open.
    comboBoxFiller() = std::move(filler);
}

void TfrmComEdit::SetComponentName(const QString &name)
{
    setObjectName(name);
    setWindowTitle(name);
}

const DataSetEvents &TfrmComEdit::SavedEvents() const
{
    static const DataSetEvents none;
    // Before FormShow has installed the guard, an empty static set of events is returned.
    return m_savedEvents ? m_savedEvents->saved() : none;
}

QVariant TfrmComEdit::OldValue(const QString &fieldName) const
{
    // An invalid QVariant is returned when there is no dataset yet, when the field is unknown, or
    // when the field's index lies beyond the snapshot.
    if (!m_editDataSet)
        return {};
    const Field *field = m_editDataSet->FindField(fieldName);
    if (!field || field->Index() >= OldValues.size())
        return {};
    return OldValues.at(field->Index());
}

bool TfrmComEdit::editing() const
{
    return m_editDataSet
           && (m_editDataSet->State() == DataSetState::Edit
               || m_editDataSet->State() == DataSetState::Insert);
}

void TfrmComEdit::showEvent(QShowEvent *event)
{
    TFrmRoot::showEvent(event);
    // m_shown makes centring and FormShow happen on the first show only; later shows, for example
    // after a minimise, change nothing.
    if (m_shown)
        return;
    m_shown = true;
    // Centred on the screen.
    if (const QScreen *screen = this->screen()) {
        // frameGeometry includes the window frame, so the whole window is centred in the screen's
        // available area.
        QRect frame = frameGeometry();
        frame.moveCenter(screen->availableGeometry().center());
        move(frame.topLeft());
    }
    try {
        FormShow();
    } catch (const AbortError &) {
    } catch (const DataError &error) {
        showDataError(error);
    }
}

void TfrmComEdit::restyleControls()
{
    const QString frame = palette().color(QPalette::Dark).name();
    const auto widgets = findChildren<QWidget *>();
    for (QWidget *w : widgets) {
        if (!linkOf(w) && !qobject_cast<QAbstractSpinBox *>(w))
            continue;
        const char *type = w->metaObject()->className();
        // The selector names the widget's own class, so the border is meant for that control
        // rather than for other kinds of child widget inside it.
        w->setStyleSheet(
            QStringLiteral("%1 { border: 1px solid %2; }").arg(QLatin1String(type), frame));
        // Combo boxes of editors that fill their own lists are not connected to the shared filler.
        if (auto *combo = qobject_cast<DBComboBox *>(w); combo && !FillsOwnComboBoxes()) {
            connect(combo, &DBComboBox::dropDown, this, [combo] {
                if (comboBoxFiller())
                    comboBoxFiller()(combo);
            });
        }
    }
}

void TfrmComEdit::FormShow()
{
    restyleControls();
    WaitCursor wait;
    // The edited dataset is the one behind RzDBEdit_ID, which a subclass may have rebound; when
    // there is none, the editor does nothing more on show.
    m_editDataSet = RzDBEdit_ID->DataSource() ? RzDBEdit_ID->DataSource()->DataSet() : nullptr;
    if (!m_editDataSet)
        return;
    if (!m_editDataSet->Active())
        m_editDataSet->Open();
    OldValues = QVector<QVariant>(m_editDataSet->Fields().size());

    // For example, "bh;mc" becomes "BH;MC;". A field is then required when its upper-cased name
    // followed by ";" occurs in this text.
    RequiredFields = RequiredFields.toUpper();
    if (!RequiredFields.isEmpty())
        RequiredFields += QLatin1Char(';');

    const bool newRecord = EditMode == QLatin1String("A") || EditMode == QLatin1String("I");
    const QString action = newRecord ? QStringLiteral("基础资料增加")
                                     : QStringLiteral("基础资料修改");
    // EditCaption wins when set. Otherwise, if a subclass changed the title away from the
    // component name, the action is appended to it (a title "客户" becomes "客户基础资料增加"); else the
    // action alone is used.
    if (!EditCaption.isEmpty())
        setWindowTitle(EditCaption);
    else if (windowTitle() != objectName())
        setWindowTitle(windowTitle() + action);
    else
        setWindowTitle(action);
    btnInsert_New->setVisible(newRecord);
    if (EditMode == QLatin1String("A"))
        m_editDataSet->Append();
    else if (EditMode == QLatin1String("I"))
        m_editDataSet->Insert();

    // The guard keeps the dataset's existing handlers so that FormClose can put them back.
    m_savedEvents = std::make_unique<DataSetEventsGuard>(m_editDataSet);
    DataSetEvents &events = m_editDataSet->Events();
    events.OnNewRecord = [this](DataSet &d) { dsOnNewRecord(d); };
    events.AfterInsert = [this](DataSet &d) { dsAfterInsert(d); };
    events.BeforeEdit = [this](DataSet &d) { dsBeforeEdit(d); };
    events.BeforePost = [this](DataSet &d) { dsBeforePost(d); };
    events.AfterPost = [this](DataSet &d) { dsAfterPost(d); };
    events.BeforeScroll = [this](DataSet &d) { dsBeforeScroll(d); };
    events.AfterScroll = [this](DataSet &d) { dsAfterScroll(d); };
    events.AfterApplyUpdates = [this](DataSet &d) { dsAfterApplyUpdates(d); };
    // Change notices reach sDataChange only while the record is in edit or insert state, not while
    // it is being browsed.
    connect(m_source, &::DataSource::dataChanged, this, [this](Field *field) {
        if (editing())
            sDataChange(field);
    });

    if (newRecord)
        dsOnNewRecord(*m_editDataSet);

    // Runs after the subclass's controls exist and any new record has been started, so every box
    // is included in the order.
    arrangeEnterOrder();

    if (RzDBEdit_ID->isVisible() && RzDBEdit_ID->isEnabled()
        && RzDBEdit_ID->focusPolicy() != Qt::NoFocus)
        RzDBEdit_ID->setFocus();
    RzPageClient->setCurrentIndex(0);
}

void TfrmComEdit::arrangeEnterOrder()
{
    // The button column is made before the kind's boxes, so in the order of
    // making it would sit between the number and the rest: Enter (and Tab)
    // follow the boxes page by page as they are read, and Enter passes over
    // the buttons and the page tabs.
    QList<QWidget *> inputs;
    for (int i = 0; i < RzPageClient->count(); ++i)
        inputs << inputsInReadingOrder(RzPageClient->widget(i));
    // Chaining each pair of neighbours makes Tab follow the collected list across all pages.
    for (int i = 1; i < inputs.size(); ++i)
        setTabOrder(inputs.at(i - 1), inputs.at(i));
    setEnterSkips(RzPageClient->tabBar(), true);
    const auto widgets = findChildren<QWidget *>();
    for (QWidget *w : widgets)
        if (isCommandButton(w))
            setEnterSkips(w, true);
}

void TfrmComEdit::FormClose()
{
    // The dataset is left open for the caller even if it was closed during editing; an error while
    // reopening is only shown.
    if (m_editDataSet && !m_editDataSet->Active()) {
        try {
            m_editDataSet->Open();
        } catch (const DataError &error) {
            showDataError(error);
        }
    }
    if (m_savedEvents)
        m_savedEvents->restore();
    disconnect(m_source, &::DataSource::dataChanged, this, nullptr);
}

void TfrmComEdit::done(int result)
{
    // m_closed makes discarding and FormClose run once, even if done is reached again. Any result
    // other than Accepted, such as closing from the title bar, drops the unsaved edits.
    if (!m_closed) {
        m_closed = true;
        if (result != QDialog::Accepted)
            discardEdits();
        FormClose();
    }
    TFrmRoot::done(result);
}

void TfrmComEdit::dsOnNewRecord(DataSet &dataSet)
{
    // An automatic key is assigned only in insert state, when the dataset has an ID field and
    // TableName is set.
    if (dataSet.State() == DataSetState::Insert && dataSet.FindField(QStringLiteral("ID"))
        && !TableName.isEmpty())
        AssignMasterRecordKey(m_data, &dataSet, TableName);
    if (Field *rq = dataSet.FindField(QStringLiteral("RQ")))
        rq->SetAsDateTime(m_data.GetServerDate());
    if (Field *zt = dataSet.FindField(QStringLiteral("ZT")))
        zt->SetAsBoolean(false);
    // Focus goes to a name box only if a subclass created one with that object name on the first
    // page.
    if (auto *name = TabSheet_JBXX->findChild<QWidget *>(QStringLiteral("RzDBEdit_Name")))
        name->setFocus();
}

void TfrmComEdit::dsAfterInsert(DataSet &dataSet)
{
    // The snapshot is indexed by field index, which is how OldValue finds a field's entry.
    OldValues = QVector<QVariant>(dataSet.Fields().size());
    for (const Field *field : dataSet.Fields())
        OldValues[field->Index()] = field->Value();
}

void TfrmComEdit::dsBeforeEdit(DataSet &dataSet)
{
    // Taking the same snapshot before editing makes OldValues hold the record as it was before the
    // change.
    dsAfterInsert(dataSet);
}

void TfrmComEdit::dsBeforePost(DataSet &dataSet)
{
    // Numbers: an empty one is 0; one shown with thousands separators is
    // stored as its display format rounds it.
    for (Field *field : dataSet.Fields()) {
        if (!field->IsNumeric() || field->Kind() != FieldKind::Data || field->ReadOnly())
            continue;
        if (field->IsNull()) {
            field->SetValue(0);
        } else if (!field->DisplayFormat().isEmpty()
                   && field->DisplayText().contains(QLatin1Char(','))) {
            // For example, a display format "#,##0.00" becomes "###0.00"; the value is formatted
            // with it and written back as text.
            QString format = field->DisplayFormat();
            format.remove(QLatin1Char(','));
            field->SetAsString(NumberFormat::formatNumber(field->AsFloat(), format));
        }
    }

    if (RequiredFields.isEmpty())
        return;
    const auto widgets = findChildren<QWidget *>();
    for (QWidget *control : widgets) {
        const FieldDataLink *link = linkOf(control);
        // Only controls bound to this dataset are checked, so boxes on lookup datasets are
        // ignored.
        if (!link || link->DataSet() != &dataSet)
            continue;
        const Field *field = link->Field();
        if (!field || !RequiredFields.contains(field->FieldName().toUpper() + QLatin1Char(';')))
            continue;
        if (!isEmptyRequired(*field))
            continue;
        MessageService::instance().warning(QStringLiteral("'") + field->DisplayLabel()
                                               + QStringLiteral("'未录入, 请继续录入!"),
                                           QStringLiteral("录入错误"));
        // The tab page holding the empty control is made current so that the control can actually
        // take focus.
        for (QWidget *page = control; page; page = page->parentWidget()) {
            if (RzPageClient->indexOf(page) >= 0) {
                RzPageClient->setCurrentWidget(page);
                break;
            }
        }
        control->setFocus();
        // Abort is called after the warning, ending the check at the first empty required field
        // found in widget order.
        Abort();
    }
}

bool TfrmComEdit::duplicateFound()
{
    // Both rules are cleared first so that SetDuplicateValue rebuilds them from the record's
    // current values.
    DuplicateCheck.clear();
    DuplicateChecks.clear();
    SetDuplicateValue();
    const QStringList rules = QStringList{DuplicateCheck} + DuplicateChecks;
    for (const QString &rule : rules) {
        // A rule without "|" is skipped, and that includes an empty DuplicateCheck.
        const qsizetype bar = rule.indexOf(QLatin1Char('|'));
        if (bar < 0)
            continue;
        DataSet *scratch = m_data.GetTmpDataSet();
        scratch->Close();
        scratch->SetCommandText(rule.mid(bar + 1));
        scratch->Open();
        // Any returned row counts as a duplicate. The first rule that finds one names its label
        // before "|" in the message, and the remaining rules are not run.
        const bool found = !scratch->IsEmpty();
        scratch->Close();
        if (found) {
            MessageService::instance().information(rule.left(bar)
                                                   + QStringLiteral("不能重复，请重新输入！"));
            return true;
        }
    }
    return false;
}

bool TfrmComEdit::recordChanged() const
{
    // A record posted by moving but not applied yet has an UpdateStatus other than Unmodified, so
    // it counts as changed too.
    return editing()
           || (m_editDataSet->Active() && !m_editDataSet->IsEmpty()
               && m_editDataSet->UpdateStatus() != RecordStatus::Unmodified);
}

bool TfrmComEdit::post()
{
    try {
        m_editDataSet->Post();
        return true;
    } catch (const AbortError &) {
        return false;
    } catch (const DataError &error) {
        showDataError(error);
        return false;
    }
}

bool TfrmComEdit::apply()
{
    Applied = false;
    // Nothing to send is a save too: an editor may have work of its own to
    // do after it (a picture chosen for an unchanged record).
    if (m_editDataSet->ChangeCount() == 0) {
        Applied = true;
        return true;
    }
    try {
        // A refused record stays in the change log with what was typed; the
        // dataset's reconcile handler has told the user why.
        if (m_editDataSet->ApplyUpdates(0) > 0)
            return false;
    } catch (const AbortError &) {
        return false;
    } catch (const DataError &error) {
        showDataError(error);
        return false;
    }
    Applied = true;
    return true;
}

void TfrmComEdit::save(bool close, bool newRecord)
{
    if (!m_editDataSet)
        return;
    // Applied is reset so that it is true only once this save has reached the server.
    Applied = false;
    RzPageClient->setCurrentIndex(0);
    try {
        // The typed text the controls still hold takes part in the check.
        if (editing() && !FieldDataLink::UpdateRecord(m_editDataSet))
            return;
        // Also a record posted by 前一/后一 and not applied yet is checked.
        if (recordChanged() && duplicateFound())
            return;
        WaitCursor wait;
        if (editing() && !post())
            return;
        if (!apply())
            return;
        MyAfterApplyUpdates();
        // The saved ID, BH and MC are taken before a following record is started, so they describe
        // the record just saved.
        if (const Field *id = m_editDataSet->FindField(QStringLiteral("ID")))
            SavedID = id->AsString();
        if (const Field *bh = m_editDataSet->FindField(QStringLiteral("BH")))
            SavedBH = bh->AsString();
        if (const Field *mc = m_editDataSet->FindField(QStringLiteral("MC")))
            SavedName = mc->AsString();
        if (newRecord) {
            // Mode A appends the next record; any other mode inserts, and in practice that means
            // I, since 新增 is visible only for A and I.
            if (EditMode == QLatin1String("A"))
                m_editDataSet->Append();
            else
                m_editDataSet->Insert();
        }
        // The normal cursor is back before the dialog closes.
        wait.restore();
    } catch (const AbortError &) {
        return;
    } catch (const DataError &error) {
        showDataError(error);
        return;
    }
    if (close)
        done(QDialog::Accepted);
}

void TfrmComEdit::btnOk_NewClick()
{
    // Saves and closes the dialog as accepted.
    save(true, false);
}

void TfrmComEdit::btnInsert_NewClick()
{
    // Saves and then starts the next new record in the same dialog.
    save(false, true);
}

void TfrmComEdit::discardEdits()
{
    if (!m_editDataSet || !m_editDataSet->Active())
        return;
    try {
        // The record in edit state is cancelled first. Then every change still in the log is
        // dropped, including records posted by 前一/后一. Finally the subclass drops its own pending
        // changes.
        if (editing())
            m_editDataSet->Cancel();
        if (m_editDataSet->ChangeCount() > 0)
            m_editDataSet->CancelUpdates();
        DiscardPendingChanges();
    } catch (const AbortError &) {
    } catch (const DataError &error) {
        showDataError(error);
    }
}

void TfrmComEdit::btnCancel_NewClick()
{
    discardEdits();
    done(QDialog::Rejected);
}

void TfrmComEdit::moveRecord(bool forward)
{
    if (!m_editDataSet)
        return;
    // The current record is posted first, so a failed required-field check keeps the editor on it.
    if (editing() && !post())
        return;
    try {
        if (m_editDataSet->ChangeCount() > 0 || HasPendingChanges()) {
            using B = MessageService::Button;
            // Yes is the default answer; Cancel, or closing the prompt, leaves the editor on the
            // current record.
            const B answer = MessageService::instance().question(QStringLiteral(
                                                                     "是否保存对当前资料的修改?"),
                                                                 QStringLiteral("资料保存"),
                                                                 {B::Yes, B::No, B::Cancel},
                                                                 B::Yes);
            if (answer == B::Yes) {
                // Saved here as by 确定, so a duplicate is refused here too.
                if ((recordChanged() && duplicateFound()) || !apply())
                    return;
                MyAfterApplyUpdates();
            } else if (answer == B::No) {
                // No drops every unapplied change in the dataset as well as the subclass's pending
                // ones, then moves.
                if (m_editDataSet->ChangeCount() > 0)
                    m_editDataSet->CancelUpdates();
                DiscardPendingChanges();
            } else {
                return;
            }
        }
        if (forward) {
            m_editDataSet->Next();
            btnPrior_New->setEnabled(true);
            // After moving forward, Prior is enabled again and Next only while the dataset is not
            // at its end; moving back does the reverse with Bof.
            btnNext_New->setEnabled(!m_editDataSet->Eof());
        } else {
            m_editDataSet->Prior();
            btnPrior_New->setEnabled(!m_editDataSet->Bof());
            btnNext_New->setEnabled(true);
        }
    } catch (const AbortError &) {
    } catch (const DataError &error) {
        showDataError(error);
    }
}

void TfrmComEdit::btnPrior_NewClick()
{
    moveRecord(false);
}

void TfrmComEdit::btnNext_NewClick()
{
    moveRecord(true);
}
