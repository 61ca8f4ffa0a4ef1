#pragma once

// The parts of the data grid TDBGridEh, each in a file of its own. Not for
// use outside the grid.

#include "client/ui/DBGridEh.h"

#include <QHash>
#include <QHeaderView>
#include <QLineEdit>
#include <QPointer>
#include <QStyledItemDelegate>
#include <QTableView>
#include <QVector>
#include <optional>

class QToolButton;

namespace DBGridEhDetail {
inline constexpr int TextPadding = 3;  // between a cell's edge and its text
inline constexpr int GroupIndent = 14; // per level of a group row's label
inline constexpr int GroupMarker = 10; // the open/closed triangle of a group row
} // namespace DBGridEhDetail

// The cell editor: a line edit with the column's edit buttons at its right.
class TDBGridEh::Editor : public QLineEdit
{
public:
    Editor(TDBGridEh *grid, int column, const QVector<EditButtonStyle> &buttons, QWidget *parent);

protected:
    void resizeEvent(QResizeEvent *event) override;

private:
    TDBGridEh *m_grid;
    QVector<QToolButton *> m_buttons;
};

// Cells: painting with edit buttons, and the editor's keys.
class TDBGridEh::Delegate : public QStyledItemDelegate
{
public:
    explicit Delegate(TDBGridEh *grid);

    QLineEdit *openEditor() const { return m_editor.data(); }

    QWidget *createEditor(QWidget *parent,
                          const QStyleOptionViewItem &,
                          const QModelIndex &index) const override;

    void setEditorData(QWidget *editor, const QModelIndex &index) const override;

    void setModelData(QWidget *editor,
                      QAbstractItemModel *model,
                      const QModelIndex &index) const override;

    void updateEditorGeometry(QWidget *editor,
                              const QStyleOptionViewItem &option,
                              const QModelIndex &) const override;

    void paint(QPainter *painter,
               const QStyleOptionViewItem &option,
               const QModelIndex &index) const override;

    // Hands the editor's text to the model; false when it was refused.
    bool commit(QWidget *editor);

    // The open/closed triangle of a group row, in the view's viewport.
    QRect groupMarkerRect(int row) const;

protected:
    bool eventFilter(QObject *object, QEvent *event) override;

private:
    void paintGroupCell(QPainter *painter,
                        const QStyleOptionViewItem &option,
                        const QModelIndex &index) const;

    TDBGridEh *m_grid;
    mutable QPointer<QLineEdit> m_editor;
    mutable bool m_committing = false;
    mutable bool m_committed = true;
};

// Titles: several lines, shared upper lines, order markers, the filter row
// under them, and titles dragged into the grouping panel.
class TDBGridEh::Header : public QHeaderView
{
public:
    explicit Header(TDBGridEh *grid);

    int levelTop(int level) const;
    // Top of the part of a column's title that is its own.
    int ownTop(int logical) const;
    // The height of the titles, without the filter row under them.
    int titlesHeight() const;
    int filterRowHeight() const;
    QPoint pressPos() const { return m_pressPos; }
    // The keys held when the last click ended.
    Qt::KeyboardModifiers clickModifiers() const { return m_clickModifiers; }

    // Makes, places and fills the filter row's edits (or drops them).
    void syncFilterEdits();
    QLineEdit *filterEdit(int logical) const;

    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent *) override;

    void mousePressEvent(QMouseEvent *event) override;

    void mouseMoveEvent(QMouseEvent *event) override;

    void mouseReleaseEvent(QMouseEvent *event) override;

    void resizeEvent(QResizeEvent *event) override;

private:
    void drawCell(QPainter &painter,
                  const QRect &rect,
                  const QString &text,
                  Qt::Alignment alignment,
                  SortMarker marker,
                  int order,
                  bool pressed) const;
    // Where a point of the header lies in the grouping panel; null when the
    // panel is hidden or the point is outside it.
    std::optional<QPoint> inGroupPanel(const QPoint &pos) const;

    TDBGridEh *m_grid;
    QPoint m_pressPos;
    int m_pressed = -1;
    bool m_groupDrag = false;
    Qt::KeyboardModifiers m_clickModifiers;
    QHash<const GridColumn *, QPointer<QLineEdit>> m_filterEdits;
};

// The grouping panel above the rows: the group columns' titles in their
// order; titles are dragged into it from the header and out of it to ungroup.
class TDBGridEh::GroupPanel : public QWidget
{
public:
    explicit GroupPanel(TDBGridEh *grid);

    QSize sizeHint() const override;
    // Where a title is to be shown while it is dragged over x; -1: nowhere.
    void setDropHint(int x);
    // The place among the groups where a title dropped at x goes.
    int insertPosition(int x) const;
    // Where the title of the group at index is drawn.
    QRect chipRect(int index) const;

protected:
    void paintEvent(QPaintEvent *) override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;

private:
    QString chipText(int index) const;

    TDBGridEh *m_grid;
    int m_dropX = -1;
    int m_dragged = -1;
    QPoint m_pressPos;
    bool m_dragging = false;
};

// The indicator column: the current record, and whether it is being edited
// or inserted.
class TDBGridEh::Indicator : public QHeaderView
{
public:
    explicit Indicator(TDBGridEh *grid);

    QSize sizeHint() const override;

protected:
    void paintSection(QPainter *painter, const QRect &rect, int logical) const override;

private:
    TDBGridEh *m_grid;
};

// The footer row, under the rows and in step with their columns.
class TDBGridEh::Footer : public QWidget
{
public:
    explicit Footer(TDBGridEh *grid);

protected:
    void paintEvent(QPaintEvent *) override;

private:
    TDBGridEh *m_grid;
};

// The rows: the keys of an editable grid, edit buttons under the mouse, and
// the dataset's cursor following the current row.
class TDBGridEh::View : public QTableView
{
public:
    explicit View(TDBGridEh *grid);

    void refreshGeometries() { updateGeometries(); }
    bool editing() const { return state() == QAbstractItemView::EditingState; }

protected:
    void keyPressEvent(QKeyEvent *event) override;

    void currentChanged(const QModelIndex &current, const QModelIndex &previous) override;

    void mousePressEvent(QMouseEvent *event) override;

    void mouseDoubleClickEvent(QMouseEvent *event) override;

    void scrollContentsBy(int dx, int dy) override;

    void updateGeometries() override;

    void resizeEvent(QResizeEvent *event) override;

private:
    TDBGridEh *m_grid;
};
