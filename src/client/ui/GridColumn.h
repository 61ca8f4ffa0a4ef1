#pragma once

#include <QString>
#include <QStringList>
#include <QVector>
#include <Qt>

class Field;
class GridModel;

// What the footer cell of a column shows.
enum class FooterValueType {
    None,
    StaticText, // FooterText as it stands ("合计")
    Sum,        // the field's sum over the dataset's visible rows
    Count,      // how many visible rows have a value in the field
};

// The order marker on a column title.
enum class SortMarker { None, Up, Down };

// One key of a grid's order: a field, ascending or descending.
struct GridSortKey
{
    QString fieldName;
    bool descending = false;
    bool operator==(const GridSortKey &other) const = default;
};

// A button at the right end of a cell.
enum class EditButtonStyle { None, Ellipsis, DropDown };

// One column of a data grid: the field it shows and how it shows it. The grid
// makes its columns (TDBGridEh::AddColumn) and shows every change at once.
class GridColumn
{
public:
    GridColumn(const GridColumn &) = delete;
    GridColumn &operator=(const GridColumn &) = delete;

    // Position among the grid's columns, hidden ones included.
    int Index() const;

    QString FieldName() const { return m_fieldName; }
    void SetFieldName(const QString &name);
    // The field of that name in the grid's dataset; null when there is none.
    Field *GetField() const;

    // "|" separates the lines of a title ("金额|含税"); neighbouring columns
    // whose titles begin with the same lines share those cells. Empty: the
    // field's display label.
    QString Title() const;
    void SetTitle(const QString &title);
    QStringList TitleLines() const;
    Qt::Alignment TitleAlignment() const { return m_titleAlignment; }
    void SetTitleAlignment(Qt::Alignment alignment);
    // A title that acts as a button: a click on it is reported and may sort.
    bool TitleButton() const { return m_titleButton; }
    void SetTitleButton(bool button);
    SortMarker GetSortMarker() const { return m_sortMarker; }
    void SetSortMarker(SortMarker marker);
    // The place of the column's field among the keys of a grid ordered by
    // several columns (1 = first); 0 when it is no key.
    int SortIndex() const { return m_sortIndex; }
    // What the filter row holds for this column (TDBGridEh::SetFilterText).
    QString FilterText() const { return m_filterText; }

    // In pixels; 0 takes the width from the field's display width.
    int Width() const { return m_width; }
    void SetWidth(int width);
    bool Visible() const { return m_visible; }
    void SetVisible(bool visible);
    // Without one of its own: numbers to the right, everything else to the left.
    Qt::Alignment Alignment() const;
    void SetAlignment(Qt::Alignment alignment);
    // The field's own read-only setting applies as well.
    bool ReadOnly() const { return m_readOnly; }
    void SetReadOnly(bool readOnly);
    // Replaces the field's display format in this column (numbers and dates);
    // empty: the field's display text.
    QString DisplayFormat() const { return m_displayFormat; }
    void SetDisplayFormat(const QString &format);
    // The cell text of the field's current value (the record the field reads).
    QString CellText() const;
    // The same for a field looked up once for many records (GetField()).
    QString CellText(const Field *field) const;

    FooterValueType GetFooterValueType() const { return m_footerValueType; }
    void SetFooterValueType(FooterValueType type);
    QString FooterText() const { return m_footerText; }
    void SetFooterText(const QString &text);
    // Format of a sum or count; empty: the column's display format, else the
    // field's, else "#,0.##".
    QString FooterDisplayFormat() const { return m_footerDisplayFormat; }
    void SetFooterDisplayFormat(const QString &format);
    // Without one of its own: the column's alignment.
    Qt::Alignment FooterAlignment() const;
    void SetFooterAlignment(Qt::Alignment alignment);

    // The first edit button; clicking it raises TDBGridEh::editButtonClicked.
    EditButtonStyle ButtonStyle() const
    {
        return m_buttons.isEmpty() ? EditButtonStyle::None : m_buttons.first();
    }
    void SetButtonStyle(EditButtonStyle style);
    // Adds a button right of the others and returns its number (the first
    // button is 0); clicking it raises TDBGridEh::extraEditButtonClicked.
    int AddEditButton(EditButtonStyle style);
    const QVector<EditButtonStyle> &EditButtons() const { return m_buttons; }
    // Buttons on every row, not only in the current cell.
    bool AlwaysShowEditButton() const { return m_alwaysShowEditButton; }
    void SetAlwaysShowEditButton(bool always);

    int Tag() const { return m_tag; }
    void SetTag(int tag) { m_tag = tag; }

private:
    friend class GridModel;
    GridColumn(GridModel *model, const QString &fieldName);
    enum class Change { Cells, Title, Geometry, Footer };
    void changed(Change change);

    GridModel *m_model;
    QString m_fieldName;
    QString m_title;
    Qt::Alignment m_titleAlignment = Qt::AlignCenter;
    bool m_titleButton = false;
    SortMarker m_sortMarker = SortMarker::None;
    int m_sortIndex = 0;
    QString m_filterText;
    int m_width = 0;
    bool m_visible = true;
    Qt::Alignment m_alignment;
    bool m_alignmentSet = false;
    bool m_readOnly = false;
    QString m_displayFormat;
    FooterValueType m_footerValueType = FooterValueType::None;
    QString m_footerText;
    QString m_footerDisplayFormat;
    Qt::Alignment m_footerAlignment;
    bool m_footerAlignmentSet = false;
    QVector<EditButtonStyle> m_buttons;
    bool m_alwaysShowEditButton = false;
    int m_tag = 0;
};
