// The mnemonic code: pinyin initials of Chinese text (GB2312 levels 1 and 2),
// plain characters kept as typed, everything else "V", five characters at most.
#include "client/masterdata/Mnemonic.h"

#include <QTest>

// One data-driven test: each row gives an input text and the exact code Mnemonic must return.
class tst_Mnemonic : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void mnemonic_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("code");
        QTest::newRow("place name") << "北京朝阳"
                                    << "BJCY";
        // "ABC天津公司" has seven characters. Three letters plus the initials of the next two hanzi
        // fill the five places, and the last two hanzi are dropped.
        QTest::newRow("cut to five") << "ABC天津公司"
                                     << "ABCTJ";
        QTest::newRow("digits kept") << "打印纸A4"
                                     << "DYZA4";
        // Plain letters keep their case, while a hanzi always gives an upper-case initial, so
        // "ab纸c" becomes "abZc".
        QTest::newRow("plain case kept") << "ab纸c"
                                         << "abZc";
        // The five-character cut applies to plain text too: eight characters give the first five.
        QTest::newRow("a number gives its first five") << "A1234567"
                                                       << "A1234";
        // Each blank is kept in place and counts toward the five.
        QTest::newRow("blanks are kept") << " 北 京"
                                         << " B J";
        QTest::newRow("empty") << ""
                               << "";
        // Level 1: the first and the last character of every initial's range.
        QTest::newRow("range starts") << "啊芭擦搭蛾"
                                      << "ABCDE";
        QTest::newRow("range starts 2") << "发噶哈击喀"
                                        << "FGHJK";
        QTest::newRow("range starts 3") << "垃妈拿哦啪"
                                        << "LMNOP";
        QTest::newRow("range starts 4") << "期然撒塌挖"
                                        << "QRSTW";
        QTest::newRow("range starts 5") << "昔压匝"
                                        << "XYZ";
        QTest::newRow("range ends") << "澳怖错堕贰"
                                    << "ABCDE";
        QTest::newRow("range ends 2") << "咐过祸骏阔"
                                      << "FGHJK";
        QTest::newRow("range ends 3") << "络穆诺沤瀑"
                                      << "LMNOP";
        QTest::newRow("range ends 4") << "群弱所唾误"
                                      << "QRSTW";
        QTest::newRow("range ends 5") << "迅孕座"
                                      << "XYZ";
        // Level 2, from its table: the first and last character and a spread.
        QTest::newRow("level 2 ends") << "亍齄"
                                      << "CZ";
        QTest::newRow("level 2 examples") << "丌邸"
                                          << "JD";
        QTest::newRow("level 2 radicals") << "冫刂夂犭氵"
                                          << "BDZQS";
        QTest::newRow("level 2 radicals 2") << "饣彳卩阝冖"
                                            << "SCJFM";
        QTest::newRow("level 2 spread") << "邕瓒黾龠鼷"
                                        << "YZMYX";
        // Not a GB2312 hanzi: symbols, full-width letters, GBK-only and
        // characters GBK lacks.
        QTest::newRow("punctuation") << "，。"
                                     << "VV";
        QTest::newRow("full-width letter and circled digit") << "Ａ①"
                                                             << "VV";
        QTest::newRow("GBK but not GB2312") << "亐"
                                            << "V";
        // A character outside the Basic Multilingual Plane is two UTF-16 units in a QString but
        // gives a single "V", so the code is counted per character: "VJ", not "VVJ".
        QTest::newRow("beyond GBK") << QString::fromUcs4(U"\U00020000") + "京"
                                    << "VJ";
        QTest::newRow("euro sign") << "€"
                                   << "V";
    }
    void mnemonic()
    {
        QFETCH(QString, text);
        QFETCH(QString, code);
        // The comparison is exact, so case and blanks count.
        QCOMPARE(Mnemonic(text), code);
    }
};

// No widgets are involved, so the test runs without a GUI application.
QTEST_GUILESS_MAIN(tst_Mnemonic)
#include "tst_mnemonic.moc"
