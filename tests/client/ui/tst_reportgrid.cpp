// The report switches of the data grid over an in-memory dataset: the filter
// row, ordering by several columns, grouping through the panel, the cell
// style hook, and printing and export of what is shown.
#include "client/data/DataSet.h"
#include "client/data/DataSource.h"
#include "client/data/MessageService.h"
#include "client/ui/DBGridEh.h"
#include "client/ui/GridModel.h"

#include <QApplication>
#include <QDir>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLineEdit>
#include <QSignalSpy>
#include <QTableView>
#include <QTest>

namespace {

// Indices of the grid columns in the order the constructor adds them. The same number names a grid
// column, a model column and a FilterEditor, and multiSort_data relies on each being below 10.
enum Col { BH, PM, LB, CK, SL, JE };

// Types text key by key, Chinese included, as the user's input method hands it over.
void typeInto(QWidget *edit, const QString &text)
{
    for (const QChar c : text) {
        // Key code 0 with the character as the event text, so the edit inserts the text as given;
        // Chinese characters then arrive one by one as an input method would hand them over, each
        // press with its release.
        QKeyEvent press(QEvent::KeyPress, 0, Qt::NoModifier, QString(c));
        QApplication::sendEvent(edit, &press);
        QKeyEvent release(QEvent::KeyRelease, 0, Qt::NoModifier, QString(c));
        QApplication::sendEvent(edit, &release);
    }
}

// Stock lines of two categories in two warehouses.
struct Report
{
    // The three members are built in this order, so the dataset outlives the source and the source
    // outlives the grid that reads it.
    DataSet dataSet;
    DataSource source;
    TDBGridEh grid;

    Report()
    {
        // String fields carry a size; the two numeric fields carry none.
        dataSet.addField(QStringLiteral("BH"), FieldDataType::String, 10);
        dataSet.addField(QStringLiteral("PM"), FieldDataType::String, 20);
        dataSet.addField(QStringLiteral("LB"), FieldDataType::String, 10);
        dataSet.addField(QStringLiteral("CK"), FieldDataType::String, 10);
        dataSet.addField(QStringLiteral("SL"), FieldDataType::Float);
        dataSet.addField(QStringLiteral("JE"), FieldDataType::Float);
        // Records go in before the dataset is attached to the source, so the grid's first read
        // already finds all five.
        fill();
        source.SetDataSet(&dataSet);
        grid.AddColumn(QStringLiteral("BH"), QStringLiteral("货品编号"));
        grid.AddColumn(QStringLiteral("PM"), QStringLiteral("品名"));
        grid.AddColumn(QStringLiteral("LB"), QStringLiteral("类别"));
        grid.AddColumn(QStringLiteral("CK"), QStringLiteral("仓库"));
        grid.AddColumn(QStringLiteral("SL"), QStringLiteral("期末结存|数量"));
        // Only JE gets a display format, so its cells and footer read like "1,200.00" while SL
        // shows plain numbers such as "0"; the filter and the cell-style tests depend on that
        // shown text.
        grid.AddColumn(QStringLiteral("JE"), QStringLiteral("期末结存|金额"))
            ->SetDisplayFormat(QStringLiteral("#,0.00"));
        // Every title acts as a button, yet a click orders nothing until SetMultiSortOnTitleClick
        // is set (see switchesAreOffUntilSet).
        for (int i = 0; i < grid.ColumnCount(); ++i)
            grid.Column(i)->SetTitleButton(true);
        // The BH footer carries fixed text while SL and JE sum their records; over all five
        // records JE sums to 15 + 11.25 + 30 + 1200 + 0 = 1,256.25.
        grid.Column(BH)->SetFooterValueType(FooterValueType::StaticText);
        grid.Column(BH)->SetFooterText(QStringLiteral("合计"));
        grid.Column(SL)->SetFooterValueType(FooterValueType::Sum);
        grid.Column(JE)->SetFooterValueType(FooterValueType::Sum);
        grid.SetShowFooter(true);
        grid.SetReadOnly(true);
        grid.SetRowSelect(true);
        grid.SetDataSource(&source);
        // A fixed size, so the tests' clicks, drags and pixel checks land on the same places on
        // every run.
        grid.resize(760, 320);
    }

