// Item pictures against a real server: the editor writes a chosen or cleared
// picture only when it saves the record, pictures keep their proportions,
// PNG files are offered and kept beside JPEG and BMP, and the floating
// picture of the item list is part of the list and follows its current row.
#include "ClientFixture.h"
#include "ItemEditorRun.h"
#include "ServerFixture.h"
#include "client/data/DataModule.h"
#include "client/data/MessageService.h"
#include "client/masterdata/ItemEdit.h"
#include "client/masterdata/Items.h"
#include "client/masterdata/ListPicture.h"
#include "client/masterdata/PictureStore.h"
#include "client/security/SystemFunctionRight.h"
#include "client/ui/DBEdit.h"
#include "client/ui/DBGridEh.h"
#include "client/ui/DBImage.h"
#include "client/ui/ModalService.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QImage>
#include <QLabel>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QPointer>
#include <QPushButton>
#include <QTableView>
#include <QTemporaryDir>
#include <QTest>

using Button = MessageService::Button;

class tst_ItemPictures : public QObject
{
    Q_OBJECT
private:
    ServerFixture m_server;
    QTemporaryDir m_home;
    QTemporaryDir m_files;
    std::unique_ptr<TData> m_data;
    TSystemFunctionRight m_rights;
    RecordingMessageService m_messages;

    DataSet *hp() const { return m_data->dataSet(QStringLiteral("Hp")); }

    QString serverText(const QString &sql) { return ::serverValue(*m_data, sql).toString(); }

    // A picture twice as wide as high, green; saved in format.
    QString writePicture(const QString &name, const char *format, QColor colour = Qt::darkGreen)
    {
        QImage image(80, 40, QImage::Format_RGB32);
        image.fill(colour);
        const QString path = m_files.filePath(name);
        image.save(path, format);
        return path;
    }

    int runEditor(const QString &mode, const std::function<void(TfrmItemEdit &)> &work)
    {
        return runItemEditor(*m_data, m_rights, hp(), mode, work);
    }

    void answerFileDialog(const QString &path, QStringList *filters = nullptr)
    {
        ModalService::script([path, filters](QDialog *dialog) {
            auto *files = qobject_cast<QFileDialog *>(dialog);
            if (!files)
                return -1;
            if (filters)
                *filters = files->nameFilters();
            files->selectFile(path);
            static_cast<QDialog *>(files)->accept();
            return files->result();
        });
    }

private Q_SLOTS:
    void initTestCase()
    {
        QString error;
        QVERIFY2(m_server.start(&error), qPrintable(error));
        MessageService::install(&m_messages);
        ModalService::setScripted(true);
        m_data = connectedData(m_home.path(), m_server.port());
        QVERIFY(m_data);
        m_rights.SetUser(QStringLiteral("1"),
                         QStringLiteral("SYS"),
                         QStringLiteral("SYS"),
                         QString(),
                         QStringLiteral("(1)"));
    }
    void cleanupTestCase()
    {
        m_data.reset();
        ModalService::setScripted(false);
        MessageService::install(nullptr);
    }
    void init()
    {
        QVERIFY(m_data->ExecSQL(QStringLiteral("delete from hp_pict")));
        hp()->Close();
        hp()->SetCommandText(QStringLiteral(
            " select H.*, C.TypeName as aHPLBMC from HP H left join  Pub_ItemType  C on "
            "H.HPLBID=C.ItemType WHERE 1= 1  order by H.BH"));
        hp()->Open();
        m_messages.clear();
        ModalService::reset();
    }
    void cleanup()
    {
        QCOMPARE(ModalService::unexpected(), QStringList());
        QCOMPARE(ModalService::pending(), 0);
    }

