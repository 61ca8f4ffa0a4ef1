#pragma once

#include <QWidget>

class QLabel;

// The wait box: a small borderless note that stays on top while a long step
// runs ("正在更新，请稍候..."). There is at most one; ShowWaitBox creates it
// or changes its text, HideWaitBox (or closing it) removes it.
class TFrmMsgdlg : public QWidget
{
    Q_OBJECT

public:
    static constexpr int BoxWidth = 312;
    static constexpr int BoxHeight = 65;

    explicit TFrmMsgdlg(QWidget *parent = nullptr);

    QLabel *lblInfo = nullptr;

    // The box while one is shown, else null.
    static TFrmMsgdlg *Instance();

protected:
    void paintEvent(QPaintEvent *event) override;
};

// Shows the wait box with text, painted before this returns, so the text is
// visible while the caller's long step keeps the event loop busy. A box
// already shown only takes the new text.
void ShowWaitBox(const QString &text);
// Removes the wait box; nothing happens when none is shown.
void HideWaitBox();

// Shows the wait box for the lifetime of a scope, and removes it however the
// scope is left (an exception included).
class WaitBoxScope
{
public:
    explicit WaitBoxScope(const QString &text) { ShowWaitBox(text); }
    ~WaitBoxScope() { HideWaitBox(); }
    WaitBoxScope(const WaitBoxScope &) = delete;
    WaitBoxScope &operator=(const WaitBoxScope &) = delete;
};
