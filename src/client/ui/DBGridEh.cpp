#include "client/ui/DBGridEh.h"

#include "client/data/DataSet.h"
#include "client/data/DataSource.h"
#include "client/data/Field.h"
#include "client/data/IniFile.h"
#include "client/ui/GridModel.h"

#include <QApplication>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPainter>
#include <QPointer>
#include <QScrollBar>
#include <QStyle>
#include <QStyleOptionButton>
#include <QStyledItemDelegate>
#include <QTableView>
#include <QToolButton>
#include <QVBoxLayout>
#include <cmath>

namespace {

constexpr int TextPadding = 3; // between a cell's edge and its text
constexpr int IndicatorWidth = 12;
constexpr int MarkerWidth = 8; // the order triangle on a title
constexpr int MaxDefaultChars = 40;

// Titles that share the line `level` and every line above it; the last line
// of a title is its own.
bool sharesLevel(const QStringList &a, const QStringList &b, int level)
{
    if (a.size() <= level + 1 || b.size() <= level + 1)
        return false;
    for (int k = 0; k <= level; ++k) {
        if (a.at(k) != b.at(k))
            return false;
    }
    return true;
}

void drawTriangle(QPainter &painter, const QRect &box, bool up, const QColor &color)
{
    const int w = box.width();
    const int h = qMax(3, w / 2 + 1);
    const int top = box.center().y() - h / 2;
    QPolygon polygon;
    if (up)
        polygon << QPoint(box.left(), top + h) << QPoint(box.left() + w, top + h)
                << QPoint(box.left() + w / 2, top);
    else
        polygon << QPoint(box.left(), top) << QPoint(box.left() + w, top)
                << QPoint(box.left() + w / 2, top + h);
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);
    painter.setBrush(color);
    painter.drawPolygon(polygon);
    painter.restore();
}

void drawEditButton(QPainter &painter,
                    const QRect &rect,
                    EditButtonStyle style,
                    const QWidget *widget)
{
    QStyle *qstyle = widget ? widget->style() : QApplication::style();
    QStyleOptionButton option;
    option.rect = rect;
    option.state = QStyle::State_Enabled | QStyle::State_Raised;
    option.palette = widget ? widget->palette() : QApplication::palette();
    qstyle->drawControl(QStyle::CE_PushButtonBevel, &option, &painter, widget);
    painter.save();
    if (style == EditButtonStyle::DropDown) {
        QStyleOption arrow;
        arrow.rect = rect.adjusted(3, 4, -3, -4);
        arrow.palette = option.palette;
        arrow.state = QStyle::State_Enabled;
        qstyle->drawPrimitive(QStyle::PE_IndicatorArrowDown, &arrow, &painter, widget);
    } else {
        painter.setPen(option.palette.color(QPalette::ButtonText));
        painter.drawText(rect, Qt::AlignCenter, QStringLiteral("…"));
    }
    painter.restore();
}

} // namespace

// ---------------------------------------------------------------------------
// The cell editor: a line edit with the column's edit buttons at its right.

class TDBGridEh::Editor : public QLineEdit
{
public:
    Editor(TDBGridEh *grid, int column, const QVector<EditButtonStyle> &buttons, QWidget *parent)
        : QLineEdit(parent)
        , m_grid(grid)
    {
        setFrame(false);
        const int width = grid->buttonWidth();
        for (int i = 0; i < buttons.size(); ++i) {
            auto *button = new QToolButton(this);
            button->setFocusPolicy(Qt::NoFocus);
            button->setCursor(Qt::ArrowCursor);
            if (buttons.at(i) == EditButtonStyle::DropDown)
                button->setArrowType(Qt::DownArrow);
            else
                button->setText(QStringLiteral("…"));
            connect(button, &QToolButton::clicked, this, [grid, column, i] {
                grid->fireEditButton(column, i);
            });
            m_buttons.append(button);
        }
        setTextMargins(0, 0, int(m_buttons.size()) * width, 0);
    }

protected:
    void resizeEvent(QResizeEvent *event) override
    {
        QLineEdit::resizeEvent(event);
        const int width = m_grid->buttonWidth();
        for (int i = 0; i < m_buttons.size(); ++i)
            m_buttons.at(i)->setGeometry(this->width() - (i + 1) * width, 0, width, height());
    }

private:
    TDBGridEh *m_grid;
    QVector<QToolButton *> m_buttons;
};

// ---------------------------------------------------------------------------
// Cells: painting with edit buttons, and the editor's keys.

class TDBGridEh::Delegate : public QStyledItemDelegate
{
public:
    explicit Delegate(TDBGridEh *grid)
        : QStyledItemDelegate(grid)
        , m_grid(grid)
    {}

    QLineEdit *openEditor() const { return m_editor.data(); }

    QWidget *createEditor(QWidget *parent,
                          const QStyleOptionViewItem &,
                          const QModelIndex &index) const override
    {
        const GridColumn *column = m_grid->Column(index.column());
        auto *editor = new Editor(m_grid,
                                  index.column(),
                                  column ? column->EditButtons() : QVector<EditButtonStyle>(),
                                  parent);
        if (column) {
            editor->setAlignment(column->Alignment());
            const Field *field = column->GetField();
            if (field && field->DataType() == FieldDataType::String && field->Size() > 0)
                editor->setMaxLength(field->Size());
        }
        // The first keystroke puts the record into edit state, as the
        // platform's grid does, so a save while typing takes the text along.
        TDBGridEh *grid = m_grid;
        QObject::connect(editor, &QLineEdit::textEdited, grid, [grid] {
            ::DataSource *source = grid->DataSource();
            if (!source || !source->DataSet() || source->State() != DataSetState::Browse)
                return;
            try {
                source->Edit();
            } catch (...) {
                // the record refused to be edited; the text is refused when it is written
            }
        });
        m_editor = editor;
        return editor;
    }

