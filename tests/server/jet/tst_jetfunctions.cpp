// Jet's built-in functions as the SQLite generator calls them, checked through
// real SQL. A result reads as the server prints it: NULL, a number in its
// shortest form, 'text' in quotes, or "error: " and the message.
#include "common/JetDate.h"
#include "common/WireValue.h"
#include "server/jet/JetFunctions.h"

#include <QDate>
#include <QTest>

#include <sqlite3.h>

// Each data slot fills the columns sql and expected through columns() and row(). Its test slot
// runs the shared check(), which evaluates one select on an in-memory SQLite database where
// initTestCase registered the jet_ functions. Only the first column of the first row counts.
class tst_JetFunctions : public QObject
{
    Q_OBJECT

    sqlite3 *m_db = nullptr;

    // Prepares the statement, steps once and reads column 0 of the first row. A statement that
    // fails to prepare, or a function that raises an error while stepping, comes back as "error: "
    // plus SQLite's message, which is how the expected messages below are matched.
    QString evaluate(const QString &sql)
    {
        sqlite3_stmt *statement = nullptr;
        const QByteArray text = sql.toUtf8();
        if (sqlite3_prepare_v2(m_db, text.constData(), int(text.size()), &statement, nullptr)
            != SQLITE_OK)
            return QStringLiteral("error: ") + QString::fromUtf8(sqlite3_errmsg(m_db));
        QString result;
        // Each statement here is a single select, so one step either yields its row or stops with
        // the function's error.
        if (sqlite3_step(statement) == SQLITE_ROW) {
            switch (sqlite3_column_type(statement, 0)) {
            case SQLITE_NULL:
                result = QStringLiteral("NULL");
                break;
            case SQLITE_INTEGER:
                result = QString::number(sqlite3_column_int64(statement, 0));
                break;
            case SQLITE_FLOAT:
                // Floats go through the server's number formatting, so the double that jet_pow(2,
                // 10) returns reads "1024", the same as the integer 1024 would. The typeof() rows
                // are what tell the two apart.
                result = WireValue::formatNumber(sqlite3_column_double(statement, 0));
                break;
            default:
                // Text, and a blob as well, is read with its byte count and put in single quotes.
                // So '' is empty text, distinct from NULL, and '12' is text, distinct from the
                // number 12.
                result = u'\''
                         + QString::fromUtf8(reinterpret_cast<const char *>(
                                                 sqlite3_column_text(statement, 0)),
                                             sqlite3_column_bytes(statement, 0))
                         + u'\'';
            }
        } else {
            // Reached when sqlite3_step returns anything but a row. The message of an error raised
            // inside a function is read back through sqlite3_errmsg.
            result = QStringLiteral("error: ") + QString::fromUtf8(sqlite3_errmsg(m_db));
        }
        // Runs on both branches after a successful prepare. A failed prepare leaves statement null
        // and has already returned.
        sqlite3_finalize(statement);
        return result;
    }

    // What every function says of a text past the server's limit for one value.
    static constexpr const char *tooLong = "error: 文本太长：一个文本值最多 16777216 个字符";

    // Each *_data slot starts here, so every table has the column names that check() fetches.
    static void columns()
    {
        QTest::addColumn<QString>("sql");
        QTest::addColumn<QString>("expected");
    }

    // Prefixes "select ", so row("Val empty", "jet_val('')", "0") runs select jet_val('') and
    // expects the number 0, unquoted.
    static void row(const char *name, const char *sql, const char *expected)
    {
        QTest::newRow(name) << QStringLiteral("select ") + QString::fromUtf8(sql)
                            << QString::fromUtf8(expected);
    }

    // Called from inside each test slot, so QFETCH reads the current row of that same test's data
    // slot.
    void check()
    {
        QFETCH(QString, sql);
        QFETCH(QString, expected);
        QCOMPARE(evaluate(sql), expected);
    }

private Q_SLOTS:
    void initTestCase()
    {
        // A fresh in-memory database for each run. The jet_ functions must be registered before
        // any evaluate, or every statement fails to prepare.
        QCOMPARE(sqlite3_open(":memory:", &m_db), SQLITE_OK);
        registerJetFunctions(m_db);
    }

    void cleanupTestCase() { sqlite3_close(m_db); }

