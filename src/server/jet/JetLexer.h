#pragma once

#include <QString>
#include <QVector>

// Cuts Jet SQL text into tokens: words, [bracketed names], 'strings' and
// "strings" with doubled quotes, numbers, #date# literals and operators.
namespace Jet {

struct Token
{
    enum Kind { End, Word, Name, String, Number, Date, Symbol };
    Kind kind = End;
    QString text; // a word or symbol as written; a name, string or date without its quotes
    qsizetype position = 0;

    bool isWord(QLatin1StringView word) const
    {
        return kind == Word && text.compare(word, Qt::CaseInsensitive) == 0;
    }
    bool isSymbol(QLatin1StringView symbol) const { return kind == Symbol && text == symbol; }
};

// Throws JetError on an unterminated string, name or date, or a character
// that belongs to no token.
QVector<Token> tokenize(const QString &sql);

} // namespace Jet