    void setEditorData(QWidget *editor, const QModelIndex &index) const override
    {
        if (m_committing || static_cast<QLineEdit *>(editor)->isModified())
            return; // what the user typed stays until it is taken or refused
        static_cast<QLineEdit *>(editor)->setText(index.data(Qt::EditRole).toString());
    }

    void setModelData(QWidget *editor,
                      QAbstractItemModel *model,
                      const QModelIndex &index) const override
    {
        m_committing = true;
        m_committed = model->setData(index, static_cast<QLineEdit *>(editor)->text(), Qt::EditRole);
        m_committing = false;
    }

    void updateEditorGeometry(QWidget *editor,
                              const QStyleOptionViewItem &option,
                              const QModelIndex &) const override
    {
        editor->setGeometry(option.rect);
    }

    void paint(QPainter *painter,
               const QStyleOptionViewItem &option,
               const QModelIndex &index) const override
    {
        QStyleOptionViewItem cell = option;
        initStyleOption(&cell, index);
        GridColumn *column = m_grid->Column(index.column());
        const int row = index.row();
        const bool selected = cell.state & QStyle::State_Selected;
        if (m_grid->m_onGetCellParams && column) {
            CellParams params{QColor(), QColor(), cell.font};
            m_grid->m_model->readRow(row, [&] { m_grid->m_onGetCellParams(row, column, params); });
            if (params.text.isValid())
                cell.palette.setColor(selected ? QPalette::HighlightedText : QPalette::Text,
                                      params.text);
            if (params.background.isValid() && !selected)
                cell.backgroundBrush = params.background;
            cell.font = params.font;
        }
        const int buttons = column && m_grid->showsButtons(row, index.column())
                                ? int(column->EditButtons().size())
                                : 0;
        QStyle *style = cell.widget ? cell.widget->style() : QApplication::style();
        QStyleOptionViewItem background = cell;
        background.text.clear();
        style->drawControl(QStyle::CE_ItemViewItem, &background, painter, cell.widget);
        cell.rect.setRight(cell.rect.right() - buttons * m_grid->buttonWidth());
        bool drawn = false;
        if (m_grid->m_onDrawColumnCell && column) {
            painter->save();
            painter->setClipRect(cell.rect);
            m_grid->m_model->readRow(row, [&] {
                drawn = m_grid->m_onDrawColumnCell(*painter, cell.rect, row, column, selected);
            });
            painter->restore();
        }
        if (!drawn) {
            cell.backgroundBrush = Qt::NoBrush;
            cell.state &= ~QStyle::State_Selected; // the background is there already
            if (selected)
                cell.palette.setColor(QPalette::Text, cell.palette.color(QPalette::HighlightedText));
            style->drawControl(QStyle::CE_ItemViewItem, &cell, painter, cell.widget);
        }
        for (int i = 0; i < buttons; ++i)
            drawEditButton(*painter,
                           m_grid->buttonRect(option.rect, i),
                           column->EditButtons().at(i),
                           cell.widget);
    }

    // Hands the editor's text to the model; false when it was refused.
    bool commit(QWidget *editor)
    {
        m_committed = true;
        Q_EMIT commitData(editor);
        return m_committed;
    }

protected:
    bool eventFilter(QObject *object, QEvent *event) override
    {
        auto *editor = qobject_cast<QLineEdit *>(object);
        if (!editor)
            return QStyledItemDelegate::eventFilter(object, event);
        if (event->type() == QEvent::KeyPress) {
            const auto *key = static_cast<QKeyEvent *>(event);
            switch (key->key()) {
            case Qt::Key_Return:
            case Qt::Key_Enter:
                if (key->modifiers() & Qt::ControlModifier) {
                    m_grid->fireEditButton(m_grid->CurrentColumn(), 0);
                    return true;
                }
                if (!commit(editor))
                    return true; // refused: the editor stays with the text
                Q_EMIT closeEditor(editor, QAbstractItemDelegate::NoHint);
                m_grid->advanceByEnter();
                return true;
            case Qt::Key_Tab:
            case Qt::Key_Backtab:
                if (!commit(editor))
                    return true;
                Q_EMIT closeEditor(editor,
                                   key->key() == Qt::Key_Tab
                                       ? QAbstractItemDelegate::EditNextItem
                                       : QAbstractItemDelegate::EditPreviousItem);
                return true;
            case Qt::Key_Escape:
                Q_EMIT closeEditor(editor, QAbstractItemDelegate::RevertModelCache);
                return true;
            default:
                break;
            }
        } else if (event->type() == QEvent::FocusOut) {
            if (m_committing || m_grid->m_inButton || m_grid->m_closing || !editor->isActiveWindow())
                return false; // a message box, or another window: the editor stays
            const QWidget *focus = QApplication::focusWidget();
            if (focus && editor->isAncestorOf(focus))
                return false;
            commit(editor); // a refused text has been reported and is dropped
            Q_EMIT closeEditor(editor, QAbstractItemDelegate::NoHint);
            return false;
        }
        return QStyledItemDelegate::eventFilter(object, event);
    }

private:
    TDBGridEh *m_grid;
    mutable QPointer<QLineEdit> m_editor;
    mutable bool m_committing = false;
    mutable bool m_committed = true;
};

// ---------------------------------------------------------------------------
// Titles: several lines, shared upper lines, order markers.

class TDBGridEh::Header : public QHeaderView
{
public:
    explicit Header(TDBGridEh *grid)
        : QHeaderView(Qt::Horizontal, grid)
        , m_grid(grid)
    {
        setSectionsClickable(true);
        setSectionsMovable(true);
        setHighlightSections(false);
        setMinimumSectionSize(8);
        setDefaultAlignment(Qt::AlignCenter);
    }

