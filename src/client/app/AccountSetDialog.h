#pragma once

#include "client/ui/FrmRoot.h"

#include <functional>

class DataSet;
class DataSource;
class QLabel;
class QProgressBar;
class QPushButton;
class TData;
class TDBGridEh;

// Asks whether to fetch the newer client program the server holds; "升级"
// copies it out of VersionInfor into the program folder.
class TfrmDownLoad : public TFrmRoot
{
    Q_OBJECT
public:
    TfrmDownLoad(TData &data, const QString &targetFile, QWidget *parent = nullptr);

    bool Downloaded() const { return m_downloaded; }
    static constexpr int ChunkSize = 61440;

    QLabel *Label1 = nullptr;
    QPushButton *btnUpgrade = nullptr;
    QPushButton *btnCancel = nullptr;
    QProgressBar *ProgressBar1 = nullptr;

private:
    void btnUpgradeClick();

    TData &m_data;
    QString m_targetFile;
    bool m_downloaded = false;
};

// Connects to the server, lists its account sets and lets the user choose
// one. OK runs the client-version check, stores the chosen account set in
// TGlobal and remembers it as [login] ztcode.
class TfrmZTLogin : public TFrmRoot
{
    Q_OBJECT
public:
    explicit TfrmZTLogin(TData &data, QWidget *parent = nullptr);

    // True when the connection and the list of account sets are open.
    bool Connected() const { return m_connected; }
    ::DataSet *Accounts() const { return m_accounts; }

    // Offers the server's newer client program; true when it was downloaded
    // (the update script is then started and the program is to end).
    bool CheckClientVersion();
    // Writes the update script for the program file and starts it; tests
    // replace the starter.
    QString WriteUpdateScript(const QString &programFile, qint64 pid) const;
    std::function<bool(const QString &script)> StartUpdateScript;

    TDBGridEh *DBGridEh1 = nullptr;
    QPushButton *btnOK = nullptr;
    QPushButton *btnCancel = nullptr;

protected:
    void showEvent(QShowEvent *event) override;

private:
    void btnOKClick();

    TData &m_data;
    ::DataSet *m_accounts = nullptr;
    ::DataSource *m_source = nullptr;
    bool m_connected = false;
};
