/*
 * Builds the SQL that prepares a PostgreSQL database for Jet columns, and maps Jet field types to
 * PostgreSQL column type names and back. setupScript() joins three parts: an idempotent DO block
 * that creates the collation and four domains, the SQL function files read from Qt resources by
 * functions(), and a function that returns setupRevision(). setupRevision() hashes only the
 * resource files' text, so changing any of those files changes the recorded revision. columnType()
 * writes a type name, and fromTypeName() reads one back, accepting both the domain names and
 * PostgreSQL's built-in names.
 */
#include "server/jet/PostgresTypes.h"

#include <QCryptographicHash>
#include <QFile>

namespace PostgresTypes {

namespace {

// Concatenates the resource files in the listed order, with a newline after each so one file's
// last statement cannot run into the next. A file that cannot be opened is left out, which also
// changes the revision digest.
QString functions()
{
    QString script;
    for (const char *name : {"postgres_functions.sql",
                             "postgres_number_functions.sql",
                             "postgres_text_functions.sql",
                             "postgres_date_functions.sql",
                             "postgres_format_functions.sql",
                             "postgres_schema_watch.sql"}) {
        QFile file(QStringLiteral(":/jet/") + QLatin1StringView(name));
        if (file.open(QIODevice::ReadOnly))
            script += QString::fromUtf8(file.readAll()) + QLatin1Char('\n');
    }
    return script;
}

} // namespace

QString setupRevision()
{
    // The function-local static hashes the script once per process, and C++ makes that first
    // initialization thread-safe. The result is 40 lowercase hex characters.
    static const QString revision = QString::fromLatin1(
        QCryptographicHash::hash(functions().toUtf8(), QCryptographicHash::Sha1).toHex());
    return revision;
}

// Each DO-block step checks the catalog first and the revision function uses CREATE OR REPLACE, so
// the whole script may run on an already prepared database. The revision is plain hex, so placing
// it inside single quotes needs no escaping.
QString setupScript()
{
    // Secondary strength: accents count, case does not. Byte, currency,
    // boolean and date-time keep the representation SQLite gives them.
    return QStringLiteral(
               "DO $$ BEGIN\n"
               "  IF NOT EXISTS (SELECT 1 FROM pg_collation WHERE collname = 'zh_nocase') THEN\n"
               "    CREATE COLLATION zh_nocase (provider = icu, locale = 'zh-u-ks-level2',\n"
               "                                deterministic = false);\n"
               "  END IF;\n"
               "  IF NOT EXISTS (SELECT 1 FROM pg_type WHERE typname = 'tinyint') THEN\n"
               "    CREATE DOMAIN tinyint AS smallint;\n"
               "  END IF;\n"
               "  IF NOT EXISTS (SELECT 1 FROM pg_type WHERE typname = 'currency') THEN\n"
               "    CREATE DOMAIN currency AS double precision;\n"
               "  END IF;\n"
               "  IF NOT EXISTS (SELECT 1 FROM pg_type WHERE typname = 'yesno') THEN\n"
               "    CREATE DOMAIN yesno AS smallint;\n"
               "  END IF;\n"
               "  IF NOT EXISTS (SELECT 1 FROM pg_type WHERE typname = 'datetime') THEN\n"
               "    CREATE DOMAIN datetime AS double precision;\n"
               "  END IF;\n"
               "END $$;\n")
           + functions()
           + QStringLiteral("CREATE OR REPLACE FUNCTION jet.setup_revision() RETURNS text\n"
                            "LANGUAGE sql IMMUTABLE AS $$ SELECT '%1'::text $$;\n")
                 .arg(setupRevision());
}

QString columnType(FieldType type, int size)
{
    // Only the text types get this suffix, giving " COLLATE zh_nocase" from TextCollation.
    const QString collate = QStringLiteral(" COLLATE ") + QLatin1StringView(TextCollation);
    switch (type) {
    case FieldType::Text:
        // A missing or non-positive width falls back to 255, matching fromTypeName:
        // columnType(Text, 0) gives "varchar(255) COLLATE zh_nocase".
        return QStringLiteral("varchar(%1)").arg(size > 0 ? size : 255) + collate;
    case FieldType::Memo:
        return QStringLiteral("text") + collate;
    case FieldType::TinyInt:
        return QStringLiteral("tinyint");
    case FieldType::SmallInt:
        return QStringLiteral("smallint");
    case FieldType::Integer:
        return QStringLiteral("integer");
    case FieldType::Float:
        return QStringLiteral("double precision");
    case FieldType::Currency:
        return QStringLiteral("currency");
    case FieldType::Boolean:
        return QStringLiteral("yesno");
    case FieldType::DateTime:
        return QStringLiteral("datetime");
    case FieldType::Blob:
        return QStringLiteral("bytea");
    case FieldType::Unknown:
        break;
    }
    // A column SQLite declared without a type takes any value; text is what
    // every value can be written as.
    return QStringLiteral("text") + collate;
}

// The names are compared exactly and with case, so an unmatched name leaves result as
// DeclaredType's default. The mapping is lossy: int8 and bigint read back as Integer and numeric
// as Float, and an Unknown column written as text reads back as Memo.
DeclaredType fromTypeName(const QString &typeName, int size)
{
    DeclaredType result;
    // bpchar is PostgreSQL's internal name for char(n).
    if (typeName == u"varchar" || typeName == u"bpchar") {
        result.type = FieldType::Text;
        result.size = size > 0 ? size : 255;
    } else if (typeName == u"text") {
        result.type = FieldType::Memo;
    } else if (typeName == u"tinyint") {
        result.type = FieldType::TinyInt;
    } else if (typeName == u"int2" || typeName == u"smallint") {
        result.type = FieldType::SmallInt;
    } else if (typeName == u"int4" || typeName == u"int8" || typeName == u"integer"
               || typeName == u"bigint") {
        result.type = FieldType::Integer;
    } else if (typeName == u"float8" || typeName == u"float4" || typeName == u"numeric"
               || typeName == u"double precision") {
        result.type = FieldType::Float;
    } else if (typeName == u"currency") {
        result.type = FieldType::Currency;
    } else if (typeName == u"yesno" || typeName == u"bool") {
        result.type = FieldType::Boolean;
    } else if (typeName == u"datetime") {
        result.type = FieldType::DateTime;
    } else if (typeName == u"bytea") {
        result.type = FieldType::Blob;
    }
    return result;
}

} // namespace PostgresTypes
