// The item condition dialog "选择货品": the condition text its rows give
// (operators, 包含, quotes doubled, "%" and long values, 逻辑), refusals of
// what the dialog does not offer, and the one dialog of the run keeping its
// rows from one call to the next.
#include "client/data/DataSet.h"
#include "client/data/Field.h"
#include "client/data/MessageService.h"
#include "client/masterdata/ItemCondition.h"
#include "client/ui/DBGridEh.h"
#include "client/ui/ModalService.h"

#include <QPushButton>
#include <QTest>

using Rows = QVector<ItemConditionRow>;
// Registers the row vector with Qt's meta-type system so QTest::addColumn<Rows> and QFETCH can
// carry it as a data column.
Q_DECLARE_METATYPE(Rows)

namespace {

// The three rows as the dialog has them, with values and operators given.
Rows rows(const QString &bh, const QString &pm, const QString &zjm)
{
    // Each row starts with 逻辑 或 and 比较关系 包含. A row with an empty value is left out of the text, as
    // the "name contains" and "no values" cases expect, so a test fills only the columns it needs.
    return {{QStringLiteral("或"), QStringLiteral("BH"), QStringLiteral("包含"), bh},
            {QStringLiteral("或"), QStringLiteral("PM"), QStringLiteral("包含"), pm},
            {QStringLiteral("或"), QStringLiteral("ZJM"), QStringLiteral("包含"), zjm}};
}

// Takes the rows by value and returns the changed copy, so calls nest, as in with(with(r, 0, ...),
// 1, ...), without touching the caller's vector; row must index one of the three rows.
Rows with(Rows r, int row, const QString &flag, const QString &op)
{
    r[row].flag = flag;
    r[row].op = op;
    return r;
}

} // namespace

class tst_ItemCondition : public QObject
{
    Q_OBJECT
private:
    // Collects each message shown instead of displaying it; cleared after every test, so
    // typedOperatorRefused can count exactly one.
    RecordingMessageService m_messages;

    // Edits the dialog's own table as a user would in the grid: finds the row whose BH holds the
    // column name, then writes the comparison into BJGX and the value into SZ.
    void setRow(TdlgFilter_New *dialog,
                const QString &column,
                const QString &op,
                const QString &value)
    {
        DataSet *table = dialog->Table;
        // Locate makes the matching row current, and Edit and Post then act on that record, so the
        // order Locate, Edit, set, Post is needed.
        QVERIFY(table->Locate(QStringLiteral("BH"), column));
        table->Edit();
        table->FieldByName(QStringLiteral("BJGX"))->SetAsString(op);
        table->FieldByName(QStringLiteral("SZ"))->SetAsString(value);
        table->Post();
    }

private Q_SLOTS:
    void initTestCase()
    {
        MessageService::install(&m_messages);
        ModalService::setScripted(true);
    }
    // Runs after every test function, so no recorded message or queued script carries into the
    // next one.
    void cleanup()
    {
        m_messages.clear();
        ModalService::reset();
    }

