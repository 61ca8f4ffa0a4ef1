/*
 * Builds and runs the multi-select dialog over one kind of master list, and converts a stored
 * choice in both directions. The constructor looks up the kind through KindOf, parses the previous
 * choice with MultiSelectIDs and fills the list from the kind's statement. Only after that does it
 * connect itemChanged, which keeps "所有(0)" and the single entries from being ticked together.
 * btnOkClick turns the ticks into SelectedIDs in the same "(1,3)" form that MultiSelectIDs parses,
 * so a caller can pass the result back in next time.
 */
#include "client/masterdata/MultiSelect.h"

#include "client/data/DataModule.h"
#include "client/data/MessageService.h"

#include <QHBoxLayout>
#include <QHash>
#include <QListWidget>
#include <QPushButton>
#include <QVBoxLayout>

namespace {

// Item data roles: the bare id and the bare name are stored apart from the shown "name(id)" text,
// so reading them back needs no parsing.
constexpr int IdRole = Qt::UserRole;
constexpr int NameRole = Qt::UserRole + 1;
// The id of the "所有" entry, which the constructor always adds as row 0.
const QString allID = QStringLiteral("0");

} // namespace

bool TMultiSelectFrm::KindOf(const QString &kind, Kind *out)
{
    static const QHash<QString, Kind> kinds{
        {QStringLiteral("STOCK"),
         {QStringLiteral("仓库"), QStringLiteral(" select id,mc from ck order by id")}},
        {QStringLiteral("CUST"),
         {QStringLiteral("客户"), QStringLiteral(" select id,mc from kh order by id")}},
        {QStringLiteral("GYS"),
         {QStringLiteral("供应商"), QStringLiteral(" select id,mc from gys order by id")}},
        {QStringLiteral("GROUP"),
         {QStringLiteral("用户组"),
          QStringLiteral(" select id,gName as mc from AppUserGroup order by id")}},
        {QStringLiteral("VIP"),
         {QStringLiteral("会员"), QStringLiteral(" select id,VIPName as mc from VIP order by id")}},
        {QStringLiteral("ITEM"),
         {QStringLiteral("货品"), QStringLiteral(" select id,PM as mc from HP order by id")}},
    };
    // The lookup ignores surrounding blanks and case, so " stock " finds STOCK. out may be null
    // when the caller only wants to test a kind.
    const auto found = kinds.constFind(kind.trimmed().toUpper());
    if (found == kinds.constEnd())
        return false;
    if (out)
        *out = *found;
    return true;
}

QStringList MultiSelectIDs(const QString &ids)
{
    QString text = ids.trimmed();
    // Only one leading "(" and one trailing ")" are dropped. "(1, 3,)" gives "1" and "3", and an
    // empty text gives an empty list.
    if (text.startsWith(QLatin1Char('(')))
        text.remove(0, 1);
    if (text.endsWith(QLatin1Char(')')))
        text.chop(1);
    QStringList out;
    for (const QString &piece : text.split(QLatin1Char(','))) {
        const QString id = piece.trimmed();
        if (!id.isEmpty())
            out << id;
    }
    return out;
}

