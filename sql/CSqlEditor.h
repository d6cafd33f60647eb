#pragma once
// The SQL page's editor: several lines in a fixed-width font, line numbers at
// the left, SQL highlighted (CSqlHighlighter), table and column names
// completed from the catalog (inserted as they go into a statement: quoted
// where the name needs it), and the page's keys: Ctrl+Enter runs the
// statement at the cursor, Ctrl+Shift+Enter the selection or the whole
// script, Ctrl+Up and Ctrl+Down step through the history.

#include <QPlainTextEdit>
#include <string>
#include <utility>
#include <vector>

#include "sql/SqlScript.h"

class QCompleter;
class QStandardItemModel;

namespace kestrel {

class CSqlHighlighter;

class CSqlEditor : public QPlainTextEdit {
    Q_OBJECT

public:
    explicit CSqlEditor(QWidget* pParent = nullptr);
    ~CSqlEditor() override;

    void SetDialect(const CSqlDialect& dialect);
    const CSqlDialect& GetDialect() const { return m_dialect; }
    // What completion offers: each name as shown and as it goes into a statement.
    void SetCompletions(const std::vector<std::pair<std::string, std::string>>& names);
    QCompleter* GetCompleter() const { return m_pCompleter; }
    // Offers the names that begin as the word before the cursor (Ctrl+Space
    // does, and typing two letters of a name).
    void Complete();

    // The text (UTF-8) and the cursor and selection as byte offsets into it.
    std::string GetScript() const;
    std::size_t GetCursorOffset() const;
    // The selection's byte range; begin == end when nothing is selected.
    std::pair<std::size_t, std::size_t> GetSelectionOffsets() const;
    // Selects a byte range of the text (a statement that failed).
    void SelectOffsets(std::size_t nBegin, std::size_t nEnd);
    // Replaces the whole text as an edit the user can undo.
    void ReplaceText(const QString& text);

    int LineNumberAreaWidth() const;
    void PaintLineNumbers(QPaintEvent* pEvent);

signals:
    void runStatementRequested();
    void runScriptRequested();
    // -1: an older statement of the history, +1: a newer one.
    void historyStepRequested(int nStep);

protected:
    void keyPressEvent(QKeyEvent* pEvent) override;
    void resizeEvent(QResizeEvent* pEvent) override;

private:
    QString WordBeforeCursor() const;
    void InsertCompletion(const QModelIndex& index);
    void UpdateLineNumberArea(const QRect& rect, int dy);

    CSqlDialect m_dialect;
    CSqlHighlighter* m_pHighlighter;
    QWidget* m_pLineNumbers;
    QCompleter* m_pCompleter;
    QStandardItemModel* m_pNames;
};

}  // namespace kestrel
