#pragma once

#include <QString>
#include <QStringList>

class Database;
class DataFolder;
class QTextStream;

// The consistency of an account set's bills and stock ledger:
// - lines whose header is gone;
// - item bills without a line;
// - fully audited bills that post stock whose ledger rows differ from what
//   their lines post;
// - ledger rows of bills that are not fully audited, or that are gone;
// - bill numbers used twice, and a line number used twice in one bill.
// Each finding is one line of text.
QStringList checkBills(Database &db);

// "qingsong-server check": prints the findings; exit status 0 when there are
// none, 1 when there are, 2 when the account set cannot be opened.
int runCheckCommand(const DataFolder &folder,
                    const QString &accountNo,
                    QTextStream &out,
                    QTextStream &err);
