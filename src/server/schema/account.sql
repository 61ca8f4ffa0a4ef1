-- Tables of one account set (帐套).
--
-- Declared types tell the server the Jet type of every column:
--   VARCHAR(n) COLLATE ZH_NOCASE  text of at most n characters
--   LONGTEXT COLLATE ZH_NOCASE    memo
--   (ZH_NOCASE, the server's own collation: Chinese order as a Chinese user
--   reads it, pinyin for Chinese characters, letters without regard to case)
--   INTEGER / SMALLINT / TINYINT  long, small and byte integers
--   FLOAT                      double (quantities, prices, money)
--   DATETIME                   date-time, stored as a Jet day serial (days since 1899-12-30)
--   BIT NOT NULL DEFAULT 0     boolean, True stored as -1, False as 0; as in Jet,
--                              a Yes/No column is False unless set and never Null
--   BLOB                       binary (pictures, files)
-- Keys are chosen by the client (largest key + 1) unless a table says otherwise.
-- Columns shown in the windows but supplied by joins (names beginning with a
-- lower-case "a", client-calculated ones beginning with "c", joined names such
-- as bmmc, VIPName, LevelName) are not table columns.

------------------------------------------------------------------------------
-- System tables
------------------------------------------------------------------------------

-- Users of the account set; uCode "SYS" is the built-in administrator.
CREATE TABLE AppUser (
    ID        INTEGER NOT NULL PRIMARY KEY,
    uCode     VARCHAR(8) COLLATE ZH_NOCASE NOT NULL,
    uName     VARCHAR(20) COLLATE ZH_NOCASE,
    uPassword VARCHAR(8) COLLATE ZH_NOCASE,
    gID       VARCHAR(255) COLLATE ZH_NOCASE,   -- the user's groups as "(1,3)"
    gName     VARCHAR(255) COLLATE ZH_NOCASE    -- their names joined by ","
);
-- Login finds the user by code without regard to case, so a code may exist only once.
CREATE UNIQUE INDEX ux_AppUser_uCode ON AppUser(uCode);

-- User groups; rights are granted to groups, bmid is the group's department.
CREATE TABLE AppUserGroup (
    ID     INTEGER NOT NULL PRIMARY KEY,
    gName  VARCHAR(20) COLLATE ZH_NOCASE,
    gMemo  VARCHAR(200) COLLATE ZH_NOCASE,      -- department key kept as text
    bmid   INTEGER,
    F1     INTEGER,
    F2     INTEGER,
    F3     INTEGER,
    S1     VARCHAR(50) COLLATE ZH_NOCASE,
    S2     VARCHAR(50) COLLATE ZH_NOCASE,
    S3     VARCHAR(50) COLLATE ZH_NOCASE
);

-- Operation log (user, workstation, operation, date and time of day).
CREATE TABLE AppLog (
    uName VARCHAR(20) COLLATE ZH_NOCASE,
    cName VARCHAR(20) COLLATE ZH_NOCASE,
    CZ    VARCHAR(30) COLLATE ZH_NOCASE,
    RQ    DATETIME,
    SJ    VARCHAR(5) COLLATE ZH_NOCASE
);

-- The single row of company data and system settings, read at login.
CREATE TABLE CompanyInfo (
    fAccountID       INTEGER,
    fBeginDate       DATETIME,
    fCurrentDate     DATETIME,
    fEndDate         DATETIME,
    fNatureMoney     VARCHAR(50) COLLATE ZH_NOCASE,
    fDefaultPrice    INTEGER,
    fIsAutoAlarm     BIT NOT NULL DEFAULT 0,
    fIsAudit         BIT NOT NULL DEFAULT 0,
    fIsMultiMoney    BIT NOT NULL DEFAULT 0,
    fversion         VARCHAR(50) COLLATE ZH_NOCASE,
    fWhich           VARCHAR(50) COLLATE ZH_NOCASE,   -- postal code
    fCompanyName     VARCHAR(50) COLLATE ZH_NOCASE,
    fEnglishName     VARCHAR(100) COLLATE ZH_NOCASE,
    fCompanyType     VARCHAR(50) COLLATE ZH_NOCASE,
    fAddress         VARCHAR(200) COLLATE ZH_NOCASE,
    fTel             VARCHAR(200) COLLATE ZH_NOCASE,
    fPostCode        VARCHAR(50) COLLATE ZH_NOCASE,   -- fax number
    fLawMan          VARCHAR(50) COLLATE ZH_NOCASE,   -- contact person
    fTaxAccout       VARCHAR(50) COLLATE ZH_NOCASE,
    fBank            VARCHAR(50) COLLATE ZH_NOCASE,
    fBankAccount     VARCHAR(50) COLLATE ZH_NOCASE,
    fHomePage        VARCHAR(200) COLLATE ZH_NOCASE,
    fTaxAddRate      FLOAT,                        -- rate with 2 decimals
    fTaxRate         FLOAT,                        -- rate with 2 decimals
    fStatus          INTEGER,
    fAuditNum        INTEGER,                      -- number of audit levels, 1 to 10
    fExportModalFile VARCHAR(255) COLLATE ZH_NOCASE,
    fExportModalRow  INTEGER,
    fIsOrderKC       BIT NOT NULL DEFAULT 0,
    fExcelPageSetup  VARCHAR(255) COLLATE ZH_NOCASE,  -- six page margins joined by ","
    fZK              FLOAT,                        -- uniform discount factor
    fIsFSCK          BIT NOT NULL DEFAULT 0,       -- stock issues may not make stock negative
    fBoolean1        BIT NOT NULL DEFAULT 0,
    fBoolean2        BIT NOT NULL DEFAULT 0,       -- data permissions on
    fBoolean3        BIT NOT NULL DEFAULT 0,       -- gap-free bill numbers
    fBoolean4        BIT NOT NULL DEFAULT 0,
    fBoolean5        BIT NOT NULL DEFAULT 0,
    fBoolean6        BIT NOT NULL DEFAULT 0,
    fBoolean7        BIT NOT NULL DEFAULT 0,
    fBoolean8        BIT NOT NULL DEFAULT 0,
    fBoolean9        BIT NOT NULL DEFAULT 0,
    fBoolean10       BIT NOT NULL DEFAULT 0,
    fS1              VARCHAR(50) COLLATE ZH_NOCASE,
    fS2              VARCHAR(50) COLLATE ZH_NOCASE,
    fS3              VARCHAR(50) COLLATE ZH_NOCASE,
    fS4              VARCHAR(50) COLLATE ZH_NOCASE,
    fS5              VARCHAR(50) COLLATE ZH_NOCASE,
    fFloat1          FLOAT,
    fFloat2          FLOAT,
    fFloat3          FLOAT,
    fFloat4          FLOAT,
    fFloat5          FLOAT,
    HP_SX1           VARCHAR(20) COLLATE ZH_NOCASE,   -- captions of the item attributes SX1..SX5
    HP_SX2           VARCHAR(20) COLLATE ZH_NOCASE,
    HP_SX3           VARCHAR(20) COLLATE ZH_NOCASE,
    HP_SX4           VARCHAR(20) COLLATE ZH_NOCASE,
    HP_SX5           VARCHAR(20) COLLATE ZH_NOCASE,
    fEmail           VARCHAR(200) COLLATE ZH_NOCASE
);

-- Column layout of the grids of a window (visible columns, captions, widths, print flags).
CREATE TABLE TableColumns (
    ID           INTEGER PRIMARY KEY AUTOINCREMENT,
    XH           INTEGER,                           -- position, 1-based
    TableName    VARCHAR(255) COLLATE ZH_NOCASE,       -- the window's object name
    IsShow       BIT NOT NULL DEFAULT 0,
    PrintIsShow  BIT NOT NULL DEFAULT 0,
    FieldName    VARCHAR(50) COLLATE ZH_NOCASE,
    FieldCaption VARCHAR(255) COLLATE ZH_NOCASE,
    Width        INTEGER,
    S1           VARCHAR(255) COLLATE ZH_NOCASE,
    S2           VARCHAR(255) COLLATE ZH_NOCASE,
    F1           FLOAT,
    F2           FLOAT,
    Zt1          VARCHAR(255) COLLATE ZH_NOCASE,
    Zt2          VARCHAR(255) COLLATE ZH_NOCASE
);
CREATE INDEX ix_TableColumns_TableName ON TableColumns(TableName, XH);

-- Registered spreadsheet print templates, by bill name.
CREATE TABLE Pub_PrintModal (
    ID             INTEGER NOT NULL PRIMARY KEY,
    SystemName     VARCHAR(255) COLLATE ZH_NOCASE,
    ObjectName     VARCHAR(50) COLLATE ZH_NOCASE,      -- caption of the bill window
    FileName       VARCHAR(255) COLLATE ZH_NOCASE,
    FileStream     BLOB,
    MasterBegin    INTEGER,
    S1             VARCHAR(50) COLLATE ZH_NOCASE,
    S2             VARCHAR(50) COLLATE ZH_NOCASE,
    S3             VARCHAR(255) COLLATE ZH_NOCASE,
    F1             FLOAT,
    F2             FLOAT,
    F3             FLOAT,
    DetailRowBegin INTEGER,
    DetailColBegin INTEGER,
    RooterRowBegin INTEGER
);
CREATE INDEX ix_Pub_PrintModal_ObjectName ON Pub_PrintModal(ObjectName);

-- Mapping of workbook headings to table fields for the spreadsheet import.
CREATE TABLE ExportCompTable (
    Code       VARCHAR(50) COLLATE ZH_NOCASE,          -- field name in the imported table
    Name       VARCHAR(50) COLLATE ZH_NOCASE,          -- display name matched against the headings
    DataType   VARCHAR(10) COLLATE ZH_NOCASE,          -- "S" text, "F" number
    Type       VARCHAR(50) COLLATE ZH_NOCASE,          -- imported table
    VXSystem   VARCHAR(50) COLLATE ZH_NOCASE,          -- mapping system name
    OrderIndex INTEGER
);
CREATE INDEX ix_ExportCompTable_Type ON ExportCompTable(Type, VXSystem, OrderIndex);

------------------------------------------------------------------------------
-- Rights
------------------------------------------------------------------------------

-- Function tree: one node per menu entry or navigation tile (ObjectName), folders have no ObjectName.
CREATE TABLE Sys_FuncTree_pos (
    FuncNodeNo   VARCHAR(20) COLLATE ZH_NOCASE NOT NULL PRIMARY KEY,  -- node code, ordered as text
    FuncNodeName VARCHAR(50) COLLATE ZH_NOCASE,
    PrevNodeNo   VARCHAR(20) COLLATE ZH_NOCASE,        -- parent's FuncNodeNo, empty for top nodes
    ObjectType   VARCHAR(20) COLLATE ZH_NOCASE,        -- selects the function items ("Bill")
    ObjectName   VARCHAR(50) COLLATE ZH_NOCASE         -- component name such as mnuCgsh
);
CREATE INDEX ix_Sys_FuncTree_pos_ObjectName ON Sys_FuncTree_pos(ObjectName);

