#pragma once

#include <QString>
#include <QStringList>
#include <QVector>

class DataSet;
class TData;

// Page margins of the bill worksheet, in centimetres.
struct TExcelPageSetup
{
    double TopMargin = 1.5;
    double BottomMargin = 1.5;
    double LeftMargin = 1.0;
    double RightMargin = 1.0;
    double HeaderMargin = 0.5;
    double FooterMargin = 0.5;
};

// An item attribute in use: key "HP_SX"n, field name "SX"n, its caption.
struct TItemAttribute
{
    QString Key;
    QString FieldName;
    QString Caption;
};

// The function items a user holds for one function (a bill window).
struct WindowRights
{
    bool CanInsert = false;
    bool CanDelete = false;
    bool CanAudit = false;
    bool CanUnAudit = false;
    bool CanPrint = false;
    QStringList AllowedAuditLevels; // "1" (the plain audit item), "2" … "10"
};

// The permission object: the logged-in user, the company settings read at
// login, the functions the user's groups were granted, the rights of the
// bill window shown last, and the statements that limit warehouse, department,
// employee and item-category lists to what the user may see.
//
// Rights go to user groups; a user holds the union of the functions of its
// groups. The built-in user SYS (in any case) holds every right. The model
// only says what is allowed; the shell applies it to its menus and tiles.
class TSystemFunctionRight
{
public:
    TSystemFunctionRight();

    // --- login
    void SetUser(const QString &id,
                 const QString &code,
                 const QString &name,
                 const QString &password,
                 const QString &groupIds);
    bool IsSys() const;
    QString UserID() const { return m_userID; }
    QString UserCode() const { return m_userCode; }
    QString UserName() const { return m_userName; }
    QString UserPassword() const { return m_userPassword; }
    QString UserGroups() const { return m_userGroups; } // "(1,3)"

    // The company settings from CompanyInfo; keeps the defaults when there is no row.
    void LoadSettings(TData &data);
    // Later look-ups (window rights, department names) go through this module.
    void SetDataModule(TData *data) { m_data = data; }

    QString CompanyName() const { return m_companyName; }
    QString CompanyTel() const { return m_companyTel; }
    QString CompanyAddress() const { return m_companyAddress; }
    int AuditLevelCount() const { return m_auditLevelCount; }
    double UniformDiscount() const { return m_uniformDiscount; }
    bool NoNegativeStock() const { return m_noNegativeStock; }
    bool DataRights() const { return m_dataRights; }
    bool GapFreeBillNo() const { return m_gapFreeBillNo; }
    const TExcelPageSetup &ExcelPageSetup() const { return m_excelPageSetup; }
    const QVector<TItemAttribute> &ItemAttributes() const { return m_itemAttributes; }
    QString ItemAttributeFields() const { return m_itemAttributeFields; } // ",SX1,SX3"

    // --- main window creation
    // The functions of the user's groups and the data-permission statements.
    void LoadRights(TData &data, const QString &treeTable = QStringLiteral("Sys_FuncTree_pos"));
    // Keeps, of the main menu's entries named, those the user may use (every
    // one for SYS), once each whatever their case; UsableMenus lists them.
    void RecordUsableMenus(const QStringList &entryNames);

    const QStringList &RightObjects() const { return m_rightObjects; }
    const QStringList &RightNodeNames() const { return m_rightNodeNames; }
    const QStringList &UsableMenus() const { return m_usableMenus; }
    bool HasRight(const QString &objectName) const;   // granted to one of the groups (SYS: always)
    bool MenuUsable(const QString &objectName) const; // in UsableMenus
    int DefaultWarehouseID() const { return m_defaultWarehouseID; }

    QString WarehouseSQL() const { return m_warehouseSQL; }
    QString WarehouseSource() const { return m_warehouseSource; }
    QString DeptSQL() const { return m_deptSQL; }
    QString DeptSource() const { return m_deptSource; }
    QString EmployeeNamesSQL() const { return m_employeeNamesSQL; }
    QString ItemTypeSQL() const { return m_itemTypeSQL; }
    QString ItemTypeSource() const { return m_itemTypeSource; }
    // Put after "in (": the IDs of the user's departments and those below them.
    QString DeptIDs() const { return m_deptIDs; }
    // The same departments' names, quoted; computed on first use.
    QString GetDeptNames();

    // The comma list of column for department rootID and every department
    // below it; statement returns ID, ParentCode and column. MC values come quoted.
    QString SubtreeValues(const QString &rootID, const QString &column, const QString &statement);

    // --- bill windows
    // The function items of objectName (for example mnuCgsh), read on dataSet
    // (the data module's Tmpl when none is given).
    WindowRights LoadWindowRights(const QString &objectName, DataSet *dataSet = nullptr);
    // Whether the user may audit at level; also stored in AuditLevelAllowed and CanAudit.
    bool CheckAuditLevel(int level);

    bool CanInsert() const { return m_window.CanInsert; }
    bool CanDelete() const { return m_window.CanDelete; }
    bool CanAudit() const { return m_window.CanAudit; }
    bool CanUnAudit() const { return m_window.CanUnAudit; }
    bool CanPrint() const { return m_window.CanPrint; }
    const QStringList &AllowedAuditLevels() const { return m_window.AllowedAuditLevels; }
    bool AuditLevelAllowed() const { return m_auditLevelAllowed; }
    const WindowRights &CurrentWindowRights() const { return m_window; }

    // The rights text of a function ("Insert,Auditing,Auditing2,Print") as flags and levels.
    static WindowRights ParseFuncItems(const QString &funcItems);

private:
    void resetDataPermissions();
    QString groupList() const;      // the user's groups, or a list no group matches
    QStringList groupDepartments(); // bmid of each of the user's groups, empty ones left out
    QString departmentList(const QString &column);

    TData *m_data = nullptr;

    QString m_userID, m_userCode, m_userName, m_userPassword, m_userGroups;

    QString m_companyName, m_companyTel, m_companyAddress;
    int m_auditLevelCount = 1;
    double m_uniformDiscount = 1;
    bool m_noNegativeStock = false;
    bool m_dataRights = false;
    bool m_gapFreeBillNo = false;
    TExcelPageSetup m_excelPageSetup;
    QVector<TItemAttribute> m_itemAttributes;
    QString m_itemAttributeFields;

    QStringList m_rightObjects, m_rightNodeNames, m_usableMenus;
    int m_defaultWarehouseID = 0;
    QString m_warehouseSQL, m_warehouseSource, m_deptSQL, m_deptSource, m_employeeNamesSQL;
    QString m_itemTypeSQL, m_itemTypeSource, m_deptIDs, m_deptNames;
    bool m_deptNamesComputed = false;

    WindowRights m_window;
    bool m_auditLevelAllowed = false;
};
