#pragma once
// Highlighting of SQL in the SQL page's editor: keywords, strings, quoted
// names, numbers and comments, with the data source's dialect (dollar-quoted
// bodies on PostgreSQL, # comments and backslash escapes on MySQL and
// MariaDB). Strings, names, comments and bodies may run over several lines.

#include <QSyntaxHighlighter>
#include <QTextCharFormat>

#include "sql/SqlScript.h"

namespace kestrel {

class CSqlHighlighter : public QSyntaxHighlighter {
    Q_OBJECT

public:
    // What a stretch of text is, for the formats and for tests.
    enum class EPart { Code, Keyword, String, Name, Number, Comment };

    explicit CSqlHighlighter(QTextDocument* pDocument);

    void SetDialect(const CSqlDialect& dialect);
    // The part at a position of a block, as last highlighted.
    static EPart PartAt(const QTextBlock& block, int nPosition);

protected:
    void highlightBlock(const QString& text) override;

private:
    void Mark(int nStart, int nLength, EPart part);

    CSqlDialect m_dialect;
    QTextCharFormat m_formats[6];
};

}  // namespace kestrel
