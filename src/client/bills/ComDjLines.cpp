// A bill's header defaults and its lines: new bills and blank lines, the
// handlers of the two datasets, entering items by code, by the quick lookup
// and by barcode, typed text in the grid, the amount that derives the price,
// and copying a bill.
#include "client/bills/BillDelete.h"
#include "client/bills/BillLines.h"
#include "client/bills/BillRules.h"
#include "client/bills/BillSave.h"
#include "client/bills/ComDj.h"
#include "client/bills/ProductLookup.h"
#include "client/data/BillNumbers.h"
#include "client/data/DataModule.h"
#include "client/data/DataSource.h"
#include "client/data/MessageService.h"
#include "client/data/StockLedger.h"
#include "client/ui/DBCheckBox.h"
#include "client/ui/DBComboBox.h"
#include "client/ui/DBDateEdit.h"
#include "client/ui/DBEdit.h"
#include "client/ui/DBGridEh.h"
#include "client/ui/DBMemo.h"
#include "client/ui/GridColumn.h"

#include <QAction>
#include <QApplication>
#include <QFrame>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QScopeGuard>
#include <QTimer>
#include <QVariantMap>

namespace {

// Shows an information box with the caption 提示; the item, barcode and copy messages below go
// through it.
void tell(const QString &text)
{
    MessageService::instance().information(text, QStringLiteral("提示"));
}

// True only for a non-null dataset in Edit or Insert state, so a null set, or one in Browse, reads
// as not editing.
bool editing(const DataSet *dataSet)
{
    return dataSet
           && (dataSet->State() == DataSetState::Edit || dataSet->State() == DataSetState::Insert);
}

// The header's RQ as yyyy-MM-dd, or an empty string when the header is null, has no RQ field or RQ
// is Null; that text is what StockLedger receives as the date.
QString dateText(const DataSet *header)
{
    const Field *rq = header ? header->FindField(QStringLiteral("RQ")) : nullptr;
    return rq && !rq->IsNull() ? rq->AsDateTime().date().toString(QStringLiteral("yyyy-MM-dd"))
                               : QString();
}

// A missing dataset and a missing field both give an empty string, so callers can test isEmpty
// without checking either.
QString fieldText(const DataSet *dataSet, const char *name)
{
    const Field *field = dataSet ? dataSet->FindField(QString::fromLatin1(name)) : nullptr;
    return field ? field->AsString() : QString();
}

// Every numeric data field that is Null becomes 0.
void zeroNullNumbers(DataSet &dataSet)
{
    // Only data fields are touched, so fields of other kinds, such as calculated ones, keep their
    // value; both BeforePost handlers call this, so neither a header nor a line is posted with a
    // Null number.
    for (Field *field : dataSet.Fields()) {
        if (field->Kind() == FieldKind::Data && field->IsNumeric() && field->IsNull())
            field->SetValue(0);
    }
}

// The field link of a data-aware control; null for any other widget.
FieldDataLink *linkOf(QWidget *widget)
{
    // checkRequiredHeaderFields uses this to learn which field a control edits; each supported
    // control type is tried in turn.
    if (auto *edit = qobject_cast<DBEdit *>(widget))
        return edit->DataLink();
    if (auto *combo = qobject_cast<DBComboBox *>(widget))
        return combo->DataLink();
    if (auto *lookup = qobject_cast<DBLookupCombo *>(widget))
        return lookup->DataLink();
    if (auto *date = qobject_cast<DBDateEdit *>(widget))
        return date->DataLink();
    if (auto *check = qobject_cast<DBCheckBox *>(widget))
        return check->DataLink();
    if (auto *memo = qobject_cast<DBMemo *>(widget))
        return memo->DataLink();
    return nullptr;
}

} // namespace

// A bill counts as new while its header is being inserted, and also after that insert is posted
// for as long as the record's update status stays Inserted; a missing or closed header is never
// new.
bool TfrmComDj::headerIsNew() const
{
    const DataSet *header = HeaderSet();
    if (!header || !header->Active())
        return false;
    return header->State() == DataSetState::Insert
           || header->UpdateStatus() == RecordStatus::Inserted;
}

// The header's uFlag as an integer; 0 when the header is missing or closed or has no such field.
int TfrmComDj::auditLevel() const
{
    const DataSet *header = HeaderSet();
    const Field *flag = header && header->Active() ? header->FindField(QStringLiteral("uFlag"))
                                                   : nullptr;
    return flag ? flag->AsInteger() : 0;
}

// --- new bills

