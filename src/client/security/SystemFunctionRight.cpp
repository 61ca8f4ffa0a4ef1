/*
 * Keeps the logged-in user, the company settings and what the user may see and do. SetUser stores
 * the user and the group list. LoadSettings reads CompanyInfo and keeps the TData it is given.
 * LoadRights then replaces the unrestricted statements set by resetDataPermissions with ones
 * limited to the departments of the user's groups, when the company's data-rights switch read by
 * LoadSettings is on, and it loads the right objects. Department limits come from SubtreeValues,
 * which walks the ParentCode chain of bm. Per window, LoadWindowRights and CheckAuditLevel fill
 * the shared m_window. The SYS user skips every restriction.
 */
#include "client/security/SystemFunctionRight.h"

#include "client/data/DataModule.h"
#include "client/data/SharedUtilities.h"

#include <QHash>
#include <QSet>

namespace {

// Rows with ID, ParentCode and the columns that SubtreeValues reads to find a department's
// subtree.
const QString DepartmentTree = QStringLiteral(" select ID, ParentCode,MC  from bm");
// Put after "in (" when the user's groups name no department: no department has it.
const QString NoDepartment = QStringLiteral("-1");

QString fieldText(DataSet *dataSet, const QString &name)
{
    Field *field = dataSet->FindField(name);
    return field ? field->AsString() : QString();
}

// A missing field, or one whose value cannot be read as a boolean, counts as false.
bool fieldBool(DataSet *dataSet, const QString &name)
{
    Field *field = dataSet->FindField(name);
    try {
        return field && field->AsBoolean();
    } catch (const DataError &) {
        return false;
    }
}

// Duplicates are found case-insensitively, so for "frmA" and "FRMA" only the first is kept.
void appendOnce(QStringList &list, const QString &text)
{
    if (!list.contains(text, Qt::CaseInsensitive))
        list.append(text);
}

} // namespace

TSystemFunctionRight::TSystemFunctionRight()
{
    resetDataPermissions();
}

// The unrestricted statements every user starts from. LoadRights calls this first, so a second
// load never keeps the limits of the first. m_deptNamesComputed is cleared so that GetDeptNames
// computes its list again.
void TSystemFunctionRight::resetDataPermissions()
{
    m_warehouseSQL = QStringLiteral(
        " select b.mc as bmmc,c.* from CK  C  left join BM B on c.bmid=b.id ");
    m_warehouseSource = QStringLiteral(" CK C ");
    m_deptSQL = QStringLiteral(
        " SELECT A.MC  AS ParentName, C.* FROM BM C LEFT JOIN  BM  A ON C.ParentCode=A.ID");
    m_deptSource = QStringLiteral(" BM C ");
    m_employeeNamesSQL = QStringLiteral("select XM from YG  order by XM ");
    m_itemTypeSQL = QStringLiteral(" SELECT A.TypeName AS ParentName, C.* FROM Pub_ItemType  C "
                                   "LEFT JOIN Pub_ItemType  A ON C.ParentCode=A.ItemType");
    m_itemTypeSource = QStringLiteral(" Pub_ItemType  C");
    m_deptIDs = QStringLiteral(" select id from bm ");
    m_deptNames = QStringLiteral(" select mc from bm ");
    m_deptNamesComputed = false;
    m_defaultWarehouseID = 0;
}

void TSystemFunctionRight::SetUser(const QString &id,
                                   const QString &code,
                                   const QString &name,
                                   const QString &password,
                                   const QString &groupIds)
{
    m_userID = id;
    m_userCode = code;
    m_userName = name;
    m_userPassword = password;
    m_userGroups = groupIds;
}

bool TSystemFunctionRight::IsSys() const
{
    // Compared in upper case, so "sys" and "Sys" also count as the SYS user.
    return m_userCode.toUpper() == QLatin1String("SYS");
}

QString TSystemFunctionRight::groupList() const
{
    // gID is pasted after "in"; a user without groups gets a list that matches none.
    QString groups = m_userGroups.trimmed();
    // The parentheses are removed only for the emptiness test; the text returned keeps them.
    // "(3,5)" is returned as it is, while "" or "( )" gives "(-1)".
    QString inner = groups;
    inner.remove(QLatin1Char('(')).remove(QLatin1Char(')'));
    return inner.trimmed().isEmpty() ? QStringLiteral("(-1)") : groups;
}

// --- company settings

