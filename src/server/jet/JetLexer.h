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

// Jet refuses a statement longer than about 64,000 characters; none it would
// run has this many tokens. The limit keeps what one statement may cost the
// server (its tokens and the tree built from them) in proportion to what a
// client could mean by it, however long the text it sends.
inline constexpr qsizetype MaxTokens = 100000;

// Throws JetError on an unterminated string, name or date, a character that
// belongs to no token, or a statement of more than MaxTokens tokens; it stops
// reading at the first of them.
QVector<Token> tokenize(const QString &sql);

} // namespace Jet