void TfrmComDj::aNewExecute()
{
    // Only an unsaved new bill asks first; if SaveQuery returns false, the current bill stays and
    // no new one is started.
    if (m_canSave && headerIsNew() && !SaveQuery())
        return;
    DataSet *header = HeaderSet();
    if (!header)
        return;
    if (FMode == u"I")
        header->Insert();
    else
        header->Append();
    // Each blank line runs MxOnNewRecord, so the fifteen are numbered upward from the current line
    // count plus one.
    addBlankLines(15);
    FMode = QStringLiteral("A");
    EnterNewBillState();
}

void TfrmComDj::EnterNewBillState()
{
    // Editing is switched on, while the actions that act on a stored bill, and starting yet
    // another new bill, are switched off.
    ApplyEditState(true);
    aNew->setEnabled(false);
    aDel->setEnabled(false);
    aModify->setEnabled(false);
    aAudit->setEnabled(false);
    aUnAudit->setEnabled(false);
    pStatus->setText(QStringLiteral("草稿"));
}

void TfrmComDj::addBlankLines(int count)
{
    DataSet *detail = DetailSet();
    if (!detail || !detail->Active())
        return;
    // Controls are disabled so the grid does not redraw for every line; the catch re-enables them
    // when Append or Post throws, for example when MxBeforeInsert aborts in view mode, and then
    // rethrows.
    detail->DisableControls();
    try {
        for (int i = 0; i < count; ++i) {
            detail->Append();
            detail->Post();
        }
    } catch (...) {
        detail->EnableControls();
        throw;
    }
    detail->EnableControls();
    // The cursor ends on the first line so entry starts at the top; with a count of 0 only this
    // move happens.
    detail->First();
}

void TfrmComDj::AppendBlankLine()
{
    DataSet *detail = DetailSet();
    // UpdateData returning false means the grid's pending cell text was rejected, so no line is
    // added over it.
    if (!detail || !detail->Active() || !DBGrid1->UpdateData())
        return;
    detail->Append();
    detail->Post();
    aInsert->setEnabled(true);
    aDelete->setEnabled(true);
}

void TfrmComDj::InsertBlankLine()
{
    DataSet *detail = DetailSet();
    if (!detail || !detail->Active() || !DBGrid1->UpdateData())
        return;
    // Unlike AppendBlankLine, the new line goes before the current one, yet MxOnNewRecord still
    // numbers it as the line count plus one.
    detail->Insert();
    detail->Post();
    aInsert->setEnabled(true);
    aDelete->setEnabled(true);
}

void TfrmComDj::aInsertExecute()
{
    // The toolbar action always adds at the end; only the popup menu's insert goes through
    // InsertBlankLine.
    AppendBlankLine();
}

void TfrmComDj::pmnInsert1Click()
{
    if (!DBGrid1->ReadOnly())
        InsertBlankLine();
}

void TfrmComDj::aDeleteExecute()
{
    // The line goes after the user said so; the server hears of it at the next save.
    DataSet *detail = DetailSet();
    if (!detail || !detail->Active() || DBGrid1->ReadOnly())
        return;
    // A line still in Insert state has never been posted, so cancelling it is enough and
    // BillDelete is not involved.
    if (editing(detail) && detail->State() == DataSetState::Insert) {
        detail->Cancel();
        return;
    }
    BillDelete(m_data, Context(), MessageService::instance()).DeleteLine();
}

// --- the header's handlers

void TfrmComDj::ZbOnNewRecord(DataSet &dataSet)
{
    // Every numeric data field starts at 0, not only the Null ones, before the defaults below
    // overwrite some of them.
    for (Field *field : dataSet.Fields()) {
        if (field->Kind() == FieldKind::Data && field->IsNumeric())
            field->SetValue(0);
    }
    // The date comes from the server, not the local clock, and the same value feeds the bill
    // number's date.
    const QDateTime today = m_data.GetServerDate();
    if (Field *rq = dataSet.FindField(QStringLiteral("RQ")))
        rq->SetAsDateTime(today);
    if (Field *number = dataSet.FindField(QStringLiteral("DJBH"))) {
        // With gap-free numbering the header only gets the NewBillPlaceholder text, and its ID is
        // not set here.
        if (m_rights.GapFreeBillNo()) {
            number->SetAsString(QString::fromUtf8(NewBillPlaceholder));
        } else {
            // Otherwise the next number is computed from the header table's prefix and the date
            // through a scratch dataset that is closed right after, and the ID is derived from
            // that number by BillKeyFromNo.
            DataSet *scratch = m_data.GetTmpDataSet();
            const QString billNo = NextBillNo(m_data,
                                              BillPrefix(strZbTable),
                                              today.date().toString(QStringLiteral("yyyy-MM-dd")),
                                              scratch);
            scratch->Close();
            number->SetAsString(billNo);
            if (Field *id = dataSet.FindField(QStringLiteral("ID")))
                id->SetValue(BillKeyFromNo(billNo));
        }
    }
    if (Field *operatorName = dataSet.FindField(QStringLiteral("CZY")))
        operatorName->SetAsString(m_rights.UserName());
    if (Field *warehouse = dataSet.FindField(QStringLiteral("CKID")))
        warehouse->SetValue(m_rights.DefaultWarehouseID());
    // FDiscount holds the last non-zero header discount that MxOnNewRecord saw, so a new bill
    // starts with it.
    if (Field *discount = dataSet.FindField(QStringLiteral("NZK")))
        discount->SetAsFloat(FDiscount);
}

