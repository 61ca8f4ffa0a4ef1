/*
 * Two combo boxes bound to a field through FieldDataLink. DBComboBox edits the field's text. The
 * first keystroke puts the dataset into edit and marks the link modified; leaving the box or
 * pressing Enter posts the text, and picking an item writes it at once. DBLookupCombo stores a key
 * but shows a name. Its drop-down is a tree view over a QStandardItemModel filled from a list
 * dataset, with each row's key kept in KeyRole on column 0. The list is loaded only when needed.
 * While m_listDirty is set, the model is stale and names are looked up in the dataset itself.
 */
#include "client/ui/DBComboBox.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QFocusEvent>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMouseEvent>
#include <QScrollBar>
#include <QSignalBlocker>
#include <QStandardItemModel>
#include <QStyle>
#include <QStyleOptionComboBox>
#include <QTimer>
#include <QTreeView>
#include <QWheelEvent>

namespace {

// The role on each row's first item that holds the value read from the key field.
constexpr int KeyRole = Qt::UserRole + 1;

bool isEnter(int key)
{
    return key == Qt::Key_Return || key == Qt::Key_Enter;
}

bool isNavigationKey(const QKeyEvent *event)
{
    switch (event->key()) {
    case Qt::Key_Up:
    case Qt::Key_Down:
    case Qt::Key_PageUp:
    case Qt::Key_PageDown:
    case Qt::Key_Home:
    case Qt::Key_End:
    // F4 opens the drop-down in QComboBox, so it counts with the keys that move through the list.
    case Qt::Key_F4:
        return true;
    default:
        return false;
    }
}

QString keyText(const QVariant &key)
{
    if (!key.isValid() || key.isNull())
        return QString();
    // A whole double is printed as an integer, for example 123456789.0 as "123456789", so it
    // matches the same key stored as an integer.
    if (key.typeId() == QMetaType::Double) {
        const double d = key.toDouble();
        if (d == qint64(d))
            return QString::number(qint64(d));
    }
    return key.toString();
}

void keepFocus(QWidget *widget)
{
    widget->setFocus(Qt::OtherFocusReason);
    // Focus is set again after pending events have run, in case the focus change under way moves
    // it off. The retry skips a widget that is hidden or disabled by then.
    QTimer::singleShot(0, widget, [widget] {
        if (widget->isVisible() && widget->isEnabled())
            widget->setFocus(Qt::OtherFocusReason);
    });
}

} // namespace

// ---------------------------------------------------------------------------
// DBComboBox

DBComboBox::DBComboBox(QWidget *parent)
    : QComboBox(parent)
    , m_link(new FieldDataLink(this, [this] { return m_link->WriteText(Text()); }))
{
    // The line edit always exists. Its read-only state, not the combo's editable flag, decides
    // whether the user can type.
    setEditable(true);
    setInsertPolicy(QComboBox::NoInsert);
    // No completer, so typed text is not replaced by a matching item.
    setCompleter(nullptr);
    // Lets a left click on the text of a DropDownList box open the list.
    lineEdit()->installEventFilter(this);
    connect(m_link, &FieldDataLink::fieldChanged, this, &DBComboBox::showField);
    connect(m_link, &FieldDataLink::editingChanged, this, &DBComboBox::updateEditable);
    connect(this, qOverload<int>(&QComboBox::activated), this, &DBComboBox::onActivated);
    connect(lineEdit(), &QLineEdit::textEdited, this, &DBComboBox::onTextEdited);
}

void DBComboBox::SetStyle(Style style)
{
    m_style = style;
    updateEditable();
}

QString DBComboBox::Text() const
{
    return lineEdit()->text();
}

void DBComboBox::Reset()
{
    m_link->SetModified(false);
    showField();
}

bool DBComboBox::editable() const
{
    // When bound, the link decides, taking the field, the source and the control into account.
    // When unbound, only the control's ReadOnly setting counts.
    return m_link->Bound() ? m_link->CanModify() : !m_link->ControlReadOnly();
}

void DBComboBox::syncIndex(const QString &text)
{
    // Blocks index and text signals, so showing a value is not taken for a user change.
    const QSignalBlocker blocker(this);
    setCurrentIndex(findText(text));
    // findText gives -1 for text that is not an item, which clears the edit. The text is put back
    // so a free value stays visible.
    if (lineEdit()->text() != text)
        lineEdit()->setText(text);
}

