/*
 * Connects the header's filter boxes with the page's listing choice. SetBoxes and ShowState push
 * column kinds and applied filters from the choice into the boxes, and Read goes the other way,
 * parsing the boxes into a filter that it hands back without storing it in the choice. The class
 * keeps no state of its own, only references to the model, the list and the choice, which must
 * outlive it.
 */
#include "data/CFilterLine.h"

#include <QLineEdit>

#include "data/CFilterHeader.h"
#include "data/CListingChoice.h"
#include "data/CRowListView.h"
#include "data/CRowModel.h"
#include "data/RowFilter.h"
#include "framework/ui/QtText.h"

namespace kestrel {

CFilterLine::CFilterLine(const CRowModel& model, CRowListView& list, const CListingChoice& choice)
    : m_model(model), m_list(list), m_choice(choice) {}

// The header ignores a column that has no box, so the model must already show the listed columns
// when this runs.
void CFilterLine::SetBoxes() {
    CFilterHeader& boxes = m_list.GetFilterHeader();
    const QString how = m_choice.IsTable() ? QStringLiteral("The data source filters the table.")
                                           : QStringLiteral("The rows listed are filtered here.");
    const std::vector<CODBCFieldInfo>& columns = m_choice.GetColumns();
    for (std::size_t c = 0; c < columns.size(); ++c) {
        const int nColumn = static_cast<int>(c);
        switch (FilterKindOf(columns[c].m_nSQLType)) {
            case FilterKind::Text:
                boxes.SetBoxEnabled(
                    nColumn, true,
                    QStringLiteral(
                        "The rows whose value contains the text (case ignored); * and ? are "
                        "wildcards of the whole value (Ber* begins with Ber). =, <>, <, <=, >, >= "
                        "compare; NULL, NOT NULL. Enter applies, Escape clears. ") +
                        how);
                break;
            case FilterKind::None:
                boxes.SetBoxEnabled(nColumn, false,
                                    QStringLiteral("Binary values cannot be filtered."));
                break;
            default:
                boxes.SetBoxEnabled(
                    nColumn, true,
                    QStringLiteral("The rows whose value equals this one; =, <>, <, <=, >, >= "
                                   "compare; NULL, NOT NULL. Enter applies, Escape clears. ") +
                        how);
                break;
        }
    }
}

// Each column is set to Applied or Plain, which also removes an earlier Refused mark. With filters
// on columns 0 and 2 of three, boxes 0 and 2 are tinted and box 1 is plain.
void CFilterLine::ShowState() {
    CFilterHeader& boxes = m_list.GetFilterHeader();
    const std::shared_ptr<const CRowFilter>& pFilter = m_choice.GetFilter();
    for (int c = 0; c < m_model.columnCount(); ++c) {
        bool bApplied = false;
        if (pFilter) {
            for (const CColumnFilter& filter : pFilter->GetFilters()) {
                bApplied = bApplied || filter.nColumn == c;
            }
        }
        boxes.SetBoxState(
            c, bApplied ? CFilterHeader::BoxState::Applied : CFilterHeader::BoxState::Plain);
    }
}

void CFilterLine::ShowTexts() {
    m_list.GetFilterHeader().SetTexts(m_choice.GetFilterTexts());
    ShowState();
}

// Empties the boxes only. The tint still follows the choice's filter, so a box stays marked as
// applied while the choice holds a filter for its column.
void CFilterLine::Clear() {
    m_list.GetFilterHeader().SetTexts({});
    ShowState();
}

std::string CFilterLine::Read(std::vector<std::string>& texts,
                              std::shared_ptr<const CRowFilter>& pFilter) {
    CFilterHeader& boxes = m_list.GetFilterHeader();
    const std::vector<CODBCFieldInfo>& columns = m_choice.GetColumns();
    texts = boxes.GetTexts();
    // Makes texts match the columns one to one, padding with empty texts, so texts[c] below is
    // always valid.
    texts.resize(columns.size());
    // Every box read; a text that is no filter is said, and nothing is sent.
    std::vector<CColumnFilter> filters;
    std::string refused;
    for (std::size_t c = 0; c < columns.size(); ++c) {
        const CODBCFieldInfo& column = columns[c];
        const CParsedFilter parsed =
            ParseColumnFilter(static_cast<int>(c), column.m_strName, column.m_nSQLType, texts[c]);
        if (!parsed.strError.empty()) {
            boxes.SetBoxState(static_cast<int>(c), CFilterHeader::BoxState::Refused,
                              ToQ(parsed.strError));
            // Keeps the first reason but goes on parsing, so each bad box gets marked: with
            // columns 1 and 2 refused, both turn red and column 1's reason is returned.
            if (refused.empty()) {
                refused = parsed.strError;
            }
        } else if (parsed.bFilter) {
            filters.push_back(parsed.filter);
        }
    }
    // Built from the accepted boxes even when another was refused, so a caller has to look at the
    // returned reason before using pFilter.
    pFilter = filters.empty() ? nullptr : std::make_shared<CRowFilter>(std::move(filters));
    return refused;
}

void CFilterLine::FocusCurrentColumn() {
    const QModelIndex current = m_list.currentIndex();
    // With no current cell the first column's box is taken. The box of a hidden column is not
    // visible and a binary column's is disabled; in both cases the focus stays where it is.
    QLineEdit* pBox = m_list.GetFilterHeader().GetBox(current.isValid() ? current.column() : 0);
    if (pBox != nullptr && pBox->isVisible() && pBox->isEnabled()) {
        pBox->setFocus(Qt::ShortcutFocusReason);
        // With the old text selected, typing replaces it.
        pBox->selectAll();
    }
}

}  // namespace kestrel
