/*
 * Keeps a small picture frame in a list's grid showing the picture of the grid's current row. Each
 * move of the grid's data source only restarts a zero-interval timer, whose timeout runs
 * ShowCurrent once. ShowCurrent loads the picture through a picture store over the frame's own
 * dataset. A filter on the viewport keeps the frame in the rows' bottom right corner.
 */
#include "client/masterdata/ListPicture.h"

#include "client/data/DataModule.h"
#include "client/data/DataSource.h"
#include "client/data/Field.h"
#include "client/masterdata/PictureStore.h"
#include "client/masterdata/PictureView.h"
#include "client/ui/DBGridEh.h"
#include "client/ui/DBImage.h"

#include <QEvent>
#include <QLabel>
#include <QTableView>
#include <QVBoxLayout>

// As a child of the grid, the frame is clipped to the grid and deleted with it.
TFrmShowPic::TFrmShowPic(TData &data, const QString &table, TDBGridEh *grid)
    : QFrame(grid)
    , m_grid(grid)
    , m_scratch(data.NewTmpDataSet(nullptr))
{
    setObjectName(QStringLiteral("FrmShowPic"));
    setWindowTitle(QStringLiteral("图片(双击放大)"));
    setFrameShape(QFrame::Box);
    setAutoFillBackground(true);
    m_scratch->setObjectName(QStringLiteral("ShowPicQuery"));
    // m_store is declared after m_scratch, so it is destroyed first and never outlives the dataset
    // it reads through.
    m_store = std::make_unique<TPictureStore>(data, table, m_scratch.get(), nullptr);

    lblCaption = new QLabel(windowTitle(), this);
    lblCaption->setObjectName(QStringLiteral("lblCaption"));
    lblCaption->setAlignment(Qt::AlignCenter);
    Image = new DBImage(this);
    Image->setObjectName(QStringLiteral("Image1"));
    Image->setFrameShape(QFrame::NoFrame);
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(2, 2, 2, 2);
    layout->setSpacing(1);
    layout->addWidget(lblCaption);
    layout->addWidget(Image, 1);
    resize(200, 170);
    connect(Image, &DBImage::doubleClicked, this, [this] { TFrmPictureView::Show(Image, this); });

    m_follow.setSingleShot(true);
    m_follow.setInterval(0);
    // The signals below only restart this single-shot timer. A search that emits both scrolled and
    // recordChanged in one turn therefore loads one picture, not two.
    connect(&m_follow, &QTimer::timeout, this, &TFrmShowPic::ShowCurrent);
    // Without a data source nothing restarts the timer, and the picture changes only through
    // direct calls to ShowCurrent or ShowPicture.
    if (::DataSource *source = grid->DataSource()) {
        for (auto signal :
             {&::DataSource::scrolled, &::DataSource::recordChanged, &::DataSource::stateChanged})
            connect(source, signal, &m_follow, qOverload<>(&QTimer::start));
    }
    grid->view()->viewport()->installEventFilter(this);
    place();
}

TFrmShowPic::~TFrmShowPic() = default;

void TFrmShowPic::ShowPicture(const QString &owner)
{
    m_store->Load(owner, Image);
}

void TFrmShowPic::ShowCurrent()
{
    // Stopping here also drops a pending timeout when ShowCurrent is called directly.
    m_follow.stop();
    ::DataSource *source = m_grid->DataSource();
    DataSet *rows = source ? source->DataSet() : nullptr;
    if (!rows || !rows->Active() || rows->IsEmpty()) {
        Image->ClearPicture();
        return;
    }
    const Field *id = rows->FindField(QStringLiteral("ID"));
    // A dataset without an ID field passes an empty owner.
    ShowPicture(id ? id->AsString() : QString());
}

bool TFrmShowPic::eventFilter(QObject *watched, QEvent *event)
{
    // Any resize, move or show of the viewport re-places the frame, so it follows the rows' area.
    if (event->type() == QEvent::Resize || event->type() == QEvent::Move
        || event->type() == QEvent::Show)
        place();
    return QFrame::eventFilter(watched, event);
}

void TFrmShowPic::place()
{
    // Inside the rows' area, which leaves out the scroll bars and headers.
    QWidget *viewport = m_grid->view()->viewport();
    const QRect rows(viewport->mapTo(m_grid, QPoint(0, 0)), viewport->size());
    const int margin = 6;
    // A 150×400 viewport gives 138×170. A viewport narrower than 12 pixels gives a negative width,
    // which the next line clamps to 0.
    const QSize size = QSize(200, 170).boundedTo(rows.size() - QSize(2 * margin, 2 * margin));
    QRect frame(QPoint(0, 0), size.expandedTo(QSize(0, 0)));
    frame.moveBottomRight(rows.bottomRight() - QPoint(margin, margin));
    setGeometry(frame);
    // Keeps the frame above the grid's other children.
    raise();
}
