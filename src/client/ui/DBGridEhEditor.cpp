/*
 * Provides the grid's cell editor: a frameless line edit with one tool button per edit button
 * style along its right edge. The buttons take no focus, so clicking them does not trigger the
 * delegate's focus-out commit. Each click calls fireEditButton with the column and button index,
 * and a right text margin keeps the text out from under the buttons.
 */
#include "client/ui/DBGridEhParts.h"

#include <QResizeEvent>
#include <QToolButton>

TDBGridEh::Editor::Editor(TDBGridEh *grid,
                          int column,
                          const QVector<EditButtonStyle> &buttons,
                          QWidget *parent)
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

void TDBGridEh::Editor::resizeEvent(QResizeEvent *event)
{
    QLineEdit::resizeEvent(event);
    const int width = m_grid->buttonWidth();
    // Buttons run right to left: in a 100 px editor with 16 px buttons, button 0 sits at x 84 and
    // button 1 at x 68.
    for (int i = 0; i < m_buttons.size(); ++i)
        m_buttons.at(i)->setGeometry(this->width() - (i + 1) * width, 0, width, height());
}