    int levelTop(int level) const
    {
        const int levels = m_grid->titleLevelCount();
        return level * viewport()->height() / levels;
    }
    // Top of the part of a column's title that is its own.
    int ownTop(int logical) const
    {
        const GridColumn *column = m_grid->Column(logical);
        const int lines = column ? int(column->TitleLines().size()) : 1;
        return levelTop(qMin(lines, m_grid->titleLevelCount()) - 1);
    }
    QPoint pressPos() const { return m_pressPos; }

    QSize sizeHint() const override
    {
        QSize size = QHeaderView::sizeHint();
        size.setHeight(m_grid->titleLevelCount() * (fontMetrics().height() + 2 * TextPadding) + 1);
        return size;
    }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter painter(viewport());
        painter.fillRect(viewport()->rect(), palette().button());
        QVector<int> shown;
        QVector<QStringList> lines;
        for (int i = 0; i < count(); ++i) {
            if (isSectionHidden(i) || !m_grid->Column(i))
                continue;
            shown << i;
            lines << m_grid->Column(i)->TitleLines();
        }
        const int height = viewport()->height();
        for (int s = 0; s < shown.size(); ++s) {
            const int logical = shown.at(s);
            const GridColumn *column = m_grid->Column(logical);
            const int x = sectionViewportPosition(logical);
            const int w = sectionSize(logical);
            const QStringList &parts = lines.at(s);
            const int top = ownTop(logical);
            const bool pressed = logical == m_pressed && column->TitleButton();
            drawCell(painter,
                     QRect(x, top, w, height - top),
                     parts.last(),
                     column->TitleAlignment(),
                     column->GetSortMarker(),
                     pressed);
            for (int level = 0; level + 1 < parts.size(); ++level) {
                if (s > 0 && sharesLevel(lines.at(s - 1), parts, level))
                    continue; // drawn with the column on the left
                int right = x + w;
                for (int t = s + 1; t < shown.size() && sharesLevel(parts, lines.at(t), level); ++t)
                    right = sectionViewportPosition(shown.at(t)) + sectionSize(shown.at(t));
                drawCell(painter,
                         QRect(x, levelTop(level), right - x, levelTop(level + 1) - levelTop(level)),
                         parts.at(level),
                         Qt::AlignCenter,
                         SortMarker::None,
                         false);
            }
        }
    }

    void mousePressEvent(QMouseEvent *event) override
    {
        m_pressPos = event->position().toPoint();
        m_pressed = logicalIndexAt(m_pressPos);
        QHeaderView::mousePressEvent(event);
        viewport()->update();
    }

    void mouseReleaseEvent(QMouseEvent *event) override
    {
        QHeaderView::mouseReleaseEvent(event);
        m_pressed = -1;
        viewport()->update();
    }

private:
    void drawCell(QPainter &painter,
                  const QRect &rect,
                  const QString &text,
                  Qt::Alignment alignment,
                  SortMarker marker,
                  bool pressed) const
    {
        const QPalette &pal = palette();
        painter.fillRect(rect, pressed ? pal.button().color().darker(112) : pal.button().color());
        painter.setPen(pal.color(pressed ? QPalette::Mid : QPalette::Light));
        painter.drawLine(rect.topLeft(), rect.topRight());
        painter.drawLine(rect.topLeft(), rect.bottomLeft());
        painter.setPen(pal.color(QPalette::Mid));
        painter.drawLine(rect.topRight(), rect.bottomRight());
        painter.drawLine(rect.bottomLeft(), rect.bottomRight());
        QRect textRect = rect.adjusted(TextPadding, 1, -TextPadding, -1);
        if (marker != SortMarker::None) {
            const QRect box(textRect.right() - MarkerWidth + 1,
                            rect.top(),
                            MarkerWidth,
                            rect.height());
            drawTriangle(painter, box, marker == SortMarker::Up, pal.color(QPalette::Dark));
            textRect.setRight(box.left() - 2);
        }
        painter.setPen(pal.color(QPalette::ButtonText));
        painter.drawText(textRect,
                         int(alignment & Qt::AlignHorizontal_Mask) | Qt::AlignVCenter
                             | Qt::TextWordWrap,
                         text);
    }

    TDBGridEh *m_grid;
    QPoint m_pressPos;
    int m_pressed = -1;
};

// ---------------------------------------------------------------------------
// The indicator column: the current record, and whether it is being edited
// or inserted.

class TDBGridEh::Indicator : public QHeaderView
{
public:
    explicit Indicator(TDBGridEh *grid)
        : QHeaderView(Qt::Vertical, grid)
        , m_grid(grid)
    {
        setSectionResizeMode(QHeaderView::Fixed);
        setSectionsClickable(false);
        setHighlightSections(false);
    }

    QSize sizeHint() const override
    {
        return QSize(IndicatorWidth, QHeaderView::sizeHint().height());
    }

protected:
    void paintSection(QPainter *painter, const QRect &rect, int logical) const override
    {
        const QPalette &pal = palette();
        painter->fillRect(rect, pal.button());
        painter->setPen(pal.color(QPalette::Mid));
        painter->drawLine(rect.topRight(), rect.bottomRight());
        painter->drawLine(rect.bottomLeft(), rect.bottomRight());
        if (logical != m_grid->m_model->currentRow())
            return;
        const ::DataSet *dataSet = m_grid->DataSet();
        const DataSetState state = dataSet ? dataSet->State() : DataSetState::Inactive;
        const QColor ink = pal.color(QPalette::ButtonText);
        if (state == DataSetState::Insert || state == DataSetState::Edit) {
            painter->setPen(ink);
            painter->drawText(rect,
                              Qt::AlignCenter,
                              state == DataSetState::Insert ? QStringLiteral("*")
                                                            : QStringLiteral("I"));
            return;
        }
        const int h = qMin(rect.height() - 4, 8);
        const QRect box(rect.left() + 3, rect.center().y() - h / 2, h / 2 + 1, h);
        QPolygon polygon;
        polygon << box.topLeft() << QPoint(box.right(), box.center().y()) << box.bottomLeft();
        painter->save();
        painter->setRenderHint(QPainter::Antialiasing);
        painter->setPen(Qt::NoPen);
        painter->setBrush(ink);
        painter->drawPolygon(polygon);
        painter->restore();
    }

private:
    TDBGridEh *m_grid;
};

