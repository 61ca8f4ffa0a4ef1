#pragma once

#include "server/jet/JetAst.h"
#include "server/jet/Translation.h"

namespace Jet {

class Schema;

// Writes a parsed Jet statement as SQLite SQL with Jet's meaning: names are
// resolved against the database's tables, values take Jet's types, and the
// functions and operators Jet defines differently are called through the
// jet_ functions registered on the connection. Throws JetError for what Jet
// would refuse.
class SqliteGenerator
{
public:
    explicit SqliteGenerator(Schema &schema);
    ~SqliteGenerator();

    Translation generate(const Statement &statement);

private:
    class Impl;
    Impl *d;
};

} // namespace Jet
