// The data-aware controls on an in-memory dataset: what typing writes and
// when, what a field refuses and how the user hears of it, the numeric key
// filter, combo and lookup boxes, check boxes, dates, memos and pictures.
#include "client/data/DataSet.h"
#include "client/data/DataSource.h"
#include "client/data/MessageService.h"
#include "client/ui/DBCheckBox.h"
#include "client/ui/DBComboBox.h"
#include "client/ui/DBDateEdit.h"
#include "client/ui/DBEdit.h"
#include "client/ui/DBImage.h"
#include "client/ui/DBMemo.h"

#include <QApplication>
#include <QClipboard>
#include <QFile>
#include <QHBoxLayout>
#include <QImage>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <QVBoxLayout>
#include <memory>

namespace {

// Builds midnight UTC on a calendar day. The tests compare Date field values against it, so a Date
// field is expected to hold a QDateTime at 00:00 UTC: for example, typing "2024-03-05" into RQ
// must equal day(2024, 3, 5).
QDateTime day(int y, int m, int d)
{
    return QDateTime(QDate(y, m, d), QTime(0, 0), Qt::UTC);
}

// Types text as the keyboard (or the input method, for Chinese) would.
void typeText(QWidget *widget, const QString &text)
{
    for (const QChar c : text) {
        // ASCII characters go through QTest::keyClick, which turns the char into a real key code,
        // so the control receives an ordinary key press with matching text.
        if (c.unicode() < 0x80) {
            QTest::keyClick(widget, char(c.unicode()));
            continue;
        }
        // Characters beyond ASCII have no key code. A press and a release with Key_unknown carry
        // the character only as event text, and both are sent straight to the widget. This is how
        // the CJK text in the data rows reaches the controls.
        QKeyEvent press(QEvent::KeyPress, Qt::Key_unknown, Qt::NoModifier, QString(c));
        QApplication::sendEvent(widget, &press);
        QKeyEvent release(QEvent::KeyRelease, Qt::Key_unknown, Qt::NoModifier, QString(c));
        QApplication::sendEvent(widget, &release);
    }
}

// One item record with a field of every kind the controls edit.
std::unique_ptr<DataSet> makeItems()
{
    auto items = std::make_unique<DataSet>();
    items->setObjectName(QStringLiteral("Hp"));
    items->addField(QStringLiteral("ID"), FieldDataType::Integer);
    // Display labels are what the refusal messages quote; invalidInputIsRefused expects the labels
    // of DJ, SL and RQ inside its message texts.
    items->addField(QStringLiteral("MC"), FieldDataType::String, 20)
        ->SetDisplayLabel(QStringLiteral("名称"));
    Field *dj = items->addField(QStringLiteral("DJ"), FieldDataType::Float);
    dj->SetDisplayLabel(QStringLiteral("单价"));
    // The display format gives the text shown once the control has lost focus. 1234.5 is shown as
    // "1,234.50" and 25.5 as "25.50".
    dj->SetDisplayFormat(QStringLiteral("#,0.00"));
    items->addField(QStringLiteral("SL"), FieldDataType::Integer)
        ->SetDisplayLabel(QStringLiteral("数量"));
    items->addField(QStringLiteral("RQ"), FieldDataType::Date)
        ->SetDisplayLabel(QStringLiteral("日期"));
    items->addField(QStringLiteral("ZT"), FieldDataType::Boolean)
        ->SetDisplayLabel(QStringLiteral("停用"));
    // FLAG is the SmallInt field that checkBoxWritesTruth binds a check box to. CKID holds the key
    // that the lookup combo resolves against the warehouse list. DW, BZ, RZRQ, PICT and EXT back
    // the combo box, memo, date-as-text, picture and suffix tests.
    items->addField(QStringLiteral("FLAG"), FieldDataType::SmallInt);
    items->addField(QStringLiteral("CKID"), FieldDataType::Integer)
        ->SetDisplayLabel(QStringLiteral("仓库"));
    items->addField(QStringLiteral("DW"), FieldDataType::String, 10);
    items->addField(QStringLiteral("BZ"), FieldDataType::Memo);
    items->addField(QStringLiteral("RZRQ"), FieldDataType::String, 10);
    items->addField(QStringLiteral("PICT"), FieldDataType::Blob);
    items->addField(QStringLiteral("EXT"), FieldDataType::String, 10);
    // The fields must all be added before CreateDataSet; records are appended only afterwards.
    items->CreateDataSet();
    // The values are in field order, from ID through EXT. The last three are null, so the date
    // text, the picture and its suffix start empty. CKID 1 makes a lookup box show the first
    // warehouse.
    items->AppendRecord({1,
                         QStringLiteral("打印纸"),
                         25.5,
                         10,
                         day(2024, 1, 2),
                         false,
                         0,
                         1,
                         QStringLiteral("箱"),
                         QStringLiteral("第一行"),
                         QVariant(),
                         QVariant(),
                         QVariant()});
    // The cursor rests on the only record in Browse state. Several tests assert that state is
    // still Browse after typing was refused.
    items->First();
    return items;
}

// Three warehouses keyed 1 to 3; a lookup box matches CKID against ID and shows MC, while BH is a
// code column the drop-down may list first.
std::unique_ptr<DataSet> makeWarehouses()
{
    auto stores = std::make_unique<DataSet>();
    stores->addField(QStringLiteral("ID"), FieldDataType::Integer);
    stores->addField(QStringLiteral("BH"), FieldDataType::String, 10);
    stores->addField(QStringLiteral("MC"), FieldDataType::String, 20);
    stores->CreateDataSet();
    stores->AppendRecord({1, QStringLiteral("01"), QStringLiteral("主仓库")});
    stores->AppendRecord({2, QStringLiteral("02"), QStringLiteral("门店仓")});
    stores->AppendRecord({3, QStringLiteral("03"), QStringLiteral("退货仓")});
    // The cursor starts on record 1; lookupComboShowsTheName checks it is still there after the
    // combo has read the list.
    stores->First();
    return stores;
}

} // namespace