void DBComboBox::showField()
{
    if (!m_link->Bound())
        return;
    const ::Field *field = m_link->Field();
    const QString text = field && m_link->Active() ? field->Text() : QString();
    // Showing the field drops any typing that was not posted.
    m_link->SetModified(false);
    syncIndex(text);
    updateEditable();
}

void DBComboBox::updateEditable()
{
    // A DropDownList box only allows picking, so typing is always off for it.
    lineEdit()->setReadOnly(m_style == Style::DropDownList || !editable());
}

void DBComboBox::showPopup()
{
    if (!editable())
        return;
    // Sent before the list opens so that handlers can act first. The index then follows the
    // current text.
    Q_EMIT dropDown();
    syncIndex(Text());
    QComboBox::showPopup();
}

void DBComboBox::onActivated(int index)
{
    const QString chosen = itemText(index);
    if (!m_link->Bound()) {
        syncIndex(chosen);
        return;
    }
    // A refused write shows the field's value again, which undoes the pick in the box.
    if (!m_link->WriteText(chosen))
        showField();
}

void DBComboBox::onTextEdited()
{
    // Only the first keystroke after a show enters edit mode; later ones only change the text.
    if (!m_link->Bound() || m_link->Modified())
        return;
    const QString typed = Text();
    // If the dataset cannot enter edit, the field's value is shown again and the typing is lost.
    if (!m_link->Edit()) {
        showField();
        QApplication::beep();
        return;
    }
    m_link->SetModified(true);
    // Entering edit can redisplay the field and overwrite what was typed, so the typed text is put
    // back.
    if (Text() != typed)
        lineEdit()->setText(typed);
}

bool DBComboBox::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == lineEdit() && event->type() == QEvent::MouseButtonPress
        && m_style == Style::DropDownList
        && static_cast<QMouseEvent *>(event)->button() == Qt::LeftButton && editable()) {
        showPopup();
        return true;
    }
    return QComboBox::eventFilter(watched, event);
}

void DBComboBox::focusOutEvent(QFocusEvent *event)
{
    QComboBox::focusOutEvent(event);
    // Focus lost to the popup or to another window keeps the pending text; any other move of focus
    // posts it.
    if (!m_link->Bound() || event->reason() == Qt::PopupFocusReason
        || event->reason() == Qt::ActiveWindowFocusReason)
        return;
    // A failed post keeps focus in the box so the value can be corrected.
    if (m_link->Modified() && !m_link->UpdateRecord())
        keepFocus(this);
}

void DBComboBox::keyPressEvent(QKeyEvent *event)
{
    if (m_link->Bound()) {
        if (isEnter(event->key()) && m_link->Modified()) {
            if (!m_link->UpdateRecord()) {
                // A failed post selects the text and consumes the key.
                lineEdit()->selectAll();
                event->accept();
                return;
            }
            // After a successful post the key is ignored, so the window's own Enter handling still
            // runs.
            event->ignore(); // Enter goes on to the window
            return;
        }
        // Plain Escape with pending typing restores the field's value; otherwise the key passes
        // on.
        if (event->key() == Qt::Key_Escape && event->modifiers() == Qt::NoModifier
            && m_link->Modified()) {
            Reset();
            event->accept();
            return;
        }
    }
    // A box that cannot be edited swallows the moving keys, so they cannot change the value.
    if (isNavigationKey(event) && !editable()) {
        event->accept();
        return;
    }
    if (isNavigationKey(event))
        Q_EMIT dropDown();
    QComboBox::keyPressEvent(event);
}

void DBComboBox::wheelEvent(QWheelEvent *event)
{
    // The wheel acts only on the focused box, so scrolling a form over the box does not change
    // values.
    if (!hasFocus() || !editable()) {
        event->ignore();
        return;
    }
    QComboBox::wheelEvent(event);
}

// ---------------------------------------------------------------------------
// DBLookupCombo

