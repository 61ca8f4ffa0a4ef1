#pragma once

#include <QString>

class DataFolder;
class QTextStream;

// Publishes a client program in the registry's VersionInfor, with the
// SHA-256 digest of its bytes that a client checks after the download. The
// operator does this on the server machine; no client session can. Replaces
// the program published before. Returns the exit code.
int publishClient(const DataFolder &folder,
                  const QString &version,
                  const QString &programFile,
                  QTextStream &out,
                  QTextStream &err);
