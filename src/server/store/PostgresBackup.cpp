/*
 * Copies every table of PostgreSQL's public schema into a new SQLite file, reading everything
 * inside one read-only repeatable-read snapshot. toSqlite checks the target path, opens the
 * snapshot and builds the file under a ".building" name. It renames the file to the target path
 * only after writeAll and the snapshot's commit have both succeeded; any failure rolls back both
 * sides and removes the partial files. writeAll first runs the account schema script. For each
 * PostgreSQL table it then either adds missing columns to the matching SQLite table or creates the
 * table through createTable, and streams the table's rows with copyRows. Every SQLite write,
 * including dropping tables PostgreSQL no longer has, happens in one SQLite transaction.
 */
#include "server/store/PostgresBackup.h"

#include "common/SqlText.h"
#include "server/jet/SqliteGenerator.h"
#include "server/store/PostgresDatabase.h"
#include "server/store/SqliteDatabase.h"

#include <QFile>
#include <QSet>
#include <QStringList>

namespace PostgresBackup {

namespace {

// Rows fetched from PostgreSQL at a time, and written by one INSERT (SQLite
// takes at most 32766 parameters; the widest table has about 120 columns).
constexpr int RowsPerFetch = 1000;
// 100 rows of the widest table bind about 100 × 120 = 12000 parameters, well under SQLite's limit;
// a whole fetch of 1000 rows would need 120000.
constexpr int RowsPerInsert = 100;

QString quoted(const QString &name)
{
    // Both sides take the same quoting, so names with capitals, spaces or quotes reach
    // PostgreSQL's to_regclass and SQLite's DDL spelled alike.
    return SqlText::quoteIdentifier(name);
}

QString sqliteType(const TableColumn &column)
{
    // A column with no size (0 or less) is typed as if it had size 255; a column with size 50
    // keeps 50.
    return Jet::SqliteGenerator::sqliteType(column.type, column.size > 0 ? column.size : 255);
}

// Collects the first column of every row as text; a query with no rows gives an empty list.
QStringList names(Database &db, const QString &sql, const QVariantList &params = {})
{
    QStringList result;
    auto rows = db.query(sql, params);
    while (rows->next())
        result << rows->value(0).toString();
    return result;
}

// A table the account schema does not have, made from its PostgreSQL
// definition: a column PostgreSQL numbers itself is SQLite's AUTOINCREMENT key.
void createTable(PostgresDatabase &source, SqliteDatabase &target, const TableInfo &info)
{
    // Identity columns are those with a non-empty attidentity; attnum > 0 leaves out system
    // columns. An unknown table makes to_regclass null, so the list is empty.
    const QStringList identity = names(source,
                                       QStringLiteral("SELECT a.attname FROM pg_attribute a "
                                                      "WHERE a.attrelid = to_regclass(?) "
                                                      "AND a.attidentity <> '' AND a.attnum > 0"),
                                       {quoted(info.name)});
    QStringList definitions, key;
    for (const TableColumn &column : info.columns) {
        QString definition = quoted(column.name) + u' ';
        // An identity column carries the key inline, since SQLite's AUTOINCREMENT is allowed only
        // on an INTEGER PRIMARY KEY column declared that way.
        if (identity.contains(column.name)) {
            definition += QStringLiteral("INTEGER PRIMARY KEY AUTOINCREMENT");
        } else {
            definition += sqliteType(column);
            if (column.notNull)
                definition += QStringLiteral(" NOT NULL");
            if (column.primaryKey)
                key << quoted(column.name);
        }
        definitions << definition;
    }
    // A table-level key is added only when no identity column took the key: with an identity
    // column, the other primaryKey columns join no key.
    if (!key.isEmpty() && identity.isEmpty())
        definitions << QStringLiteral("PRIMARY KEY (%1)").arg(key.join(QStringLiteral(", ")));
    target.execute(QStringLiteral("CREATE TABLE %1 (%2)")
                       .arg(quoted(info.name), definitions.join(QStringLiteral(", "))));
    // Its other indexes, column by column in their order.
    auto indexes = source.query(
        QStringLiteral("SELECT ic.relname, i.indisunique, "
                       "(SELECT string_agg(quote_ident(a.attname) || CASE WHEN k.option & 1 = 1 "
                       "THEN ' DESC' ELSE '' END, ', ' ORDER BY k.n) "
                       "FROM unnest(i.indkey::int2[], i.indoption::int2[]) WITH ORDINALITY "
                       "AS k(attnum, option, n) JOIN pg_attribute a ON a.attrelid = i.indrelid "
                       "AND a.attnum = k.attnum) "
                       "FROM pg_index i JOIN pg_class ic ON ic.oid = i.indexrelid "
                       "WHERE i.indrelid = to_regclass(?) AND NOT i.indisprimary "
                       "AND i.indexprs IS NULL AND i.indpred IS NULL"),
        {quoted(info.name)});
    // The index's columns come from unnesting indkey and indoption with ordinality, so their order
    // is kept, and option bit 1 adds DESC. Primary-key indexes are left out because the table
    // already has its key. Expression and partial indexes are left out because a column list
    // cannot state them.
    QStringList made;
    while (indexes->next())
        made << QStringLiteral("CREATE %1INDEX %2 ON %3 (%4)")
                    .arg(indexes->value(1).toBool() ? QStringLiteral("UNIQUE ") : QString(),
                         quoted(indexes->value(0).toString()),
                         quoted(info.name),
                         indexes->value(2).toString());
    // All index statements are collected and the cursor released before any of them runs on the
    // target.
    indexes.reset();
    for (const QString &sql : std::as_const(made))
        target.execute(sql);
}

// Pages through the table by ctid, each page starting just past the last position read, and packs
// rows into multi-row INSERTs; values go across as the QVariants PostgreSQL returned.
void copyRows(PostgresDatabase &source,
              SqliteDatabase &target,
              const QString &table,
              const QStringList &columns)
{
    QStringList list;
    for (const QString &column : columns)
        list << quoted(column);
    const QString head = QStringLiteral("INSERT INTO %1 (%2) VALUES ")
                             .arg(quoted(table), list.join(QStringLiteral(", ")));
    // One row's placeholder group, e.g. "(?,?,?)" for three columns.
    const QString marks = u'(' + QStringList(columns.size(), QStringLiteral("?")).join(u',') + u')';
    // A page of rows at a time in the order they are stored: a table of a
    // million rows is never held whole, and the snapshot keeps every row
    // where it is until the last page is read.
    // (The position's text needs a name of its own: ORDER BY ctid would
    // otherwise sort by that text.)
    const QString page = QStringLiteral("SELECT ctid::text AS jet_position, %1 FROM %2 "
                                        "WHERE ctid > ?::tid ORDER BY ctid LIMIT %3")
                             .arg(list.join(QStringLiteral(", ")), quoted(table))
                             .arg(RowsPerFetch);
    QVariantList params;
    int count = 0;
    const auto flush = [&] {
        if (count == 0)
            return;
        // For 100 rows of 3 columns this sends 100 groups and 300 parameters in one statement.
        target.execute(head + QStringList(count, marks).join(u','), params);
        params.clear();
        count = 0;
    };
    // "(0,0)" is below every real row position, so the first page starts at the table's first row.
    QString last = QStringLiteral("(0,0)");
    for (;;) {
        auto rows = source.query(page, {last});
        int fetched = 0;
        while (rows->next()) {
            ++fetched;
            // The last position of a page becomes the lower bound of the next query.
            last = rows->value(0).toString();
            for (int i = 0; i < columns.size(); ++i)
                params << rows->value(i + 1);
            if (++count == RowsPerInsert)
                flush();
        }
        // A short page means the table is exhausted; a table of exactly 1000 rows costs one more,
        // empty, query.
        if (fetched < RowsPerFetch)
            break;
    }
    // Sends the remainder: 250 rows go as two inserts of 100 and a final one of 50.
    flush();
}

void writeAll(PostgresDatabase &source, SqliteDatabase &target, const QString &accountSchema)
{
    // The account schema comes first, so its tables keep their SQLite definitions and only columns
    // PostgreSQL has beyond them are added.
    target.executeScript(accountSchema);
    // Regular and partitioned tables of the public schema, sorted by name; views and other
    // relations are not copied.
    const QStringList tables = names(source,
                                     QStringLiteral("SELECT c.relname FROM pg_class c "
                                                    "WHERE c.relnamespace = 'public'::regnamespace "
                                                    "AND c.relkind IN ('r', 'p') ORDER BY 1"));
    QSet<QString> kept;
    target.begin();
    for (const QString &table : tables) {
        const TableInfo *info = source.table(table);
        // A name the source cannot describe is skipped and not added to kept, so a same-named
        // SQLite table is dropped below.
        if (!info)
            continue;
        // Names are kept lower-cased so the drop loop matches them however either side spells
        // them.
        kept.insert(table.toLower());
        if (const TableInfo *existing = target.table(table)) {
            // A column the account set gained on PostgreSQL is added here too.
            QStringList added;
            for (const TableColumn &column : info->columns) {
                // Added columns take the SQLite type only: no NOT NULL, which SQLite would refuse
                // on ADD COLUMN without a default.
                if (!existing->column(column.name))
                    added << QStringLiteral("ALTER TABLE %1 ADD COLUMN %2 %3")
                                 .arg(quoted(table), quoted(column.name), sqliteType(column));
            }
            for (const QString &sql : std::as_const(added))
                target.execute(sql);
        } else {
            createTable(source, target, *info);
        }
        target.forgetSchema();
        QStringList columns;
        for (const TableColumn &column : info->columns)
            columns << column.name;
        copyRows(source, target, table, columns);
    }
    // Tables of the account schema the account set no longer has.
    for (const QString &table : target.tableNames()) {
        // SQLite's own sqlite_ tables (AUTOINCREMENT makes sqlite_sequence) are never dropped.
        if (!kept.contains(table.toLower()) && !table.startsWith(u"sqlite_"))
            target.execute(QStringLiteral("DROP TABLE %1").arg(quoted(table)));
    }
    // One commit for the whole file: a failure anywhere leaves nothing of the transaction written.
    target.commit();
}

} // namespace

void toSqlite(PostgresDatabase &source, const QString &accountSchema, const QString &targetPath)
{
    // An existing target is never overwritten, not even by an earlier backup of the same name.
    if (QFile::exists(targetPath))
        throw ServerError(QStringLiteral("备份文件 %1 已经存在，不会覆盖").arg(targetPath));
    const QString building = targetPath + QStringLiteral(".building");
    // Leftovers of an earlier, interrupted attempt, including SQLite's write-ahead log and
    // shared-memory files, are cleared before the new build starts.
    for (const QString &suffix : {QString(), QStringLiteral("-wal"), QStringLiteral("-shm")})
        QFile::remove(building + suffix);
    // The snapshot is opened before anything is read, so the table list, their definitions and all
    // rows come from the same moment.
    source.beginSnapshot();
    try {
        {
            // The inner block closes the SQLite file before the snapshot commits and before the
            // rename, so the file renamed is complete.
            SqliteDatabase target(building, SqliteDatabase::Mode::Create);
            try {
                writeAll(source, target, accountSchema);
            } catch (...) {
                // The SQLite transaction is undone before the exception leaves the block that
                // closes the file.
                if (target.inTransaction())
                    target.rollback();
                throw;
            }
            // One file, no write-ahead log beside it.
            target.executeScript(QStringLiteral("PRAGMA journal_mode=DELETE"));
        }
        source.commit();
    } catch (...) {
        // Ends the snapshot and deletes the partial file with its companions, then rethrows the
        // original error.
        source.rollback();
        for (const QString &suffix : {QString(), QStringLiteral("-wal"), QStringLiteral("-shm")})
            QFile::remove(building + suffix);
        throw;
    }
    // A file may have appeared at targetPath during the build; QFile::rename does not overwrite
    // one, so either case is reported and the built file removed.
    if (QFile::exists(targetPath) || !QFile::rename(building, targetPath)) {
        QFile::remove(building);
        throw ServerError(QStringLiteral("无法写入备份文件 %1").arg(targetPath));
    }
}

} // namespace PostgresBackup