    // The expected texts show the rules: 包含 gives like '%value%', any other operator stands
    // between H.column and the quoted value, and each written row's 逻辑 (或 as or, 与 as and) joins
    // it to the one before. The first written row's 逻辑 joins nothing, so "first 逻辑 unused" drops
    // row 1's 与 and keeps row 2's 或.
    void text_data()
    {
        QTest::addColumn<Rows>("input");
        QTest::addColumn<QString>("text");
        const QString long200(200, QLatin1Char('x'));
        QTest::newRow("name contains") << rows({}, "abc", {}) << "(H.PM like '%abc%')";
        QTest::newRow("code and name")
            << with(with(rows("01", "abc", {}), 0, "或", "="), 1, "与", "包含")
            << "(H.BH='01') and (H.PM like '%abc%')";
        QTest::newRow("code or name")
            << with(rows("01", "abc", {}), 0, "或", "=") << "(H.BH='01') or (H.PM like '%abc%')";
        QTest::newRow("first 逻辑 unused")
            << with(rows({}, "a", "B"), 1, "与", "<>") << "(H.PM<>'a') or (H.ZJM like '%B%')";
        // 3'5 becomes '3''5': the quote is doubled so the value stays one quoted literal.
        QTest::newRow("quote doubled")
            << with(rows("3'5", {}, {}), 0, "或", "=") << "(H.BH='3''5')";
        // In a like the quote is doubled first and the value then wrapped in %, so the whole typed
        // text stays inside one literal.
        QTest::newRow("quote in like")
            << rows({}, "a'; drop table HP --", {}) << "(H.PM like '%a''; drop table HP --%')";
        // A % in the value is kept as typed: 50% gives '%50%%'.
        QTest::newRow("percent") << rows({}, "50%", {}) << "(H.PM like '%50%%')";
        // All 200 characters must come through whole, with >= taken from row 2.
        QTest::newRow("200 characters")
            << with(rows({}, {}, long200), 2, "与", ">=") << "(H.ZJM>='" + long200 + "')";
        QTest::newRow("operators") << with(with(rows("1", "2", "3"), 0, "或", ">"), 2, "与", "<=")
                                   << "(H.BH>'1') or (H.PM like '%2%') and (H.ZJM<='3')";
        // No value in any row gives an empty text, not a refusal; has_value must still hold.
        QTest::newRow("no values") << rows({}, {}, {}) << "";
    }
    void text()
    {
        QFETCH(Rows, input);
        QFETCH(QString, text);
        // ItemConditionText returns no value when it refuses; every case here must give one.
        const std::optional<QString> got = ItemConditionText(input);
        QVERIFY(got.has_value());
        QCOMPARE(*got, text);
    }

    // Whatever goes into the text as it stands must be one the dialog offers.
    void refused_data()
    {
        QTest::addColumn<Rows>("input");
        // The operator is neither one the dialog offers nor like typed as is; 包含 is the only way
        // to a like.
        QTest::newRow("typed operator") << with(rows("1", {}, {}), 0, "或", "= '1' or 1=1 --");
        QTest::newRow("like typed") << with(rows("1", {}, {}), 0, "或", "like");
        QTest::newRow("unknown 逻辑") << with(rows("1", "2", {}), 1, "and 1=1 or", "=");
        // Two conditions side by side would make no statement at all.
        QTest::newRow("empty 逻辑 after the first") << with(rows("1", "2", {}), 1, "", "=");
        // Only the column is changed; value 1 and 包含 are as rows() gives, so the refusal can come
        // only from the column name.
        Rows column = rows("1", {}, {});
        column[0].column = QStringLiteral("BH=BH or H.BH");
        QTest::newRow("column") << column;
    }
    void refused()
    {
        QFETCH(Rows, input);
        QVERIFY(!ItemConditionText(input).has_value());
    }

    // An empty 逻辑 is accepted on the first written row because it joins nothing; value_or turns a
    // refusal into a text that cannot match, so QCOMPARE shows it.
    void emptyFirstLinkIsFine()
    {
        const std::optional<QString> got = ItemConditionText(with(rows("1", {}, {}), 0, "", "="));
        QCOMPARE(got.value_or(QStringLiteral("<refused>")), QStringLiteral("(H.BH='1')"));
    }

    void dialogRows()
    {
        TdlgFilter_New dialog;
        QCOMPARE(dialog.windowTitle(), QStringLiteral("选择货品"));
        // A new dialog starts with the same three rows that rows() builds, with empty values,
        // which is what the text tests start from.
        QCOMPARE(dialog.Rows().size(), 3);
        const Rows start = dialog.Rows();
        QCOMPARE(start.at(0).column, QStringLiteral("BH"));
        QCOMPARE(start.at(1).column, QStringLiteral("PM"));
        QCOMPARE(start.at(2).column, QStringLiteral("ZJM"));
        for (const ItemConditionRow &row : start) {
            QCOMPARE(row.flag, QStringLiteral("或"));
            QCOMPARE(row.op, QStringLiteral("包含"));
            QVERIFY(row.value.isEmpty());
        }
        QStringList titles;
        for (int i = 0; i < dialog.dgTable->ColumnCount(); ++i)
            titles << dialog.dgTable->Column(i)->Title();
        QCOMPARE(titles,
                 (QStringList{QStringLiteral("逻辑"),
                              QStringLiteral("名称"),
                              QStringLiteral("比较关系"),
                              QStringLiteral("数值")}));
        // MC is read-only in the grid, so the user edits only the other columns.
        QVERIFY(dialog.dgTable->ColumnByFieldName(QStringLiteral("MC"))->ReadOnly());
    }

