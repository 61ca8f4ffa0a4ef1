#pragma once

#include <QLineEdit>

class DataSource;
class TDBGridEh;

// The quick item lookup of the bill grid's item-code column: a search box
// laid over the current cell with the list of items dropped down under it.
// Each key released (but the arrows) reports the text so that the owner can
// filter the list; Up and Down move through the list; Enter reports the
// pick; leaving the box hides it and its list.
class TProductLookup : public QLineEdit
{
    Q_OBJECT
public:
    explicit TProductLookup(QWidget *parent);

    // The list's rows: code, name, size and mnemonic of the items.
    void SetListSource(DataSource *source);
    DataSource *ListSource() const;
    TDBGridEh *List() const { return m_list; }

    // Lays the box over rect (in the parent's coordinates), drops the list
    // down under it and focuses the box with text in it.
    void dropDown(const QRect &rect, const QString &text);
    void hideLookup();

Q_SIGNALS:
    void textTyped(const QString &text);
    void accepted();

protected:
    void keyPressEvent(QKeyEvent *event) override;
    void keyReleaseEvent(QKeyEvent *event) override;
    void focusOutEvent(QFocusEvent *event) override;

private:
    TDBGridEh *m_list;
};
