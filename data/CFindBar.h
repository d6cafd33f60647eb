#pragma once
// Find in the rows listed (Ctrl+F): a bar under the rows with the text to
// find, Next and Previous (F3, Shift+F3; Enter and Shift+Enter in the box),
// "Match case" (off: case ignored as the locale folds letters) and a note.
// From the current cell on, row by row in the order the rows show, cell by
// cell in the columns' order; the cell found becomes current, its row
// highlighted, scrolled to and drawn apart. Past the last row it goes on
// from the first (and the note says so); "not found" is said. Nothing is
// sent to the data source. The cells are searched in the row store itself,
// in slices of a few milliseconds, so the window keeps answering however
// many rows there are. Escape closes the bar.

#include <QWidget>
#include <chrono>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "data/TextMatch.h"

class QCheckBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QToolButton;

namespace kestrel {

class CRowListView;
class CRowModel;

class CFindBar : public QWidget {
    Q_OBJECT

public:
    CFindBar(CRowModel& model, CRowListView& list, QWidget* pParent);
    ~CFindBar() override;

    // Shows the bar, the box focused with its text selected.
    void Open();
    // Hides it; the rows get the focus, the cell found is no longer drawn apart.
    void Close();
    // Next (bForward) or previous: the bar opens first when it is closed or
    // its box is empty.
    void Find(bool bForward);
    bool IsSearching() const { return m_search.has_value(); }
    // What the note says.
    std::string GetNote() const;
    QLineEdit& GetBox() const { return *m_pBox; }
    QCheckBox& GetMatchCase() const { return *m_pMatchCase; }
    // The height the bar takes.
    int GetBarHeight() const;

signals:
    // A search ended (found, not found, or given up because the rows changed).
    void searchEnded();
    // The bar opened or closed (the page makes room for it).
    void shownChanged();

protected:
    bool eventFilter(QObject* pObject, QEvent* pEvent) override;

private:
    struct CSearch {
        CTextFinder finder;
        std::vector<int> columns;  // in the order the view shows them
        std::int64_t nCells = 0;
        std::int64_t nNext = 0;       // the next cell to look at
        std::int64_t nRemaining = 0;  // cells not looked at yet
        bool bForward = true;
        bool bWrapped = false;
        std::string text;
    };
    void RunSlice();
    void EndSearch(std::int64_t nFound);
    void SetNote(const std::string& note, bool bWarning = false);
    void GiveUp();

    CRowModel& m_model;
    CRowListView& m_list;
    QLineEdit* m_pBox;
    QPushButton* m_pNext;
    QPushButton* m_pPrevious;
    QCheckBox* m_pMatchCase;
    QLabel* m_pNote;
    QToolButton* m_pClose;
    std::optional<CSearch> m_search;
    std::uint64_t m_nSearch = 0;  // the number of the last search started
};

}  // namespace kestrel
