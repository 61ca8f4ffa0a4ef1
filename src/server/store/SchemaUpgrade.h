#pragma once

#include <QString>
#include <QStringList>

class SqliteDatabase;

// Brings an account set made by an earlier version of the server up to the
// schema of this one, a numbered step at a time, when it is opened. The step
// reached is kept in the database's user_version; account.sql makes new
// account sets at the current one.
namespace SchemaUpgrade {

inline constexpr int CurrentVersion = 2;

// Runs the steps the database has not had yet, all in one transaction, and
// returns what they did (one line each, nothing when it was up to date).
// Throws ServerError when a step fails; the database is then left as it was.
QStringList upgrade(SqliteDatabase &db);

// The CREATE TABLE text with the named columns made NOT NULL DEFAULT 0
// (what they lack of it), comments and spelling kept; empty when the text
// cannot be read as a table definition or a column is not found.
QString withYesNoConstraints(const QString &createTable, const QStringList &columns);

// The definition (CREATE TABLE, INDEX, VIEW or TRIGGER) with each
// "COLLATE NOCASE" made the server's Chinese collation, names, strings and
// comments left as they are.
QString withChineseCollation(const QString &definition);

} // namespace SchemaUpgrade
