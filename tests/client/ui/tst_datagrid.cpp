// The data grid over an in-memory dataset: title-click sorting, footers,
// editing through the fields, the keys of the bill and till windows, edit
// buttons, the cursor in step with the dataset, and saved column layouts.
#include "client/data/DataSet.h"
#include "client/data/DataSource.h"
#include "client/data/IniFile.h"
#include "client/data/MessageService.h"
#include "client/ui/DBGridEh.h"
#include "client/ui/GridModel.h"

#include <QApplication>
#include <QDate>
#include <QDir>
#include <QHeaderView>
#include <QLineEdit>
#include <QPainter>
#include <QScrollBar>
#include <QSignalSpy>
#include <QTableView>
#include <QTemporaryDir>
#include <QTest>
#include <QToolButton>

namespace {

// Column indexes of the Lines grid, in the order its columns are added: one per field, HH through
// JE.
enum Col { HH, BH, MC, SL, DJ, JE };

// Four bill lines with codes in ascending order. SL is 10, 5, 100, 50 and DJ is 1.5, 2.25, 0.3,
// 4.0, which the sort rows reorder.
QVector<QVariantList> standardRows()
{
    return {
        {1, QStringLiteral("A01"), QStringLiteral("螺丝"), 10, 1.5, 15},
        {2, QStringLiteral("B02"), QStringLiteral("螺母"), 5, 2.25, 11.25},
        {3, QStringLiteral("C03"), QStringLiteral("垫圈"), 100, 0.3, 30},
        {4, QStringLiteral("D04"), QStringLiteral("弹簧"), 50, 4.0, 200},
    };
}

// Bill lines in a grid with one column per field.
struct Lines
{
    // Declared before source and grid, so it is destroyed after both of them.
    DataSet dataSet;
    DataSource source;
    TDBGridEh grid;

    // Fields are added before CreateDataSet. MergeChangeLog after appending makes ChangeCount
    // count only edits made by a test, and First puts the cursor on the first record before the
    // grid is attached.
    explicit Lines(const QVector<QVariantList> &rows = standardRows())
    {
        dataSet.addField(QStringLiteral("HH"), FieldDataType::Integer)
            ->SetDisplayLabel(QStringLiteral("行号"));
        dataSet.addField(QStringLiteral("BH"), FieldDataType::String, 10)
            ->SetDisplayLabel(QStringLiteral("货品编号"));
        dataSet.addField(QStringLiteral("MC"), FieldDataType::String, 20)
            ->SetDisplayLabel(QStringLiteral("货品名称"));
        dataSet.addField(QStringLiteral("SL"), FieldDataType::Float)
            ->SetDisplayLabel(QStringLiteral("数量"));
        Field *dj = dataSet.addField(QStringLiteral("DJ"), FieldDataType::Currency);
        dj->SetDisplayLabel(QStringLiteral("单价"));
        dj->SetDisplayFormat(QStringLiteral("0.00"));
        Field *je = dataSet.addField(QStringLiteral("JE"), FieldDataType::Float);
        je->SetDisplayLabel(QStringLiteral("金额"));
        je->SetDisplayFormat(QStringLiteral("#,0.00"));
        dataSet.CreateDataSet();
        for (const QVariantList &row : rows)
            dataSet.AppendRecord(row);
        dataSet.MergeChangeLog();
        dataSet.First();
        source.SetDataSet(&dataSet);
        // One grid column per field, in field order, so the Col indexes match the grid's columns.
        for (const char *name : {"HH", "BH", "MC", "SL", "DJ", "JE"})
            grid.AddColumn(QString::fromLatin1(name));
        grid.SetDataSource(&source);
        // A fixed size keeps column widths and header positions the same from run to run.
        grid.resize(700, 260);
    }

    void show()
    {
        grid.show();
        QVERIFY(QTest::qWaitForWindowExposed(&grid));
    }
    QTableView *view() const { return grid.view(); }
    // Reads the display text through the model, so field display formats such as 0.00 are applied.
    QString cell(int row, int column) const { return grid.model()->cellText(row, column); }
    QStringList codes() const
    {
        QStringList codes;
        for (int row = 0; row < grid.model()->rowCount(); ++row)
            codes << cell(row, BH);
        return codes;
    }
    void setCurrent(int row, int column)
    {
        view()->setCurrentIndex(grid.model()->index(row, column));
    }
    // The in-place editor is a QLineEdit under the viewport; the result is null when no editor is
    // open.
    QLineEdit *editor() const { return view()->viewport()->findChild<QLineEdit *>(); }
};

// Clicks the middle of a column's title. A title may have two lines (see multiLineTitles): y = 3
// hits the top line, which columns can share, and header height − 4 hits the column's own bottom
// line.
void clickTitle(TDBGridEh &grid, int column, bool sharedLine = false)
{
    QHeaderView *header = grid.view()->horizontalHeader();
    const int x = header->sectionViewportPosition(column) + header->sectionSize(column) / 2;
    QTest::mouseClick(header->viewport(),
                      Qt::LeftButton,
                      {},
                      QPoint(x, sharedLine ? 3 : header->height() - 4));
}

} // namespace