-- Function items per object type (Insert, Delete, Auditing, Auditing2.., UnAudit, Print).
CREATE TABLE Sys_FuncItem (
    ObjectType   VARCHAR(20) COLLATE ZH_NOCASE NOT NULL,
    IndexNo      VARCHAR(10) COLLATE ZH_NOCASE,        -- order; "04"+k for the extra audit levels
    FuncItemNo   VARCHAR(20) COLLATE ZH_NOCASE NOT NULL,
    FuncItemName VARCHAR(50) COLLATE ZH_NOCASE,
    PrevItemNo   VARCHAR(20) COLLATE ZH_NOCASE,
    FuncItemDesc VARCHAR(100) COLLATE ZH_NOCASE,
    UNIQUE (ObjectType, FuncItemNo)
);

-- Functions granted to a group; rows are inserted positionally, so the column order is fixed.
CREATE TABLE Sys_GroupFuncRight (
    CompanyCode VARCHAR(20) COLLATE ZH_NOCASE,         -- always "VX"
    UserGroupNo INTEGER,                            -- AppUserGroup.ID
    FuncNodeNo  VARCHAR(20) COLLATE ZH_NOCASE,
    ObjectName  VARCHAR(50) COLLATE ZH_NOCASE,
    FuncItems   VARCHAR(255) COLLATE ZH_NOCASE,        -- granted FuncItemNo values joined by ","
    GrantDate   DATETIME,                           -- date of granting
    UNIQUE (CompanyCode, UserGroupNo, FuncNodeNo)
);
CREATE INDEX ix_Sys_GroupFuncRight_Object ON Sys_GroupFuncRight(UserGroupNo, ObjectName);

-- Item categories a group must not see.
CREATE TABLE Sys_GroupUnRight_HPLB (
    UserGroupNo INTEGER,
    ItemType    INTEGER                             -- Pub_ItemType.ItemType
);
CREATE INDEX ix_Sys_GroupUnRight_HPLB_Group ON Sys_GroupUnRight_HPLB(UserGroupNo);

------------------------------------------------------------------------------
-- Counters and the stock ledger
------------------------------------------------------------------------------

-- Bill-number counters: one row per bill prefix and month (e.g. CS202403).
CREATE TABLE MaxBillNo (
    TableName VARCHAR(20) COLLATE ZH_NOCASE NOT NULL PRIMARY KEY,
    MaxNo     INTEGER
);

-- Stock ledger: one row per posted bill line and direction; all stock is summed from it.
CREATE TABLE Inv_ItemList (
    ID         INTEGER PRIMARY KEY AUTOINCREMENT,   -- insertion order, never written by the client
    RQ         DATETIME,
    BillType   VARCHAR(20) COLLATE ZH_NOCASE,          -- posting code (CS, XS, KCPD, CKDB, HPZZ ...)
    Flag       INTEGER,                             -- +1 into stock, -1 out of stock
    DJBH       VARCHAR(12) COLLATE ZH_NOCASE,
    HPID       INTEGER,
    HH         INTEGER,
    NZK        FLOAT,
    NSL        FLOAT,
    SL         FLOAT,
    DJ         FLOAT,
    CBDJ       FLOAT,
    JE         FLOAT,
    CustVendID INTEGER,
    CKID       INTEGER,
    F1         INTEGER,
    YGID       INTEGER,
    RefSL      FLOAT DEFAULT 0                      -- quantity of this receipt lot already consumed
);
CREATE INDEX ix_Inv_ItemList_Item ON Inv_ItemList(HPID, CKID, RQ);
CREATE INDEX ix_Inv_ItemList_DJBH ON Inv_ItemList(DJBH, HH);

------------------------------------------------------------------------------
-- Master data
------------------------------------------------------------------------------

-- Areas, a tree by ParentCode; area 1 is the root.
CREATE TABLE DQ (
    ID         INTEGER NOT NULL PRIMARY KEY,
    ParentCode INTEGER,
    MC         VARCHAR(12) COLLATE ZH_NOCASE,
    ZT         BIT NOT NULL DEFAULT 0,
    S1         VARCHAR(50) COLLATE ZH_NOCASE,
    S2         VARCHAR(50) COLLATE ZH_NOCASE,
    F1         FLOAT,
    F2         FLOAT,
    ParentName VARCHAR(12) COLLATE ZH_NOCASE           -- parent's name for the tree; not written by the client
);

-- Customers; customer 1 is the walk-in customer 散客.
CREATE TABLE KH (
    ID         INTEGER NOT NULL PRIMARY KEY,
    BH         VARCHAR(12) COLLATE ZH_NOCASE,
    MC         VARCHAR(20) COLLATE ZH_NOCASE,
    QC         VARCHAR(40) COLLATE ZH_NOCASE,
    DQID       INTEGER,
    LXR        VARCHAR(16) COLLATE ZH_NOCASE,
    DH         VARCHAR(20) COLLATE ZH_NOCASE,
    CZ         VARCHAR(20) COLLATE ZH_NOCASE,
    DZ         VARCHAR(40) COLLATE ZH_NOCASE,
    YB         VARCHAR(6) COLLATE ZH_NOCASE,
    WZ         VARCHAR(40) COLLATE ZH_NOCASE,
    DY         VARCHAR(40) COLLATE ZH_NOCASE,
    KHYH       VARCHAR(30) COLLATE ZH_NOCASE,
    YHZH       VARCHAR(20) COLLATE ZH_NOCASE,
    NSH        VARCHAR(20) COLLATE ZH_NOCASE,
    QCJE       FLOAT,                               -- opening receivable
    YXJE       FLOAT,                               -- advance received
    QMJE       FLOAT,                               -- current receivable, kept by the server
    XYED       FLOAT,                               -- credit limit
    ZT         BIT NOT NULL DEFAULT 0,              -- not in use
    ITMP       INTEGER,                             -- change counter
    BZ         VARCHAR(255) COLLATE ZH_NOCASE,
    Laiy       VARCHAR(50) COLLATE ZH_NOCASE,
    Zhuangt    VARCHAR(50) COLLATE ZH_NOCASE,
    Xingy      VARCHAR(50) COLLATE ZH_NOCASE,
    TypeID     INTEGER,
    LevelID    INTEGER,                             -- VIPLevel.ID (discount level)
    PriceLevel VARCHAR(20) COLLATE ZH_NOCASE,          -- 批发价, 会员价, VIP价 or 零售价
    dengji     VARCHAR(50) COLLATE ZH_NOCASE,
    ZJM        VARCHAR(20) COLLATE ZH_NOCASE
);
CREATE INDEX ix_KH_BH ON KH(BH);
CREATE INDEX ix_KH_DQID ON KH(DQID);

-- Suppliers (S1..F2 are read by the supplier pickers; S1 holds a mnemonic there).
CREATE TABLE GYS (
    ID    INTEGER NOT NULL PRIMARY KEY,
    BH    VARCHAR(12) COLLATE ZH_NOCASE,
    MC    VARCHAR(20) COLLATE ZH_NOCASE,
    QC    VARCHAR(40) COLLATE ZH_NOCASE,
    LXR   VARCHAR(16) COLLATE ZH_NOCASE,
    DH    VARCHAR(20) COLLATE ZH_NOCASE,
    CZ    VARCHAR(20) COLLATE ZH_NOCASE,
    DZ    VARCHAR(40) COLLATE ZH_NOCASE,
    YB    VARCHAR(6) COLLATE ZH_NOCASE,
    WZ    VARCHAR(40) COLLATE ZH_NOCASE,
    DY    VARCHAR(40) COLLATE ZH_NOCASE,
    KHYH  VARCHAR(30) COLLATE ZH_NOCASE,
    YHZH  VARCHAR(20) COLLATE ZH_NOCASE,
    NSH   VARCHAR(20) COLLATE ZH_NOCASE,
    QCJE  FLOAT,                                    -- opening payable
    YXJE  FLOAT,                                    -- advance paid
    QMJE  FLOAT,                                    -- current payable, kept by the server
    ZT    BIT NOT NULL DEFAULT 0,
    BZ    VARCHAR(50) COLLATE ZH_NOCASE,
    ITMP  INTEGER,
    DQID  INTEGER,
    ZJM   VARCHAR(20) COLLATE ZH_NOCASE,
    S1    VARCHAR(50) COLLATE ZH_NOCASE,
    S2    VARCHAR(50) COLLATE ZH_NOCASE,
    F1    FLOAT,
    F2    FLOAT
);
CREATE INDEX ix_GYS_BH ON GYS(BH);
CREATE INDEX ix_GYS_DQID ON GYS(DQID);

-- Cash and bank accounts with their balances.
CREATE TABLE ZH (
    ID   INTEGER NOT NULL PRIMARY KEY,
    MC   VARCHAR(20) COLLATE ZH_NOCASE,
    YHL  BIT NOT NULL DEFAULT 0,                    -- True bank account, False cash
    KHYH VARCHAR(40) COLLATE ZH_NOCASE,
    YHZH VARCHAR(20) COLLATE ZH_NOCASE,
    QCJE FLOAT,                                     -- opening balance
    QMJE FLOAT,                                     -- current balance, kept by the server
    ITMP INTEGER
);

-- Settlement methods, each with a default account.
CREATE TABLE SFKFS (
    ID   INTEGER NOT NULL PRIMARY KEY,
    MC   VARCHAR(16) COLLATE ZH_NOCASE,
    ZHID INTEGER                                    -- ZH.ID, 0 or empty for none
);

-- Categories of other income (SRL True) and expenses (SRL False).
CREATE TABLE SRZCLB (
    ID  INTEGER NOT NULL PRIMARY KEY,
    BH  VARCHAR(6) COLLATE ZH_NOCASE,
    MC  VARCHAR(20) COLLATE ZH_NOCASE,
    SRL BIT NOT NULL DEFAULT 0,
    BZ  VARCHAR(32) COLLATE ZH_NOCASE
);
CREATE INDEX ix_SRZCLB_BH ON SRZCLB(BH);

-- Bank deposit and drawing vouchers (transfers between accounts).
CREATE TABLE YHCKQK (
    ID     INTEGER NOT NULL PRIMARY KEY,
    RQ     DATETIME,
    JSR    VARCHAR(8) COLLATE ZH_NOCASE,
    ZCZHID SMALLINT,                                -- paying account
    ZRZHID SMALLINT,                                -- receiving account
    PH     VARCHAR(20) COLLATE ZH_NOCASE,              -- voucher number (width chosen: 20)
    JE     FLOAT,
    BZ     VARCHAR(40) COLLATE ZH_NOCASE,
    CZY    VARCHAR(8) COLLATE ZH_NOCASE
);

