#pragma once

#include "client/ui/FrmRoot.h"

#include <QStringList>

class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;
class TData;

// The user login. On creation it tells the server which account set this
// connection works on (ConnectAct) and lists its users; on show it prepares
// the program folder on the first run; OK has the server check the user code
// (without regard to case) and the password (exactly) and fills the login
// values and the permission object. The first run's demonstration data is
// written once the server has let the user in, since it writes to nothing
// before that. Every close remembers the typed code as [login] user.
class TfrmLogin : public TFrmRoot
{
    Q_OBJECT
public:
    explicit TfrmLogin(TData &data, QWidget *parent = nullptr);

    // True when the server accepted the handshake.
    bool Accepted() const { return m_accepted; }
    // True when the first run's demonstration data could not be loaded; the
    // dialog then ends with Cancel.
    bool DemoDataFailed() const { return m_demoFailed; }

    // Runs the statements of demo.txt, one a line, ignoring each one's
    // failure, and deletes the file; false when it cannot be read. Needs a
    // logged-in connection.
    bool LoadDemoData();

    QComboBox *cbCode = nullptr;
    QLineEdit *edtPassword = nullptr;
    QPushButton *btnOK = nullptr;
    QPushButton *btnCancel = nullptr;

    void done(int result) override;

protected:
    void showEvent(QShowEvent *event) override;

private:
    void btnOKClick();
    void fillUserList();
    void prepareProgramFolder();
    bool readDemoData();

    TData &m_data;
    bool m_accepted = false;
    bool m_firstRun = false;
    QStringList m_demoStatements;
    bool m_demoFailed = false;
    bool m_shownOnce = false;
};
