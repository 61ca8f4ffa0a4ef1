/*
 * Implements the settlement reference dialog for both bill kinds. The constructor points the
 * generic reference at deliveries or purchase receipts and at the collection or payment line
 * table. FormShow adds the settled-amount column to the bill list once. The header query comes
 * from Settlement with the filter text and the audit level count, and the line query covers every
 * listed bill. TransferLines copies each ticked bill into the target bill's lines and sets the
 * header's settled and paid amounts to what remains outstanding.
 */
#include "client/bills/SettleRefer.h"

#include "client/bills/Settlement.h"
#include "client/data/DataSet.h"
#include "client/data/FailureReport.h"
#include "client/data/SharedUtilities.h"
#include "client/security/SystemFunctionRight.h"
#include "client/ui/DBEdit.h"
#include "client/ui/DBGridEh.h"

#include <QLabel>

TReferSkFkFrm::TReferSkFkFrm(TData &data,
                             TSystemFunctionRight &rights,
                             bool collection,
                             QWidget *parent)
    : TReferBaseFrm(data, rights, parent)
    , m_collection(collection)
    , m_auditLevel(rights.AuditLevelCount())
{
    setObjectName(QStringLiteral("ReferSkFkFrm"));
    ModeText = collection ? QStringLiteral("销售收款") : QStringLiteral("采购付款");
    SetSourceHeader(collection ? QStringLiteral("XSKDZB") : QStringLiteral("CGSHZB"));
    setWindowTitle(ModeText);
    SourceDetail = collection ? QStringLiteral("XSKD") : QStringLiteral("CGSH");
    TargetDetail = collection ? QStringLiteral("XSSK") : QStringLiteral("CGFK");
    PartnerField = collection ? QStringLiteral("KHID") : QStringLiteral("GYSID");
}

QString TReferSkFkFrm::SettledColumn() const
{
    return m_collection ? QStringLiteral("YSJE1") : QStringLiteral("YFJE");
}

void TReferSkFkFrm::SetPartner(const QString &name, const QString &ids)
{
    DBButtonEdit *edit = m_collection ? RzButtonEdit_KH : RzButtonEdit_GYS;
    edit->setText(name);
    edit->setToolTip(ids);
}

void TReferSkFkFrm::FormShow()
{
    // The bill list gets the settled amount beside the total.
    const QString settled = SettledColumn();
    // The field and grid column are added only when the field is missing, so showing the dialog
    // again adds nothing. The data set is closed and recreated so it takes the new field.
    if (!Headers->FindField(settled)) {
        Headers->Close();
        Headers->addField(settled, FieldDataType::Float)->SetDisplayFormat(QStringLiteral("#,0.00"));
        Headers->CreateDataSet();
        DBGridHeader->AddColumn(settled,
                                m_collection ? QStringLiteral("已收金额")
                                             : QStringLiteral("已付金额"),
                                80);
    }
    // The supplier filter label gets its caption only if such a label exists.
    if (auto *label = findChild<QLabel *>(QStringLiteral("lblGYS")))
        label->setText(QStringLiteral("供应商"));
    TReferBaseFrm::FormShow();
}

QString TReferSkFkFrm::BuildHeaderQuery()
{
    // Uses the audit level count taken from the rights at construction.
    return Settlement::OfferStatement(m_collection, FilterText(), m_auditLevel);
}

QString TReferSkFkFrm::BuildLineQuery()
{
    QStringList ids;
    // Collects the IDs of every listed bill, ticked or not, into a list such as "4,7". It then
    // returns to the row the user was on if that bookmark is still valid.
    const DataSet::Bookmark here = Headers->GetBookmark();
    for (Headers->First(); !Headers->Eof(); Headers->Next())
        ids << Headers->FieldByName(QStringLiteral("ID"))->AsString();
    if (Headers->BookmarkValid(here))
        Headers->GotoBookmark(here);
    return Settlement::OfferLineStatement(m_collection, ids.join(QLatin1Char(',')));
}

bool TReferSkFkFrm::TransferLines()
{
    if (!TargetLines || !TargetHeader)
        return false;
    // The target line's settled field is YSJE or YFJE, while the source column it copies from is
    // YSJE1 or YFJE.
    const QString settledLine = m_collection ? QStringLiteral("YSJE") : QStringLiteral("YFJE");
    double total = 0;
    double settled = 0;
    AddedLines = 0;
    return ReportFailures([&] {
        Headers->DisableControls();
        TargetLines->DisableControls();
        const auto restore = [&] {
            Headers->EnableControls();
            TargetLines->EnableControls();
        };
        try {
            for (Headers->First(); !Headers->Eof(); Headers->Next()) {
                // Unticked bills are skipped; each ticked one becomes exactly one appended and
                // posted line, counted in AddedLines.
                if (!Headers->FieldByName(QStringLiteral("Chk"))->AsBoolean())
                    continue;
                const auto value = [&](const QString &name) {
                    return Headers->FieldByName(name)->Value();
                };
                TargetLines->Append();
                TargetLines->FieldByName(QStringLiteral("DDID"))
                    ->SetValue(value(QStringLiteral("ID")));
                TargetLines->FieldByName(QStringLiteral("SRCBillNo"))
                    ->SetValue(value(QStringLiteral("DJBH")));
                TargetLines->FieldByName(QStringLiteral("SRCRQ"))
                    ->SetValue(value(QStringLiteral("RQ")));
                TargetLines->FieldByName(QStringLiteral("JE"))->SetValue(value(QStringLiteral("JE")));
                TargetLines->FieldByName(settledLine)->SetValue(value(SettledColumn()));
                TargetLines->FieldByName(QStringLiteral("SRCNO"))
                    ->SetValue(value(QStringLiteral("DJBH")));
                TargetLines->Post();
                total += Headers->FieldByName(QStringLiteral("JE"))->AsFloat();
                settled += Headers->FieldByName(SettledColumn())->AsFloat();
                ++AddedLines;
            }
            // The header amounts change only when the ticked totals sum above 0. For bills of 500
            // and 300 with 100 settled before, YFJE and FKJE both become 700. With nothing ticked,
            // the header is left as it was.
            if (total > 0) {
                if (TargetHeader->State() == DataSetState::Browse)
                    TargetHeader->Edit();
                const double outstanding = RoundTo(total - settled, 2);
                TargetHeader->FieldByName(QStringLiteral("YFJE"))->SetAsFloat(outstanding);
                TargetHeader->FieldByName(QStringLiteral("FKJE"))->SetAsFloat(outstanding);
            }
        } catch (...) {
            // Controls are re-enabled and the error is rethrown, so ReportFailures reports it and
            // its result becomes the return value.
            restore();
            throw;
        }
        restore();
    });
}