void TfrmComDj::ZbBeforePost(DataSet &dataSet)
{
    // Nulls are zeroed first, so a numeric required field is checked with the value 0 rather than
    // Null.
    zeroNullNumbers(dataSet);
    checkRequiredHeaderFields(dataSet);
}

void TfrmComDj::checkRequiredHeaderFields(DataSet &header)
{
    // The controls bound to header fields, in the order they were made.
    const auto widgets = findChildren<QWidget *>();
    // Only controls that edit a field of this header named in strZbMustFields are checked; all
    // other controls, and bound fields the header lacks, are skipped.
    for (QWidget *widget : widgets) {
        FieldDataLink *link = linkOf(widget);
        if (!link || link->DataSet() != &header || !InList(strZbMustFields, link->FieldName()))
            continue;
        const Field *field = header.FindField(link->FieldName());
        if (!field)
            continue;
        static const QStringList warehouses{QStringLiteral("CKID"),
                                            QStringLiteral("DCCID"),
                                            QStringLiteral("DRCID")};
        QString message;
        // A warehouse chosen through a lookup combo counts as missing when its value is 0; every
        // other required field is judged by BillRules::IsMissing together with its numeric flag.
        if (qobject_cast<DBLookupCombo *>(widget)
            && warehouses.contains(field->FieldName(), Qt::CaseInsensitive)) {
            if (field->AsFloat() == 0)
                message = QString::fromUtf8(BillRules::MissingWarehouseMessage);
        } else if (BillRules::IsMissing(field->Value(), field->IsNumeric())) {
            message = BillRules::MissingFieldMessage(field->DisplayLabel());
        }
        if (message.isEmpty())
            continue;
        // The warning is shown, focus moves to the offending control and Abort cancels the post.
        MessageService::instance().warning(message, QString::fromUtf8(BillRules::InputErrorCaption));
        widget->setFocus();
        Abort();
    }
}

void TfrmComDj::ZbBeforeScroll(DataSet &dataSet)
{
    Q_UNUSED(dataSet);
    // m_scrollSuspended lets code move the header without this prompt, and when m_canSave is false
    // there is nothing to ask about.
    if (m_scrollSuspended || !m_canSave)
        return;
    // m_inScroll is true only while this SaveQuery runs; a false answer aborts, so the header
    // stays on the current bill.
    m_inScroll = true;
    const bool goOn = SaveQuery();
    m_inScroll = false;
    if (!goOn)
        Abort();
}

void TfrmComDj::ZbAfterScroll(DataSet &dataSet)
{
    Q_UNUSED(dataSet);
    // Once the window is closed, or while scrolling is suspended, the lines are not reloaded.
    if (m_scrollSuspended || m_closed)
        return;
    IniRecord();
    SetButton();
    SetAuditButton();
}

// --- the lines' handlers

void TfrmComDj::MxBeforeApplyUpdates(DataSet &dataSet)
{
    Q_UNUSED(dataSet);
    // Header values are copied onto the lines through CopyHeaderToLines before the apply runs.
    CopyHeaderToLines(Context());
}

void TfrmComDj::MxBeforeApplyUpdates_RefeSequence(DataSet &dataSet)
{
    Q_UNUSED(dataSet);
    BillSave saving(m_data, Context(), TBillSettings::From(m_rights), MessageService::instance());
    // A failed renumbering by BillSave aborts, so the apply does not go on.
    if (!saving.RefeSequence())
        Abort();
}

void TfrmComDj::MxBeforeInsert(DataSet &dataSet)
{
    Q_UNUSED(dataSet);
    // In view mode no line can be inserted; this also stops addBlankLines and the grid's own
    // appends.
    if (FMode == u"V")
        Abort();
}

QDateTime TfrmComDj::LineStampTime() const
{
    // Server time, so RECID stamps do not depend on the client's clock.
    return m_data.GetServerDateTime();
}

