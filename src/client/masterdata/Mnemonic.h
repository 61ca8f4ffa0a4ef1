#pragma once

#include <QString>

// The mnemonic code (助记码, field ZJM) of a text: the pinyin initial of every
// Chinese character, upper case, with plain characters copied as they are,
// cut to five characters. 北京朝阳 gives BJCY, ABC天津公司 ABCTJ, 打印纸A4
// DYZA4. Characters of GB2312 level 1 are told by the code range of their
// initial, those of level 2 by a table of their initials; anything else
// outside ASCII (symbols, characters beyond GB2312) gives "V".
QString Mnemonic(const QString &text);

// The initial of one character as the rule sees it: the character itself for
// ASCII, otherwise the pinyin initial or 'V'.
QChar MnemonicLetter(char32_t character);
