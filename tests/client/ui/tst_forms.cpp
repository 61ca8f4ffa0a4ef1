// The base forms: Enter moves the focus like Tab, except where a control
// needs Enter itself; and the hourglass cursor.
#include "client/ui/FrmRoot.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDialog>
#include <QLineEdit>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSignalSpy>
#include <QSpinBox>
#include <QTableWidget>
#include <QTest>
#include <QVBoxLayout>

#include <memory>

namespace {

// Controls in tab order; the push button is the dialog's default button.
template<class Form>
void fill(Form *form)
{
    auto *layout = new QVBoxLayout(form);
    auto add = [&](QWidget *w, const char *name) {
        w->setObjectName(QLatin1String(name));
        layout->addWidget(w);
    };
    add(new QLineEdit, "edit1");
    add(new QSpinBox, "spin");
    add(new QCheckBox(QStringLiteral("停用")), "check");
    auto *combo = new QComboBox;
    combo->addItems({QStringLiteral("现金"), QStringLiteral("支票")});
    add(combo, "combo");
    auto *editable = new QComboBox;
    editable->setEditable(true);
    add(editable, "editableCombo");
    add(new QPlainTextEdit, "memo");
    add(new QTableWidget(2, 2), "grid");
    auto *button = new QPushButton(QStringLiteral("确定"));
    add(button, "button");
    add(new QLineEdit, "edit2");
    auto *barcode = new QLineEdit;
    switchEnterAsTab(barcode, false);
    add(barcode, "barcode");
}

} // namespace