// ---------------------------------------------------------------------------
// The footer row, under the rows and in step with their columns.

class TDBGridEh::Footer : public QWidget
{
public:
    explicit Footer(TDBGridEh *grid)
        : QWidget(grid)
        , m_grid(grid)
    {}

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter painter(this);
        const QPalette &pal = palette();
        painter.fillRect(rect(), m_grid->m_footerColor);
        const QTableView *view = m_grid->view();
        const QRect viewport = view->viewport()->geometry();
        const int left = view->x() + viewport.x() - x();
        if (left > 0)
            painter.fillRect(QRect(0, 0, left, height()), pal.button());
        painter.setPen(pal.color(QPalette::Mid));
        painter.drawLine(0, 0, width(), 0);
        painter.setClipRect(QRect(left, 0, viewport.width(), height()));
        for (int i = 0; i < m_grid->ColumnCount(); ++i) {
            if (m_grid->m_header->isSectionHidden(i))
                continue;
            const QRect cell(left + m_grid->m_header->sectionViewportPosition(i),
                             0,
                             m_grid->m_header->sectionSize(i),
                             height());
            painter.setPen(pal.color(QPalette::Mid));
            painter.drawLine(cell.topRight(), cell.bottomRight());
            const QString text = m_grid->m_model->footerText(i);
            if (text.isEmpty())
                continue;
            painter.setPen(pal.color(QPalette::WindowText));
            painter.drawText(cell.adjusted(TextPadding, 1, -TextPadding, 0),
                             int(m_grid->Column(i)->FooterAlignment() & Qt::AlignHorizontal_Mask)
                                 | Qt::AlignVCenter,
                             text);
        }
    }

private:
    TDBGridEh *m_grid;
};

// ---------------------------------------------------------------------------
// The rows.

class TDBGridEh::View : public QTableView
{
public:
    explicit View(TDBGridEh *grid)
        : QTableView(grid)
        , m_grid(grid)
    {}

    void refreshGeometries() { updateGeometries(); }
    bool editing() const { return state() == QAbstractItemView::EditingState; }

protected:
    void keyPressEvent(QKeyEvent *event) override
    {
        const Qt::KeyboardModifiers modifiers = event->modifiers() & ~Qt::KeypadModifier;
        switch (event->key()) {
        case Qt::Key_Return:
        case Qt::Key_Enter:
            if (modifiers & Qt::ControlModifier) {
                if (m_grid->showsButtons(currentIndex().row(), currentIndex().column()))
                    m_grid->fireEditButton(currentIndex().column(), 0);
            } else if (m_grid->editable()) {
                m_grid->advanceByEnter();
            } else if (currentIndex().isValid()) {
                Q_EMIT m_grid->rowActivated();
            }
            event->accept();
            return;
        case Qt::Key_Insert:
            if (modifiers == Qt::NoModifier && m_grid->editable() && m_grid->m_allowInsert) {
                m_grid->insertRow();
                event->accept();
                return;
            }
            break;
        case Qt::Key_Down:
            if (modifiers == Qt::NoModifier && m_grid->editable() && m_grid->m_allowAppend
                && (model()->rowCount() == 0 || currentIndex().row() == model()->rowCount() - 1)) {
                m_grid->appendRow();
                event->accept();
                return;
            }
            break;
        case Qt::Key_Escape:
            if (const ::DataSet *dataSet = m_grid->DataSet();
                dataSet
                && (dataSet->State() == DataSetState::Edit
                    || dataSet->State() == DataSetState::Insert)) {
                m_grid->cancelRecord();
                event->accept();
                return;
            }
            break;
        default:
            break;
        }
        QTableView::keyPressEvent(event);
    }

    void currentChanged(const QModelIndex &current, const QModelIndex &previous) override
    {
        QTableView::currentChanged(current, previous); // hands an open editor's text over
        if (!m_grid->m_syncingView && !m_grid->m_moving && current.isValid()
            && current.row() != m_grid->m_model->currentRow()) {
            m_grid->m_moving = true;
            m_grid->m_model->moveToRow(current.row());
            m_grid->m_moving = false;
            m_grid->syncViewToCursor(m_grid->m_model->currentRow()); // where the dataset really is
        }
        if (current.column() != previous.column()) {
            if (previous.isValid())
                Q_EMIT m_grid->columnExited(previous.column());
            if (current.isValid())
                Q_EMIT m_grid->columnEntered(current.column());
        }
        viewport()->update();
        verticalHeader()->viewport()->update();
    }

    void mousePressEvent(QMouseEvent *event) override
    {
        const QPoint pos = event->position().toPoint();
        const QModelIndex index = indexAt(pos);
        if (event->button() == Qt::LeftButton && index.isValid()) {
            const int button = m_grid->buttonAt(index.row(), index.column(), pos);
            if (button >= 0) {
                event->accept();
                if (currentIndex() != index)
                    setCurrentIndex(index);
                if (currentIndex() == index)
                    m_grid->fireEditButton(index.column(), button);
                return;
            }
        }
        QTableView::mousePressEvent(event);
    }

    void mouseDoubleClickEvent(QMouseEvent *event) override
    {
        const QModelIndex index = indexAt(event->position().toPoint());
        QTableView::mouseDoubleClickEvent(event);
        if (index.isValid() && event->button() == Qt::LeftButton && !m_grid->editable())
            Q_EMIT m_grid->rowActivated();
    }