// Each test slot gets a fresh item record and data source from init(), and cleanup() destroys
// them, so no slot sees another slot's edits, state or messages.
class tst_DBControls : public QObject
{
    Q_OBJECT
private:
    // Records what would otherwise be shown to the user. It is installed once for the run and
    // cleared in init(), so each test's assertions see only that test's own messages.
    RecordingMessageService m_messages;
    std::unique_ptr<DataSet> m_items;
    std::unique_ptr<DataSource> m_source;
    // Owns the test window and, through Qt parenting, the control placed in it and m_other.
    std::unique_ptr<QWidget> m_window;
    QLineEdit *m_other = nullptr; // where the focus goes when a control is left

    // A window with the control above a plain edit; the control has the focus.
    template<typename Control>
    Control *place(Control *control, const QString &field)
    {
        // Assigning a new window destroys the previous one together with its control.
        // enterWritesAndPendingTextIsWrittenBeforePost places twice, so its first edit is gone
        // once the price edit is placed.
        m_window = std::make_unique<QWidget>();
        auto *layout = new QVBoxLayout(m_window.get());
        layout->addWidget(control);
        m_other = new QLineEdit(m_window.get());
        layout->addWidget(m_other);
        // The data source is set before the field name; once bound, the control shows the current
        // record's value for that field.
        control->SetDataSource(m_source.get());
        control->SetDataField(field);
        // Focus only moves inside an active window, and the write-on-exit checks depend on it. A
        // window that never becomes active only produces a warning, not a failure here.
        m_window->show();
        m_window->activateWindow();
        if (!QTest::qWaitForWindowActive(m_window.get()))
            qWarning("window not active");
        // The focus is given last, so the control starts out in its editing form.
        // editFollowsTheRecord shows that a focused edit holds the edit text rather than the
        // display text.
        control->setFocus();
        // Delivers the focus-in event before the test starts typing.
        QCoreApplication::processEvents();
        return control;
    }
    void leave()
    {
        // Moving the focus to the plain edit is the "exit" on which controls write their pending
        // text. processEvents lets the focus-out handling run before the caller's assertions.
        m_other->setFocus();
        QCoreApplication::processEvents();
    }

private Q_SLOTS:
    void initTestCase()
    {
        // A CJK font for the whole application, so the Chinese text typed and measured in these
        // tests is drawn with a font that has its glyphs.
        QApplication::setFont(QFont(QStringLiteral("Noto Sans CJK SC"), 9));
        // Routes MessageService to the recorder for the run; cleanupTestCase uninstalls it with
        // nullptr.
        MessageService::install(&m_messages);
    }
    void cleanupTestCase() { MessageService::install(nullptr); }
    void init()
    {
        m_messages.clear();
        m_items = makeItems();
        // The source wraps the fresh dataset. The calculated case of
        // nothingIsTypedWhereNothingMayBeWritten replaces both m_items and m_source together.
        m_source = std::make_unique<DataSource>(m_items.get());
    }
    void cleanup()
    {
        // The window goes first, so its controls are destroyed while the source and dataset they
        // are bound to still exist.
        m_window.reset();
        m_source.reset();
        m_items.reset();
    }

    // Each row gives the field, the keys typed, the value expected in the field after leaving, and
    // the display text shown once the focus has gone.
    void editWritesOnExit_data()
    {
        QTest::addColumn<QString>("field");
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QVariant>("value");
        QTest::addColumn<QString>("shown");
        QTest::newRow("text") << "MC"
                              << "复印纸" << QVariant(QStringLiteral("复印纸")) << "复印纸";
        QTest::newRow("number with display format") << "DJ"
                                                    << "1234.5" << QVariant(1234.5) << "1,234.50";
        // Integer fields are expected to hold 64-bit values, so the row compares against 42LL.
        QTest::newRow("integer") << "SL"
                                 << "42" << QVariant(42LL) << "42";
        QTest::newRow("date") << "RQ"
                              << "2024-03-05" << QVariant(day(2024, 3, 5)) << "2024-03-05";
    }
    void editWritesOnExit()
    {
        QFETCH(QString, field);
        QFETCH(QString, typed);
        QFETCH(QVariant, value);
        QFETCH(QString, shown);
        DBEdit *edit = place(new DBEdit, field);
        const QVariant before = m_items->FieldByName(field)->Value();
        // Selecting everything makes the typed text replace the current value instead of being
        // inserted into it.
        edit->selectAll();
        typeText(edit, typed);

        // typing puts the record into edit state, the field waits for the exit
        QCOMPARE(m_items->State(), DataSetState::Edit);
        // While the control still has the focus, the field keeps its old value even though the
        // dataset is already in Edit.
        QCOMPARE(m_items->FieldByName(field)->Value(), before);
        QVERIFY(edit->Modified());

        leave();
        // Leaving writes the parsed value, switches the text to the display format and clears
        // Modified.
        QCOMPARE(m_items->FieldByName(field)->Value(), value);
        QCOMPARE(edit->text(), shown);
        QVERIFY(!edit->Modified());
        QVERIFY(m_messages.messages.isEmpty());
    }

