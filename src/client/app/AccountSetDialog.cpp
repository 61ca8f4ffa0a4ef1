/*
 * Holds the two start-up dialogs: the account-set chooser and the download dialog it opens. The
 * chooser connects through TData and lists the server's account sets. On OK it queries
 * VersionInfor for a newer client; if there is one, the download dialog writes the program to the
 * download path, but only when its SHA-256 matches the published digest. The chooser then writes
 * and starts a shell script that replaces and restarts the program, and requests termination. The
 * chosen account set goes into TGlobal and is remembered in AppConfig.
 */
#include "client/app/AccountSetDialog.h"

#include "client/app/Global.h"
#include "client/data/AppConfig.h"
#include "client/data/DataModule.h"
#include "client/data/MessageService.h"
#include "client/ui/DBGridEh.h"
#include "client/ui/ModalService.h"
#include "client/ui/ProductDisplay.h"
#include "common/ProductInfo.h"

#include <QCoreApplication>
#include <QCryptographicHash>
#include <QFile>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QLabel>
#include <QLinearGradient>
#include <QPainter>
#include <QProcess>
#include <QProgressBar>
#include <QPushButton>
#include <QVBoxLayout>

namespace {

// Builds an SQL string literal by doubling each single quote, e.g. 1.2'3 becomes '1.2''3'.
QString quoted(const QString &text)
{
    return QLatin1Char('\'') + QString(text).replace(QLatin1Char('\''), QStringLiteral("''"))
           + QLatin1Char('\'');
}

// Builds a single-quoted shell word: each quote inside closes the quoting, adds an escaped quote
// and reopens it, so a'b becomes 'a'\''b' and paths with spaces or quotes reach mv and chmod as
// one argument.
QString shellQuoted(const QString &text)
{
    return QLatin1Char('\'') + QString(text).replace(QLatin1Char('\''), QStringLiteral("'\\''"))
           + QLatin1Char('\'');
}

// The banner over the list: the product's name on pine green.
class Banner : public QWidget
{
public:
    explicit Banner(QWidget *parent)
        : QWidget(parent)
    {
        setFixedHeight(64);
    }

protected:
    // Paints a gradient, a pine polygon inside the left 70 pixels, the product name from x 70 and
    // the prompt right-aligned 14 pixels from the edge, all at the widget's current width.
    void paintEvent(QPaintEvent *) override
    {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        QLinearGradient g(0, 0, width(), 0);
        g.setColorAt(0, QColor(0x1f, 0x5c, 0x3a));
        g.setColorAt(1, QColor(0x3f, 0x8f, 0x5a));
        p.fillRect(rect(), g);
        p.setPen(Qt::NoPen);
        p.setBrush(QColor(0xc8, 0xe0, 0x7a));
        QPolygonF pine;
        pine << QPointF(34, 10) << QPointF(50, 38) << QPointF(42, 38) << QPointF(54, 56)
             << QPointF(14, 56) << QPointF(26, 38) << QPointF(18, 38);
        p.drawPolygon(pine);
        QFont font = ProductDisplay::Font(16);
        font.setBold(true);
        p.setFont(font);
        p.setPen(QColor(0xf2, 0xf7, 0xf0));
        p.drawText(rect().adjusted(70, 0, -10, 0),
                   Qt::AlignLeft | Qt::AlignVCenter,
                   QString::fromUtf8(ProductInfo::DisplayName));
        p.setFont(ProductDisplay::Font(10));
        p.setPen(QColor(0xd6, 0xe8, 0xd0));
        p.drawText(rect().adjusted(0, 0, -14, 0),
                   Qt::AlignRight | Qt::AlignVCenter,
                   QStringLiteral("请选择帐套"));
    }
};

} // namespace

// --- TfrmDownLoad