DBLookupCombo::DBLookupCombo(QWidget *parent)
    : QComboBox(parent)
    , m_link(new FieldDataLink(this, {}))
    , m_listSource(new ::DataSource(this))
    , m_model(new QStandardItemModel(this))
    , m_view(new QTreeView(this))
{
    setEditable(true);
    setInsertPolicy(QComboBox::NoInsert);
    setModel(m_model);
    // A flat, row-selecting tree view lets the drop-down show several columns.
    m_view->setRootIsDecorated(false);
    m_view->setItemsExpandable(false);
    m_view->setUniformRowHeights(true);
    m_view->setAllColumnsShowFocus(true);
    m_view->setSelectionBehavior(QAbstractItemView::SelectRows);
    m_view->setEditTriggers(QAbstractItemView::NoEditTriggers);
    // The last column is not stretched, so the widths set in loadList hold.
    m_view->header()->setStretchLastSection(false);
    setView(m_view);
    setCompleter(nullptr);
    lineEdit()->installEventFilter(this);
    updateEditable();

    connect(m_link, &FieldDataLink::fieldChanged, this, &DBLookupCombo::showField);
    connect(m_link, &FieldDataLink::editingChanged, this, &DBLookupCombo::updateEditable);
    // A row move or a new dataset marks the list stale. Edits of single fields are followed too,
    // except while loadList walks the rows itself.
    connect(m_listSource, &::DataSource::recordChanged, this, &DBLookupCombo::onListRowsChanged);
    connect(m_listSource, &::DataSource::dataChanged, this, [this](::Field *field) {
        // a list row edited in place
        if (!m_loading && field)
            onListRowsChanged();
    });
    connect(this, qOverload<int>(&QComboBox::activated), this, &DBLookupCombo::onActivated);
}

void DBLookupCombo::SetStyle(Style style)
{
    m_style = style;
    updateEditable();
}

::DataSet *DBLookupCombo::ListDataSet() const
{
    return m_listSource->DataSet();
}

void DBLookupCombo::SetListDataSet(::DataSet *dataSet)
{
    m_listSource->SetDataSet(dataSet);
    onListRowsChanged();
}

void DBLookupCombo::SetKeyField(const QString &fieldName)
{
    m_keyField = fieldName;
    onListRowsChanged();
}

void DBLookupCombo::SetListField(const QString &fieldName)
{
    m_listField = fieldName;
    onListRowsChanged();
}

void DBLookupCombo::SetDropDownColumns(const QVector<Column> &columns)
{
    m_columns = columns;
    onListRowsChanged();
}

QVector<DBLookupCombo::Column> DBLookupCombo::effectiveColumns() const
{
    // Appends the list field with width 0 when no drop-down column names it, so the model always
    // holds the name. For example, columns Code and Name with list field Abbr become Code, Name,
    // Abbr.
    QVector<Column> columns = m_columns;
    bool hasListField = false;
    for (const Column &column : std::as_const(columns))
        hasListField = hasListField
                       || column.fieldName.compare(m_listField, Qt::CaseInsensitive) == 0;
    if (!hasListField)
        columns.append(Column{m_listField, QString(), 0});
    return columns;
}

int DBLookupCombo::listColumn() const
{
    // The column the combo shows as its text through setModelColumn.
    const QVector<Column> columns = effectiveColumns();
    for (int i = 0; i < columns.size(); ++i) {
        if (columns.at(i).fieldName.compare(m_listField, Qt::CaseInsensitive) == 0)
            return i;
    }
    return 0;
}

QVariant DBLookupCombo::KeyValue() const
{
    const ::Field *field = m_link->Field();
    return field && m_link->Active() ? field->Value() : QVariant();
}

QString DBLookupCombo::DisplayText() const
{
    return lineEdit()->text();
}

bool DBLookupCombo::canPick() const
{
    return m_link->Bound() ? m_link->CanModify() : !m_link->ControlReadOnly();
}

int DBLookupCombo::longestNameWidth() const
{
    // Cached in m_longestName, where -1 means not measured. At most 500 rows are read, and reading
    // stops once PeekRow returns false.
    if (m_longestName >= 0)
        return m_longestName;
    const QFontMetrics metrics = fontMetrics();
    int widest = 0;
    ::DataSet *list = ListDataSet();
    ::Field *name = list && list->Active() ? list->FindField(m_listField) : nullptr;
    // This returns without caching, so a later call measures again once the list is open.
    if (!name)
        return 0; // measured when the list is there
    try {
        for (int row = 0; row < 500; ++row) {
            if (!list->PeekRow(row, [&] {
                    widest = qMax(widest, metrics.horizontalAdvance(name->DisplayText()));
                }))
                break;
        }
    } catch (...) {
        // A name that cannot be read leaves the box as wide as the others make it.
    }
    m_longestName = widest;
    return widest;
}

QSize DBLookupCombo::withLongestName(QSize size) const
{
    QStyleOptionComboBox option;
    initStyleOption(&option);
    // The style turns the text width into the width of the whole box, including frame and arrow.
    // Only the width grows; the height stays the base hint.
    const QSize needed = style()->sizeFromContents(QStyle::CT_ComboBox,
                                                   &option,
                                                   QSize(longestNameWidth(), fontMetrics().height()),
                                                   this);
    return QSize(qMax(size.width(), needed.width()), size.height());
}