void TfrmComDj::MxOnNewRecord(DataSet &dataSet)
{
    for (Field *field : dataSet.Fields()) {
        if (field->Kind() == FieldKind::Data && field->IsNumeric())
            field->SetValue(0);
    }
    if (Field *quantity = dataSet.FindField(QStringLiteral("SL")))
        quantity->SetValue(0);
    DataSet *header = HeaderSet();
    Field *lineDiscount = dataSet.FindField(QStringLiteral("NZK"));
    Field *headerDiscount = header ? header->FindField(QStringLiteral("NZK")) : nullptr;
    // The line's discount follows the header's only when the header has a non-zero one, and
    // FDiscount then remembers that value for the next new bill.
    if (lineDiscount && headerDiscount && headerDiscount->AsFloat() != 0) {
        FDiscount = headerDiscount->AsFloat();
        lineDiscount->SetAsFloat(FDiscount);
    }
    // The number is the count plus one wherever the line is placed: with 3 lines already there the
    // new line gets 4, even when it is inserted before the first.
    const int lineNumber = dataSet.RecordCount() + 1;
    // strMxSequenceField names the sequence field; when it is empty, HH is used.
    if (Field *sequence = dataSet.FindField(strMxSequenceField.isEmpty() ? QStringLiteral("HH")
                                                                         : strMxSequenceField))
        sequence->SetValue(lineNumber);
    // RECID is built from the server time and this line number by BillRules::LineRecId.
    if (Field *recId = dataSet.FindField(QStringLiteral("RECID")))
        recId->SetAsString(BillRules::LineRecId(LineStampTime(), lineNumber));
}

void TfrmComDj::MxAfterInsert(DataSet &dataSet)
{
    Q_UNUSED(dataSet);
}

void TfrmComDj::MxBeforeEdit(DataSet &dataSet)
{
    Q_UNUSED(dataSet);
    // Lines of a bill opened in view mode cannot be edited.
    if (FMode == u"V")
        Abort();
}

void TfrmComDj::MxBeforePost(DataSet &dataSet)
{
    // Lines get the same Null-to-0 rule as the header, but no required-field check.
    zeroNullNumbers(dataSet);
}

void TfrmComDj::MxAfterPost(DataSet &dataSet)
{
    Q_UNUSED(dataSet);
    // Any posted line, the blank ones from addBlankLines included, marks the bill as having
    // something to save.
    SetCanSave(true);
    SetButton();
}

void TfrmComDj::MxBeforeDelete(DataSet &dataSet)
{
    Q_UNUSED(dataSet);
    // Lines of a viewed bill cannot be deleted.
    if (FMode == u"V")
        Abort();
}

void TfrmComDj::MxAfterDelete(DataSet &dataSet)
{
    Q_UNUSED(dataSet);
    // TotalField runs after a delete and after a cancel; MxAfterPost does not call it.
    TotalField();
    SetCanSave(true);
    SetButton();
}

void TfrmComDj::MxBeforeCancel(DataSet &dataSet)
{
    Q_UNUSED(dataSet);
}

void TfrmComDj::MxAfterCancel(DataSet &dataSet)
{
    Q_UNUSED(dataSet);
    TotalField();
    SetCanSave(true);
    SetButton();
}

// --- item entry

void TfrmComDj::sMxDataChange(Field *field)
{
    // Only a change to aBH matters; m_filling is set while FillLineFromItem or the bill copy
    // writes a line, so their own writes, aBH included, do not start another fill.
    if (!field || m_filling
        || field->FieldName().compare(QLatin1String("aBH"), Qt::CaseInsensitive) != 0)
        return;
    DataSet *detail = DetailSet();
    // An emptied code, or a change while the lines are not being edited, fills nothing.
    if (!editing(detail) || field->AsString().isEmpty())
        return;
    FillLineFromItem(field->AsString());
}