TfrmDownLoad::TfrmDownLoad(TData &data, const QString &targetFile, QWidget *parent)
    : TFrmRoot(parent)
    , m_data(data)
    , m_targetFile(targetFile)
{
    setObjectName(QStringLiteral("frmDownLoad"));
    setWindowTitle(QStringLiteral("版本升级"));
    setFont(ProductDisplay::Font(10));
    Label1 = new QLabel(QStringLiteral("服务器上有新版本，您需要升级版本吗？"), this);
    Label1->setObjectName(QStringLiteral("Label1"));
    btnUpgrade = new QPushButton(QStringLiteral("升级"), this);
    btnUpgrade->setObjectName(QStringLiteral("btnUpgrade"));
    btnUpgrade->setDefault(true);
    btnCancel = new QPushButton(QStringLiteral("取消"), this);
    btnCancel->setObjectName(QStringLiteral("btnCancel"));
    ProgressBar1 = new QProgressBar(this);
    ProgressBar1->setObjectName(QStringLiteral("ProgressBar1"));
    ProgressBar1->setTextVisible(false);
    ProgressBar1->setValue(0);

    auto *buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(btnUpgrade);
    buttons->addWidget(btnCancel);
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(16, 16, 16, 0);
    layout->addWidget(Label1);
    layout->addSpacing(12);
    layout->addLayout(buttons);
    layout->addSpacing(10);
    layout->addWidget(ProgressBar1);

    connect(btnUpgrade, &QPushButton::clicked, this, &TfrmDownLoad::btnUpgradeClick);
    connect(btnCancel, &QPushButton::clicked, this, &QDialog::reject);
}

// Reads the program row through the shared AccountTemp data set, checks it and writes it in
// chunks; any DataError, including those thrown here, ends in a message with the dialog left open
// and Downloaded() still false.
void TfrmDownLoad::btnUpgradeClick()
{
    try {
        DataSet *temp = m_data.AccountTemp;
        temp->Close();
        temp->SetCommandText(
            QStringLiteral("select * from VersionInfor where sFileName = 'VxClient.exe'"));
        temp->Open();
        if (temp->IsEmpty())
            throw DataError(QStringLiteral("服务器上没有客户端程序"));
        const QByteArray program = temp->FieldByName(QStringLiteral("pict"))->Value().toByteArray();
        const Field *digestField = temp->FindField(QStringLiteral("sDigest"));
        // FindField allows the sDigest column to be absent; that gives an empty digest, which is
        // refused below.
        const QString digest = digestField ? digestField->AsString().trimmed() : QString();
        temp->Close();
        // What arrived must be what the operator published, or nothing is written.
        if (digest.isEmpty())
            throw DataError(QStringLiteral("服务器上的客户端程序没有校验码，未升级。"
                                           "请服务器管理员用 publish-client 重新发布"));
        // The hex SHA-256 of the received bytes is compared ignoring case, so an upper-case
        // published digest still matches.
        const QString received = QString::fromLatin1(
            QCryptographicHash::hash(program, QCryptographicHash::Sha256).toHex());
        if (received.compare(digest, Qt::CaseInsensitive) != 0)
            throw DataError(
                QStringLiteral("下载的客户端程序与服务器发布的校验码不符，"
                               "可能已在传输中损坏或被改动，未升级。请重试或联系服务器管理员"));
        QFile file(m_targetFile);
        if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate))
            throw DataError(QStringLiteral("无法写入文件 %1").arg(m_targetFile));
        // The range counts whole chunks: a 150000-byte program gives a maximum of 2 while the loop
        // writes three chunks (61440, 61440, 27120), and the qMin below holds the value at 2 for
        // the last one.
        ProgressBar1->setRange(0, int(program.size() / ChunkSize));
        ProgressBar1->setValue(0);
        for (qsizetype at = 0; at < program.size(); at += ChunkSize) {
            const QByteArray chunk = program.mid(at, ChunkSize);
            if (file.write(chunk) != chunk.size())
                throw DataError(QStringLiteral("无法写入文件 %1").arg(m_targetFile));
            ProgressBar1->setValue(qMin(ProgressBar1->value() + 1, ProgressBar1->maximum()));
            // Lets the bar repaint between chunks while excluding user input, so clicks cannot
            // re-enter this handler mid-write.
            QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
        }
        if (!file.flush())
            throw DataError(QStringLiteral("无法写入文件 %1").arg(m_targetFile));
        file.close();
        file.setPermissions(file.permissions() | QFileDevice::ExeOwner | QFileDevice::ExeGroup
                            | QFileDevice::ExeOther);
        // Set only after every write and the flush succeeded; CheckClientVersion reads it through
        // Downloaded().
        m_downloaded = true;
        accept();
    } catch (const DataError &error) {
        MessageService::instance().error(error.message());
    }
}