    void conversions_data()
    {
        columns();
        row("Val leading number", "jet_val('  12abc')", "12");
        // Blanks inside the number are skipped: ' 1 2 3.5x' reads as 123.5, stopping at the x.
        row("Val blanks inside", "jet_val(' 1 2 3.5x')", "123.5");
        row("Val exponent", "jet_val('-1.5e2kg')", "-150");
        row("Val stops at comma", "jet_val('1,234')", "1");
        row("Val hex", "jet_val('&HFF')", "255");
        // &HFF is 255, but &HFFFF comes back as -1, because 65535 read as a 16-bit signed Integer
        // is 65535 − 65536.
        row("Val hex as Integer", "jet_val('&HFFFF')", "-1");
        row("Val empty", "jet_val('')", "0");
        row("Val no number", "jet_val('abc')", "0");
        row("Val Null", "jet_val(null)", "NULL");
        row("Val too large", "jet_val('1e999')", "error: 溢出");
        // Format rounds 2.345 to the text '2.35', which Val reads back as the number 2.35.
        row("Val of Format", "jet_val(jet_format(2.345, '0.00', ''))", "2.35");
        // Throughout this file, 45352 is the serial of 2024-03-01, and a fraction of .75 adds 18
        // hours. As the rows use it, the second argument gives the kind of value: 'd' for a date,
        // 'b' for a boolean, '' for a number.
        row("CStr date", "jet_cstr(45352, 'd')", "'2024-03-01'");
        row("CStr date and time", "jet_cstr(45352.75, 'd')", "'2024-03-01 18:00:00'");
        row("CStr date text", "jet_cstr('2024-3-1 8:05', 'd')", "'2024-03-01 08:05:00'");
        row("CStr boolean", "jet_cstr(-1, 'b')", "'True'");
        row("CStr false", "jet_cstr(0, 'b')", "'False'");
        row("CStr number", "jet_cstr(12.50, '')", "'12.5'");
        row("CStr Null", "jet_cstr(null, 'd')", "NULL");
        row("CDbl thousands", "jet_cdbl(' 1,234.5 ')", "1234.5");
        row("CDbl currency text", "jet_cdbl('¥1,234.50')", "1234.5");
        row("CDbl not a number", "jet_cdbl('12a')", "error: 函数 CDbl 的参数无效");
        row("CSng seven digits", "jet_csng(1.23456789)", "1.234568");
        // CLng rounds half to even: 2.5 gives 2, 3.5 gives 4, and -2.5 gives -2.
        row("CLng half to even", "jet_clng(2.5)", "2");
        row("CLng half up to even", "jet_clng(3.5)", "4");
        row("CLng negative half", "jet_clng(-2.5)", "-2");
        row("CLng text", "jet_clng('7.5')", "8");
        // 2147483647.5 rounds to the even 2147483648, one past the Long maximum, so it overflows.
        // In the same way, 32767.5 rounds to 32768, past the Integer range.
        row("CLng overflow", "jet_clng(2147483647.5)", "error: 溢出");
        row("CInt overflow", "jet_cint(32767.5)", "error: 溢出");
        row("CInt Null", "jet_cint(null)", "NULL");
        // CCur keeps four places and rounds half to even. In 1.23455 the half follows an odd 5, so
        // it goes up to 1.2346. In 1.23445 it follows an even 4, so it stays at 1.2344.
        row("CCur half to even, odd", "jet_ccur(1.23455)", "1.2346");
        row("CCur half to even, even", "jet_ccur(1.23445)", "1.2344");
        row("CBool text", "jet_cbool('true')", "-1");
        row("CBool number", "jet_cbool(2)", "-1");
        row("CBool zero", "jet_cbool(0)", "0");
        row("CBool bad", "jet_cbool('x')", "error: 函数 CBool 的参数无效");
        row("CDate text", "jet_cstr(jet_cdate('2024-02-29 08:30'), 'd')", "'2024-02-29 08:30:00'");
        // A whole-day date comes back as an integer, not as a float.
        row("CDate whole day is integer", "typeof(jet_cdate('2024-03-01'))", "'integer'");
        row("CDate Chinese", "jet_cdate('2024年3月1日')", "45352");
        row("CDate invalid day", "jet_cdate('2023-02-29')", "error: 函数 CDate 的参数无效");
        row("DateValue", "jet_datevalue('2024-03-01 18:00')", "45352");
        row("TimeValue", "jet_timevalue(45352.75)", "0.75");
        row("TimeValue text", "jet_timevalue('12:00')", "0.5");
        // Str reserves a leading space for the sign of a positive number, giving ' 5'.
        row("Str positive", "jet_str(5)", "' 5'");
        row("Str negative", "jet_str(-2.5)", "'-2.5'");
        row("Str Null", "jet_str(null)", "NULL");
        // With no default, Nz turns Null into empty text; with a default, it returns that default.
        row("Nz no default", "jet_nz(null)", "''");
        row("Nz default", "jet_nz(null, 0)", "0");
        row("Nz value kept", "jet_nz(3.5, 0)", "3.5");
        // Thousands separators still count as numeric; trailing letters and a date text do not.
        row("IsNumeric thousands", "jet_isnumeric('1,234.5')", "-1");
        row("IsNumeric trailing text", "jet_isnumeric('12a')", "0");
        row("IsNumeric empty", "jet_isnumeric('')", "0");
        row("IsNumeric Null", "jet_isnumeric(null)", "0");
        row("IsNumeric date text", "jet_isnumeric('2024-03-01')", "0");
        row("IsDate", "jet_isdate('2024-02-29')", "-1");
        row("IsDate not a leap year", "jet_isdate('2023-02-29')", "0");
        row("IsDate time", "jet_isdate('12:30')", "-1");
        row("IsDate Null", "jet_isdate(null)", "0");
    }
    void conversions() { check(); }

