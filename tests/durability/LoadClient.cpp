/*
 * Drives one scripted user against a running server. runLoadClient parses the options, writes a
 * SysConfig.ini into a temporary folder for TData to find, and installs the client's recording
 * message service and scripted dialogs. It then retries logIn and prepare until the server
 * answers. Each loop pass picks a sale or a purchase receipt, and Client enters it through the
 * windows themselves, calling expect after each stage to compare what was said with what should
 * have been. Each acknowledged save, audit and sale goes to LoadLog::Writer, and after a failed
 * step recover waits for the server before the next bill.
 */
#include "LoadClient.h"

#include "LoadLog.h"
#include "client/bills/PurIn.h"
#include "client/data/BillNumbers.h"
#include "client/data/DataModule.h"
#include "client/data/DataSet.h"
#include "client/data/Field.h"
#include "client/data/MessageService.h"
#include "client/pos/FrmCash.h"
#include "client/pos/LsOut.h"
#include "client/security/SystemFunctionRight.h"
#include "client/ui/ModalService.h"

#include <QAction>
#include <QCommandLineParser>
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QPushButton>
#include <QRandomGenerator>
#include <QScopeGuard>
#include <QTemporaryDir>
#include <QTextStream>
#include <QThread>

#include <algorithm>
#include <memory>

namespace {

using Button = MessageService::Button;

// Filled from the command line in runLoadClient. bills stays 0 when --until is given. salesPercent
// is compared with a draw from 0 to 99, so 40 makes about two bills in five sales.
struct Options
{
    int bills = 0;
    int salesPercent = 40;
    int items = 20; // the demo's items 0001 … 0020
    // How long, in seconds, both the first login loop and each recover keep retrying.
    int waitSeconds = 120;
    // Seeds the client's own draws, and, changed by a constant, the choice of bill kind.
    quint32 seed = 1;
    QString account;
};

// Holds one session. The data module and the log are borrowed and must outlive it, and messages is
// the service installed for the whole run, which expect empties after every stage.
class Client
{
public:
    Client(TData &data, LoadLog::Writer &log, const Options &options)
        : m_data(data)
        , m_log(log)
        , m_options(options)
        , m_random(options.seed)
    {}

    // Returns false with *error set, so error must not be null. prepare is only called after logIn
    // succeeds.
    bool logIn(QString *error);
    bool prepare(QString *error);
    // One bill; false when a request failed (logged).
    bool receipt(bool audit);
    bool sale();
    // Waits until the server answers again; false when it did not in time.
    bool recover();

    RecordingMessageService messages;

private:
    QVariant read(const QString &sql);
    QString code();
    // What was said since the last step against what the step says when all
    // goes well; anything else is logged as the error the user saw.
    bool expect(const QStringList &texts);
    void fail(const QString &text);
    QVector<LoadLog::Line> lines(DataSet *detail) const;

