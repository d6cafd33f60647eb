/*
 * Colours SQL one line at a time and carries what a line leaves open into the next. highlightBlock
 * first resumes the string, quoted name, comment or dollar-quoted body that the previous block's
 * state names, then scans the rest from left to right with one index that its lambdas share. Open
 * constructs travel as the block state; a dollar tag, which does not fit in a number, travels as
 * the block's user data. Mark stores the part in the format beside the colour, and PartAt reads it
 * back from the block's layout without parsing again.
 */
#include "sql/CSqlHighlighter.h"

#include <QSet>
#include <QTextBlock>
#include <QTextLayout>

namespace kestrel {

namespace {

// Block states: what the end of the line left open.
constexpr int kNormal = -1;
// Each kind of open construct needs its own value: Qt goes on to the next block by itself only
// when the state of this one has changed, so two kinds sharing a number could leave later lines in
// the old colours.
constexpr int kInString = 1;
constexpr int kInName = 2;
constexpr int kInBacktick = 3;
constexpr int kInDollar = 4;
// Must stay above the other states, because the depth is added to it: two open levels give state
// 12, and highlightBlock gets the 2 back by subtraction.
constexpr int kCommentBase = 10;  // 10 + depth: inside a block comment

// The tag of a dollar-quoted body still open at the end of a block.
class CDollarTag : public QTextBlockUserData {
public:
    explicit CDollarTag(QString tag) : m_tag(std::move(tag)) {}
    QString m_tag;
};

// Built on the first call and then kept, because the scanner asks for every unquoted word. Entries
// must be in capitals: the caller turns a word into upper case before the lookup, so a lower-case
// entry would never match.
const QSet<QString>& Keywords() {
    static const QSet<QString> words = [] {
        QSet<QString> set;
        for (const char* word : {"ADD",           "ALL",       "ALTER",       "AND",
                                 "ANY",           "AS",        "ASC",         "AUTO_INCREMENT",
                                 "AUTOINCREMENT", "BEGIN",     "BETWEEN",     "BIGINT",
                                 "BOOLEAN",       "BY",        "CALL",        "CASCADE",
                                 "CASE",          "CAST",      "CHAR",        "CHECK",
                                 "COLUMN",        "COMMIT",    "CONSTRAINT",  "CREATE",
                                 "CROSS",         "CURRENT",   "DATABASE",    "DATE",
                                 "DECIMAL",       "DECLARE",   "DEFAULT",     "DELETE",
                                 "DESC",          "DISTINCT",  "DO",          "DOUBLE",
                                 "DROP",          "ELSE",      "END",         "EXCEPT",
                                 "EXECUTE",       "EXISTS",    "EXPLAIN",     "FALSE",
                                 "FETCH",         "FLOAT",     "FOR",         "FOREIGN",
                                 "FROM",          "FULL",      "FUNCTION",    "GRANT",
                                 "GROUP",         "HAVING",    "IF",          "IN",
                                 "INDEX",         "INNER",     "INSERT",      "INT",
                                 "INTEGER",       "INTERSECT", "INTO",        "IS",
                                 "JOIN",          "KEY",       "LANGUAGE",    "LEFT",
                                 "LIKE",          "LIMIT",     "NOT",         "NULL",
                                 "NUMERIC",       "OFFSET",    "ON",          "OR",
                                 "ORDER",         "OUTER",     "OVER",        "PARTITION",
                                 "PRIMARY",       "PROCEDURE", "REAL",        "REFERENCES",
                                 "RENAME",        "REPLACE",   "RETURN",      "RETURNS",
                                 "REVOKE",        "RIGHT",     "ROLLBACK",    "ROW",
                                 "ROWS",          "SCHEMA",    "SELECT",      "SEQUENCE",
                                 "SET",           "SHOW",      "SMALLINT",    "TABLE",
                                 "TEMPORARY",     "TEXT",      "THEN",        "TIME",
                                 "TIMESTAMP",     "TO",        "TRANSACTION", "TRIGGER",
                                 "TRUE",          "TRUNCATE",  "UNION",       "UNIQUE",
                                 "UPDATE",        "USING",     "VALUES",      "VARCHAR",
                                 "VIEW",          "WHEN",      "WHERE",       "WITH"}) {
            set.insert(QString::fromLatin1(word));
        }
        return set;
    }();
    return words;
}

// Also asked about the character before a digit or a dollar sign, to tell whether something new
// can start there. That is why the 1 in $1 is not marked as a number.
bool IsNameChar(QChar c) {
    return c.isLetterOrNumber() || c == u'_' || c == u'$';
}

// The end of a quoted stretch from i (inside it, after the opening quote):
// after the closing quote, or -1 when the line ends inside it.
int QuotedEnd(const QString& text, int i, QChar quote, bool bBackslash) {
    while (i < text.size()) {
        // The character after a backslash is skipped whatever it is, so an escaped quote does not
        // close. A backslash at the end of the line takes i past the size, which ends the loop and
        // gives -1.
        if (bBackslash && text[i] == u'\\') {
            i += 2;
            continue;
        }
        if (text[i] == quote) {
            // A doubled quote is one quote within the text: in 'it''s' the scan starts at 1, skips
            // the pair at 3 and 4 and returns 7, after the last quote.
            if (i + 1 < text.size() && text[i + 1] == quote) {
                i += 2;
                continue;
            }
            return i + 1;
        }
        ++i;
    }
    return -1;
}

}  // namespace

// The formats are indexed by EPart, so a new part needs a larger m_formats as well as a colour
// here. Code has none, since Mark ignores it.
CSqlHighlighter::CSqlHighlighter(QTextDocument* pDocument) : QSyntaxHighlighter(pDocument) {
    // Mid tones that read on a light and on a dark background.
    m_formats[static_cast<int>(EPart::Keyword)].setForeground(QColor(0x2f, 0x6f, 0xd0));
    m_formats[static_cast<int>(EPart::Keyword)].setFontWeight(QFont::Bold);
    m_formats[static_cast<int>(EPart::String)].setForeground(QColor(0x3c, 0x96, 0x3c));
    m_formats[static_cast<int>(EPart::Name)].setForeground(QColor(0xb0, 0x60, 0x10));
    m_formats[static_cast<int>(EPart::Number)].setForeground(QColor(0x9a, 0x50, 0xc8));
    m_formats[static_cast<int>(EPart::Comment)].setForeground(QColor(0x88, 0x88, 0x88));
    m_formats[static_cast<int>(EPart::Comment)].setFontItalic(true);
}

// Another dialect can move the end of a string or comment, and with it the state of the lines that
// follow, so the whole document is highlighted again.
void CSqlHighlighter::SetDialect(const CSqlDialect& dialect) {
    m_dialect = dialect;
    rehighlight();
}

void CSqlHighlighter::Mark(int nStart, int nLength, EPart part) {
    if (part != EPart::Code && nLength > 0) {
        QTextCharFormat format = m_formats[static_cast<int>(part)];
        // PartAt knows a part by this property alone; a format set without it counts as Code.
        format.setProperty(QTextFormat::UserProperty, static_cast<int>(part));
        setFormat(nStart, nLength, format);
    }
}

CSqlHighlighter::EPart CSqlHighlighter::PartAt(const QTextBlock& block, int nPosition) {
    for (const QTextLayout::FormatRange& range : block.layout()->formats()) {
        if (nPosition >= range.start && nPosition < range.start + range.length &&
            range.format.hasProperty(QTextFormat::UserProperty)) {
            return static_cast<EPart>(range.format.intProperty(QTextFormat::UserProperty));
        }
    }
    return EPart::Code;
}

void CSqlHighlighter::highlightBlock(const QString& text) {
    int state = previousBlockState();
    int i = 0;
    // A block keeps its state and user data between runs. Without this reset, a line whose string
    // has since been closed would still pass on the open state. The lambdas set both again where
    // something stays open.
    setCurrentBlockState(kNormal);
    setCurrentBlockUserData(nullptr);
    // Expects i inside the quotes. Moves it past the closing quote, or to the end of the line with
    // nOpenState set for the next block; an empty line within a string passes the state on in this
    // way.
    const auto continueQuoted = [&](QChar quote, bool bBackslash, EPart part, int nOpenState) {
        const int end = QuotedEnd(text, i, quote, bBackslash);
        if (end < 0) {
            Mark(i, static_cast<int>(text.size()) - i, part);
            setCurrentBlockState(nOpenState);
            i = static_cast<int>(text.size());
        } else {
            Mark(i, end - i, part);
            i = end;
        }
    };
    const auto continueComment = [&](int nDepth) {
        const int start = i;
        while (i < text.size() && nDepth > 0) {
            if (text[i] == u'*' && i + 1 < text.size() && text[i + 1] == u'/') {
                --nDepth;
                i += 2;
            } else if (m_dialect.bNestedComments && text[i] == u'/' && i + 1 < text.size() &&
                       text[i + 1] == u'*') {
                ++nDepth;
                i += 2;
            } else {
                ++i;
            }
        }
        Mark(start, i - start, EPart::Comment);
        if (nDepth > 0) {
            setCurrentBlockState(kCommentBase + nDepth);
        }
    };
    const auto continueDollar = [&](const QString& tag) {
        // Only the same tag, case included, ends the body, so $$ within a $body$ text is part of
        // the string.
        const int end = static_cast<int>(text.indexOf(tag, i));
        if (end < 0) {
            Mark(i, static_cast<int>(text.size()) - i, EPart::String);
            setCurrentBlockState(kInDollar);
            // The block takes ownership of this object and deletes it when its user data is
            // replaced.
            setCurrentBlockUserData(new CDollarTag(tag));
            i = static_cast<int>(text.size());
        } else {
            Mark(i, end + static_cast<int>(tag.size()) - i, EPart::String);
            i = end + static_cast<int>(tag.size());
        }
    };

    if (state == kInString) {
        continueQuoted(u'\'', m_dialect.bBackslashEscapes, EPart::String, kInString);
    } else if (state == kInName) {
        continueQuoted(u'"', false, EPart::Name, kInName);
    } else if (state == kInBacktick) {
        continueQuoted(u'`', false, EPart::Name, kInBacktick);
    } else if (state == kInDollar) {
        // The tag is with the previous block. The cast gives null when that block holds no such
        // data, and $$ is then assumed.
        const auto* pTag = dynamic_cast<const CDollarTag*>(currentBlock().previous().userData());
        continueDollar(pTag != nullptr ? pTag->m_tag : QStringLiteral("$$"));
    } else if (state > kCommentBase) {
        continueComment(state - kCommentBase);
    }

    // Every branch must move i forward, or the loop stands still: the test that enters the number
    // or word branch has to imply the test of its inner loop.
    while (i < text.size()) {
        const QChar c = text[i];
        if (c == u'\'') {
            const int start = i++;
            // Marks from i onwards, which is already past the opening quote, so that quote is
            // marked on its own afterwards.
            continueQuoted(u'\'', m_dialect.bBackslashEscapes, EPart::String, kInString);
            Mark(start, 1, EPart::String);
        } else if (c == u'"' || (c == u'`' && m_dialect.bBacktickNames)) {
            const int start = i++;
            continueQuoted(c, false, EPart::Name, c == u'"' ? kInName : kInBacktick);
            Mark(start, 1, EPart::Name);
        } else if ((c == u'-' && i + 1 < text.size() && text[i + 1] == u'-') ||
                   (c == u'#' && m_dialect.bHashComments)) {
            Mark(i, static_cast<int>(text.size()) - i, EPart::Comment);
            i = static_cast<int>(text.size());
        } else if (c == u'/' && i + 1 < text.size() && text[i + 1] == u'*') {
            const int start = i;
            i += 2;
            continueComment(1);
            Mark(start, 2, EPart::Comment);
        } else if (c == u'$' && m_dialect.bDollarQuotes && (i == 0 || !IsNameChar(text[i - 1]))) {
            int j = i + 1;
            while (j < text.size() && (text[j].isLetterOrNumber() || text[j] == u'_')) {
                ++j;
            }
            // Both $$ and $body$ open a body, and the tag keeps its dollar signs so that the
            // closing one is found whole. A tag cannot begin with a digit: at $1$ only the first
            // dollar sign is passed over.
            if (j < text.size() && text[j] == u'$' && !(j > i + 1 && text[i + 1].isDigit())) {
                const QString tag = text.mid(i, j + 1 - i);
                Mark(i, static_cast<int>(tag.size()), EPart::String);
                i = j + 1;
                continueDollar(tag);
            } else {
                ++i;
            }
        } else if (c.isDigit() && (i == 0 || !IsNameChar(text[i - 1]))) {
            int j = i;
            while (j < text.size() &&
                   (text[j].isDigit() || text[j] == u'.' || text[j] == u'e' || text[j] == u'E')) {
                ++j;
            }
            Mark(i, j - i, EPart::Number);
            i = j;
        } else if (c.isLetter() || c == u'_') {
            int j = i;
            while (j < text.size() && IsNameChar(text[j])) {
                ++j;
            }
            // The word is taken whole before the lookup, so INT is marked but INT_ID is not.
            if (Keywords().contains(text.mid(i, j - i).toUpper())) {
                Mark(i, j - i, EPart::Keyword);
            }
            i = j;
        } else {
            ++i;
        }
    }
}

}  // namespace kestrel
