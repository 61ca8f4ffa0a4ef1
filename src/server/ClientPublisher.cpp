/*
 * Publishes a client program into the registry's VersionInfor table so that clients can download
 * it. The version and the program file are checked first, the file's bytes are read in full, and
 * their SHA-256 digest is taken. The registry is then opened, its schema is upgraded, and an
 * sDigest column is added if it is missing. Finally, in one transaction, the row published before
 * under the fixed program name is replaced by the new bytes, version and digest. The exit code is
 * 2 for a missing version, 1 for any failure and 0 on success.
 */
#include "server/ClientPublisher.h"

#include "common/ProductInfo.h"
#include "server/DataFolder.h"
#include "server/store/SchemaUpgrade.h"
#include "server/store/SqliteDatabase.h"

#include <QCryptographicHash>
#include <QFile>
#include <QFileInfo>
#include <QTextStream>

namespace {

// The name every client downloads the program under.
constexpr char ProgramName[] = "VxClient.exe";

// A registry made before programs were published with their digest.
void addDigestColumn(SqliteDatabase &db)
{
    // The table lookup throws when VersionInfor is missing. The column search is case-insensitive
    // and returns early, so publishing again never alters the table a second time.
    const TableInfo *table = db.table(QStringLiteral("VersionInfor"));
    if (!table)
        throw ServerError(QStringLiteral("帐套登记库中没有 VersionInfor 表"));
    for (const TableColumn &column : table->columns)
        if (column.name.compare(u"sDigest", Qt::CaseInsensitive) == 0)
            return;
    db.execute(QStringLiteral("ALTER TABLE VersionInfor ADD COLUMN sDigest VARCHAR(64)"));
    db.forgetSchema();
}

} // namespace

int publishClient(const DataFolder &folder,
                  const QString &version,
                  const QString &programFile,
                  QTextStream &out,
                  QTextStream &err)
{
    // A version of only whitespace counts as missing. Exit code 2 marks a usage error, apart from
    // the 1 of the failures below.
    if (version.trimmed().isEmpty()) {
        err << "缺少 --version TEXT：要发布的客户端版本\n";
        return 2;
    }
    QFile file(programFile);
    // The isFile check turns a directory or a missing path into the same "not found" failure
    // before any open is tried.
    if (!QFileInfo(programFile).isFile() || !file.open(QIODevice::ReadOnly)) {
        err << "找不到客户端程序文件 " << programFile << "，未发布\n";
        return 1;
    }
    const QByteArray program = file.readAll();
    // readAll alone does not report a failed read, so error() is checked before anything partial
    // could be published.
    if (file.error() != QFileDevice::NoError) {
        err << "读取 " << programFile << " 失败：" << file.errorString() << "，未发布\n";
        return 1;
    }
    if (program.isEmpty()) {
        err << "客户端程序文件 " << programFile << " 是空的，未发布\n";
        return 1;
    }
    // A SHA-256 digest has 32 bytes, so toHex gives 64 lowercase hex characters, which is exactly
    // the VARCHAR(64) of sDigest.
    const QString digest = QString::fromLatin1(
        QCryptographicHash::hash(program, QCryptographicHash::Sha256).toHex());
    try {
        // The schema upgrade and the column addition run before begin(), outside the publishing
        // transaction.
        SqliteDatabase db(folder.registryPath());
        SchemaUpgrade::upgrade(db);
        addDigestColumn(db);
        db.begin();
        try {
            // The delete and the insert share one transaction. If the insert fails, the delete is
            // rolled back too and the program published before stays.
            db.execute(QStringLiteral("DELETE FROM VersionInfor WHERE sFileName = ?"),
                       {QString::fromLatin1(ProgramName)});
            db.execute(QStringLiteral("INSERT INTO VersionInfor (sName, sVersion, sFileName, pict, "
                                      "sDigest) VALUES (?, ?, ?, ?, ?)"),
                       {QString::fromLatin1(ProductInfo::Code),
                        version.trimmed(),
                        QString::fromLatin1(ProgramName),
                        program,
                        digest});
            db.commit();
        } catch (...) {
            // Any exception rolls back and is rethrown. Only ServerError is turned into exit code
            // 1 below; anything else leaves publishClient.
            db.rollback();
            throw;
        }
    } catch (const ServerError &error) {
        err << "发布失败：" << error.message() << '\n';
        return 1;
    }
    // The size is the byte count of the file as read, and the digest is the same text stored in
    // sDigest.
    out << "已发布客户端 " << version.trimmed() << "（" << program.size() << " 字节，SHA-256 "
        << digest << "）\n";
    return 0;
}