QSize DBLookupCombo::sizeHint() const
{
    return withLongestName(QComboBox::sizeHint());
}

QSize DBLookupCombo::minimumSizeHint() const
{
    return withLongestName(QComboBox::minimumSizeHint());
}

void DBLookupCombo::onListRowsChanged()
{
    // Drops the width cache and tells the layout to ask for the size hint again.
    if (m_longestName >= 0) {
        m_longestName = -1;
        updateGeometry();
    }
    // loadList's own walk through the rows emits recordChanged, which is ignored here.
    if (m_loading)
        return;
    m_listDirty = true;
    // The list is rebuilt at once only while the popup is showing; otherwise it is rebuilt on the
    // next popup, moving key or wheel.
    if (m_view->isVisible())
        loadList();
    showField();
}

// Forces a rebuild now, even when the popup is closed.
void DBLookupCombo::RefreshList()
{
    m_listDirty = true;
    loadList();
    showField();
}

int DBLookupCombo::ListRowCount() const
{
    return m_model->rowCount();
}

QVariant DBLookupCombo::ListKey(int row) const
{
    const QStandardItem *item = m_model->item(row, 0);
    return item ? item->data(KeyRole) : QVariant();
}

void DBLookupCombo::loadList()
{
    if (!m_listDirty || m_loading)
        return;
    ::DataSet *list = ListDataSet();
    const QVector<Column> columns = effectiveColumns();
    // Clearing the model resets the index and the text, so signals are blocked and the shown text
    // is saved, then restored at the end.
    const QSignalBlocker blocker(this);
    const QString shown = lineEdit()->text();
    m_loading = true;
    m_model->setRowCount(0);
    m_model->setColumnCount(int(columns.size()));
    bool titled = false;
    for (int i = 0; i < columns.size(); ++i) {
        m_model->setHeaderData(i, Qt::Horizontal, columns.at(i).title);
        titled = titled || !columns.at(i).title.isEmpty();
    }
    // With no active list, an empty model counts as loaded. With one, VisitRecords' result
    // decides; an exception leaves read false, so the list stays dirty and is tried again.
    bool read = !list || !list->Active();
    if (list && list->Active()) {
        QVector<::Field *> fields;
        for (const Column &column : columns)
            fields.append(list->FindField(column.fieldName));
        ::Field *key = list->FindField(m_keyField);
        try {
            read = VisitRecords(list, [&] {
                QList<QStandardItem *> row;
                for (::Field *field : std::as_const(fields)) {
                    auto *item = new QStandardItem(field ? field->DisplayText() : QString());
                    item->setEditable(false);
                    row.append(item);
                }
                // Stores the key on the first item, where ListKey and rowForKey read it.
                row.first()->setData(key ? key->Value() : QVariant(), KeyRole);
                m_model->appendRow(row);
            });
        } catch (...) {
            FieldDataLink::ShowError(std::current_exception());
        }
    }
    m_loading = false;
    m_listDirty = !read;
    setModelColumn(listColumn());

    m_view->setHeaderHidden(!titled);
    const QFontMetrics metrics(m_view->font());
    int total = 0;
    for (int i = 0; i < columns.size(); ++i) {
        int chars = columns.at(i).width;
        if (chars <= 0) {
            const ::Field *field = list && list->Active() ? list->FindField(columns.at(i).fieldName)
                                                          : nullptr;
            // A column's width is counted in characters: the given width, or else the field's
            // DisplayWidth kept to 4..40, or 12 when there is no field. For example, a
            // DisplayWidth of 60 becomes 40 characters, and at 7 px a character that is 40*7+12 =
            // 292 px.
            chars = field ? qBound(4, field->DisplayWidth(), 40) : 12;
        }
        const int width = chars * metrics.averageCharWidth() + 12;
        m_view->setColumnWidth(i, width);
        total += width;
    }
    // The popup is at least as wide as all its columns plus the scroll bar, and never narrower
    // than the box.
    m_view->setMinimumWidth(
        qMax(total + m_view->verticalScrollBar()->sizeHint().width() + 4, width()));
    // The index follows the bound key. The saved text is put back, so a key that is not in the
    // list keeps its shown name.
    setCurrentIndex(rowForKey(KeyValue()));
    lineEdit()->setText(shown);
}