    // The records anew, as a run of the report reads them.
    void fill()
    {
        // Closing and creating again empties the dataset before the five rows go in, so a second
        // call to fill replaces the records rather than adding to them.
        dataSet.Close();
        dataSet.CreateDataSet();
        const QVector<QVariantList> rows{
            {"A01", "Bolt 螺丝", "五金", "一库", 10, 15},
            {"B02", "螺母", "五金", "二库", 5, 11.25},
            {"C03", "垫圈", "五金", "一库", 100, 30},
            {"D04", "弹簧", "配件", "一库", 50, 1200},
            {"E05", "BOLT 长", "配件", "二库", 0, 0},
        };
        for (const QVariantList &row : rows)
            dataSet.AppendRecord(row);
        // Records are merged in, then the cursor goes to the first record, A01, so each test
        // starts from the same record.
        dataSet.MergeChangeLog();
        dataSet.First();
    }

    void show()
    {
        grid.show();
        // Clicks and grabs need a mapped, exposed window; a failed wait ends the test that called
        // show.
        QVERIFY(QTest::qWaitForWindowExposed(&grid));
    }
    QTableView *view() const { return grid.view(); }
    QHeaderView *header() const { return grid.view()->horizontalHeader(); }
    // Text as the grid shows it, formatted, so a JE cell reads "45.00" and a group row's BH cell
    // carries its label.
    QString cell(int row, int column) const { return grid.model()->cellText(row, column); }
    // The rows as shown: a record by its code, a group row as "[label]".
    QStringList rows() const
    {
        QStringList rows;
        // RowCount counts group rows as well as records.
        for (int row = 0; row < grid.RowCount(); ++row)
            rows << (grid.IsGroupRow(row) ? QStringLiteral("[%1]").arg(cell(row, BH))
                                          : cell(row, BH));
        return rows;
    }
    QPoint titlePoint(int column) const
    {
        return QPoint(header()->sectionViewportPosition(column) + header()->sectionSize(column) / 2,
                      header()->height() - header()->height() / 4 - 20);
    }
    void clickTitle(int column, Qt::KeyboardModifiers modifiers = {})
    {
        // The x is the middle of the section; the y comes from titleBottom, so the click hits the
        // title and not a filter edit below it.
        const QPoint at(header()->sectionViewportPosition(column)
                            + header()->sectionSize(column) / 2,
                        3 * 0 + titleBottom());
        QTest::mouseClick(header()->viewport(), Qt::LeftButton, modifiers, at);
    }
    // Just above the filter row (or the bottom of the titles without it).
    int titleBottom() const
    {
        const QLineEdit *edit = grid.FilterEditor(0);
        // Four pixels above the top of the first filter edit, or above the bottom of the header
        // when the filter row is hidden and FilterEditor returns null.
        return (edit ? edit->y() : header()->height()) - 4;
    }
    // Drags a title up into the grouping panel, to x of the panel.
    void dragTitleToPanel(int column, int panelX)
    {
        QWidget *viewport = header()->viewport();
        const QPoint from(header()->sectionViewportPosition(column) + 10, titleBottom());
        // The grouping panel is found by its object name; the drag needs it shown, so callers set
        // SetGroupPanelVisible first.
        QWidget *panel = grid.findChild<QWidget *>(QStringLiteral("GroupPanel"));
        // The target is taken from panel coordinates to grid coordinates to header-viewport
        // coordinates, because the whole drag is sent to the header viewport.
        const QPoint to = viewport->mapFrom(&grid,
                                            panel->mapTo(&grid,
                                                         QPoint(panelX, panel->height() / 2)));
        QTest::mousePress(viewport, Qt::LeftButton, {}, from);
        // A first move 8 pixels straight up with the left button held, before the jump into the
        // panel.
        QMouseEvent up(QEvent::MouseMove,
                       QPointF(from.x(), from.y() - 8),
                       viewport->mapToGlobal(QPointF(from.x(), from.y() - 8)),
                       Qt::NoButton,
                       Qt::LeftButton,
                       {});
        QApplication::sendEvent(viewport, &up);
        QMouseEvent into(QEvent::MouseMove,
                         QPointF(to),
                         viewport->mapToGlobal(QPointF(to)),
                         Qt::NoButton,
                         Qt::LeftButton,
                         {});
        QApplication::sendEvent(viewport, &into);
        // Release over the panel point; the tests expect this to add the column's field to
        // GroupFieldNames at the place given by panelX.
        QTest::mouseRelease(viewport, Qt::LeftButton, {}, to);
    }
};

} // namespace

