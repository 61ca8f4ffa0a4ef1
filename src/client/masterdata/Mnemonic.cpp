/*
 * Builds an item's mnemonic code: one letter for each of the first five characters of a text.
 * ASCII characters are kept as they are. Any other character is converted to GBK with iconv, and
 * its two-byte code is looked up. Level-one codes are looked up by ascending ranges, level-two
 * codes by row and column in a letter table. Anything else gives 'V'.
 */
#include "client/masterdata/Mnemonic.h"

#include <QByteArray>
#include <QList>

#include <iconv.h>

#include <array>
#include <cstring>

namespace {

// Level 1 of GB2312 (0xB0A1 to 0xD7F9) is ordered by pinyin: each initial
// starts at the code of its first character (啊 芭 擦 搭 蛾 发 噶 哈 击 喀
// 垃 妈 拿 哦 啪 期 然 撒 塌 挖 昔 压 匝).
struct Range
{
    // The two-byte code, with the lead byte high and the trail byte low.
    unsigned first;
    char letter;
};
// The starts must stay ascending, because the lookup keeps the last range whose start is not above
// the code. For example, 0xB0C4 gets 'A' and 0xB0C5 gets 'B'.
constexpr std::array<Range, 23> levelOne{{
    {0xB0A1, 'A'}, {0xB0C5, 'B'}, {0xB2C1, 'C'}, {0xB4EE, 'D'}, {0xB6EA, 'E'}, {0xB7A2, 'F'},
    {0xB8C1, 'G'}, {0xB9FE, 'H'}, {0xBBF7, 'J'}, {0xBFA6, 'K'}, {0xC0AC, 'L'}, {0xC2E8, 'M'},
    {0xC4C3, 'N'}, {0xC5B6, 'O'}, {0xC5BE, 'P'}, {0xC6DA, 'Q'}, {0xC8BB, 'R'}, {0xC8F6, 'S'},
    {0xCBFA, 'T'}, {0xCDDA, 'W'}, {0xCEF4, 'X'}, {0xD1B9, 'Y'}, {0xD4D1, 'Z'},
}};
// Codes from just past here up to 0xD8A0 fall outside both levels and get 'V'.
constexpr unsigned levelOneLast = 0xD7F9;

// Level 2 of GB2312 (0xD8A1 to 0xF7FE, ordered by radical): the pinyin
// initial of each of its 3008 characters in code order, 94 to a row, from
// 亍 (C) to 齄 (Z). Built from the Unicode Han-to-Latin readings.
constexpr char levelTwo[] = "CJWGNSPGCGNEGYPBTYYZDXYKYGTZJNMJQMBSGZSCYJSYYFPGKBZGYDYWJKGKLJSWKPJQHY"
                            "JWRDZLSGMRYPYWWCCKZNKYYG"
                            "TTNJJEYKKZYTCJNMCYLQLYPYQFQRPZSLWBTGKJFYXJWZLTBNCXJJJJTXDTTSQZYCDXXHGC"
                            "KBPHFFSSTYBGMXLPBYLLBHLX"
                            "SMZMYJHSOJNGHDZQYKLGJHSGQZHXQGKEZZWYSCSCJXYEYXADZPMDSSMZJZQJYZCJJFWQJB"
                            "DZBXGZNZCPWHKXHQKMWFBPBY"
                            "DTJZZKQHYLYGXFPTYJYYZPSZLFCHMQSHGMXXSXJYQDCSBBQBEFSJYHWWGZKPYLQBGLDLCC"
                            "TNMAYDDKSSNGYCSGXLYZAYPN"
                            "PTSDKDYLHGYMYLCXPYCJNDQJWQQXFYYFJLEJPZRXCCQWQQSBZKYMGPLBMJRQCFLNYMYQMS"
                            "QTRBCJTHZTQFRXQHXMJJCJLX"
                            "XGJMSHZKBSWYEMYLTXFSYDSGLYCJQXSJNQBSCTYHBFTDCYJDJWYGHQFRXWCKQKXEBPTLPX"
                            "JZSRMEBWHJLBJSLYYSMDXLCL"
                            "QKXLHXJRZJMFQHXHWYWSBHTRXXGLHQHFNMGYKLDYXZPYLGGSMTCFPAJJZYLJTYANJGBJPL"
                            "QGDZYQYAXBKYSECJSZNSLYZH"
                            "ZXLZCGHPXZHZNYTDSBCJKDLZYYFFYDLEBBGQYZKGGLDNDNYSKJSHDLYXBCGHXYPKDJMMZN"
                            "GMMCLGWZSZXZJFZNMLZZTHCS"
                            "YDBDLLSCDDNLKJYKJSYCJLKOHQASDKNHCSGANHDAASHTCPLCPQYBSDMPJLPCJOQLCDHJJY"
                            "SPRCHNWJNLHLYYQYHWZPTCZG"
                            "WWMZFFJQQQQYXACLBHKDJXDGMMYDJXZLLSYGXGKJRYWZWYCLZMSSJZLDBYDCFCXYHLXCHY"
                            "ZJQSQQAGMNYXPFRKSSBJLYXY"
                            "SYGLNSCMHCWWMNZJJLXXHCHSYZSTTXRYCYXBYHCSMXJSZNPWGPXXTAYBGAJCXLYXDCCWZO"
                            "CWKCCSBNHCPDYZNFCYYTYCKX"
                            "KYBSQKKYTQQXFCWCHCYKELZQBSQYJQCCLMTHSYWHMKTLKJLYCXWHEQQHTQHQPQSQSCFYMM"
                            "DMGBWHWLGSLLYSTLMLXPTHMJ"
                            "HWLJZYHZJXHTXJLHXRSWLWZJCBXMHZQXSDZPMGFCSGLSXYMJSHXPJXWMYQKSMYPLRTHBXF"
                            "TPMHYXLCHLHLZYLXGSSSSTCL"
                            "SLDCLRPBHZHXYYFHBMGDMYCNQQWLQHJJCYWJZYEJJDHPBLQXTQKWHLCHQXAGTLXLJXMSLJ"
                            "HTZKZJECXJCJNMFBYCSFYWYB"
                            "JZGNYSDZSQYRSLJPCLPWXSDWEJBJCBCNAYTWGMPAPCLYQPCLZXSBNMSGGFNZJJBZSFZYND"
                            "XHPLQKZCZWALSBCCJXSYZGWK"
                            "YPSGXFZFCDKHJGXTLQFSGDSLQWZKXTMHSBGZMJZRGLYJBPMLMSXLZJQQHZYJCZYDJWBWJK"
                            "LDDPMJEGXYHYLXHLQYQHKYCW"
                            "CJMYYXNATJHYCCXZPCQLBZWWYTWBQCMLPMYRJCCCXFPZNZZLJPLXXYZTZLGDLDCKLYRZZG"
                            "QTGJHHGJLJAXFGFJZSLCFDQZ"
                            "LCLGJDJZSNZLLJPJQDCCLCJXMYZFTSXGCGSBRZXJQQCTZHGYQTJQQLZXJYLYLBCYAMCSTY"
                            "LPDJBYREGKLZYZHLYSZQLZNW"
                            "CZCLLWJQJJJKDGJZOLBBZPPGLGHTGZXYJHZMYCNQCYCYHBHGXKAMTXYXNBSKYZZGJZLQJD"
                            "FCJXDYGJQJJPMGWGJJJPKQSB"
                            "GBMMCJSSCLPQPDXCDYYKYPCJDDYYGYWRHJRTGZNYQLDKLJSZZGZQZJGDYKSHPZMTLCPWNJ"
                            "YFYZDJCNMWESCYGLBTZCGMSS"
                            "LLYXYSXSBSJSBBSGGHFJLYPMZJNLYYWDQSHZXTYYWHMCYHYWDBXBTLMSYYYFSXJCBDXXLH"
                            "JHFSSXZQHFZMZCZTQCXZXRTT"
                            "DJHNNYZQQMTQDMMGYYDXMJGDHCDYZBFFALLZTDLTFXMXQZDNGWQDBDCDJDXBZGSQQDDJCM"
                            "BKZFFXMKDMDSYYSZCMLJDSYN"
                            "SPRSKMKMPCKLGTBQTFZSWTFGGLYPLLJZHGJJGYPZLTCSMCNBTJBQFKTHBYZGKPBBYMTDSS"
                            "XTBNPDKLEYCJNYDDYKZDDHQH"
                            "SDZSCTARLLTKZLGECLLKJLQJAQNBDKKGHPJTZQKSECSHALQFMMGJNLYJBBTMLYZXDCJPLD"
                            "LPCQDHZYCBZSCZBZMSLJFLKR"
                            "ZJSNFRGJHXPDHYJYBZGDLQCSEZGXLBLGYXTWMABCHECMWYJYZLLJJYHLGNDJLSLYGKDZPZ"
                            "XJYYZLWCXSZFGWYYDLYHCLJS"
                            "CMBJHBLYZLYCBLYDPDQYSXQZBYTDKYXJYYCNRJMPDQGKLCLJBCTBJDDBBLBLCZQRPPXJCJ"
                            "LZCSHLTOLJNMDDDLNGKATHQH"
                            "JHYKHEZNMSHRPHQQJCHGMFPRXHJGDYCHGHLYRZQLCYQJNZSQTKQJYMSZSWLCFQQQXYFGGY"
                            "PTQWLMCRNFKKFSYYLQBMQAMM"
                            "MYXCTPSHCPTXXZZSMPHPSHMCLMLDQFYQXSZYJDJJZZHQPDSZGLSTJBCKBXYQZYSGPSXQZQ"
                            "ZRQTBDKYXZKHHGFLBCSMDLDG"
                            "DZDBLZYYCXNNCSYBZBFGLZZXSWMSCCMQNJQSBDQSJTXXMBLTXZCLZSHZCXRQJGJYLXZFJP"
                            "HYMZQQYDFQJJLZZNZJSDGZYG"
                            "CTXMZYSCTLKPHTXHTLBJXJLXSCDQXCBBTJFQZFSLTJBTKQBXXJJLJCHCZDBZJDCZJDCPRN"
                            "MQCJPFCZLCLZXZDMXMPHJSGZ"
                            "GSZZQJYLWTJPFSYAXMCJBTZKYCWMYTZSJJLQCQLWZMALBXYFBPNLSFHTGJWEJJXXGLLJST"
                            "GSHJQLZFKCGNNDSZFDEQFHBS"
                            "AQTGYLBXMMYGSZLDYDQMJJRGBJTKGDHGKBLQKBDMBYLXWCXYTTYBKMRTJZXQJBHLMHMJJZ"
                            "MQASLDCYXYQDLQCAFYWYXQHZ";
// 32 rows of 94 letters, plus the terminating null. A change in the table's length stops the
// build.
static_assert(sizeof(levelTwo) == 3008 + 1);

// The GBK bytes of one character; empty when GBK has none.
QByteArray gbk(char32_t character)
{
    // Opened once, on the first call, and kept for the run. If opening fails, every call returns
    // empty, so every non-ASCII character maps to 'V'.
    static iconv_t converter = iconv_open("GBK", "UTF-32LE");
    if (converter == iconv_t(-1))
        return {};
    char in[4];
    // Writes the low byte first, to match UTF-32LE whatever the host's byte order.
    for (int i = 0; i < 4; ++i)
        in[i] = char((character >> (8 * i)) & 0xFF);
    char out[8];
    char *inPtr = in, *outPtr = out;
    size_t inLeft = sizeof in, outLeft = sizeof out;
    // Resets the converter's state, so a failed earlier conversion does not affect this one.
    iconv(converter, nullptr, nullptr, nullptr, nullptr);
    // A character GBK has no code for makes iconv fail, and the result is empty.
    if (iconv(converter, &inPtr, &inLeft, &outPtr, &outLeft) == size_t(-1))
        return {};
    return QByteArray(out, int(outPtr - out));
}

char letterOfCode(unsigned code)
{
    // The trail byte; the lead byte is code >> 8.
    const unsigned low = code & 0xFF;
    // GB2312 uses only trail bytes 0xA1 to 0xFE; GBK's other pairs in the
    // same rows are not GB2312 characters.
    if (low < 0xA1 || low > 0xFE)
        return 'V';
    // Every code in this span is at or above the first start, so the initial 'V' is always
    // replaced.
    if (code >= levelOne.front().first && code <= levelOneLast) {
        char letter = 'V';
        for (const Range &range : levelOne) {
            if (code < range.first)
                break;
            letter = range.letter;
        }
        return letter;
    }
    // Within level two, rows of codes are 256 apart but only the 94 trail bytes 0xA1 to 0xFE are
    // used. Each row passed subtracts the 162 unused values.
    if (code >= 0xD8A1 && code <= 0xF7FE) {
        const unsigned offset = code - 0xD8A0;
        // For example, 0xD8A1 gives offset 1 and index 1. 0xD9A1 gives offset 257, one row, and
        // index 95, the first of the second row. 0xF7FE gives offset 8030, 31 rows, and index
        // 3008.
        const unsigned index = offset - (offset / 256) * 162; // 1 .. 3008
        return levelTwo[index - 1];
    }
    // Codes below 0xB0A1 and between the two levels come here.
    return 'V';
}

} // namespace

QChar MnemonicLetter(char32_t character)
{
    // ASCII letters and digits are kept as they are, in their own case, so "A1" stays "A1".
    if (character < 0x80)
        return QChar(char16_t(character));
    const QByteArray bytes = gbk(character);
    // An empty result, from a failed conversion, or any length other than two gives 'V'.
    if (bytes.size() != 2)
        return QLatin1Char('V');
    return QLatin1Char(letterOfCode((unsigned(uchar(bytes[0])) << 8) | uchar(bytes[1])));
}

QString Mnemonic(const QString &text)
{
    QString code;
    // toUcs4 joins surrogate pairs, so a character outside the BMP takes one step and yields one
    // letter.
    for (const char32_t character : text.toUcs4()) {
        code += MnemonicLetter(character);
        // The code stops at five letters. A shorter text gives a shorter code, and an empty text
        // gives an empty code.
        if (code.size() == 5)
            break;
    }
    return code;
}