    void text_data()
    {
        columns();
        row("Left Chinese", "jet_left('中文abc', 2)", "'中文'");
        row("Left beyond", "jet_left('abc', 10)", "'abc'");
        // Counts code points: the emoji is one character even though it takes two UTF-16 units.
        row("Left counts code points", "jet_left('😀a', 1)", "'😀'");
        row("Left negative", "jet_left('abc', -1)", "error: 函数 Left 的参数无效");
        row("Left Null", "jet_left(null, 1)", "NULL");
        row("Left one argument", "jet_left('abc')", "error: 函数 Left 的参数无效");
        row("Right", "jet_right('青松进销存', 3)", "'进销存'");
        row("Mid", "jet_mid('青松进销存', 2, 2)", "'松进'");
        row("Mid to the end", "jet_mid('abc', 2)", "'bc'");
        row("Mid past the end", "jet_mid('abc', 5)", "''");
        row("Mid start 0", "jet_mid('abc', 0)", "error: 函数 Mid 的参数无效");
        row("Len code points", "jet_len('青松😀')", "3");
        // A number is measured as its text, so 12.5 is four characters.
        row("Len number", "jet_len(12.5)", "4");
        row("Len Null", "jet_len(null)", "NULL");
        row("Trim spaces only", "jet_trim('  a b  ')", "'a b'");
        row("LTrim", "jet_ltrim('  a ')", "'a '");
        row("RTrim", "jet_rtrim('  a ')", "'  a'");
        row("UCase", "jet_ucase('abc中')", "'ABC中'");
        // ß stays ß rather than expanding to SS, so the text keeps its length.
        row("UCase keeps the length", "jet_ucase('straße')", "'STRAßE'");
        row("LCase", "jet_lcase('ABC中')", "'abc中'");
        row("InStr ignores case", "jet_instr('ABCabc', 'c')", "3");
        // Starting at 4 skips the C at 3 and finds the c at 6. With a fourth argument of 0 the
        // comparison is binary, so the uppercase C at 3 no longer matches either.
        row("InStr start", "jet_instr(4, 'ABCabc', 'c')", "6");
        row("InStr binary", "jet_instr(1, 'ABCabc', 'c', 0)", "6");
        row("InStr Chinese", "jet_instr('青松进销存', '销存')", "4");
        row("InStr not found", "jet_instr('abc', 'x')", "0");
        row("InStr Null", "jet_instr(null, 'a')", "NULL");
        row("InStr start 0", "jet_instr(0, 'abc', 'a')", "error: 函数 InStr 的参数无效");
        row("Space", "jet_space(3)", "'   '");
        row("Space negative", "jet_space(-1)", "error: 函数 Space 的参数无效");
        // Exactly 16,777,216 characters is at the limit and passes; tooLong applies from one past
        // it.
        row("Space at the limit", "jet_len(jet_space(16777216))", "16777216");
        row("Space past the limit", "jet_space(999999999)", tooLong);
        row("String of text", "jet_string(3, '中文')", "'中中中'");
        row("String of code", "jet_string(2, 65)", "'AA'");
        row("String past the limit", "jet_string(16777217, 'x')", tooLong);
        // 8,388,609 characters of two UTF-16 units each make 16,777,218 units, which is past the
        // limit even though the count of code points is not.
        row("String of a character outside the BMP past the limit",
            "jet_string(8388609, 128512)",
            tooLong);
        row("Replace ignores case", "jet_replace('Abc abc', 'B', 'x')", "'Axc axc'");
        row("Replace Chinese", "jet_replace('青松青', '青', '绿')", "'绿松绿'");
        row("Replace empty find", "jet_replace('abc', '', 'x')", "'abc'");
        // The replacement text is not searched again: each of the three a's becomes aa, giving
        // six.
        row("Replace does not find its own output", "jet_replace('aaa', 'a', 'aa')", "'aaaaaa'");
        // Replacing each of ten million spaces with 100 spaces would make a billion characters,
        // well past the limit.
        row("Replace growing past the limit",
            "jet_replace(jet_space(10000000), ' ', jet_space(100))",
            tooLong);
        // The find text, 200,000 a's followed by a b, does not occur in 400,000 a's, so the length
        // stays the same. A search that compares the whole find text at each start would make
        // about 200,000 comparisons at each of about 200,000 starts.
        row("Replace of long repetitive texts",
            "jet_len(jet_replace(jet_string(400000, 'a'), jet_string(200000, 'a') || 'b', 'x'))",
            "400000");
        // The b sits at position 400,001, so the 200,001-character find text ends there and starts
        // at 200,001.
        row("InStr of long repetitive texts",
            "jet_instr(jet_string(400000, 'a') || 'b', jet_string(200000, 'a') || 'b')",
            "200001");
        // The attempt at position 4 (aab) fails on the b at 6. The search must still find aaab
        // starting at 7, inside the stretch it already read.
        row("InStr overlapping prefix", "jet_instr('aabaabaaab', 'aaab')", "7");
        // Each side holds 9,000,000 characters, and together their 18,000,000 exceed 16,777,216.
        row("& past the limit", "jet_concat(jet_space(9000000), jet_space(9000000))", tooLong);
        row("+ past the limit", "jet_plus(jet_space(9000000), jet_space(9000000))", tooLong);
        // zeroblob makes 50,331,651 bytes, which is 3 × 16,777,217, so the argument is past the
        // limit even at three UTF-8 bytes per character.
        row("a text argument past the limit", "jet_len(zeroblob(50331651))", tooLong);
        row("StrComp ignores case", "jet_strcomp('abc', 'ABC')", "0");
        // A binary compare puts lowercase after uppercase, so 'abc' is greater and the result is
        // 1.
        row("StrComp binary", "jet_strcomp('abc', 'ABC', 0)", "1");
        row("StrComp less", "jet_strcomp('a', 'b')", "-1");
        row("StrComp Null", "jet_strcomp(null, 'a')", "NULL");
        // Asc reads only the first character, and Chr turns the same 20013 back into it.
        row("Asc Chinese", "jet_asc('中国')", "20013");
        row("Asc empty", "jet_asc('')", "error: 函数 Asc 的参数无效");
        row("Chr", "jet_chr(20013)", "'中'");
        row("Chr invalid", "jet_chr(-1)", "error: 函数 Chr 的参数无效");
    }
    void text() { check(); }