    void enterWritesAndPendingTextIsWrittenBeforePost()
    {
        DBEdit *edit = place(new DBEdit, QStringLiteral("MC"));
        edit->selectAll();
        typeText(edit, QStringLiteral("A4纸"));
        // Return writes the text to the field at once while the focus stays in the edit.
        QTest::keyClick(edit, Qt::Key_Return);
        QCOMPARE(m_items->FieldByName(QStringLiteral("MC"))->AsString(), QStringLiteral("A4纸"));
        QVERIFY(edit->hasFocus());

        // still typing when the window saves: the post collects the text first
        typeText(edit, QStringLiteral("张"));
        // Post is called with unwritten text still in the focused edit. The expected "A4纸张" is the
        // earlier text plus the extra character, so Post must take the control's text before
        // saving.
        m_items->Post();
        QCOMPARE(m_items->FieldByName(QStringLiteral("MC"))->AsString(), QStringLiteral("A4纸张"));

        // text the field refuses stops the post, and the user is told
        DBEdit *price = place(new DBEdit, QStringLiteral("DJ"));
        m_items->Edit();
        price->selectAll();
        typeText(price, QStringLiteral("12x"));
        // The unparsable "12x" makes Post throw AbortError and leaves the record in Edit; Cancel
        // then drops the change.
        QVERIFY_THROWS_EXCEPTION(AbortError, m_items->Post());
        QVERIFY(m_items->State() == DataSetState::Edit);
        m_items->Cancel();
    }

    // Each row gives the exact message expected: it names the field's display label and quotes the
    // refused text.
    void invalidInputIsRefused_data()
    {
        QTest::addColumn<QString>("field");
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("message");
        QTest::newRow("letters in a number") << "DJ"
                                             << "12x"
                                             << "“单价”的内容必须是数字，“12x”不是有效的数字";
        QTest::newRow("fraction in an integer") << "SL"
                                                << "1.5"
                                                << "“数量”的内容必须是整数，“1.5”不是有效的整数";
        QTest::newRow("no such day") << "RQ"
                                     << "2024-02-30"
                                     << "“日期”的内容必须是日期，“2024-02-30”不是有效的日期";
    }
    void invalidInputIsRefused()
    {
        QFETCH(QString, field);
        QFETCH(QString, typed);
        QFETCH(QString, message);
        DBEdit *edit = place(new DBEdit, field);
        const QVariant before = m_items->FieldByName(field)->Value();
        edit->selectAll();
        typeText(edit, typed);
        // Leaving with refused text gives one error message, leaves the field unchanged, keeps the
        // focus in the edit and keeps the typed text so it can be corrected.
        leave();

        QCOMPARE(m_messages.texts(), QStringList(message));
        QCOMPARE(m_messages.messages.first().icon, MessageService::Icon::Error);
        QCOMPARE(m_items->FieldByName(field)->Value(), before);
        QVERIFY(edit->hasFocus());
        QCOMPARE(edit->text(), typed);

        // Enter refuses it the same way; Esc gives the field's text back
        QTest::keyClick(edit, Qt::Key_Return);
        QCOMPARE(m_messages.messages.size(), 2);
        QTest::keyClick(edit, Qt::Key_Escape);
        QVERIFY(!edit->Modified());
        QCOMPARE(edit->text(), m_items->FieldByName(field)->Text());
        leave();
        QCOMPARE(m_messages.messages.size(), 2);
        QCOMPARE(m_items->FieldByName(field)->Value(), before);
    }