    void scrollContentsBy(int dx, int dy) override
    {
        QTableView::scrollContentsBy(dx, dy);
        if (dx != 0)
            m_grid->m_footer->update();
    }

    void updateGeometries() override
    {
        QTableView::updateGeometries();
        m_grid->syncScrollBar();
        m_grid->m_footer->update();
    }

    void resizeEvent(QResizeEvent *event) override
    {
        QTableView::resizeEvent(event);
        if (m_grid->m_autoFit)
            m_grid->applyColumns();
    }

private:
    TDBGridEh *m_grid;
};

// ---------------------------------------------------------------------------

TDBGridEh::TDBGridEh(QWidget *parent)
    : QFrame(parent)
    , m_footerColor(0xE7, 0xEF, 0xEF)
{
    setFrameStyle(QFrame::StyledPanel | QFrame::Sunken);
    QFont gridFont = font();
    gridFont.setFamilies({QStringLiteral("Noto Sans CJK SC")});
    setFont(gridFont);

    m_model = new GridModel(this);
    m_footer = new Footer(this);
    m_footer->hide();
    m_hbar = new QScrollBar(Qt::Horizontal, this);
    m_hbar->hide();
    m_view = new View(this);
    m_header = new Header(this);
    m_indicator = new Indicator(this);
    m_delegate = new Delegate(this);
    m_view->setHorizontalHeader(m_header);
    m_view->setVerticalHeader(m_indicator);
    m_view->setItemDelegate(m_delegate);
    m_view->setModel(m_model);
    m_view->setFrameShape(QFrame::NoFrame);
    m_view->setSelectionMode(QAbstractItemView::SingleSelection);
    m_view->setSelectionBehavior(QAbstractItemView::SelectItems);
    m_view->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_view->setHorizontalScrollMode(QAbstractItemView::ScrollPerPixel);
    m_view->setWordWrap(false);
    m_view->setCornerButtonEnabled(false);
    m_view->setTabKeyNavigation(true);
    setFocusProxy(m_view);

    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(m_view, 1);
    layout->addWidget(m_footer);
    layout->addWidget(m_hbar);

    QScrollBar *inner = m_view->horizontalScrollBar();
    connect(inner, &QScrollBar::rangeChanged, this, &TDBGridEh::syncScrollBar);
    connect(inner, &QScrollBar::valueChanged, m_hbar, &QScrollBar::setValue);
    connect(m_hbar, &QScrollBar::valueChanged, inner, &QScrollBar::setValue);

    connect(m_model, &GridModel::cursorMoved, this, &TDBGridEh::syncViewToCursor);
    connect(m_model, &GridModel::columnsChanged, this, &TDBGridEh::applyColumns);
    connect(m_model, &GridModel::titlesChanged, this, [this] {
        m_header->updateGeometry();
        m_view->refreshGeometries();
        m_header->viewport()->update();
    });
    connect(m_model, &GridModel::footerChanged, m_footer, qOverload<>(&QWidget::update));
    connect(m_model, &GridModel::dataSetStateChanged, this, [this] {
        m_indicator->viewport()->update();
        m_view->viewport()->update();
    });
    connect(m_header, &QHeaderView::sectionMoved, this, &TDBGridEh::onSectionMoved);
    connect(m_header, &QHeaderView::sectionResized, this, &TDBGridEh::onSectionResized);
    connect(m_header, &QHeaderView::sectionClicked, this, &TDBGridEh::onTitleClicked);

    SetReadOnly(false);
    updateHeights();
}

TDBGridEh::~TDBGridEh()
{
    // The view and its headers call back into the grid while they go: they
    // go first, and an open editor's text is not taken any more.
    m_closing = true;
    delete m_view;
    m_view = nullptr;
}

QTableView *TDBGridEh::view() const
{
    return m_view;
}

::DataSource *TDBGridEh::DataSource() const
{
    return m_model->dataSource();
}

void TDBGridEh::SetDataSource(::DataSource *source)
{
    if (::DataSource *old = m_model->dataSource())
        disconnect(old, &::DataSource::updateRecord, this, nullptr);
    m_model->setDataSource(source);
    // A post while a cell editor is open takes the typed text along.
    if (source) {
        connect(source, &::DataSource::updateRecord, this, [this](bool *accepted) {
            if (*accepted && !UpdateData())
                *accepted = false;
        });
    }
    applyColumns();
    syncViewToCursor(m_model->currentRow());
}

::DataSet *TDBGridEh::DataSet() const
{
    return m_model->dataSet();
}

// ---------------------------------------------------------------------------
// Columns

int TDBGridEh::ColumnCount() const
{
    return m_model->gridColumnCount();
}

GridColumn *TDBGridEh::Column(int index) const
{
    return m_model->gridColumn(index);
}

GridColumn *TDBGridEh::ColumnByFieldName(const QString &fieldName) const
{
    return m_model->columnByFieldName(fieldName);
}

GridColumn *TDBGridEh::AddColumn(const QString &fieldName, const QString &title, int width)
{
    return InsertColumn(-1, fieldName, title, width);
}

GridColumn *TDBGridEh::InsertColumn(int at,
                                    const QString &fieldName,
                                    const QString &title,
                                    int width)
{
    GridColumn *column = m_model->newColumn(at, fieldName);
    if (!title.isEmpty())
        column->SetTitle(title);
    if (width > 0)
        column->SetWidth(width);
    return column;
}

void TDBGridEh::RemoveColumn(int index)
{
    m_model->deleteColumn(index);
}

void TDBGridEh::ClearColumns()
{
    m_model->clearColumns();
}

void TDBGridEh::MoveColumn(int from, int to)
{
    m_model->relocateColumn(from, to);
}

