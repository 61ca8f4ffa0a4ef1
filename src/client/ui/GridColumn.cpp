/*
 * Holds how one grid column shows a field. Each setter stores its value and then reports a Change
 * kind to the owning GridModel through columnChanged, so the model knows whether cells, the title,
 * the footer or the geometry need redrawing. The field is looked up by name in the model's dataset
 * on every call. Title, alignment and cell text fall back to the field's own settings when the
 * column has none of its own.
 */
#include "client/ui/GridColumn.h"

#include "client/data/DataSet.h"
#include "client/data/Field.h"
#include "client/data/NumberFormat.h"
#include "client/ui/GridModel.h"

GridColumn::GridColumn(GridModel *model, const QString &fieldName)
    : m_model(model)
    , m_fieldName(fieldName.trimmed())
{}

int GridColumn::Index() const
{
    return m_model->indexOf(this);
}

void GridColumn::changed(Change change)
{
    m_model->columnChanged(this, change);
}

void GridColumn::SetFieldName(const QString &name)
{
    m_fieldName = name.trimmed();
    // Reported as geometry because a column with width 0 takes its width from the field, so a new
    // field can change the column's width.
    changed(Change::Geometry);
}

Field *GridColumn::GetField() const
{
    DataSet *dataSet = m_model->dataSet();
    // Null without a dataset or with an empty name, so no lookup runs for an unbound column.
    return dataSet && !m_fieldName.isEmpty() ? dataSet->FindField(m_fieldName) : nullptr;
}

QString GridColumn::Title() const
{
    // The own title wins, then the field's display label, then the bare field name.
    if (!m_title.isEmpty())
        return m_title;
    const Field *field = GetField();
    return field ? field->DisplayLabel() : m_fieldName;
}

void GridColumn::SetTitle(const QString &title)
{
    m_title = title;
    changed(Change::Title);
}

QStringList GridColumn::TitleLines() const
{
    // "金额|含税" gives two lines. A title without "|" gives a single line.
    return Title().split(QLatin1Char('|'));
}

void GridColumn::SetTitleAlignment(Qt::Alignment alignment)
{
    m_titleAlignment = alignment;
    changed(Change::Title);
}

void GridColumn::SetTitleButton(bool button)
{
    m_titleButton = button;
    changed(Change::Title);
}

void GridColumn::SetSortMarker(SortMarker marker)
{
    m_sortMarker = marker;
    changed(Change::Title);
}

void GridColumn::SetWidth(int width)
{
    // A negative width is stored as 0, which means the width comes from the field's display width.
    m_width = qMax(width, 0);
    changed(Change::Geometry);
}

void GridColumn::SetVisible(bool visible)
{
    m_visible = visible;
    changed(Change::Geometry);
}

Qt::Alignment GridColumn::Alignment() const
{
    if (m_alignmentSet)
        return m_alignment;
    const Field *field = GetField();
    // The fallback is computed at call time, so it follows whichever field the name finds now.
    return (field && field->IsNumeric() ? Qt::AlignRight : Qt::AlignLeft) | Qt::AlignVCenter;
}

void GridColumn::SetAlignment(Qt::Alignment alignment)
{
    m_alignment = alignment;
    // AlignRight becomes AlignRight|AlignVCenter. The flag set below keeps this alignment even
    // when the field changes.
    if (!(m_alignment & Qt::AlignVertical_Mask))
        m_alignment |= Qt::AlignVCenter;
    m_alignmentSet = true;
    changed(Change::Cells);
}

void GridColumn::SetReadOnly(bool readOnly)
{
    m_readOnly = readOnly;
    changed(Change::Cells);
}

void GridColumn::SetDisplayFormat(const QString &format)
{
    m_displayFormat = format;
    changed(Change::Cells);
}

QString GridColumn::CellText() const
{
    return CellText(GetField());
}

QString GridColumn::CellText(const Field *field) const
{
    if (!field)
        return QString();
    // A field with an OnGetText handler keeps its own text: the column's format never overrides
    // the handler.
    if (m_displayFormat.isEmpty() || field->OnGetText())
        return field->DisplayText();
    // An empty cell for Null rather than a formatted zero.
    if (field->IsNull())
        return QString();
    switch (field->DataType()) {
    case FieldDataType::Integer:
    case FieldDataType::SmallInt:
    case FieldDataType::Float:
    case FieldDataType::Currency:
        // Integer types go through AsFloat as well, so one number format covers every numeric
        // kind.
        return NumberFormat::formatNumber(field->AsFloat(), m_displayFormat);
    case FieldDataType::Date:
    case FieldDataType::DateTime:
    case FieldDataType::Time:
        return NumberFormat::formatDateTime(field->AsDateTime(), m_displayFormat);
    default:
        return field->DisplayText();
    }
}

void GridColumn::SetFooterValueType(FooterValueType type)
{
    m_footerValueType = type;
    changed(Change::Footer);
}

void GridColumn::SetFooterText(const QString &text)
{
    m_footerText = text;
    changed(Change::Footer);
}

void GridColumn::SetFooterDisplayFormat(const QString &format)
{
    m_footerDisplayFormat = format;
    changed(Change::Footer);
}

Qt::Alignment GridColumn::FooterAlignment() const
{
    // With no alignment of its own, the footer follows Alignment(), including that method's
    // numeric fallback.
    return m_footerAlignmentSet ? m_footerAlignment : Alignment();
}

void GridColumn::SetFooterAlignment(Qt::Alignment alignment)
{
    m_footerAlignment = alignment;
    if (!(m_footerAlignment & Qt::AlignVertical_Mask))
        m_footerAlignment |= Qt::AlignVCenter;
    m_footerAlignmentSet = true;
    changed(Change::Footer);
}

void GridColumn::SetButtonStyle(EditButtonStyle style)
{
    // None removes every button, including extras added by AddEditButton. Any other style replaces
    // only the first button, or creates it when the list is empty.
    if (style == EditButtonStyle::None)
        m_buttons.clear();
    else if (m_buttons.isEmpty())
        m_buttons.append(style);
    else
        m_buttons.first() = style;
    changed(Change::Cells);
}

int GridColumn::AddEditButton(EditButtonStyle style)
{
    // None adds nothing and returns -1. Otherwise the new button's number is returned: 0 when the
    // column had no buttons, 1 after SetButtonStyle(Ellipsis).
    if (style == EditButtonStyle::None)
        return -1;
    m_buttons.append(style);
    changed(Change::Cells);
    return int(m_buttons.size()) - 1;
}

void GridColumn::SetAlwaysShowEditButton(bool always)
{
    m_alwaysShowEditButton = always;
    changed(Change::Cells);
}
