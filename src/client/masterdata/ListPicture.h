#pragma once

#include <QFrame>
#include <QTimer>

#include <memory>

class DataSet;
class TDBGridEh;
class DBImage;
class QLabel;
class TData;
class TPictureStore;

// The floating picture of a list window, "图片(双击放大)": a small framed
// picture in the bottom right corner of the list's rows showing the picture
// of the current row, whatever moved the row (a click, the arrow keys, a
// search, a tree click). It is part of its list: hidden when the list is
// minimised or closed, never over the list's scroll bars nor over any other
// window. A double-click shows the picture large.
class TFrmShowPic : public QFrame
{
    Q_OBJECT
public:
    // The pictures of table, owned by the ID of the grid's current row.
    TFrmShowPic(TData &data, const QString &table, TDBGridEh *grid);
    ~TFrmShowPic() override;

    QLabel *lblCaption = nullptr;
    DBImage *Image = nullptr;

    // Shows the owner's picture (an empty box when there is none).
    void ShowPicture(const QString &owner);
    // Shows the current row's picture.
    void ShowCurrent();

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void place();

    TDBGridEh *m_grid;
    // Its own queries: the module's scratch datasets may be in the middle of
    // a long step when the row moves.
    std::unique_ptr<DataSet> m_scratch;
    std::unique_ptr<TPictureStore> m_store;
    QTimer m_follow; // one load for all the moves of one turn of the event loop
};
