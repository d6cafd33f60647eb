#pragma once
// The sort and the filter the user chooses, applied to the rows listed. A
// click on a heading sorts by its column (again: the other way); the filter
// line's texts narrow the rows (CFilterLine reads them), together with the
// sort. The page's table is listed again with them, so the data source sorts
// and filters (after asking about changes not saved; refused, what was
// listed stays). The rows of the user's own statement are filtered and sorted
// where they are listed, on a thread of their own (CRowModel::StartArrange):
// meanwhile the note says what runs and Cancel takes Stop's place; cancelled,
// or short of memory, the rows show as they did and the headings and the
// filter line say so again. The headings' indicator shows the sort chosen.

#include <QObject>
#include <QString>
#include <functional>
#include <string>
#include <utility>

#include "data/CListingChoice.h"

class QPushButton;
class QWidget;

namespace kestrel {

class CDataEditing;
class CDataListing;
class CFilterLine;
class CRowListView;
class CRowModel;

class CRowsArranging : public QObject {
    Q_OBJECT

public:
    // listTable lists the page's table again with the choice's sort and filter
    // (false: the data source refused it, and said so).
    CRowsArranging(CRowModel& model, CRowListView& list, CDataListing& listing, QPushButton& cancel,
                   CListingChoice& choice, CFilterLine& filterLine, CDataEditing& editing,
                   std::function<bool()> listTable, QWidget* pOwner);

    // A click on heading nColumn: sorted by it, ascending; again, descending.
    void SortBy(int nColumn);
    // The filter line's texts applied (bAtOnce: Enter or Escape in a box). A
    // text that cannot be a filter is said (a message box too when bAtOnce)
    // and nothing is sent.
    void ApplyFilter(bool bAtOnce);
    // Filters and sorts a statement's rows as chosen (every row in the
    // listing's order when neither is); note, with %s for the rows, is what
    // the note says meanwhile (empty: "Sorting N rows by column...").
    void Arrange(const std::string& note);
    // Cancel: the rows keep the order and filter they have.
    void Cancel();
    // The rows go: a run stops, Cancel hides.
    void Drop();
    // The headings' indicator shows the sort chosen.
    void ShowSortIndicator();

signals:
    // The note's end is to say it anew.
    void noteChanged();
    // The rows show arranged (or as before): the note's end and the commands follow.
    void shown();
    // A filter or sort that ran on its thread ended (done, or not for want of memory).
    void ended();

private:
    // A sort or filter chosen for a statement's rows: what shows now is kept to
    // go back to. False when a listing runs: it stops first, and its rows are
    // arranged when it has ended; true when they can be arranged now.
    bool Choose(CListingChoice::CArrangement wanted);
    // Sorts a statement's rows by the column chosen (nothing without one).
    void Sort();
    // A filter or sort of a statement's rows was cancelled or failed: what showed before.
    void RestoreBefore();

    CRowModel& m_model;
    CRowListView& m_list;
    CDataListing& m_listing;
    QPushButton& m_cancel;
    CListingChoice& m_choice;
    CFilterLine& m_filterLine;
    CDataEditing& m_editing;
    std::function<bool()> m_listTable;
    QWidget* m_pOwner;
    std::pair<QString, QString> m_noteBefore;  // the note a run replaces meanwhile
};

}  // namespace kestrel
