/*
 * Searches the visible cells of the listed rows for a text, a little at a time on the window's
 * thread. The cells are treated as one numbered run: row times the count of visible columns, plus
 * the position among those columns. Find works out the starting cell and fills m_search, RunSlice
 * looks at cells until its time is up and queues itself again, and EndSearch turns the hit's
 * number back into a row and column. m_nSearch marks which search a queued slice belongs to, so a
 * slice left over from a replaced or dropped search does nothing. A reset of the model ends the
 * search, because its cell numbers count on the rows it began with.
 */
#include "data/CFindBar.h"

#include <QApplication>
#include <QCheckBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTimer>
#include <QToolButton>
#include <algorithm>

#include "data/CRowListView.h"
#include "data/CRowModel.h"
#include "framework/odbc/TextUtil.h"
#include "framework/ui/HandlerGuard.h"
#include "framework/ui/QtText.h"

namespace kestrel {

namespace {

// A slice of the search on the window's thread: it looks at rows for this
// long before it lets the window answer again.
constexpr std::chrono::milliseconds kSliceTime{12};
// Rows looked at between two looks at the clock.
constexpr std::int64_t kRowsPerStep = 4096;

}  // namespace

// Each child gets the bar as its parent, so Qt deletes them with it and the raw pointers need no
// cleanup here.
CFindBar::CFindBar(CRowModel& model, CRowListView& list, QWidget* pParent)
    : QWidget(pParent),
      m_model(model),
      m_list(list),
      m_pBox(new QLineEdit(this)),
      m_pNext(new QPushButton(QStringLiteral("&Next"), this)),
      m_pPrevious(new QPushButton(QStringLiteral("&Previous"), this)),
      m_pMatchCase(new QCheckBox(QStringLiteral("&Match case"), this)),
      m_pNote(new QLabel(this)),
      m_pClose(new QToolButton(this)) {
    setObjectName(QStringLiteral("kestrelFindBar"));
    auto* pLayout = new QHBoxLayout(this);
    pLayout->setContentsMargins(0, 0, 0, 0);
    pLayout->setSpacing(6);
    auto* pLabel = new QLabel(QStringLiteral("Find:"), this);
    pLabel->setBuddy(m_pBox);
    pLayout->addWidget(pLabel);
    m_pBox->setObjectName(QStringLiteral("kestrelFindText"));
    m_pBox->setToolTip(
        QStringLiteral("The text to find in the rows listed: Enter finds the next cell that "
                       "holds it, Shift+Enter the one before; Escape closes"));
    m_pBox->setMinimumWidth(m_pBox->fontMetrics().averageCharWidth() * 12);
    pLayout->addWidget(m_pBox, 1);
    m_pNext->setToolTip(QStringLiteral("The next cell that holds the text (F3)"));
    m_pPrevious->setToolTip(QStringLiteral("The cell before that holds the text (Shift+F3)"));
    // Inside a dialog a push button is auto-default, and Enter could press it; the bar handles
    // Enter itself in eventFilter.
    m_pNext->setAutoDefault(false);
    m_pPrevious->setAutoDefault(false);
    pLayout->addWidget(m_pNext);
    pLayout->addWidget(m_pPrevious);
    m_pMatchCase->setToolTip(
        QStringLiteral("Find only the text with its capitals and small letters as typed"));
    pLayout->addWidget(m_pMatchCase);
    m_pNote->setTextFormat(Qt::PlainText);
    m_pNote->setObjectName(QStringLiteral("kestrelFindNote"));
    m_pNote->setMinimumWidth(0);
    // Ignored lets the layout squeeze the note below its text's width, so a long note cannot force
    // the window wider.
    m_pNote->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    pLayout->addWidget(m_pNote, 2);
    m_pClose->setText(QStringLiteral("\u2715"));
    m_pClose->setAutoRaise(true);
    m_pClose->setToolTip(QStringLiteral("Close the find bar (Escape)"));
    // A click on the button leaves the focus where it was, so Close can still tell whether the bar
    // had it.
    m_pClose->setFocusPolicy(Qt::NoFocus);
    pLayout->addWidget(m_pClose);

    Connect(m_pNext, &QPushButton::clicked, this, [this] { Find(true); });
    Connect(m_pPrevious, &QPushButton::clicked, this, [this] { Find(false); });
    Connect(m_pClose, &QToolButton::clicked, this, [this] { Close(); });
    // Another text or case: the next search starts afresh, the note goes.
    connect(m_pBox, &QLineEdit::textEdited, this, [this] { SetNote({}); });
    connect(m_pMatchCase, &QCheckBox::toggled, this, [this] { SetNote({}); });
    // Keys go to the focused child first, so Escape has to be caught on these four. The close
    // button takes no focus and needs no filter.
    for (QWidget* pChild :
         {static_cast<QWidget*>(m_pBox), static_cast<QWidget*>(m_pNext),
          static_cast<QWidget*>(m_pPrevious), static_cast<QWidget*>(m_pMatchCase)}) {
        pChild->installEventFilter(this);
    }
    // Rows that go (listed again, sorted, filtered) end a search that runs.
    connect(&m_model, &CRowModel::modelAboutToBeReset, this, [this] { GiveUp(); });
    connect(&m_model, &CRowModel::rowsForgotten, this, [this] { GiveUp(); });
    // An explicit hide keeps the bar out of sight when its parent is shown, and makes isHidden()
    // true, which Open, Close and Find test.
    hide();
}

CFindBar::~CFindBar() = default;

// The size hint comes from the layout, not from the present geometry.
int CFindBar::GetBarHeight() const {
    return sizeHint().height();
}

void CFindBar::Open() {
    // Noted before show(), so that shownChanged is sent for a real change and not when Open is
    // called on an open bar.
    const bool bWasHidden = isHidden();
    show();
    if (bWasHidden) {
        emit shownChanged();
    }
    m_pBox->setFocus(Qt::ShortcutFocusReason);
    m_pBox->selectAll();
}

// Drops a running search without searchEnded; the signal is sent when a search finishes or the
// rows change. The search and the mark on the found cell are cleared even if the bar is already
// hidden.
void CFindBar::Close() {
    m_search.reset();
    ++m_nSearch;
    SetNote({});
    m_list.ShowFoundCell(QModelIndex());
    if (isHidden()) {
        return;
    }
    // Asked before hide(), since hiding a widget takes the focus from it. The list gets the focus
    // only if the bar had it, so closing does not pull it from another control.
    const bool bHadFocus = isAncestorOf(QApplication::focusWidget());
    hide();
    emit shownChanged();
    if (bHadFocus) {
        m_list.setFocus(Qt::OtherFocusReason);
    }
}

// Returning true swallows the key, so Escape and Enter do not travel on to the surrounding window.
bool CFindBar::eventFilter(QObject* pObject, QEvent* pEvent) {
    if (pEvent->type() == QEvent::KeyPress) {
        const auto* pKey = static_cast<QKeyEvent*>(pEvent);
        if (pKey->key() == Qt::Key_Escape) {
            Close();
            return true;
        }
        // Key_Return is the main key and Key_Enter the one on the number pad; both must be tested.
        if (pObject == m_pBox && (pKey->key() == Qt::Key_Return || pKey->key() == Qt::Key_Enter)) {
            Find(!(pKey->modifiers() & Qt::ShiftModifier));
            return true;
        }
    }
    return QWidget::eventFilter(pObject, pEvent);
}

std::string CFindBar::GetNote() const {
    return FromQ(m_pNote->text());
}

void CFindBar::SetNote(const std::string& note, bool bWarning) {
    m_pNote->setText(ToQ(note));
    m_pNote->setToolTip(ToQ(note));  // whole, where the bar is narrow
    // The colour is set anew for each note from the bar's own palette, so the red of a warning
    // does not stay on the next note.
    QPalette colours = m_pNote->palette();
    colours.setColor(QPalette::WindowText,
                     bWarning ? QColor(170, 20, 20) : palette().color(QPalette::WindowText));
    m_pNote->setPalette(colours);
}

// Without a running search nothing happens, so a note about an earlier result survives a change of
// rows, and a second signal for the same change is ignored.
void CFindBar::GiveUp() {
    if (!m_search) {
        return;
    }
    m_search.reset();
    ++m_nSearch;
    SetNote("The rows changed while they were searched; search again.");
    emit searchEnded();
}

void CFindBar::Find(bool bForward) {
    const std::string text = FromQ(m_pBox->text());
    if (isHidden() || text.empty()) {
        Open();
    }
    if (text.empty()) {
        SetNote("Type the text to find.");
        return;
    }
    // The columns as the view shows them.
    std::vector<int> columns;
    const QHeaderView* pHeadings = m_list.horizontalHeader();
    // v is the position on screen and nColumn the model's column; they differ once the user has
    // moved a heading.
    for (int v = 0; v < pHeadings->count(); ++v) {
        const int nColumn = pHeadings->logicalIndex(v);
        if (!pHeadings->isSectionHidden(nColumn)) {
            columns.push_back(nColumn);
        }
    }
    // Widened to 64 bits before multiplying: 3 million rows of 1000 columns are 3,000,000,000
    // cells, more than an int holds.
    const auto nPerRow = static_cast<std::int64_t>(columns.size());
    const std::int64_t nCells = nPerRow * m_model.GetRowCount();
    ++m_nSearch;
    // Also reached when rows exist but the view hides all the columns.
    if (nCells == 0) {
        m_search.reset();
        SetNote("There are no rows to search.", true);
        emit searchEnded();
        return;
    }
    // From the cell after the current one (before it, backward); without a
    // current cell, from the first (the last).
    std::int64_t nStart = bForward ? -1 : nCells;
    const QModelIndex current = m_list.currentIndex();
    // With 3 visible columns and the current cell in row index 2, second column, nStart is 2 * 3 +
    // 1 = 7: forward begins at 8, backward at 6. If the current cell's column is hidden, nStart
    // keeps its default and the search begins at the first or last cell.
    if (current.isValid() && current.row() < m_model.GetRowCount()) {
        const auto at = std::find(columns.begin(), columns.end(), current.column());
        if (at != columns.end()) {
            nStart = current.row() * nPerRow + (at - columns.begin());
        }
    }
    // The values follow the order of CSearch's fields. nRemaining starts at the full cell count,
    // so the current cell is looked at last and a text that stands only there is found again.
    CSearch search{CTextFinder(text, m_pMatchCase->isChecked()),
                   std::move(columns),
                   nCells,
                   nStart + (bForward ? 1 : -1),
                   nCells,
                   bForward,
                   false,
                   text};
    // Happens when the current cell is the last one going forward, or the first going backward.
    // The search has then wrapped before looking at anything.
    if (search.nNext >= nCells) {
        search.nNext = 0;
        search.bWrapped = current.isValid();
    } else if (search.nNext < 0) {
        search.nNext = nCells - 1;
        search.bWrapped = current.isValid();
    }
    m_search = std::move(search);
    // The first slice runs at once, so a short search has ended, and searchEnded has been sent,
    // before Find returns.
    RunSlice();
}

void CFindBar::RunSlice() {
    const auto sliceEnd = std::chrono::steady_clock::now() + kSliceTime;
    CSearch& search = *m_search;
    const auto nPerRow = static_cast<std::int64_t>(search.columns.size());
    // The clock is read between whole steps: with 5 columns a step is at most 4096 * 5 = 20480
    // cells.
    const std::int64_t nStep = kRowsPerStep * nPerRow;
    while (search.nRemaining > 0) {
        // A run of cells up to the end (the start) of the rows, a step at a time.
        const std::int64_t nRun =
            std::min({search.nRemaining, nStep,
                      search.bForward ? search.nCells - search.nNext : search.nNext + 1});
        // nTo is the first cell not looked at, so a backward run to the start has nTo = -1. With
        // 30 cells and a forward start at 8, the first run is 8 to 30, leaving 8; the next is 0 to
        // 8 and ends with cell 7, the current one.
        const std::int64_t nTo = search.bForward ? search.nNext + nRun : search.nNext - nRun;
        const std::int64_t nFound =
            m_model.FindCell(search.finder, search.columns, search.nNext, nTo);
        if (nFound >= 0) {
            EndSearch(nFound);
            return;
        }
        search.nRemaining -= nRun;
        search.nNext = nTo;
        // Wraps only while cells remain, so that bWrapped is not set by a run that merely finishes
        // at the edge.
        if (search.nRemaining > 0 && (search.nNext >= search.nCells || search.nNext < 0)) {
            search.nNext = search.bForward ? 0 : search.nCells - 1;
            search.bWrapped = true;
        }
        // Tested after a run, so each slice gets at least one run done and the search moves on
        // even on a slow machine.
        if (search.nRemaining > 0 && std::chrono::steady_clock::now() >= sliceEnd) {
            // The window answers; the search goes on in the next slice.
            if (m_pNote->text() != QStringLiteral("Searching...")) {
                SetNote("Searching...");
            }
            const std::uint64_t nSearch = m_nSearch;
            // A zero timer lets waiting window events be handled first. With this as the context,
            // Qt drops the call if the bar is destroyed. The captured number is compared because
            // Find may have put another search in m_search meanwhile.
            QTimer::singleShot(0, this, [this, nSearch] {
                if (m_search && nSearch == m_nSearch) {
                    RunSlice();
                }
            });
            return;
        }
    }
    EndSearch(-1);
}

void CFindBar::EndSearch(std::int64_t nFound) {
    // Taken out before any signal is sent, so IsSearching() is already false for those who hear
    // searchEnded, and they may start another search.
    const CSearch search = std::move(*m_search);
    m_search.reset();
    if (nFound < 0) {
        m_list.ShowFoundCell(QModelIndex());
        SetNote(
            FormatText(m_pMatchCase->isChecked() ? "\u201C%s\u201D was not found (case matched)."
                                                 : "\u201C%s\u201D was not found.",
                       {search.text}),
            true);
        emit searchEnded();
        return;
    }
    const auto nPerRow = static_cast<std::int64_t>(search.columns.size());
    // Reverses the numbering: cell 7 with 3 visible columns is row 7 / 3 = 2 and position 7 % 3 =
    // 1, which search.columns turns into the model's column. The note counts rows from 1 and says
    // row 3.
    const auto nRow = static_cast<int>(nFound / nPerRow);
    const int nColumn = search.columns[static_cast<std::size_t>(nFound % nPerRow)];
    m_list.ShowFoundCell(m_model.index(nRow, nColumn));
    const std::string where =
        FormatText("Row %s, %s", {std::to_string(nRow + 1),
                                  m_model.GetColumns()[static_cast<std::size_t>(nColumn)].strName});
    if (search.bWrapped) {
        // Gone on from the other end of the rows.
        SetNote(FormatText(
            search.bForward ? "%s (past the end, from the top)" : "%s (past the top, from the end)",
            {where}));
    } else {
        SetNote(where);
    }
    emit searchEnded();
}

}  // namespace kestrel
