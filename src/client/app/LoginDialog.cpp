/*
 * Builds the login dialog and runs its steps in a fixed order. The constructor lays out the code
 * list and the password field, then asks the server through ConnectAct whether this account set
 * may be opened, and fills the user list only when it may. The first show picks the last user and
 * checks the program folder, reading the demo statements on a first run. OK logs in through the
 * connection and, once the server accepts, writes the demo data, loads the permission object and
 * stores the user in TGlobal. m_accepted gates OK throughout, and m_firstRun with m_demoStatements
 * carry the demo data from show to OK.
 */
#include "client/app/LoginDialog.h"

#include "client/app/Global.h"
#include "client/data/AppConfig.h"
#include "client/data/DataModule.h"
#include "client/data/MessageService.h"
#include "client/security/SystemFunctionRight.h"
#include "client/ui/ProductDisplay.h"
#include "common/ProductInfo.h"

#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QLinearGradient>
#include <QPainter>
#include <QPushButton>
#include <QStandardItemModel>
#include <QTimer>
#include <QTreeView>
#include <QVBoxLayout>

namespace {

// The picture at the left: a pine on pine green.
class LoginPicture : public QWidget
{
public:
    explicit LoginPicture(QWidget *parent)
        : QWidget(parent)
    {
        // The fixed width keeps the picture column at 120 pixels, and the fixed-size dialog gives
        // the rest of its width to the fields.
        setFixedWidth(120);
    }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        // A vertical gradient, lighter at the top and darker at the bottom.
        QLinearGradient g(0, 0, 0, height());
        g.setColorAt(0, QColor(0x2a, 0x6e, 0x47));
        g.setColorAt(1, QColor(0x0c, 0x2e, 0x1c));
        p.fillRect(rect(), g);
        const qreal cx = width() / 2.0;
        // Everything is placed from base, 28 pixels above the bottom: the trunk spans base-30 to
        // base-8, and the caption takes the 24-pixel band that starts at base.
        const qreal base = height() - 28.0;
        p.setPen(Qt::NoPen);
        p.setBrush(QColor(0x5a, 0x3a, 0x22));
        p.drawRect(QRectF(cx - 5, base - 30, 10, 22));
        p.setBrush(QColor(0x4f, 0xa8, 0x6b));
        // Each tier starts 34 pixels lower and widens by 10 on each side. Tier 0 runs from
        // base-150 to base-94 at half-width 20, and tier 2 from base-82 to base-26 at half-width
        // 40, so the tiers overlap and the lowest covers the top of the trunk drawn before it.
        for (int tier = 0; tier < 3; ++tier) {
            const qreal top = base - 150 + tier * 34.0;
            const qreal bottom = top + 56;
            const qreal half = 20 + tier * 10.0;
            QPolygonF triangle;
            triangle << QPointF(cx, top) << QPointF(cx + half, bottom)
                     << QPointF(cx - half, bottom);
            p.drawPolygon(triangle);
        }
        p.setPen(QColor(0xf2, 0xf7, 0xf0));
        p.setFont(ProductDisplay::Font(11));
        p.drawText(QRectF(0, base, width(), 24),
                   Qt::AlignCenter,
                   QString::fromUtf8(ProductInfo::DisplayName));
    }
};

} // namespace