void TSystemFunctionRight::LoadSettings(TData &data)
{
    // Kept for the later queries of groupDepartments, SubtreeValues, GetDeptNames and
    // LoadWindowRights, even when CompanyInfo cannot be read.
    m_data = &data;
    DataSet *ds = data.Tmpf;
    // If the statement fails or CompanyInfo has no row, every setting keeps the value it had
    // before.
    if (!data.OpenSQL(ds, QStringLiteral(" select * from CompanyInfo "), true))
        return;
    if (ds->IsEmpty()) {
        ds->Close();
        return;
    }
    ds->First();
    m_companyName = fieldText(ds, QStringLiteral("fCompanyName"));
    m_companyTel = fieldText(ds, QStringLiteral("fTel"));
    m_companyAddress = fieldText(ds, QStringLiteral("fAddress"));

    // A fAuditNum that is missing or unreadable leaves m_auditLevelCount as it was.
    try {
        if (Field *field = ds->FindField(QStringLiteral("fAuditNum")))
            m_auditLevelCount = field->AsInteger();
    } catch (const DataError &) {
    }
    bool ok = false;

    // Six comma-separated margins in the order top, bottom, left, right, header, footer. With
    // fewer than six parts nothing changes, e.g. "1.5,1.5,2,2,0.8" is ignored.
    const QStringList margins = fieldText(ds, QStringLiteral("fExcelPageSetup"))
                                    .split(QLatin1Char(','));
    if (margins.size() > 5) {
        double *targets[] = {&m_excelPageSetup.TopMargin,
                             &m_excelPageSetup.BottomMargin,
                             &m_excelPageSetup.LeftMargin,
                             &m_excelPageSetup.RightMargin,
                             &m_excelPageSetup.HeaderMargin,
                             &m_excelPageSetup.FooterMargin};
        for (int i = 0; i < 6; ++i) {
            const double value = margins.at(i).trimmed().toDouble(&ok);
            if (ok) // a part that is no number keeps its default
                *targets[i] = value;
        }
    }

    double zk = 0;
    try {
        if (Field *field = ds->FindField(QStringLiteral("fZK")))
            zk = field->AsFloat();
    } catch (const DataError &) {
    }
    // Rounded to two decimals through text. A discount that rounds to 0, including a missing fZK,
    // becomes 1: 0.9 stays 0.9, and 0.004 becomes 1.
    const double discount = QString::asprintf("%.2f", zk).toDouble();
    m_uniformDiscount = discount == 0 ? 1 : discount;
    m_noNegativeStock = fieldBool(ds, QStringLiteral("fIsFSCK"));
    m_dataRights = fieldBool(ds, QStringLiteral("fBoolean2"));
    m_gapFreeBillNo = fieldBool(ds, QStringLiteral("fBoolean3"));

    m_itemAttributes.clear();
    m_itemAttributeFields.clear();
    // Only attributes with a caption are kept, in order: captions in HP_SX1 and HP_SX3 give two
    // entries and the field text ",SX1,SX3".
    for (int n = 1; n <= 5; ++n) {
        const QString caption = fieldText(ds, QStringLiteral("HP_SX%1").arg(n));
        if (caption.isEmpty())
            continue;
        m_itemAttributes.append(
            {QStringLiteral("HP_SX%1").arg(n), QStringLiteral("SX%1").arg(n), caption});
        m_itemAttributeFields += QStringLiteral(",SX%1").arg(n);
    }
    ds->Close();
}

// --- rights and data permissions

QStringList TSystemFunctionRight::groupDepartments()
{
    // Holds the bmid of each of the user's groups, in the order read; blank ones are skipped and
    // repeats are kept.
    QStringList departments;
    DataSet *ds = m_data->Tmpf;
    if (m_data->OpenSQL(ds,
                        QStringLiteral("select bmid from AppUserGroup where id in ") + groupList(),
                        true)) {
        for (ds->First(); !ds->Eof(); ds->Next()) {
            const QString bmid = fieldText(ds, QStringLiteral("bmid")).trimmed();
            if (!bmid.isEmpty())
                departments.append(bmid);
        }
        ds->Close();
    }
    return departments;
}

QString TSystemFunctionRight::departmentList(const QString &column)
{
    // A group without a department adds nothing: under data permissions it
    // opens no department's data. When no group names a department, the list
    // holds a value no department has, so the statements stay valid and empty.
    QStringList parts;
    for (const QString &bmid : groupDepartments()) {
        // Each group's department brings itself and every department below it.
        const QString subtree = SubtreeValues(bmid, column, DepartmentTree);
        if (!subtree.isEmpty())
            parts.append(subtree);
    }
    // For the mc column the fallback is the quoted empty name '', so the text still forms a string
    // list.
    if (parts.isEmpty())
        return column.compare(QLatin1String("mc"), Qt::CaseInsensitive) == 0 ? QStringLiteral("''")
                                                                             : NoDepartment;
    return parts.join(QLatin1Char(','));
}