    TData &m_data;
    LoadLog::Writer &m_log;
    Options m_options;
    // Seeded from the seed, so a run repeats its item codes, quantities and prices as long as the
    // same steps run in the same order.
    QRandomGenerator m_random;
    TSystemFunctionRight m_rights;
    // Audit levels the company asks for; at least 1 once prepare has run.
    int m_levels = 1;
    // Smallest supplier and employee IDs with their names, read once by prepare and written into
    // every receipt header.
    QVariant m_supplier, m_supplierName, m_buyer, m_buyerName;
};

// Returns the first column of the first row, or a null QVariant when the query fails or finds
// nothing. The scratch set is freed on return.
QVariant Client::read(const QString &sql)
{
    std::unique_ptr<DataSet> scratch(m_data.NewTmpDataSet(nullptr));
    if (!m_data.OpenSQL(scratch.get(), sql, true) || scratch->IsEmpty())
        return QVariant();
    return scratch->Fields().at(0)->Value();
}

QString Client::code()
{
    // bounded gives 0 to items-1 and 1 is added, so with items 20 a draw of 6 yields item number
    // 7, padded to four digits.
    return PadNumber(4, 1 + int(m_random.bounded(quint32(m_options.items))));
}

void Client::fail(const QString &text)
{
    // An empty text becomes a fixed placeholder, so no error line has an empty message field.
    m_log.error(text.isEmpty() ? QStringLiteral("（没有说明）") : text);
}

bool Client::expect(const QStringList &texts)
{
    // All recorded state is taken and reset before comparing, so the next step starts from nothing
    // whether this one passed or not. A dialog that opened unscripted is an error even when the
    // texts match.
    const QStringList said = messages.texts();
    const QStringList dialogs = ModalService::unexpected();
    messages.clear();
    messages.answers.clear();
    ModalService::reset();
    if (said == texts && dialogs.isEmpty())
        return true;
    QStringList all = said;
    for (const QString &dialog : dialogs)
        all << QStringLiteral("（窗口 %1）").arg(dialog);
    fail(all.join(QStringLiteral(" / ")));
    return false;
}

QVector<LoadLog::Line> Client::lines(DataSet *detail) const
{
    QVector<LoadLog::Line> found;
    // Moves the detail set's cursor, which is left at Eof. Each row gives its item ID and
    // quantity.
    for (detail->First(); !detail->Eof(); detail->Next())
        found.append({detail->FieldByName(QStringLiteral("HPID"))->AsInteger(),
                      detail->FieldByName(QStringLiteral("SL"))->AsFloat()});
    return found;
}

bool Client::logIn(QString *error)
{
    // A failed connect leaves its reason among the recorded messages, not in a return value.
    if (!m_data.ConnectServer(&m_data.cn)) {
        *error = messages.texts().join(QLatin1Char('\n'));
        return false;
    }
    QString accountNo = m_options.account;
    // A true result from ConnectAct is taken as failure to open the account.
    if (m_data.ConnectAct(accountNo)) {
        *error = QStringLiteral("帐套 %1 打不开").arg(accountNo);
        return false;
    }
    // SYS is tried with an empty password; any refusal other than None fails the login.
    if (m_data.cn.Login(QStringLiteral("SYS"), QString()).refusal
        != SocketConnection::LoginResult::Refusal::None) {
        *error = QStringLiteral("SYS 不能以空密码登录帐套 %1").arg(accountNo);
        return false;
    }
    return true;
}

// The user's rights and settings as the login leaves them, the company's
// audit levels, and the supplier and buyer every receipt names (as their
// pickers would fill them in).
bool Client::prepare(QString *error)
{
    std::unique_ptr<DataSet> user(m_data.NewTmpDataSet(nullptr));
    if (!m_data.OpenSQL(user.get(),
                        QStringLiteral("select ID, uName from AppUser where uCode = 'SYS'"),
                        true)
        || user->IsEmpty()) {
        *error = QStringLiteral("读不出用户 SYS");
        return false;
    }
    m_rights.SetUser(user->FieldByName(QStringLiteral("ID"))->AsString(),
                     QStringLiteral("SYS"),
                     user->FieldByName(QStringLiteral("uName"))->AsString(),
                     QString(),
                     QStringLiteral("(1)"));
    m_rights.SetDataModule(&m_data);
    m_rights.LoadSettings(m_data);
    m_rights.LoadRights(m_data);
    // A missing or zero fAuditNum still gives one level: toInt of a null value is 0, and qMax
    // raises it to 1.
    m_levels = qMax(1, read(QStringLiteral("select fAuditNum from CompanyInfo")).toInt());
    m_supplier = read(QStringLiteral("select min(ID) from GYS"));
    m_supplierName = read(QStringLiteral("select MC from GYS where ID = ") + m_supplier.toString());
    m_buyer = read(QStringLiteral("select min(ID) from YG"));
    m_buyerName = read(QStringLiteral("select XM from YG where ID = ") + m_buyer.toString());
    // Only the IDs decide success; a missing name is left null.
    if (m_supplier.isNull() || m_buyer.isNull()) {
        *error = QStringLiteral("帐套里没有供应商或职员");
        return false;
    }
    return true;
}

bool Client::receipt(bool audit)
{
    // The header set as the receipt list leaves it.
    DataSet *headers = m_data.dataSet(QStringLiteral("Cgshzb"));
    // Closing it and reopening it with no command text puts the shared Cgshzb set back where the
    // receipt list leaves it, whatever the previous bill did to it.
    headers->Close();
    headers->SetCommandText(QString());
    headers->Open();

    auto window = std::make_unique<TfrmPurIn>(m_data, m_rights);
    // Closing runs while a failure unwinds too: what it asks the server
    // must not throw again.
    const auto closed = qScopeGuard([&window] {
        // Declared after window, the guard runs before window is destroyed, so FormClose still has
        // its window. Only DataError is swallowed.
        try {
            window->FormClose();
        } catch (const DataError &) {
        }
    });
    // Mode A opens the window on a new bill. show and processEvents let it run its start-up, which
    // must say nothing.
    window->FMode = QStringLiteral("A");
    window->show();
    QCoreApplication::processEvents();
    if (!expect({}))
        return false;

    DataSet *header = window->HeaderSet();
    // Edit is called only from Browse; a header already being inserted or edited is written as it
    // is.
    if (header->State() == DataSetState::Browse)
        header->Edit();
    header->FieldByName(QStringLiteral("GYSID"))->SetValue(m_supplier);
    header->FieldByName(QStringLiteral("aGYSMC"))->SetValue(m_supplierName);
    header->FieldByName(QStringLiteral("YGID"))->SetValue(m_buyer);
    header->FieldByName(QStringLiteral("YWY"))->SetValue(m_buyerName);
    DataSet *detail = window->DetailSet();
    // Five lines: rows the window already holds are edited first (RecNo counts from 1), and the
    // rest are appended.
    for (int n = 0; n < 5; ++n) {
        if (n < detail->RecordCount()) {
            detail->SetRecNo(n + 1);
            detail->Edit();
        } else {
            detail->Append();
        }
        detail->FieldByName(QStringLiteral("aBH"))->SetText(code());
        // Quantity is 1 to 9. The price below is 1.00 to 20.99 in hundredths, so a draw of 1234
        // gives 13.34.
        detail->FieldByName(QStringLiteral("SL"))->SetAsFloat(1 + m_random.bounded(9));
        detail->FieldByName(QStringLiteral("DJ"))->SetAsFloat(1 + m_random.bounded(2000) / 100.0);
        detail->Post();
    }
    if (!expect({}))
        return false;

    // Saving must say nothing, and mode M afterwards is taken as proof that the bill was stored.
    window->aSave->trigger();
    if (!expect({}))
        return false;
    if (window->FMode != u"M") {
        fail(QStringLiteral("采购入库单没有保存，也没有说明"));
        return false;
    }
    // The ID is read as a float and cast to qint64. Level 0 marks a bill saved but not yet
    // audited.
    LoadLog::Bill bill{QStringLiteral("CGSHZB"),
                       header->FieldByName(QStringLiteral("DJBH"))->AsString(),
                       qint64(header->FieldByName(QStringLiteral("ID"))->AsFloat()),
                       0,
                       lines(detail)};
    // Logged before any audit, so a failure while auditing still leaves the save on record.
    m_log.saved(bill);
    if (!audit)
        return true;
    // Each level takes its own audit. With two levels, one Yes is queued at a time, the single
    // confirmation is expected twice, and audited lines for level 1 and then level 2 are written.
    for (int level = 1; level <= m_levels; ++level) {
        messages.answers = {Button::Yes};
        window->aAudit->trigger();
        if (!expect({QStringLiteral("确定要审核此单据吗?")}))
            return false;
        m_log.audited(bill.number, level);
    }
    return true;
}

// A sale at the till: two or three items scanned, 收款F9 with the amount due
// handed over. The till saves, audits once and posts it in one transaction.
bool Client::sale()
{
    // The till lives on the stack. The guard below is declared after it, so it closes the till
    // before the till is destroyed.
    TfrmLsOut till(m_data, m_rights);
    // What closing asks is not part of the step: a failure's messages,
    // still to be logged, stay as they were.
    const auto closed = qScopeGuard([&] {
        // After an exception, the caller logs client.messages, but this guard runs during
        // unwinding, before that catch. So the step's messages are copied here and put back after
        // close has added its own.
        const QVector<MessageService::Message> said = messages.messages;
        messages.answers = {Button::No}; // whatever is left on screen is not kept
        try {
            till.close();
        } catch (const DataError &) {
        }
        messages.messages = said;
        messages.answers.clear();
    });
    till.show();
    QCoreApplication::processEvents();
    // Two or three scans, since bounded(2) is 0 or 1.
    const int scans = 2 + int(m_random.bounded(2));
    for (int n = 0; n < scans; ++n)
        till.AddItem(code());
    if (!expect({}))
        return false;
    DataSet *header = till.HeaderSet();
    // Read before payment, while the till still shows the bill. Level 1 records the one audit the
    // till performs.
    LoadLog::Bill bill{QStringLiteral("LSKDZB"),
                       header->FieldByName(QStringLiteral("DJBH"))->AsString(),
                       qint64(header->FieldByName(QStringLiteral("ID"))->AsFloat()),
                       1,
                       lines(till.DetailSet())};
    if (bill.lines.size() == 0) {
        fail(QStringLiteral("收银台没有加上货品"));
        return false;
    }
    // Every dialog during payment goes to this script: the cash dialog is confirmed with OK and
    // its own result returned, and any other dialog is rejected.
    ModalService::script([](QDialog *dialog) {
        auto *cash = qobject_cast<TFrmCash *>(dialog);
        if (!cash)
            return int(QDialog::Rejected);
        cash->btnOK->click();
        return cash->result();
    });
    till.TakePayment();
    if (!expect({}))
        return false;
    // A finished sale clears the till, so detail rows still present mean payment did not go
    // through.
    if (!till.DetailSet()->IsEmpty()) {
        fail(QStringLiteral("收款后销售单仍在收银台上，也没有说明"));
        return false;
    }
    m_log.sold(bill);
    return true;
}

bool Client::recover()
{
    QElapsedTimer waited;
    waited.start();
    // 1000LL keeps the millisecond limit in 64 bits.
    while (waited.elapsed() < m_options.waitSeconds * 1000LL) {
        try {
            m_data.cn.Rollback(); // one lost inside a transaction is over
            // Any DataError from either call means the server is not back yet, and the loop
            // retries every 50 ms until the wait runs out.
            m_data.cn.GetServerDate();
            m_log.reconnected(waited.elapsed());
            return true;
        } catch (const DataError &) {
        }
        QThread::msleep(50);
    }
    return false;
}

} // namespace