class TestReportGrid : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void init()
    {
        // Each test starts with an empty recorder installed as the message service; cleanup
        // uninstalls it so none is left in place after the test.
        m_messages.clear();
        MessageService::install(&m_messages);
    }
    void cleanup() { MessageService::install(nullptr); }

    void switchesAreOffUntilSet()
    {
        Report report;
        report.show();
        // With no setter called there is no filter row, no editors and no panel, and a title click
        // sets no sort key, so the rows stay in dataset order.
        QVERIFY(!report.grid.FilterRowVisible());
        QVERIFY(!report.grid.FilterEditor(PM));
        QVERIFY(!report.grid.GroupPanelVisible());
        report.clickTitle(SL);
        QVERIFY(report.grid.SortKeys().isEmpty());
        QCOMPARE(report.rows(), (QStringList{"A01", "B02", "C03", "D04", "E05"}));
    }

    void filterRow_data()
    {
        QTest::addColumn<QList<int>>("columns");
        QTest::addColumn<QStringList>("typed");
        QTest::addColumn<QStringList>("shown");
        QTest::addColumn<QString>("total"); // the footer of JE

        // "bolt" matches "Bolt 螺丝" (A01) and "BOLT 长" (E05), so case is ignored; JE footer 15 + 0
        // = 15.00.
        QTest::newRow("contains, without case")
            << QList<int>{PM} << QStringList{"bolt"} << QStringList{"A01", "E05"} << "15.00";
        QTest::newRow("Chinese text")
            << QList<int>{PM} << QStringList{"螺"} << QStringList{"A01", "B02"} << "26.25";
        // The match runs on the formatted text: only D04's "1,200.00" contains "1,2", while 15.00,
        // 11.25, 30.00 and 0.00 do not.
        QTest::newRow("a number by its shown text")
            << QList<int>{JE} << QStringList{"1,2"} << QStringList{"D04"} << "1,200.00";
        QTest::newRow("the shown decimals count")
            << QList<int>{JE} << QStringList{".25"} << QStringList{"B02"} << "11.25";
        // Editors combine with AND: LB 五金 and CK containing 一 leave A01 and C03, JE 15 + 30 =
        // 45.00.
        QTest::newRow("two columns together") << QList<int>{LB, CK} << QStringList{"五金", "一"}
                                              << QStringList{"A01", "C03"} << "45.00";
        QTest::newRow("nothing matches")
            << QList<int>{BH} << QStringList{"Z"} << QStringList{} << "0.00";
        QTest::newRow("spaces alone filter nothing")
            << QList<int>{BH} << QStringList{"  "} << QStringList{"A01", "B02", "C03", "D04", "E05"}
            << "1,256.25";
    }
    void filterRow()
    {
        QFETCH(QList<int>, columns);
        QFETCH(QStringList, typed);
        QFETCH(QStringList, shown);
        QFETCH(QString, total);

        Report report;
        report.grid.SetFilterRowVisible(true);
        report.show();
        QSignalSpy changed(&report.grid, &TDBGridEh::filterChanged);
        for (int i = 0; i < columns.size(); ++i) {
            QLineEdit *edit = report.grid.FilterEditor(columns[i]);
            QVERIFY(edit && edit->isVisible());
            // The two lists line up: typed[i] goes into the editor of columns[i].
            typeInto(edit, typed[i]);
        }
        QCOMPARE(report.rows(), shown);
        // The footer sums only the rows the filter lets through.
        QCOMPARE(report.grid.FooterText(JE), total);
        // The filter row acts on the dataset itself, so its RecordCount drops to the shown
        // records.
        QCOMPARE(report.dataSet.RecordCount(), shown.size());
        QCOMPARE(changed.count() > 0, !typed.join(QString()).trimmed().isEmpty());

        for (int column : columns) // cleared: every record again
            report.grid.FilterEditor(column)->clear();
        QCOMPARE(report.rows(), (QStringList{"A01", "B02", "C03", "D04", "E05"}));
        QCOMPARE(report.grid.FooterText(JE), QStringLiteral("1,256.25"));
        QVERIFY(!report.dataSet.Filtered());
    }

    void filterSetByTheOwnerShowsInItsEdit()
    {
        Report report;
        report.grid.SetFilterRowVisible(true);
        report.show();
        // A filter set in code appears in the editor and filters just as typing would: CK 二库
        // leaves B02 and E05.
        report.grid.SetFilterText(CK, QStringLiteral("二库"));
        QCOMPARE(report.grid.FilterEditor(CK)->text(), QStringLiteral("二库"));
        QCOMPARE(report.rows(), (QStringList{"B02", "E05"}));
        report.grid.SetFilterRowVisible(false); // hiding the row drops its filter
        QCOMPARE(report.rows().size(), 5);
        // Hiding the row also clears its stored text, so showing the row again would start empty.
        QCOMPARE(report.grid.FilterText(CK), QString());
    }

    // A record filter the owner had set keeps working beside the filter row,
    // and is its own again when the row is cleared.
    void ownersFilterStays()
    {
        Report report;
        // The owner's filter keeps records with SL above 0, so E05 (SL 0) is gone before the
        // filter row does anything.
        report.dataSet.SetOnFilterRecord([](DataSet &records) {
            return records.FieldByName(QStringLiteral("SL"))->AsFloat() > 0;
        });
        report.dataSet.SetFiltered(true);
        report.grid.SetFilterRowVisible(true);
        report.show();
        QCOMPARE(report.rows(), (QStringList{"A01", "B02", "C03", "D04"}));
        typeInto(report.grid.FilterEditor(CK), QStringLiteral("二"));
        // Both filters apply: of the 二库 records B02 and E05, only B02 passes the owner's SL test.
        QCOMPARE(report.rows(), (QStringList{"B02"}));
        report.grid.ClearFilter();
        QCOMPARE(report.grid.FilterEditor(CK)->text(), QString());
        QCOMPARE(report.rows(), (QStringList{"A01", "B02", "C03", "D04"}));
        // ClearFilter removes only the grid's part; the dataset stays filtered by the owner's
        // callback.
        QVERIFY(report.dataSet.Filtered());
    }

    void multiSort_data()
    {
        // Each click is a column index, plus 10 to click with Ctrl held; CK + 10 is 13, read back
        // as column 3 with Ctrl.
        QTest::addColumn<QList<int>>("clicks"); // a column; +10: with Ctrl
        QTest::addColumn<QStringList>("order");
        QTest::addColumn<QString>(
            "markers"); // per column: . none, ^ up, v down, and the key's place

        // A first click sorts ascending on SL: E05 0, B02 5, A01 10, D04 50, C03 100; only SL
        // carries a marker, "^1".
        QTest::newRow("one title")
            << QList<int>{SL} << QStringList{"E05", "B02", "A01", "D04", "C03"} << ". . . . ^1 . ";
        QTest::newRow("the same title again: descending")
            << QList<int>{SL, SL} << QStringList{"C03", "D04", "A01", "B02", "E05"}
            << ". . . . v1 . ";
        // A plain click on another title drops SL and orders by JE alone: 0, 11.25, 15, 30, 1200.
        QTest::newRow("another title alone replaces it")
            << QList<int>{SL, JE} << QStringList{"E05", "B02", "A01", "C03", "D04"}
            << ". . . . . ^1 ";
        // Ctrl makes CK a second key within LB: the expected order puts 配件 (E05, D04) before 五金
        // (B02, A01, C03), and within each category 二库 before 一库.
        QTest::newRow("Ctrl adds a key")
            << QList<int>{LB, CK + 10} << QStringList{"E05", "D04", "B02", "A01", "C03"}
            << ". . ^1 ^2 . . ";
        // A Ctrl click on an existing key flips only that key, so CK turns "v2" while LB stays
        // "^1": D04 before E05, and A01, C03 before B02.
        QTest::newRow("Ctrl on a key turns it round")
            << QList<int>{LB, CK + 10, CK + 10} << QStringList{"D04", "E05", "A01", "C03", "B02"}
            << ". . ^1 v2 . . ";
        // A click without Ctrl clears every key and orders by PM alone, marked "^1".
        QTest::newRow("a plain click after keys: that column alone")
            << QList<int>{LB, CK + 10, PM} << QStringList{"D04", "C03", "B02", "A01", "E05"}
            << ". ^1 . . . . ";
    }
    void multiSort()
    {
        QFETCH(QList<int>, clicks);
        QFETCH(QStringList, order);
        QFETCH(QString, markers);

        Report report;
        report.grid.SetMultiSortOnTitleClick(true);
        // With the filter row shown, clickTitle must aim above the editors, the case titleBottom
        // handles.
        report.grid.SetFilterRowVisible(true); // titles click above it
        report.show();
        // The cursor starts on C03 so the last checks can show that reordering keeps both the
        // dataset and the view on that record.
        report.dataSet.Locate(QStringLiteral("BH"), QStringLiteral("C03"));
        for (int click : clicks)
            report.clickTitle(click % 10, click >= 10 ? Qt::ControlModifier : Qt::NoModifier);
        QCOMPARE(report.rows(), order);
        QString shown;
        for (int i = 0; i < report.grid.ColumnCount(); ++i) {
            const GridColumn *column = report.grid.Column(i);
            const SortMarker marker = column->GetSortMarker();
            shown += marker == SortMarker::Up     ? QStringLiteral("^")
                     : marker == SortMarker::Down ? QStringLiteral("v")
                                                  : QStringLiteral(".");
            // SortIndex counts keys from 1; 0 means the column is no key, so no number is written.
            if (column->SortIndex() > 0)
                shown += QString::number(column->SortIndex());
            shown += QLatin1Char(' ');
        }
        QCOMPARE(shown, markers);
        // the cursor stays on its record
        QCOMPARE(report.dataSet.FieldByName(QStringLiteral("BH"))->AsString(),
                 QStringLiteral("C03"));
        QCOMPARE(report.cell(report.view()->currentIndex().row(), BH), QStringLiteral("C03"));
    }

    void groups_data()
    {
        QTest::addColumn<QStringList>("fields");
        QTest::addColumn<QStringList>("rows");
        // One sum per group row, top to bottom, read from the JE cell of that row.
        QTest::addColumn<QStringList>("sums"); // JE of the group rows, in their order

        // By LB: 配件 holds D04 and E05 (1200 + 0), 五金 holds A01, B02, C03 (15 + 11.25 + 30 =
        // 56.25); each label reads title: value (count).
        QTest::newRow("one column")
            << QStringList{"LB"}
            << QStringList{"[类别: 配件 (2)]", "D04", "E05", "[类别: 五金 (3)]", "A01", "B02", "C03"}
            << QStringList{"1,200.00", "56.25"};
        // Nested: each LB group splits by CK, and every level's row carries its own sum, e.g. 五金 /
        // 一库 = A01 + C03 = 45.00.
        QTest::newRow("nested") << QStringList{"LB", "CK"}
                                << QStringList{"[类别: 配件 (2)]",
                                               "[仓库: 二库 (1)]",
                                               "E05",
                                               "[仓库: 一库 (1)]",
                                               "D04",
                                               "[类别: 五金 (3)]",
                                               "[仓库: 二库 (1)]",
                                               "B02",
                                               "[仓库: 一库 (2)]",
                                               "A01",
                                               "C03"}
                                << QStringList{"1,200.00",
                                               "0.00",
                                               "1,200.00",
                                               "56.25",
                                               "11.25",
                                               "45.00"};
        // XX names no field of the grid, so grouping falls back to CK alone: 二库 11.25 and 一库 15 +
        // 30 + 1200 = 1,245.00.
        QTest::newRow("a field without a column is dropped")
            << QStringList{"XX", "CK"}
            << QStringList{"[仓库: 二库 (2)]", "B02", "E05", "[仓库: 一库 (3)]", "A01", "C03", "D04"}
            << QStringList{"11.25", "1,245.00"};
    }
    void groups()
    {
        QFETCH(QStringList, fields);
        QFETCH(QStringList, rows);
        QFETCH(QStringList, sums);

        Report report;
        report.show();
        report.grid.SetGroupFieldNames(fields);
        QCOMPARE(report.rows(), rows);
        QStringList groupSums;
        for (int row = 0; row < report.grid.RowCount(); ++row) {
            if (report.grid.IsGroupRow(row)) {
                groupSums << report.cell(row, JE);
                // A group row sums only the footer-summed columns; PM has no sum, so its cell
                // there stays empty.
                QCOMPARE(report.cell(row, PM), QString()); // no sum there
                // DataRow maps a grid row to its dataset row, and a group row maps to -1.
                QCOMPARE(report.grid.DataRow(row), -1);
            } else {
                // For a record row, PeekRow visits the mapped dataset row and the check compares
                // that record's BH with the grid's cell.
                QVERIFY(report.dataSet.PeekRow(report.grid.DataRow(row), [&] {
                    QCOMPARE(report.dataSet.FieldByName(QStringLiteral("BH"))->AsString(),
                             report.cell(row, BH));
                }));
            }
        }
        QCOMPARE(groupSums, sums);
        QCOMPARE(report.grid.FooterText(JE),
                 QStringLiteral("1,256.25")); // the footer sums every record
        // An empty list ends the grouping and restores the plain five rows.
        report.grid.SetGroupFieldNames({});
        QCOMPARE(report.rows(), (QStringList{"A01", "B02", "C03", "D04", "E05"}));
    }

    void groupsOpenAndClose_data()
    {
        QTest::addColumn<QString>("how");
        QTest::newRow("a click on the marker") << "marker";
        QTest::newRow("a double-click") << "double";
        QTest::newRow("Enter") << "enter";
        QTest::newRow("minus and plus") << "keys";
    }
    void groupsOpenAndClose()
    {
        QFETCH(QString, how);
        Report report;
        report.show();
        report.grid.SetGroupFieldNames({QStringLiteral("LB")});
        QSignalSpy activated(&report.grid, &TDBGridEh::rowActivated);
        // Grouped by LB the rows are [配件], D04, E05, [五金], A01, B02, C03, so row 3 is the 五金 group
        // row, on the outer level 0.
        const int row = 3; // 五金
        QVERIFY(report.grid.IsGroupRow(row));
        QCOMPARE(report.grid.GroupLevel(row), 0);
        auto toggle = [&](bool open) {
            const QRect cell = report.view()->visualRect(report.grid.model()->index(row, PM));
            QWidget *viewport = report.view()->viewport();
            if (how == QLatin1String("marker")) {
                // The marker sits at the left of the group row's first cell, so the click goes 8
                // pixels in from that edge.
                const QRect first = report.view()->visualRect(report.grid.model()->index(row, BH));
                QTest::mouseClick(viewport,
                                  Qt::LeftButton,
                                  {},
                                  QPoint(first.left() + 8, first.center().y()));
            } else if (how == QLatin1String("double")) {
                QTest::mouseDClick(viewport, Qt::LeftButton, {}, cell.center());
            } else {
                report.view()->setCurrentIndex(report.grid.model()->index(row, PM));
                // Enter toggles in either direction; in "keys" mode Minus closes and Plus opens.
                if (how == QLatin1String("enter"))
                    QTest::keyClick(report.view(), Qt::Key_Return);
                else
                    QTest::keyClick(report.view(), open ? Qt::Key_Plus : Qt::Key_Minus);
            }
        };
        toggle(false);
        QVERIFY(!report.grid.GroupExpanded(row));
        // Closing 五金 hides its three records and leaves the group row in place.
        QCOMPARE(report.rows(), (QStringList{"[类别: 配件 (2)]", "D04", "E05", "[类别: 五金 (3)]"}));
        toggle(true);
        QVERIFY(report.grid.GroupExpanded(row));
        QCOMPARE(report.rows().size(), 7);
        // Opening or closing a group row must not emit rowActivated.
        QCOMPARE(activated.count(), 0); // a group row opens no record

        // a record's row still reports itself
        const QRect record = report.view()->visualRect(report.grid.model()->index(1, PM));
        // Row 1 is D04; a double-click on a record emits rowActivated once and moves the dataset
        // to D04.
        QTest::mouseDClick(report.view()->viewport(), Qt::LeftButton, {}, record.center());
        QCOMPARE(activated.count(), 1);
        QCOMPARE(report.dataSet.FieldByName(QStringLiteral("BH"))->AsString(),
                 QStringLiteral("D04"));
    }

    // Choosing a group row puts the dataset on its first record; the grid
    // stays on the group row.
    void groupRowAndTheCursor()
    {
        Report report;
        report.show();
        report.grid.SetGroupFieldNames({QStringLiteral("LB"), QStringLiteral("CK")});
        // Grouped by LB then CK, row 6 is the 五金 / 二库 group row, whose only record is B02.
        report.view()->setCurrentIndex(report.grid.model()->index(6, PM)); // 五金 / 二库
        QCOMPARE(report.view()->currentIndex().row(), 6);
        // The view and the grid both stay on the group row while the dataset moves to B02, the
        // group's first record.
        QCOMPARE(report.grid.CurrentRow(), 6);
        QCOMPARE(report.dataSet.FieldByName(QStringLiteral("BH"))->AsString(),
                 QStringLiteral("B02"));
        report.grid.SetAllGroupsExpanded(false);
        QCOMPARE(report.rows(), (QStringList{"[类别: 配件 (2)]", "[类别: 五金 (3)]"}));
        // With every group closed, the current row moves to the visible group row that holds B02,
        // here 五金 at row 1.
        QCOMPARE(report.grid.CurrentRow(), 1); // the record is inside the closed group
        report.grid.SetAllGroupsExpanded(true);
        // Open again: 2 + 2 category rows... that is 2 category rows, 4 warehouse rows and 5
        // records, 11 in all.
        QCOMPARE(report.rows().size(), 11);
    }

    void groupsFollowTheFilterAndTheOrder()
    {
        Report report;
        report.grid.SetFilterRowVisible(true);
        report.grid.SetMultiSortOnTitleClick(true);
        report.show();
        report.grid.SetGroupFieldNames({QStringLiteral("LB")});
        // Grouping follows the filter: only A01, C03 and D04 are in 一库, so the counts become 1 and
        // 2.
        typeInto(report.grid.FilterEditor(CK), QStringLiteral("一"));
        QCOMPARE(report.rows(),
                 (QStringList{"[类别: 配件 (1)]", "D04", "[类别: 五金 (2)]", "A01", "C03"}));
        // Row 2 is the 五金 group row; its sum covers only the filtered records, 15 + 30.
        QCOMPARE(report.cell(2, JE), QStringLiteral("45.00"));
        report.clickTitle(JE);
        // The second click on the same title flips JE to descending, and the order applies inside
        // each group: C03 (30) before A01 (15).
        report.clickTitle(JE); // descending within the groups
        QCOMPARE(report.rows(),
                 (QStringList{"[类别: 配件 (1)]", "D04", "[类别: 五金 (2)]", "C03", "A01"}));
        report.clickTitle(LB); // the group column's own title turns the groups round
        // Two plain clicks on LB reverse the groups; being plain, they also replace the JE key, as
        // in multiSort's last row.
        report.clickTitle(LB);
        QCOMPARE(report.rows().first(), QStringLiteral("[类别: 五金 (2)]"));
        // a run reads the records anew: the groups, filter and order stay
        report.fill();
        // After the reload the filter, grouping and LB order hold, and with no JE key left A01 and
        // C03 come back in dataset order.
        QCOMPARE(report.rows(),
                 (QStringList{"[类别: 五金 (2)]", "A01", "C03", "[类别: 配件 (1)]", "D04"}));
    }

    void titlesDraggedIntoAndOutOfThePanel()
    {
        Report report;
        report.grid.SetGroupPanelVisible(true);
        report.grid.SetFilterRowVisible(true);
        report.show();
        QWidget *panel = report.grid.findChild<QWidget *>(QStringLiteral("GroupPanel"));
        QVERIFY(panel && panel->isVisible());
        QSignalSpy grouping(&report.grid, &TDBGridEh::groupingChanged);

        // CK dragged into the empty panel becomes the only group field.
        report.dragTitleToPanel(CK, 20);
        QCOMPARE(report.grid.GroupFieldNames(), (QStringList{"CK"}));
        // A drop at x 2 lands before the CK entry, so LB becomes the outer group.
        report.dragTitleToPanel(LB, 2); // before the first
        QCOMPARE(report.grid.GroupFieldNames(), (QStringList{"LB", "CK"}));
        QCOMPARE(report.grid.Column(LB)->Index(), LB); // the column was not moved
        QCOMPARE(report.grid.SortKeys().size(), 0);    // nor was anything ordered
        // One groupingChanged per drop, and the drags neither move the column nor add a sort key.
        QCOMPARE(grouping.count(), 2);
        QCOMPARE(report.rows().first(), QStringLiteral("[类别: 配件 (2)]"));

        // the first title dragged out of the panel: grouped by the other alone
        auto *chips = static_cast<QWidget *>(panel);
        // A press at x 12 aims at the first entry in the panel, which now stands for LB.
        const QPoint chip(12, panel->height() / 2);
        QTest::mousePress(chips, Qt::LeftButton, {}, chip);
        QTest::mouseMove(chips, chip + QPoint(0, 30));
        // Dragging the entry down out of the panel removes LB, leaving CK alone: 二库 holds B02 and
        // E05.
        QTest::mouseRelease(chips, Qt::LeftButton, {}, chip + QPoint(0, 200));
        QCOMPARE(report.grid.GroupFieldNames(), (QStringList{"CK"}));
        QCOMPARE(report.rows().first(), QStringLiteral("[仓库: 二库 (2)]"));
    }

    // Zero amounts drawn in the background colour cannot be seen; others can.
    void textInTheBackgroundColour()
    {
        Report report;
        // The hook runs for each cell with the dataset on that cell's record, which is why it can
        // test BH from the dataset; it hides SL text "0" and colours the whole B02 row blue.
        report.grid.SetOnGetCellParams([&](int, GridColumn *column, TDBGridEh::CellParams &params) {
            if (column->Index() == SL && column->CellText() == QLatin1String("0"))
                params.textInBackground = true;
            if (report.dataSet.FieldByName(QStringLiteral("BH"))->AsString() == QLatin1String("B02"))
                params.text = Qt::blue;
        });
        report.show();
        // The current row, highlighted since rows are selected whole, is put on row 0, away from
        // rows 1 to 4 whose pixels are checked.
        report.view()->setCurrentIndex(report.grid.model()->index(0, BH));
        const QImage image = report.view()->viewport()->grab().toImage();
        auto inkIn = [&](int row, int column, auto test) {
            const QRect cell = report.view()->visualRect(report.grid.model()->index(row, column));
            // Only the cell's inner pixels are scanned, leaving out its edges, so grid lines do
            // not count as ink.
            for (int y = cell.top() + 1; y < cell.bottom(); ++y)
                for (int x = cell.left() + 1; x < cell.right(); ++x)
                    if (test(image.pixelColor(x, y)))
                        return true;
            return false;
        };
        const auto dark = [](const QColor &c) { return c.lightness() < 128; };
        const auto blue = [](const QColor &c) {
            return c.blue() > 180 && c.red() < 90 && c.green() < 90;
        };
        // E05's SL shows "0", drawn in the background colour, so no dark pixel appears; D04's "50"
        // does.
        QVERIFY(!inkIn(4, SL, dark)); // E05: 0
        QVERIFY(inkIn(3, SL, dark));  // D04: 50
        // Row 1 is B02 and gets the blue text, while row 2, C03, keeps the default colour.
        QVERIFY(inkIn(1, PM, blue));
        QVERIFY(!inkIn(2, PM, blue));
    }

    // Printing and export take the rows as shown: group rows with their
    // label and sums, records of closed groups left out, filtered ones too.
    void tableOfWhatIsShown()
    {
        Report report;
        report.grid.SetFilterRowVisible(true);
        report.show();
        // SL text containing "0" keeps A01 (10), C03 (100), D04 (50) and E05 (0) and drops B02
        // (5).
        report.grid.SetFilterText(SL, QStringLiteral("0"));
        report.grid.SetGroupFieldNames({QStringLiteral("LB")});
        // Group 0 is 配件; closing it keeps its group row in the table but leaves out D04 and E05.
        report.grid.SetGroupExpanded(0, false);
        const GridTable table = report.grid.ToGridTable();
        // The title comes out as it was given, with its "|" kept.
        QCOMPARE(table.titles.at(SL), QStringLiteral("期末结存|数量"));
        QStringList firsts;
        for (const QStringList &row : table.rows)
            firsts << row.first();
        // Group labels come without the brackets that rows() adds, and the closed 配件 group still
        // counts its 2 records.
        QCOMPARE(firsts, (QStringList{"类别: 配件 (2)", "类别: 五金 (2)", "A01", "C03"}));
        QCOMPARE(table.rows.at(1).at(JE), QStringLiteral("45.00"));
        // The footer sums every filtered record, those of the closed group included: 15 + 30 +
        // 1200 + 0 = 1,245.00.
        QCOMPARE(table.footer.at(JE), QStringLiteral("1,245.00"));
    }

    void screenshot()
    {
        const QString folder = qEnvironmentVariable("QINGSONG_UI_SHOTS");
        // The picture is written only when the environment variable names a folder; otherwise the
        // test is skipped.
        if (folder.isEmpty())
            QSKIP("QINGSONG_UI_SHOTS names no folder");
        Report report;
        report.grid.SetFilterRowVisible(true);
        report.grid.SetGroupPanelVisible(true);
        report.grid.SetMultiSortOnTitleClick(true);
        report.show();
        report.grid.SetGroupFieldNames({QStringLiteral("LB")});
        report.grid.SetSortKeys({{QStringLiteral("CK"), false}, {QStringLiteral("JE"), true}});
        report.grid.SetFilterText(PM, QStringLiteral("螺"));
        // The filter text is set and then cleared before the grab, so the picture shows every
        // record.
        report.grid.SetFilterText(PM, QString());
        report.grid.SetOnGetCellParams([&](int, GridColumn *column, TDBGridEh::CellParams &params) {
            params.textInBackground = column->CellText() == QLatin1String("0");
        });
        QVERIFY(report.grid.grab().save(QDir(folder).filePath(QStringLiteral("reportgrid.png"))));
    }

private:
    // Installed as the message service by init for each test and uninstalled by cleanup.
    RecordingMessageService m_messages;
};

QTEST_MAIN(TestReportGrid)
#include "tst_reportgrid.moc"
