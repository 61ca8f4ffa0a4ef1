-- The server's registry database: the account sets it serves and the client
-- programs it can hand out. Both tables are read before an account set is chosen.

-- Account sets (帐套): one row per account set; AccountNo is also the name of its data folder.
CREATE TABLE Act_VXSys (
    CompanyCode VARCHAR(50) COLLATE ZH_NOCASE,
    AccountNo   VARCHAR(50) COLLATE ZH_NOCASE NOT NULL UNIQUE,
    AccountName VARCHAR(50) COLLATE ZH_NOCASE,
    CompanyName VARCHAR(50) COLLATE ZH_NOCASE
);

-- Client program versions: product code, version text, file name and the program file itself.
CREATE TABLE VersionInfor (
    sName     VARCHAR(50) COLLATE ZH_NOCASE,   -- product code (width chosen: 50)
    sVersion  VARCHAR(50) COLLATE ZH_NOCASE,   -- version text, compared as text (width chosen: 50)
    sFileName VARCHAR(255) COLLATE ZH_NOCASE,  -- e.g. VxClient.exe (width chosen: 255)
    pict      BLOB,                         -- the stored program file
    sDigest   VARCHAR(64)                   -- SHA-256 of pict in hex, written by publish-client
);
CREATE INDEX ix_VersionInfor_sName ON VersionInfor(sName);

-- The version of this schema, as in account.sql; the server brings a registry
-- of a lower version up to it when it opens one (SchemaUpgrade).
PRAGMA user_version = 2;
