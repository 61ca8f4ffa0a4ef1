/*
 * Gives the stock bill windows their shared header panel and show sequence on top of the generic
 * bill window. Subclass constructors add labelled controls, which place lays out in a four-column
 * grid. Warehouse combos are also recorded by field, so sZbDataChange can write the chosen
 * warehouse's name. ShowStockBill binds every panel control to the header source, hands the
 * warehouse list to the combos, fills the configuration strings and only then runs the generic
 * show. The employee button goes through PickEmployee and the virtual ApplyEmployee.
 */
#include "client/bills/StockKind.h"

#include "client/bills/HeaderReactions.h"
#include "client/data/DataModule.h"
#include "client/data/DataSource.h"
#include "client/data/FailureReport.h"
#include "client/masterdata/Employees.h"
#include "client/ui/DBComboBox.h"
#include "client/ui/DBEdit.h"
#include "client/ui/DBGridEh.h"
#include "client/ui/GridColumn.h"

#include <QGridLayout>
#include <QLabel>

TfrmStockKind::TfrmStockKind(TData &data,
                             TSystemFunctionRight &rights,
                             const QString &name,
                             const QString &caption,
                             QWidget *parent)
    : TfrmComDj(data, rights, parent)
{
    setObjectName(name);
    setWindowTitle(caption);
}

void TfrmStockKind::place(const QString &caption, QWidget *control, const char *name)
{
    // Panel3's layout must be a QGridLayout, since the cast is not checked.
    auto *grid = static_cast<QGridLayout *>(Panel3->layout());
    control->setObjectName(QString::fromLatin1(name));
    auto *label = new QLabel(caption, Panel3);
    label->setObjectName(QStringLiteral("lbl") + control->objectName());
    label->setBuddy(control);
    // Each cell takes two grid columns, label then control. The fifth control (m_cell 4) lands on
    // row 1, with its label in column 0 and the control in column 1.
    const int row = m_cell / 4;
    const int column = m_cell % 4;
    grid->addWidget(label, row, column * 2, Qt::AlignRight);
    grid->addWidget(control, row, column * 2 + 1);
    // Kept so that HeaderLabel can find the label later, as the stock count does when it relabels
    // its warehouse.
    m_labels.insert(control, label);
    ++m_cell;
}

DBLookupCombo *TfrmStockKind::AddWarehouse(const QString &caption,
                                           const char *name,
                                           const char *field,
                                           const char *nameField)
{
    auto *combo = AddHeaderField<DBLookupCombo>(caption, name, field);
    // The key is upper-cased because sZbDataChange upper-cases the changed field name, so the two
    // match whatever case either uses.
    m_names.insert(QString::fromLatin1(field).toUpper(), {combo, QString::fromLatin1(nameField)});
    return combo;
}

DBButtonEdit *TfrmStockKind::AddEmployee(const QString &caption, const char *name)
{
    auto *edit = AddHeaderField<DBButtonEdit>(caption, name, "JSR");
    connect(edit, &DBButtonEdit::buttonClicked, this, [this] {
        Handle([this] { PickEmployee(); });
    });
    return edit;
}

void TfrmStockKind::AddItemColumns(const QString &nameTitle,
                                   const QString &sizeTitle,
                                   bool sizeReadOnly,
                                   bool withUnit)
{
    DBGrid1->AddColumn(QStringLiteral("aBH"), QStringLiteral("货品编号"), 90)
        ->SetButtonStyle(EditButtonStyle::Ellipsis);
    DBGrid1->AddColumn(QStringLiteral("aPM"), nameTitle, 150)->SetReadOnly(true);
    DBGrid1->AddColumn(QStringLiteral("aGG"), sizeTitle, 90)->SetReadOnly(sizeReadOnly);
    if (withUnit)
        DBGrid1->AddColumn(QStringLiteral("aDW"), QString(), 40)->SetReadOnly(true);
}