int DBLookupCombo::rowForKey(const QVariant &key) const
{
    // Keys are compared as text, so 5, 5.0 and "5" are the same key. A null or empty key matches
    // no row.
    const QString wanted = keyText(key);
    if (wanted.isEmpty())
        return -1;
    for (int row = 0; row < m_model->rowCount(); ++row) {
        if (keyText(m_model->item(row, 0)->data(KeyRole)) == wanted)
            return row;
    }
    return -1;
}

QString DBLookupCombo::lookupName(const QVariant &key) const
{
    if (keyText(key).isEmpty())
        return QString();
    // Reads the name from the model while it is current; otherwise it is read with a lookup in the
    // dataset. Any failure gives an empty name.
    if (!m_listDirty) {
        const int row = rowForKey(key);
        return row >= 0 ? m_model->item(row, listColumn())->text() : QString();
    }
    ::DataSet *list = ListDataSet();
    if (!list || !list->Active() || !list->FindField(m_keyField) || !list->FindField(m_listField))
        return QString();
    try {
        return keyText(list->Lookup(m_keyField, key, m_listField));
    } catch (...) {
        return QString();
    }
}

void DBLookupCombo::showField()
{
    if (!m_link->Bound())
        return;
    const QVariant key = KeyValue();
    const QSignalBlocker blocker(this);
    // While the model is stale no row is selected, because its rows may not match the dataset.
    setCurrentIndex(m_listDirty ? -1 : rowForKey(key));
    lineEdit()->setText(lookupName(key));
    updateEditable();
}

void DBLookupCombo::updateEditable()
{
    lineEdit()->setReadOnly(m_style == Style::DropDownList || !canPick());
}

bool DBLookupCombo::SelectKey(const QVariant &key)
{
    if (!m_link->Bound())
        return false;
    // Picking the current key writes nothing, so the dataset is not put into edit. Checking
    // nullness keeps a null key apart from an empty one, which has the same text.
    if (keyText(key) == keyText(KeyValue()) && key.isNull() == KeyValue().isNull())
        return true;
    const bool written = m_link->WriteValue(key);
    // The field is shown again whether the write succeeds or not.
    showField();
    return written;
}

void DBLookupCombo::onActivated(int row)
{
    const QVariant key = ListKey(row);
    if (!m_link->Bound()) {
        const QSignalBlocker blocker(this);
        setCurrentIndex(row);
        return;
    }
    SelectKey(key);
}

void DBLookupCombo::showPopup()
{
    if (!canPick())
        return;
    Q_EMIT dropDown();
    // The list is loaded before it opens. The row of the bound key is then selected while the
    // shown name is kept.
    loadList();
    {
        const QSignalBlocker blocker(this);
        const QString shown = lineEdit()->text();
        setCurrentIndex(rowForKey(KeyValue()));
        lineEdit()->setText(shown);
    }
    QComboBox::showPopup();
}

bool DBLookupCombo::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == lineEdit() && event->type() == QEvent::MouseButtonPress
        && m_style == Style::DropDownList
        && static_cast<QMouseEvent *>(event)->button() == Qt::LeftButton && canPick()) {
        showPopup();
        return true;
    }
    return QComboBox::eventFilter(watched, event);
}

void DBLookupCombo::focusOutEvent(QFocusEvent *event)
{
    QComboBox::focusOutEvent(event);
    // In DropDown style typed text only searches, so leaving the box shows the bound name again.
    // Focus lost to the popup is excluded.
    if (m_link->Bound() && event->reason() != Qt::PopupFocusReason && m_style == Style::DropDown)
        showField(); // a search text is not a value
}

void DBLookupCombo::keyPressEvent(QKeyEvent *event)
{
    if (isNavigationKey(event)) {
        if (!canPick()) {
            event->accept();
            return;
        }
        loadList();
        const QSignalBlocker blocker(this);
        // The current key's row is selected before QComboBox moves, so Down goes to the row after
        // the current value.
        setCurrentIndex(rowForKey(KeyValue()));
    } else if (event->key() == Qt::Key_Delete && event->modifiers() == Qt::NoModifier
               && m_style == Style::DropDownList && m_link->Bound()) {
        const ::Field *field = m_link->Field();
        // Delete clears the key to null unless the field is required. The key is consumed either
        // way.
        if (canPick() && field && !field->Required())
            SelectKey(QVariant());
        event->accept();
        return;
    }
    QComboBox::keyPressEvent(event);
}

void DBLookupCombo::wheelEvent(QWheelEvent *event)
{
    if (!hasFocus() || !canPick()) {
        event->ignore();
        return;
    }
    // The list is loaded first so the wheel steps through real rows.
    loadList();
    QComboBox::wheelEvent(event);
}