// --- TfrmZTLogin

TfrmZTLogin::TfrmZTLogin(TData &data, QWidget *parent)
    : TFrmRoot(parent)
    , m_data(data)
{
    setObjectName(QStringLiteral("frmZTLogin"));
    setWindowTitle(QStringLiteral("请选择帐套"));
    setFont(ProductDisplay::Font(10));
    resize(440, 340);

    m_accounts = new DataSet(this);
    m_accounts->setObjectName(QStringLiteral("Accounts"));
    m_accounts->SetConnection(&m_data.cn);
    m_accounts->SetProviderName(QStringLiteral("dspAccounts"));
    m_source = new DataSource(m_accounts, this);

    DBGridEh1 = new TDBGridEh(this);
    DBGridEh1->setObjectName(QStringLiteral("DBGridEh1"));
    DBGridEh1->SetDataSource(m_source);
    DBGridEh1->AddColumn(QStringLiteral("AccountNo"), QStringLiteral("帐套编码"), 12);
    DBGridEh1->AddColumn(QStringLiteral("AccountName"), QStringLiteral("帐套名称"), 30);
    DBGridEh1->SetReadOnly(true);
    DBGridEh1->SetRowSelect(true);
    DBGridEh1->SetAutoFitColWidths(true);

    btnOK = new QPushButton(QStringLiteral("确定(&O)"), this);
    btnOK->setObjectName(QStringLiteral("btnOK"));
    btnOK->setDefault(true);
    btnCancel = new QPushButton(QStringLiteral("取消(&C)"), this);
    btnCancel->setObjectName(QStringLiteral("btnCancel"));

    auto *buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(btnOK);
    buttons->addWidget(btnCancel);
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 10);
    layout->addWidget(new Banner(this));
    auto *body = new QVBoxLayout;
    body->setContentsMargins(12, 8, 12, 0);
    body->addWidget(DBGridEh1, 1);
    body->addLayout(buttons);
    layout->addLayout(body, 1);

    connect(btnOK, &QPushButton::clicked, this, &TfrmZTLogin::btnOKClick);
    connect(btnCancel, &QPushButton::clicked, this, &QDialog::reject);
    // Activating a grid row acts as OK, so btnOKClick checks the button's enabled state itself.
    connect(DBGridEh1, &TDBGridEh::rowActivated, this, &TfrmZTLogin::btnOKClick);

    // The script runs on its own at idle priority and outlives the program.
    StartUpdateScript = [](const QString &script) {
        // The default starter reports only whether nice could be started, not whether the script
        // succeeded.
        return QProcess::startDetached(QStringLiteral("nice"),
                                       {QStringLiteral("-n"),
                                        QStringLiteral("19"),
                                        QStringLiteral("/bin/sh"),
                                        script});
    };

    setWindowTitle(ProductDisplay::Title());
    // If the account list fails to open after connecting, the dialog counts as not connected, so
    // OK stays disabled.
    m_connected = m_data.ConnectServer(&m_data.cn);
    if (m_connected) {
        try {
            m_accounts->Open();
        } catch (const DataError &error) {
            m_connected = false;
            MessageService::instance().error(error.message());
        }
    }
    btnOK->setEnabled(m_connected);
}

void TfrmZTLogin::showEvent(QShowEvent *event)
{
    TFrmRoot::showEvent(event);
    if (!m_accounts->Active() || m_accounts->IsEmpty())
        return;
    const QString ztcode = AppConfig(m_data.programFolder()).ztCode();
    m_accounts->First();
    // The grid starts on the remembered account set when its number is found (ignoring case), and
    // otherwise on the first row.
    if (!ztcode.isEmpty()
        && !m_accounts->Locate(QStringLiteral("AccountNo"), ztcode, LocateOption::CaseInsensitive))
        m_accounts->First();
    DBGridEh1->setFocus();
}