void TfrmStockKind::OpenList(const char *name, bool fresh)
{
    DataSet *list = Data().dataSet(QString::fromLatin1(name));
    if (!list)
        return;
    ReportFailures([&] {
        // Closing first makes the Active check below fail, so a fresh request always reopens the
        // list.
        if (fresh)
            list->Close();
        if (list->Active())
            return;
        // Only the warehouse list, and only while it has no command text, gets the statement the
        // user's rights give.
        if (list->CommandText().isEmpty() && qstrcmp(name, "Ck") == 0)
            list->SetCommandText(Rights().WarehouseSQL());
        list->Open();
    });
}

void TfrmStockKind::ShowStockBill(const Setup &setup)
{
    TData &data = Data();
    DataSource *header = data.dataSource(QString::fromLatin1(setup.headerSource));
    SetHeaderSource(header);
    SetDetailSource(data.dataSource(QString::fromLatin1(setup.detailSource)));
    // Every DBEdit, DBComboBox and DBLookupCombo under Panel3, including those a subclass added,
    // is bound to the header source.
    const auto controls = Panel3->findChildren<QWidget *>();
    for (QWidget *control : controls) {
        if (auto *edit = qobject_cast<DBEdit *>(control))
            edit->SetDataSource(header);
        else if (auto *combo = qobject_cast<DBComboBox *>(control))
            combo->SetDataSource(header);
        else if (auto *lookup = qobject_cast<DBLookupCombo *>(control))
            lookup->SetDataSource(header);
    }
    // All warehouse combos share the one Ck list, which the subclasses open before calling this.
    for (auto it = m_names.cbegin(); it != m_names.cend(); ++it)
        it->first->SetListDataSet(data.dataSet(QStringLiteral("Ck")));

    strZbTable = QString::fromLatin1(setup.headerTable);
    strMxDetailTables = QString::fromLatin1(setup.detailTable);
    FObjectName = QString::fromLatin1(setup.objectName);
    strZbToMxFields = QString::fromLatin1(setup.copyPairs);
    // Must-field text is read as UTF-8, while the other setup strings are read as Latin-1.
    strZbMustFields = QString::fromUtf8(setup.mustFields);
    strZbHelpFields.clear();
    // Every stock kind requires the item code on each line and numbers its lines by HH.
    strMxMustFields = QStringLiteral("ABH");
    strMxSequenceField = QStringLiteral("HH");
    // Runs last, so the generic show sees the sources and configuration just set.
    TfrmComDj::FormShow();
}

bool TfrmStockKind::HeaderEditing() const
{
    const DataSet *header = HeaderSet();
    // True only in Edit or Insert state, and false when there is no header set.
    return header
           && (header->State() == DataSetState::Edit || header->State() == DataSetState::Insert);
}

void TfrmStockKind::sZbDataChange(Field *field)
{
    TfrmComDj::sZbDataChange(field);
    if (!field || !HeaderEditing())
        return;
    // Reacts only to the fields registered by AddWarehouse.
    const auto named = m_names.constFind(field->FieldName().toUpper());
    if (named == m_names.cend())
        return;
    // The name from the list by the key, whether the combo has caught up
    // with the field yet or not.
    Field *name = HeaderSet()->FindField(named->second);
    DataSet *list = named->first->ListDataSet();
    if (name && list && list->Active())
        name->SetValue(list->Lookup(QStringLiteral("ID"), field->Value(), QStringLiteral("MC")));
}

void TfrmStockKind::PickEmployee()
{
    DataSet *header = HeaderSet();
    // Does nothing in view mode (FMode "V") or while the header panel is disabled.
    if (!header || FMode == u"V" || !Panel3->isEnabled())
        return;
    HeaderReactions::PickEmployee(Data(),
                                  Rights(),
                                  *header,
                                  [this, header](const TfrmEemployee &picked) {
                                      // The pick is applied through the virtual ApplyEmployee, so
                                      // each subclass decides which fields change.
                                      ApplyEmployee(*header, picked);
                                  });
}

void TfrmStockKind::ApplyEmployee(DataSet &header, const TfrmEemployee &picker)
{
    // An empty name leaves the header untouched.
    if (picker.XM.isEmpty())
        return;
    header.FieldByName(QStringLiteral("YGID"))->SetValue(picker.ID);
    header.FieldByName(QStringLiteral("JSR"))->SetAsString(picker.XM);
}