void TDBGridEh::AddColumnsForFields()
{
    const ::DataSet *dataSet = DataSet();
    if (!dataSet)
        return;
    for (const Field *field : dataSet->Fields()) {
        if (field->Visible())
            AddColumn(field->FieldName());
    }
}

int TDBGridEh::VisibleColumnCount() const
{
    int count = 0;
    for (int i = 0; i < ColumnCount(); ++i)
        count += Column(i)->Visible() ? 1 : 0;
    return count;
}

int TDBGridEh::ColumnWidth(int index) const
{
    const GridColumn *column = Column(index);
    if (!column)
        return 0;
    return column->Width() > 0 ? column->Width() : defaultColumnWidth(index);
}

int TDBGridEh::defaultColumnWidth(int index) const
{
    const GridColumn *column = Column(index);
    const QFontMetrics cells = m_view->fontMetrics();
    const Field *field = column->GetField();
    int width = field ? qMin(field->DisplayWidth(), MaxDefaultChars)
                            * cells.horizontalAdvance(QLatin1Char('0'))
                      : 64;
    const QFontMetrics titles = m_header->fontMetrics();
    for (const QString &line : column->TitleLines())
        width = qMax(width, titles.horizontalAdvance(line));
    return width + 2 * TextPadding + 2;
}

void TDBGridEh::applyColumns()
{
    if (m_applying)
        return;
    m_applying = true;
    const int count = ColumnCount();
    for (int i = 0; i < count; ++i) { // the header shows the columns in their own order
        const int visual = m_header->visualIndex(i);
        if (visual != i && visual >= 0)
            m_header->moveSection(visual, i);
    }
    QVector<int> widths(count);
    int total = 0;
    int lastShown = -1;
    for (int i = 0; i < count; ++i) {
        widths[i] = ColumnWidth(i);
        if (Column(i)->Visible()) {
            total += widths[i];
            lastShown = i;
        }
    }
    const int available = m_view->viewport()->width();
    const bool fit = m_autoFit && total > 0 && available > 0;
    m_fitScale = fit ? double(available) / total : 1.0;
    int used = 0;
    for (int i = 0; i < count; ++i) {
        const bool visible = Column(i)->Visible();
        m_header->setSectionHidden(i, !visible);
        if (!visible)
            continue;
        int size = widths[i];
        if (fit)
            size = i == lastShown ? available - used : int(std::lround(widths[i] * m_fitScale));
        size = qMax(size, m_header->minimumSectionSize());
        m_header->resizeSection(i, size);
        used += size;
    }
    m_applying = false;
    m_header->updateGeometry();
    m_view->refreshGeometries();
    m_header->viewport()->update();
    m_view->viewport()->update();
    m_footer->update();
}

void TDBGridEh::onSectionMoved(int logical, int oldVisual, int newVisual)
{
    Q_UNUSED(logical);
    if (m_applying)
        return;
    m_applying = true;
    m_header->moveSection(newVisual, oldVisual); // the columns move, and the header follows them
    m_applying = false;
    MoveColumn(oldVisual, newVisual);
}

void TDBGridEh::onSectionResized(int logical, int oldSize, int newSize)
{
    Q_UNUSED(oldSize);
    if (m_applying || !Column(logical))
        return;
    const int width = m_autoFit && m_fitScale > 0 ? int(std::lround(newSize / m_fitScale))
                                                  : newSize;
    Column(logical)->SetWidth(width);
}

void TDBGridEh::onTitleClicked(int logical)
{
    GridColumn *column = Column(logical);
    if (!column)
        return;
    if (m_header->pressPos().y() < m_header->ownTop(logical))
        return; // a title line shared with the neighbours is no button
    Q_EMIT titleClicked(logical);
    if (m_sortOnTitleClick && column->TitleButton())
        m_model->sortByTitle(logical);
}

int TDBGridEh::titleLevelCount() const
{
    int levels = 1;
    for (int i = 0; i < ColumnCount(); ++i) {
        if (Column(i)->Visible())
            levels = qMax(levels, int(Column(i)->TitleLines().size()));
    }
    return levels;
}

void TDBGridEh::syncScrollBar()
{
    const QScrollBar *inner = m_view->horizontalScrollBar();
    m_hbar->setRange(inner->minimum(), inner->maximum());
    m_hbar->setPageStep(inner->pageStep());
    m_hbar->setSingleStep(inner->singleStep());
    m_hbar->setValue(inner->value());
    m_hbar->setVisible(inner->maximum() > inner->minimum());
}

// ---------------------------------------------------------------------------
// Behaviour and looks

bool TDBGridEh::ReadOnly() const
{
    return m_model->readOnly();
}

void TDBGridEh::SetReadOnly(bool readOnly)
{
    if (readOnly && IsEditing())
        Q_EMIT m_delegate->closeEditor(m_delegate->openEditor(),
                                       QAbstractItemDelegate::RevertModelCache);
    m_model->setReadOnly(readOnly);
    m_view->setEditTriggers(
        readOnly ? QAbstractItemView::NoEditTriggers
                 : QAbstractItemView::DoubleClicked | QAbstractItemView::EditKeyPressed
                       | QAbstractItemView::AnyKeyPressed | QAbstractItemView::SelectedClicked);
    m_view->viewport()->update();
}

bool TDBGridEh::editable() const
{
    return !m_model->readOnly() && m_model->isActive();
}

void TDBGridEh::SetRowSelect(bool rowSelect)
{
    m_rowSelect = rowSelect;
    m_view->setSelectionBehavior(rowSelect ? QAbstractItemView::SelectRows
                                           : QAbstractItemView::SelectItems);
    syncViewToCursor(m_model->currentRow());
}

void TDBGridEh::SetAutoFitColWidths(bool autoFit)
{
    m_autoFit = autoFit;
    applyColumns();
}

