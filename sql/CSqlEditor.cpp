/*
 * A plain text editor for SQL with line numbers, name completion and keys that ask its owner to
 * run something or step through the history. Key presses reach keyPressEvent first, which emits a
 * signal, opens the completion popup or lets the base class edit the text. Completion matches the
 * shown names against the word before the cursor, then inserts the statement form stored with the
 * chosen name. Outside callers give and get positions as byte offsets in the local 8-bit encoding,
 * which are converted to and from Qt's character positions here.
 */
#include "sql/CSqlEditor.h"

#include <QAbstractItemView>
#include <QCompleter>
#include <QFontDatabase>
#include <QKeyEvent>
#include <QPainter>
#include <QScrollBar>
#include <QStandardItemModel>
#include <QTextBlock>

#include "framework/ui/QtText.h"
#include "sql/CSqlHighlighter.h"

namespace kestrel {

namespace {

// The item role holding a name's statement form; the popup shows and matches the plain name.
constexpr int kSqlRole = Qt::UserRole + 1;

// The strip in the editor's left margin. It holds no state and passes measuring and painting to
// the editor, which knows where the text blocks lie.
class CLineNumberArea : public QWidget {
public:
    explicit CLineNumberArea(CSqlEditor* pEditor) : QWidget(pEditor), m_pEditor(pEditor) {}
    QSize sizeHint() const override { return {m_pEditor->LineNumberAreaWidth(), 0}; }

protected:
    void paintEvent(QPaintEvent* pEvent) override { m_pEditor->PaintLineNumbers(pEvent); }

private:
    CSqlEditor* m_pEditor;
};

bool IsWordChar(QChar c) {
    return c.isLetterOrNumber() || c == u'_';
}

bool IsEnter(const QKeyEvent& e) {
    return e.key() == Qt::Key_Return || e.key() == Qt::Key_Enter;
}

}  // namespace

CSqlEditor::CSqlEditor(QWidget* pParent)
    : QPlainTextEdit(pParent),
      m_pHighlighter(new CSqlHighlighter(document())),
      m_pLineNumbers(new CLineNumberArea(this)),
      m_pCompleter(new QCompleter(this)),
      m_pNames(new QStandardItemModel(this)) {
    setObjectName(QStringLiteral("kestrelSqlEditor"));
    QFont font = QFontDatabase::systemFont(QFontDatabase::FixedFont);
    setFont(font);
    setLineWrapMode(QPlainTextEdit::NoWrap);
    setTabStopDistance(fontMetrics().horizontalAdvance(QLatin1Char(' ')) * 4);
    setPlaceholderText(QStringLiteral(
        "Type SQL here. Ctrl+Enter runs the statement at the cursor, Ctrl+Shift+Enter the "
        "selection or the whole script."));
    // A new digit in the line count widens the strip, so the text's margin has to follow.
    connect(this, &QPlainTextEdit::blockCountChanged, this,
            [this] { setViewportMargins(LineNumberAreaWidth(), 0, 0, 0); });
    connect(this, &QPlainTextEdit::updateRequest, this, &CSqlEditor::UpdateLineNumberArea);
    setViewportMargins(LineNumberAreaWidth(), 0, 0, 0);

    m_pCompleter->setModel(m_pNames);
    m_pCompleter->setCaseSensitivity(Qt::CaseInsensitive);
    m_pCompleter->setCompletionMode(QCompleter::PopupCompletion);
    m_pCompleter->setModelSorting(QCompleter::CaseInsensitivelySortedModel);
    m_pCompleter->setWidget(this);
    connect(m_pCompleter, qOverload<const QModelIndex&>(&QCompleter::activated), this,
            [this](const QModelIndex& index) { InsertCompletion(index); });
}

CSqlEditor::~CSqlEditor() = default;

void CSqlEditor::SetDialect(const CSqlDialect& dialect) {
    m_dialect = dialect;
    m_pHighlighter->SetDialect(dialect);
}

void CSqlEditor::SetCompletions(const std::vector<std::pair<std::string, std::string>>& names) {
    m_pNames->clear();
    std::vector<std::pair<QString, QString>> sorted;
    for (const auto& [shown, sql] : names) {
        sorted.emplace_back(ToQ(shown), ToQ(sql));
    }
    // The completer was told that its model is sorted without regard to case and searches it on
    // that basis; another order here would make it miss names.
    std::sort(sorted.begin(), sorted.end(), [](const auto& a, const auto& b) {
        return QString::compare(a.first, b.first, Qt::CaseInsensitive) < 0;
    });
    // Equal neighbours collapse into one: a column "id" read from three tables is offered once.
    // Both texts must match, so names that differ only in case stay apart.
    sorted.erase(std::unique(sorted.begin(), sorted.end()), sorted.end());
    for (const auto& [shown, sql] : sorted) {
        auto* pItem = new QStandardItem(shown);
        pItem->setData(sql, kSqlRole);
        m_pNames->appendRow(pItem);
    }
}

QString CSqlEditor::WordBeforeCursor() const {
    const QTextCursor cursor = textCursor();
    const QString line = cursor.block().text();
    int i = cursor.positionInBlock();
    const int end = i;
    // In "SELECT cust" with the cursor at 11, i walks back to 7, just after the space, and the
    // result is "cust". After a space or a dot the word is empty.
    while (i > 0 && IsWordChar(line[i - 1])) {
        --i;
    }
    return line.mid(i, end - i);
}

void CSqlEditor::Complete() {
    const QString prefix = WordBeforeCursor();
    m_pCompleter->setCompletionPrefix(prefix);
    if (m_pCompleter->completionCount() == 0) {
        m_pCompleter->popup()->hide();
        return;
    }
    // Preselects the first match, so that Enter takes it without an arrow key.
    m_pCompleter->popup()->setCurrentIndex(m_pCompleter->completionModel()->index(0, 0));
    QRect rect = cursorRect();
    rect.setWidth(m_pCompleter->popup()->sizeHintForColumn(0) +
                  m_pCompleter->popup()->verticalScrollBar()->sizeHint().width());
    m_pCompleter->complete(rect);
}

void CSqlEditor::InsertCompletion(const QModelIndex& index) {
    const QString sql = index.data(kSqlRole).toString();
    if (sql.isEmpty()) {
        return;
    }
    QTextCursor cursor = textCursor();
    // The typed prefix is selected and replaced, not completed, because the statement form may
    // begin with a quote or differ in case: "ord" can become "Order" with its quotes.
    const int nPrefix = static_cast<int>(WordBeforeCursor().size());
    cursor.movePosition(QTextCursor::Left, QTextCursor::KeepAnchor, nPrefix);
    cursor.insertText(sql);
    setTextCursor(cursor);
}

void CSqlEditor::keyPressEvent(QKeyEvent* pEvent) {
    // Without the keypad flag, Enter on the keypad compares equal to the main one below.
    const Qt::KeyboardModifiers mods = pEvent->modifiers() & ~Qt::KeypadModifier;
    if (m_pCompleter->popup()->isVisible()) {
        switch (pEvent->key()) {
            case Qt::Key_Return:
            case Qt::Key_Enter:
            case Qt::Key_Tab:
            case Qt::Key_Escape:
                // Only the bare keys go to the completer; Ctrl+Enter still runs the statement
                // while the popup is open.
                if (mods == Qt::NoModifier) {
                    pEvent->ignore();  // the completer takes them
                    return;
                }
                break;
            default:
                break;
        }
    }
    if (IsEnter(*pEvent) && mods == Qt::ControlModifier) {
        emit runStatementRequested();
        return;
    }
    if (IsEnter(*pEvent) && mods == (Qt::ControlModifier | Qt::ShiftModifier)) {
        emit runScriptRequested();
        return;
    }
    if ((pEvent->key() == Qt::Key_Up || pEvent->key() == Qt::Key_Down) &&
        mods == Qt::ControlModifier) {
        emit historyStepRequested(pEvent->key() == Qt::Key_Up ? -1 : 1);
        return;
    }
    if (pEvent->key() == Qt::Key_Space && mods == Qt::ControlModifier) {
        Complete();
        return;
    }
    // The base class inserts the character first, so WordBeforeCursor below already includes it.
    QPlainTextEdit::keyPressEvent(pEvent);
    // Two letters of a name offer the names that begin so.
    const QString typed = pEvent->text();
    // After "o" nothing opens; "or" opens the popup, and each further letter narrows it. A typed
    // character that cannot be part of a name, such as a space, closes it.
    if (!typed.isEmpty() && IsWordChar(typed.back()) && !(mods & Qt::ControlModifier)) {
        if (WordBeforeCursor().size() >= 2) {
            Complete();
        }
    } else if (m_pCompleter->popup()->isVisible() && !typed.isEmpty()) {
        m_pCompleter->popup()->hide();
    }
}

std::string CSqlEditor::GetScript() const {
    return FromQ(toPlainText());
}

// Counts bytes, not characters: in UTF-8 a cursor after "é=" stands at character 2 but offset 3.
std::size_t CSqlEditor::GetCursorOffset() const {
    return static_cast<std::size_t>(
        toPlainText().left(textCursor().position()).toLocal8Bit().size());
}

std::pair<std::size_t, std::size_t> CSqlEditor::GetSelectionOffsets() const {
    const QString text = toPlainText();
    const QTextCursor cursor = textCursor();
    const auto bytes = [&](int nPosition) {
        return static_cast<std::size_t>(text.left(nPosition).toLocal8Bit().size());
    };
    // The start is never past the end, whichever way the user selected; without a selection both
    // are the cursor's offset.
    return {bytes(cursor.selectionStart()), bytes(cursor.selectionEnd())};
}

void CSqlEditor::SelectOffsets(std::size_t nBegin, std::size_t nEnd) {
    const QByteArray bytes = toPlainText().toLocal8Bit();
    // The way back from bytes to characters: decodes the text before the offset and counts its
    // characters. An offset past the end gives the end.
    const auto position = [&](std::size_t n) {
        return static_cast<int>(
            QString::fromLocal8Bit(bytes.left(static_cast<qsizetype>(n))).size());
    };
    QTextCursor cursor(document());
    cursor.setPosition(position(nBegin));
    cursor.setPosition(position(nEnd), QTextCursor::KeepAnchor);
    setTextCursor(cursor);
    ensureCursorVisible();
}

void CSqlEditor::ReplaceText(const QString& text) {
    // Editing through a cursor keeps the undo history, which setPlainText would clear, so the user
    // can undo the replacement.
    QTextCursor cursor(document());
    cursor.select(QTextCursor::Document);
    cursor.insertText(text);
    setTextCursor(cursor);
}

int CSqlEditor::LineNumberAreaWidth() const {
    int digits = 2;
    // Up to 99 lines take two digits; at 100 the loop runs once and gives three, at 1234 twice and
    // gives four. The minimum of two keeps the margin still in short scripts.
    for (int n = std::max(1, blockCount()); n >= 100; n /= 10) {
        ++digits;
    }
    return 8 + fontMetrics().horizontalAdvance(QLatin1Char('9')) * digits;
}

void CSqlEditor::UpdateLineNumberArea(const QRect& rect, int dy) {
    // On scrolling, the strip's pixels move along with the text; otherwise only the changed band
    // is painted again.
    if (dy != 0) {
        m_pLineNumbers->scroll(0, dy);
    } else {
        m_pLineNumbers->update(0, rect.y(), m_pLineNumbers->width(), rect.height());
    }
}

void CSqlEditor::resizeEvent(QResizeEvent* pEvent) {
    QPlainTextEdit::resizeEvent(pEvent);
    const QRect r = contentsRect();
    m_pLineNumbers->setGeometry(QRect(r.left(), r.top(), LineNumberAreaWidth(), r.height()));
}

void CSqlEditor::PaintLineNumbers(QPaintEvent* pEvent) {
    QPainter painter(m_pLineNumbers);
    painter.fillRect(pEvent->rect(), palette().color(QPalette::AlternateBase));
    painter.setPen(palette().color(QPalette::PlaceholderText));
    QTextBlock block = firstVisibleBlock();
    int top = qRound(blockBoundingGeometry(block).translated(contentOffset()).top());
    const int width = m_pLineNumbers->width() - 4;
    const int height = fontMetrics().height();
    // Walks down from the first visible block and stops below the area to paint. Blocks above that
    // area draw nothing but still advance top, which the next block's position depends on.
    while (block.isValid() && top <= pEvent->rect().bottom()) {
        const int bottom = top + qRound(blockBoundingRect(block).height());
        if (block.isVisible() && bottom >= pEvent->rect().top()) {
            painter.drawText(0, top, width, height, Qt::AlignRight,
                             QString::number(block.blockNumber() + 1));
        }
        block = block.next();
        top = bottom;
    }
}

}  // namespace kestrel
