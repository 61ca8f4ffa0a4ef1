/*
 * Ties one control to one field of a DataSource's dataset, and holds helpers shared by the bound
 * controls. Each link registers in a process-wide list, so UpdateRecord(dataSet) can write every
 * modified link of a dataset. The source's dataChanged and stateChanged signals become
 * fieldChanged and editingChanged for the control. m_quiet mutes them while the link itself starts
 * an edit or writes the field. m_modified marks input not yet written; it is cleared when the
 * field is reloaded or written, or when the edit ends.
 */
#include "client/ui/FieldDataLink.h"

#include "client/data/MessageService.h"
#include "client/data/TextCollation.h"

#include <QDateTime>
#include <QList>
#include <QWidget>

namespace {

QList<FieldDataLink *> &allLinks()
{
    // A function-local static, created on first use.
    static QList<FieldDataLink *> links;
    return links;
}

bool isNull(const QVariant &value)
{
    return !value.isValid() || value.isNull();
}

bool isNumber(const QVariant &value)
{
    switch (value.typeId()) {
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::LongLong:
    case QMetaType::ULongLong:
    case QMetaType::Double:
    case QMetaType::Float:
    case QMetaType::Bool:
        return true;
    default:
        return false;
    }
}

int compareText(const QString &a, const QString &b)
{
    const int collated = TextCollation::compare(a, b);
    // When the collation calls two texts equal, a case-sensitive comparison decides, so only
    // identical texts give 0.
    if (collated != 0)
        return collated;
    const int exact = QString::compare(a, b, Qt::CaseSensitive);
    return exact < 0 ? -1 : (exact > 0 ? 1 : 0);
}

} // namespace

FieldDataLink::FieldDataLink(QWidget *control, std::function<bool()> write)
    : QObject(control)
    , m_control(control)
    , m_write(std::move(write))
{
    allLinks().append(this);
}

FieldDataLink::~FieldDataLink()
{
    allLinks().removeOne(this);
}

void FieldDataLink::SetDataSource(::DataSource *source)
{
    if (m_source == source)
        return;
    if (m_source)
        disconnect(m_source, nullptr, this, nullptr);
    m_source = source;
    if (source) {
        connect(source, &::DataSource::dataChanged, this, &FieldDataLink::onDataChanged);
        connect(source, &::DataSource::stateChanged, this, &FieldDataLink::onStateChanged);
        // The source asks to post. A modified link writes first, and a refused write vetoes the
        // post and returns focus to the control.
        connect(source, &::DataSource::updateRecord, this, [this](bool *accepted) {
            if (*accepted && m_modified && !UpdateRecord()) {
                *accepted = false;
                if (m_control)
                    m_control->setFocus();
            }
        });
        connect(source, &QObject::destroyed, this, [this] {
            // Once the source is gone, pending input is dropped and the control redraws and checks
            // again whether it can edit.
            m_modified = false;
            Q_EMIT editingChanged();
            Q_EMIT fieldChanged();
        });
    }
    reload();
}

void FieldDataLink::SetFieldName(const QString &fieldName)
{
    if (m_fieldName == fieldName)
        return;
    m_fieldName = fieldName;
    reload();
}

::DataSet *FieldDataLink::DataSet() const
{
    return m_source ? m_source->DataSet() : nullptr;
}

::Field *FieldDataLink::Field() const
{
    ::DataSet *dataSet = DataSet();
    if (!dataSet || m_fieldName.isEmpty())
        return nullptr;
    return dataSet->FindField(m_fieldName);
}

bool FieldDataLink::Active() const
{
    return m_source && m_source->State() != DataSetState::Inactive;
}

bool FieldDataLink::Editing() const
{
    if (!m_source)
        return false;
    const DataSetState state = m_source->State();
    return state == DataSetState::Edit || state == DataSetState::Insert;
}

void FieldDataLink::SetControlReadOnly(bool readOnly)
{
    if (m_readOnly == readOnly)
        return;
    m_readOnly = readOnly;
    Q_EMIT editingChanged();
}

bool FieldDataLink::CanModify() const
{
    if (m_readOnly || !Active())
        return false;
    const ::Field *field = Field();
    // Only a Data-kind field that is not read-only can be written.
    return field && !field->ReadOnly() && field->Kind() == FieldKind::Data;
}

bool FieldDataLink::Edit()
{
    if (!CanModify())
        return false;
    if (Editing())
        return true;
    const bool wasQuiet = m_quiet;
    // Edit fires stateChanged, and may fire dataChanged. Muting them keeps m_modified set and
    // keeps the control from redrawing over the text just typed.
    m_quiet = true;
    bool editing = false;
    try {
        editing = m_source->Edit();
    } catch (...) {
        ShowError(std::current_exception());
    }
    m_quiet = wasQuiet;
    // CanModify is checked again because entering edit state can change it.
    return editing && CanModify();
}

