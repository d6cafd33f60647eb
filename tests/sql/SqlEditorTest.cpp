// The SQL page's editor: highlighting of each part of SQL (over several lines
// too, with the data source's dialect) and the completion of names as they go
// into a statement.

#include <gtest/gtest.h>

#include <QAbstractItemModel>
#include <QCompleter>
#include <QTextBlock>

#include "framework/ui/QtText.h"
#include "sql/CSqlEditor.h"
#include "sql/CSqlHighlighter.h"

namespace kestrel::test {
namespace {

using EPart = CSqlHighlighter::EPart;

// The part shown at the first place of `what` in the editor's text.
EPart PartOf(CSqlEditor& editor, const QString& what, int nOffset = 0) {
    const int nPosition = static_cast<int>(editor.toPlainText().indexOf(what)) + nOffset;
    const QTextBlock block = editor.document()->findBlock(nPosition);
    return CSqlHighlighter::PartAt(block, nPosition - block.position());
}

TEST(SqlEditor, HighlightsEachPartOfSql) {
    CSqlEditor editor;
    editor.SetDialect(CSqlDialect::ForDbms("PostgreSQL"));
    editor.setPlainText(
        QStringLiteral("SELECT name, 42, 'a -- b' AS \"Quoted Name\" -- a comment\n"
                       "FROM t /* one\n"
                       "two */ WHERE x = 1;\n"
                       "CREATE FUNCTION f() RETURNS int AS $body$\n"
                       "BEGIN RETURN 'x'; END\n"
                       "$body$ LANGUAGE plpgsql;"));
    EXPECT_EQ(PartOf(editor, "SELECT"), EPart::Keyword);
    EXPECT_EQ(PartOf(editor, "name"), EPart::Code);
    EXPECT_EQ(PartOf(editor, "42"), EPart::Number);
    EXPECT_EQ(PartOf(editor, "a -- b"), EPart::String);
    EXPECT_EQ(PartOf(editor, "Quoted Name"), EPart::Name);
    EXPECT_EQ(PartOf(editor, "a comment"), EPart::Comment);
    EXPECT_EQ(PartOf(editor, "two */"), EPart::Comment);  // the comment's second line
    EXPECT_EQ(PartOf(editor, "WHERE"), EPart::Keyword);
    EXPECT_EQ(PartOf(editor, "BEGIN RETURN"), EPart::String);  // inside the body
    EXPECT_EQ(PartOf(editor, "LANGUAGE"), EPart::Keyword);     // after it

    // MariaDB's # comments and backslash escapes; elsewhere # is code.
    editor.SetDialect(CSqlDialect::ForDbms("MariaDB"));
    editor.setPlainText(QStringLiteral("SELECT 'it\\'s' # note\nFROM `t`"));
    EXPECT_EQ(PartOf(editor, "s'"), EPart::String);
    EXPECT_EQ(PartOf(editor, "note"), EPart::Comment);
    EXPECT_EQ(PartOf(editor, "`t`", 1), EPart::Name);
    editor.SetDialect(CSqlDialect::ForDbms("SQLite"));
    editor.setPlainText(QStringLiteral("SELECT 1 # note"));
    EXPECT_EQ(PartOf(editor, "note"), EPart::Code);
}

TEST(SqlEditor, CompletesNamesAsTheyGoIntoAStatement) {
    CSqlEditor editor;
    editor.SetCompletions({{"orders", "orders"},
                           {"Order Items", "\"Order Items\""},
                           {"ordered", "ordered"},
                           {"customers", "customers"}});
    editor.show();
    editor.setPlainText(QStringLiteral("SELECT * FROM ord"));
    editor.moveCursor(QTextCursor::End);
    editor.Complete();
    QCompleter* pCompleter = editor.GetCompleter();
    ASSERT_EQ(pCompleter->completionCount(), 3);
    // The one chosen goes in quoted where the name needs it.
    for (int i = 0; i < pCompleter->completionCount(); ++i) {
        pCompleter->setCurrentRow(i);
        if (pCompleter->currentCompletion() == QStringLiteral("Order Items")) {
            emit pCompleter->activated(pCompleter->currentIndex());
        }
    }
    EXPECT_EQ(editor.toPlainText(), QStringLiteral("SELECT * FROM \"Order Items\""));
}

}  // namespace
}  // namespace kestrel::test