TMultiSelectFrm::TMultiSelectFrm(TData &data,
                                 const QString &kind,
                                 const QString &ids,
                                 QWidget *parent)
    : TFrmRoot(parent)
    , m_kind(kind.trimmed().toUpper())
{
    setObjectName(QStringLiteral("MultiSelectFrm"));
    Kind what;
    // For an unknown kind, what keeps its empty name: the caption is just "请选择" and the list holds
    // only "所有(0)".
    const bool known = KindOf(m_kind, &what);
    setWindowTitle(QStringLiteral("请选择") + what.name);

    lstItems = new QListWidget(this);
    lstItems->setObjectName(QStringLiteral("lstItems"));
    lstItems->setUniformItemSizes(true);
    btnOk = new QPushButton(QStringLiteral("确定(&O)"), this);
    btnOk->setObjectName(QStringLiteral("btnOk"));
    btnCancel = new QPushButton(QStringLiteral("退出(&C)"), this);
    btnCancel->setObjectName(QStringLiteral("btnCancel"));
    auto *buttons = new QHBoxLayout;
    buttons->addStretch(1);
    buttons->addWidget(btnOk);
    buttons->addWidget(btnCancel);
    auto *layout = new QVBoxLayout(this);
    layout->addWidget(lstItems, 1);
    layout->addLayout(buttons);
    resize(300, 420);

    const QStringList previous = MultiSelectIDs(ids);
    // Each row shows name(id) and is ticked when its id was in the previous choice. Ids are
    // compared as texts, so "01" does not match "1".
    auto add = [&](const QString &id, const QString &name) {
        auto *item = new QListWidgetItem(name + QLatin1Char('(') + id + QLatin1Char(')'), lstItems);
        item->setFlags(Qt::ItemIsEnabled | Qt::ItemIsUserCheckable | Qt::ItemIsSelectable);
        item->setData(IdRole, id);
        item->setData(NameRole, name);
        item->setCheckState(previous.contains(id) ? Qt::Checked : Qt::Unchecked);
    };
    add(allID, QStringLiteral("所有"));
    if (known) {
        DataSet *scratch = data.GetTmpDataSet();
        // Rows are added only when the statement opened and the first two columns exist. The
        // scratch dataset is closed in either case.
        if (data.OpenSQL(scratch, what.statement, true)) {
            Field *id = scratch->Fields().value(0);
            Field *name = scratch->Fields().value(1);
            for (scratch->First(); id && name && !scratch->Eof(); scratch->Next())
                add(id->AsString(), name->AsString());
        }
        scratch->Close();
    }
    // A previous choice of all and of single entries keeps all only.
    if (lstItems->item(0)->checkState() == Qt::Checked)
        itemChanged(lstItems->item(0));

    // Connected only after filling, so ticks set while loading do not undo each other. The
    // explicit call above settles row 0 once instead.
    connect(lstItems, &QListWidget::itemChanged, this, &TMultiSelectFrm::itemChanged);
    connect(btnOk, &QPushButton::clicked, this, &TMultiSelectFrm::btnOkClick);
    connect(btnCancel, &QPushButton::clicked, this, &QDialog::reject);
}

void TMultiSelectFrm::itemChanged(QListWidgetItem *item)
{
    // Unticking never changes other rows. m_settling stops recursion, because the setCheckState
    // calls below emit itemChanged again.
    if (m_settling || item->checkState() != Qt::Checked)
        return;
    m_settling = true;
    // Example: ticking "所有(0)" unticks rows 1 onward, and ticking "仓库A(3)" unticks row 0.
    if (item == lstItems->item(0)) {
        for (int i = 1; i < lstItems->count(); ++i)
            lstItems->item(i)->setCheckState(Qt::Unchecked);
    } else {
        lstItems->item(0)->setCheckState(Qt::Unchecked);
    }
    m_settling = false;
}

void TMultiSelectFrm::SetChecked(const QString &id, bool checked)
{
    // Only the first row with the id changes, and an unknown id changes nothing. Once the
    // constructor has connected the signal, the change passes through itemChanged like a user's
    // tick.
    for (int i = 0; i < lstItems->count(); ++i) {
        QListWidgetItem *item = lstItems->item(i);
        if (item->data(IdRole).toString() == id) {
            item->setCheckState(checked ? Qt::Checked : Qt::Unchecked);
            return;
        }
    }
}

QStringList TMultiSelectFrm::CheckedIDs() const
{
    QStringList ids;
    for (int i = 0; i < lstItems->count(); ++i)
        if (lstItems->item(i)->checkState() == Qt::Checked)
            ids << lstItems->item(i)->data(IdRole).toString();
    return ids;
}

void TMultiSelectFrm::btnOkClick()
{
    QStringList ids, names;
    for (int i = 0; i < lstItems->count(); ++i) {
        const QListWidgetItem *item = lstItems->item(i);
        if (item->checkState() != Qt::Checked)
            continue;
        ids << item->data(IdRole).toString();
        names << item->data(NameRole).toString();
    }
    // User groups cannot take "所有", and the dialog stays open.
    if (m_kind == QLatin1String("GROUP") && ids.contains(allID)) {
        MessageService::instance().information(QStringLiteral("不能选择【所有(0)】"), windowTitle());
        return;
    }
    // When nothing is ticked, the caption is shown as a message and the dialog stays open.
    if (ids.isEmpty()) {
        MessageService::instance().information(windowTitle(), QStringLiteral("信息"));
        return;
    }
    // Example: ticked rows A(1) and B(3) give SelectedIDs "(1,3)" and SelectedNames "A,B", in list
    // order.
    SelectedIDs = QLatin1Char('(') + ids.join(QLatin1Char(',')) + QLatin1Char(')');
    SelectedNames = names.join(QLatin1Char(','));
    accept();
}
