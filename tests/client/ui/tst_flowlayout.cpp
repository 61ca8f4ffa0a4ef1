// A panel of conditions in a window narrower than its row: the controls go
// on to further rows instead of being pressed over each other, a label stays
// on the row of its control, and the panel grows to hold the rows.
#include "client/ui/FlowLayout.h"

#include <QLabel>
#include <QLineEdit>
#include <QTest>
#include <QVBoxLayout>

class tst_FlowLayout : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void wrapsWithoutOverlap_data()
    {
        QTest::addColumn<int>("width");
        QTest::addColumn<int>("rows");
        QTest::newRow("wide enough for one row") << 1400 << 1;
        QTest::newRow("two rows") << 700 << 2;
        QTest::newRow("a pair a row") << 260 << 5;
    }
    void wrapsWithoutOverlap()
    {
        QFETCH(int, width);
        QFETCH(int, rows);
        QWidget window;
        auto *outer = new QVBoxLayout(&window);
        auto *panel = new QWidget;
        auto *flow = new FlowLayout(panel);
        flow->setContentsMargins(0, 0, 0, 0);
        flow->setSpacing(6);
        QList<QWidget *> widgets;
        for (int i = 0; i < 5; ++i) {
            auto *label = new QLabel(QStringLiteral("货品名称："));
            auto *edit = new QLineEdit;
            edit->setFixedWidth(120);
            flow->insertWidget(flow->count(), label);
            flow->insertWidget(flow->count(), edit);
            widgets << label << edit;
        }
        outer->addWidget(panel);
        outer->addStretch();
        window.resize(width, 400);
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));

        QSet<int> rowLines;
        for (int i = 0; i < widgets.size(); ++i) {
            const QRect a = widgets.at(i)->geometry();
            QVERIFY(panel->rect().contains(a));
            rowLines << a.center().y();
            for (int j = i + 1; j < widgets.size(); ++j)
                QVERIFY2(!a.intersects(widgets.at(j)->geometry()),
                         qPrintable(QStringLiteral("%1 and %2 overlap").arg(i).arg(j)));
        }
        QCOMPARE(rowLines.size(), rows);
        for (int i = 0; i < widgets.size(); i += 2) // a label on its control's row
            QCOMPARE(widgets.at(i)->geometry().center().y(),
                     widgets.at(i + 1)->geometry().center().y());
    }
};

QTEST_MAIN(tst_FlowLayout)
#include "tst_flowlayout.moc"
