// The bill kinds' configuration as the generic bill window reads it: field
// lists normalised once, membership by whole names, and the header-to-line
// copy pairs with the spacing the kinds write them in.
#include "client/bills/BillConfig.h"

#include <QTest>

class tst_BillConfig : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void membership_data();
    void membership();
    void normaliseTwice();
    void copyPairs();
};

// Each row gives a raw list as typed, before Normalise, a field name and whether InList should
// find it. The first row passes "djbh" against an upper-case list and expects a match, so case
// does not matter. The "ending" and "prefix" rows expect whole names only, so "GYSMC" must not
// match inside "AGYSMC;" and "CK" must not match "CKID;".
void tst_BillConfig::membership_data()
{
    QTest::addColumn<QString>("list");
    QTest::addColumn<QString>("field");
    QTest::addColumn<bool>("member");
    QTest::newRow("first") << "DJBH;RQ;AGYSMC;CKID"
                           << "djbh" << true;
    QTest::newRow("last, no trailing separator") << "DJBH;RQ;AGYSMC;CKID"
                                                 << "CKID" << true;
    QTest::newRow("spaces after the separators") << "DJBH; RQ; CKID;JSR"
                                                 << "JSR" << true;
    QTest::newRow("a name ending another is not it") << "AGYSMC;"
                                                     << "GYSMC" << false;
    QTest::newRow("a prefix is not it") << "CKID;"
                                        << "CK" << false;
    QTest::newRow("empty list") << ""
                                << "DJBH" << false;
    QTest::newRow("empty field") << "DJBH;"
                                 << "" << false;
}

void tst_BillConfig::membership()
{
    QFETCH(QString, list);
    QFETCH(QString, field);
    QFETCH(bool, member);
    TBillConfig config;
    config.strZbMustFields = list;
    // InList is applied to the normalised text, so these rows also test Normalise: the space after
    // each separator and the missing trailing separator must both be handled.
    config.Normalise();
    QCOMPARE(TBillConfig::InList(config.strZbMustFields, field), member);
}

// A second Normalise must leave the text unchanged: upper case, one trailing separator, no doubled
// ";". An empty list stays an empty string rather than becoming ";".
void tst_BillConfig::normaliseTwice()
{
    TBillConfig config;
    config.strZbMustFields = QStringLiteral("DJBH;RQ;agysmc");
    config.strZbHelpFields = QStringLiteral("AGYSBH");
    config.Normalise();
    config.Normalise();
    QCOMPARE(config.strZbMustFields, QStringLiteral("DJBH;RQ;AGYSMC;"));
    QCOMPARE(config.strZbHelpFields, QStringLiteral("AGYSBH;"));
    QCOMPARE(config.strMxMustFields, QString());
}

// The empty entry between ";;" and the comma-less "bad" are both expected to be dropped. The space
// after a separator is trimmed, and the pairs keep the order they were written in.
void tst_BillConfig::copyPairs()
{
    TBillConfig config;
    config.strZbToMxFields = QStringLiteral("ID,ZBID; RQ,RQ; CKID,CKID;DJBH,DJBH;;bad");
    const QVector<QPair<QString, QString>> expected{{QStringLiteral("ID"), QStringLiteral("ZBID")},
                                                    {QStringLiteral("RQ"), QStringLiteral("RQ")},
                                                    {QStringLiteral("CKID"), QStringLiteral("CKID")},
                                                    {QStringLiteral("DJBH"),
                                                     QStringLiteral("DJBH")}};
    QCOMPARE(config.CopyPairs(), expected);
}

QTEST_GUILESS_MAIN(tst_BillConfig)
#include "tst_billconfig.moc"