void TfrmComDj::FillLineFromItem(const QString &code)
{
    DataSet *detail = DetailSet();
    DataSet *header = HeaderSet();
    if (!editing(detail))
        return;
    // The scope guard resets m_filling and closes the scratch dataset on every way out, exceptions
    // included.
    m_filling = true;
    DataSet *item = m_data.GetTmpDataSet();
    const auto done = qScopeGuard([&] {
        item->Close();
        m_filling = false;
    });
    // A lookup the server could not answer (the connection lost, the
    // server down) is told as what it is, not as an unknown item.
    QString failure;
    bool found = false;
    try {
        item->Close();
        item->SetCommandText(BillRules::ItemStatement(code, m_rights.ItemAttributeFields()));
        item->Open();
        found = !item->IsEmpty();
    } catch (const DataError &error) {
        failure = error.message();
    } catch (const AbortError &) {
    }
    // An empty result or a failed query clears the code and the sequence number, says why, and
    // moves back to the first column so a new code can be typed.
    if (!found) {
        detail->FieldByName(QStringLiteral("aBH"))->Clear();
        if (Field *sequence = detail->FindField(strMxSequenceField.isEmpty() ? QStringLiteral("HH")
                                                                             : strMxSequenceField))
            sequence->SetValue(0);
        tell(failure.isEmpty() ? QStringLiteral("该货品不存在！") : failure);
        DBGrid1->SetCurrentColumn(0);
        return;
    }
    // Fields the line lacks are skipped; each source field is read with FieldByName, so the item
    // query must return it.
    const auto copy = [&](const char *from, const char *to) {
        Field *target = detail->FindField(QString::fromLatin1(to));
        if (target)
            target->SetValue(item->FieldByName(QString::fromLatin1(from))->Value());
    };
    copy("ID", "HPID");
    copy("PM", "aPM");
    copy("GG", "aGG");
    copy("DW", "aDW");
    // DJ starts at the item's JJ; the pricing below overwrites it only when its price source is
    // not None.
    copy("JJ", "DJ");
    copy("TypeName", "TypeName");
    copy("HPHSFSID", "HPHSFSID");
    // Each configured item attribute is copied from item to line under the same field name.
    for (const TItemAttribute &attribute : m_rights.ItemAttributes()) {
        if (Field *target = detail->FindField(attribute.FieldName))
            target->SetValue(item->FieldByName(attribute.FieldName)->Value());
    }

    const int costing = item->FieldByName(QStringLiteral("HPHSFSID"))->AsInteger();
    const QString itemId = item->FieldByName(QStringLiteral("ID"))->AsString();
    const QString warehouse = fieldText(header, "CKID");
    const QString date = dateText(header);
    // For a moving-average source the cost is asked of StockLedger for this item, date and
    // warehouse; any other source reads the item field that BillRules::PriceField names.
    const auto price = [&](BillRules::PriceSource source) -> QVariant {
        if (source == BillRules::PriceSource::MovingAverage) {
            DataSet *scratch = m_data.GetTmpDataSet();
            // The item's JJ, read above, is the fallback: no second request.
            const double cost
                = StockLedger::MovingAverageCost(m_data,
                                                 itemId,
                                                 date,
                                                 warehouse,
                                                 scratch,
                                                 item->FieldByName(QStringLiteral("JJ"))->AsFloat());
            scratch->Close();
            return cost;
        }
        return item->FieldByName(BillRules::PriceField(source))->Value();
    };
    // The price and the cost used depend on the window's object name, the header's PriceLevel and
    // the item's costing method HPHSFSID.
    const BillRules::LinePricing pricing = BillRules::PriceFor(objectName(),
                                                               fieldText(header, "PriceLevel"),
                                                               costing);
    if (Field *unitPrice = detail->FindField(QStringLiteral("DJ"));
        unitPrice && pricing.Price != BillRules::PriceSource::None)
        unitPrice->SetValue(price(pricing.Price));
    if (Field *cost = detail->FindField(QStringLiteral("CBDJ"));
        cost && pricing.CostPrice != BillRules::PriceSource::None)
        cost->SetValue(price(pricing.CostPrice));
    // Only the window titled 盘点单 also gets the stock quantity, written to KCSL when the line has
    // that field.
    if (windowTitle() == u"盘点单") {
        if (Field *book = detail->FindField(QStringLiteral("KCSL"))) {
            DataSet *scratch = m_data.GetTmpDataSet();
            book->SetAsFloat(StockLedger::StockQuantity(m_data, itemId, date, warehouse, scratch));
            scratch->Close();
        }
    }
    // A hook for further filling once the standard fields are set.
    sMxDataChange_Extend();
}

// --- the quick lookup

void TfrmComDj::DropDownLookup(const QString &typed)
{
    DataSet *detail = DetailSet();
    DataSet *products = m_data.dataSet(QStringLiteral("QProducts"));
    if (!detail || !products || DBGrid1->ReadOnly())
        return;
    // The product list is opened if needed and any earlier filter is cleared, so the dropdown
    // starts from the whole list.
    OpenProducts();
    products->SetFilter(QString());
    products->SetFiltered(false);
    // A line that already names an item is kept before another is looked up.
    if (editing(detail) && !fieldText(detail, "aBH").isEmpty()
        && !fieldText(detail, "aPM").isEmpty() && DBGrid1->UpdateData())
        detail->Post();
    // Without an aBH column there is no cell to anchor the dropdown to.
    GridColumn *code = DBGrid1->ColumnByFieldName(QStringLiteral("aBH"));
    if (!code)
        return;
    DBGrid1->SetCurrentColumn(code->Index());
    // When there is no current row, CurrentRow is negative and row 0 is used; the cell rectangle
    // is then mapped from grid to window coordinates.
    const QRect cell = DBGrid1->CellRect(qMax(DBGrid1->CurrentRow(), 0), code->Index());
    const QRect rect(DBGrid1->mapTo(this, cell.topLeft()), cell.size());
    // The textTyped connection is made once per window, so each keystroke filters only once.
    if (!m_lookupWired) {
        m_lookupWired = true;
        connect(wwDBLKProductCode, &TProductLookup::textTyped, this, [this](const QString &text) {
            Handle([this, text] { FilterProducts(text); });
        });
    }
    wwDBLKProductCode->dropDown(rect, typed);
}

