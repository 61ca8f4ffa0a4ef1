#pragma once

#include <QPixmap>
#include <QWidget>

// The splash window, also the About box: a borderless window centred on the
// desktop showing one picture. The picture is drawn by the program unless the
// product's splash picture file stands in the program folder. A mouse press
// closes it only when it was made as the About box.
class TfrmStart : public QWidget
{
    Q_OBJECT
public:
    explicit TfrmStart(bool closeOnClick,
                       const QString &programFolder = QString(),
                       QWidget *parent = nullptr);

    bool closeOnClick() const { return m_closeOnClick; }
    const QPixmap &picture() const { return m_picture; }

    // The built-in picture: the product's name and version on pine green.
    static QPixmap builtInPicture();

protected:
    void paintEvent(QPaintEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void showEvent(QShowEvent *event) override;

private:
    bool m_closeOnClick;
    QPixmap m_picture;
};