// Returns 2 for a usage error, 1 when the run cannot start or the server does not come back, and 0
// after the last bill.
int runLoadClient(const QStringList &arguments)
{
    QTextStream err(stderr);
    QCommandLineParser parser;
    parser.setApplicationDescription(QStringLiteral(
        "以 SYS 登录帐套，连续录入采购入库单和收银台销售，记下服务器确认的每一步。"));
    parser.addHelpOption();
    const QCommandLineOption host(QStringLiteral("host"),
                                  QStringLiteral("服务器地址"),
                                  QStringLiteral("ADDR"),
                                  QStringLiteral("127.0.0.1"));
    // No default: a missing --port gives empty text, which fails toInt and is refused below.
    const QCommandLineOption port(QStringLiteral("port"),
                                  QStringLiteral("服务器端口"),
                                  QStringLiteral("N"));
    const QCommandLineOption account(QStringLiteral("account"),
                                     QStringLiteral("帐套编号"),
                                     QStringLiteral("NO"),
                                     QStringLiteral("001"));
    const QCommandLineOption bills(QStringLiteral("bills"),
                                   QStringLiteral("单据张数"),
                                   QStringLiteral("N"));
    const QCommandLineOption seed(QStringLiteral("seed"),
                                  QStringLiteral("随机数种子"),
                                  QStringLiteral("S"),
                                  QStringLiteral("1"));
    const QCommandLineOption log(QStringLiteral("log"),
                                 QStringLiteral("记录文件"),
                                 QStringLiteral("FILE"));
    const QCommandLineOption sales(QStringLiteral("sales"),
                                   QStringLiteral("收银台销售占单据的百分比"),
                                   QStringLiteral("PERCENT"),
                                   QStringLiteral("40"));
    const QCommandLineOption items(QStringLiteral("items"),
                                   QStringLiteral("用到的货品数（编号 0001 起）"),
                                   QStringLiteral("N"),
                                   QStringLiteral("20"));
    const QCommandLineOption until(QStringLiteral("until"),
                                   QStringLiteral("一直录入，直到这个文件出现（代替 --bills）"),
                                   QStringLiteral("FILE"));
    const QCommandLineOption wait(QStringLiteral("wait"),
                                  QStringLiteral("连接断开后最多等服务器的秒数"),
                                  QStringLiteral("SECONDS"),
                                  QStringLiteral("120"));
    parser.addOptions({host, port, account, bills, seed, log, sales, items, until, wait});
    if (!parser.parse(arguments)) {
        err << parser.errorText() << Qt::endl;
        return 2;
    }
    if (parser.isSet(QStringLiteral("help"))) {
        QTextStream(stdout) << parser.helpText();
        return 0;
    }
    Options options;
    // One flag per number parsed. ok[1] starts true when --until is set, because --bills is then
    // not read.
    bool ok[6] = {};
    ok[1] = parser.isSet(until);
    const int portNumber = parser.value(port).toInt(&ok[0]);
    options.bills = parser.isSet(until) ? 0 : parser.value(bills).toInt(&ok[1]);
    options.seed = parser.value(seed).toUInt(&ok[2]);
    options.salesPercent = parser.value(sales).toInt(&ok[3]);
    options.items = parser.value(items).toInt(&ok[4]);
    options.waitSeconds = parser.value(wait).toInt(&ok[5]);
    options.account = parser.value(account);
    // Every number must parse. port must be 1 to 65535, bills must not be negative, items must be
    // at least 1, and --log must be given.
    if (!std::all_of(std::begin(ok), std::end(ok), [](bool b) { return b; }) || portNumber <= 0
        || portNumber > 65535 || options.bills < 0 || options.items < 1 || !parser.isSet(log)) {
        err << QStringLiteral("请给出 --port、--bills 或 --until 和 --log（数值须为正整数）")
            << Qt::endl;
        return 2;
    }

    // The data module finds the server through SysConfig.ini in its program
    // folder; this run's folder is a temporary one.
    QTemporaryDir home;
    QFile config(home.path() + QStringLiteral("/SysConfig.ini"));
    if (!home.isValid() || !config.open(QIODevice::WriteOnly)) {
        err << QStringLiteral("无法建立临时目录") << Qt::endl;
        return 1;
    }
    // CRLF line ends in the login section. The file is closed before TData is built and reads it.
    config.write(QStringLiteral("[login]\r\nhostname=%1\r\nport=%2\r\n")
                     .arg(parser.value(host))
                     .arg(portNumber)
                     .toUtf8());
    config.close();
    LoadLog::Writer writer;
    if (!writer.open(parser.value(log))) {
        err << QStringLiteral("无法写记录文件 %1").arg(parser.value(log)) << Qt::endl;
        return 1;
    }

    // TData is given home's path, so home must outlive data, which it does as it is declared
    // first.
    TData data(home.path());
    Client client(data, writer, options);
    MessageService::install(&client.messages);
    ModalService::setScripted(true);
    // Declared after client, this guard runs first on every return, so the message service is
    // uninstalled while client.messages still exists.
    const auto restore = qScopeGuard([] {
        ModalService::reset();
        MessageService::install(nullptr);
    });
    // The server may be starting, or starting again, as the client does.
    QString error;
    QElapsedTimer waited;
    waited.start();
    // Each failed attempt leaves its reason in error, and the recorded messages are cleared before
    // the next try. The last reason is printed when the wait runs out.
    for (;;) {
        try {
            if (client.logIn(&error) && client.prepare(&error))
                break;
        } catch (const DataError &e) {
            error = e.message();
        }
        client.messages.clear();
        if (waited.elapsed() > options.waitSeconds * 1000LL) {
            err << error << Qt::endl;
            return 1;
        }
        QThread::msleep(100);
    }
    // A separate generator, its seed changed by a constant, chooses each bill's kind, so those
    // choices take no draws from the client's own generator.
    QRandomGenerator kinds(options.seed ^ 0x5a5a5a5aU);
    int receipts = 0;
    const QString stopFile = parser.value(until);
    int n = 0;
    // n counts every attempt, failed or not. With --until, the stop file is checked before each
    // bill.
    for (; stopFile.isEmpty() ? n < options.bills : !QFile::exists(stopFile); ++n) {
        bool done = false;
        try {
            if (int(kinds.bounded(100)) < options.salesPercent)
                done = client.sale();
            else
                done = client.receipt(receipts++ % 2 == 1);
        } catch (const DataError &e) {
            // What the user was shown comes first, then the exception's own message.
            writer.error((client.messages.texts() << e.message()).join(QStringLiteral(" / ")));
        } catch (const AbortError &) {
            // A handler stopped the step, having told the user why.
            writer.error(client.messages.texts().join(QStringLiteral(" / ")));
        }
        // Any failure, thrown or returned, ends in recovery. Bills already logged stay in the log.
        if (!done) {
            client.messages.clear();
            ModalService::reset();
            if (!client.recover()) {
                err << QStringLiteral("服务器 %1 秒内没有恢复应答").arg(options.waitSeconds)
                    << Qt::endl;
                return 1;
            }
        }
    }
    // The done line carries the number of attempts, not of bills saved.
    writer.done(n);
    return 0;
}
