#pragma once

#include "client/bills/ComDj.h"

#include <QHash>

class DBButtonEdit;
class DBEdit;
class DBLookupCombo;
class QLabel;
class TfrmEemployee;

// What the stock bills (requisition, material return, product receipt,
// stock count and adjustment, transfer, other stock change) have in common
// on the generic bill window: a header panel of labelled controls in four
// columns, the warehouse combos whose names follow the chosen warehouse, the
// employee picker on the handler's edit, and the show that binds the panel
// and sets the configuration every stock kind shares.
class TfrmStockKind : public TfrmComDj
{
    Q_OBJECT
public:
    // The label placed before a header control.
    QLabel *HeaderLabel(const QWidget *control) const { return m_labels.value(control); }

    // The employee picker on the handler's edit (JSR).
    void PickEmployee();

protected:
    TfrmStockKind(TData &data,
                  TSystemFunctionRight &rights,
                  const QString &name,
                  const QString &caption,
                  QWidget *parent);

    // Places a control bound to a header field in the next cell of the panel.
    template<typename Control>
    Control *AddHeaderField(const QString &caption, const char *name, const char *field)
    {
        auto *control = new Control(Panel3);
        control->SetDataField(QString::fromLatin1(field));
        place(caption, control, name);
        return control;
    }
    // A warehouse combo over the shared warehouse list; choosing a warehouse
    // writes its name into nameField of the header.
    DBLookupCombo *AddWarehouse(const QString &caption,
                                const char *name,
                                const char *field,
                                const char *nameField);
    // The handler's edit (JSR) whose button opens the employee picker.
    DBButtonEdit *AddEmployee(const QString &caption, const char *name);

    // The item columns every stock kind starts its grid with: the code with
    // its picker button, the name (read-only), the size and, when withUnit,
    // the unit (read-only).
    void AddItemColumns(const QString &nameTitle,
                        const QString &sizeTitle,
                        bool sizeReadOnly,
                        bool withUnit = true);

    // The show every stock kind runs: the warehouse list, the two data
    // sources, the panel bound to the header and the configuration items.
    struct Setup
    {
        const char *headerSource;
        const char *detailSource;
        const char *headerTable;
        const char *detailTable;
        const char *objectName;
        const char *copyPairs;
        const char *mustFields;
    };
    void ShowStockBill(const Setup &setup);
    // Opens a shared list when it is closed (fresh: close and reopen it).
    void OpenList(const char *name, bool fresh = false);

    // What a picked employee writes into the header; the default writes
    // YGID and JSR when the name is not empty.
    virtual void ApplyEmployee(DataSet &header, const TfrmEemployee &picker);

    // The header's reactions run only while the header is being edited.
    void sZbDataChange(Field *field) override;
    bool HeaderEditing() const;

private:
    void place(const QString &caption, QWidget *control, const char *name);

    int m_cell = 0;
    QHash<const QWidget *, QLabel *> m_labels;
    // warehouse field → its combo and the header field that shows its name
    QHash<QString, QPair<DBLookupCombo *, QString>> m_names;
};
