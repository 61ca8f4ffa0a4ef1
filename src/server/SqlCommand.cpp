/*
 * Runs one SQL statement from the command line through an operator Session, by the same handle
 * path a client's requests take, and prints the result as tab-separated text. runSqlCommand
 * connects to the account set unless the registry was asked for, then asks the session whether the
 * statement returns rows. It then either opens the statement and fetches packets until end of
 * data, or executes it and reports the rows affected; formatCell turns each cell into one field.
 */
#include "server/SqlCommand.h"

#include "common/JetDate.h"
#include "common/Protocol.h"
#include "common/WireValue.h"
#include "server/DataFolder.h"
#include "server/Session.h"
#include "server/store/Database.h"

#include <QCborArray>
#include <QStringList>
#include <QTextStream>

using namespace Protocol;

QString formatCell(const QCborValue &value)
{
    if (WireValue::isDate(value))
        return JetDate::toText(WireValue::dateSerial(value));
    switch (value.type()) {
    case QCborValue::Null:
    case QCborValue::Undefined:
        return QStringLiteral("NULL");
    case QCborValue::True:
        return QStringLiteral("-1"); // Jet's True
    case QCborValue::False:
        return QStringLiteral("0");
    case QCborValue::Integer:
        return QString::number(value.toInteger());
    case QCborValue::Double:
        return WireValue::formatNumber(value.toDouble());
    case QCborValue::ByteArray:
        return QStringLiteral("0x") + QString::fromLatin1(value.toByteArray().toHex());
    default: {
        // Keeps one row on one line and the columns apart.
        QString text = value.toString();
        // Backslash is escaped first: a tab becomes \t and a literal backslash followed by t
        // becomes \\t, which stay distinct, whereas escaping backslash last would double the tab's
        // escape too.
        text.replace(QLatin1Char('\\'), QStringLiteral("\\\\"));
        text.replace(QLatin1Char('\t'), QStringLiteral("\\t"));
        text.replace(QLatin1Char('\n'), QStringLiteral("\\n"));
        text.replace(QLatin1Char('\r'), QStringLiteral("\\r"));
        return text;
    }
    }
}

namespace {

QCborMap call(Session &session, QLatin1StringView op, const QCborMap &args)
{
    // The request carries no id; the encoded reply is decoded straight back into a map so the
    // caller can read ok, result and error.
    return QCborValue::fromCbor(session.handle(QCborMap{{Key::Op, QString(op)}, {Key::Args, args}}))
        .toMap();
}

} // namespace

int runSqlCommand(const DataFolder &folder,
                  const QString &accountNo,
                  bool registry,
                  const QString &statement,
                  QTextStream &out,
                  QTextStream &err)
{
    ProviderCatalog providers;
    Session session(folder, providers);
    // Operator mode lets the statement run without a login.
    session.actAsOperator();
    if (!registry) {
        QCborMap args;
        args.insert(Key::AccountNo, accountNo);
        const QCborMap connected = call(session, Op::ConnectAct, args);
        // Exit code 2 means the account set could not be opened: either the request failed or its
        // result was marked refused.
        if (!connected.value(Key::Ok).toBool()
            || connected.value(Key::Result).toMap().value(Key::Refused).toBool()) {
            err << QStringLiteral("帐套 %1 不存在或无法打开").arg(accountNo) << Qt::endl;
            return 2;
        }
    }
    QCborMap args;
    args.insert(Key::Provider, registry ? QStringLiteral("dspAccounts") : QStringLiteral("pTmp"));
    args.insert(Key::Command, statement);

    // A statement that returns rows is opened; any other is executed.
    bool rows = false;
    // A statement that cannot be translated fails here with exit code 1, before anything is opened
    // or executed.
    try {
        rows = session.returnsRows(args);
    } catch (const ServerError &error) {
        err << error.message() << Qt::endl;
        return 1;
    }
    const QCborMap reply = call(session, rows ? Op::Open : Op::Execute, args);
    if (!reply.value(Key::Ok).toBool()) {
        err << reply.value(Key::Error).toString() << Qt::endl;
        return 1;
    }
    const QCborMap result = reply.value(Key::Result).toMap();
    if (!rows) {
        // The count goes to err, so out carries only the rows of a query.
        err << QStringLiteral("%1 行受影响").arg(result.value(Key::RowsAffected).toInteger())
            << Qt::endl;
        return 0;
    }
    QStringList header;
    for (const QCborValue &column : result.value(Key::Columns).toArray())
        header << column.toMap().value(Key::Name).toString();
    out << header.join(QLatin1Char('\t')) << '\n';
    // A large result comes in several packets.
    QCborMap packet = result;
    for (;;) {
        for (const QCborValue &row : packet.value(Key::Rows).toArray()) {
            QStringList cells;
            for (const QCborValue &cell : row.toArray())
                cells << formatCell(cell);
            out << cells.join(QLatin1Char('\t')) << '\n';
        }
        // A packet without Eof counts as the last, since toBool defaults to true here.
        if (packet.value(Key::Eof).toBool(true))
            break;
        QCborMap fetchArgs;
        // Every fetch names the cursor from the first result.
        fetchArgs.insert(Key::Cursor, result.value(Key::Cursor));
        const QCborMap more = call(session, Op::Fetch, fetchArgs);
        if (!more.value(Key::Ok).toBool()) {
            // Rows already written to out are flushed before the error is written to err.
            out.flush();
            err << more.value(Key::Error).toString() << Qt::endl;
            return 1;
        }
        packet = more.value(Key::Result).toMap();
    }
    out.flush();
    return 0;
}