void TSystemFunctionRight::LoadRights(TData &data, const QString &treeTable)
{
    m_data = &data;
    resetDataPermissions();
    m_rightObjects.clear();
    m_rightNodeNames.clear();

    // SYS keeps the unrestricted statements and loads no right objects; HasRight answers true for
    // it anyway.
    if (!IsSys()) {
        const QString groups = groupList();
        // m_deptIDs is replaced for every non-SYS user. The warehouse, employee and department
        // statements are limited only when m_dataRights is on, and that flag comes from an earlier
        // LoadSettings.
        m_deptIDs = departmentList(QStringLiteral("id"));

        if (m_dataRights) {
            m_warehouseSQL = QStringLiteral(" select b.mc as bmmc,c.* from CK  C  left join BM B "
                                            "on c.bmid=b.id where BMID in (")
                             + m_deptIDs + QStringLiteral(") ");
            // The limited statement is wrapped as a derived table named C, so it can be used where
            // the plain " CK C " stood.
            m_warehouseSource = QStringLiteral(" (") + m_warehouseSQL + QStringLiteral(") C ");
            m_employeeNamesSQL = QStringLiteral(" select XM from YG where bmid in(") + m_deptIDs
                                 + QStringLiteral(") order by XM ");
            m_deptSQL = QStringLiteral(" SELECT A.MC  AS ParentName, C.* FROM BM C LEFT JOIN  BM  "
                                       "A ON C.ParentCode=A.ID where C.ID in (")
                        + m_deptIDs + QStringLiteral(") ");
            m_deptSource = QStringLiteral("(") + m_deptSQL + QStringLiteral(") C ");
        }

        DataSet *ds = data.Tmpl;
        // Object names and node names of the user's groups are kept side by side, at the same
        // index.
        if (data.OpenSQL(ds,
                         QStringLiteral(" select distinct a.ObjectName,b.FuncNodeName from "
                                        "Sys_GroupFuncRight a left join ")
                             + treeTable + QStringLiteral(" b on a.FuncNodeNo=b.FuncNodeNo")
                             + QStringLiteral(" where UserGroupNo in ") + groups,
                         true)) {
            for (ds->First(); !ds->Eof(); ds->Next()) {
                m_rightObjects.append(fieldText(ds, QStringLiteral("ObjectName")));
                m_rightNodeNames.append(fieldText(ds, QStringLiteral("FuncNodeName")));
            }
            ds->Close();
        }

        // Item types are limited for every non-SYS user, whether or not data rights are on: types
        // listed for one of the user's groups in Sys_GroupUnRight_HPLB are left out.
        m_itemTypeSQL = QStringLiteral(
                            " SELECT A.TypeName AS ParentName, C.* FROM Pub_ItemType  C LEFT JOIN "
                            "Pub_ItemType  A ON C.ParentCode=A.ItemType where C.ItemType not in "
                            "(select ItemType from Sys_GroupUnRight_HPLB where UserGroupNo in ")
                        + groups + QStringLiteral(")");
        m_itemTypeSource = QStringLiteral("(") + m_itemTypeSQL + QStringLiteral(") C ");
    }

    DataSet *ds = data.Tmpl;
    // Runs for every user after the warehouse source is set, so the default is the first warehouse
    // the user may see. With no warehouse it stays 0 from resetDataPermissions.
    if (data.OpenSQL(ds, QStringLiteral("select Top 1 ID from ") + m_warehouseSource, true)) {
        if (!ds->IsEmpty()) {
            ds->First();
            m_defaultWarehouseID = fieldText(ds, QStringLiteral("ID")).toInt();
        }
        ds->Close();
    }
}

QString TSystemFunctionRight::SubtreeValues(const QString &rootID,
                                            const QString &column,
                                            const QString &statement)
{
    struct Row
    {
        QString id, parent, value;
    };
    QVector<Row> rows;
    QHash<QString, QString> parentOf; // by lower-case ID
    // Without TData, or with a blank root, there is nothing to walk and the result is empty.
    if (!m_data || rootID.trimmed().isEmpty())
        return QString();
    DataSet *ds = m_data->Tmp;
    if (!m_data->OpenSQL(ds, statement, true))
        return QString();
    // Names (mc) are quoted for use in an SQL list; other columns are used as read.
    const bool quoted = column.compare(QLatin1String("mc"), Qt::CaseInsensitive) == 0;
    for (ds->First(); !ds->Eof(); ds->Next()) {
        Row row{fieldText(ds, QStringLiteral("ID")),
                fieldText(ds, QStringLiteral("ParentCode")),
                fieldText(ds, column)};
        if (quoted)
            row.value = QuotedSql(row.value);
        // IDs are keyed in lower case, so the walk matches them case-insensitively.
        parentOf.insert(row.id.toLower(), row.parent);
        rows.append(row);
    }
    ds->Close();

    const QString root = rootID.trimmed().toLower();
    // Walks up from a row's parent. It returns true on reaching the root, and false on a blank
    // parent, "0", an unknown id or an id seen before. With rows 1 (parent 0), 2 (parent 1), 3
    // (parent 2) and 4 (parent 0), root 1 collects 1, 2 and 3.
    auto below = [&](const Row &row) {
        QString current = row.parent.trimmed();
        QSet<QString> seen; // a ParentCode loop ends the walk: such rows are not below
        while (true) {
            const QString key = current.toLower();
            if (key == root)
                return true;
            if (key.isEmpty() || key == QLatin1String("0") || seen.contains(key)
                || !parentOf.contains(key))
                return false;
            seen.insert(key);
            current = parentOf.value(key).trimmed();
        }
    };
    QStringList values;
    // Values come in the order the rows were read, with the root included.
    for (const Row &row : rows)
        if (row.id.trimmed().toLower() == root || below(row))
            values.append(row.value);
    return values.join(QLatin1Char(','));
}

