/*
 * Finds the table named by a statement's first top-level FROM, and quotes identifiers for SQLite.
 * A small scanner splits the text into words, bracketed names, quoted strings and single-character
 * symbols, skipping whitespace and both comment styles. firstFromTable counts parentheses so that
 * a FROM inside a subquery is passed over.
 */
#include "server/sql/SqlText.h"

namespace SqlText {

namespace {

bool isIdentifierChar(QChar c)
{
    // Any character above ASCII counts as part of a word, so a name in Chinese forms a single word
    // token.
    return c.isLetterOrNumber() || c == u'_' || c == u'$' || c.unicode() > 127;
}

// Walks the text token by token, skipping strings, comments and #dates#.
class Scanner
{
public:
    // Only a reference to the text is kept, so the string must outlive the scanner.
    explicit Scanner(const QString &text) : m_text(text) {}

    enum class Kind { End, Word, Bracketed, Quoted, Symbol };
    struct Token {
        Kind kind = Kind::End;
        QString text;
    };

    Token next()
    {
        skipSpaceAndComments();
        Token token;
        if (m_pos >= m_text.size())
            return token;
        const QChar c = m_text.at(m_pos);
        if (c == u'\'' || c == u'"') {
            token.kind = Kind::Quoted;
            token.text = readQuoted(c);
        } else if (c == u'[') {
            token.kind = Kind::Bracketed;
            // A bracketed name has no escape: it ends at the first ']'. If there is no ']', the
            // name runs to the end of the text.
            const qsizetype end = m_text.indexOf(u']', m_pos + 1);
            const qsizetype stop = end < 0 ? m_text.size() : end;
            token.text = m_text.mid(m_pos + 1, stop - m_pos - 1);
            m_pos = end < 0 ? m_text.size() : end + 1;
        } else if (c == u'`') {
            token.kind = Kind::Bracketed;
            token.text = readQuoted(c);
        } else if (isIdentifierChar(c)) {
            token.kind = Kind::Word;
            const qsizetype start = m_pos;
            while (m_pos < m_text.size() && isIdentifierChar(m_text.at(m_pos)))
                ++m_pos;
            token.text = m_text.mid(start, m_pos - start);
        } else {
            token.kind = Kind::Symbol;
            // Each other character is its own token, so "<>" comes back as two symbols.
            token.text = c;
            ++m_pos;
        }
        return token;
    }

private:
    QString readQuoted(QChar quote)
    {
        QString value;
        ++m_pos;
        while (m_pos < m_text.size()) {
            const QChar c = m_text.at(m_pos++);
            if (c == quote) {
                // A doubled quote stands for one quote inside the value: for example 'it''s' gives
                // it's. An unclosed quote reads to the end of the text.
                if (m_pos < m_text.size() && m_text.at(m_pos) == quote) {
                    value += quote;
                    ++m_pos;
                    continue;
                }
                break;
            }
            value += c;
        }
        return value;
    }

    void skipSpaceAndComments()
    {
        while (m_pos < m_text.size()) {
            const QChar c = m_text.at(m_pos);
            if (c.isSpace()) {
                ++m_pos;
            } else if (c == u'-' && m_pos + 1 < m_text.size() && m_text.at(m_pos + 1) == u'-') {
                // A "--" comment stops before the newline, which the loop then skips as space.
                while (m_pos < m_text.size() && m_text.at(m_pos) != u'\n')
                    ++m_pos;
            } else if (c == u'/' && m_pos + 1 < m_text.size() && m_text.at(m_pos + 1) == u'*') {
                const qsizetype end = m_text.indexOf(QStringLiteral("*/"), m_pos + 2);
                m_pos = end < 0 ? m_text.size() : end + 2;
            } else {
                break;
            }
        }
    }

    const QString &m_text;
    qsizetype m_pos = 0;
};

}

QString firstFromTable(const QString &sql)
{
    Scanner scanner(sql);
    int depth = 0;
    // Depth goes up on "(" and down on ")". Only a FROM at depth 0 is considered: in "SELECT
    // (SELECT x FROM s) FROM t" the result is t.
    for (Scanner::Token token = scanner.next(); token.kind != Scanner::Kind::End; token = scanner.next()) {
        if (token.kind == Scanner::Kind::Symbol) {
            if (token.text == u"(")
                ++depth;
            else if (token.text == u")")
                --depth;
            continue;
        }
        if (depth != 0 || token.kind != Scanner::Kind::Word
            || token.text.compare(u"from", Qt::CaseInsensitive) != 0)
            continue;
        // Jet wraps joined tables in parentheses: skip them to the first name.
        Scanner::Token name = scanner.next();
        // In "FROM ((a INNER JOIN b ...)" the opening parentheses are skipped and a is returned.
        // The first FROM at depth 0 always ends the search: a subquery there ("FROM (SELECT ...")
        // or any other token returns an empty string.
        while (name.kind == Scanner::Kind::Symbol && name.text == u"(")
            name = scanner.next();
        if (name.kind == Scanner::Kind::Bracketed || name.kind == Scanner::Kind::Quoted)
            return name.text;
        if (name.kind == Scanner::Kind::Word && name.text.compare(u"select", Qt::CaseInsensitive) != 0)
            return name.text;
        return QString();
    }
    return QString();
}

QString quoteIdentifier(const QString &name)
{
    // Embedded double quotes are doubled before the name is wrapped, so a"b becomes "a""b".
    QString quoted = name;
    quoted.replace(QLatin1Char('"'), QStringLiteral("\"\""));
    return QLatin1Char('"') + quoted + QLatin1Char('"');
}

}
