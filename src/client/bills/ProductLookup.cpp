/*
 * Provides the in-cell item search box and its drop-down list. Both are siblings under the same
 * parent and stay hidden until dropDown places them. Key presses steer the list or accept. Key
 * releases report the text so the owner can filter. Losing focus, or Escape, hides both.
 */
#include "client/bills/ProductLookup.h"

#include "client/data/DataSource.h"
#include "client/ui/DBGridEh.h"
#include "client/ui/FrmRoot.h"
#include "client/ui/GridColumn.h"

#include <QKeyEvent>

TProductLookup::TProductLookup(QWidget *parent)
    : QLineEdit(parent)
    , m_list(new TDBGridEh(parent))
{
    m_list->setObjectName(QStringLiteral("wwDBLKProductCodeList"));
    m_list->SetReadOnly(true);
    m_list->SetRowSelect(true);
    m_list->setFocusPolicy(Qt::NoFocus);
    m_list->AddColumn(QStringLiteral("BH"), QStringLiteral("货品编号"), 10 * 8);
    m_list->AddColumn(QStringLiteral("PM"), QStringLiteral("货品名称"), 20 * 8);
    m_list->AddColumn(QStringLiteral("GG"), QStringLiteral("货品规格"), 15 * 8);
    m_list->AddColumn(QStringLiteral("ZJM"), QStringLiteral("助记码"), 10 * 8);
    m_list->hide();
    hide();
    // Enter picks; it never moves on to the next control.
    switchEnterAsTab(this, false);
}

void TProductLookup::SetListSource(DataSource *source)
{
    m_list->SetDataSource(source);
}

DataSource *TProductLookup::ListSource() const
{
    return m_list->DataSource();
}

void TProductLookup::dropDown(const QRect &rect, const QString &text)
{
    setGeometry(rect.x(), rect.y(), rect.width(), rect.height() + 2);
    // The list is at least 58 * 8 = 464 pixels wide: a 120-pixel cell still gets a 464-wide,
    // 220-high list, 3 pixels below the cell. The box itself is 2 pixels taller than the cell.
    const int listWidth = qMax(rect.width(), 58 * 8);
    m_list->setGeometry(rect.x(), rect.bottom() + 3, listWidth, 220);
    show();
    raise();
    m_list->show();
    m_list->raise();
    setText(text);
    setFocus();
    // The cursor goes after the text without selecting it. The immediate textTyped lets the owner
    // filter for the text already passed in.
    end(false);
    Q_EMIT textTyped(text);
}

void TProductLookup::hideLookup()
{
    m_list->hide();
    hide();
}

void TProductLookup::keyPressEvent(QKeyEvent *event)
{
    DataSet *list = m_list->DataSet();
    switch (event->key()) {
    case Qt::Key_Up:
        if (list && list->Active())
            list->Prior();
        // Up and Down move the list's current record and never reach the edit, so the cursor stays
        // put.
        return;
    case Qt::Key_Down:
        if (list && list->Active())
            list->Next();
        return;
    case Qt::Key_Return:
    case Qt::Key_Enter:
        // Enter only reports the pick. Hiding the lookup is left to the owner.
        Q_EMIT accepted();
        return;
    case Qt::Key_Escape:
        hideLookup();
        return;
    default:
        QLineEdit::keyPressEvent(event);
    }
}

void TProductLookup::keyReleaseEvent(QKeyEvent *event)
{
    QLineEdit::keyReleaseEvent(event);
    // The text is reported after the edit has applied the key, so Backspace reports the shortened
    // text. Navigation keys, Enter and Escape report nothing.
    switch (event->key()) {
    case Qt::Key_Up:
    case Qt::Key_Down:
    case Qt::Key_Left:
    case Qt::Key_Right:
    case Qt::Key_Return:
    case Qt::Key_Enter:
    case Qt::Key_Escape:
        return;
    default:
        Q_EMIT textTyped(text());
    }
}

void TProductLookup::focusOutEvent(QFocusEvent *event)
{
    QLineEdit::focusOutEvent(event);
    // Because the list takes no focus, clicking it does not count as leaving the box.
    hideLookup();
}