int TDBGridEh::RowHeight() const
{
    return m_indicator->defaultSectionSize();
}

void TDBGridEh::SetRowHeight(int height)
{
    m_rowHeight = qMax(height, 0);
    updateHeights();
}

QFont TDBGridEh::TitleFont() const
{
    return m_header->font();
}

void TDBGridEh::SetTitleFont(const QFont &font)
{
    m_titleFontSet = true;
    m_header->setFont(font);
    updateHeights();
    applyColumns();
}

void TDBGridEh::SetShowFooter(bool show)
{
    m_showFooter = show;
    m_footer->setVisible(show);
}

void TDBGridEh::SetFooterColor(const QColor &color)
{
    m_footerColor = color;
    m_footer->update();
}

bool TDBGridEh::ShowIndicator() const
{
    return !m_indicator->isHidden();
}

void TDBGridEh::SetShowIndicator(bool show)
{
    m_indicator->setVisible(show);
    m_view->refreshGeometries();
}

void TDBGridEh::updateHeights()
{
    const QFontMetrics metrics(font());
    const int row = m_rowHeight > 0 ? m_rowHeight : metrics.height() + 6;
    m_indicator->setMinimumSectionSize(qMin(row, 8));
    m_indicator->setDefaultSectionSize(row);
    m_footer->setFixedHeight(metrics.height() + 8);
    m_header->updateGeometry();
    m_view->refreshGeometries();
}

void TDBGridEh::changeEvent(QEvent *event)
{
    QFrame::changeEvent(event);
    if (event->type() == QEvent::FontChange && m_footer) {
        updateHeights();
        applyColumns();
    }
}

// ---------------------------------------------------------------------------
// The current cell and the dataset's cursor

int TDBGridEh::CurrentRow() const
{
    return m_model->currentRow();
}

int TDBGridEh::CurrentColumn() const
{
    return m_view->currentIndex().isValid() ? m_view->currentIndex().column() : -1;
}

void TDBGridEh::SetCurrentColumn(int column)
{
    const int row = m_model->currentRow();
    if (row < 0 || !Column(column))
        return;
    m_view->setCurrentIndex(m_model->index(row, column));
}

void TDBGridEh::syncViewToCursor(int row)
{
    m_indicator->viewport()->update();
    if (row < 0 || row >= m_model->rowCount() || !m_view->selectionModel())
        return;
    int column = CurrentColumn();
    if (column < 0 || !Column(column) || !Column(column)->Visible()) {
        column = 0;
        for (int i = 0; i < ColumnCount(); ++i) {
            if (Column(i)->Visible()) {
                column = i;
                break;
            }
        }
    }
    const QModelIndex index = m_model->index(row, column);
    if (!index.isValid() || m_view->currentIndex() == index)
        return;
    m_syncingView = true;
    QItemSelectionModel::SelectionFlags flags = QItemSelectionModel::ClearAndSelect;
    if (m_rowSelect)
        flags |= QItemSelectionModel::Rows;
    m_view->selectionModel()->setCurrentIndex(index, flags);
    m_syncingView = false;
}

bool TDBGridEh::IsEditing() const
{
    return m_view->editing() && m_delegate->openEditor();
}

void TDBGridEh::EditCurrentCell()
{
    const QModelIndex index = m_view->currentIndex();
    if (index.isValid() && (m_model->flags(index) & Qt::ItemIsEditable))
        m_view->edit(index);
}

QString TDBGridEh::EditText() const
{
    if (m_inButton)
        return m_buttonEditText;
    if (IsEditing())
        return m_delegate->openEditor()->text();
    const QModelIndex index = m_view->currentIndex();
    return index.isValid() ? m_model->cellEditText(index.row(), index.column()) : QString();
}

QRect TDBGridEh::CellRect(int row, int column) const
{
    const QRect rect = m_view->visualRect(m_model->index(row, column));
    return rect.translated(m_view->viewport()->mapTo(this, QPoint(0, 0)));
}

// ---------------------------------------------------------------------------
// Keys

bool TDBGridEh::columnCanEdit(int column) const
{
    const GridColumn *gridColumn = Column(column);
    if (!gridColumn || !gridColumn->Visible() || gridColumn->ReadOnly() || m_model->readOnly())
        return false;
    const Field *field = gridColumn->GetField();
    return field && !field->ReadOnly() && field->Kind() == FieldKind::Data;
}

int TDBGridEh::nextEnterColumn(int from) const
{
    for (int column = from + 1; column < ColumnCount(); ++column) {
        if (m_enterColumnLimit >= 0 && column >= m_enterColumnLimit)
            return -1;
        if (columnCanEdit(column))
            return column;
    }
    return -1;
}

int TDBGridEh::firstEnterColumn() const
{
    int firstShown = -1;
    for (int column = 0; column < ColumnCount(); ++column) {
        if (columnCanEdit(column))
            return column;
        if (firstShown < 0 && Column(column)->Visible())
            firstShown = column;
    }
    return qMax(firstShown, 0);
}

void TDBGridEh::advanceByEnter()
{
    const QModelIndex current = m_view->currentIndex();
    const int row = current.isValid() ? current.row() : m_model->currentRow();
    const int next = row >= 0 ? nextEnterColumn(current.isValid() ? current.column() : -1) : -1;
    if (next >= 0) {
        SetCurrentColumn(next);
    } else {
        if (row >= 0 && row + 1 < m_model->rowCount()) {
            if (!m_model->moveToRow(row + 1))
                return;
        } else if (!m_allowAppend || !appendRow()) {
            return;
        }
        SetCurrentColumn(firstEnterColumn());
    }
    if (m_alwaysShowEditor)
        EditCurrentCell();
}