    // Five conditions under which typing must change neither the control nor the record: a
    // read-only field, a read-only control, a source without AutoEdit, a calculated field, and a
    // disabled source.
    void nothingIsTypedWhereNothingMayBeWritten_data()
    {
        QTest::addColumn<QString>("reason");
        QTest::newRow("read-only field") << "field";
        QTest::newRow("read-only control") << "control";
        QTest::newRow("no AutoEdit") << "autoedit";
        QTest::newRow("calculated field") << "calculated";
        QTest::newRow("disabled source") << "source";
    }
    void nothingIsTypedWhereNothingMayBeWritten()
    {
        QFETCH(QString, reason);
        QString field = QStringLiteral("MC");
        // The calculated case builds its own dataset. OnCalcFields copies MC into cMC, and the
        // control is bound to cMC, so it shows the name but must not accept keys.
        if (reason == QLatin1String("calculated")) {
            m_items = std::make_unique<DataSet>();
            m_items->addField(QStringLiteral("MC"), FieldDataType::String, 20);
            m_items->addField(QStringLiteral("cMC"),
                              FieldDataType::String,
                              20,
                              FieldKind::Calculated);
            m_items->Events().OnCalcFields = [](DataSet &d) {
                d.FieldByName(QStringLiteral("cMC"))
                    ->SetValue(d.FieldByName(QStringLiteral("MC"))->Value());
            };
            m_items->CreateDataSet();
            m_items->AppendRecord({QStringLiteral("打印纸")});
            m_source = std::make_unique<DataSource>(m_items.get());
            field = QStringLiteral("cMC");
        }
        if (reason == QLatin1String("field"))
            m_items->FieldByName(field)->SetReadOnly(true);
        if (reason == QLatin1String("autoedit"))
            m_source->SetAutoEdit(false);
        if (reason == QLatin1String("source"))
            m_source->SetEnabled(false);
        auto *edit = new DBEdit;
        if (reason == QLatin1String("control"))
            edit->SetReadOnly(true);
        // The restriction is applied before binding, so the control is bound under it from the
        // start.
        place(edit, field);
        const QString before = edit->text();
        typeText(edit, QStringLiteral("xyz"));
        leave();
        // With the source disabled the control shows no text; in every other case it shows the
        // record's name. In all five cases the record stays in Browse and no message is raised.
        QCOMPARE(edit->text(),
                 reason == QLatin1String("source") ? QString() : QStringLiteral("打印纸"));
        QCOMPARE(edit->text(), before);
        QCOMPARE(m_items->State(), DataSetState::Browse);
        QVERIFY(m_messages.messages.isEmpty());
    }

    void editFollowsTheRecord()
    {
        // The edit format controls the focused text and the display format the unfocused one: 25.5
        // is edited as "25.5" and shown as "25.50".
        m_items->FieldByName(QStringLiteral("DJ"))->SetEditFormat(QStringLiteral("0.####"));
        DBEdit *edit = place(new DBEdit, QStringLiteral("DJ"));
        QCOMPARE(edit->text(), QStringLiteral("25.5")); // focused: the text to edit
        leave();
        QCOMPARE(edit->text(), QStringLiteral("25.50")); // left: the display text
        // Appending moves the current record to the new one, and the edit follows it without any
        // focus change; fields left out of the list stay null.
        m_items->AppendRecord({2, QStringLiteral("墨盒"), 1999.0});
        QCOMPARE(edit->text(), QStringLiteral("1,999.00"));
        m_items->First();
        QCOMPARE(edit->text(), QStringLiteral("25.50"));
        // Closing the dataset empties the control and makes it read-only.
        m_items->Close();
        QCOMPARE(edit->text(), QString());
        QVERIFY(edit->isReadOnly());
    }

    // Each row lists the keys typed into a DBNumberEdit, the text that remains after filtering,
    // and the value written on leaving.
    void numberEditFiltersKeys_data()
    {
        QTest::addColumn<QString>("field");
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("result");
        QTest::addColumn<QVariant>("value");
        QTest::newRow("digits and a point") << "DJ"
                                            << "12.50"
                                            << "12.50" << QVariant(12.5);
        QTest::newRow("letters swallowed") << "DJ"
                                           << "1a2b"
                                           << "12" << QVariant(12.0);
        // Trace: "1" is kept, the first point is kept, the second point is swallowed, then "2" and
        // "3" are kept, giving "1.23".
        QTest::newRow("one point only") << "DJ"
                                        << "1.2.3"
                                        << "1.23" << QVariant(1.23);
        QTest::newRow("leading minus") << "DJ"
                                       << "-5"
                                       << "-5" << QVariant(-5.0);
        // A minus is only taken as the first character: "5-3" becomes "53", and in "--7" only the
        // first minus survives.
        QTest::newRow("minus inside swallowed") << "DJ"
                                                << "5-3"
                                                << "53" << QVariant(53.0);
        QTest::newRow("second minus swallowed") << "DJ"
                                                << "--7"
                                                << "-7" << QVariant(-7.0);
        // An integer field takes no point, so "3.5" becomes "35"; in the next row the blank, the
        // plus and the comma are all swallowed, leaving "8".
        QTest::newRow("no point in an integer") << "SL"
                                                << "3.5"
                                                << "35" << QVariant(35LL);
        QTest::newRow("blanks and signs") << "SL"
                                          << " +8,"
                                          << "8" << QVariant(8LL);
    }
    void numberEditFiltersKeys()
    {
        QFETCH(QString, field);
        QFETCH(QString, typed);
        QFETCH(QString, result);
        QFETCH(QVariant, value);
        DBNumberEdit *edit = place(new DBNumberEdit, field);
        edit->selectAll();
        typeText(edit, typed);
        QCOMPARE(edit->text(), result);
        leave();
        QCOMPARE(m_items->FieldByName(field)->Value(), value);
        QVERIFY(m_messages.messages.isEmpty());
    }