    // One dialog for the run: what was typed is there at the next call; 取消
    // returns false, 确定 with no value true and an empty text.
    void oneDialogKeepsItsRows()
    {
        // Instance returns the same object on each call, which is what lets rows typed in one
        // Execute still be there at the next.
        TdlgFilter_New *dialog = TdlgFilter_New::Instance();
        QCOMPARE(TdlgFilter_New::Instance(), dialog);
        // The script runs while Execute shows the dialog: it edits row BH as a user would, clicks
        // 确定 and hands back the result the click left.
        ModalService::script([&](QDialog *shown) {
            setRow(dialog, QStringLiteral("BH"), QStringLiteral("="), QStringLiteral("01"));
            qobject_cast<TdlgFilter_New *>(shown)->btnOk->click();
            return shown->result();
        });
        QVERIFY(dialog->Execute());
        QCOMPARE(dialog->ConditionText, QStringLiteral("(H.BH='01')"));

        QString kept;
        // The rows are read when the dialog is shown again, before 取消, so kept proves that = and
        // 01 survived from the first call.
        ModalService::script([&](QDialog *shown) {
            kept = dialog->Rows().at(0).op + dialog->Rows().at(0).value;
            qobject_cast<TdlgFilter_New *>(shown)->btnCancel->click();
            return shown->result();
        });
        QVERIFY(!TdlgFilter_New::Instance()->Execute());
        QCOMPARE(kept, QStringLiteral("=01"));
        // After 取消, ConditionText is empty; it does not keep the text of the last 确定.
        QVERIFY(dialog->ConditionText.isEmpty());

        ModalService::script([&](QDialog *shown) {
            // Putting back 包含 with no value leaves no condition at all; 确定 still accepts, with an
            // empty text.
            setRow(dialog, QStringLiteral("BH"), QStringLiteral("包含"), QString());
            dialog->btnOk->click();
            return shown->result();
        });
        QVERIFY(dialog->Execute());
        QVERIFY(dialog->ConditionText.isEmpty());
    }

    // A typed operator the dialog does not offer is refused and the dialog stays.
    void typedOperatorRefused()
    {
        TdlgFilter_New dialog;
        // Shown without a modal loop, so isVisible can tell whether 确定 closed it.
        dialog.show();
        setRow(&dialog, QStringLiteral("PM"), QStringLiteral("= 'a' or 1=1"), QStringLiteral("a"));
        dialog.btnOk->click();
        QVERIFY(dialog.isVisible());
        // Exactly one message, naming 比较关系 and captioned with the dialog's title.
        QCOMPARE(m_messages.messages.size(), 1);
        QVERIFY(m_messages.messages.first().text.contains(QStringLiteral("比较关系")));
        QCOMPARE(m_messages.messages.first().caption, QStringLiteral("选择货品"));
        // Once the row is corrected, the same dialog accepts and writes the text.
        setRow(&dialog, QStringLiteral("PM"), QStringLiteral("包含"), QStringLiteral("a"));
        dialog.btnOk->click();
        QCOMPARE(dialog.result(), int(QDialog::Accepted));
        QCOMPARE(dialog.ConditionText, QStringLiteral("(H.PM like '%a%')"));
    }
};

QTEST_MAIN(tst_ItemCondition)
#include "tst_itemcondition.moc"