void TfrmComDj::FilterProducts(const QString &text)
{
    DataSet *products = m_data.dataSet(QStringLiteral("QProducts"));
    if (!products || !products->Active())
        return;
    // An empty filter turns filtering off; First makes the top match the current product.
    const QString filter = BillRules::QuickLookupFilter(text);
    products->SetFilter(filter);
    products->SetFiltered(!filter.isEmpty());
    products->First();
}

void TfrmComDj::AcceptLookup()
{
    DataSet *detail = DetailSet();
    DataSet *products = m_data.dataSet(QStringLiteral("QProducts"));
    if (!detail || !detail->FindField(QStringLiteral("SL")))
        return;
    // The first product of the filtered list is taken; with no products, only the lookup closes.
    if (products && products->Active() && !products->IsEmpty()) {
        products->First();
        const QString code = products->FieldByName(QStringLiteral("BH"))->AsString();
        // In a read-only grid the line is not put into edit, so nothing is written.
        if (!editing(detail) && !DBGrid1->ReadOnly())
            detail->Edit();
        // Writing aBH is the change that sMxDataChange watches in order to fill the line.
        if (editing(detail))
            detail->FieldByName(QStringLiteral("aBH"))->SetAsString(code);
    }
    wwDBLKProductCode->hideLookup();
    // Focus moves to the quantity column so the amount can be typed next.
    if (GridColumn *quantity = DBGrid1->ColumnByFieldName(QStringLiteral("SL")))
        DBGrid1->SetCurrentColumn(quantity->Index());
    DBGrid1->setFocus();
}

// --- the barcode bar

void TfrmComDj::editBarcodeKeyDown()
{
    const QString code = editBarcode->text().trimmed();
    // BarcodeInputMessage checks the code and the quantity text together; any message it returns
    // stops here.
    const QString message = BillRules::BarcodeInputMessage(code, editNum->text());
    if (!message.isEmpty()) {
        tell(message);
        return;
    }
    // A quantity that is not a number gives no value, and focus goes back to the quantity box.
    const std::optional<double> quantity = BillRules::BarcodeQuantity(editNum->text());
    if (!quantity) {
        tell(QStringLiteral("数量必须是数字！"));
        editNum->setFocus();
        return;
    }
    DataSet *detail = DetailSet();
    // Nothing is added when the lines are closed, Panel3 is disabled or the grid is read-only.
    if (!detail || !detail->Active() || !Panel3->isEnabled() || DBGrid1->ReadOnly())
        return;
    DataSet *item = m_data.GetTmpDataSet();
    const auto closeItem = qScopeGuard([item] { item->Close(); });
    // An open failure and an empty result both read as a wrong barcode; the scope guard closes the
    // scratch set on every path.
    if (!m_data.OpenSQL(item, BillRules::BarcodeStatement(code), true) || item->IsEmpty()) {
        tell(QStringLiteral("输入的货品条码不正确，请重新输入！"));
        return;
    }
    // Pending cell text is accepted first; if it is rejected, no line is appended.
    if (!DBGrid1->UpdateData())
        return;
    detail->Append();
    detail->FieldByName(QStringLiteral("aBH"))
        ->SetAsString(item->FieldByName(QStringLiteral("BH"))->AsString());
    const auto copy = [&](const char *from, const char *to) {
        if (Field *target = detail->FindField(QString::fromLatin1(to)))
            target->SetValue(item->FieldByName(QString::fromLatin1(from))->Value());
    };
    copy("ID", "HPID");
    copy("PM", "aPM");
    copy("GG", "aGG");
    copy("DW", "aDW");
    // Here the unit price is the item's JQJ, not the price that FillLineFromItem chooses.
    copy("JQJ", "DJ");
    if (Field *sl = detail->FindField(QStringLiteral("SL")))
        sl->SetAsFloat(*quantity);
    detail->Post();
    // Only the barcode box is emptied after the post, ready for the next scan; the quantity box
    // keeps its text.
    editBarcode->clear();
}

// --- typed text

