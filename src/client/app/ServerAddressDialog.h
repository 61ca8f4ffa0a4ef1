#pragma once

#include "client/ui/FrmRoot.h"

#include <QPoint>

class QLineEdit;
class QPushButton;

// Asks for the server's name or address. Borderless, filled by its
// background picture, which drags the window like a title bar. It shows the
// HostName that SysConfig.ini holds (writing the default address into a new
// file first); OK writes the trimmed address as [login] hostname.
class TFrmSeverAdress : public TFrmRoot
{
    Q_OBJECT
public:
    explicit TFrmSeverAdress(const QString &programFolder, QWidget *parent = nullptr);

    QLineEdit *EditSeverAddress = nullptr;
    QPushButton *btnOK = nullptr;
    QPushButton *btnCancel = nullptr;

protected:
    void showEvent(QShowEvent *event) override;
    void paintEvent(QPaintEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;

private:
    void btnOKClick();

    QString m_programFolder;
    bool m_dragging = false;
    QPoint m_dragOffset;
};