    void numbers_data()
    {
        columns();
        // Int floors toward minus infinity, taking -2.5 to -3, while Fix truncates toward zero,
        // taking -2.5 to -2.
        row("Int floors", "jet_int(-2.5)", "-3");
        row("Int text", "jet_int('7.9')", "7");
        row("Fix truncates", "jet_fix(-2.5)", "-2");
        row("Round half to even down", "jet_round(2.5)", "2");
        row("Round half to even up", "jet_round(3.5)", "4");
        row("Round negative half", "jet_round(-2.5)", "-2");
        // 0.125 to two places is an exact half, and rounding half to even gives 0.12.
        row("Round places", "jet_round(0.125, 2)", "0.12");
        // The double nearest 2.675 lies just below it, yet the expected result is 2.68, the
        // decimal half rounded to even. Likewise 0.1 + 0.2, a double a little above 0.3, gives
        // 0.3.
        row("Round decimal half", "jet_round(2.675, 2)", "2.68");
        row("Round binary noise", "jet_round(0.1 + 0.2, 2)", "0.3");
        row("Round below half", "jet_round(1.2349, 2)", "1.23");
        row("Round Null", "jet_round(null)", "NULL");
        row("Round negative places", "jet_round(1.5, -1)", "error: 函数 Round 的参数无效");
        row("Sgn", "jet_sgn(-3.2)", "-1");
        row("Sgn zero", "jet_sgn(0)", "0");
        row("Sqr", "jet_sqr(16)", "4");
        row("Sqr negative", "jet_sqr(-1)", "error: 函数 Sqr 的参数无效");
        row("Exp", "jet_exp(0)", "1");
        row("Exp overflow", "jet_exp(1000)", "error: 溢出");
        row("Log", "jet_log(1)", "0");
        row("Log zero", "jet_log(0)", "error: 函数 Log 的参数无效");
        // SQLite's own arithmetic overflows to infinity where Jet stops with an overflow.
        row("Round of infinity", "jet_round(pow(2, 2000), 2)", "error: 溢出");
        // -1e308 * 10 and 1e308 * 10 become infinities in SQLite's own multiplication before the
        // function receives them.
        row("Int of infinity", "jet_int(-1e308 * 10)", "error: 溢出");
        row("CLng of infinity", "jet_clng(1e308 * 10)", "error: 溢出");
        row("CStr of infinity", "jet_cstr(1e308 * 10, '')", "error: 溢出");
        row("Format of infinity", "jet_format(1e308 * 10, '0.00', '')", "error: 溢出");
        row("Format of infinity as a date", "jet_format(1e308 * 10, 'yyyy', 'd')", "error: 溢出");
        row("& of infinity", "jet_concat('x', 1e308 * 10)", "error: 溢出");
        row("Nz of infinity", "jet_nz(1e308 * 10, 0)", "error: 溢出");
    }
    void numbers() { check(); }

