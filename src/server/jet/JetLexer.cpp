/*
 * Splits a statement into tokens in one left-to-right scan, choosing each token's kind from its
 * first character. A quote starts a string, [ or ` a name, # a date, and a digit or a dot followed
 * by a digit a number. A letter, _ or any non-ASCII character starts a word, and anything else is
 * a symbol. Each token records its 0-based start, which JetError reports 1-based. The scan throws
 * at the first malformed token; otherwise it appends an End token at the text's length, which the
 * parser's lookahead relies on.
 */
#include "server/jet/JetLexer.h"

#include "server/jet/JetError.h"

namespace Jet {

namespace {

// Any character above ASCII can start a word, so names in other scripts need no brackets.
bool isWordStart(QChar c)
{
    return c.isLetter() || c == u'_' || c.unicode() > 127;
}

bool isWordChar(QChar c)
{
    // After the first character, digits and $ are allowed too; a non-ASCII character continues a
    // word unless QChar counts it as a space.
    return c.isLetterOrNumber() || c == u'_' || c == u'$' || (c.unicode() > 127 && !c.isSpace());
}

} // namespace

QVector<Token> tokenize(const QString &sql)
{
    QVector<Token> tokens;
    const qsizetype n = sql.size();
    qsizetype i = 0;
    while (i < n) {
        const QChar c = sql.at(i);
        if (c.isSpace()) {
            ++i;
            continue;
        }
        Token token;
        token.position = i;
        // Inside a string only its own quote needs escaping, by doubling: 'it''s' gives it's,
        // while "it's" needs no escape.
        if (c == u'\'' || c == u'"') {
            token.kind = Token::String;
            ++i;
            bool closed = false;
            while (i < n) {
                const QChar d = sql.at(i++);
                if (d == c) {
                    if (i < n && sql.at(i) == c) {
                        token.text += c;
                        ++i;
                        continue;
                    }
                    closed = true;
                    break;
                }
                token.text += d;
            }
            if (!closed)
                throw JetError(QStringLiteral("字符串没有结束的引号"), token.position);
        } else if (c == u'[' || c == u'`') {
            // Names have no escape: the first closing ] or ` ends the name, so a name cannot
            // contain that character.
            const QChar close = c == u'[' ? u']' : u'`';
            const qsizetype end = sql.indexOf(close, i + 1);
            if (end < 0)
                throw JetError(QStringLiteral("名称缺少结束的“%1”").arg(close), token.position);
            token.kind = Token::Name;
            token.text = sql.mid(i + 1, end - i - 1);
            if (token.text.trimmed().isEmpty())
                throw JetError(QStringLiteral("名称是空的"), token.position);
            i = end + 1;
        } else if (c == u'#') {
            const qsizetype end = sql.indexOf(u'#', i + 1);
            if (end < 0)
                throw JetError(QStringLiteral("日期缺少结束的“#”"), token.position);
            token.kind = Token::Date;
            // The date text is only trimmed; it is not checked as a date here.
            token.text = sql.mid(i + 1, end - i - 1).trimmed();
            i = end + 1;
        } else if (c.isDigit() || (c == u'.' && i + 1 < n && sql.at(i + 1).isDigit())) {
            token.kind = Token::Number;
            const qsizetype start = i;
            while (i < n && sql.at(i).isDigit())
                ++i;
            if (i < n && sql.at(i) == u'.') {
                ++i;
                while (i < n && sql.at(i).isDigit())
                    ++i;
            }
            if (i < n && (sql.at(i) == u'e' || sql.at(i) == u'E')) {
                qsizetype j = i + 1;
                if (j < n && (sql.at(j) == u'+' || sql.at(j) == u'-'))
                    ++j;
                if (j < n && sql.at(j).isDigit()) {
                    i = j;
                    while (i < n && sql.at(i).isDigit())
                        ++i;
                }
            }
            token.text = sql.mid(start, i - start);
            // An ASCII letter or _ right after a number is an error, as in 12abc; a non-ASCII
            // character there starts a separate word.
            if (i < n && isWordStart(sql.at(i)) && sql.at(i).unicode() < 128)
                throw JetError(QStringLiteral("数字后面紧跟着“%1”").arg(sql.at(i)), i);
        } else if (isWordStart(c)) {
            token.kind = Token::Word;
            const qsizetype start = i;
            while (i < n && isWordChar(sql.at(i)))
                ++i;
            token.text = sql.mid(start, i - start);
        } else {
            token.kind = Token::Symbol;
            static const QLatin1StringView pairs[] = {QLatin1StringView("<>"),
                                                      QLatin1StringView("<="),
                                                      QLatin1StringView(">="),
                                                      QLatin1StringView("!="),
                                                      QLatin1StringView("||")};
            bool matched = false;
            // Two-character operators are tried first, so <= is one token, not < then =. At the
            // last character mid returns a single character, and no pair matches.
            for (const QLatin1StringView pair : pairs) {
                if (QStringView(sql).mid(i, 2) == pair) {
                    token.text = QString(pair);
                    i += 2;
                    matched = true;
                    break;
                }
            }
            if (!matched) {
                static const QString singles = QStringLiteral("()+-*/\\&=<>,.;^?!:");
                if (!singles.contains(c))
                    throw JetError(QStringLiteral("无法识别的字符“%1”").arg(c), i);
                token.text = c;
                ++i;
            }
        }
        // The limit is checked before the append, so at most MaxTokens tokens are kept, plus End.
        if (tokens.size() == MaxTokens)
            throw JetError(QStringLiteral("语句太长：一条语句最多 %1 个单词、名称、常量和符号")
                               .arg(MaxTokens),
                           token.position);
        tokens.append(token);
    }
    Token end;
    end.kind = Token::End;
    end.position = n;
    tokens.append(end);
    return tokens;
}

} // namespace Jet
