#include "server/store/SchemaUpgrade.h"

#include "common/SqlText.h"
#include "server/jet/TextCollation.h"
#include "server/store/SqliteDatabase.h"

#include <QMap>
#include <QRegularExpression>

#include <sqlite3.h>

namespace SchemaUpgrade {

namespace {

// Where the text at i stops being part of a quoted name, a string or a
// comment that starts there; i itself when nothing starts there.
qsizetype skipQuotedOrComment(const QString &text, qsizetype i)
{
    // Precondition: i < text.size(); each caller loops while i is inside the text.
    const QChar c = text.at(i);
    // Returns text.size() when the closing character never comes, so an unclosed string or name
    // runs to the end. Example: 'it''s' from 0: the quotes at 3 and 4 are skipped together, and
    // the quote at 6 gives 7.
    const auto until = [&](QChar close) {
        qsizetype j = i + 1;
        while (j < text.size()) {
            if (text.at(j) == close) {
                // a doubled quote stands for itself
                if (close != u']' && j + 1 < text.size() && text.at(j + 1) == close) {
                    j += 2;
                    continue;
                }
                return j + 1;
            }
            ++j;
        }
        return j;
    };
    if (c == u'\'' || c == u'"' || c == u'`')
        return until(c);
    if (c == u'[')
        return until(u']');
    // A line comment ends just after its newline, or at the end of the text.
    if (c == u'-' && i + 1 < text.size() && text.at(i + 1) == u'-') {
        const qsizetype end = text.indexOf(u'\n', i);
        return end < 0 ? text.size() : end + 1;
    }
    if (c == u'/' && i + 1 < text.size() && text.at(i + 1) == u'*') {
        const qsizetype end = text.indexOf(QStringLiteral("*/"), i + 2);
        return end < 0 ? text.size() : end + 2;
    }
    return i;
}

// Both comments and quoted text move skipQuotedOrComment forward; only '-' and '/' can begin a
// comment, which tells the two apart.
bool isComment(const QString &text, qsizetype i)
{
    return (text.at(i) == u'-' || text.at(i) == u'/') && skipQuotedOrComment(text, i) != i;
}

QString unquoted(const QString &name)
{
    // Strips one pair of enclosing delimiters; doubled quotes inside are left as they are.
    if (name.size() >= 2
        && ((name.front() == u'"' && name.back() == u'"')
            || (name.front() == u'[' && name.back() == u']')
            || (name.front() == u'`' && name.back() == u'`')))
        return name.mid(1, name.size() - 2);
    return name;
}

// One column definition (or table constraint) of a CREATE TABLE: where its
// text begins and where its last word ends, comments around it left out.
struct Definition
{
    qsizetype begin = 0;
    qsizetype end = 0;
};

// open is the position of the list's opening parenthesis; the walk splits on commas at depth 1 and
// stops at the matching ')', stored in *close. Quoted spans extend the current definition but
// comments do not, so "a BIT -- note" ends right after BIT. Unbalanced text gives an empty list
// and leaves *close unchanged.
QList<Definition> definitions(const QString &text, qsizetype open, qsizetype *close)
{
    QList<Definition> found;
    int depth = 0;
    Definition current{-1, -1};
    for (qsizetype i = open; i < text.size();) {
        const qsizetype skipped = skipQuotedOrComment(text, i);
        if (skipped != i) {
            if (!isComment(text, i)) {
                if (current.begin < 0)
                    current.begin = i;
                current.end = skipped;
            }
            i = skipped;
            continue;
        }
        const QChar c = text.at(i);
        if (c == u'(') {
            // Only the outer parenthesis is dropped; inner ones, as in DECIMAL(10,2) or
            // CHECK(...), become part of the definition, and their commas do not split it because
            // depth is then above 1.
            if (depth++ == 0) {
                ++i;
                continue;
            }
        } else if (c == u')') {
            if (--depth == 0) {
                if (current.begin >= 0)
                    found.append(current);
                *close = i;
                return found;
            }
        } else if (c == u',' && depth == 1) {
            if (current.begin >= 0)
                found.append(current);
            current = {-1, -1};
            ++i;
            continue;
        }
        // Spaces never start or extend a definition, so end lies just after its last visible
        // character.
        if (!c.isSpace() && depth >= 1) {
            if (current.begin < 0)
                current.begin = i;
            current.end = i + 1;
        }
        ++i;
    }
    return {};
}

// For a table constraint such as "PRIMARY KEY (a)" this gives "PRIMARY", a keyword and not a
// column name.
QString firstWord(const QString &text, qsizetype begin, qsizetype end)
{
    const qsizetype skipped = skipQuotedOrComment(text, begin);
    if (skipped != begin)
        return unquoted(text.mid(begin, skipped - begin));
    qsizetype i = begin;
    while (i < end && (text.at(i).isLetterOrNumber() || text.at(i) == u'_'))
        ++i;
    return text.mid(begin, i - begin);
}

struct ColumnShape
{
    QString name;
    QString type;
    bool notNull = false;
    QString defaultValue;
    int primaryKey = 0;
};

// table_info columns are 1 name, 2 declared type, 3 notnull, 4 default text and 5 primary key
// position; a Null default reads as an empty string. A table that cannot be prepared gives an
// empty list.
QList<ColumnShape> shapeOf(sqlite3 *db, const QString &table)
{
    QList<ColumnShape> shape;
    sqlite3_stmt *statement = nullptr;
    const QByteArray sql
        = QStringLiteral("PRAGMA table_info(%1)").arg(SqlText::quoteIdentifier(table)).toUtf8();
    if (sqlite3_prepare_v2(db, sql.constData(), -1, &statement, nullptr) != SQLITE_OK)
        return shape;
    while (sqlite3_step(statement) == SQLITE_ROW) {
        const auto text = [&](int i) {
            return QString::fromUtf8(
                reinterpret_cast<const char *>(sqlite3_column_text(statement, i)));
        };
        shape.append({text(1),
                      text(2),
                      sqlite3_column_int(statement, 3) != 0,
                      text(4),
                      sqlite3_column_int(statement, 5)});
    }
    sqlite3_finalize(statement);
    return shape;
}

// Whether the new definition describes the same table with the columns made
// NOT NULL DEFAULT 0, as SQLite itself reads it.
bool sameButConstrained(const QList<ColumnShape> &before,
                        const QString &newDefinition,
                        const QStringList &columns)
{
    sqlite3 *scratch = nullptr;
    // The handle is closed on failure too, since sqlite3_open_v2 may allocate one even when it
    // fails.
    if (sqlite3_open_v2(":memory:", &scratch, SQLITE_OPEN_READWRITE, nullptr) != SQLITE_OK) {
        sqlite3_close_v2(scratch);
        return false;
    }
    // A new definition SQLite cannot parse makes the comparison fail at once.
    bool same = sqlite3_exec(scratch, newDefinition.toUtf8().constData(), nullptr, nullptr, nullptr)
                == SQLITE_OK;
    QString table;
    if (same) {
        sqlite3_stmt *statement = nullptr;
        // The scratch database holds only the table just created, so the first table row names it.
        sqlite3_prepare_v2(scratch,
                           "select name from sqlite_schema where type = 'table'",
                           -1,
                           &statement,
                           nullptr);
        if (sqlite3_step(statement) == SQLITE_ROW)
            table = QString::fromUtf8(
                reinterpret_cast<const char *>(sqlite3_column_text(statement, 0)));
        sqlite3_finalize(statement);
    }
    const QList<ColumnShape> after = same ? shapeOf(scratch, table) : QList<ColumnShape>();
    sqlite3_close_v2(scratch);
    // Columns must match in count, name, type and key position. Changed columns must now be NOT
    // NULL with a default, and an old default must be kept: "b BIT DEFAULT -1" must still default
    // to -1. Every other column must be unchanged.
    same = same && after.size() == before.size();
    for (qsizetype i = 0; same && i < after.size(); ++i) {
        const ColumnShape &a = after.at(i);
        const ColumnShape &b = before.at(i);
        const bool changed = columns.contains(b.name, Qt::CaseInsensitive);
        same = a.name == b.name && a.type == b.type && a.primaryKey == b.primaryKey
               && (changed ? a.notNull && !a.defaultValue.isEmpty()
                                 && (b.defaultValue.isEmpty() || a.defaultValue == b.defaultValue)
                           : a.notNull == b.notNull && a.defaultValue == b.defaultValue);
    }
    return same;
}

void exec(SqliteDatabase &db, const QString &sql)
{
    db.executeScript(sql);
}

// The first column of the first row as text; an empty string when there is no row.
QString scalarText(SqliteDatabase &db, const QString &sql, const QVariantList &params = {})
{
    auto cursor = db.query(sql, params);
    return cursor->next() ? cursor->value(0).toString() : QString();
}

// Writes new definitions of tables, indexes or views in place, as SQLite
// documents for changes that leave the stored rows as they are; the caller
// has made the rows fit them.
void writeDefinitions(SqliteDatabase &db, const QList<QPair<QString, QString>> &definitions)
{
    if (definitions.isEmpty())
        return;
    // schema_version is raised by one after the write so that connections, this one included,
    // parse the schema again instead of using their cached copy.
    const qint64 schemaVersion = scalarText(db, QStringLiteral("PRAGMA schema_version")).toLongLong();
    exec(db, QStringLiteral("PRAGMA writable_schema = ON"));
    try {
        for (const auto &[name, definition] : definitions)
            db.execute(QStringLiteral("UPDATE sqlite_schema SET sql = ? WHERE name = ?"),
                       {definition, name});
        exec(db, QStringLiteral("PRAGMA schema_version = %1").arg(schemaVersion + 1));
    } catch (...) {
        exec(db, QStringLiteral("PRAGMA writable_schema = OFF"));
        throw;
    }
    exec(db, QStringLiteral("PRAGMA writable_schema = OFF"));
    // Drops db's cached table descriptions, which describe the old definitions.
    db.forgetSchema();
}

void quickCheck(SqliteDatabase &db, const QString &table)
{
    const QString check
        = scalarText(db,
                     QStringLiteral("PRAGMA quick_check(%1)").arg(SqlText::quoteIdentifier(table)));
    // Any answer other than "ok" fails the upgrade, and its text goes into the message.
    if (check != u"ok")
        throw ServerError(QStringLiteral("表 %1 升级后检查未通过：%2").arg(table, check));
}

// Step 1: a Yes/No column is False unless set and never Null, as in Jet.
QStringList yesNoNeverNull(SqliteDatabase &db)
{
    QStringList done;
    QList<QPair<QString, QString>> definitionsToWrite; // table, new CREATE TABLE
    for (const QString &table : db.tableNames()) {
        const QString kind = scalarText(db,
                                        QStringLiteral(
                                            "select type from sqlite_schema where name = ?"),
                                        {table});
        // Only tables are rewritten; other names from tableNames are skipped.
        if (kind != u"table")
            continue;
        const QList<ColumnShape> shape = shapeOf(db.handle(), table);
        QStringList columns;
        for (const ColumnShape &column : shape) {
            // The declared type must be BIT exactly, in any case; a column qualifies when it may
            // be Null or has no default.
            if (column.type.compare(u"BIT", Qt::CaseInsensitive) == 0
                && (!column.notNull || column.defaultValue.isEmpty()))
                columns << column.name;
        }
        if (columns.isEmpty())
            continue;
        const QString oldDefinition
            = scalarText(db,
                         QStringLiteral(
                             "select sql from sqlite_schema where type = 'table' and name = ?"),
                         {table});
        const QString newDefinition = withYesNoConstraints(oldDefinition, columns);
        // An empty rewrite or a mismatch in the scratch check fails the whole upgrade, which
        // upgrade then rolls back.
        if (newDefinition.isEmpty() || !sameButConstrained(shape, newDefinition, columns))
            throw ServerError(QStringLiteral("无法读懂表 %1 的定义，是/否字段未能升级").arg(table));
        // Nulls become 0 before the definition claims NOT NULL, since writeDefinitions does not
        // touch stored rows.
        for (const QString &column : columns) {
            db.execute(QStringLiteral("UPDATE %1 SET %2 = 0 WHERE %2 IS NULL")
                           .arg(SqlText::quoteIdentifier(table), SqlText::quoteIdentifier(column)));
        }
        definitionsToWrite.append({table, newDefinition});
        done << QStringLiteral("表 %1 的是/否字段 %2 不再为空，缺省为 False")
                    .arg(table, columns.join(QStringLiteral("、")));
    }
    if (definitionsToWrite.isEmpty())
        return done;
    // All definitions are written together after every table's rows are fixed; each table is then
    // checked against its new definition.
    writeDefinitions(db, definitionsToWrite);
    for (const auto &[table, definition] : std::as_const(definitionsToWrite))
        quickCheck(db, table);
    return done;
}

// Every column of a table whose collation is the one named, as
// table -> columns.
QMap<QString, QStringList> columnsCollatedBy(SqliteDatabase &db, const QString &collation)
{
    QMap<QString, QStringList> found;
    for (const QString &table : db.tableNames()) {
        const QByteArray tableName = table.toUtf8();
        for (const ColumnShape &column : shapeOf(db.handle(), table)) {
            const QByteArray columnName = column.name.toUtf8();
            // sqlite3_table_column_metadata reports the declared collation of each column; columns
            // it cannot describe are left out.
            const char *collationOf = nullptr;
            if (sqlite3_table_column_metadata(db.handle(),
                                              "main",
                                              tableName.constData(),
                                              columnName.constData(),
                                              nullptr,
                                              &collationOf,
                                              nullptr,
                                              nullptr,
                                              nullptr)
                    == SQLITE_OK
                && collationOf
                && QString::fromUtf8(collationOf).compare(collation, Qt::CaseInsensitive) == 0)
                found[table] << column.name;
        }
    }
    return found;
}

// Step 2: text sorts in Chinese order, without regard to case, as Jet does on
// a Chinese system; it sorted by code point before. Equal texts stay equal,
// so the indexes are only rebuilt in the new order.
QStringList textInChineseOrder(SqliteDatabase &db)
{
    QList<QPair<QString, QString>> definitionsToWrite; // name, new definition
    {
        // The cursor lives in this block so it is finished before the schema is written.
        auto cursor = db.query(QStringLiteral(
            "select name, sql from sqlite_schema where type in ('table', 'index', 'view', "
            "'trigger') and sql is not null order by rowid"));
        while (cursor->next()) {
            const QString definition = cursor->value(1).toString();
            // Triggers are included since their bodies can contain COLLATE NOCASE too; only
            // definitions whose text changes are rewritten.
            const QString rewritten = withChineseCollation(definition);
            if (rewritten != definition)
                definitionsToWrite.append({cursor->value(0).toString(), rewritten});
        }
    }
    if (definitionsToWrite.isEmpty())
        return {};
    // The same tables and columns that used NOCASE must afterwards use the Jet collation, and none
    // NOCASE, or a definition was misread.
    const QMap<QString, QStringList> before = columnsCollatedBy(db, QStringLiteral("NOCASE"));
    writeDefinitions(db, definitionsToWrite);
    const QMap<QString, QStringList> after = columnsCollatedBy(db,
                                                               QString::fromLatin1(
                                                                   Jet::TextCollationName));
    if (!columnsCollatedBy(db, QStringLiteral("NOCASE")).isEmpty() || after != before)
        throw ServerError(QStringLiteral("无法读懂数据库中的表定义，文字排序未能升级"));
    // REINDEX by collation name rebuilds every index that uses it.
    exec(db, QStringLiteral("REINDEX %1").arg(QString::fromLatin1(Jet::TextCollationName)));
    QStringList done;
    // One check and one message for each table whose columns changed.
    for (auto it = after.cbegin(); it != after.cend(); ++it) {
        quickCheck(db, it.key());
        done << QStringLiteral("表 %1 的文字字段 %2 按中文（拼音）排序")
                    .arg(it.key(), it.value().join(QStringLiteral("、")));
    }
    return done;
}

} // namespace

QString withChineseCollation(const QString &definition)
{
    // "COLLATE NOCASE" as two words outside names, strings and comments,
    // whatever the case and the space between them.
    static const QRegularExpression
        collateNocase(QStringLiteral("(COLLATE)(\\s+)(NOCASE|\"NOCASE\")(?![A-Za-z0-9_])"),
                      QRegularExpression::CaseInsensitiveOption);
    QString result;
    qsizetype i = 0;
    while (i < definition.size()) {
        // Quoted names, strings and comments are copied unchanged, so a string reading COLLATE
        // NOCASE is never rewritten.
        const qsizetype skipped = skipQuotedOrComment(definition, i);
        if (skipped != i) {
            result += QStringView(definition).mid(i, skipped - i);
            i = skipped;
            continue;
        }
        // A match may start only at a word start, so XCOLLATE NOCASE is left as it is.
        const bool wordStart = i == 0
                               || !(definition.at(i - 1).isLetterOrNumber()
                                    || definition.at(i - 1) == u'_');
        if (wordStart) {
            // The anchor option makes the match begin exactly at i instead of searching further
            // on.
            const QRegularExpressionMatch match
                = collateNocase.match(definition,
                                      i,
                                      QRegularExpression::NormalMatch,
                                      QRegularExpression::AnchorAtOffsetMatchOption);
            if (match.hasMatch()) {
                result += match.captured(1) + match.captured(2)
                          + QLatin1StringView(Jet::TextCollationName);
                i += match.capturedLength(0);
                continue;
            }
        }
        result += definition.at(i);
        ++i;
    }
    return result;
}

QString withYesNoConstraints(const QString &createTable, const QStringList &columns)
{
    // The column list begins at the first '(' outside quotes and comments.
    qsizetype open = -1;
    for (qsizetype i = 0; i < createTable.size();) {
        const qsizetype skipped = skipQuotedOrComment(createTable, i);
        if (skipped != i) {
            i = skipped;
            continue;
        }
        if (createTable.at(i) == u'(') {
            open = i;
            break;
        }
        ++i;
    }
    if (open < 0)
        return QString();
    qsizetype close = -1;
    const QList<Definition> found = definitions(createTable, open, &close);
    if (close < 0)
        return QString();
    QString result = createTable;
    QStringList missing = columns;
    // From the last to the first, so that earlier positions stay where they are.
    for (qsizetype d = found.size() - 1; d >= 0; --d) {
        const Definition &definition = found.at(d);
        const QString name = firstWord(createTable, definition.begin, definition.end);
        qsizetype index = -1;
        // A duplicate name in columns is removed once for each definition that names it.
        for (qsizetype m = 0; m < missing.size(); ++m) {
            if (missing.at(m).compare(name, Qt::CaseInsensitive) == 0)
                index = m;
        }
        if (index < 0)
            continue;
        missing.removeAt(index);
        // The test reads the whole definition, upper-cased, with each run of spaces made single,
        // so "not  null" counts as NOT NULL.
        const QString text = createTable.mid(definition.begin, definition.end - definition.begin)
                                 .toUpper()
                                 .simplified();
        QString added;
        if (!text.contains(QStringLiteral("NOT NULL")))
            added += QStringLiteral(" NOT NULL");
        if (!text.contains(QStringLiteral(" DEFAULT ")))
            added += QStringLiteral(" DEFAULT 0");
        // Added after the definition's last word, before any comment or comma: "flag BIT" becomes
        // "flag BIT NOT NULL DEFAULT 0"; "flag BIT DEFAULT -1" gains only " NOT NULL".
        result.insert(definition.end, added);
    }
    // A column not found in the definition gives an empty result, which yesNoNeverNull treats as a
    // definition it cannot read.
    return missing.isEmpty() ? result : QString();
}

QStringList upgrade(SqliteDatabase &db)
{
    const auto version = [&db] {
        return scalarText(db, QStringLiteral("PRAGMA user_version")).toInt();
    };
    // A current database returns before any transaction begins.
    if (version() >= CurrentVersion)
        return {};
    db.begin();
    try {
        QStringList done;
        const int from = version(); // another connection may have upgraded meanwhile
        // Steps run in order, each only for versions below it: a database at version 1 gets step 2
        // only.
        if (from < 1)
            done += yesNoNeverNull(db);
        if (from < 2)
            done += textInChineseOrder(db);
        // The version is written last in the same transaction, so a failed step leaves it
        // unchanged.
        if (from < CurrentVersion)
            exec(db, QStringLiteral("PRAGMA user_version = %1").arg(CurrentVersion));
        db.commit();
        return done;
    } catch (...) {
        // The rollback undoes row updates and rewritten definitions; forgetSchema then drops any
        // table descriptions cached during the steps.
        db.rollback();
        db.forgetSchema();
        throw;
    }
}

} // namespace SchemaUpgrade
