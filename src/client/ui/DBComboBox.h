#pragma once

#include "client/ui/FieldDataLink.h"

#include <QComboBox>
#include <QVector>

class QStandardItemModel;
class QTreeView;

// A combo box bound to one text field. Its items are the choices: picking
// one writes its text at once (Field::SetText, after AutoEdit). In the
// DropDown style a text may also be typed; it is written when the box is left
// or Enter is pressed, and a refused text is reported with the box keeping the
// focus. The DropDownList style takes no typing: a click opens the list.
// dropDown is raised before the list shows, so that its owner can fill it
// then (the dictionary boxes do). The field's value is shown even when it is
// not among the items.
class DBComboBox : public QComboBox
{
    Q_OBJECT
public:
    enum class Style { DropDown, DropDownList };

    explicit DBComboBox(QWidget *parent = nullptr);

    ::DataSource *DataSource() const { return m_link->DataSource(); }
    void SetDataSource(::DataSource *source) { m_link->SetDataSource(source); }
    QString DataField() const { return m_link->FieldName(); }
    void SetDataField(const QString &fieldName) { m_link->SetFieldName(fieldName); }
    ::Field *Field() const { return m_link->Field(); }
    FieldDataLink *DataLink() const { return m_link; }

    bool ReadOnly() const { return m_link->ControlReadOnly(); }
    void SetReadOnly(bool readOnly) { m_link->SetControlReadOnly(readOnly); }
    Style ComboStyle() const { return m_style; }
    void SetStyle(Style style);

    QString Text() const;
    bool Modified() const { return m_link->Modified(); }
    bool UpdateRecord() { return m_link->UpdateRecord(); }
    void Reset();

    void showPopup() override;

Q_SIGNALS:
    void dropDown();

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;
    void focusOutEvent(QFocusEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;
    void wheelEvent(QWheelEvent *event) override;

private:
    bool editable() const;
    void showField();
    void updateEditable();
    void onActivated(int index);
    void onTextEdited();
    void syncIndex(const QString &text);

    FieldDataLink *m_link;
    Style m_style = Style::DropDown;
};

// A combo box that writes a key and shows a name: its list is the rows of
// ListDataSet, its field holds the KeyField value of the chosen row, the box
// shows that row's ListField. The drop-down may show several columns with
// titles. Picking a row writes its key at once (after AutoEdit); Delete clears
// a field that is not required. A key that names no row shows an empty box.
// The list is read when it first drops down after its rows changed; the name
// shown is looked up without moving the list's cursor.
class DBLookupCombo : public QComboBox
{
    Q_OBJECT
public:
    struct Column
    {
        QString fieldName;
        QString title;
        int width = 0; // in characters; 0: the field's display width
    };
    enum class Style { DropDownList, DropDown };

    explicit DBLookupCombo(QWidget *parent = nullptr);

    ::DataSource *DataSource() const { return m_link->DataSource(); }
    void SetDataSource(::DataSource *source) { m_link->SetDataSource(source); }
    QString DataField() const { return m_link->FieldName(); }
    void SetDataField(const QString &fieldName) { m_link->SetFieldName(fieldName); }
    ::Field *Field() const { return m_link->Field(); }
    FieldDataLink *DataLink() const { return m_link; }

    bool ReadOnly() const { return m_link->ControlReadOnly(); }
    void SetReadOnly(bool readOnly) { m_link->SetControlReadOnly(readOnly); }
    // DropDown lets a search text be typed (its owner filters the list);
    // only a picked row is written.
    Style ComboStyle() const { return m_style; }
    void SetStyle(Style style);

    ::DataSet *ListDataSet() const;
    void SetListDataSet(::DataSet *dataSet);
    QString KeyField() const { return m_keyField; }
    void SetKeyField(const QString &fieldName);
    QString ListField() const { return m_listField; }
    void SetListField(const QString &fieldName);
    // Empty: the ListField alone, without titles.
    QVector<Column> DropDownColumns() const { return m_columns; }
    void SetDropDownColumns(const QVector<Column> &columns);

    QVariant KeyValue() const;   // the field's value; Null when unbound
    QString DisplayText() const; // the name shown for it
    // Writes key as a pick does; false when refused.
    bool SelectKey(const QVariant &key);
    // Reads the list rows now (they are read lazily otherwise).
    void RefreshList();
    int ListRowCount() const;
    QVariant ListKey(int row) const;

    void showPopup() override;
    // Wide enough for the longest name of the list (its first 500 rows),
    // read before the list is first dropped down: a layout never cuts it.
    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

Q_SIGNALS:
    void dropDown();

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;
    void focusOutEvent(QFocusEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;
    void wheelEvent(QWheelEvent *event) override;

private:
    int longestNameWidth() const;
    QSize withLongestName(QSize size) const;
    QVector<Column> effectiveColumns() const;
    int listColumn() const;
    bool canPick() const;
    void loadList();
    void onListRowsChanged();
    void showField();
    void updateEditable();
    void onActivated(int row);
    int rowForKey(const QVariant &key) const;
    QString lookupName(const QVariant &key) const;

    FieldDataLink *m_link;
    ::DataSource *m_listSource;
    QStandardItemModel *m_model;
    QTreeView *m_view;
    QString m_keyField = QStringLiteral("ID");
    QString m_listField = QStringLiteral("MC");
    QVector<Column> m_columns;
    Style m_style = Style::DropDownList;
    bool m_listDirty = true;
    bool m_loading = false;
    mutable int m_longestName = -1; // text width in pixels; -1: to be measured
};
