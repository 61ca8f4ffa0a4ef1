#pragma once

#include <QDialog>
#include <QString>

class QLabel;

// The About box of the help menu: the splash picture above what the user may
// need to tell a supporter (the product, its version, the server the client
// is connected to and the account set it works on). A click anywhere closes it.
class TAboutBox : public QDialog
{
    Q_OBJECT
public:
    struct Facts
    {
        QString server; // "host:port", empty when there is no connection
        bool connected = false;
        QString accountSet; // number and name
    };

    // picture: the splash window (taken over), or null for the built-in picture.
    TAboutBox(QWidget *parent, QWidget *picture, const Facts &facts);

    QLabel *lblProduct = nullptr;
    QLabel *lblVersion = nullptr;
    QLabel *lblServer = nullptr;
    QLabel *lblAccountSet = nullptr;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
};