    void numberEditRefusesPastedText()
    {
        DBNumberEdit *edit = place(new DBNumberEdit, QStringLiteral("DJ"));
        // A paste is judged as a whole: "12ab" is refused outright rather than filtered down to
        // "12", while "-1,234.5" is taken with its group separator and written as -1234.5.
        QApplication::clipboard()->setText(QStringLiteral("12ab"));
        // The test is skipped where the clipboard does not return what was just set.
        if (QApplication::clipboard()->text() != QLatin1String("12ab"))
            QSKIP("no clipboard on this platform");
        const QString before = edit->text();
        edit->selectAll();
        edit->paste();
        QCOMPARE(edit->text(), before);
        QApplication::clipboard()->setText(QStringLiteral("-1,234.5"));
        edit->selectAll();
        edit->paste();
        QCOMPARE(edit->text(), QStringLiteral("-1,234.5"));
        leave();
        QCOMPARE(m_items->FieldByName(QStringLiteral("DJ"))->AsFloat(), -1234.5);
    }

    void buttonEditTakesNoKeys()
    {
        // A DBButtonEdit ignores typed keys and stays in Browse. Triggering the button action and
        // pressing F4 each emit buttonClicked once, which gives the count of 2.
        DBButtonEdit *edit = place(new DBButtonEdit, QStringLiteral("MC"));
        QSignalSpy clicked(edit, &DBButtonEdit::buttonClicked);
        typeText(edit, QStringLiteral("abc"));
        QCOMPARE(edit->text(), QStringLiteral("打印纸"));
        QCOMPARE(m_items->State(), DataSetState::Browse);
        edit->ButtonAction()->trigger();
        QTest::keyClick(edit, Qt::Key_F4);
        QCOMPARE(clicked.count(), 2);
        // the dialog behind the button writes through the field; the box shows it
        m_items->Edit();
        m_items->FieldByName(QStringLiteral("MC"))->SetAsString(QStringLiteral("硒鼓"));
        QCOMPARE(edit->text(), QStringLiteral("硒鼓"));
    }

    // Key 99 matches no warehouse; like a null key, it is expected to show empty text.
    void lookupComboShowsTheName_data()
    {
        QTest::addColumn<QVariant>("key");
        QTest::addColumn<QString>("shown");
        QTest::newRow("first") << QVariant(1) << "主仓库";
        QTest::newRow("last") << QVariant(3) << "退货仓";
        QTest::newRow("names no row") << QVariant(99) << "";
        QTest::newRow("null") << QVariant() << "";
    }
    void lookupComboShowsTheName()
    {
        QFETCH(QVariant, key);
        QFETCH(QString, shown);
        auto stores = makeWarehouses();
        auto *combo = new DBLookupCombo;
        combo->SetListDataSet(stores.get());
        // the columns put BH first: the box still shows MC
        combo->SetDropDownColumns({{QStringLiteral("BH"), QStringLiteral("编号"), 6},
                                   {QStringLiteral("MC"), QStringLiteral("名称"), 12}});
        place(combo, QStringLiteral("CKID"));
        m_items->Edit();
        // Setting the key changes DisplayText immediately. RefreshList then loads all three rows
        // and must not change what is shown.
        m_items->FieldByName(QStringLiteral("CKID"))->SetValue(key);
        QCOMPARE(combo->DisplayText(), shown);
        combo->RefreshList();
        QCOMPARE(combo->ListRowCount(), 3);
        QCOMPARE(combo->DisplayText(), shown);
        QCOMPARE(stores->RecNo(), 1); // reading the list put its cursor back
    }

    // A lookup box is as wide as its longest name before its list was ever
    // dropped down, also in a layout squeezed to its minimum.
    void lookupComboFitsItsLongestName()
    {
        // methods is declared before window, so the window and its combo are destroyed first and
        // the combo is never left pointing at a destroyed list.
        DataSet methods;
        methods.addField(QStringLiteral("ID"), FieldDataType::Integer);
        methods.addField(QStringLiteral("MC"), FieldDataType::String, 20);
        methods.CreateDataSet();
        methods.AppendRecord({1, QStringLiteral("移动加权平均")});
        methods.AppendRecord({2, QStringLiteral("先进先出")});
        methods.First();
        QWidget window;
        auto *row = new QHBoxLayout(&window);
        row->addWidget(new QLabel(QStringLiteral("成本核算")));
        auto *combo = new DBLookupCombo;
        combo->SetListDataSet(&methods);
        row->addWidget(combo);
        row->addWidget(new QLineEdit);
        // Resizing to 10×10 squeezes the row to its minimum widths; the combo's minimum must still
        // fit the longest name.
        window.resize(10, 10);
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        // The needed width is measured with the combo's own font.
        const int needed = combo->fontMetrics().horizontalAdvance(QStringLiteral("移动加权平均"));
        QVERIFY2(combo->lineEdit()->width() >= needed,
                 qPrintable(QStringLiteral("%1 < %2").arg(combo->lineEdit()->width()).arg(needed)));
        QCOMPARE(combo->ListRowCount(), 0); // the list itself was not read for it
    }