bool TDBGridEh::UpdateData()
{
    if (!IsEditing())
        return true;
    QLineEdit *editor = m_delegate->openEditor();
    if (!m_delegate->commit(editor))
        return false;
    Q_EMIT m_delegate->closeEditor(editor, QAbstractItemDelegate::NoHint);
    return true;
}

bool TDBGridEh::appendRow()
{
    ::DataSet *dataSet = DataSet();
    if (!dataSet || !m_model->isActive() || !UpdateData())
        return false;
    if (dataSet->State() == DataSetState::Insert && !dataSet->Modified()
        && m_model->insertRow() == m_model->rowCount() - 1)
        return true; // already on a new, untouched row at the end
    return m_model->tryDataSetAction([dataSet] { dataSet->Append(); });
}

bool TDBGridEh::insertRow()
{
    ::DataSet *dataSet = DataSet();
    if (!dataSet || !m_model->isActive() || !UpdateData())
        return false;
    return m_model->tryDataSetAction([dataSet] { dataSet->Insert(); });
}

void TDBGridEh::cancelRecord()
{
    if (::DataSet *dataSet = DataSet())
        m_model->tryDataSetAction([dataSet] { dataSet->Cancel(); });
}

// ---------------------------------------------------------------------------
// Edit buttons

int TDBGridEh::buttonWidth() const
{
    return qMin(16, qMax(RowHeight() - 2, 10));
}

bool TDBGridEh::showsButtons(int row, int column) const
{
    const GridColumn *gridColumn = Column(column);
    if (!gridColumn || gridColumn->EditButtons().isEmpty() || !m_model->cellEditable(row, column))
        return false;
    if (gridColumn->AlwaysShowEditButton())
        return true;
    const QModelIndex current = m_view->currentIndex();
    return current.row() == row && current.column() == column;
}

QRect TDBGridEh::buttonRect(const QRect &cell, int button) const
{
    const int width = buttonWidth();
    return QRect(cell.right() - (button + 1) * width + 1, cell.top(), width, cell.height());
}

int TDBGridEh::buttonAt(int row, int column, const QPoint &viewportPos) const
{
    if (!showsButtons(row, column))
        return -1;
    const QRect cell = m_view->visualRect(m_model->index(row, column));
    for (int i = 0; i < Column(column)->EditButtons().size(); ++i) {
        if (buttonRect(cell, i).contains(viewportPos))
            return i;
    }
    return -1;
}

void TDBGridEh::fireEditButton(int column, int button)
{
    const GridColumn *gridColumn = Column(column);
    if (m_inButton || !gridColumn || button < 0 || button >= gridColumn->EditButtons().size())
        return;
    m_buttonEditText = EditText();
    m_inButton = true;
    if (button == 0)
        Q_EMIT editButtonClicked(column);
    else
        Q_EMIT extraEditButtonClicked(column, button);
    m_inButton = false;
}

// ---------------------------------------------------------------------------
// Footer, layout, export

void TDBGridEh::SetOnGetCellParams(GetCellParamsHandler handler)
{
    m_onGetCellParams = std::move(handler);
    m_view->viewport()->update();
}

void TDBGridEh::SetOnDrawColumnCell(DrawColumnCellHandler handler)
{
    m_onDrawColumnCell = std::move(handler);
    m_view->viewport()->update();
}

QVariant TDBGridEh::FooterValue(int column) const
{
    return m_model->footerValue(column);
}

QString TDBGridEh::FooterText(int column) const
{
    return m_model->footerText(column);
}

void TDBGridEh::SaveLayout(IniFile &ini, const QString &section) const
{
    ini.writeInteger(section, QStringLiteral("Count"), ColumnCount());
    for (int i = 0; i < ColumnCount(); ++i) {
        const GridColumn *column = Column(i);
        ini.writeString(section,
                        QStringLiteral("Column%1").arg(i + 1),
                        QStringLiteral("%1,%2,%3")
                            .arg(column->FieldName())
                            .arg(ColumnWidth(i))
                            .arg(column->Visible() ? 1 : 0));
    }
}

bool TDBGridEh::RestoreLayout(const IniFile &ini, const QString &section)
{
    const int count = ini.readInteger(section, QStringLiteral("Count"), -1);
    if (count < 0)
        return false;
    int position = 0;
    for (int i = 1; i <= count; ++i) {
        const QStringList parts = ini.readString(section, QStringLiteral("Column%1").arg(i))
                                      .split(QLatin1Char(','));
        GridColumn *column = parts.size() == 3 ? ColumnByFieldName(parts.at(0)) : nullptr;
        if (!column || column->Index() < position)
            continue; // a field the grid does not show, or named twice
        MoveColumn(column->Index(), position++);
        bool ok = false;
        const int width = parts.at(1).trimmed().toInt(&ok);
        if (ok && width > 0)
            column->SetWidth(width);
        column->SetVisible(parts.at(2).trimmed() != QLatin1String("0"));
    }
    return true;
}

GridTable TDBGridEh::ToGridTable(const QString &caption) const
{
    GridTable table;
    table.caption = caption;
    QVector<int> shown;
    for (int i = 0; i < ColumnCount(); ++i) {
        const GridColumn *column = Column(i);
        if (!column->Visible())
            continue;
        shown << i;
        table.titles << column->Title();
        table.widths << m_header->sectionSize(i);
        table.alignments << (column->Alignment() & Qt::AlignHorizontal_Mask);
    }
    const int rows = m_model->rowCount();
    table.rows.reserve(rows);
    for (int row = 0; row < rows; ++row) {
        QStringList cells;
        cells.reserve(shown.size());
        for (int column : std::as_const(shown))
            cells << m_model->cellText(row, column);
        table.rows << cells;
    }
    if (m_showFooter) {
        for (int column : std::as_const(shown))
            table.footer << m_model->footerText(column);
    }
    return table;
}
