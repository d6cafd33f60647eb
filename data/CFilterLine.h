#pragma once
// The Data page's filter line kept to what the page lists (CListingChoice):
// each box's tool tip for its column's kind (a binary column's box disabled),
// which boxes' filters apply, the boxes' texts read into a filter (a text that
// is no filter marked refused, with why), the texts chosen shown again, and
// the focus to the current column's box. What a text means is RowFilter's.

#include <memory>
#include <string>
#include <vector>

namespace kestrel {

class CListingChoice;
class CRowFilter;
class CRowListView;
class CRowModel;

class CFilterLine {
public:
    CFilterLine(const CRowModel& model, CRowListView& list, const CListingChoice& choice);

    // What each column's box takes, for the columns listed.
    void SetBoxes();
    // The boxes show which filters apply.
    void ShowState();
    // The boxes show the filter's texts as chosen (and which apply).
    void ShowTexts();
    // The boxes emptied.
    void Clear();
    // Reads the boxes, one text a column listed, into a filter (nullptr: none).
    // Returns why the first refused text is no filter (empty: none is); each
    // refused box says why in its tool tip.
    std::string Read(std::vector<std::string>& texts, std::shared_ptr<const CRowFilter>& pFilter);
    // Filter this column: the focus goes to the current column's box.
    void FocusCurrentColumn();

private:
    const CRowModel& m_model;
    CRowListView& m_list;
    const CListingChoice& m_choice;
};

}  // namespace kestrel