    void lookupComboWritesTheKey()
    {
        auto stores = makeWarehouses();
        auto *combo = new DBLookupCombo;
        combo->SetListDataSet(stores.get());
        place(combo, QStringLiteral("CKID"));
        // CKID is 1, so the box shows the first warehouse's name.
        QCOMPARE(combo->DisplayText(), QStringLiteral("主仓库"));
        // Down moves to the next list row and writes its key at once: CKID goes from 1 to 2 and
        // the record enters Edit.
        QTest::keyClick(combo, Qt::Key_Down);
        QCOMPARE(m_items->State(), DataSetState::Edit);
        QCOMPARE(m_items->FieldByName(QStringLiteral("CKID"))->Value(), QVariant(2LL));
        QCOMPARE(combo->DisplayText(), QStringLiteral("门店仓"));
        // SelectKey returns true for a key that exists in the list, writes it and updates the
        // shown name.
        QVERIFY(combo->SelectKey(3));
        QCOMPARE(m_items->FieldByName(QStringLiteral("CKID"))->Value(), QVariant(3LL));
        QCOMPARE(combo->DisplayText(), QStringLiteral("退货仓"));

        // a renamed warehouse shows under its new name
        stores->Locate(QStringLiteral("ID"), 3);
        stores->Edit();
        stores->FieldByName(QStringLiteral("MC"))->SetAsString(QStringLiteral("次品仓"));
        stores->Post();
        QCOMPARE(combo->DisplayText(), QStringLiteral("次品仓"));

        // Delete empties a field that is not required
        QTest::keyClick(combo, Qt::Key_Delete);
        QVERIFY(m_items->FieldByName(QStringLiteral("CKID"))->IsNull());
        QCOMPARE(combo->DisplayText(), QString());
        // Once CKID is refilled and made required, Delete leaves the value 1 in place.
        m_items->FieldByName(QStringLiteral("CKID"))->SetValue(1);
        m_items->FieldByName(QStringLiteral("CKID"))->SetRequired(true);
        QTest::keyClick(combo, Qt::Key_Delete);
        QCOMPARE(m_items->FieldByName(QStringLiteral("CKID"))->Value(), QVariant(1LL));
    }

    void comboBoxWritesTheChosenText()
    {
        // The items exist before binding; DW holds "箱", so Text() shows that item.
        auto *combo = new DBComboBox;
        combo->addItems({QStringLiteral("个"), QStringLiteral("箱"), QStringLiteral("件")});
        QSignalSpy dropDown(combo, &DBComboBox::dropDown);
        place(combo, QStringLiteral("DW"));
        QCOMPARE(combo->Text(), QStringLiteral("箱"));
        // Down moves from "箱" to the next item "件" and writes it at once, unlike typed text, which
        // waits for the exit.
        QTest::keyClick(combo, Qt::Key_Down);
        QCOMPARE(m_items->FieldByName(QStringLiteral("DW"))->AsString(), QStringLiteral("件"));
        QVERIFY(dropDown.count() >= 1); // its owner could fill the list first

        // typed text is written on exit
        combo->lineEdit()->selectAll();
        typeText(combo, QStringLiteral("套"));
        QCOMPARE(m_items->FieldByName(QStringLiteral("DW"))->AsString(), QStringLiteral("件"));
        leave();
        QCOMPARE(m_items->FieldByName(QStringLiteral("DW"))->AsString(), QStringLiteral("套"));
        QCOMPARE(combo->Text(), QStringLiteral("套")); // shown although not among the items

        // a list-only box takes no typing
        combo->SetStyle(DBComboBox::Style::DropDownList);
        // The focus is given back because the previous leave() moved it away; in DropDownList
        // style the typed "盒" is not written.
        combo->setFocus();
        typeText(combo, QStringLiteral("盒"));
        leave();
        QCOMPARE(m_items->FieldByName(QStringLiteral("DW"))->AsString(), QStringLiteral("套"));
    }

    // Truth is written per field type: true/false for a Boolean field, -1/0 for a SmallInt field.
    void checkBoxWritesTruth_data()
    {
        QTest::addColumn<QString>("field");
        QTest::addColumn<QVariant>("checked");
        QTest::addColumn<QVariant>("unchecked");
        QTest::newRow("boolean") << "ZT" << QVariant(true) << QVariant(false);
        QTest::newRow("small integer") << "FLAG" << QVariant(-1LL) << QVariant(0LL);
    }
    void checkBoxWritesTruth()
    {
        QFETCH(QString, field);
        QFETCH(QVariant, checked);
        QFETCH(QVariant, unchecked);
        DBCheckBox *box = place(new DBCheckBox(QStringLiteral("停用")), field);
        // Clicks land near the left edge at half height, which is where the test expects the check
        // indicator rather than the label.
        const QPoint indicator(6, box->height() / 2);
        QVERIFY(!box->isChecked());
        QTest::mouseClick(box, Qt::LeftButton, {}, indicator);
        QCOMPARE(m_items->State(), DataSetState::Edit);
        QCOMPARE(m_items->FieldByName(field)->Value(), checked);
        QVERIFY(box->isChecked());
        QTest::mouseClick(box, Qt::LeftButton, {}, indicator);
        QCOMPARE(m_items->FieldByName(field)->Value(), unchecked);
        // Setting the field directly updates the box's check state.
        m_items->FieldByName(field)->SetValue(checked);
        QVERIFY(box->isChecked());

        // read-only: a click changes nothing
        m_items->Post();
        m_items->FieldByName(field)->SetReadOnly(true);
        QTest::mouseClick(box, Qt::LeftButton, {}, indicator);
        QVERIFY(box->isChecked());
        QCOMPARE(m_items->State(), DataSetState::Browse);
    }