    // The editor writes the picture with the record: what the user did to
    // the picture of item 2 (which has a JPEG stored), how the editor was
    // left, and what the server keeps.
    void pictureGoesWithTheRecord_data()
    {
        QTest::addColumn<QString>("action"); // "上传" a PNG, or "清空"
        QTest::addColumn<QString>("leave"); // "取消", "确定", "后一 否", "后一 是", "后一 取消"
        QTest::addColumn<QString>("stored"); // Ext of item 2's picture; empty: none
        QTest::newRow("上传, 取消") << "上传"
                                    << "取消"
                                    << ".jpg";
        QTest::newRow("上传, 确定") << "上传"
                                    << "确定"
                                    << ".png";
        QTest::newRow("上传, 后一: not saved") << "上传"
                                               << "后一 否"
                                               << ".jpg";
        QTest::newRow("上传, 后一: saved") << "上传"
                                           << "后一 是"
                                           << ".png";
        QTest::newRow("上传, 后一 called off, 取消") << "上传"
                                                     << "后一 取消"
                                                     << ".jpg";
        QTest::newRow("清空, 取消") << "清空"
                                    << "取消"
                                    << ".jpg";
        QTest::newRow("清空, 确定") << "清空"
                                    << "确定"
                                    << "";
    }
    void pictureGoesWithTheRecord()
    {
        QFETCH(QString, action);
        QFETCH(QString, leave);
        QFETCH(QString, stored);
        const QString jpeg = writePicture(QStringLiteral("old.jpg"), "JPG", Qt::darkRed);
        const QString png = writePicture(QStringLiteral("new.png"), "PNG");
        QVERIFY(hp()->Locate(QStringLiteral("ID"), 2));
        {
            std::unique_ptr<DataSet> insert(m_data->NewTmpDataSet(nullptr));
            TPictureStore writer(*m_data, QStringLiteral("hp_pict"), insert.get());
            QVERIFY(writer.Store(QStringLiteral("2"), jpeg));
        }
        runEditor(QStringLiteral("M"), [&](TfrmItemEdit &e) {
            QVERIFY(e.Image1->HasPicture());
            if (action == u"上传") {
                answerFileDialog(png);
                e.btnUpload->click();
            } else {
                m_messages.answers = {Button::Yes};
                e.btnClearPic->click();
            }
            // Nothing is written before the record is saved.
            QCOMPARE(serverText(QStringLiteral("select Ext from hp_pict where YGID = 2")),
                     QStringLiteral(".jpg"));
            if (leave == u"取消") {
                e.btnCancel_New->click();
            } else if (leave == u"确定") {
                e.btnOk_New->click();
            } else {
                m_messages.answers = {leave.endsWith(u"否")   ? Button::No
                                      : leave.endsWith(u"是") ? Button::Yes
                                                              : Button::Cancel};
                e.btnNext_New->click();
                QCOMPARE(m_messages.messages.constLast().text,
                         QStringLiteral("是否保存对当前资料的修改?"));
                const bool moved = !leave.endsWith(u"取消");
                QCOMPARE(e.EditDataSet()->FieldByName(QStringLiteral("ID"))->AsInteger() != 2,
                         moved);
                // Called off: the chosen picture is still shown and pending.
                QCOMPARE(!e.PictureFile().isEmpty(), !moved);
                e.btnCancel_New->click();
            }
        });
        QCOMPARE(serverText(QStringLiteral("select Ext from hp_pict where YGID = 2")), stored);
        QVERIFY(serverText(QStringLiteral("select count(*) from hp_pict where YGID = 2")).toInt()
                <= 1);
    }

    // 上传 offers PNG beside JPEG and BMP under Chinese names; a PNG is kept
    // and shown again, in its own proportions.
    void pngPictureKeepsItsProportions()
    {
        const QString png = writePicture(QStringLiteral("wide.png"), "PNG", Qt::red);
        QVERIFY(hp()->Locate(QStringLiteral("ID"), 3));
        QStringList filters;
        runEditor(QStringLiteral("M"), [&](TfrmItemEdit &e) {
            answerFileDialog(png, &filters);
            e.btnUpload->click();
            e.btnOk_New->click();
        });
        QCOMPARE(filters,
                 (QStringList{QStringLiteral("图片文件 (*.jpg *.jpeg *.bmp *.png)"),
                              QStringLiteral("JPEG 图片 (*.jpg *.jpeg)"),
                              QStringLiteral("BMP 图片 (*.bmp)"),
                              QStringLiteral("PNG 图片 (*.png)")}));
        QCOMPARE(serverText(QStringLiteral("select Ext from hp_pict where YGID = 3")),
                 QStringLiteral(".png"));
        const QString folder = qEnvironmentVariable("QINGSONG_UI_SHOTS");
        runEditor(QStringLiteral("M"), [&](TfrmItemEdit &e) {
            QVERIFY(e.Image1->HasPicture());
            e.Image1->setFixedSize(160, 160);
            QCoreApplication::processEvents();
            const QImage shown = e.Image1->grab().toImage();
            // Twice as wide as high: red across the middle, not above or below.
            QCOMPARE(shown.pixelColor(80, 80), QColor(Qt::red));
            QVERIFY(shown.pixelColor(80, 20) != QColor(Qt::red));
            QVERIFY(shown.pixelColor(80, 140) != QColor(Qt::red));
            if (!folder.isEmpty())
                QVERIFY(
                    e.grab().save(QDir(folder).filePath(QStringLiteral("item-edit-picture.png"))));
        });
    }

