#pragma once

#include "client/ui/FrmRoot.h"

class DataSet;
class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;
class TData;

// The user login. On creation it tells the server which account set this
// connection works on (ConnectAct) and loads the users; on show it prepares
// the program folder on the first run; OK checks the user code (without
// regard to case) and the password (exactly) and fills the login values and
// the permission object. Every close remembers the typed code as [login] user.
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
    // failure, and deletes the file; false when it cannot be read.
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

    TData &m_data;
    DataSet *m_users = nullptr;
    bool m_accepted = false;
    bool m_demoFailed = false;
    bool m_shownOnce = false;
};