    void dateEditWritesTheDay_data()
    {
        QTest::addColumn<QString>("field");
        QTest::addColumn<QVariant>("value");
        // A Date field receives the day as a QDateTime; a String field receives the same day as
        // ISO text.
        QTest::newRow("date field") << "RQ" << QVariant(day(2024, 3, 5));
        QTest::newRow("text field") << "RZRQ" << QVariant(QStringLiteral("2024-03-05"));
    }
    void dateEditWritesTheDay()
    {
        QFETCH(QString, field);
        QFETCH(QVariant, value);
        DBDateEdit *edit = place(new DBDateEdit, field);
        // SetDate alone puts the record into Edit; the value itself is written on leaving.
        edit->SetDate(QDate(2024, 3, 5));
        QCOMPARE(m_items->State(), DataSetState::Edit);
        leave();
        QCOMPARE(m_items->FieldByName(field)->Value(), value);
        QCOMPARE(edit->text(), QStringLiteral("2024-03-05"));

        // Delete empties the box and the field
        edit->setFocus();
        // Delete clears the date; after leaving, the field is null. The text is trimmed, so only
        // blanks may remain in the box.
        QTest::keyClick(edit, Qt::Key_Delete);
        QVERIFY(!edit->Date().isValid());
        leave();
        QVERIFY(m_items->FieldByName(field)->IsNull());
        QCOMPARE(edit->text().trimmed(), QString());
    }

    void dateEditTakesOnlyRealDates_data()
    {
        QTest::addColumn<QString>("field");
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QVariant>("value"); // invalid: refused, the field keeps its own
        QTest::addColumn<QString>("shown");
        QTest::newRow("month 13, day 45") << "RQ"
                                          << "2099-13-45" << QVariant() << "2099-13-45";
        QTest::newRow("30 February") << "RQ"
                                     << "2024-02-30" << QVariant() << "2024-02-30";
        QTest::newRow("no day") << "RQ"
                                << "2024-5" << QVariant() << "2024-5";
        QTest::newRow("text field, month 13") << "RZRQ"
                                              << "2099-13-45" << QVariant() << "2099-13-45";
        // Short forms and slashes are accepted and redisplayed in ISO form, e.g. "2024-2-3"
        // becomes "2024-02-03".
        QTest::newRow("short form") << "RQ"
                                    << "2024-2-3" << QVariant(day(2024, 2, 3)) << "2024-02-03";
        QTest::newRow("slashes") << "RQ"
                                 << "2024/12/31" << QVariant(day(2024, 12, 31)) << "2024-12-31";
        QTest::newRow("text field")
            << "RZRQ"
            << "2024-12-31" << QVariant(QStringLiteral("2024-12-31")) << "2024-12-31";
    }
    void dateEditTakesOnlyRealDates()
    {
        QFETCH(QString, field);
        QFETCH(QString, typed);
        QFETCH(QVariant, value);
        QFETCH(QString, shown);
        Field *target = m_items->FieldByName(field);
        // A label set here lets the test check that the refusal message names the field.
        target->SetDisplayLabel(QStringLiteral("出生日期"));
        const QVariant before = target->Value();
        DBDateEdit *edit = place(new DBDateEdit, field);
        edit->selectAll();
        QTest::keyClicks(edit, typed);
        // The typed text arrives unchanged, so the box applies no input mask.
        QCOMPARE(edit->text(), typed);
        leave();
        QCOMPARE(edit->text(), shown);
        // A valid row writes its value and raises no message.
        if (value.isValid()) {
            QCOMPARE(target->Value(), value);
            QCOMPARE(m_messages.texts(), QStringList());
            return;
        }
        // Refused with a clear message; what was typed stays to be corrected.
        QCOMPARE(m_messages.texts().size(), 1);
        const QString message = m_messages.texts().first();
        QVERIFY2(message.contains(QStringLiteral("“%1”不是有效的日期").arg(typed)),
                 qPrintable(message));
        QVERIFY2(message.contains(QStringLiteral("出生日期")), qPrintable(message));
        QCOMPARE(target->Value(), before);
        QVERIFY(edit->hasFocus());

        // Enter refuses it too; a real date typed over it is taken.
        m_messages.clear();
        QTest::keyClick(edit, Qt::Key_Return);
        QCOMPARE(m_messages.texts().size(), 1);
        QCOMPARE(target->Value(), before);
        edit->selectAll();
        // The real date replaces the refused text. AsString then reads "2099-12-31" whether the
        // field is a date or a text field.
        QTest::keyClicks(edit, QStringLiteral("2099-12-31"));
        leave();
        QCOMPARE(edit->text(), QStringLiteral("2099-12-31"));
        QCOMPARE(target->AsString(), QStringLiteral("2099-12-31"));
    }

