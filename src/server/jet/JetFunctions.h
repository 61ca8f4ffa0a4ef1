#pragma once

struct sqlite3;

// Jet's built-in functions and the operators whose meaning differs from
// SQLite's, as SQLite functions named jet_* on one connection. The SQLite
// generator calls them; they follow Jet's rules for Null, types, rounding and
// dates (day serials since 1899-12-30, booleans -1/0, text compared without
// regard to case). A call Jet would refuse fails with a Chinese message that
// names the function ("函数 Left 的参数无效", "溢出", "类型不匹配").
void registerJetFunctions(sqlite3 *db);