    void operators_data()
    {
        columns();
        row("/ of integers is floating", "jet_div(7, 2)", "3.5");
        row("/ numeric text", "jet_div('10', '4')", "2.5");
        // Division by zero gives Null rather than an error, while text that is not numeric gives a
        // type mismatch.
        row("/ by zero", "jet_div(1, 0)", "NULL");
        row("/ Null", "jet_div(null, 1)", "NULL");
        row("/ text", "jet_div('abc', 1)", "error: 类型不匹配");
        row("\\ truncates", "jet_intdiv(-7, 2)", "-3");
        row("\\ rounds first", "jet_intdiv(5.5, 2)", "3");
        row("\\ divisor rounds to zero", "jet_intdiv(7, 0.4)", "NULL");
        row("Mod", "jet_mod(7, 3)", "1");
        // The result takes the sign of the dividend: -7 Mod 3 is -1 and 7 Mod -3 is 1. 5.5 rounds
        // to 6 first, so 5.5 Mod 2 is 0.
        row("Mod sign of dividend", "jet_mod(-7, 3)", "-1");
        row("Mod negative divisor", "jet_mod(7, -3)", "1");
        row("Mod rounds first", "jet_mod(5.5, 2)", "0");
        row("Mod by zero", "jet_mod(7, 0)", "NULL");
        // & treats Null as empty text and gives Null only when both sides are Null. + gives Null
        // when either side is Null, as the + Null row shows.
        row("& Null is empty", "jet_concat('a', null)", "'a'");
        row("& both Null", "jet_concat(null, null)", "NULL");
        row("& number", "jet_concat('单价', 12.5)", "'单价12.5'");
        row("+ numbers", "jet_plus(1, 2)", "3");
        // + joins two texts, but adds when one side is a number and the other numeric text. Text
        // that is not numeric beside a number gives a mismatch.
        row("+ texts", "jet_plus('1', '2')", "'12'");
        row("+ number and numeric text", "jet_plus(1, '2.5')", "3.5");
        row("+ number and text", "jet_plus(1, 'a')", "error: 类型不匹配");
        row("+ Null", "jet_plus(null, 'a')", "NULL");
        row("^ is floating", "jet_pow(2, 10)", "1024");
        row("^ fraction", "jet_pow(4, 0.5)", "2");
        row("^ numeric text", "jet_pow('2', '3')", "8");
        row("^ Null", "jet_pow(null, 2)", "NULL");
        row("^ text", "jet_pow('a', 2)", "error: 类型不匹配");
        row("^ too large", "jet_pow(2, 2000)", "error: 溢出");
        row("^ root of a negative number",
            "jet_pow(-8, 0.5)",
            "error: 乘方运算无解：负数的非整数次方");
    }
    void operators() { check(); }