TfrmLogin::TfrmLogin(TData &data, QWidget *parent)
    : TFrmRoot(parent)
    , m_data(data)
{
    setObjectName(QStringLiteral("frmLogin"));
    setWindowTitle(QStringLiteral("用户登录"));
    setFont(ProductDisplay::Font(10));

    auto *codeLabel = new QLabel(QStringLiteral("用户代码:"), this);
    auto *passwordLabel = new QLabel(QStringLiteral("登录密码:"), this);
    cbCode = new QComboBox(this);
    cbCode->setObjectName(QStringLiteral("cbCode"));
    cbCode->setEditable(true);
    // NoInsert keeps a typed code out of the list, so the list holds only the users that
    // fillUserList added.
    cbCode->setInsertPolicy(QComboBox::NoInsert);
    // Two columns, code and name: the tree view shows both in the popup, while setModelColumn(0)
    // makes the edit text the code only.
    auto *model = new QStandardItemModel(0, 2, cbCode);
    model->setHorizontalHeaderLabels({QStringLiteral("用户代码"), QStringLiteral("用户名称")});
    auto *view = new QTreeView(cbCode);
    view->setRootIsDecorated(false);
    view->setItemsExpandable(false);
    view->setAllColumnsShowFocus(true);
    view->setSelectionBehavior(QAbstractItemView::SelectRows);
    cbCode->setModel(model);
    cbCode->setView(view);
    cbCode->setModelColumn(0);
    view->header()->setVisible(true);
    view->header()->setStretchLastSection(true);
    view->setMinimumWidth(240);

    edtPassword = new QLineEdit(this);
    edtPassword->setObjectName(QStringLiteral("edtPassword"));
    edtPassword->setEchoMode(QLineEdit::Password);
    edtPassword->setStyleSheet(QStringLiteral("lineedit-password-character: 42;"));

    auto *hint1 = new QLabel(QStringLiteral("初始密码为空"), this);
    hint1->setObjectName(QStringLiteral("Label3"));
    auto *hint2 = new QLabel(QStringLiteral("直接确定即可"), this);
    hint2->setObjectName(QStringLiteral("Label4"));
    for (QLabel *hint : {hint1, hint2})
        hint->setStyleSheet(QStringLiteral("color: #2f6e46;"));

    btnOK = new QPushButton(QStringLiteral("确定(&O)"), this);
    btnOK->setObjectName(QStringLiteral("btnOK"));
    btnOK->setDefault(true);
    // OK starts disabled and is enabled only when the handshake was accepted and a code is
    // present, by the text handler below or by showEvent.
    btnOK->setEnabled(false);
    btnCancel = new QPushButton(QStringLiteral("取消(&C)"), this);
    btnCancel->setObjectName(QStringLiteral("btnCancel"));

    auto *fields = new QGridLayout;
    fields->addWidget(codeLabel, 0, 0);
    fields->addWidget(cbCode, 0, 1);
    fields->addWidget(passwordLabel, 1, 0);
    fields->addWidget(edtPassword, 1, 1);
    auto *hints = new QVBoxLayout;
    hints->setSpacing(0);
    hints->addWidget(hint1);
    hints->addWidget(hint2);
    fields->addLayout(hints, 2, 1);
    fields->setColumnMinimumWidth(1, 180);
    auto *buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(btnOK);
    buttons->addWidget(btnCancel);
    auto *right = new QVBoxLayout;
    right->setContentsMargins(16, 18, 16, 12);
    right->addLayout(fields);
    right->addStretch();
    right->addLayout(buttons);
    auto *layout = new QHBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(new LoginPicture(this));
    layout->addLayout(right, 1);
    setFixedSize(430, 200);

    connect(btnOK, &QPushButton::clicked, this, &TfrmLogin::btnOKClick);
    connect(btnCancel, &QPushButton::clicked, this, &QDialog::reject);
    // This handler keeps OK off while m_accepted is false, whatever is typed.
    connect(cbCode, &QComboBox::currentTextChanged, this, [this](const QString &text) {
        btnOK->setEnabled(m_accepted && !text.isEmpty());
    });

    TGlobal &global = TGlobal::instance();
    QString accountNo = global.AccountNo;
    // A true result means the server refused the account set: the inputs stay disabled, m_accepted
    // stays false and no users are listed, so only Cancel works. The account number goes back to
    // TGlobal only on acceptance.
    const bool refused = m_data.ConnectAct(accountNo);
    if (refused) {
        cbCode->setEnabled(false);
        edtPassword->setEnabled(false);
        btnOK->setEnabled(false);
        m_accepted = false;
        return;
    }
    global.AccountNo = accountNo;
    m_accepted = true;
    fillUserList();
}

void TfrmLogin::fillUserList()
{
    // The cast holds because the constructor installed a QStandardItemModel as the combo's model.
    auto *model = static_cast<QStandardItemModel *>(cbCode->model());
    // Old rows are removed first, so a repeated call does not list a user twice.
    model->removeRows(0, model->rowCount());
    for (const auto &[code, name] : m_data.cn.Users())
        model->appendRow({new QStandardItem(code), new QStandardItem(name)});
}

void TfrmLogin::showEvent(QShowEvent *event)
{
    TFrmRoot::showEvent(event);
    // showEvent runs on every show, and the flag limits the folder check and the default code to
    // the first one.
    if (m_shownOnce)
        return;
    m_shownOnce = true;
    prepareProgramFolder();
    // After a failed demo read, the dialog is about to be rejected, so the code field is left
    // untouched.
    if (m_demoFailed)
        return;
    const QString last = AppConfig(m_data.programFolder()).lastUser();
    // Index -1 clears the selection so the edit text can be a code that is not in the list. With
    // no remembered user, the default code is SYS.
    cbCode->setCurrentIndex(-1);
    cbCode->setEditText(last.isEmpty() ? QStringLiteral("SYS") : last);
    // OK is set again here with the same rule as the text handler.
    btnOK->setEnabled(m_accepted && !cbCode->currentText().isEmpty());
    if (!cbCode->currentText().isEmpty())
        edtPassword->setFocus();
}

void TfrmLogin::prepareProgramFolder()
{
    const AppConfig config(m_data.programFolder());
    // A missing system folder marks the first run. Its demo statements are read now, while the
    // folder is created and the statements are run in btnOKClick.
    if (!QFileInfo::exists(config.systemFolder())) {
        // The folder is made, and the data written, after the login.
        m_firstRun = true;
        if (!readDemoData()) {
            m_demoFailed = true;
            MessageService::instance().error(QStringLiteral("加载演示数据失败！"));
            // Ends the dialog once its show is over (under exec() as in a scripted run).
            QTimer::singleShot(0, this, [this] {
                if (isVisible())
                    reject();
            });
            return;
        }
    }
    // The reports folder is made whenever it is missing, on a first run or not.
    if (!QFileInfo::exists(config.reportsFolder()))
        QDir().mkpath(config.reportsFolder());
}