bool FieldDataLink::UpdateRecord()
{
    if (!m_modified)
        return true;
    // Without a callback there is nothing to write, and that counts as success.
    return m_write ? m_write() : true;
}

bool FieldDataLink::UpdateRecord(const ::DataSet *dataSet)
{
    if (!dataSet)
        return true;
    // The list is copied because writing can create or destroy links; the contains check skips
    // links destroyed meanwhile.
    const QList<FieldDataLink *> links = allLinks();
    for (FieldDataLink *link : links) {
        if (!allLinks().contains(link) || link->DataSet() != dataSet || !link->Modified())
            continue;
        if (!link->UpdateRecord()) {
            if (link->m_control)
                link->m_control->setFocus();
            return false;
        }
    }
    return true;
}

bool FieldDataLink::write(const std::function<void(::Field &)> &set, bool keepInputOnRefusal)
{
    if (!Edit())
        return false;
    ::Field *field = Field();
    if (!field)
        return false;
    const bool wasQuiet = m_quiet;
    m_quiet = true;
    bool written = false;
    try {
        set(*field);
        written = true;
    } catch (...) {
        ShowError(std::current_exception());
    }
    m_quiet = wasQuiet;
    // When a text write fails, m_modified and the typed text stay for correction. Otherwise reload
    // redraws the control from the field.
    if (written || !keepInputOnRefusal) {
        m_modified = false;
        reload();
    }
    return written;
}

bool FieldDataLink::WriteValue(const QVariant &value)
{
    return write([&value](::Field &field) { field.SetValue(value); }, false);
}

bool FieldDataLink::WriteText(const QString &text)
{
    // Typed text the field refuses stays in the control, to be corrected.
    return write([&text](::Field &field) { field.SetText(text); }, true);
}

void FieldDataLink::ShowError(std::exception_ptr error)
{
    try {
        std::rethrow_exception(error);
    } catch (const AbortError &) {
        // the handler that aborted has told the user
    } catch (const DataError &e) {
        MessageService::instance().error(e.message());
    } catch (const std::exception &e) {
        MessageService::instance().error(QString::fromLocal8Bit(e.what()));
    }
}

void FieldDataLink::onDataChanged(::Field *field)
{
    if (m_quiet)
        return;
    // A null field means the whole record changed; a change to any other field is ignored.
    if (field && field != Field())
        return;
    m_modified = false;
    Q_EMIT fieldChanged();
}

void FieldDataLink::onStateChanged()
{
    if (m_quiet)
        return;
    if (!Editing())
        m_modified = false; // posted or cancelled: what was typed is gone with it
    Q_EMIT editingChanged();
}

void FieldDataLink::reload()
{
    m_modified = false;
    Q_EMIT editingChanged();
    Q_EMIT fieldChanged();
}

bool VisitRecords(::DataSet *dataSet, const std::function<void()> &visit)
{
    if (!dataSet || !dataSet->Active())
        return false;
    const DataSetState state = dataSet->State();
    // Only Browse is allowed, because moving through records while editing would post the record.
    if (state != DataSetState::Browse)
        return false;
    // The bookmark brings the cursor back afterwards, or to the first record when it is no longer
    // valid. An error from visit is rethrown only after that, and the first error wins.
    const ::DataSet::Bookmark bookmark = dataSet->GetBookmark();
    std::exception_ptr failure;
    try {
        for (dataSet->First(); !dataSet->Eof(); dataSet->Next())
            visit();
    } catch (...) {
        failure = std::current_exception();
    }
    try {
        if (dataSet->BookmarkValid(bookmark))
            dataSet->GotoBookmark(bookmark);
        else
            dataSet->First();
    } catch (...) {
        if (!failure)
            failure = std::current_exception();
    }
    if (failure)
        std::rethrow_exception(failure);
    return true;
}

int CompareFieldValues(const QVariant &a, const QVariant &b)
{
    const bool nullA = isNull(a);
    const bool nullB = isNull(b);
    // Null sorts first: Null against 3 gives -1, and two Nulls give 0.
    if (nullA || nullB)
        return nullA == nullB ? 0 : (nullA ? -1 : 1);
    // Bool counts as a number, so true compares as 1.
    if (isNumber(a) && isNumber(b)) {
        const double x = a.toDouble();
        const double y = b.toDouble();
        return x < y ? -1 : (x > y ? 1 : 0);
    }
    if (a.typeId() == QMetaType::QDateTime && b.typeId() == QMetaType::QDateTime) {
        const QDateTime x = a.toDateTime();
        const QDateTime y = b.toDateTime();
        return x < y ? -1 : (x > y ? 1 : 0);
    }
    // Any other pair, such as a number against a string, is compared by its text.
    return compareText(a.toString(), b.toString());
}