    void dates_data()
    {
        columns();
        row("Year", "jet_year('2024-02-29 13:45:30')", "2024");
        row("Month", "jet_month(45352)", "3");
        row("Day", "jet_day('2024-02-29')", "29");
        row("Hour", "jet_hour('2024-02-29 13:45:30')", "13");
        row("Minute", "jet_minute('2024-02-29 13:45:30')", "45");
        row("Second", "jet_second('2024-02-29 13:45:30')", "30");
        row("Year Null", "jet_year(null)", "NULL");
        row("Year not a date", "jet_year('abc')", "error: 函数 Year 的参数无效");
        // 2024-03-01 is a Friday: day 6 when counting from Sunday, day 5 when counting from
        // Monday.
        row("Weekday Sunday first", "jet_weekday(45352)", "6");
        row("Weekday Monday first", "jet_weekday(45352, 2)", "5");
        row("DateSerial", "jet_dateserial(2024, 3, 1)", "45352");
        // DateSerial carries parts that are out of range. Month 13 becomes January of the next
        // year, month 0 becomes December of the year before, and day 0 becomes the last day of the
        // previous month, here the leap day. The two-digit year 24 reads as 2024.
        row("DateSerial month 13", "jet_cstr(jet_dateserial(2024, 13, 1), 'd')", "'2025-01-01'");
        row("DateSerial month 0", "jet_cstr(jet_dateserial(2024, 0, 15), 'd')", "'2023-12-15'");
        row("DateSerial day 0", "jet_cstr(jet_dateserial(2024, 3, 0), 'd')", "'2024-02-29'");
        row("DateSerial two-digit year", "jet_cstr(jet_dateserial(24, 1, 1), 'd')", "'2024-01-01'");
        row("TimeSerial", "jet_timeserial(12, 0, 0)", "0.5");
        // 25 hours is one day and one hour. That day is serial 1, 1899-12-31, so serial 0 is
        // 1899-12-30.
        row("TimeSerial past midnight",
            "jet_format(jet_timeserial(25, 0, 0), 'yyyy-mm-dd hh:nn', 'd')",
            "'1899-12-31 01:00'");
        // Adding a month or a year clamps to the last day of the target month. January 31 plus a
        // month gives February 29, and the leap day plus a year gives February 28.
        row("DateAdd month end", "jet_cstr(jet_dateadd('m', 1, '2024-01-31'), 'd')", "'2024-02-29'");
        row("DateAdd year from leap day",
            "jet_cstr(jet_dateadd('yyyy', 1, '2024-02-29'), 'd')",
            "'2025-02-28'");
        row("DateAdd quarter", "jet_cstr(jet_dateadd('q', 1, '2024-11-30'), 'd')", "'2025-02-28'");
        row("DateAdd days back", "jet_cstr(jet_dateadd('d', -1, 45352), 'd')", "'2024-02-29'");
        // 36 hours from 2024-02-29 12:30 crosses the leap day and lands on 2024-03-02 00:30.
        row("DateAdd hours keep time",
            "jet_cstr(jet_dateadd('h', 36, '2024-02-29 12:30'), 'd')",
            "'2024-03-02 00:30:00'");
        // Two weeks are 14 days: 45352 + 14 = 45366.
        row("DateAdd weeks", "jet_dateadd('ww', 2, 45352)", "45366");
        row("DateAdd bad interval", "jet_dateadd('x', 1, 45352)", "error: 函数 DateAdd 的参数无效");
        // DateDiff counts boundaries crossed, not time elapsed. 23:00 to 01:00 is two hours but
        // crosses one midnight, so it counts as 1 day. Year ends, month ends, quarter ends and
        // hours count the same way.
        row("DateDiff year boundary", "jet_datediff('yyyy', '2023-12-31', '2024-01-01')", "1");
        row("DateDiff day boundary",
            "jet_datediff('d', '2024-03-01 23:00', '2024-03-02 01:00')",
            "1");
        row("DateDiff backwards", "jet_datediff('d', '2024-03-02', '2024-03-01')", "-1");
        row("DateDiff month", "jet_datediff('m', '2024-01-31', '2024-02-01')", "1");
        row("DateDiff quarter", "jet_datediff('q', '2024-03-31', '2024-04-01')", "1");
        // 'ww' counts the Sundays crossed, and 2024-03-03 is one. 'w' counts whole weeks, and 13
        // days hold one.
        row("DateDiff Sundays", "jet_datediff('ww', '2024-03-02', '2024-03-03')", "1");
        row("DateDiff whole weeks", "jet_datediff('w', '2024-03-01', '2024-03-14')", "1");
        row("DateDiff hour boundary",
            "jet_datediff('h', '2024-03-01 10:59', '2024-03-01 11:00')",
            "1");
        row("DatePart quarter", "jet_datepart('q', '2024-08-15')", "3");
        // 2024 is a leap year, so December 31 is day 366.
        row("DatePart day of year", "jet_datepart('y', '2024-12-31')", "366");
        // January 7, 2024 is a Sunday, so with weeks that begin on Sunday it starts week 2.
        row("DatePart week", "jet_datepart('ww', '2024-01-07')", "2");
        row("DatePart weekday", "jet_datepart('w', 45352)", "6");
        row("Date takes no argument", "jet_date(1)", "error: 函数 Date 的参数无效");
    }
    void dates() { check(); }