bool TfrmLogin::readDemoData()
{
    // Cleared first, so a repeated read does not append the statements twice.
    m_demoStatements.clear();
    const QString path = AppConfig(m_data.programFolder()).demoDataPath();
    // A missing demo file is no failure: the result is true with no statements, and a first run
    // goes on without demo data.
    if (!QFile::exists(path))
        return true;
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return false;
    const QString text = QString::fromUtf8(file.readAll());
    // A read error after a successful open also counts as failure.
    if (file.error() != QFileDevice::NoError)
        return false;
    const QStringList lines = text.split(QLatin1Char('\n'));
    // The text is split on \n and a trailing \r is dropped, so CRLF and LF files give the same
    // statements. Blank or whitespace-only lines are skipped, and other lines keep their spacing.
    // For example, "A\r\n\r\n  \nB" gives ["A", "B"].
    for (QString line : lines) {
        if (line.endsWith(QLatin1Char('\r')))
            line.chop(1);
        if (!line.trimmed().isEmpty())
            m_demoStatements << line;
    }
    return true;
}

bool TfrmLogin::LoadDemoData()
{
    if (!readDemoData())
        return false;
    // ExecSQL's result is not checked, so every statement is tried.
    for (const QString &statement : std::as_const(m_demoStatements))
        m_data.ExecSQL(statement);
    m_demoStatements.clear();
    const QString path = AppConfig(m_data.programFolder()).demoDataPath();
    // True when the file is gone afterwards, either because it was absent or because it was
    // removed.
    return !QFile::exists(path) || QFile::remove(path);
}

void TfrmLogin::btnOKClick()
{
    // Nothing is sent to the server while the handshake is refused.
    if (!m_accepted)
        return;
    auto refuse = [](const QString &text) {
        MessageService::instance().show({text,
                                         QStringLiteral("系统登录"),
                                         MessageService::Icon::Error,
                                         {MessageService::Button::Ok}});
    };
    SocketConnection::LoginResult login;
    // A DataError from the connection is shown with its own message, and the dialog stays open for
    // another try.
    try {
        login = m_data.cn.Login(cbCode->currentText(), edtPassword->text());
    } catch (const DataError &error) {
        refuse(error.message());
        return;
    }
    using Refusal = SocketConnection::LoginResult::Refusal;
    // Each refusal shows its message and keeps the dialog open. A code or password refusal moves
    // focus to the field to retype.
    switch (login.refusal) {
    case Refusal::None:
        break;
    case Refusal::Code:
        refuse(QStringLiteral("无效的用户代码,请重新输入!"));
        cbCode->setFocus();
        return;
    case Refusal::Password:
        refuse(QStringLiteral("无效的密码, 请重新输入!"));
        edtPassword->setFocus();
        return;
    // An account refusal changes no focus: only a restart can pick another account set.
    case Refusal::Account:
        refuse(QStringLiteral("帐套 %1 已不能打开，请重新启动程序后再选择帐套")
                   .arg(TGlobal::instance().AccountNo));
        return;
    }
    // The demo data is written only after the server has let this user in. m_firstRun is cleared
    // first, so the statements run at most once. The folder is created here and not at show.
    if (m_firstRun) {
        m_firstRun = false;
        QDir().mkpath(AppConfig(m_data.programFolder()).systemFolder());
        for (const QString &statement : std::as_const(m_demoStatements))
            m_data.ExecSQL(statement);
        m_demoStatements.clear();
        QFile::remove(AppConfig(m_data.programFolder()).demoDataPath());
    }
    auto value = [&login](const char *field) {
        return login.user.value(QLatin1String(field)).toVariant().toString();
    };
    // The password is the one typed: the server has just found it to be the user's.
    const QString password = edtPassword->text();
    TGlobal &global = TGlobal::instance();
    // Permissions are loaded only when TGlobal has a permission object, but the global login
    // values below are set either way.
    if (TSystemFunctionRight *right = global.SystemFunctionRight()) {
        right->LoadSettings(m_data);
        right->SetUser(value("ID"), value("uCode"), value("uName"), password, value("gID"));
    }
    global.UserID = value("ID");
    global.UserCode = value("uCode");
    global.UserName = value("uName");
    global.UserPassword = password;
    accept();
}

void TfrmLogin::done(int result)
{
    // Every close, including Cancel and the timer's reject, stores the current code text, even
    // when it is empty.
    AppConfig(m_data.programFolder()).setLastUser(cbCode->currentText());
    TFrmRoot::done(result);
}
