#pragma once

#include <QString>

class DataFolder;
class QTextStream;

// Runs one statement on an account set or on the registry, through a session
// exactly as a client's open or execute would, and prints the rows as
// tab-separated text under a line of column names. Returns the exit code.
int runSqlCommand(const DataFolder &folder,
                  const QString &accountNo,
                  bool registry,
                  const QString &statement,
                  QTextStream &out,
                  QTextStream &err);

// One value as the sql command prints it.
QString formatCell(const class QCborValue &value);