void TfrmComDj::BillFieldOntext(Field &field, const QString &text)
{
    // For numeric fields, surrounding spaces and one trailing percent sign are dropped, so "85%"
    // stores 85; an empty numeric text stores Null, which the BeforePost handlers turn into 0.
    QString value = text;
    if (field.IsNumeric()) {
        value = value.trimmed();
        if (value.endsWith(QLatin1Char('%')))
            value.chop(1);
    }
    field.SetValue(value.isEmpty() && field.IsNumeric() ? QVariant() : QVariant(value));
    // Only DJ, SL, NZK and NSL, on a line that has an item code, trigger the deferred post.
    static const QStringList refreshing{QStringLiteral("DJ"),
                                        QStringLiteral("SL"),
                                        QStringLiteral("NZK"),
                                        QStringLiteral("NSL")};
    DataSet *detail = field.DataSet();
    if (!refreshing.contains(field.FieldName(), Qt::CaseInsensitive) || !detail
        || fieldText(detail, "aBH").isEmpty())
        return;
    // The line is posted once the grid has let go of the text, so that its
    // amount and the totals show at once.
    QTimer::singleShot(0, this, [this, detail = QPointer<DataSet>(detail)] {
        Handle([&] {
            // The QPointer and these checks cover a dataset that is gone, replaced or no longer
            // editing, and a window closed before the timer fires.
            if (!detail || detail != DetailSet() || !editing(detail) || m_closed)
                return;
            // If a cell editor was open, it is reopened after the post so typing continues in the
            // same cell.
            const bool reopen = DBGrid1->IsEditing();
            if (!DBGrid1->UpdateData())
                return;
            if (editing(detail))
                detail->Post();
            if (reopen)
                DBGrid1->EditCurrentCell();
        });
    });
}

void TfrmComDj::DBGrid1ColExit(int column)
{
    const GridColumn *col = DBGrid1->Column(column);
    DataSet *detail = DetailSet();
    // Only leaving the cJE column of an editable grid derives a price.
    if (!col || !detail || DBGrid1->ReadOnly()
        || col->FieldName().compare(QLatin1String("cJE"), Qt::CaseInsensitive) != 0)
        return;
    Field *quantity = detail->FindField(QStringLiteral("SL"));
    Field *price = detail->FindField(QStringLiteral("DJ"));
    Field *amount = detail->FindField(QStringLiteral("cJE"));
    // A zero quantity is skipped, so there is no division by zero.
    if (!quantity || !price || !amount || quantity->AsFloat() == 0)
        return;
    // DJ becomes amount over quantity: cJE 100 and SL 8 give 12.5.
    const double derived = amount->AsFloat() / quantity->AsFloat();
    // Adding 1 to both sides keeps qFuzzyCompare usable when the price is 0; an equal price leaves
    // the line untouched and not in edit.
    if (qFuzzyCompare(derived + 1, price->AsFloat() + 1))
        return;
    if (!editing(detail))
        detail->Edit();
    price->SetAsFloat(derived);
}

void TfrmComDj::DBGrid1EditButtonClick()
{
    DataSet *detail = DetailSet();
    // The picker opens only on an editable bill whose aBH field is writable, seeded with the cell
    // editor's text.
    if (FMode == u"V" || DBGrid1->ReadOnly() || !detail)
        return;
    const Field *code = detail->FindField(QStringLiteral("aBH"));
    if (!code || code->ReadOnly())
        return;
    OpenItemPicker(DBGrid1->EditText());
}

bool TfrmComDj::FormKeyDown(QKeyEvent *event)
{
    // Enter in the grid walks its columns up to the layout's limit and then
    // on to the next line (the grid does it, EnterColumnLimit set at show);
    // elsewhere it moves to the next control (the form's Enter-as-Tab).
    // A character typed in the item-code column starts the quick lookup.
    QWidget *focus = m_keyTarget ? m_keyTarget.data() : QApplication::focusWidget();
    const bool inGrid = focus && (focus == DBGrid1 || DBGrid1->isAncestorOf(focus));
    // Ctrl+D deletes only when both the menu item and the action are enabled, but the key is
    // consumed either way.
    if (inGrid && event->keyCombination() == (Qt::CTRL | Qt::Key_D)) {
        if (pmnDelete->isEnabled() && aDelete->isEnabled())
            aDeleteExecute();
        return true;
    }
    const QString text = event->text();
    // Only printable text typed without Ctrl or Alt, in an editable grid with the lookup not
    // already open, can start the lookup; returning false lets the key go on.
    if (text.isEmpty() || !text.at(0).isPrint()
        || (event->modifiers() & (Qt::ControlModifier | Qt::AltModifier)) || DBGrid1->ReadOnly()
        || wwDBLKProductCode->isVisible())
        return false;
    if (!focus || (focus != DBGrid1 && !DBGrid1->isAncestorOf(focus)))
        return false;
    const GridColumn *column = DBGrid1->Column(DBGrid1->CurrentColumn());
    if (!column || column->FieldName().compare(QLatin1String("aBH"), Qt::CaseInsensitive) != 0)
        return false;
    // The typed character is passed on so it becomes the start of the search.
    DropDownLookup(text);
    return true;
}