class TestDataGrid : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void init()
    {
        // A fresh recorder for each test; installing it routes messages there, so tests can check
        // their text and icon.
        m_messages.clear();
        MessageService::install(&m_messages);
    }
    void cleanup() { MessageService::install(nullptr); }

    // Each row lists the titles clicked, the expected order of codes, and one marker character per
    // column. SL once sorts ascending (5, 10, 50, 100: B02 A01 D04 C03). A click on DJ after SL
    // sorts descending (4.0, 2.25, 1.5, 0.3: D04 B02 A01 C03). SL twice sorts descending (C03 D04
    // A01 B02). Only the last clicked column shows a marker.
    void titleClicksSort_data()
    {
        QTest::addColumn<QList<int>>("clicks");
        QTest::addColumn<QStringList>("order");
        QTest::addColumn<QString>("markers"); // per column: . none, ^ up, v down

        QTest::newRow("a title: ascending")
            << QList<int>{SL} << QStringList{"B02", "A01", "D04", "C03"} << "...^..";
        QTest::newRow("A, then B: B descending")
            << QList<int>{SL, DJ} << QStringList{"D04", "B02", "A01", "C03"} << "....v.";
        QTest::newRow("A, B, B again: B ascending")
            << QList<int>{SL, DJ, DJ} << QStringList{"C03", "A01", "B02", "D04"} << "....^.";
        QTest::newRow("the same title twice: descending")
            << QList<int>{SL, SL} << QStringList{"C03", "D04", "A01", "B02"} << "...v..";
    }
    void titleClicksSort()
    {
        QFETCH(QList<int>, clicks);
        QFETCH(QStringList, order);
        QFETCH(QString, markers);

        Lines lines;
        for (int i = 0; i < lines.grid.ColumnCount(); ++i)
            lines.grid.Column(i)->SetTitleButton(true);
        lines.grid.SetSortOnTitleClick(true);
        lines.show();
        // The cursor is put on A01 so the final checks can show that sorting keeps the current
        // record and that the grid's current row follows it.
        lines.dataSet.Locate(QStringLiteral("BH"), QStringLiteral("A01"));
        QSignalSpy titles(&lines.grid, &TDBGridEh::titleClicked);

        for (int column : clicks)
            clickTitle(lines.grid, column);

        // titleClicked is emitted once per click.
        QCOMPARE(titles.count(), clicks.size());
        QCOMPARE(lines.codes(), order);
        QString shown;
        for (int i = 0; i < lines.grid.ColumnCount(); ++i) {
            const SortMarker marker = lines.grid.Column(i)->GetSortMarker();
            shown += marker == SortMarker::Up     ? QLatin1Char('^')
                     : marker == SortMarker::Down ? QLatin1Char('v')
                                                  : QLatin1Char('.');
        }
        QCOMPARE(shown, markers);
        // the cursor stays on its record, and the grid shows it there
        QCOMPARE(lines.dataSet.FieldByName(QStringLiteral("BH"))->AsString(), QStringLiteral("A01"));
        QCOMPARE(lines.cell(lines.view()->currentIndex().row(), BH), QStringLiteral("A01"));
    }

    // Employees' names sort by pinyin, not by their code points (何 刘 吴 陈 马 黄).
    void titleClickSortsNamesInChineseOrder()
    {
        QVector<QVariantList> rows;
        int line = 0;
        for (const char *name : {"何静", "刘洋", "吴刚", "陈建国", "马丽", "黄梅"}) {
            ++line;
            // The literals are UTF-8 char arrays, hence fromUtf8.
            rows.append({line, QStringLiteral("Y0%1").arg(line), QString::fromUtf8(name), 1, 1, 1});
        }
        Lines lines(rows);
        lines.grid.Column(MC)->SetTitleButton(true);
        lines.grid.SetSortOnTitleClick(true);
        lines.show();
        const auto names = [&lines] {
            QStringList names;
            for (int row = 0; row < lines.grid.model()->rowCount(); ++row)
                names << lines.cell(row, MC);
            return names.join(QLatin1Char(','));
        };
        clickTitle(lines.grid, MC);
        QCOMPARE(names(), QStringLiteral("陈建国,何静,黄梅,刘洋,马丽,吴刚"));
        clickTitle(lines.grid, MC);
        QCOMPARE(names(), QStringLiteral("吴刚,马丽,刘洋,黄梅,何静,陈建国"));
    }

    // Without SetTitleButton on its column, a title click neither reorders the rows nor sets index
    // fields, even with sort on title click turned on.
    void titleWithoutButtonDoesNotSort()
    {
        Lines lines;
        lines.grid.SetSortOnTitleClick(true);
        lines.show();
        clickTitle(lines.grid, SL);
        QCOMPARE(lines.codes(), (QStringList{"A01", "B02", "C03", "D04"}));
        QVERIFY(lines.dataSet.IndexFieldNames().isEmpty());
    }

    // The JE sum uses JE's format #,0.00: 1000.5 + 234 gives 1,234.50, and 0.1 + 0.2 is expected
    // as 0.30. A null amount is expected to be left out of both sum and count, giving 7.00 and 1.
    // With no rows the footers read 0.00 and 0.
    void footer_data()
    {
        QTest::addColumn<QVariantList>("amounts");
        QTest::addColumn<QString>("sum");
        QTest::addColumn<QString>("count");

        QTest::newRow("thousands") << QVariantList{1000.5, 234} << "1,234.50"
                                   << "2";
        QTest::newRow("no rows") << QVariantList{} << "0.00"
                                 << "0";
        QTest::newRow("binary fractions") << QVariantList{0.1, 0.2} << "0.30"
                                          << "2";
        QTest::newRow("empty amounts are skipped") << QVariantList{7, QVariant()} << "7.00"
                                                   << "1";
        QTest::newRow("negative total") << QVariantList{-1500, 20.25} << "-1,479.75"
                                        << "2";
    }
    void footer()
    {
        QFETCH(QVariantList, amounts);
        QFETCH(QString, sum);
        QFETCH(QString, count);

        QVector<QVariantList> rows;
        for (int i = 0; i < amounts.size(); ++i)
            rows << QVariantList{i + 1, QStringLiteral("X%1").arg(i), QString(), 1, 1, amounts.at(i)};
        Lines lines(rows);
        lines.grid.SetShowFooter(true);
        lines.grid.Column(HH)->SetFooterValueType(FooterValueType::StaticText);
        lines.grid.Column(HH)->SetFooterText(QStringLiteral("合计"));
        lines.grid.Column(JE)->SetFooterValueType(FooterValueType::Sum);
        // A second column over the JE field, titled 笔数, counts entries. It becomes the seventh
        // column, so the exported footer has seven texts.
        GridColumn *entries = lines.grid.AddColumn(QStringLiteral("JE"), QStringLiteral("笔数"));
        entries->SetFooterValueType(FooterValueType::Count);

        QCOMPARE(lines.grid.FooterText(HH), QStringLiteral("合计"));
        QCOMPARE(lines.grid.FooterText(JE), sum);
        QCOMPARE(lines.grid.FooterText(MC), QString());
        const GridTable table = lines.grid.ToGridTable(QStringLiteral("采购入库单"));
        // Columns without a footer value type export an empty footer text.
        QCOMPARE(table.footer, (QStringList{"合计", "", "", "", "", sum, count}));
        QCOMPARE(table.rows.size(), amounts.size());

        // a new line counts at once
        const double before = lines.grid.FooterValue(JE).toDouble();
        lines.dataSet.AppendRecord({99, QStringLiteral("NEW"), QString(), 1, 1, 1000});
        QCOMPARE(lines.grid.FooterValue(JE).toDouble(), before + 1000);
        QCOMPARE(lines.grid.FooterText(entries->Index()), QString::number(count.toInt() + 1));
    }

    void footerFormatOfItsOwn()
    {
        Lines lines;
        lines.grid.Column(SL)->SetFooterValueType(FooterValueType::Sum);
        // SL sums 10 + 5 + 100 + 50 = 165.
        QCOMPARE(lines.grid.FooterText(SL), QStringLiteral("165")); // the field's default "#,0.##"
        // A footer display format applies only to the footer, overriding the field's format there.
        lines.grid.Column(SL)->SetFooterDisplayFormat(QStringLiteral("#,0.00"));
        QCOMPARE(lines.grid.FooterText(SL), QStringLiteral("165.00"));
    }

    // A valid number typed into SL is taken as typed. Text that is not a number, or a fraction in
    // the integer field HH, raises an error naming the field's display label and the typed text. A
    // price typed as 3 is shown through DJ's format 0.00.
    void editingThroughTheGrid_data()
    {
        QTest::addColumn<int>("column");
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("shown");   // the cell afterwards
        QTest::addColumn<QString>("message"); // empty when taken

        QTest::newRow("a number") << int(SL) << "12.5"
                                  << "12.5"
                                  << "";
        QTest::newRow("not a number") << int(SL) << "abc"
                                      << "10"
                                      << "“数量”的内容必须是数字，“abc”不是有效的数字";
        QTest::newRow("a fraction for a whole number")
            << int(HH) << "1.5"
            << "1"
            << "“行号”的内容必须是整数，“1.5”不是有效的整数";
        QTest::newRow("a price, shown in its format") << int(DJ) << "3"
                                                      << "3.00"
                                                      << "";
    }
    void editingThroughTheGrid()
    {
        QFETCH(int, column);
        QFETCH(QString, typed);
        QFETCH(QString, shown);
        QFETCH(QString, message);

        Lines lines;
        lines.show();
        lines.setCurrent(0, column);
        // Opens the in-place editor on the current cell; Return then commits the editor's text to
        // the field.
        lines.grid.EditCurrentCell();
        QLineEdit *editor = lines.editor();
        QVERIFY(editor);
        editor->setText(typed);
        QTest::keyClick(editor, Qt::Key_Return);

        QCOMPARE(lines.cell(0, column), shown);
        if (message.isEmpty()) {
            QVERIFY(m_messages.texts().isEmpty());
            QCOMPARE(lines.dataSet.State(), DataSetState::Edit); // posted when the row is left
            QVERIFY(!lines.grid.IsEditing());
        } else {
            QCOMPARE(m_messages.texts(), QStringList{message});
            QCOMPARE(m_messages.messages.first().icon, MessageService::Icon::Error);
            QVERIFY(lines.grid.IsEditing()); // the editor keeps the text to be corrected
            QCOMPARE(lines.editor()->text(), typed);
            // The current column stays on the rejected cell.
            QCOMPARE(lines.grid.CurrentColumn(), column);
        }
    }

    // Text typed into an open editor must reach the field when the dataset is posted from outside,
    // as a window's save does; otherwise the last entry would be lost.
    void aPostTakesTheOpenEditorsText()
    {
        Lines lines;
        lines.show();
        lines.setCurrent(0, SL);
        lines.grid.EditCurrentCell();
        lines.editor()->selectAll();
        QTest::keyClicks(lines.editor(), QStringLiteral("42"));
        QCOMPARE(lines.dataSet.State(),
                 DataSetState::Edit); // typing puts the record into edit state
        lines.dataSet.Post();         // the window's save, with the editor still open
        QCOMPARE(lines.dataSet.FieldByName(QStringLiteral("SL"))->AsInteger(), 42);
    }

    // In a read-only grid, a key press neither opens an editor nor puts the dataset into Edit.
    // Enter and double click emit rowActivated. Double clicking row index 2 moves the dataset to
    // RecNo 3, since RecNo counts from 1.
    void readOnlyGrid()
    {
        Lines lines;
        lines.grid.SetReadOnly(true);
        lines.show();
        lines.setCurrent(1, SL);
        QSignalSpy activated(&lines.grid, &TDBGridEh::rowActivated);
        lines.grid.EditCurrentCell();
        QTest::keyClick(lines.view(), Qt::Key_7);
        QVERIFY(!lines.grid.IsEditing());
        QCOMPARE(lines.dataSet.State(), DataSetState::Browse);

        QTest::keyClick(lines.view(), Qt::Key_Return);
        QCOMPARE(activated.count(), 1);
        QCOMPARE(lines.dataSet.RecNo(), 2); // Enter does not move in a list
        const QRect cell = lines.view()->visualRect(lines.grid.model()->index(2, MC));
        QTest::mouseDClick(lines.view()->viewport(), Qt::LeftButton, {}, cell.center());
        QCOMPARE(activated.count(), 2);
        QCOMPARE(lines.dataSet.RecNo(), 3);
    }

    // Down in the editor on the last row (index 3) first posts the typed 8 to that row, then
    // appends a fifth row in Insert state. ChangeCount is 1: only the posted edit is logged, not
    // the new unposted row.
    void downInTheEditorAppendsWithTheTypedText()
    {
        Lines lines;
        lines.show();
        lines.setCurrent(3, SL);
        lines.grid.EditCurrentCell();
        lines.editor()->setText(QStringLiteral("8"));
        QTest::keyClick(lines.editor(), Qt::Key_Down);
        QCOMPARE(lines.grid.model()->rowCount(), 5);
        QCOMPARE(lines.dataSet.State(), DataSetState::Insert);
        QCOMPARE(lines.cell(3, SL), QStringLiteral("8")); // posted before the new row came
        QCOMPARE(lines.dataSet.ChangeCount(), 1);
    }

    // With auto fit, the widths of the visible columns add up to the viewport width at both 500
    // and 900 pixels, leaving no horizontal scroll range. The hidden MC column is left out of the
    // sum.
    void autoFitFillsTheWidth()
    {
        Lines lines;
        lines.grid.Column(MC)->SetVisible(false);
        lines.grid.SetAutoFitColWidths(true);
        lines.show();
        for (int width : {500, 900}) {
            lines.grid.resize(width, 200);
            QApplication::processEvents();
            QHeaderView *header = lines.view()->horizontalHeader();
            int total = 0;
            for (int i = 0; i < lines.grid.ColumnCount(); ++i)
                total += header->isSectionHidden(i) ? 0 : header->sectionSize(i);
            QCOMPARE(total, lines.view()->viewport()->width());
            QCOMPARE(lines.view()->horizontalScrollBar()->maximum(), 0);
        }
    }

    // Columns are as wide as their texts: a barcode, a date, a code and a
    // name longer in Han characters than its field's size in digits; a list
    // of many columns keeps them so and scrolls sideways, also when fitting
    // to the width. A width of the column's own (a saved layout) wins.
    void columnsShowTheirTexts_data()
    {
        // Fillers add 20-character text columns to the four base columns; 14 fillers make 18
        // columns.
        QTest::addColumn<bool>("autoFit");
        QTest::addColumn<int>("fillers");
        QTest::newRow("a few columns") << false << 0;
        QTest::newRow("18 columns fitted to a narrow grid") << true << 14;
        QTest::newRow("18 columns in a narrow grid") << false << 14;
    }
    void columnsShowTheirTexts()
    {
        QFETCH(bool, autoFit);
        QFETCH(int, fillers);
        DataSet dataSet;
        dataSet.addField(QStringLiteral("BARCODE"), FieldDataType::String, 13)
            ->SetDisplayLabel(QStringLiteral("条码"));
        dataSet.addField(QStringLiteral("RQ"), FieldDataType::Date)
            ->SetDisplayLabel(QStringLiteral("日期"));
        dataSet.addField(QStringLiteral("BH"), FieldDataType::String, 12)
            ->SetDisplayLabel(QStringLiteral("编号"));
        dataSet.addField(QStringLiteral("MC"), FieldDataType::String, 20)
            ->SetDisplayLabel(QStringLiteral("名称"));
        for (int i = 0; i < fillers; ++i)
            dataSet.addField(QStringLiteral("S%1").arg(i), FieldDataType::String, 20)
                ->SetDisplayLabel(QStringLiteral("说明%1").arg(i));
        dataSet.CreateDataSet();
        for (int r = 0; r < 3; ++r) {
            // Three rows of long texts: a 13-digit barcode, dates from 28 to 30 December 2024, a
            // supplier code and a long company name.
            QVariantList row{QStringLiteral("690123456789%1").arg(r),
                             QDate(2024, 12, 28 + r),
                             QStringLiteral("GYS-00012%1").arg(r),
                             QStringLiteral("青松市东城区办公用品贸易有限责任公司")};
            for (int i = 0; i < fillers; ++i)
                row << QStringLiteral("第%1栏的说明文字").arg(i);
            dataSet.AppendRecord(row);
        }
        dataSet.First();
        DataSource source;
        source.SetDataSet(&dataSet);
        TDBGridEh grid;
        grid.SetDataSource(&source);
        grid.AddColumnsForFields();
        // Column 2, BH, gets a width of its own.
        grid.Column(2)->SetWidth(30); // as a saved layout would
        grid.SetAutoFitColWidths(autoFit);
        grid.resize(600, 200);
        grid.show();
        QVERIFY(QTest::qWaitForWindowExposed(&grid));
        QApplication::processEvents();

        QHeaderView *header = grid.view()->horizontalHeader();
        const QFontMetrics metrics = grid.view()->fontMetrics();
        int total = 0;
        for (int c = 0; c < grid.ColumnCount(); ++c) {
            total += header->sectionSize(c);
            if (c == 2)
                continue;
            for (int r = 0; r < 3; ++r) {
                const QString text = grid.model()->cellText(r, c);
                // Every cell's text width plus 6 pixels must fit its column, so no text is cut
                // off. Column 2 is left out because its width was set by hand.
                QVERIFY2(header->sectionSize(c) >= metrics.horizontalAdvance(text) + 6,
                         qPrintable(QStringLiteral("%1: %2 < %3")
                                        .arg(text)
                                        .arg(header->sectionSize(c))
                                        .arg(metrics.horizontalAdvance(text))));
            }
        }
        // With auto fit and only four columns, fitting may change column 2, so only the other rows
        // pin it at 30.
        QCOMPARE(header->sectionSize(2), autoFit && fillers == 0 ? header->sectionSize(2) : 30);
        const bool scrolls = total > grid.view()->viewport()->width();
        // Only the 18-column rows are wider than the viewport. The grid's own direct-child scroll
        // bar is expected to be visible exactly then.
        QCOMPARE(scrolls, fillers > 0);
        auto *bar = grid.findChild<QScrollBar *>(QString(), Qt::FindDirectChildrenOnly);
        QVERIFY(bar);
        QCOMPARE(bar->isVisible(), scrolls);
    }

    // With HH a read-only column, MC hidden and JE a read-only field, Enter visits only BH, SL and
    // DJ. From DJ it goes to the next row's BH, and on the last row it appends a row. limit −1
    // sets no column limit. With limit 4, Enter from SL does not reach DJ (index 4) and goes to
    // the next row's BH. With limit 0, every Enter goes to the next row.
    void enterMoves_data()
    {
        QTest::addColumn<int>("row");
        QTest::addColumn<int>("column");
        QTest::addColumn<int>("limit");
        QTest::addColumn<bool>("inEditor");
        QTest::addColumn<int>("toRow");
        QTest::addColumn<int>("toColumn");
        QTest::addColumn<int>("rows");

        // BH, SL and DJ can be edited: HH is a read-only column, MC hidden, JE a read-only field
        QTest::newRow("next editable column") << 0 << int(BH) << -1 << false << 0 << int(SL) << 4;
        QTest::newRow("over hidden and read-only columns")
            << 0 << int(SL) << -1 << false << 0 << int(DJ) << 4;
        QTest::newRow("last column: next row, first editable")
            << 1 << int(DJ) << -1 << false << 2 << int(BH) << 4;
        QTest::newRow("last row: a row is appended")
            << 3 << int(DJ) << -1 << false << 4 << int(BH) << 5;
        QTest::newRow("from the open editor") << 2 << int(SL) << -1 << true << 2 << int(DJ) << 4;
        QTest::newRow("editor in the last column")
            << 1 << int(DJ) << -1 << true << 2 << int(BH) << 4;
        QTest::newRow("column limit sends to the next row")
            << 0 << int(SL) << 4 << false << 1 << int(BH) << 4;
        QTest::newRow("limit 0: always the next row")
            << 0 << int(BH) << 0 << false << 1 << int(BH) << 4;
    }
    void enterMoves()
    {
        QFETCH(int, row);
        QFETCH(int, column);
        QFETCH(int, limit);
        QFETCH(bool, inEditor);
        QFETCH(int, toRow);
        QFETCH(int, toColumn);
        QFETCH(int, rows);

        Lines lines;
        lines.grid.Column(HH)->SetReadOnly(true);
        lines.grid.Column(MC)->SetVisible(false);
        lines.dataSet.FieldByName(QStringLiteral("JE"))->SetReadOnly(true);
        lines.grid.SetEnterColumnLimit(limit);
        lines.show();
        lines.setCurrent(row, column);
        // The dataset's RecNo, counting from 1, already follows the grid's current row before the
        // key is pressed.
        QCOMPARE(lines.dataSet.RecNo(), row + 1);
        if (inEditor) {
            lines.grid.EditCurrentCell();
            QVERIFY(lines.editor());
            QTest::keyClick(lines.editor(), Qt::Key_Return);
        } else {
            QTest::keyClick(lines.view(), Qt::Key_Return);
        }

        QCOMPARE(lines.view()->currentIndex().row(), toRow);
        QCOMPARE(lines.grid.CurrentColumn(), toColumn);
        QCOMPARE(lines.grid.model()->rowCount(), rows);
        QCOMPARE(lines.dataSet.RecNo(), toRow + 1);
        // Only the appending row leaves the dataset in Insert; every other row ends in Browse with
        // no error message.
        QCOMPARE(lines.dataSet.State(), rows > 4 ? DataSetState::Insert : DataSetState::Browse);
        QVERIFY(m_messages.texts().isEmpty());
    }

    // Down on the last row appends a row only when the grid is editable and appending is allowed.
    // A second Down on the untouched new row does not add another.
    void downAtTheEnd_data()
    {
        QTest::addColumn<bool>("readOnly");
        QTest::addColumn<bool>("allowAppend");
        QTest::addColumn<bool>("appends");

        QTest::newRow("editable grid appends") << false << true << true;
        QTest::newRow("read-only grid") << true << true << false;
        QTest::newRow("appending not allowed") << false << false << false;
    }
    void downAtTheEnd()
    {
        QFETCH(bool, readOnly);
        QFETCH(bool, allowAppend);
        QFETCH(bool, appends);

        Lines lines;
        lines.grid.SetReadOnly(readOnly);
        lines.grid.SetAllowAppend(allowAppend);
        lines.show();
        lines.setCurrent(3, SL);
        QTest::keyClick(lines.view(), Qt::Key_Down);
        QTest::keyClick(lines.view(),
                        Qt::Key_Down); // an untouched new row is not followed by another

        QCOMPARE(lines.grid.model()->rowCount(), appends ? 5 : 4);
        QCOMPARE(lines.view()->currentIndex().row(), appends ? 4 : 3);
        QCOMPARE(lines.grid.CurrentColumn(), int(SL));
        QCOMPARE(lines.dataSet.State(), appends ? DataSetState::Insert : DataSetState::Browse);
        if (!appends)
            return;
        // leaving the untouched row gives it up
        QTest::keyClick(lines.view(), Qt::Key_Up);
        QCOMPARE(lines.grid.model()->rowCount(), 4);
        QCOMPARE(lines.dataSet.State(), DataSetState::Browse);
        QCOMPARE(lines.dataSet.RecNo(), 4);
        QCOMPARE(lines.view()->currentIndex().row(), 3);
    }

    // Insert adds an empty row before the current one: it takes row index 1 and B02 moves to index
    // 2, with the dataset in Insert.
    void insertKeyInsertsBeforeTheCurrentRow()
    {
        Lines lines;
        lines.show();
        lines.setCurrent(1, BH);
        QTest::keyClick(lines.view(), Qt::Key_Insert);
        QCOMPARE(lines.grid.model()->rowCount(), 5);
        QCOMPARE(lines.dataSet.State(), DataSetState::Insert);
        QCOMPARE(lines.view()->currentIndex().row(), 1);
        QCOMPARE(lines.cell(1, BH), QString());
        QCOMPARE(lines.cell(2, BH), QStringLiteral("B02"));

        // typed into, then left: the row is posted where it was inserted
        lines.grid.EditCurrentCell();
        lines.editor()->setText(QStringLiteral("N01"));
        QTest::keyClick(lines.editor(), Qt::Key_Return);
        // Return commits the editor's N01, and Down leaves the row, which posts it where it was
        // inserted. RecNo 3 is the row below it, B02, and one change is logged.
        QTest::keyClick(lines.view(), Qt::Key_Down);
        QCOMPARE(lines.dataSet.State(), DataSetState::Browse);
        QCOMPARE(lines.codes(), (QStringList{"A01", "N01", "B02", "C03", "D04"}));
        QCOMPARE(lines.dataSet.RecNo(), 3);
        QCOMPARE(lines.dataSet.ChangeCount(), 1);
    }

    void cursorInStepBothWays()
    {
        Lines lines;
        lines.show();
        // From the dataset to the grid: record 3 shows as view row 2.
        lines.dataSet.SetRecNo(3);
        QCOMPARE(lines.view()->currentIndex().row(), 2);

        const QRect cell = lines.view()->visualRect(lines.grid.model()->index(1, MC));
        // From the grid to the dataset: clicking view row 1 moves the dataset to record 2, B02.
        QTest::mouseClick(lines.view()->viewport(), Qt::LeftButton, {}, cell.center());
        QCOMPARE(lines.dataSet.RecNo(), 2);
        QCOMPARE(lines.dataSet.FieldByName(QStringLiteral("BH"))->AsString(), QStringLiteral("B02"));

        // an edited record is posted when the grid moves off it
        lines.dataSet.Edit();
        lines.dataSet.FieldByName(QStringLiteral("SL"))->SetAsFloat(6);
        QTest::keyClick(lines.view(), Qt::Key_Up);
        QCOMPARE(lines.dataSet.State(), DataSetState::Browse);
        QCOMPARE(lines.dataSet.RecNo(), 1);
        // The posted SL value 6 on B02 shows as 6, through the field's default format.
        QCOMPARE(lines.cell(1, SL), QStringLiteral("6"));
        QCOMPARE(lines.dataSet.ChangeCount(), 1);

        // a record that cannot be posted keeps the grid where it is
        lines.dataSet.FieldByName(QStringLiteral("MC"))->SetRequired(true);
        lines.dataSet.Edit();
        lines.dataSet.FieldByName(QStringLiteral("MC"))->SetAsString(QString());
        QTest::keyClick(lines.view(), Qt::Key_Down);
        QCOMPARE(m_messages.texts(), QStringList{"货品名称不能为空"});
        QCOMPARE(lines.dataSet.RecNo(), 1);
        QCOMPARE(lines.view()->currentIndex().row(), 0);
        QCOMPARE(lines.dataSet.State(), DataSetState::Edit);
    }

    // Deletes, filters and close and reopen all reach the grid. After B02 is deleted, the current
    // view row still equals RecNo − 1. The filter SL > 20 keeps C03 (100) and D04 (50). Closing
    // empties the grid, and a recreated dataset shows its one new row as current.
    void rowsFollowTheDataSet()
    {
        Lines lines;
        lines.show();
        lines.dataSet.SetRecNo(2);
        lines.dataSet.Delete();
        QCOMPARE(lines.codes(), (QStringList{"A01", "C03", "D04"}));
        QCOMPARE(lines.view()->currentIndex().row(), lines.dataSet.RecNo() - 1);

        lines.dataSet.SetFilter(QStringLiteral("SL > 20"));
        lines.dataSet.SetFiltered(true);
        QCOMPARE(lines.codes(), (QStringList{"C03", "D04"}));

        lines.dataSet.Close();
        QCOMPARE(lines.grid.model()->rowCount(), 0);
        lines.dataSet.SetFiltered(false);
        lines.dataSet.CreateDataSet();
        lines.dataSet.AppendRecord({1, QStringLiteral("E05"), QStringLiteral("扳手"), 1, 9, 9});
        QCOMPARE(lines.codes(), QStringList{"E05"});
        QCOMPARE(lines.view()->currentIndex().row(), 0);
    }

    void dataSetGoneLeavesAnEmptyGrid()
    {
        // The dataset is on the heap so it can be deleted while the source and the grid still
        // point at it.
        auto *dataSet = new DataSet;
        dataSet->addField(QStringLiteral("BH"), FieldDataType::String, 10);
        dataSet->CreateDataSet();
        dataSet->AppendRecord({QStringLiteral("A01")});
        DataSource source(dataSet);
        TDBGridEh grid;
        grid.AddColumn(QStringLiteral("BH"));
        grid.SetDataSource(&source);
        QCOMPARE(grid.model()->rowCount(), 1);
        delete dataSet;
        // After the dataset is deleted, the grid is expected to show no rows, export no rows and
        // still paint.
        QCOMPARE(grid.model()->rowCount(), 0);
        QVERIFY(grid.ToGridTable().rows.isEmpty());
        QVERIFY(grid.grab().width() > 0); // paints without a dataset
    }

    void cellHooksReadTheirRow()
    {
        Lines lines;
        QStringList seen;
        // The cell-parameter hook runs for each cell with the dataset positioned on that cell's
        // row, so reading BH gives that row's code. Setting params.text colours that cell's text
        // blue for C03.
        lines.grid.SetOnGetCellParams(
            [&](int row, GridColumn *column, TDBGridEh::CellParams &params) {
                if (column->Index() != BH)
                    return;
                const QString code = lines.dataSet.FieldByName(QStringLiteral("BH"))->AsString();
                seen << QStringLiteral("%1:%2").arg(row).arg(code);
                if (code == QLatin1String("C03"))
                    params.text = QColor(Qt::blue);
            });
        // Fills JE cells red when the row's amount is above 100 and green otherwise, returning
        // true for those cells and false for every other column.
        lines.grid.SetOnDrawColumnCell(
            [&](QPainter &painter, const QRect &rect, int, GridColumn *column, bool) {
                if (column->Index() != JE)
                    return false;
                painter.fillRect(rect,
                                 lines.dataSet.FieldByName(QStringLiteral("JE"))->AsFloat() > 100
                                     ? Qt::red
                                     : Qt::green);
                return true;
            });
        lines.show();
        const QImage image = lines.view()->viewport()->grab().toImage();
        // Cells may be painted more than once, so duplicates are dropped and the list sorted
        // before it is compared.
        seen.removeDuplicates();
        seen.sort();
        QCOMPARE(seen, (QStringList{"0:A01", "1:B02", "2:C03", "3:D04"}));
        auto at = [&](int row, int column) {
            return image.pixelColor(
                lines.view()->visualRect(lines.grid.model()->index(row, column)).center());
        };
        // D04's amount is 200, so red; A01's is 15, so green.
        QCOMPARE(at(3, JE), QColor(Qt::red));
        QCOMPARE(at(0, JE), QColor(Qt::green));
        auto hasBlueText = [&](int row) {
            const QRect cell = lines.view()->visualRect(lines.grid.model()->index(row, BH));
            for (int y = cell.top(); y <= cell.bottom(); ++y)
                for (int x = cell.left(); x <= cell.right(); ++x) {
                    const QColor c = image.pixelColor(x, y);
                    // Loose thresholds, because text edges are antialiased. Only row 2, C03, is
                    // expected to have blue text.
                    if (c.blue() > 180 && c.red() < 90 && c.green() < 90)
                        return true;
                }
            return false;
        };
        QVERIFY(hasBlueText(2));
        QVERIFY(!hasBlueText(1));
        QCOMPARE(lines.dataSet.RecNo(), 1); // drawing never moved the cursor
    }

    // SL gets an Ellipsis button (index 0) and an extra DropDown button (index 1). A click 4
    // pixels inside the cell's right edge is expected to hit button 0, and a click 20 pixels
    // inside to hit button 1. EditText is expected to be 10, the stored SL value, unless the
    // editor is open with 77 typed into it. A read-only grid shows no buttons, so nothing is
    // emitted.
    void editButtons_data()
    {
        QTest::addColumn<QString>("how");
        QTest::addColumn<bool>("readOnly");
        QTest::addColumn<int>("first");    // editButtonClicked
        QTest::addColumn<int>("extra");    // extraEditButtonClicked, button 1
        QTest::addColumn<QString>("text"); // EditText() while the signal is handled

        QTest::newRow("click on the button") << "click 0" << false << 1 << 0 << "10";
        QTest::newRow("click on the second button") << "click 1" << false << 0 << 1 << "10";
        QTest::newRow("Ctrl+Enter") << "ctrl enter" << false << 1 << 0 << "10";
        QTest::newRow("button of the open editor") << "editor" << false << 1 << 0 << "77";
        QTest::newRow("read-only grid: no button") << "click 0" << true << 0 << 0 << "";
    }
    void editButtons()
    {
        QFETCH(QString, how);
        QFETCH(bool, readOnly);
        QFETCH(int, first);
        QFETCH(int, extra);
        QFETCH(QString, text);

        Lines lines;
        lines.grid.Column(SL)->SetButtonStyle(EditButtonStyle::Ellipsis);
        // AddEditButton returns the new button's index, 1, after the main button 0.
        QCOMPARE(lines.grid.Column(SL)->AddEditButton(EditButtonStyle::DropDown), 1);
        lines.grid.SetReadOnly(readOnly);
        lines.show();
        lines.setCurrent(0, SL);
        QSignalSpy clicked(&lines.grid, &TDBGridEh::editButtonClicked);
        QSignalSpy extraClicked(&lines.grid, &TDBGridEh::extraEditButtonClicked);
        QString seen;
        auto see = [&] { seen = lines.grid.EditText(); };
        // EditText is read inside the handler, so it is the text a handler would see at that
        // moment.
        connect(&lines.grid, &TDBGridEh::editButtonClicked, this, see);
        connect(&lines.grid, &TDBGridEh::extraEditButtonClicked, this, see);

        const QRect cell = lines.view()->visualRect(lines.grid.model()->index(0, SL));
        if (how == QLatin1String("click 0")) {
            QTest::mouseClick(lines.view()->viewport(),
                              Qt::LeftButton,
                              {},
                              QPoint(cell.right() - 4, cell.center().y()));
        } else if (how == QLatin1String("click 1")) {
            QTest::mouseClick(lines.view()->viewport(),
                              Qt::LeftButton,
                              {},
                              QPoint(cell.right() - 20, cell.center().y()));
        } else if (how == QLatin1String("ctrl enter")) {
            QTest::keyClick(lines.view(), Qt::Key_Return, Qt::ControlModifier);
        } else {
            lines.grid.EditCurrentCell();
            lines.editor()->setText(QStringLiteral("77"));
            // The open editor carries one QToolButton per edit button; the first one is the main
            // button.
            const QList<QToolButton *> buttons = lines.editor()->findChildren<QToolButton *>();
            QCOMPARE(buttons.size(), 2);
            QTest::mouseClick(buttons.first(), Qt::LeftButton);
            // Clicking an editor button keeps the editor open.
            QVERIFY(lines.grid.IsEditing());
        }

        QCOMPARE(clicked.count(), first);
        QCOMPARE(extraClicked.count(), extra);
        if (first)
            QCOMPARE(clicked.first().at(0).toInt(), int(SL));
        if (extra)
            QCOMPARE(extraClicked.first(), (QList<QVariant>{int(SL), 1}));
        QCOMPARE(seen, text);
        QCOMPARE(lines.dataSet.State(), DataSetState::Browse); // a button alone changes nothing
    }

    // Restoring from an unknown section returns false and leaves the designed layout unchanged.
    void layoutRoundTrip_data()
    {
        QTest::addColumn<bool>("saved");
        QTest::newRow("saved section") << true;
        QTest::newRow("no such section: the design stays") << false;
    }
    void layoutRoundTrip()
    {
        QFETCH(bool, saved);
        QTemporaryDir dir;
        // The System folder is created first so the ini file has somewhere to be written.
        QVERIFY(QDir(dir.path()).mkpath(QStringLiteral("System")));
        IniFile ini(dir.filePath(QStringLiteral("System/GridLayout.ini")));
        {
            // A scope, so the first grid is destroyed before the second one reads the same file.
            // The saved layout moves JE to the front, sets SL to 77 wide, hides MC and removes HH.
            Lines lines;
            lines.grid.MoveColumn(JE, 0); // JE HH BH MC SL DJ
            lines.grid.ColumnByFieldName(QStringLiteral("SL"))->SetWidth(77);
            lines.grid.ColumnByFieldName(QStringLiteral("MC"))->SetVisible(false);
            lines.grid.RemoveColumn(lines.grid.ColumnByFieldName(QStringLiteral("HH"))->Index());
            lines.grid.SaveLayout(ini, QStringLiteral("frmRptSale"));
        }

        Lines lines; // the design layout, and a column the file does not know
        // An extra BH column titled 编号|备查 and HH's designed width of 30 are things the file does
        // not contain.
        lines.grid.AddColumn(QStringLiteral("BH"), QStringLiteral("编号|备查"));
        lines.grid.Column(HH)->SetWidth(30);
        lines.show();
        QCOMPARE(lines.grid.RestoreLayout(ini,
                                          saved ? QStringLiteral("frmRptSale")
                                                : QStringLiteral("frmOther")),
                 saved);

        QStringList order;
        for (int i = 0; i < lines.grid.ColumnCount(); ++i)
            order << lines.grid.Column(i)->FieldName();
        QHeaderView *header = lines.view()->horizontalHeader();
        if (saved) {
            // Columns in the file come first, in saved order. The columns the file lacks (HH and
            // the extra BH) follow in design order, so HH ends up at index 5.
            QCOMPARE(order, (QStringList{"JE", "BH", "MC", "SL", "DJ", "HH", "BH"}));
            QCOMPARE(lines.grid.ColumnWidth(3), 77);
            QCOMPARE(header->sectionSize(3), 77);
            QVERIFY(!lines.grid.Column(2)->Visible());
            QVERIFY(header->isSectionHidden(2));
            QCOMPARE(lines.grid.ColumnWidth(5),
                     30); // not in the file: as designed, after the others
            QVERIFY(lines.grid.Column(5)->Visible());
            QCOMPARE(lines.grid.VisibleColumnCount(), 6);
        } else {
            QCOMPARE(order, (QStringList{"HH", "BH", "MC", "SL", "DJ", "JE", "BH"}));
            QCOMPARE(lines.grid.VisibleColumnCount(), 7);
        }
        // The restore changes the logical column order, not the header's visual order: every
        // visual index equals its logical index, so Column(i) and header section i agree.
        for (int i = 0; i < lines.grid.ColumnCount(); ++i)
            QCOMPARE(header->visualIndex(i), i);
        // The header text of section 0 follows the restored order.
        QCOMPARE(lines.grid.model()->headerData(0, Qt::Horizontal).toString(),
                 saved ? QStringLiteral("金额") : QStringLiteral("行号"));
    }

    // Titles split by | share their first part: DJ and JE both begin with 金额, so the header grows
    // to two lines. A click on the shared top line emits nothing. A click on JE's own line sorts
    // ascending: 11.25 B02, 15 A01, 30 C03, 200 D04.
    void multiLineTitles()
    {
        Lines lines;
        // The one-line header height is taken before any title changes. The two-line header must
        // be at least twice that, less 2 pixels.
        const int oneLine = lines.view()->horizontalHeader()->sizeHint().height();
        lines.grid.Column(DJ)->SetTitle(QStringLiteral("金额|单价"));
        lines.grid.Column(JE)->SetTitle(QStringLiteral("金额|合计"));
        lines.grid.Column(JE)->SetTitleButton(true);
        lines.grid.SetSortOnTitleClick(true);
        lines.grid.SetShowFooter(true);
        lines.grid.Column(HH)->SetFooterValueType(FooterValueType::StaticText);
        lines.grid.Column(HH)->SetFooterText(QStringLiteral("合计"));
        lines.grid.Column(SL)->SetFooterValueType(FooterValueType::Sum);
        lines.grid.Column(JE)->SetFooterValueType(FooterValueType::Sum);
        lines.grid.SetRowSelect(true);
        lines.grid.Column(BH)->SetButtonStyle(EditButtonStyle::Ellipsis);
        lines.grid.Column(BH)->SetAlwaysShowEditButton(true);
        lines.show();
        QHeaderView *header = lines.view()->horizontalHeader();
        QVERIFY(header->height() >= 2 * oneLine - 2);

        QSignalSpy titles(&lines.grid, &TDBGridEh::titleClicked);
        clickTitle(lines.grid, JE, true); // the shared "金额" line is no button
        QCOMPARE(titles.count(), 0);
        clickTitle(lines.grid, JE);
        QCOMPARE(titles.count(), 1);
        QCOMPARE(lines.grid.Column(JE)->GetSortMarker(), SortMarker::Up);
        QCOMPARE(lines.codes(), (QStringList{"B02", "A01", "C03", "D04"}));
        // The exported title keeps the full 金额|单价, including the shared part.
        QCOMPARE(lines.grid.ToGridTable().titles.at(DJ), QStringLiteral("金额|单价"));
    }

    void screenshot()
    {
        const QString folder = qEnvironmentVariable("QINGSONG_UI_SHOTS");
        if (folder.isEmpty())
            QSKIP("QINGSONG_UI_SHOTS names no folder");
        Lines lines;
        lines.grid.Column(DJ)->SetTitle(QStringLiteral("金额|单价"));
        lines.grid.Column(JE)->SetTitle(QStringLiteral("金额|合计"));
        // Record 2 is made current, so the picture shows a current row.
        lines.dataSet.SetRecNo(2);
        QVERIFY(lines.grid.grab().save(QDir(folder).filePath(QStringLiteral("grid.png"))));
    }

private:
    // Cleared and installed before each test in init, and uninstalled in cleanup.
    RecordingMessageService m_messages;
};

// QTEST_MAIN creates the application and runs every private slot. The .moc include provides the
// meta-object code for the Q_OBJECT class defined in this .cpp.
QTEST_MAIN(TestDataGrid)
#include "tst_datagrid.moc"
