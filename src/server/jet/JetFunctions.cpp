/*
 * Registers each entry of a static table as an SQLite function on one connection and sends every
 * call through a single dispatcher. The dispatcher finds its entry from SQLite's user data, builds
 * a Call over the arguments and runs the entry's body. It then passes the resulting Value to
 * deliver, which sets SQLite's result. Every failure on the way becomes a SQLite error result
 * inside the dispatcher: CallFailure with its own message, std::bad_alloc as out of memory,
 * anything else as a generic message.
 */
#include "server/jet/JetFunctions.h"

#include "server/jet/functions/FunctionBodies.h"

#include <sqlite3.h>

#include <cmath>
#include <new>

namespace {

using namespace Jet::Functions;

// Each entry's address is SQLite's user data for its function, so entries must stay in place as
// long as the connection uses them; a static array lasts for the whole program. The two + entries
// differ only in their jet_* name and their body.
const Function functions[] = {
    {"jet_val", "Val", valBody},
    {"jet_cstr", "CStr", cstrBody},
    {"jet_cdbl", "CDbl", cdblBody},
    {"jet_csng", "CSng", csngBody},
    {"jet_clng", "CLng", clngBody},
    {"jet_cint", "CInt", cintBody},
    {"jet_ccur", "CCur", ccurBody},
    {"jet_cbool", "CBool", cboolBody},
    {"jet_cdate", "CDate", cdateBody},
    {"jet_datevalue", "DateValue", datevalueBody},
    {"jet_timevalue", "TimeValue", timevalueBody},
    {"jet_str", "Str", strBody},
    {"jet_nz", "Nz", nzBody},
    {"jet_isnumeric", "IsNumeric", isnumericBody},
    {"jet_isdate", "IsDate", isdateBody},

    {"jet_left", "Left", leftBody},
    {"jet_right", "Right", rightBody},
    {"jet_mid", "Mid", midBody},
    {"jet_len", "Len", lenBody},
    {"jet_trim", "Trim", trimBody},
    {"jet_ltrim", "LTrim", ltrimBody},
    {"jet_rtrim", "RTrim", rtrimBody},
    {"jet_ucase", "UCase", ucaseBody},
    {"jet_lcase", "LCase", lcaseBody},
    {"jet_instr", "InStr", instrBody},
    {"jet_space", "Space", spaceBody},
    {"jet_string", "String", stringBody},
    {"jet_replace", "Replace", replaceBody},
    {"jet_strcomp", "StrComp", strcompBody},
    {"jet_asc", "Asc", ascBody},
    {"jet_chr", "Chr", chrBody},

    {"jet_int", "Int", intBody},
    {"jet_fix", "Fix", fixBody},
    {"jet_round", "Round", roundBody},
    {"jet_sgn", "Sgn", sgnBody},
    {"jet_sqr", "Sqr", sqrBody},
    {"jet_exp", "Exp", expBody},
    {"jet_log", "Log", logBody},

    {"jet_div", "/", divBody, true, true},
    {"jet_intdiv", "\\", intdivBody, true, true},
    {"jet_mod", "Mod", modBody, true, true},
    {"jet_pow", "^", powBody, true, true},
    {"jet_concat", "&", concatBody, true, true},
    {"jet_join", "+", joinBody, true, true},
    {"jet_plus", "+", plusBody, true, true},

    {"jet_date", "Date", dateBody, false},
    {"jet_now", "Now", nowBody, false},
    {"jet_time", "Time", timeBody, false},
    {"jet_year", "Year", yearBody},
    {"jet_month", "Month", monthBody},
    {"jet_day", "Day", dayBody},
    {"jet_hour", "Hour", hourBody},
    {"jet_minute", "Minute", minuteBody},
    {"jet_second", "Second", secondBody},
    {"jet_weekday", "Weekday", weekdayBody},
    {"jet_dateserial", "DateSerial", dateserialBody},
    {"jet_timeserial", "TimeSerial", timeserialBody},
    {"jet_dateadd", "DateAdd", dateaddBody},
    {"jet_datediff", "DateDiff", datediffBody},
    {"jet_datepart", "DatePart", datepartBody},

    {"jet_fits", "jet_fits", fitsBody},
    {"jet_yesno", "jet_yesno", yesnoBody},

    {"jet_format", "Format", formatBody},
    {"jet_choose", "Choose", chooseBody},
};

// Turns a body's Value into the matching sqlite3_result_* call. An infinite or NaN real is refused
// as overflow instead of being returned, and dispatch catches the thrown CallFailure.
void deliver(const Call &call, const Value &value)
{
    sqlite3_context *context = call.context();
    switch (value.kind) {
    case Value::Null:
        sqlite3_result_null(context);
        break;
    case Value::Integer:
        sqlite3_result_int64(context, value.integer);
        break;
    case Value::Real:
        if (!std::isfinite(value.real))
            throw CallFailure{overflowMessage()};
        sqlite3_result_double(context, value.real);
        break;
    case Value::Text: {
        // The length is checked on the QString, before any UTF-8 copy is made.
        checkTextLength(value.text.size());
        const QByteArray utf8 = value.text.toUtf8();
        if (utf8.isEmpty()) { // empty text, never Null
            // A string literal lives for the whole program, so SQLITE_STATIC lets SQLite keep the
            // pointer without copying.
            sqlite3_result_text(context, "", 0, SQLITE_STATIC);
            break;
        }
        // utf8 is destroyed when this case ends, so SQLITE_TRANSIENT makes SQLite take its own
        // copy.
        sqlite3_result_text64(context,
                              utf8.constData(),
                              sqlite3_uint64(utf8.size()),
                              SQLITE_TRANSIENT,
                              SQLITE_UTF8);
        break;
    }
    case Value::Argument:
        // An argument handed back this way keeps its SQLite type and value exactly, with no round
        // trip through Value.
        sqlite3_result_value(context, value.argument);
        break;
    }
}

// What SQLite hands the statement's caller. Nothing may be thrown from here:
// SQLite's C frames lie between this function and the request.
void refuse(sqlite3_context *context, const QString &message) noexcept
{
    // Converting the message allocates and may throw; any such failure is reported as out of
    // memory instead.
    try {
        const QByteArray utf8 = message.toUtf8();
        sqlite3_result_error(context, utf8.constData(), int(utf8.size()));
    } catch (...) {
        sqlite3_result_error_nomem(context);
    }
}

// Every function is registered for any number of arguments and counts them
// itself, so that a wrong count gets the function's own message. No exception
// leaves a call, whatever a body throws.
void dispatch(sqlite3_context *context, int argc, sqlite3_value **argv) noexcept
{
    // The user data is the address of this function's table entry, given at registration.
    const auto *function = static_cast<const Function *>(sqlite3_user_data(context));
    try {
        // Call is built inside the try, so a throw while building it is handled the same way as
        // one from the body.
        Call call(*function, context, argc, argv);
        deliver(call, function->body(call));
    } catch (const CallFailure &failure) {
        refuse(context, failure.message);
    } catch (const std::bad_alloc &) {
        sqlite3_result_error_nomem(context);
    } catch (...) {
        // Any other exception gets a generic message that names the function by its Jet name.
        refuse(context,
               QStringLiteral("函数 %1 内部出错，未能算出结果")
                   .arg(QLatin1StringView(function->jetName)));
    }
}

} // namespace

void registerJetFunctions(sqlite3 *db)
{
    for (const Function &function : functions) {
        // Only entries marked deterministic get SQLITE_DETERMINISTIC, which lets SQLite treat
        // repeated calls with the same arguments as giving the same result.
        const int flags = SQLITE_UTF8 | (function.deterministic ? SQLITE_DETERMINISTIC : 0);
        // An argument count of -1 registers each name for any number of arguments. The const_cast
        // is needed because SQLite takes user data as a non-const void pointer.
        sqlite3_create_function_v2(db,
                                   function.sqlName,
                                   -1,
                                   flags,
                                   const_cast<Function *>(&function),
                                   dispatch,
                                   nullptr,
                                   nullptr,
                                   nullptr);
    }
}