    void format_data()
    {
        columns();
        // Format rounds half away from zero, unlike Round: 2.345 gives 2.35 and 2.5 gives 3, where
        // Round(2.5) gives 2.
        row("half away from zero", "jet_format(2.345, '0.00', '')", "'2.35'");
        row("whole half", "jet_format(2.5, '0', '')", "'3'");
        row("one decimal", "jet_format(0.05, '0.0', '')", "'0.1'");
        row("three decimals", "jet_format(1, '0.000', '')", "'1.000'");
        row("thousands", "jet_format(1234567.891, '#,##0.00', '')", "'1,234,567.89'");
        row("thousands negative", "jet_format(-1234.5, '#,##0', '')", "'-1,235'");
        row("optional decimals", "jet_format(1234.5, '#,0.##', '')", "'1,234.5'");
        // With no decimals to show, the point is kept, so 1234 reads 1,234. with a trailing point.
        row("optional decimals keep the point", "jet_format(1234, '#,0.##', '')", "'1,234.'");
        row("no leading zero", "jet_format(0.5, '#.##', '')", "'.5'");
        row("percent", "jet_format(0.125, '0.00%', '')", "'12.50%'");
        // 0.125 is 12.5 percent, which rounds half away from zero to 13%.
        row("whole percent", "jet_format(0.125, '0%', '')", "'13%'");
        row("padding and literal", "jet_format(5, '000 元', '')", "'005 元'");
        // -0.001 rounds to zero and is shown without its minus sign.
        row("negative zero has no sign", "jet_format(-0.001, '0.00', '')", "'0.00'");
        // Sections split at ';' into positive, negative and zero. The negative section shows the
        // absolute value inside its literal parentheses.
        row("sections negative", "jet_format(-5, '0;(0)', '')", "'(5)'");
        row("sections zero", "jet_format(0, '0;(0);零', '')", "'零'");
        row("Currency", "jet_format(1234.5, 'Currency', '')", "'¥1,234.50'");
        row("Standard", "jet_format(1234.5, 'Standard', '')", "'1,234.50'");
        row("Fixed", "jet_format(1234.5, 'Fixed', '')", "'1234.50'");
        row("Percent", "jet_format(0.1234, 'Percent', '')", "'12.34%'");
        row("General Number", "jet_format(1234.5, 'General Number', '')", "'1234.5'");
        row("Scientific", "jet_format(1234.5, 'Scientific', '')", "'1.23E+03'");
        row("Null gives a zero-length string", "jet_format(null, '0.00', '')", "''");
        row("text stays", "jet_format('abc', '0.00', '')", "'abc'");
        row("numeric text", "jet_format('2.345', '0.00', '')", "'2.35'");
        row("date and time",
            "jet_format(45352.5, 'yyyy-mm-dd hh:nn:ss', 'd')",
            "'2024-03-01 12:00:00'");
        row("compact date", "jet_format(45352, 'yyyymmdd', 'd')", "'20240301'");
        row("year and month of date text",
            "jet_format('2024-03-01 08:00', 'yyyy-mm', '')",
            "'2024-03'");
        row("month without zero", "jet_format(45352, 'm', 'd')", "'3'");
        row("day with zero", "jet_format(45352, 'dd', 'd')", "'01'");
        row("two-digit year", "jet_format(45352, 'yy', 'd')", "'24'");
        // mm after hh means minutes: 0.7541666667 of a day is 1086 minutes, which is 18:06.
        row("mm after hours is minutes", "jet_format(45352.7541666667, 'hh:mm', 'd')", "'18:06'");
        row("Short Date", "jet_format(45352, 'Short Date', 'd')", "'2024-03-01'");
        row("Long Date", "jet_format(45352, 'Long Date', 'd')", "'2024年3月1日'");
        row("Short Time", "jet_format(45352.75, 'Short Time', 'd')", "'18:00'");
        row("Long Time", "jet_format(45352.75, 'Long Time', 'd')", "'18:00:00'");
        row("weekday name", "jet_format(45352, 'dddd', 'd')", "'星期五'");
        row("date pattern on a number", "jet_format(45352, 'yyyy-mm-dd', '')", "'2024-03-01'");
        row("number pattern on a date", "jet_format(45352, '0.00', 'd')", "'45352.00'");
        row("no pattern on a boolean", "jet_format(-1, '', 'b')", "'True'");
        row("no arguments", "jet_format()", "error: 函数 Format 的参数无效");
        // A comma between digit placeholders groups thousands, while one after the last digit
        // divides by 1,000. So 1,234,567 becomes 1,234.567 and rounds to 1,235.
        row("commas group between digits and scale after them",
            "jet_format(1234567, '#,##0,', '')",
            "'1,235'");
        row("a comma before the digits is shown", "jet_format(5, ',0', '')", "',5'");
        row("a comma after the point is shown", "jet_format(1.5, '0.0,0', '')", "'1.5,0'");
        // 200,000 trailing commas would divide 1 by a thousand that many times, and the result
        // shows as 0.
        row("a comma for each of 200,000 places",
            "jet_format(1, '0' || jet_string(200000, ','), '')",
            "'0'");
        // One digit plus 1,000,000 literal dashes makes 1,000,001 characters.
        row("a pattern of a million literals",
            "jet_len(jet_format(1, '0' || jet_string(1000000, '-'), ''))",
            "1000001");
        row("12-hour clock", "jet_format(45352.75, 'h:nn AM/PM', 'd')", "'6:00 PM'");
        row("Chinese half days", "jet_format(45352.25, 'hh:nn ampm', 'd')", "'06:00 上午'");
        row("minutes after an hour across literals",
            "jet_format(45352.7541666667, 'hh\"时\"mm\"分\"', 'd')",
            "'18时06分'");
        // 1,000,000 dashes plus the four digits of the year make 1,000,004 characters.
        row("a date pattern of a million literals",
            "jet_len(jet_format(45352, jet_string(1000000, '-') || 'yyyy', 'd'))",
            "1000004");
        // The pattern repeats 'c-' 1,600,000 times. If each c is written as a ten-character date
        // such as 2024-03-01, each pair adds eleven characters, and the output would reach
        // 17,600,000 characters.
        row("a date pattern whose dates add up past the limit",
            "jet_format(45352, jet_replace(jet_space(1600000), ' ', 'c-'), 'd')",
            tooLong);
        // As in the percent rows, each % multiplies by 100, so 9,000,000 of them would turn 1 into
        // a number of 18,000,001 digits, past the limit.
        row("percent signs past the limit",
            "jet_format(1, '0' || jet_string(9000000, '%'), '')",
            tooLong);
    }
    void format() { check(); }