-- Item classes (older category table, read when an item's HPLBID changes).
CREATE TABLE HPLB (
    ID INTEGER NOT NULL PRIMARY KEY,
    MC VARCHAR(16) COLLATE ZH_NOCASE,
    BZ VARCHAR(30) COLLATE ZH_NOCASE
);

-- Stock types of items; LB 1 库存商品, 2 服务/劳务, 3 其它收入, 4 其它支出, 5 折扣.
CREATE TABLE Hphsff (
    ID INTEGER NOT NULL PRIMARY KEY,
    MC VARCHAR(20) COLLATE ZH_NOCASE,
    LB INTEGER
);

-- Costing methods of items: 1 moving average, 2 first in first out (MC width chosen: 50).
CREATE TABLE HPHSFS (
    ID INTEGER NOT NULL PRIMARY KEY,
    MC VARCHAR(50) COLLATE ZH_NOCASE
);

-- Warehouses, each belonging to a department.
CREATE TABLE CK (
    ID   INTEGER NOT NULL PRIMARY KEY,
    MC   VARCHAR(16) COLLATE ZH_NOCASE,
    XH   INTEGER,
    WZ   VARCHAR(40) COLLATE ZH_NOCASE,
    BZ   VARCHAR(40) COLLATE ZH_NOCASE,
    S1   VARCHAR(50) COLLATE ZH_NOCASE,
    S2   VARCHAR(50) COLLATE ZH_NOCASE,
    F1   FLOAT,
    F2   FLOAT,
    BMID INTEGER
);
CREATE INDEX ix_CK_BMID ON CK(BMID);

-- Departments, a tree by ParentCode; department 1 is the root.
CREATE TABLE BM (
    ID         INTEGER NOT NULL PRIMARY KEY,
    MC         VARCHAR(50) COLLATE ZH_NOCASE,
    ParentCode INTEGER,
    ZT         BIT NOT NULL DEFAULT 0,
    S1         VARCHAR(50) COLLATE ZH_NOCASE,
    S2         VARCHAR(50) COLLATE ZH_NOCASE,
    ParentName VARCHAR(16) COLLATE ZH_NOCASE,          -- parent's name, written by the department tree
    JE         FLOAT,
    F1         FLOAT,
    F2         FLOAT,
    ZJM        VARCHAR(20) COLLATE ZH_NOCASE
);

-- Employee classes.
CREATE TABLE YGLB (
    ID INTEGER NOT NULL PRIMARY KEY,
    MC VARCHAR(32) COLLATE ZH_NOCASE
);

-- Types of other stock changes: RKL True inbound, THBZ True must be returned.
CREATE TABLE QTKCBDLX (
    ID   INTEGER NOT NULL PRIMARY KEY,
    MC   VARCHAR(20) COLLATE ZH_NOCASE,
    RKL  BIT NOT NULL DEFAULT 0,
    THBZ BIT NOT NULL DEFAULT 0
);

-- Items (goods and services).
CREATE TABLE HP (
    ID         INTEGER NOT NULL PRIMARY KEY,
    BH         VARCHAR(20) COLLATE ZH_NOCASE,
    BARCODE    VARCHAR(20) COLLATE ZH_NOCASE,
    HPLBID     INTEGER,                             -- Pub_ItemType.ItemType
    PM         VARCHAR(40) COLLATE ZH_NOCASE,
    GG         VARCHAR(50) COLLATE ZH_NOCASE,
    DW         VARCHAR(4) COLLATE ZH_NOCASE,
    HPSXID     INTEGER,
    HPHSFFID   INTEGER,                             -- Hphsff.ID, stock type
    HPHSFSID   SMALLINT,                            -- HPHSFS.ID, costing method
    JJ         FLOAT,                               -- purchase price
    JJJ        FLOAT,                               -- wholesale price
    JQJ        FLOAT,                               -- retail price
    JHY        FLOAT,                               -- member price
    JVIP       FLOAT,                               -- VIP price
    SX         FLOAT,                               -- minimum stock
    XX         FLOAT,                               -- maximum stock
    InSL       FLOAT,                               -- opening quantity (item import)
    CKID       INTEGER,                             -- warehouse of the opening quantity
    ZT         BIT NOT NULL DEFAULT 0,
    IsMaterial BIT NOT NULL DEFAULT 0,
    IsProduct  BIT NOT NULL DEFAULT 0,
    BZ         VARCHAR(255) COLLATE ZH_NOCASE,
    ZJM        VARCHAR(20) COLLATE ZH_NOCASE,
    SX1        VARCHAR(50) COLLATE ZH_NOCASE,
    SX2        VARCHAR(50) COLLATE ZH_NOCASE,
    SX3        VARCHAR(50) COLLATE ZH_NOCASE,
    SX4        FLOAT,
    SX5        FLOAT
);
CREATE INDEX ix_HP_BH ON HP(BH);
CREATE INDEX ix_HP_BARCODE ON HP(BARCODE);
CREATE INDEX ix_HP_HPLBID ON HP(HPLBID);

-- Item pictures, at most one per item (YGID is the item's ID).
CREATE TABLE hp_pict (
    ID   INTEGER NOT NULL PRIMARY KEY,
    YGID INTEGER,
    Ext  VARCHAR(10) COLLATE ZH_NOCASE,                -- file extension with its dot (width chosen: 10)
    pict BLOB,
    V1   VARCHAR(50) COLLATE ZH_NOCASE,                -- V1..V4 spare (width chosen: 50)
    V2   VARCHAR(50) COLLATE ZH_NOCASE,
    V3   VARCHAR(50) COLLATE ZH_NOCASE,
    V4   VARCHAR(50) COLLATE ZH_NOCASE
);
CREATE INDEX ix_hp_pict_YGID ON hp_pict(YGID);

-- Item categories, a tree by ParentCode (0 or empty for top level).
CREATE TABLE Pub_ItemType (
    ItemType   INTEGER NOT NULL PRIMARY KEY,
    TypeCode   VARCHAR(50) COLLATE ZH_NOCASE,
    TypeName   VARCHAR(50) COLLATE ZH_NOCASE,
    ParentCode INTEGER,
    ZT         BIT NOT NULL DEFAULT 0,
    S1         VARCHAR(50) COLLATE ZH_NOCASE,
    S2         VARCHAR(50) COLLATE ZH_NOCASE,
    F1         FLOAT,
    F2         FLOAT
);
CREATE INDEX ix_Pub_ItemType_ParentCode ON Pub_ItemType(ParentCode);

-- Dictionary of enumerated values: groups, lists (level 2) and their values (level 3).
CREATE TABLE Pub_Project (
    ItemType   INTEGER NOT NULL PRIMARY KEY,
    TypeName   VARCHAR(50) COLLATE ZH_NOCASE,          -- unique across the whole table
    ParentCode INTEGER,
    ParentName VARCHAR(50) COLLATE ZH_NOCASE,
    ZT         BIT NOT NULL DEFAULT 0,
    S1         VARCHAR(50) COLLATE ZH_NOCASE,
    S2         VARCHAR(50) COLLATE ZH_NOCASE,
    F1         FLOAT,
    F2         FLOAT
);
CREATE UNIQUE INDEX ux_Pub_Project_TypeName ON Pub_Project(TypeName);
CREATE INDEX ix_Pub_Project_ParentCode ON Pub_Project(ParentCode);

-- Second dictionary of the personnel editors: lists by code Pid (9991 item types ...).
CREATE TABLE zc_Project (
    ID   INTEGER NOT NULL PRIMARY KEY,
    Pid  INTEGER,
    Name VARCHAR(50) COLLATE ZH_NOCASE                 -- width chosen: 50
);
CREATE INDEX ix_zc_Project_Pid ON zc_Project(Pid);

------------------------------------------------------------------------------
-- Personnel
------------------------------------------------------------------------------

-- Employees by department (chosen widths: names and dictionary values 50, codes 20, address 100, remarks 255).
CREATE TABLE YG (
    ID        INTEGER NOT NULL PRIMARY KEY,
    BH        VARCHAR(20) COLLATE ZH_NOCASE,
    XM        VARCHAR(50) COLLATE ZH_NOCASE,           -- name
    ZJM       VARCHAR(20) COLLATE ZH_NOCASE,
    XB        VARCHAR(10) COLLATE ZH_NOCASE,           -- 男 or 女
    BMID      INTEGER,                              -- BM.ID
    YGLBID    INTEGER,                              -- YGLB.ID
    JSFF      INTEGER,                              -- pay method: 1 月薪, 2 计件
    MZ        VARCHAR(50) COLLATE ZH_NOCASE,           -- nationality
    XL        VARCHAR(50) COLLATE ZH_NOCASE,           -- education
    ZW        VARCHAR(50) COLLATE ZH_NOCASE,           -- post
    JSZC      VARCHAR(50) COLLATE ZH_NOCASE,           -- technical title
    ZUANYE    VARCHAR(50) COLLATE ZH_NOCASE,           -- field of study
    XLLB      VARCHAR(50) COLLATE ZH_NOCASE,           -- kind of education
    CSRQ      DATETIME,                             -- date of birth
    BYRQ      DATETIME,                             -- graduation date
    PYXS      VARCHAR(20) COLLATE ZH_NOCASE,           -- landline number
    XUEXIAO   VARCHAR(50) COLLATE ZH_NOCASE,           -- school
    ZZMM      VARCHAR(50) COLLATE ZH_NOCASE,           -- political status
    LXDH      VARCHAR(20) COLLATE ZH_NOCASE,           -- telephone
    JG        VARCHAR(50) COLLATE ZH_NOCASE,           -- native place
    LAIYUAN   VARCHAR(50) COLLATE ZH_NOCASE,           -- recruitment source
    MOVEPHONE VARCHAR(20) COLLATE ZH_NOCASE,           -- mobile
    ZZ        VARCHAR(100) COLLATE ZH_NOCASE,          -- address
    SFZCODE   VARCHAR(20) COLLATE ZH_NOCASE,           -- identity card number
    GJJ       VARCHAR(20) COLLATE ZH_NOCASE,           -- short mobile number
    YBH       VARCHAR(20) COLLATE ZH_NOCASE,           -- medical insurance number
    SBH       VARCHAR(20) COLLATE ZH_NOCASE,           -- social insurance number
    S2        VARCHAR(50) COLLATE ZH_NOCASE,           -- e-mail
    DAH       VARCHAR(20) COLLATE ZH_NOCASE,           -- personnel file number
    GZKH      VARCHAR(30) COLLATE ZH_NOCASE,           -- salary card number
    JBGZ      FLOAT,                                -- basic salary
    RZRQ      DATETIME,                             -- date of entry
    ZZRQ      DATETIME,                             -- date made permanent
    QDRQ      DATETIME,                             -- contract signed
    HTDQSJ    DATETIME,                             -- contract end
    DWGL      FLOAT,                                -- years in this company
    GL        FLOAT,                                -- years of work
    LZRQ      DATETIME,                             -- leaving date
    LZLX      VARCHAR(20) COLLATE ZH_NOCASE,           -- 辞职, 辞退 or 退休
    LZYY      VARCHAR(255) COLLATE ZH_NOCASE,          -- reason of leaving
    GRJL      LONGTEXT COLLATE ZH_NOCASE,              -- curriculum vitae
    BZ        VARCHAR(255) COLLATE ZH_NOCASE,
    YWYBZ     BIT NOT NULL DEFAULT 0,               -- is a salesman
    LZ        BIT NOT NULL DEFAULT 0,               -- has left
    HF        BIT NOT NULL DEFAULT 0,               -- insured
    CB        BIT NOT NULL DEFAULT 0                -- married
);
CREATE INDEX ix_YG_BH ON YG(BH);
CREATE INDEX ix_YG_BMID ON YG(BMID);

-- Employee pictures (YGID is the employee's ID).
CREATE TABLE yg_pict (
    ID   INTEGER NOT NULL PRIMARY KEY,
    YGID INTEGER,
    Ext  VARCHAR(10) COLLATE ZH_NOCASE,
    pict BLOB,
    V1   VARCHAR(50) COLLATE ZH_NOCASE,
    V2   VARCHAR(50) COLLATE ZH_NOCASE,
    V3   VARCHAR(50) COLLATE ZH_NOCASE,
    V4   VARCHAR(50) COLLATE ZH_NOCASE
);
CREATE INDEX ix_yg_pict_YGID ON yg_pict(YGID);

------------------------------------------------------------------------------
-- Bills: header tables end in "ZB", their lines are in the table of the same
-- stem (line ZBID = header ID). A header's ID is derived from its bill number.
------------------------------------------------------------------------------

-- Purchase receipt headers (prefix CS).
CREATE TABLE CGSHZB (
    ID           INTEGER NOT NULL PRIMARY KEY,
    DJBH         VARCHAR(12) COLLATE ZH_NOCASE,
    RQ           DATETIME,
    JE           FLOAT,
    BZ           VARCHAR(40) COLLATE ZH_NOCASE,
    CZY          VARCHAR(8) COLLATE ZH_NOCASE,
    uFlag        INTEGER,
    S1           VARCHAR(50) COLLATE ZH_NOCASE,
    S2           VARCHAR(50) COLLATE ZH_NOCASE,
    F1           FLOAT,
    F2           FLOAT,
    JSR          VARCHAR(20) COLLATE ZH_NOCASE,
    BillType     VARCHAR(20) COLLATE ZH_NOCASE,
    SrcBillNo    VARCHAR(20) COLLATE ZH_NOCASE,
    ManualBillNo VARCHAR(20) COLLATE ZH_NOCASE,
    YGID         INTEGER,
    AuditName    VARCHAR(20) COLLATE ZH_NOCASE,
    GYSID        INTEGER,
    CKID         INTEGER,
    FPLX         INTEGER,                           -- 1 收据, 2 普通发票, 3 增值税发票
    SFKFSID      SMALLINT,
    ZHID         SMALLINT,
    PH           VARCHAR(20) COLLATE ZH_NOCASE,
    FKQX         INTEGER,
    CGLX         INTEGER,                           -- 1 现款, 2 挂帐
    XFJE         FLOAT,                             -- paid at once
    YFJE         FLOAT,
    YWY          VARCHAR(8) COLLATE ZH_NOCASE,
    ZK           FLOAT,
    SHDH         VARCHAR(50) COLLATE ZH_NOCASE,
    QGDH         VARCHAR(50) COLLATE ZH_NOCASE,
    ZKJE         FLOAT,
    JSFS         VARCHAR(50) COLLATE ZH_NOCASE,
    NZK          FLOAT
);
CREATE UNIQUE INDEX ux_CGSHZB_DJBH ON CGSHZB(DJBH);
CREATE INDEX ix_CGSHZB_GYSID ON CGSHZB(GYSID);

-- Purchase receipt lines.
CREATE TABLE CGSH (
    RECID    VARCHAR(25) COLLATE ZH_NOCASE,
    ZBID     INTEGER,
    HH       INTEGER,
    RQ       DATETIME,
    S1       VARCHAR(50) COLLATE ZH_NOCASE,
    S2       VARCHAR(50) COLLATE ZH_NOCASE,
    F1       FLOAT,
    F2       FLOAT,
    refSL    INTEGER,
    SRCNO    VARCHAR(20) COLLATE ZH_NOCASE,
    SRCSEQ   INTEGER,
    DJBH     VARCHAR(14) COLLATE ZH_NOCASE,
    SX1      VARCHAR(50) COLLATE ZH_NOCASE,
    SX2      VARCHAR(50) COLLATE ZH_NOCASE,
    SX3      VARCHAR(50) COLLATE ZH_NOCASE,
    SX4      FLOAT,
    SX5      FLOAT,
    CKID     INTEGER,
    HPID     INTEGER,
    SL       FLOAT,
    DJ       FLOAT,
    NSL      FLOAT,                             -- tax rate in percent
    NZK      FLOAT,                             -- discount factor
    DDID     INTEGER,
    SHDH     VARCHAR(50) COLLATE ZH_NOCASE,
    QGDH     VARCHAR(50) COLLATE ZH_NOCASE,
    BZ       VARCHAR(50) COLLATE ZH_NOCASE
);
CREATE INDEX ix_CGSH_ZBID ON CGSH(ZBID, HH);
CREATE INDEX ix_CGSH_HPID ON CGSH(HPID);

-- Purchase return headers (prefix CT).
CREATE TABLE CGTHZB (
    ID           INTEGER NOT NULL PRIMARY KEY,
    DJBH         VARCHAR(12) COLLATE ZH_NOCASE,
    RQ           DATETIME,
    JE           FLOAT,
    BZ           VARCHAR(40) COLLATE ZH_NOCASE,
    CZY          VARCHAR(8) COLLATE ZH_NOCASE,
    uFlag        INTEGER,
    S1           VARCHAR(50) COLLATE ZH_NOCASE,
    S2           VARCHAR(50) COLLATE ZH_NOCASE,
    F1           FLOAT,
    F2           FLOAT,
    JSR          VARCHAR(20) COLLATE ZH_NOCASE,
    BillType     VARCHAR(20) COLLATE ZH_NOCASE,
    SrcBillNo    VARCHAR(20) COLLATE ZH_NOCASE,
    ManualBillNo VARCHAR(50) COLLATE ZH_NOCASE,
    YGID         INTEGER,
    AuditName    VARCHAR(50) COLLATE ZH_NOCASE,
    GYSID        INTEGER,
    CKID         INTEGER,
    THLX         INTEGER,                           -- 1 供应商退现款, 2 退款转入预付款
    SFKFSID      SMALLINT,
    ZHID         SMALLINT,
    PH           VARCHAR(20) COLLATE ZH_NOCASE,
    YWY          VARCHAR(8) COLLATE ZH_NOCASE,
    XFJE         FLOAT,
    YFJE         FLOAT,
    ZKJE         FLOAT,
    ZK           FLOAT,
    NZK          FLOAT
);
CREATE UNIQUE INDEX ux_CGTHZB_DJBH ON CGTHZB(DJBH);
CREATE INDEX ix_CGTHZB_GYSID ON CGTHZB(GYSID);

-- Purchase return lines.
CREATE TABLE CGTH (
    RECID    VARCHAR(25) COLLATE ZH_NOCASE,
    ZBID     INTEGER,
    HH       INTEGER,
    RQ       DATETIME,
    S1       VARCHAR(50) COLLATE ZH_NOCASE,
    S2       VARCHAR(50) COLLATE ZH_NOCASE,
    F1       FLOAT,
    F2       FLOAT,
    refSL    INTEGER,
    SRCNO    VARCHAR(20) COLLATE ZH_NOCASE,
    SRCSEQ   INTEGER,
    DJBH     VARCHAR(14) COLLATE ZH_NOCASE,
    SX1      VARCHAR(50) COLLATE ZH_NOCASE,
    SX2      VARCHAR(50) COLLATE ZH_NOCASE,
    SX3      VARCHAR(50) COLLATE ZH_NOCASE,
    SX4      FLOAT,
    SX5      FLOAT,
    CKID     INTEGER,
    HPID     INTEGER,
    SL       FLOAT,
    DJ       FLOAT,
    NSL      FLOAT,
    NZK      FLOAT
);
CREATE INDEX ix_CGTH_ZBID ON CGTH(ZBID, HH);

-- Purchase order headers (prefix CD); ZT marks a closed order.
CREATE TABLE CGDDZB (
    ID           INTEGER NOT NULL PRIMARY KEY,
    DJBH         VARCHAR(12) COLLATE ZH_NOCASE,
    RQ           DATETIME,
    JE           FLOAT,
    BZ           VARCHAR(40) COLLATE ZH_NOCASE,
    CZY          VARCHAR(8) COLLATE ZH_NOCASE,
    uFlag        INTEGER,
    S1           VARCHAR(50) COLLATE ZH_NOCASE,
    S2           VARCHAR(50) COLLATE ZH_NOCASE,
    F1           FLOAT,
    F2           FLOAT,
    JSR          VARCHAR(20) COLLATE ZH_NOCASE,
    BillType     VARCHAR(20) COLLATE ZH_NOCASE,
    SrcBillNo    VARCHAR(20) COLLATE ZH_NOCASE,
    ManualBillNo VARCHAR(20) COLLATE ZH_NOCASE,
    YGID         INTEGER,
    AuditName    VARCHAR(50) COLLATE ZH_NOCASE,
    GYSID        INTEGER,
    CKID         INTEGER,
    YWY          VARCHAR(8) COLLATE ZH_NOCASE,
    ZT           BIT NOT NULL DEFAULT 0
);
CREATE UNIQUE INDEX ux_CGDDZB_DJBH ON CGDDZB(DJBH);

-- Purchase order lines.
CREATE TABLE CGDD (
    RECID    VARCHAR(20) COLLATE ZH_NOCASE,
    ZBID     INTEGER,
    HH       INTEGER,
    RQ       DATETIME,
    S1       VARCHAR(50) COLLATE ZH_NOCASE,
    S2       VARCHAR(50) COLLATE ZH_NOCASE,
    F1       FLOAT,
    F2       FLOAT,
    refSL    INTEGER,
    SRCNO    VARCHAR(20) COLLATE ZH_NOCASE,
    SRCSEQ   INTEGER,
    DJBH     VARCHAR(14) COLLATE ZH_NOCASE,
    SX1      VARCHAR(50) COLLATE ZH_NOCASE,
    SX2      VARCHAR(50) COLLATE ZH_NOCASE,
    SX3      VARCHAR(50) COLLATE ZH_NOCASE,
    SX4      FLOAT,
    SX5      FLOAT,
    CKID     INTEGER,
    HPID     INTEGER,
    SL       FLOAT,
    DJ       FLOAT,
    NSL      FLOAT
);
CREATE INDEX ix_CGDD_ZBID ON CGDD(ZBID, HH);

-- Sales delivery headers (prefix XS).
CREATE TABLE XSKDZB (
    ID           INTEGER NOT NULL PRIMARY KEY,
    DJBH         VARCHAR(12) COLLATE ZH_NOCASE,
    RQ           DATETIME,
    JE           FLOAT,
    BZ           VARCHAR(40) COLLATE ZH_NOCASE,
    CZY          VARCHAR(8) COLLATE ZH_NOCASE,
    uFlag        INTEGER,
    S1           VARCHAR(50) COLLATE ZH_NOCASE,
    S2           VARCHAR(50) COLLATE ZH_NOCASE,
    F1           FLOAT,
    F2           FLOAT,
    JSR          VARCHAR(20) COLLATE ZH_NOCASE,
    BillType     VARCHAR(20) COLLATE ZH_NOCASE,
    SrcBillNo    VARCHAR(20) COLLATE ZH_NOCASE,
    ManualBillNo VARCHAR(20) COLLATE ZH_NOCASE,
    YGID         INTEGER,
    AuditName    VARCHAR(50) COLLATE ZH_NOCASE,
    KHID         INTEGER,
    XSLX         INTEGER,                           -- 1 现款, 2 挂帐
    CKID         INTEGER,
    FPLX         INTEGER,
    SFKFSID      SMALLINT,
    ZHID         SMALLINT,
    PH           VARCHAR(20) COLLATE ZH_NOCASE,
    YWY          VARCHAR(8) COLLATE ZH_NOCASE,
    JHDD         VARCHAR(40) COLLATE ZH_NOCASE,        -- delivery address
    SKQX         INTEGER,
    ZKJE         FLOAT,
    ZK           FLOAT,
    XSJE         FLOAT,                             -- received at once
    YSJE         FLOAT,
    NZK          FLOAT
);
CREATE UNIQUE INDEX ux_XSKDZB_DJBH ON XSKDZB(DJBH);
CREATE INDEX ix_XSKDZB_KHID ON XSKDZB(KHID);

-- Sales delivery lines.
CREATE TABLE XSKD (
    RECID    VARCHAR(20) COLLATE ZH_NOCASE,
    ZBID     INTEGER,
    HH       INTEGER,
    RQ       DATETIME,
    S1       VARCHAR(50) COLLATE ZH_NOCASE,
    S2       VARCHAR(50) COLLATE ZH_NOCASE,
    F1       FLOAT,
    F2       FLOAT,
    refSL    INTEGER,
    SRCNO    VARCHAR(20) COLLATE ZH_NOCASE,
    SRCSEQ   INTEGER,
    DJBH     VARCHAR(14) COLLATE ZH_NOCASE,
    SX1      VARCHAR(20) COLLATE ZH_NOCASE,
    SX2      VARCHAR(20) COLLATE ZH_NOCASE,
    SX3      VARCHAR(20) COLLATE ZH_NOCASE,
    SX4      FLOAT,
    SX5      FLOAT,
    CKID     INTEGER,
    HPID     INTEGER,
    SL       FLOAT,
    DJ       FLOAT,
    CBDJ     FLOAT,                             -- cost price
    NSL      FLOAT,
    NZK      FLOAT,
    DDID     INTEGER
);
CREATE INDEX ix_XSKD_ZBID ON XSKD(ZBID, HH);
CREATE INDEX ix_XSKD_HPID ON XSKD(HPID);

-- Sales return headers (prefix XT).
CREATE TABLE XSTHZB (
    ID           INTEGER NOT NULL PRIMARY KEY,
    DJBH         VARCHAR(12) COLLATE ZH_NOCASE,
    RQ           DATETIME,
    JE           FLOAT,
    BZ           VARCHAR(40) COLLATE ZH_NOCASE,
    CZY          VARCHAR(8) COLLATE ZH_NOCASE,
    uFlag        INTEGER,
    S1           VARCHAR(50) COLLATE ZH_NOCASE,
    S2           VARCHAR(50) COLLATE ZH_NOCASE,
    F1           FLOAT,
    F2           FLOAT,
    JSR          VARCHAR(20) COLLATE ZH_NOCASE,
    BillType     VARCHAR(20) COLLATE ZH_NOCASE,
    SrcBillNo    VARCHAR(20) COLLATE ZH_NOCASE,
    ManualBillNo VARCHAR(20) COLLATE ZH_NOCASE,
    YGID         INTEGER,
    AuditName    VARCHAR(50) COLLATE ZH_NOCASE,
    KHID         INTEGER,
    CKID         INTEGER,
    THLX         INTEGER,                           -- 1 退现款给客户, 2 退款转入客户预收款
    SFKFSID      SMALLINT,
    ZHID         SMALLINT,
    PH           VARCHAR(20) COLLATE ZH_NOCASE,
    YWY          VARCHAR(8) COLLATE ZH_NOCASE,
    ZKJE         FLOAT,
    ZK           FLOAT,
    XSJE         FLOAT,
    YSJE         FLOAT,
    NZK          FLOAT
);
CREATE UNIQUE INDEX ux_XSTHZB_DJBH ON XSTHZB(DJBH);
CREATE INDEX ix_XSTHZB_KHID ON XSTHZB(KHID);

-- Sales return lines.
CREATE TABLE XSTH (
    RECID    VARCHAR(20) COLLATE ZH_NOCASE,
    ZBID     INTEGER,
    HH       INTEGER,
    RQ       DATETIME,
    S1       VARCHAR(50) COLLATE ZH_NOCASE,
    S2       VARCHAR(50) COLLATE ZH_NOCASE,
    F1       FLOAT,
    F2       FLOAT,
    refSL    INTEGER,
    SRCNO    VARCHAR(20) COLLATE ZH_NOCASE,
    SRCSEQ   INTEGER,
    DJBH     VARCHAR(14) COLLATE ZH_NOCASE,
    SX1      VARCHAR(50) COLLATE ZH_NOCASE,
    SX2      VARCHAR(50) COLLATE ZH_NOCASE,
    SX3      VARCHAR(50) COLLATE ZH_NOCASE,
    SX4      FLOAT,
    SX5      FLOAT,
    CKID     INTEGER,
    HPID     INTEGER,
    SL       FLOAT,
    DJ       FLOAT,
    CBDJ     FLOAT,
    NSL      FLOAT,
    NZK      FLOAT
);
CREATE INDEX ix_XSTH_ZBID ON XSTH(ZBID, HH);

-- Sales order headers (prefix XD); ZT marks a closed order.
CREATE TABLE XSDDZB (
    ID           INTEGER NOT NULL PRIMARY KEY,
    DJBH         VARCHAR(12) COLLATE ZH_NOCASE,
    RQ           DATETIME,
    JE           FLOAT,
    BZ           VARCHAR(40) COLLATE ZH_NOCASE,
    CZY          VARCHAR(8) COLLATE ZH_NOCASE,
    uFlag        INTEGER,
    S1           VARCHAR(50) COLLATE ZH_NOCASE,
    S2           VARCHAR(50) COLLATE ZH_NOCASE,
    F1           FLOAT,
    F2           FLOAT,
    JSR          VARCHAR(20) COLLATE ZH_NOCASE,
    BillType     VARCHAR(20) COLLATE ZH_NOCASE,
    SrcBillNo    VARCHAR(20) COLLATE ZH_NOCASE,
    ManualBillNo VARCHAR(20) COLLATE ZH_NOCASE,
    YGID         INTEGER,
    AuditName    VARCHAR(50) COLLATE ZH_NOCASE,
    KHID         INTEGER,
    CKID         INTEGER,
    YWY          VARCHAR(8) COLLATE ZH_NOCASE,
    ZT           BIT NOT NULL DEFAULT 0
);
CREATE UNIQUE INDEX ux_XSDDZB_DJBH ON XSDDZB(DJBH);

-- Sales order lines.
CREATE TABLE XSDD (
    RECID    VARCHAR(20) COLLATE ZH_NOCASE,
    ZBID     INTEGER,
    HH       INTEGER,
    RQ       DATETIME,
    S1       VARCHAR(50) COLLATE ZH_NOCASE,
    S2       VARCHAR(50) COLLATE ZH_NOCASE,
    F1       FLOAT,
    F2       FLOAT,
    refSL    INTEGER,
    SRCNO    VARCHAR(20) COLLATE ZH_NOCASE,
    SRCSEQ   INTEGER,
    DJBH     VARCHAR(14) COLLATE ZH_NOCASE,
    SX1      VARCHAR(50) COLLATE ZH_NOCASE,
    SX2      VARCHAR(50) COLLATE ZH_NOCASE,
    SX3      VARCHAR(50) COLLATE ZH_NOCASE,
    SX4      FLOAT,
    SX5      FLOAT,
    CKID     INTEGER,
    HPID     INTEGER,
    SL       FLOAT,
    DJ       FLOAT,
    NSL      FLOAT
);
CREATE INDEX ix_XSDD_ZBID ON XSDD(ZBID, HH);

-- Material requisition headers (prefix LL).
CREATE TABLE LLZB (
    ID           INTEGER NOT NULL PRIMARY KEY,
    DJBH         VARCHAR(12) COLLATE ZH_NOCASE,
    RQ           DATETIME,
    JE           FLOAT,
    BZ           VARCHAR(40) COLLATE ZH_NOCASE,
    CZY          VARCHAR(8) COLLATE ZH_NOCASE,
    uFlag        INTEGER,
    S1           VARCHAR(50) COLLATE ZH_NOCASE,
    S2           VARCHAR(50) COLLATE ZH_NOCASE,
    F1           FLOAT,
    F2           FLOAT,
    JSR          VARCHAR(20) COLLATE ZH_NOCASE,
    BillType     VARCHAR(20) COLLATE ZH_NOCASE,
    SrcBillNo    VARCHAR(20) COLLATE ZH_NOCASE,
    ManualBillNo VARCHAR(20) COLLATE ZH_NOCASE,
    YGID         INTEGER,
    AuditName    VARCHAR(50) COLLATE ZH_NOCASE,
    CKID         INTEGER
);
CREATE UNIQUE INDEX ux_LLZB_DJBH ON LLZB(DJBH);

-- Material requisition lines.
CREATE TABLE LL (
    RECID    VARCHAR(20) COLLATE ZH_NOCASE,
    ZBID     INTEGER,
    HH       INTEGER,
    RQ       DATETIME,
    S1       VARCHAR(50) COLLATE ZH_NOCASE,
    S2       VARCHAR(50) COLLATE ZH_NOCASE,
    F1       FLOAT,
    F2       FLOAT,
    refSL    INTEGER,
    SRCNO    VARCHAR(20) COLLATE ZH_NOCASE,
    SRCSEQ   INTEGER,
    DJBH     VARCHAR(14) COLLATE ZH_NOCASE,
    SX1      VARCHAR(50) COLLATE ZH_NOCASE,
    SX2      VARCHAR(50) COLLATE ZH_NOCASE,
    SX3      VARCHAR(50) COLLATE ZH_NOCASE,
    SX4      FLOAT,
    SX5      FLOAT,
    CKID     INTEGER,
    HPID     INTEGER,
    SL       FLOAT,
    DJ       FLOAT,
    BZ       VARCHAR(50) COLLATE ZH_NOCASE
);
CREATE INDEX ix_LL_ZBID ON LL(ZBID, HH);
CREATE INDEX ix_LL_HPID ON LL(HPID);

-- Headers of returns of issued material (prefix TL).
CREATE TABLE TLZB (
    ID           INTEGER NOT NULL PRIMARY KEY,
    DJBH         VARCHAR(12) COLLATE ZH_NOCASE,
    RQ           DATETIME,
    JE           FLOAT,
    BZ           VARCHAR(40) COLLATE ZH_NOCASE,
    CZY          VARCHAR(8) COLLATE ZH_NOCASE,
    uFlag        INTEGER,
    S1           VARCHAR(50) COLLATE ZH_NOCASE,
    S2           VARCHAR(50) COLLATE ZH_NOCASE,
    F1           FLOAT,
    F2           FLOAT,
    JSR          VARCHAR(8) COLLATE ZH_NOCASE,
    BillType     VARCHAR(20) COLLATE ZH_NOCASE,
    SrcBillNo    VARCHAR(20) COLLATE ZH_NOCASE,
    ManualBillNo VARCHAR(20) COLLATE ZH_NOCASE,
    YGID         INTEGER,
    CKID         INTEGER
);
CREATE UNIQUE INDEX ux_TLZB_DJBH ON TLZB(DJBH);

-- Lines of returns of issued material.
CREATE TABLE TL (
    RECID    VARCHAR(20) COLLATE ZH_NOCASE,
    ZBID     INTEGER,
    HH       INTEGER,
    RQ       DATETIME,
    S1       VARCHAR(50) COLLATE ZH_NOCASE,
    S2       VARCHAR(50) COLLATE ZH_NOCASE,
    F1       FLOAT,
    F2       FLOAT,
    refSL    INTEGER,
    SRCNO    VARCHAR(20) COLLATE ZH_NOCASE,
    SRCSEQ   INTEGER,
    DJBH     VARCHAR(14) COLLATE ZH_NOCASE,
    SX1      VARCHAR(50) COLLATE ZH_NOCASE,
    SX2      VARCHAR(50) COLLATE ZH_NOCASE,
    SX3      VARCHAR(50) COLLATE ZH_NOCASE,
    SX4      FLOAT,
    SX5      FLOAT,
    CKID     INTEGER,
    HPID     INTEGER,
    SL       FLOAT,
    DJ       FLOAT
);
CREATE INDEX ix_TL_ZBID ON TL(ZBID, HH);

-- Finished-goods receipt headers (prefix CP).
CREATE TABLE CPJCZB (
    ID           INTEGER NOT NULL PRIMARY KEY,
    DJBH         VARCHAR(12) COLLATE ZH_NOCASE,
    RQ           DATETIME,
    JE           FLOAT,
    BZ           VARCHAR(40) COLLATE ZH_NOCASE,
    CZY          VARCHAR(8) COLLATE ZH_NOCASE,
    uFlag        INTEGER,
    S1           VARCHAR(50) COLLATE ZH_NOCASE,
    S2           VARCHAR(50) COLLATE ZH_NOCASE,
    F1           FLOAT,
    F2           FLOAT,
    JSR          VARCHAR(20) COLLATE ZH_NOCASE,
    BillType     VARCHAR(20) COLLATE ZH_NOCASE,
    SrcBillNo    VARCHAR(20) COLLATE ZH_NOCASE,
    ManualBillNo VARCHAR(20) COLLATE ZH_NOCASE,
    YGID         INTEGER,
    CKID         INTEGER,
    PH           VARCHAR(20) COLLATE ZH_NOCASE         -- batch number
);
CREATE UNIQUE INDEX ux_CPJCZB_DJBH ON CPJCZB(DJBH);

-- Finished-goods receipt lines.
CREATE TABLE CPJC (
    RECID    VARCHAR(20) COLLATE ZH_NOCASE,
    ZBID     INTEGER,
    HH       INTEGER,
    RQ       DATETIME,
    S1       VARCHAR(50) COLLATE ZH_NOCASE,
    S2       VARCHAR(50) COLLATE ZH_NOCASE,
    F1       FLOAT,
    F2       FLOAT,
    refSL    INTEGER,
    SRCNO    VARCHAR(20) COLLATE ZH_NOCASE,
    SRCSEQ   INTEGER,
    DJBH     VARCHAR(14) COLLATE ZH_NOCASE,
    SX1      VARCHAR(50) COLLATE ZH_NOCASE,
    SX2      VARCHAR(50) COLLATE ZH_NOCASE,
    SX3      VARCHAR(50) COLLATE ZH_NOCASE,
    SX4      FLOAT,
    SX5      FLOAT,
    CKID     INTEGER,
    HPID     INTEGER,
    SL       FLOAT,
    DJ       FLOAT
);
CREATE INDEX ix_CPJC_ZBID ON CPJC(ZBID, HH);

-- Stock count and adjustment headers (prefix PD; BillType KCPD, KCTZ or KCCS).
CREATE TABLE KCPDZB (
    ID           INTEGER NOT NULL PRIMARY KEY,
    DJBH         VARCHAR(12) COLLATE ZH_NOCASE,
    RQ           DATETIME,
    JE           FLOAT,
    BZ           VARCHAR(40) COLLATE ZH_NOCASE,
    CZY          VARCHAR(8) COLLATE ZH_NOCASE,
    uFlag        INTEGER,
    S1           VARCHAR(50) COLLATE ZH_NOCASE,
    S2           VARCHAR(50) COLLATE ZH_NOCASE,
    F1           FLOAT,
    F2           FLOAT,
    JSR          VARCHAR(20) COLLATE ZH_NOCASE,
    BillType     VARCHAR(20) COLLATE ZH_NOCASE,
    SrcBillNo    VARCHAR(20) COLLATE ZH_NOCASE,
    ManualBillNo VARCHAR(20) COLLATE ZH_NOCASE,
    YGID         INTEGER,
    AuditName    VARCHAR(50) COLLATE ZH_NOCASE,
    CKID         INTEGER
);
CREATE UNIQUE INDEX ux_KCPDZB_DJBH ON KCPDZB(DJBH);

-- Stock count and adjustment lines; KCSL is the book quantity at the bill date.
CREATE TABLE KCPD (
    RECID    VARCHAR(20) COLLATE ZH_NOCASE,
    ZBID     INTEGER,
    HH       INTEGER,
    RQ       DATETIME,
    S1       VARCHAR(50) COLLATE ZH_NOCASE,
    S2       VARCHAR(50) COLLATE ZH_NOCASE,
    F1       FLOAT,
    F2       FLOAT,
    refSL    INTEGER,
    SRCNO    VARCHAR(20) COLLATE ZH_NOCASE,
    SRCSEQ   INTEGER,
    DJBH     VARCHAR(14) COLLATE ZH_NOCASE,
    SX1      VARCHAR(50) COLLATE ZH_NOCASE,
    SX2      VARCHAR(50) COLLATE ZH_NOCASE,
    SX3      VARCHAR(50) COLLATE ZH_NOCASE,
    SX4      FLOAT,
    SX5      FLOAT,
    CKID     INTEGER,
    HPID     INTEGER,
    SL       FLOAT,
    DJ       FLOAT,
    KCSL     FLOAT
);
CREATE INDEX ix_KCPD_ZBID ON KCPD(ZBID, HH);
CREATE INDEX ix_KCPD_HPID ON KCPD(HPID);

-- Warehouse transfer headers (prefix DB; DBTYPE is the posting code, "CKDB").
CREATE TABLE CKDBZB (
    ID           INTEGER NOT NULL PRIMARY KEY,
    DJBH         VARCHAR(12) COLLATE ZH_NOCASE,
    RQ           DATETIME,
    JE           FLOAT,
    BZ           VARCHAR(40) COLLATE ZH_NOCASE,
    CZY          VARCHAR(8) COLLATE ZH_NOCASE,
    uFlag        INTEGER,
    S1           VARCHAR(50) COLLATE ZH_NOCASE,
    S2           VARCHAR(50) COLLATE ZH_NOCASE,
    F1           FLOAT,
    F2           FLOAT,
    JSR          VARCHAR(20) COLLATE ZH_NOCASE,
    BillType     VARCHAR(20) COLLATE ZH_NOCASE,
    SrcBillNo    VARCHAR(20) COLLATE ZH_NOCASE,
    ManualBillNo VARCHAR(20) COLLATE ZH_NOCASE,
    YGID         INTEGER,
    AuditName    VARCHAR(50) COLLATE ZH_NOCASE,
    DCCID        INTEGER,                           -- source warehouse
    DRCID        INTEGER,                           -- destination warehouse
    DBTYPE       VARCHAR(20) COLLATE ZH_NOCASE
);
CREATE UNIQUE INDEX ux_CKDBZB_DJBH ON CKDBZB(DJBH);

-- Warehouse transfer lines.
CREATE TABLE CKDB (
    RECID    VARCHAR(20) COLLATE ZH_NOCASE,
    ZBID     INTEGER,
    HH       INTEGER,
    RQ       DATETIME,
    S1       VARCHAR(50) COLLATE ZH_NOCASE,
    S2       VARCHAR(50) COLLATE ZH_NOCASE,
    F1       FLOAT,
    F2       FLOAT,
    refSL    INTEGER,
    SRCNO    VARCHAR(20) COLLATE ZH_NOCASE,
    SRCSEQ   INTEGER,
    DJBH     VARCHAR(14) COLLATE ZH_NOCASE,
    SX1      VARCHAR(50) COLLATE ZH_NOCASE,
    SX2      VARCHAR(50) COLLATE ZH_NOCASE,
    SX3      VARCHAR(50) COLLATE ZH_NOCASE,
    SX4      FLOAT,
    SX5      FLOAT,
    DCCID    INTEGER,
    DRCID    INTEGER,
    HPID     INTEGER,
    SL       FLOAT,
    DJ       FLOAT
);
CREATE INDEX ix_CKDB_ZBID ON CKDB(ZBID, HH);

-- Other stock change headers (prefix QB); CRLX 2 inbound, 1 outbound.
CREATE TABLE QTKCBDZB (
    ID           INTEGER NOT NULL PRIMARY KEY,
    DJBH         VARCHAR(12) COLLATE ZH_NOCASE,
    RQ           DATETIME,
    JE           FLOAT,
    BZ           VARCHAR(40) COLLATE ZH_NOCASE,
    CZY          VARCHAR(8) COLLATE ZH_NOCASE,
    uFlag        INTEGER,
    S1           VARCHAR(50) COLLATE ZH_NOCASE,
    S2           VARCHAR(50) COLLATE ZH_NOCASE,
    F1           FLOAT,
    F2           FLOAT,
    JSR          VARCHAR(20) COLLATE ZH_NOCASE,
    BillType     VARCHAR(20) COLLATE ZH_NOCASE,
    SrcBillNo    VARCHAR(20) COLLATE ZH_NOCASE,
    ManualBillNo VARCHAR(20) COLLATE ZH_NOCASE,
    YGID         INTEGER,
    CKID         INTEGER,
    QTKCBDLXID   INTEGER,                           -- QTKCBDLX.ID
    CRLX         INTEGER,
    XGXX         VARCHAR(20) COLLATE ZH_NOCASE
);
CREATE UNIQUE INDEX ux_QTKCBDZB_DJBH ON QTKCBDZB(DJBH);

-- Other stock change lines.
CREATE TABLE QTKCBD (
    RECID    VARCHAR(20) COLLATE ZH_NOCASE,
    ZBID     INTEGER,
    HH       INTEGER,
    RQ       DATETIME,
    S1       VARCHAR(50) COLLATE ZH_NOCASE,
    S2       VARCHAR(50) COLLATE ZH_NOCASE,
    F1       FLOAT,
    F2       FLOAT,
    refSL    INTEGER,
    SRCNO    VARCHAR(20) COLLATE ZH_NOCASE,
    SRCSEQ   INTEGER,
    DJBH     VARCHAR(14) COLLATE ZH_NOCASE,
    SX1      VARCHAR(50) COLLATE ZH_NOCASE,
    SX2      VARCHAR(50) COLLATE ZH_NOCASE,
    SX3      VARCHAR(50) COLLATE ZH_NOCASE,
    SX4      FLOAT,
    SX5      FLOAT,
    CKID     INTEGER,
    HPID     INTEGER,
    SL       FLOAT,
    DJ       FLOAT,
    CRLX     INTEGER,
    THSL     FLOAT                              -- quantity returned
);
CREATE INDEX ix_QTKCBD_ZBID ON QTKCBD(ZBID, HH);

-- Item assembly and split headers (prefix ZZ; BillType HPZZ or HPCF): the assembled item.
CREATE TABLE CKZZZB (
    ID           INTEGER NOT NULL PRIMARY KEY,
    DJBH         VARCHAR(12) COLLATE ZH_NOCASE,
    RQ           DATETIME,
    JE           FLOAT,
    BZ           VARCHAR(40) COLLATE ZH_NOCASE,
    CZY          VARCHAR(8) COLLATE ZH_NOCASE,
    uFlag        INTEGER,
    S1           VARCHAR(50) COLLATE ZH_NOCASE,
    S2           VARCHAR(50) COLLATE ZH_NOCASE,
    F1           FLOAT,
    F2           FLOAT,
    JSR          VARCHAR(20) COLLATE ZH_NOCASE,
    BillType     VARCHAR(20) COLLATE ZH_NOCASE,
    SrcBillNo    VARCHAR(20) COLLATE ZH_NOCASE,
    ManualBillNo VARCHAR(20) COLLATE ZH_NOCASE,
    YGID         INTEGER,
    AuditName    VARCHAR(50) COLLATE ZH_NOCASE,
    CKID         INTEGER,
    HPID         INTEGER,
    SL           FLOAT,
    DJ           FLOAT
);
CREATE UNIQUE INDEX ux_CKZZZB_DJBH ON CKZZZB(DJBH);

-- Item assembly and split lines: the parts.
CREATE TABLE CKZZ (
    RECID    VARCHAR(20) COLLATE ZH_NOCASE,
    ZBID     INTEGER,
    HH       INTEGER,
    RQ       DATETIME,
    S1       VARCHAR(50) COLLATE ZH_NOCASE,
    S2       VARCHAR(50) COLLATE ZH_NOCASE,
    F1       FLOAT,
    F2       FLOAT,
    refSL    INTEGER,
    SRCNO    VARCHAR(20) COLLATE ZH_NOCASE,
    SRCSEQ   INTEGER,
    DJBH     VARCHAR(14) COLLATE ZH_NOCASE,
    SX1      VARCHAR(50) COLLATE ZH_NOCASE,
    SX2      VARCHAR(50) COLLATE ZH_NOCASE,
    SX3      VARCHAR(50) COLLATE ZH_NOCASE,
    SX4      FLOAT,
    SX5      FLOAT,
    CKID     INTEGER,
    HPID     INTEGER,
    SL       FLOAT,
    DJ       FLOAT
);
CREATE INDEX ix_CKZZ_ZBID ON CKZZ(ZBID, HH);

-- Other income headers (prefix SR).
CREATE TABLE QTSRZB (
    ID           INTEGER NOT NULL PRIMARY KEY,
    DJBH         VARCHAR(12) COLLATE ZH_NOCASE,
    RQ           DATETIME,
    JE           FLOAT,
    BZ           VARCHAR(100) COLLATE ZH_NOCASE,
    CZY          VARCHAR(8) COLLATE ZH_NOCASE,
    uFlag        INTEGER,
    S1           VARCHAR(50) COLLATE ZH_NOCASE,
    S2           VARCHAR(50) COLLATE ZH_NOCASE,
    F1           FLOAT,
    F2           FLOAT,
    JSR          VARCHAR(8) COLLATE ZH_NOCASE,
    BillType     VARCHAR(20) COLLATE ZH_NOCASE,
    SrcBillNo    VARCHAR(20) COLLATE ZH_NOCASE,
    ManualBillNo VARCHAR(20) COLLATE ZH_NOCASE,
    YGID         INTEGER,
    AuditName    VARCHAR(50) COLLATE ZH_NOCASE,
    SFKFSID      SMALLINT,
    ZHID         SMALLINT,
    PH           VARCHAR(20) COLLATE ZH_NOCASE,
    KHID         INTEGER
);
CREATE UNIQUE INDEX ux_QTSRZB_DJBH ON QTSRZB(DJBH);

-- Other income lines, one per income category.
CREATE TABLE QTSR (
    RECID    VARCHAR(20) COLLATE ZH_NOCASE,
    ZBID     INTEGER,
    HH       INTEGER,
    RQ       DATETIME,
    S1       VARCHAR(50) COLLATE ZH_NOCASE,
    S2       VARCHAR(50) COLLATE ZH_NOCASE,
    F1       FLOAT,
    F2       FLOAT,
    refSL    INTEGER,
    SRCNO    VARCHAR(20) COLLATE ZH_NOCASE,
    SRCSEQ   INTEGER,
    SX1      VARCHAR(50) COLLATE ZH_NOCASE,
    SX2      VARCHAR(50) COLLATE ZH_NOCASE,
    SX3      VARCHAR(50) COLLATE ZH_NOCASE,
    SX4      FLOAT,
    SX5      FLOAT,
    SRZCLBID INTEGER,                           -- SRZCLB.ID
    JE       FLOAT,
    ZY       VARCHAR(100) COLLATE ZH_NOCASE        -- line text
);
CREATE INDEX ix_QTSR_ZBID ON QTSR(ZBID, HH);

-- Expense headers (prefix KZ).
CREATE TABLE FYKZZB (
    ID           INTEGER NOT NULL PRIMARY KEY,
    DJBH         VARCHAR(12) COLLATE ZH_NOCASE,
    RQ           DATETIME,
    JE           FLOAT,
    BZ           VARCHAR(100) COLLATE ZH_NOCASE,
    CZY          VARCHAR(8) COLLATE ZH_NOCASE,
    uFlag        INTEGER,
    S1           VARCHAR(50) COLLATE ZH_NOCASE,
    S2           VARCHAR(50) COLLATE ZH_NOCASE,
    F1           FLOAT,
    F2           FLOAT,
    JSR          VARCHAR(8) COLLATE ZH_NOCASE,
    BillType     VARCHAR(20) COLLATE ZH_NOCASE,
    SrcBillNo    VARCHAR(20) COLLATE ZH_NOCASE,
    ManualBillNo VARCHAR(20) COLLATE ZH_NOCASE,
    YGID         INTEGER,
    AuditName    VARCHAR(50) COLLATE ZH_NOCASE,
    SFKFSID      SMALLINT,
    ZHID         SMALLINT,
    PH           VARCHAR(20) COLLATE ZH_NOCASE,
    GYSID        INTEGER
);
CREATE UNIQUE INDEX ux_FYKZZB_DJBH ON FYKZZB(DJBH);

-- Expense lines, one per expense category.
CREATE TABLE FYKZ (
    RECID    VARCHAR(20) COLLATE ZH_NOCASE,
    ZBID     INTEGER,
    HH       INTEGER,
    RQ       DATETIME,
    S1       VARCHAR(50) COLLATE ZH_NOCASE,
    S2       VARCHAR(50) COLLATE ZH_NOCASE,
    F1       FLOAT,
    F2       FLOAT,
    refSL    INTEGER,
    SRCNO    VARCHAR(20) COLLATE ZH_NOCASE,
    SRCSEQ   INTEGER,
    DJBH     VARCHAR(14) COLLATE ZH_NOCASE,
    SX1      VARCHAR(50) COLLATE ZH_NOCASE,
    SX2      VARCHAR(50) COLLATE ZH_NOCASE,
    SX3      VARCHAR(50) COLLATE ZH_NOCASE,
    SX4      FLOAT,
    SX5      FLOAT,
    SRZCLBID INTEGER,
    JE       FLOAT,
    ZY       VARCHAR(100) COLLATE ZH_NOCASE
);
CREATE INDEX ix_FYKZ_ZBID ON FYKZ(ZBID, HH);

-- Headers of collections from customers (prefix XK).
CREATE TABLE XSSKZB (
    ID           INTEGER NOT NULL PRIMARY KEY,
    DJBH         VARCHAR(12) COLLATE ZH_NOCASE,
    RQ           DATETIME,
    JE           FLOAT,
    BZ           VARCHAR(40) COLLATE ZH_NOCASE,
    CZY          VARCHAR(8) COLLATE ZH_NOCASE,
    uFlag        INTEGER,
    S1           VARCHAR(50) COLLATE ZH_NOCASE,
    S2           VARCHAR(50) COLLATE ZH_NOCASE,
    F1           FLOAT,
    F2           FLOAT,
    JSR          VARCHAR(20) COLLATE ZH_NOCASE,
    BillType     VARCHAR(20) COLLATE ZH_NOCASE,
    SrcBillNo    VARCHAR(20) COLLATE ZH_NOCASE,
    ManualBillNo VARCHAR(20) COLLATE ZH_NOCASE,
    YGID         INTEGER,
    AuditName    VARCHAR(50) COLLATE ZH_NOCASE,
    KHID         INTEGER,
    FKLX         INTEGER,                           -- 1 应收款, 2 预收款
    SFKFSID      SMALLINT,
    ZHID         SMALLINT,
    PH           VARCHAR(20) COLLATE ZH_NOCASE,
    SYJY         BIT NOT NULL DEFAULT 0,            -- use of the balance
    JEA          FLOAT,
    JEB          FLOAT,
    YFJE         FLOAT,                             -- amount settled, before discount
    ZKJE         FLOAT,
    ZK           FLOAT,
    FKJE         FLOAT                              -- amount received
);
CREATE UNIQUE INDEX ux_XSSKZB_DJBH ON XSSKZB(DJBH);

-- Collection lines: one settled sales bill each.
CREATE TABLE XSSK (
    RECID     VARCHAR(20) COLLATE ZH_NOCASE,
    ZBID      INTEGER,
    HH        INTEGER,
    RQ        DATETIME,
    S1        VARCHAR(50) COLLATE ZH_NOCASE,
    S2        VARCHAR(50) COLLATE ZH_NOCASE,
    F1        FLOAT,
    F2        FLOAT,
    refSL     INTEGER,
    SRCNO     VARCHAR(20) COLLATE ZH_NOCASE,
    SRCSEQ    INTEGER,
    DJBH      VARCHAR(14) COLLATE ZH_NOCASE,
    SX1       VARCHAR(50) COLLATE ZH_NOCASE,
    SX2       VARCHAR(50) COLLATE ZH_NOCASE,
    SX3       VARCHAR(50) COLLATE ZH_NOCASE,
    SX4       FLOAT,
    SX5       FLOAT,
    SRCBillNo VARCHAR(255) COLLATE ZH_NOCASE,
    SRCRQ     DATETIME,
    DDID      INTEGER,                          -- ID of the settled bill
    JE        FLOAT,
    YSJE      FLOAT,                            -- settled before this bill
    FKJE      FLOAT                             -- settled by this bill
);
CREATE INDEX ix_XSSK_ZBID ON XSSK(ZBID, HH);
CREATE INDEX ix_XSSK_DDID ON XSSK(DDID);

-- Headers of payments to suppliers (prefix CK).
CREATE TABLE CGFKZB (
    ID           INTEGER NOT NULL PRIMARY KEY,
    DJBH         VARCHAR(12) COLLATE ZH_NOCASE,
    RQ           DATETIME,
    JE           FLOAT,
    BZ           VARCHAR(40) COLLATE ZH_NOCASE,
    CZY          VARCHAR(8) COLLATE ZH_NOCASE,
    uFlag        INTEGER,
    S1           VARCHAR(50) COLLATE ZH_NOCASE,
    S2           VARCHAR(50) COLLATE ZH_NOCASE,
    F1           FLOAT,
    F2           FLOAT,
    JSR          VARCHAR(20) COLLATE ZH_NOCASE,
    BillType     VARCHAR(20) COLLATE ZH_NOCASE,
    SrcBillNo    VARCHAR(20) COLLATE ZH_NOCASE,
    ManualBillNo VARCHAR(20) COLLATE ZH_NOCASE,
    YGID         INTEGER,
    AuditName    VARCHAR(50) COLLATE ZH_NOCASE,
    GYSID        INTEGER,
    FKLX         INTEGER,                           -- 1 应付款, 2 预付款
    SFKFSID      SMALLINT,
    ZHID         SMALLINT,
    PH           VARCHAR(20) COLLATE ZH_NOCASE,
    SYJY         BIT NOT NULL DEFAULT 0,
    JEA          FLOAT,
    JEB          FLOAT,
    FKJE         FLOAT,                             -- amount paid
    YFJE         FLOAT,                             -- amount settled, before discount
    ZKJE         FLOAT,
    ZK           FLOAT
);
CREATE UNIQUE INDEX ux_CGFKZB_DJBH ON CGFKZB(DJBH);

-- Payment lines: one settled purchase bill each.
CREATE TABLE CGFK (
    RECID     VARCHAR(20) COLLATE ZH_NOCASE,
    ZBID      INTEGER,
    HH        INTEGER,
    RQ        DATETIME,
    S1        VARCHAR(50) COLLATE ZH_NOCASE,
    S2        VARCHAR(50) COLLATE ZH_NOCASE,
    F1        FLOAT,
    F2        FLOAT,
    refSL     INTEGER,
    SRCNO     VARCHAR(20) COLLATE ZH_NOCASE,
    SRCSEQ    INTEGER,
    DJBH      VARCHAR(14) COLLATE ZH_NOCASE,
    SX1       VARCHAR(50) COLLATE ZH_NOCASE,
    SX2       VARCHAR(50) COLLATE ZH_NOCASE,
    SX3       VARCHAR(50) COLLATE ZH_NOCASE,
    SX4       FLOAT,
    SX5       FLOAT,
    SRCBillNo VARCHAR(255) COLLATE ZH_NOCASE,
    SRCRQ     DATETIME,
    DDID      INTEGER,
    JE        FLOAT,
    YFJE      FLOAT,
    FKJE      FLOAT
);
CREATE INDEX ix_CGFK_ZBID ON CGFK(ZBID, HH);
CREATE INDEX ix_CGFK_DDID ON CGFK(DDID);

------------------------------------------------------------------------------
-- Point of sale and members
------------------------------------------------------------------------------

-- Retail sale headers (DJBH prefix PS, ID from the LS counter); BillType "1" marks a held sale.
CREATE TABLE LSKDZB (
    ID           INTEGER NOT NULL PRIMARY KEY,
    DJBH         VARCHAR(12) COLLATE ZH_NOCASE,
    RQ           DATETIME,
    KHID         INTEGER,
    CKID         INTEGER,
    XSLX         INTEGER,
    FPLX         INTEGER,
    SKQX         INTEGER,
    SFKFSID      SMALLINT,
    ZHID         SMALLINT,
    PH           VARCHAR(20) COLLATE ZH_NOCASE,
    YWY          VARCHAR(8) COLLATE ZH_NOCASE,         -- cashier
    JHDD         VARCHAR(40) COLLATE ZH_NOCASE,
    JE           FLOAT,
    YSJE         FLOAT,
    BZ           VARCHAR(40) COLLATE ZH_NOCASE,
    CZY          VARCHAR(8) COLLATE ZH_NOCASE,
    uFlag        INTEGER,
    S1           VARCHAR(50) COLLATE ZH_NOCASE,
    S2           VARCHAR(50) COLLATE ZH_NOCASE,
    F1           FLOAT,
    F2           FLOAT,
    JSR          VARCHAR(20) COLLATE ZH_NOCASE,
    BillType     VARCHAR(20) COLLATE ZH_NOCASE,
    SrcBillNo    VARCHAR(20) COLLATE ZH_NOCASE,
    ManualBillNo VARCHAR(20) COLLATE ZH_NOCASE,
    VIPID        INTEGER,                           -- VIP.ID, 1 the walk-in member
    YGID         INTEGER,
    AuditName    VARCHAR(50) COLLATE ZH_NOCASE,
    NZK          FLOAT
);
CREATE UNIQUE INDEX ux_LSKDZB_DJBH ON LSKDZB(DJBH);
CREATE INDEX ix_LSKDZB_RQ ON LSKDZB(RQ);

-- Retail sale lines.
CREATE TABLE LSKD (
    RECID    VARCHAR(20) COLLATE ZH_NOCASE,
    ZBID     INTEGER,
    HH       INTEGER,
    RQ       DATETIME,
    CKID     INTEGER,
    HPID     INTEGER,
    SL       FLOAT,
    DJ       FLOAT,
    CBDJ     FLOAT,
    NSL      FLOAT,
    DDID     INTEGER,
    S1       VARCHAR(50) COLLATE ZH_NOCASE,
    S2       VARCHAR(50) COLLATE ZH_NOCASE,
    F1       FLOAT,
    F2       FLOAT,
    refSL    INTEGER,
    SRCNO    VARCHAR(20) COLLATE ZH_NOCASE,
    SRCSEQ   INTEGER,
    DJBH     VARCHAR(14) COLLATE ZH_NOCASE,
    NZK      FLOAT
);
CREATE INDEX ix_LSKD_ZBID ON LSKD(ZBID, HH);
CREATE INDEX ix_LSKD_DJBH ON LSKD(DJBH);

-- Shift handovers, a chain of shifts; id assigned by the database.
CREATE TABLE Pos_work (
    id        INTEGER PRIMARY KEY AUTOINCREMENT,
    begintime DATETIME,                             -- start of the shift
    overtime  DATETIME,                             -- end of the shift
    income    FLOAT,                                -- cash takings
    Accept    FLOAT,                                -- handed up
    Send      FLOAT,                                -- handed down
    worker    VARCHAR(20) COLLATE ZH_NOCASE,           -- user name
    lastprice FLOAT                                 -- handed over, carried to the next shift
);

-- Members; member 1 is the walk-in customer 散客.
CREATE TABLE VIP (
    ID             INTEGER NOT NULL PRIMARY KEY,
    VIPCardID      VARCHAR(50) COLLATE ZH_NOCASE,
    VIPName        VARCHAR(50) COLLATE ZH_NOCASE,
    nickname       VARCHAR(50) COLLATE ZH_NOCASE,
    VIPTelphone    VARCHAR(50) COLLATE ZH_NOCASE,
    VIPAdress      VARCHAR(150) COLLATE ZH_NOCASE,
    S1             VARCHAR(255) COLLATE ZH_NOCASE,     -- identity card number
    dBirthDay      DATETIME,
    dBeginDate     DATETIME,                        -- card issued
    cCardType      VARCHAR(50) COLLATE ZH_NOCASE,      -- stored: 面值卡, 积分卡 or 折扣卡
    iCardMoney     FLOAT,
    LevelID        INTEGER,                         -- VIPLevel.ID
    iBPile         FLOAT,                           -- points
    iDiscount      FLOAT,
    IsClose        BIT NOT NULL DEFAULT 0,
    Pile           INTEGER,
    VIPID          INTEGER,
    VIPPile        INTEGER,
    VIPIdCard      VARCHAR(18) COLLATE ZH_NOCASE,
    iPileMoney     FLOAT,
    iOverPlusMoney FLOAT,
    CustomerID     INTEGER,
    StoreId        INTEGER,
    Py             VARCHAR(50) COLLATE ZH_NOCASE,
    AllPile        INTEGER,
    GroupType      VARCHAR(50) COLLATE ZH_NOCASE,
    Sex            VARCHAR(10) COLLATE ZH_NOCASE,
    Mobile         VARCHAR(50) COLLATE ZH_NOCASE,
    QQ             VARCHAR(50) COLLATE ZH_NOCASE,
    Email          VARCHAR(50) COLLATE ZH_NOCASE,
    MemoText       VARCHAR(200) COLLATE ZH_NOCASE,
    F1             FLOAT,
    F2             FLOAT,
    F3             FLOAT,
    S2             VARCHAR(255) COLLATE ZH_NOCASE,
    S3             VARCHAR(255) COLLATE ZH_NOCASE
);
CREATE INDEX ix_VIP_VIPCardID ON VIP(VIPCardID);

-- Member levels with their discount factor and points range.
CREATE TABLE VIPLevel (
    ID        INTEGER NOT NULL PRIMARY KEY,
    LevelName VARCHAR(50) COLLATE ZH_NOCASE,
    ZK        FLOAT,
    MinJF     INTEGER,
    MaxJF     INTEGER
);

-- Points setting: money that earns one point.
CREATE TABLE VipSet (
    ID    INTEGER NOT NULL PRIMARY KEY,
    VipJF FLOAT,
    F1    FLOAT,
    F2    FLOAT,
    F3    FLOAT,
    S1    VARCHAR(50) COLLATE ZH_NOCASE,
    S2    VARCHAR(50) COLLATE ZH_NOCASE,
    S3    VARCHAR(50) COLLATE ZH_NOCASE
);

------------------------------------------------------------------------------
-- Reports
------------------------------------------------------------------------------

-- Work table of the monthly purchase analysis, dropped and created again by every run.
CREATE TABLE rpt_Static_Month (
    keyid     VARCHAR(20) COLLATE ZH_NOCASE,
    Qty1      FLOAT,
    Amount1   FLOAT,
    Qty2      FLOAT,
    Amount2   FLOAT,
    Qty3      FLOAT,
    Amount3   FLOAT,
    Qty4      FLOAT,
    Amount4   FLOAT,
    Qty5      FLOAT,
    Amount5   FLOAT,
    Qty6      FLOAT,
    Amount6   FLOAT,
    Qty7      FLOAT,
    Amount7   FLOAT,
    Qty8      FLOAT,
    Amount8   FLOAT,
    Qty9      FLOAT,
    Amount9   FLOAT,
    Qty10     FLOAT,
    Amount10  FLOAT,
    Qty11     FLOAT,
    Amount11  FLOAT,
    Qty12     FLOAT,
    Amount12  FLOAT,
    AllQty    FLOAT,
    AllAmount FLOAT
);

-- The version of this schema. The server brings an account set of a lower
-- version up to it, step by step, when it opens one (SchemaUpgrade).
PRAGMA user_version = 2;