void TfrmZTLogin::btnOKClick()
{
    if (!btnOK->isEnabled())
        return;
    try {
        // A completed download requests termination, yet the chosen account set is still stored
        // and the dialog accepted below; a DataError from the check keeps the dialog open.
        if (CheckClientVersion())
            TGlobal::instance().TerminationRequested = true;
    } catch (const DataError &error) {
        MessageService::instance().error(error.message());
        return;
    }
    TGlobal &global = TGlobal::instance();
    // An empty or closed list stores an empty number and name, and the empty number is also
    // remembered as the code.
    const bool any = m_accounts->Active() && !m_accounts->IsEmpty();
    global.AccountNo = any ? m_accounts->FieldByName(QStringLiteral("AccountNo"))->AsString()
                           : QString();
    global.AccountName = any ? m_accounts->FieldByName(QStringLiteral("AccountName"))->AsString()
                             : QString();
    AppConfig(m_data.programFolder()).setZtCode(global.AccountNo);
    accept();
}

// Looks for a VersionInfor row with this product's sName and an sVersion greater than the running
// one; no row, or a failing query, means there is nothing to offer.
bool TfrmZTLogin::CheckClientVersion()
{
    DataSet *temp = m_data.AccountTemp;
    const QString sql = QStringLiteral("select sName from VersionInfor where sName=")
                        + quoted(QString::fromLatin1(ProductInfo::Code))
                        + QStringLiteral(" and sVersion >")
                        + quoted(QString::fromLatin1(ProductInfo::Version));
    const bool newer = m_data.OpenSQL(temp, sql, true) && !temp->IsEmpty();
    temp->Close();
    if (!newer)
        return false;

    // On this platform the program is fetched into the program folder as
    // qingsong.new, and update.sh (not update.bat) waits until the running
    // program has exited, puts the new one in its place, starts it and
    // deletes itself.
    const AppConfig config(m_data.programFolder());
    // Cancelling or a failed download returns false and leaves the running program untouched.
    TfrmDownLoad download(m_data, config.downloadPath(), this);
    ModalService::showModal(&download);
    if (!download.Downloaded())
        return false;
    const QString script = WriteUpdateScript(QCoreApplication::applicationFilePath(),
                                             QCoreApplication::applicationPid());
    // A script that cannot be written or started becomes a DataError, which btnOKClick shows; the
    // downloaded file stays at the download path.
    if (script.isEmpty() || !StartUpdateScript(script))
        throw DataError(QStringLiteral("无法启动升级脚本 %1").arg(config.updateScriptPath()));
    return true;
}

QString TfrmZTLogin::WriteUpdateScript(const QString &programFile, qint64 pid) const
{
    const AppConfig config(m_data.programFolder());
    const QString program = shellQuoted(QFileInfo(programFile).absoluteFilePath());
    const QString downloaded = shellQuoted(config.downloadPath());
    // The script polls once a second until the pid is gone, moves the download over the program
    // and stops if that move fails, then restores execute permission, starts the program in the
    // background with --home set to the program folder, and deletes itself through $0.
    const QStringList lines = {
        QStringLiteral("#!/bin/sh"),
        QStringLiteral("while kill -0 %1 2>/dev/null; do sleep 1; done").arg(pid),
        QStringLiteral("mv -f %1 %2 || exit 1").arg(downloaded, program),
        QStringLiteral("chmod +x %1").arg(program),
        QStringLiteral("%1 --home %2 >/dev/null 2>&1 &")
            .arg(program, shellQuoted(config.programFolder())),
        QStringLiteral("rm -f \"$0\""),
    };
    QFile file(config.updateScriptPath());
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate))
        return QString();
    file.write(lines.join(QLatin1Char('\n')).toUtf8() + '\n');
    file.close();
    file.setPermissions(file.permissions() | QFileDevice::ExeOwner);
    return config.updateScriptPath();
}