class TestForms : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void enterAsTab_data()
    {
        QTest::addColumn<QString>("kind");
        QTest::addColumn<QString>("start");
        QTest::addColumn<int>("modifiers");
        QTest::addColumn<bool>("switchedOn");
        QTest::addColumn<QString>("focus");
        QTest::addColumn<int>("clicks");
        // The start control's own returnPressed count, checked only for line edits; for any other
        // start control the count stays 0, as every such row expects.
        QTest::addColumn<int>("returns"); // returnPressed of the start control, when a line edit

        // Every row runs three times: on a TFrmRoot dialog, on a TFrmVxBase shown on its own, and
        // on a TFrmVxBase inside an MDI sub-window.
        for (const char *kind : {"dialog", "window", "mdi"}) {
            // An Enter that no control takes reaches a dialog's default button.
            const int fallThrough = qstrcmp(kind, "dialog") == 0 ? 1 : 0;
            // Prefixes the row name with the kind and fills the kind column, so each row below
            // gives only the other six columns.
            auto row = [&](const char *name) -> QTestData & {
                return QTest::addRow("%s: %s", kind, name) << QString(kind);
            };
            row("line edit to spin box") << "edit1" << 0 << true << "spin" << 0 << 0;
            row("spin box to check box") << "spin" << 0 << true << "check" << 0 << 0;
            row("check box to combo") << "check" << 0 << true << "combo" << 0 << 0;
            row("combo to editable combo") << "combo" << 0 << true << "editableCombo" << 0 << 0;
            row("editable combo to memo") << "editableCombo" << 0 << true << "memo" << 0 << 0;
            // Return with KeypadModifier acts like Return: focus goes from edit2 to barcode, the
            // next control in tab order.
            row("keypad Enter") << "edit2" << int(Qt::KeypadModifier) << true << "barcode" << 0
                                << 0;
            row("memo keeps Enter") << "memo" << 0 << true << "memo" << 0 << 0;
            // The grid keeps focus, but only in a dialog does the Enter reach the default button,
            // giving one click there and none elsewhere.
            row("grid keeps Enter") << "grid" << 0 << true << "grid" << fallThrough << 0;
            // Starting on the default button itself: Enter clicks it once in all three kinds, and
            // focus stays on it.
            row("button is clicked") << "button" << 0 << true << "button" << 1 << 0;
            // barcode was switched off in fill, so Enter stays a plain Enter: focus stays,
            // returnPressed fires once, and a dialog's default button is clicked.
            row("control switched off") << "barcode" << 0 << true << "barcode" << fallThrough << 1;
            // With Ctrl held, focus does not move and returnPressed fires, yet no click is
            // expected, even in a dialog.
            row("Ctrl+Enter left to the form")
                << "edit1" << int(Qt::ControlModifier) << true << "edit1" << 0 << 1;
            row("form switched off") << "edit2" << 0 << false << "edit2" << fallThrough << 1;
        }
    }
    void enterAsTab()
    {
        QFETCH(QString, kind);
        QFETCH(QString, start);
        QFETCH(int, modifiers);
        QFETCH(bool, switchedOn);
        QFETCH(QString, focus);
        QFETCH(int, clicks);
        QFETCH(int, returns);

        // Owns the top-level widget, so each row's widgets are deleted at its end; for mdi,
        // deleting the area also deletes the sub-window and the form inside it.
        std::unique_ptr<QWidget> window;
        QWidget *form = nullptr;
        TFrmRoot *dialog = nullptr;
        if (kind == "dialog") {
            dialog = new TFrmRoot;
            fill(dialog);
            // The default button exists only in the dialog kind, which is where the fall-through
            // clicks come from.
            dialog->findChild<QPushButton *>(QStringLiteral("button"))->setDefault(true);
            dialog->setEnterAsTab(switchedOn);
            QCOMPARE(dialog->enterAsTab(), switchedOn);
            form = dialog;
            window.reset(dialog);
        } else {
            auto *base = new TFrmVxBase;
            fill(base);
            base->setEnterAsTab(switchedOn);
            QCOMPARE(base->enterAsTab(), switchedOn);
            form = base;
            if (kind == "mdi") {
                auto *area = new QMdiArea;
                // The area wraps the form in a QMdiSubWindow, which must be shown as well as the
                // area.
                area->addSubWindow(base)->show();
                window.reset(area);
            } else {
                window.reset(base);
            }
        }
        window->resize(320, 600);
        window->show();
        // Focus only lands in an active window, so activation is awaited before setFocus and is
        // checked by the comparison of focusWidget.
        QApplication::setActiveWindow(window.get());
        QVERIFY(QTest::qWaitForWindowActive(window.get()));

        auto *control = form->findChild<QWidget *>(start);
        QVERIFY(control);
        control->setFocus();
        QCOMPARE(QApplication::focusWidget(), control);
        QSignalSpy clicked(form->findChild<QPushButton *>(QStringLiteral("button")),
                           &QPushButton::clicked);
        int returned = 0;
        if (auto *edit = qobject_cast<QLineEdit *>(control))
            connect(edit, &QLineEdit::returnPressed, [&returned] { ++returned; });

        // keyClick sends the press and the release straight to the start control, whether or not
        // it has focus.
        QTest::keyClick(control, Qt::Key_Return, Qt::KeyboardModifiers(modifiers));
        QVERIFY(QApplication::focusWidget());
        QCOMPARE(QApplication::focusWidget()->objectName(), focus);
        QCOMPARE(clicked.count(), clicks);
        QCOMPARE(returned, returns);
        if (dialog)
            QVERIFY(dialog->isVisible()); // Enter in a control never closes the dialog
        // The memo started empty, so keeping Enter means its text is now exactly one line break.
        if (start == "memo")
            QCOMPARE(form->findChild<QPlainTextEdit *>(QStringLiteral("memo"))->toPlainText(),
                     QStringLiteral("\n"));
    }

    // A window over the form (a message box, a plain dialog) keeps Qt's own
    // Enter: its default button.
    void windowAboveKeepsItsEnter()
    {
        TFrmVxBase form;
        fill(&form);
        form.show();
        QDialog above(&form);
        auto *layout = new QVBoxLayout(&above);
        auto *edit = new QLineEdit(&above);
        auto *ok = new QPushButton(QStringLiteral("确定"), &above);
        ok->setDefault(true);
        layout->addWidget(edit);
        layout->addWidget(ok);
        connect(ok, &QPushButton::clicked, &above, &QDialog::accept);
        above.show();
        QApplication::setActiveWindow(&above);
        QVERIFY(QTest::qWaitForWindowActive(&above));
        edit->setFocus();
        QTest::keyClick(edit, Qt::Key_Return);
        // Accepted through its own default button: Enter-as-Tab on the form beneath did not take
        // the Enter from this dialog.
        QCOMPARE(above.result(), int(QDialog::Accepted));
        QVERIFY(!above.isVisible());
    }

    void waitCursor()
    {
        // Precondition: no override cursor is set, so the final check can show that every
        // hourglass was removed.
        QVERIFY(!QGuiApplication::overrideCursor());
        {
            WaitCursor outer;
            QCOMPARE(QGuiApplication::overrideCursor()->shape(), Qt::WaitCursor);
            {
                WaitCursor inner;
                // Only the first restore undoes inner's hourglass. The second, and the destructor
                // after it, must not remove outer's as well.
                inner.restore();
                inner.restore(); // once only: the outer hourglass stays
                QVERIFY(QGuiApplication::overrideCursor());
                QCOMPARE(QGuiApplication::overrideCursor()->shape(), Qt::WaitCursor);
            }
            QCOMPARE(QGuiApplication::overrideCursor()->shape(), Qt::WaitCursor);
        }
        QVERIFY(!QGuiApplication::overrideCursor());
    }
};

QTEST_MAIN(TestForms)
#include "tst_forms.moc"
