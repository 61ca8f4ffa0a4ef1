#pragma once

#include <QStringList>

// qingsong-loadclient: one user entering bills as fast as the program lets
// them, for the concurrency and durability tests and the bench of bills per
// second. It logs in as SYS and enters, through the windows themselves drawn
// off screen, purchase receipts of five lines (every other one audited to
// the company's last level) and sales at the till (F9: saved, audited and
// posted at once). Each bill the server acknowledged goes to the log at once
// (LoadLog.h). A request that fails is logged with what the user was told;
// the client then waits for the server to answer again and goes on with a
// new bill.
//
//   qingsong-loadclient --port N [--host ADDR] [--account NO] --bills N
//                       --seed S --log FILE [--sales PERCENT] [--items N]
//                       [--wait SECONDS]
int runLoadClient(const QStringList &arguments);