void TfrmComDj::SetAllLines(const QString &fieldName, const QVariant &value)
{
    DataSet *detail = DetailSet();
    if (!detail || !detail->Active() || !detail->FindField(fieldName))
        return;
    // Rejected cell text stops everything; a pending edit is posted so it is not lost when the
    // cursor moves.
    if (!DBGrid1->UpdateData())
        return;
    if (editing(detail))
        detail->Post();
    // The scope guard returns to the marked line if it still exists and re-enables controls, even
    // when a post throws.
    const DataSet::Bookmark mark = detail->GetBookmark();
    detail->DisableControls();
    const auto restore = qScopeGuard([&] {
        if (detail->BookmarkValid(mark))
            detail->GotoBookmark(mark);
        detail->EnableControls();
    });
    // Each line is edited and posted on its own, so MxBeforePost and MxAfterPost run for every
    // one.
    for (detail->First(); !detail->Eof(); detail->Next()) {
        detail->Edit();
        detail->FieldByName(fieldName)->SetValue(value);
        detail->Post();
    }
}

// --- copying a bill

void TfrmComDj::Menu_CopyBillClick()
{
    DataSet *header = HeaderSet();
    DataSet *detail = DetailSet();
    if (!header || !detail || !header->Active() || !detail->Active() || header->IsEmpty())
        return; // no bill to copy
    if (headerIsNew()) {
        tell(QStringLiteral("单据处于插入状态，不能复制！"));
        return;
    }
    WaitCursor wait;
    if (!DBGrid1->UpdateData())
        return;
    if (editing(detail))
        detail->Post();
    // The bill as it stands: its header and every line.
    const auto recordOf = [](const DataSet *dataSet) {
        QVariantMap values;
        for (const Field *field : dataSet->Fields()) {
            if (field->Kind() != FieldKind::Calculated)
                values.insert(field->FieldName(), field->Value());
        }
        return values;
    };
    // The snapshot is taken first because aNewExecute moves the header to a fresh record and adds
    // blank lines.
    const QVariantMap oldHeader = recordOf(header);
    QVector<QVariantMap> oldLines;
    for (detail->First(); !detail->Eof(); detail->Next())
        oldLines << recordOf(detail);

    aNewExecute();
    if (!headerIsNew())
        return; // the user kept the bill in hand
    // RQ, DJBH, ID and uFlag keep the new bill's values; every other field comes from the old
    // header.
    static const QStringList keptHeader{QStringLiteral("RQ"),
                                        QStringLiteral("DJBH"),
                                        QStringLiteral("ID"),
                                        QStringLiteral("uFlag")};
    // m_filling stops the aBH writes below from refilling lines from the item data, so the copied
    // prices stay.
    m_filling = true;
    const auto done = qScopeGuard([this] { m_filling = false; });
    if (!editing(header))
        header->Edit();
    for (auto it = oldHeader.cbegin(); it != oldHeader.cend(); ++it) {
        if (!keptHeader.contains(it.key(), Qt::CaseInsensitive))
            header->FieldByName(it.key())->SetValue(it.value());
    }
    // The copy always starts with uFlag 0.
    header->FieldByName(QStringLiteral("uFlag"))->SetValue(0);
    const QVariant newNumber = header->FieldByName(QStringLiteral("DJBH"))->Value();
    const QVariant newId = header->FieldByName(QStringLiteral("ID"))->Value();
    // A copied line keeps its fresh RECID, so the two bills never share a line key.
    static const QStringList keptLine{QStringLiteral("SRCNO"),
                                      QStringLiteral("SRCSEQ"),
                                      QStringLiteral("RECID")};
    detail->First();
    // Insert puts each copy before the current line and Next then steps past it, so with blank
    // lines B1, B2… the copies land as L1, L2 ahead of B1, in the old order.
    for (const QVariantMap &line : std::as_const(oldLines)) {
        detail->Insert();
        for (auto it = line.cbegin(); it != line.cend(); ++it) {
            if (!keptLine.contains(it.key(), Qt::CaseInsensitive))
                detail->FieldByName(it.key())->SetValue(it.value());
        }
        // Each copied line points at the new bill's number and ID.
        if (Field *number = detail->FindField(QStringLiteral("DJBH")))
            number->SetValue(newNumber);
        if (Field *zbid = detail->FindField(QStringLiteral("ZBID")))
            zbid->SetValue(newId);
        detail->Post();
        detail->Next();
    }
    detail->First();
    const Field *sequence = detail->FindField(strMxSequenceField.isEmpty() ? QStringLiteral("HH")
                                                                           : strMxSequenceField);
    // Sequence numbers are copied from the old lines; when the first line's number is not 1, the
    // lines are ordered by the first grid column's field.
    if (sequence && sequence->AsInteger() != 1 && DBGrid1->ColumnCount() > 0) {
        detail->SetIndexFieldNames(DBGrid1->Column(0)->FieldName());
        detail->First();
    }
}