    void memoWritesOnExit()
    {
        DBMemo *memo = place(new DBMemo, QStringLiteral("BZ"));
        QCOMPARE(memo->toPlainText(), QStringLiteral("第一行"));
        memo->moveCursor(QTextCursor::End);
        // Return adds a line break in the memo; the field keeps its old text until the focus
        // leaves, then receives both lines joined by "\n".
        QTest::keyClick(memo, Qt::Key_Return);
        typeText(memo, QStringLiteral("第二行"));
        QCOMPARE(m_items->FieldByName(QStringLiteral("BZ"))->AsString(), QStringLiteral("第一行"));
        leave();
        QCOMPARE(m_items->FieldByName(QStringLiteral("BZ"))->AsString(),
                 QStringLiteral("第一行\n第二行"));
    }

    // Each row pairs a file name with what the file really holds. In these rows, a file is
    // accepted only when its contents are a picture of the kind its suffix names, and the suffix
    // is matched regardless of case.
    void imageLoadsPictureFiles_data()
    {
        QTest::addColumn<QString>("fileName");
        QTest::addColumn<QByteArray>("format"); // what the file really holds; empty: text
        QTest::addColumn<bool>("accepted");
        QTest::newRow("jpeg") << "a.jpg" << QByteArray("JPG") << true;
        QTest::newRow("jpeg, long suffix") << "a.JPEG" << QByteArray("JPG") << true;
        QTest::newRow("bitmap") << "a.bmp" << QByteArray("BMP") << true;
        QTest::newRow("text named jpg") << "a.jpg" << QByteArray() << false;
        QTest::newRow("png") << "a.png" << QByteArray("PNG") << true;
        QTest::newRow("text named png") << "a.png" << QByteArray() << false;
        QTest::newRow("jpeg named png") << "a.png" << QByteArray("JPG") << false;
        QTest::newRow("bitmap named jpg") << "a.jpg" << QByteArray("BMP") << false;
    }
    void imageLoadsPictureFiles()
    {
        QFETCH(QString, fileName);
        QFETCH(QByteArray, format);
        QFETCH(bool, accepted);
        QTemporaryDir dir;
        const QString path = dir.filePath(fileName);
        // An empty format writes plain text; otherwise a solid 40×30 picture is saved in the given
        // format.
        if (format.isEmpty()) {
            QFile file(path);
            QVERIFY(file.open(QIODevice::WriteOnly));
            file.write("not a picture");
        } else {
            QImage picture(40, 30, QImage::Format_RGB32);
            picture.fill(QColor(200, 30, 30));
            QVERIFY(picture.save(path, format.constData()));
        }
        auto *image = new DBImage;
        // EXT is the field meant to receive the loaded file's suffix.
        image->SetExtField(QStringLiteral("EXT"));
        place(image, QStringLiteral("PICT"));
        // LoadFromFile returns whether the file was taken. A refused file raises one message,
        // leaves PICT null and shows no picture.
        QCOMPARE(image->LoadFromFile(path), accepted);
        Field *pict = m_items->FieldByName(QStringLiteral("PICT"));
        if (!accepted) {
            QCOMPARE(m_messages.texts(), QStringList(QStringLiteral("不支持图片格式！")));
            QVERIFY(pict->IsNull());
            QVERIFY(!image->HasPicture());
            return;
        }
        QFile file(path);
        QVERIFY(file.open(QIODevice::ReadOnly));
        // The stored bytes are the file's bytes exactly. EXT receives fileName.mid(1) lowercased,
        // i.e. the suffix with its dot: "a.JPEG" gives ".jpeg".
        QCOMPARE(pict->Value().toByteArray(), file.readAll());
        QCOMPARE(m_items->FieldByName(QStringLiteral("EXT"))->AsString(), fileName.mid(1).toLower());
        QVERIFY(image->HasPicture());
        QCOMPARE(image->Image().size(), QSize(40, 30));

        // the picture goes with its record
        m_items->Post();
        m_items->AppendRecord({2, QStringLiteral("墨盒")});
        QVERIFY(!image->HasPicture());
        m_items->First();
        QVERIFY(image->HasPicture());
        // SaveToFile writes the stored bytes unchanged, whatever the target's suffix; the copy is
        // compared byte for byte with PICT.
        const QString copy = dir.filePath(QStringLiteral("temp.jpg"));
        QVERIFY(image->SaveToFile(copy));
        QFile saved(copy);
        QVERIFY(saved.open(QIODevice::ReadOnly));
        QCOMPARE(saved.readAll(), pict->Value().toByteArray());
    }
};

// Creates the QApplication, runs every private slot with its data rows, and the moc include
// supplies the Q_OBJECT code for this class.
QTEST_MAIN(tst_DBControls)
#include "tst_dbcontrols.moc"