QString TSystemFunctionRight::GetDeptNames()
{
    // Computed once per load and only when asked. SYS, and a load without TData, keep the
    // unrestricted subquery " select mc from bm ".
    if (!m_deptNamesComputed && !IsSys() && m_data) {
        m_deptNames = departmentList(QStringLiteral("MC"));
        m_deptNamesComputed = true;
    }
    return m_deptNames;
}

bool TSystemFunctionRight::HasRight(const QString &objectName) const
{
    return IsSys() || m_rightObjects.contains(objectName, Qt::CaseInsensitive);
}

bool TSystemFunctionRight::MenuUsable(const QString &objectName) const
{
    // Only names recorded by RecordUsableMenus count. There is no SYS shortcut here, but for SYS
    // every recorded name passes HasRight.
    return m_usableMenus.contains(objectName, Qt::CaseInsensitive);
}

// --- menus

void TSystemFunctionRight::RecordUsableMenus(const QStringList &entryNames)
{
    // Cleared first, so a call after a new LoadRights keeps only the entries the current rights
    // allow.
    m_usableMenus.clear();
    for (const QString &name : entryNames)
        if (HasRight(name))
            appendOnce(m_usableMenus, name);
}

// --- bill windows

WindowRights TSystemFunctionRight::ParseFuncItems(const QString &funcItems)
{
    WindowRights rights;
    // Each right is a substring test over the whole text, e.g. "Insert,Delete,Auditing2" sets
    // CanInsert, CanDelete and CanAudit.
    rights.CanInsert = funcItems.contains(QLatin1String("Insert"));
    rights.CanDelete = funcItems.contains(QLatin1String("Delete"));
    rights.CanAudit = funcItems.contains(QLatin1String("Auditing"));
    rights.CanUnAudit = funcItems.contains(QLatin1String("UnAudit"));
    rights.CanPrint = funcItems.contains(QLatin1String("Print"));
    if (rights.CanAudit) {
        for (const QString &part : funcItems.split(QLatin1Char(','))) {
            const int at = part.indexOf(QLatin1String("Auditing"));
            if (at < 0)
                continue;
            // The plain audit item stands for the first level; AuditingN for level N.
            QString level = part.mid(at + 8).trimmed();
            if (level.isEmpty())
                level = QStringLiteral("1");
            appendOnce(rights.AllowedAuditLevels, level);
        }
    }
    return rights;
}

WindowRights TSystemFunctionRight::LoadWindowRights(const QString &objectName, DataSet *dataSet)
{
    // SYS gets every right and an empty level list; CheckAuditLevel lets SYS pass without
    // consulting the list.
    if (IsSys()) {
        m_window = WindowRights{true, true, true, true, true, {}};
        m_auditLevelAllowed = true;
        return m_window;
    }
    QString funcItems;
    if (!dataSet && m_data)
        dataSet = m_data->Tmpl;
    // Only the first row's FuncItems are used. A failed query or a missing row leaves the text
    // empty, so every right is false.
    if (dataSet && m_data
        && m_data->OpenSQL(dataSet,
                           QStringLiteral(
                               " select FuncItems from Sys_GroupFuncRight  where UserGroupNo in ")
                               + groupList() + QStringLiteral(" and ObjectName = '") + objectName
                               + QStringLiteral("'"),
                           true)) {
        if (!dataSet->IsEmpty()) {
            dataSet->First();
            funcItems = fieldText(dataSet, QStringLiteral("FuncItems"));
        }
        dataSet->Close();
    }
    // Levels are rebuilt every time, so a window without the audit item never
    // inherits the levels of the window shown before it.
    m_window = ParseFuncItems(funcItems);
    return m_window;
}

bool TSystemFunctionRight::CheckAuditLevel(int level)
{
    // The result overwrites CanAudit. If a window allows only level 1 and level 2 is checked,
    // CanAudit stays false until the next LoadWindowRights.
    const bool allowed = IsSys() || m_window.AllowedAuditLevels.contains(QString::number(level));
    m_auditLevelAllowed = allowed;
    m_window.CanAudit = allowed;
    return allowed;
}