    // The floating picture is part of the item list: inside the rows' area
    // (never over a scroll bar or another window), hidden with the list,
    // showing the current row's picture after a search, and shown large in
    // a window of our own on a double-click, with no file left behind.
    void floatingPictureBelongsToTheList()
    {
        const QString png = writePicture(QStringLiteral("found.png"), "PNG");
        {
            std::unique_ptr<DataSet> insert(m_data->NewTmpDataSet(nullptr));
            TPictureStore writer(*m_data, QStringLiteral("hp_pict"), insert.get());
            QVERIFY(writer.Store(QStringLiteral("5"), png));
        }
        const QString bh5 = serverText(QStringLiteral("select BH from HP where ID = 5"));
        TfrmHp list(*m_data, m_rights);
        list.resize(900, 500);
        list.show();
        QVERIFY(QTest::qWaitForWindowExposed(&list));
        list.activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(&list));
        QPointer<TFrmShowPic> picture = list.PictureWindow();
        QVERIFY(picture);
        QVERIFY(!picture->isWindow());
        QCOMPARE(picture->lblCaption->text(), QStringLiteral("图片(双击放大)"));
        QWidget *viewport = list.DBGrid1->view()->viewport();
        const QRect rows(viewport->mapToGlobal(QPoint(0, 0)), viewport->size());
        const QRect placed(picture->mapToGlobal(QPoint(0, 0)), picture->size());
        QVERIFY(picture->isVisible());
        QVERIFY(rows.contains(placed));

        // A search that lands on item 5 shows its picture.
        QVERIFY(!picture->Image->HasPicture());
        list.RzBtnNo->setText(bh5);
        QTest::keyClick(list.RzBtnNo, Qt::Key_Return);
        QCOMPARE(list.ListDataSet->FieldByName(QStringLiteral("ID"))->AsInteger(), 5);
        QCoreApplication::processEvents();
        QVERIFY(picture->Image->HasPicture());

        // 双击放大: our own window; nothing written into the program's folder.
        QSize large;
        ModalService::script([&large](QDialog *dialog) {
            if (dialog->objectName() != u"FrmPictureView")
                return -1;
            large = dialog->findChild<DBImage *>(QStringLiteral("Image1"))->Image().size();
            dialog->accept();
            return dialog->result();
        });
        QTest::mouseDClick(picture->Image, Qt::LeftButton);
        QCOMPARE(large, QSize(80, 40));
        QCOMPARE(QDir(m_home.path()).entryList({QStringLiteral("temp.*")}, QDir::Files),
                 QStringList());

        const QString folder = qEnvironmentVariable("QINGSONG_UI_SHOTS");
        if (!folder.isEmpty())
            QVERIFY(
                list.grab().save(QDir(folder).filePath(QStringLiteral("item-list-picture.png"))));

        // Hidden with the list, closed or minimised in the main window's area.
        list.hide();
        QVERIFY(!picture->isVisible());
        QMdiArea area;
        area.resize(1000, 700);
        area.show();
        auto *inArea = new TfrmHp(*m_data, m_rights);
        QMdiSubWindow *frame = area.addSubWindow(inArea);
        frame->show();
        area.setActiveSubWindow(frame);
        inArea->ListActivated();
        QVERIFY(inArea->PictureWindow() && inArea->PictureWindow()->isVisible());
        frame->showMinimized();
        QVERIFY(!inArea->PictureWindow() || !inArea->PictureWindow()->isVisible());
    }
};

QTEST_MAIN(tst_ItemPictures)
#include "tst_itempictures.moc"
