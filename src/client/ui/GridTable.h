#pragma once

#include "client/data/DataSet.h"
#include "client/data/Field.h"

#include <QString>
#include <QStringList>
#include <QVector>
#include <Qt>
#include <algorithm>

// What a grid shows, as plain texts: the neutral input of grid printing and
// grid export. The grid makes one from its visible columns; a dataset without
// a grid makes one with gridTableFromDataSet.
//
// All vectors run parallel to `titles`. A title may hold several levels
// separated by "|" ("金额|一月"); a cell text may hold line breaks. Widths are
// the columns' widths on screen in pixels: printing scales them to the page,
// the workbook and rich-text exports take them as they are. `footer` is the
// grid's footer row (totals), empty when the grid shows none.
struct GridTable
{
    QString caption;
    QStringList titles;
    QVector<int> widths;
    QVector<Qt::Alignment> alignments;
    QVector<QStringList> rows;
    QStringList footer;

    int columnCount() const { return int(titles.size()); }
    int width(int column) const
    {
        return column < widths.size() && widths[column] > 0 ? widths[column] : 64;
    }
    Qt::Alignment alignment(int column) const
    {
        return column < alignments.size() ? alignments[column] & Qt::AlignHorizontal_Mask
                                          : Qt::AlignLeft;
    }
    // The text of a cell; rows shorter than the titles read as empty cells.
    static QString cell(const QStringList &row, int column)
    {
        return column < row.size() ? row[column] : QString();
    }
};

namespace GridTableDetail {

// Width of a text in half-width character cells: Han characters and other
// full-width forms take two.
inline int textUnits(const QString &text)
{
    int units = 0;
    for (const QChar c : text)
        units += c.unicode() >= 0x1100 ? 2 : 1;
    return units;
}

// Puts the dataset back where it was and lets its controls hear again, also
// when reading a record fails.
class ScanGuard
{
public:
    explicit ScanGuard(DataSet &dataSet)
        : m_dataSet(dataSet)
        , m_mark(dataSet.GetBookmark())
    {
        m_dataSet.DisableControls();
    }
    ~ScanGuard()
    {
        try {
            if (m_dataSet.BookmarkValid(m_mark))
                m_dataSet.GotoBookmark(m_mark);
        } catch (...) {
            // A scroll handler refused to go back: the cursor stays where the scan left it.
        }
        m_dataSet.EnableControls();
    }
    ScanGuard(const ScanGuard &) = delete;
    ScanGuard &operator=(const ScanGuard &) = delete;

private:
    DataSet &m_dataSet;
    DataSet::Bookmark m_mark;
};

} // namespace GridTableDetail

// The given fields of every visible record of the dataset, in the dataset's
// order: titles from the fields' display labels, cells from their display
// texts, widths from their display widths (characters of about 7 pixels,
// at least the title's), numbers right-aligned and everything else
// left-aligned. Without fields: the dataset's visible fields in field order.
// The cursor comes back to the record it was on; no footer is made.
inline GridTable gridTableFromDataSet(DataSet &dataSet,
                                      QVector<Field *> fields = {},
                                      const QString &caption = QString())
{
    if (fields.isEmpty()) {
        for (Field *field : dataSet.Fields())
            if (field->Visible())
                fields << field;
    }
    GridTable table;
    table.caption = caption;
    for (const Field *field : fields) {
        const QString label = field->DisplayLabel();
        table.titles << label;
        const int units = std::max(std::min(field->DisplayWidth(), 60),
                                   GridTableDetail::textUnits(label));
        table.widths << units * 7 + 8;
        table.alignments << (field->IsNumeric() ? Qt::AlignRight : Qt::AlignLeft);
    }
    if (!dataSet.Active())
        return table;
    GridTableDetail::ScanGuard guard(dataSet);
    for (dataSet.First(); !dataSet.Eof(); dataSet.Next()) {
        QStringList row;
        row.reserve(fields.size());
        for (const Field *field : fields)
            row << field->DisplayText();
        table.rows << row;
    }
    return table;
}