    // What the generator wraps a value in when it writes it into a column.
    void writing_data()
    {
        columns();
        // jet_fits checks a value against a column of the given size and returns the value
        // unchanged when it fits, so a number stays a number.
        row("text that fits", "jet_fits('中文字', 3, 'MC')", "'中文字'");
        row("text one too long",
            "jet_fits('中文字', 2, 'MC')",
            "error: 字段“MC”太小：最多容纳 2 个字符，要写入的内容有 3 个字符");
        // The column counts UTF-16 units, so one emoji needs a size of 2.
        row("a character outside the BMP counts twice, as the column counts it",
            "jet_fits('😀', 1, 'MC')",
            "error: 字段“MC”太小：最多容纳 1 个字符，要写入的内容有 2 个字符");
        row("a whole number as its digits", "jet_fits(12345, 5, 'MC')", "12345");
        row("a whole number too long",
            "jet_fits(123456, 5, 'MC')",
            "error: 字段“MC”太小：最多容纳 5 个字符，要写入的内容有 6 个字符");
        row("a fraction as SQLite writes it", "jet_fits(0.1, 3, 'MC')", "0.1");
        // SQLite writes 1e20 as 1.0e+20, which is seven characters.
        row("a large number as SQLite writes it",
            "jet_fits(1e20, 5, 'MC')",
            "error: 字段“MC”太小：最多容纳 5 个字符，要写入的内容有 7 个字符");
        row("Null fits anywhere", "jet_fits(null, 1, 'MC')", "NULL");
        row("Yes/No from True", "jet_yesno(-1, 'ZT')", "-1");
        // Any nonzero number is True (-1) and zero is False. Text is read as a boolean name or as
        // a number; any other text, and Null, are refused.
        row("Yes/No from any other number", "jet_yesno(0.5, 'ZT')", "-1");
        row("Yes/No from zero", "jet_yesno(0, 'ZT')", "0");
        row("Yes/No from text", "jet_yesno(' false ', 'ZT')", "0");
        row("Yes/No from numeric text", "jet_yesno('2', 'ZT')", "-1");
        row("Yes/No from other text",
            "jet_yesno('abc', 'ZT')",
            "error: 写入是/否字段“ZT”的值“abc”不是 True 或 False");
        row("Yes/No from Null",
            "jet_yesno(null, 'ZT')",
            "error: 是/否字段“ZT”不能为 Null：只能写入 True 或 False");
    }
    void writing() { check(); }

    void choose_data()
    {
        columns();
        // Choose returns the chosen argument unchanged, so the integer 5 stays an integer. An
        // index of 0, an index past the last choice, or a Null index gives Null.
        row("second", "jet_choose(2, 'a', 'b', 'c')", "'b'");
        row("keeps the type", "typeof(jet_choose(1, 5, 'b'))", "'integer'");
        row("out of range", "jet_choose(4, 'a', 'b')", "NULL");
        row("zero", "jet_choose(0, 'a')", "NULL");
        row("Null index", "jet_choose(null, 'a')", "NULL");
    }
    void choose() { check(); }

    // Date, Now and Time read the clock: check how they relate rather than what they are.
    void clock()
    {
        // JetDate::fromDate gives today's serial, which jet_date() is checked against.
        const double today = JetDate::fromDate(QDate::currentDate());
        // jet_date() has no time part, so SQLite sees an integer.
        QVERIFY(evaluate(QStringLiteral("select typeof(jet_date())")) == u"'integer'");
        const double date = evaluate(QStringLiteral("select jet_date()")).toDouble();
        QVERIFY(date == today || date == today + 1); // midnight may pass in between
        // One reading of the clock for all three (a plain subquery may be flattened into three readings).
        QCOMPARE(evaluate(QStringLiteral(
                     "with t(d, n, h) as materialized (select jet_date(), jet_now(), jet_time()) "
                     "select n >= d and n < d + 1 and h >= 0 and h < 1 and abs(n * 86400 - round(n "
                     "* 86400)) < 0.001 from t")),
                 QStringLiteral("1"));
    }
};

QTEST_GUILESS_MAIN(tst_JetFunctions)
#include "tst_jetfunctions.moc"
