/*
 * Presents stored rows to a Qt view in three layers: the texts in m_store, the edits in m_edits
 * laid over them, and m_order, which maps shown rows to store rows while a sort or filter is on.
 * Rows enter the store first and show only once Commit lists them. A background run computes a new
 * order and ApplyOrder installs it on the model's thread; methods that change the store or the
 * columns cancel that run first. Edits are kept by store row, so they stay with their row when the
 * order changes.
 */
#include "data/CRowModel.h"

#include <sqlext.h>

#include <algorithm>

#include "data/RowFilter.h"
#include "data/TextMatch.h"
#include "framework/odbc/TextUtil.h"
#include "framework/ui/QtText.h"
#include "framework/ui/QueuedCall.h"
#include "framework/ui/RowText.h"

namespace kestrel {

namespace {

// A NULL cell's text on the screen (greyed; never stored as a text).
constexpr const char* kNullText = "NULL";
// Texts longer than this (or of several lines) show whole in a tooltip.
constexpr std::size_t kTooltipFrom = 40;
constexpr std::size_t kTooltipBytes = 2000;

// A cell shows at most this many bytes of its text (a row is one line high and
// no column is wider than 65535 pixels); the model keeps the whole text.
constexpr std::size_t kShownBytes = 16 * 1024;

std::string_view ShownPart(std::string_view text) {
    return LeftBytes(text, kShownBytes);
}

}  // namespace

CRowModel::CRowModel(QObject* pParent) : QAbstractTableModel(pParent) {
    // Single shot: the batches that arrive while the timer runs share one Commit.
    m_commitTimer.setSingleShot(true);
    connect(&m_commitTimer, &QTimer::timeout, this, [this] { Commit(); });
}

CRowModel::~CRowModel() {
    // The run's callback holds this model by plain pointer, so the run must end before the members
    // go.
    CancelSort();
}

void CRowModel::Reset() {
    CancelSort();
    ForgetEdits();
    m_commitTimer.stop();
    // Sent before the reset begins, while the old columns and rows can still be read.
    emit rowsForgotten();
    beginResetModel();
    m_columns.clear();
    m_longest.Reset(0);
    m_store.SetColumnCount(0);
    ForgetArrangement();
    endResetModel();
}

// Changes the row count, so callers run it between beginResetModel and endResetModel.
void CRowModel::ForgetArrangement() {
    m_nShownRows = 0;
    m_nListedRows = 0;
    m_arrangement = CArrangement();
    m_bOrdered = false;
    // Swapping with an empty vector gives the memory back; clear() would keep the capacity.
    std::vector<std::uint32_t>().swap(m_order);
}

// Unlike Reset, keeps the columns. The filter and sort go too, so rows added later show in store
// order.
void CRowModel::DeleteAllRows() {
    CancelSort();
    ForgetEdits();
    m_commitTimer.stop();
    emit rowsForgotten();
    m_longest.Reset(m_columns.size());
    beginResetModel();
    m_store.Clear();
    ForgetArrangement();
    endResetModel();
}

void CRowModel::SetColumns(std::vector<CColumn> columns) {
    CancelSort();
    ForgetEdits();
    // The flags go by column number and would fall on the wrong new columns. SetEditableColumns
    // has to be called again after this, or no column can be edited.
    m_editableColumns.clear();
    m_commitTimer.stop();
    emit rowsForgotten();
    beginResetModel();
    m_columns = std::move(columns);
    m_longest.Reset(m_columns.size());
    m_store.SetColumnCount(static_cast<int>(m_columns.size()));
    ForgetArrangement();
    endResetModel();
}

void CRowModel::AddCell(std::string_view text) {
    CancelSort();
    // Reaches the store only. The view learns of the row at the next Commit.
    m_store.AddCell(text);
}

void CRowModel::AddNullCell() {
    CancelSort();
    m_store.AddNullCell();
}

void CRowModel::EndRow() {
    CancelSort();
    m_store.EndRow();
}

void CRowModel::AppendRows(const CRowBatch& batch) {
    CancelSort();
    m_store.AppendRows(batch);
    // Each commit costs the view a layout of all its rows (the row header
    // places every section anew) and a repaint: a few a second, however
    // fast the rows come.
    if (m_nListedRows == 0 || !m_sinceCommit.isValid() ||
        m_sinceCommit.elapsed() >= kCommitIntervalMs) {
        Commit();
    } else if (!m_commitTimer.isActive()) {
        // Waits out the rest of the interval: if that were 200 ms and the last commit 150 ms ago,
        // 50 ms. The max covers the clock passing the limit between the two readings. A running
        // timer is not restarted, so steady batches cannot keep putting the commit off.
        m_commitTimer.start(
            static_cast<int>(std::max<qint64>(kCommitIntervalMs - m_sinceCommit.elapsed(), 0)));
    }
}

std::vector<std::string_view> CRowModel::GetLongestTexts(int nColumn) const {
    return m_longest.Get(m_store, nColumn);
}

QString CRowModel::DisplayText(std::string_view cell) {
    // Cut before the loop below, so a huge text costs no more than its shown part. Characters are
    // replaced one for one: a CR LF pair becomes two blanks.
    QString text = ToQ(ShownPart(cell));
    // One line per row: line breaks and tabs show as blanks.
    for (QChar& c : text) {
        if (c == u'\n' || c == u'\r' || c == u'\t') {
            c = u' ';
        }
    }
    return text;
}

void CRowModel::Commit() {
    m_commitTimer.stop();
    m_sinceCommit.start();
    // Qt counts rows in int, so rows beyond INT_MAX stay in the store unlisted. The casts of row
    // counts to int rely on this cap.
    const std::size_t stored = std::min<std::size_t>(m_store.GetRowCount(), INT_MAX);
    if (stored <= m_nListedRows) {
        return;
    }
    // Must come before m_nListedRows moves on, as that is the first row not yet looked at.
    m_longest.Note(m_store, m_columns.size(), m_nListedRows);
    if (!m_bOrdered) {
        // Without an order the shown row is the store row. The last row is inclusive: with 100
        // listed and 150 stored, rows 100 to 149 are inserted.
        beginInsertRows(QModelIndex(), m_nShownRows, static_cast<int>(stored) - 1);
        m_nListedRows = stored;
        m_nShownRows = static_cast<int>(stored);
        endInsertRows();
        return;
    }
    // Rows that come after a sort show after the sorted ones; with a filter,
    // those that pass it.
    std::vector<std::uint32_t> added;
    for (std::size_t r = m_nListedRows; r < stored; ++r) {
        if (!m_arrangement.pFilter || PassesFilter(*m_arrangement.pFilter, r)) {
            added.push_back(static_cast<std::uint32_t>(r));
        }
    }
    // Moves on even when no new row passes the filter, so the next Commit does not test the same
    // rows again.
    m_nListedRows = stored;
    if (added.empty()) {
        return;
    }
    beginInsertRows(QModelIndex(), m_nShownRows, m_nShownRows + static_cast<int>(added.size()) - 1);
    m_order.insert(m_order.end(), added.begin(), added.end());
    m_nShownRows = static_cast<int>(m_order.size());
    endInsertRows();
}

bool CRowModel::PassesFilter(const CRowFilter& filter, std::size_t nStoreRow) const {
    const std::size_t nColumns = m_columns.size();
    std::vector<std::string_view> cells(nColumns);
    // A plain array, because std::vector<bool> packs its bits and has no bool pointer to hand out.
    std::unique_ptr<bool[]> nulls(new bool[std::max<std::size_t>(nColumns, 1)]);
    m_store.GetRowCells(nStoreRow, cells.data(), nulls.get());
    std::vector<CRowEdits::Value> shown;
    if (m_edits.HasRowChanges(nStoreRow)) {
        for (std::size_t c = 0; c < nColumns; ++c) {
            shown.push_back(GetShownStoredValue(nStoreRow, static_cast<int>(c)));
            nulls[c] = !shown.back();
        }
        // A second loop on purpose: push_back above may move the strings as the vector grows,
        // which would leave views taken earlier dangling.
        for (std::size_t c = 0; c < nColumns; ++c) {
            cells[c] = shown[c] ? std::string_view(*shown[c]) : std::string_view();
        }
    }
    return filter.Matches(cells.data(), nulls.get());
}

// Copies the shown values of the changed rows, unchanged columns included, so that a run on
// another thread need not read m_edits. Null when there are no edits.
std::shared_ptr<const CChangedValues> CRowModel::ChangedValues() const {
    if (m_edits.IsEmpty()) {
        return nullptr;
    }
    auto pChanged = std::make_shared<CChangedValues>();
    for (const std::size_t nStoreRow : m_edits.GetChangedRows()) {
        std::vector<CRowEdits::Value>& values = (*pChanged)[nStoreRow];
        for (int c = 0; c < static_cast<int>(m_columns.size()); ++c) {
            values.push_back(GetShownStoredValue(nStoreRow, c));
        }
    }
    return pChanged;
}

void CRowModel::ArrangeRows(CArrangement arrangement) {
    CancelSort();
    if (arrangement.nSortColumn >= static_cast<int>(m_columns.size())) {
        arrangement.nSortColumn = -1;
    }
    // Runs on the calling thread. The temporary from ChangedValues() lives until the whole
    // statement ends, so its raw pointer holds for the call. Rows stored but not yet listed are
    // left to Commit.
    std::vector<std::uint32_t> order = CArrangeRun::Make(m_store, m_columns, ChangedValues().get(),
                                                         arrangement, m_nListedRows, nullptr);
    ApplyOrder(std::move(arrangement), std::move(order), m_nListedRows);
}

// Keeps the filter in force and returns with the rows sorted. A column out of range changes
// nothing, not even a running sort.
void CRowModel::SortRows(int nColumn, bool bDescending) {
    if (nColumn < 0 || nColumn >= static_cast<int>(m_columns.size())) {
        return;
    }
    ArrangeRows({m_arrangement.pFilter, nColumn, bDescending});
}

// The background form of SortRows. A column out of range cancels the current run, and done is not
// called. The running filter is read while the arguments are built, before StartArrange cancels
// that run.
void CRowModel::StartSort(int nColumn, bool bDescending, std::function<void(bool)> done) {
    if (nColumn < 0 || nColumn >= static_cast<int>(m_columns.size())) {
        CancelSort();
        return;
    }
    // The filter of a run that has not ended yet stays.
    StartArrange(
        {m_pRun ? m_pRun->GetArrangement().pFilter : m_arrangement.pFilter, nColumn, bDescending},
        std::move(done));
}

void CRowModel::StartArrange(CArrangement arrangement, std::function<void(bool)> done) {
    CancelSort();
    if (arrangement.nSortColumn >= static_cast<int>(m_columns.size())) {
        arrangement.nSortColumn = -1;
    }
    // The values changed since listing, as they are now (the edits are the window's).
    std::shared_ptr<const CChangedValues> pChanged =
        arrangement.pFilter ? ChangedValues() : nullptr;
    auto pRun = std::make_shared<CArrangeRun>(std::move(arrangement), std::move(done));
    // Only compared with m_pRun when the result arrives, never dereferenced.
    CArrangeRun* pStarted = pRun.get();
    // The commit timer can list further stored rows while the run works. This count tells
    // ApplyOrder where those begin.
    const std::size_t nRows = m_nListedRows;
    m_pRun = pRun;
    pRun->Start(m_store, m_columns, std::move(pChanged), nRows,
                [this, pStarted, nRows](bool bDone, std::vector<std::uint32_t> order) {
                    // The model outlives the run's thread (it waits for it before it goes).
                    PostQueued(this, [this, pStarted, bDone, nRows,
                                      pOrder = std::make_shared<std::vector<std::uint32_t>>(
                                          std::move(order))]() mutable {
                        if (!m_pRun || m_pRun.get() != pStarted) {
                            return;  // cancelled after it ended
                        }
                        // m_pRun is emptied before done is called, so done may start another run
                        // without cancelling this one. Join comes first, since the thread that
                        // posted the result may still be finishing. The order is applied before
                        // done, which therefore sees the new rows; with bDone false the old order
                        // stays.
                        const std::shared_ptr<CArrangeRun> pEnded = std::move(m_pRun);
                        pEnded->Join();
                        if (bDone) {
                            ApplyOrder(pEnded->GetArrangement(), std::move(*pOrder), nRows);
                        }
                        pEnded->CallDone(bDone);
                    });
                });
}

void CRowModel::CancelSort() {
    // Moving the pointer out leaves m_pRun empty, so a result already posted is dropped when it
    // arrives. Without a run this does nothing.
    if (const std::shared_ptr<CArrangeRun> pRun = std::move(m_pRun)) {
        pRun->Cancel();
    }
}

// Installs an order made for the first nArranged listed rows. With 1000 arranged and 1200 listed
// by now, store rows 1000 to 1199 are tested against the filter and added at the end, unsorted.
void CRowModel::ApplyOrder(CArrangement arrangement, std::vector<std::uint32_t> order,
                           std::size_t nArranged) {
    beginResetModel();
    // With neither filter nor sort column, the rows go back to store order and m_order is freed.
    m_bOrdered = arrangement.pFilter != nullptr || arrangement.nSortColumn >= 0;
    m_arrangement = std::move(arrangement);
    if (m_bOrdered) {
        m_order = std::move(order);
        // Rows listed after the arrangement began follow, if they pass.
        for (std::size_t r = nArranged; r < m_nListedRows; ++r) {
            if (!m_arrangement.pFilter || PassesFilter(*m_arrangement.pFilter, r)) {
                m_order.push_back(static_cast<std::uint32_t>(r));
            }
        }
        m_nShownRows = static_cast<int>(m_order.size());
    } else {
        std::vector<std::uint32_t>().swap(m_order);
        m_nShownRows = static_cast<int>(m_nListedRows);
    }
    endResetModel();
}

// Numbers the cells row by row over the given columns: with 3 columns, 7 is shown row 2, position
// 1 in columns. nTo is excluded in both directions, so a backward search that should reach cell 0
// passes -1. Returns such a number, or -1 when nothing matches.
std::int64_t CRowModel::FindCell(const CTextFinder& finder, const std::vector<int>& columns,
                                 std::int64_t nFrom, std::int64_t nTo) const {
    const auto nPerRow = static_cast<std::int64_t>(columns.size());
    const std::int64_t nCells = nPerRow * m_nShownRows;
    if (nPerRow == 0 || nFrom == nTo) {
        return -1;
    }
    const bool bForward = nFrom < nTo;
    const std::size_t nColumns = m_columns.size();
    std::vector<std::string_view> cells(nColumns);
    std::unique_ptr<bool[]> nulls(new bool[std::max<std::size_t>(nColumns, 1)]);
    const bool bEdits = !m_edits.IsEmpty();
    std::int64_t k = nFrom;
    while (bForward ? k < nTo : k > nTo) {
        if (k < 0 || k >= nCells) {
            return -1;
        }
        const std::int64_t nRow = k / nPerRow;
        const std::size_t nStoreRow = StoreRow(static_cast<int>(nRow));
        // Read once per row; the inner loop then goes through its cells.
        m_store.GetRowCells(nStoreRow, cells.data(), nulls.get());
        const bool bChanged = bEdits && m_edits.HasRowChanges(nStoreRow);
        // The cells of this row within the range, in its direction.
        const std::int64_t nRowStart = nRow * nPerRow;
        // Backward with 3 columns from k = 7 to nTo = -1, the row starts at 6 and nEnd is 5: cells
        // 7 and 6 are tried, and the next round begins at 5 in the row above.
        const std::int64_t nEnd =
            bForward ? std::min(nTo, nRowStart + nPerRow) : std::max(nTo, nRowStart - 1);
        for (; bForward ? k < nEnd : k > nEnd; k += bForward ? 1 : -1) {
            const int nColumn = columns[static_cast<std::size_t>(k - nRowStart)];
            if (nColumn < 0 || static_cast<std::size_t>(nColumn) >= nColumns) {
                continue;
            }
            if (bChanged) {
                // A changed row is searched by what it shows, so a text that an edit has replaced
                // no longer matches. A NULL never matches, nor does the word drawn for it.
                const CRowEdits::Value value = GetShownStoredValue(nStoreRow, nColumn);
                if (value && finder.Matches(*value)) {
                    return k;
                }
                continue;
            }
            const auto c = static_cast<std::size_t>(nColumn);
            if (!nulls[c] && finder.Matches(cells[c])) {
                return k;
            }
        }
    }
    return -1;
}

// Gives the stored text without edits, which data() lays over it. A row out of range gives an
// empty text that is not NULL.
std::string_view CRowModel::GetCellView(int nRow, int nColumn, bool* pNull) const {
    if (nRow < 0 || nRow >= m_nShownRows) {
        if (pNull != nullptr) {
            *pNull = false;
        }
        return {};
    }
    return m_store.GetCell(StoreRow(nRow), nColumn, pNull);
}

bool CRowModel::IsCellNull(int nRow, int nColumn) const {
    bool bNull = false;
    GetCellView(nRow, nColumn, &bNull);
    return bNull;
}

std::string CRowModel::GetCellText(int nRow, int nColumn) const {
    return std::string(GetCellView(nRow, nColumn));
}

int CRowModel::rowCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : m_nShownRows;
}

int CRowModel::columnCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : static_cast<int>(m_columns.size());
}

QVariant CRowModel::data(const QModelIndex& index, int role) const {
    if (!index.isValid()) {
        return {};
    }
    // The view asks for several roles a cell; those served read the cell.
    switch (role) {
        case Qt::DisplayRole:
        case Qt::ToolTipRole:
        case Qt::EditRole:
        case CellTextRole:
        case CellNullRole:
            break;
        case CellEditedRole:
            // Asks for pending changes only, so a cell loses its mark once its change is saved.
            return m_edits.FindPending(StoreRow(index.row()), index.column()) != nullptr;
        default:
            return {};
    }
    bool bNull = false;
    std::string_view cell = GetCellView(index.row(), index.column(), &bNull);
    const std::size_t nStoreRow = StoreRow(index.row());
    // A pending value covers a saved one, and that covers the stored text. A null pointer means no
    // edit, while an empty optional means edited to NULL. The same order as GetShownStoredValue,
    // but without copying the text.
    if (const CRowEdits::Value* pValue = m_edits.FindPending(nStoreRow, index.column())) {
        bNull = !pValue->has_value();
        cell = bNull ? std::string_view() : std::string_view(**pValue);
    } else if (const CRowEdits::Value* pSaved = m_edits.FindSaved(nStoreRow, index.column())) {
        bNull = !pSaved->has_value();
        cell = bNull ? std::string_view() : std::string_view(**pSaved);
    }
    switch (role) {
        case Qt::DisplayRole: {
            if (bNull) {
                return QString::fromLatin1(kNullText);
            }
            return DisplayText(cell);
        }
        case Qt::ToolTipRole:
            // A text the column may cut, or one of several lines, shows whole here.
            if (!bNull &&
                (cell.size() > kTooltipFrom || cell.find('\n') != std::string_view::npos)) {
                // A single line of 40 bytes gets no tooltip, one of 41 does. A text of 5000 bytes
                // is cut to 2000 at most and ends in an ellipsis.
                const std::string_view shown = LeftBytes(cell, kTooltipBytes);
                return ToQ(shown) +
                       (shown.size() < cell.size() ? QStringLiteral("\u2026") : QString());
            }
            return {};
        case CellTextRole:
            return bNull ? QVariant() : QVariant(ToQ(cell));
        case CellNullRole:
            return bNull;
        case Qt::EditRole:
            // The whole text with its line breaks, not the display form: an editor filled from
            // DisplayText would write blanks back in their place. NULL goes out as a null
            // QVariant, which setData reads as NULL again.
            return bNull ? QVariant() : QVariant(ToQ(cell));
        default:
            return {};
    }
}

QVariant CRowModel::headerData(int nSection, Qt::Orientation orientation, int role) const {
    if (orientation == Qt::Vertical) {
        // The row header shows which rows have pending changes.
        if (role == Qt::DisplayRole && nSection >= 0 && nSection < m_nShownRows) {
            // Edits are kept by store row, so the section is mapped first; the mark moves with its
            // row in a sort.
            return m_edits.IsRowPending(StoreRow(nSection)) ? QStringLiteral("\u270E") : QString();
        }
        return {};
    }
    if (nSection < 0 || nSection >= static_cast<int>(m_columns.size())) {
        return QAbstractTableModel::headerData(nSection, orientation, role);
    }
    if (role == Qt::DisplayRole) {
        return ToQ(m_columns[static_cast<std::size_t>(nSection)].strName);
    }
    if (role == Qt::TextAlignmentRole) {
        return QVariant::fromValue(Qt::Alignment(Qt::AlignLeft | Qt::AlignVCenter));
    }
    return {};
}

// Whether a cell can be edited depends on its column alone. CRowListView::edit reads this flag to
// decide on editRefused.
Qt::ItemFlags CRowModel::flags(const QModelIndex& index) const {
    if (!index.isValid()) {
        return Qt::NoItemFlags;
    }
    return Qt::ItemIsSelectable | Qt::ItemIsEnabled |
           (IsColumnEditable(index.column()) ? Qt::ItemIsEditable : Qt::NoItemFlags);
}

bool CRowModel::setData(const QModelIndex& index, const QVariant& value, int role) {
    if (!index.isValid() || role != Qt::EditRole) {
        return false;
    }
    return SetCellValue(
        index.row(), index.column(),
        value.isNull() ? CRowEdits::Value() : CRowEdits::Value(FromQ(value.toString())));
}

void CRowModel::SetEditableColumns(std::vector<bool> columns) {
    m_editableColumns = std::move(columns);
}

bool CRowModel::IsColumnEditable(int nColumn) const {
    return nColumn >= 0 && static_cast<std::size_t>(nColumn) < m_editableColumns.size() &&
           m_editableColumns[static_cast<std::size_t>(nColumn)];
}

// Takes a store row, so it also serves rows the filter hides, as PassesFilter needs.
CRowEdits::Value CRowModel::GetShownStoredValue(std::size_t nStoreRow, int nColumn) const {
    if (const CRowEdits::Value* pValue = m_edits.FindPending(nStoreRow, nColumn)) {
        return *pValue;
    }
    if (const CRowEdits::Value* pSaved = m_edits.FindSaved(nStoreRow, nColumn)) {
        return *pSaved;
    }
    bool bNull = false;
    const std::string_view cell = m_store.GetCell(nStoreRow, nColumn, &bNull);
    return bNull ? CRowEdits::Value() : CRowEdits::Value(std::string(cell));
}

CRowEdits::Value CRowModel::GetShownValue(int nRow, int nColumn) const {
    if (nRow < 0 || nRow >= m_nShownRows) {
        return std::nullopt;
    }
    return GetShownStoredValue(StoreRow(nRow), nColumn);
}

// The value beneath any pending edit: the saved one if there is one, otherwise the stored one. An
// empty optional means NULL or a row out of range.
CRowEdits::Value CRowModel::GetCurrentValue(int nRow, int nColumn) const {
    if (nRow < 0 || nRow >= m_nShownRows) {
        return std::nullopt;
    }
    return GetCurrentStoredValue(StoreRow(nRow), nColumn);
}

CRowEdits::Value CRowModel::GetCurrentStoredValue(std::size_t nStoreRow, int nColumn) const {
    if (const CRowEdits::Value* pSaved = m_edits.FindSaved(nStoreRow, nColumn)) {
        return *pSaved;
    }
    bool bNull = false;
    const std::string_view cell = m_store.GetCell(nStoreRow, nColumn, &bNull);
    return bNull ? CRowEdits::Value() : CRowEdits::Value(std::string(cell));
}

bool CRowModel::SetCellValue(int nRow, int nColumn, CRowEdits::Value value) {
    if (nRow < 0 || nRow >= m_nShownRows || nColumn < 0 ||
        nColumn >= static_cast<int>(m_columns.size())) {
        return false;
    }
    // The value beneath the edit goes along, as m_edits does not read the store. The order is left
    // alone: a row edited so that it no longer fits the sort or filter stays in place until the
    // next arrangement.
    m_edits.Set(StoreRow(nRow), nColumn, std::move(value), GetCurrentValue(nRow, nColumn));
    EmitCellChanged(nRow, nColumn);
    emit editsChanged();
    return true;
}

bool CRowModel::UndoEdit(int* pRow, int* pColumn) {
    std::size_t nStoreRow = 0;
    int nColumn = 0;
    if (!m_edits.Undo(&nStoreRow, &nColumn)) {
        return false;
    }
    // The filter may hide the undone row. The undo still counts and returns true, with -1 as the
    // row, and no cell is repainted.
    const int nRow = ShownRowOf(nStoreRow);
    EmitCellChanged(nRow, nColumn);
    if (pRow != nullptr) {
        *pRow = nRow;
    }
    if (pColumn != nullptr) {
        *pColumn = nColumn;
    }
    emit editsChanged();
    return true;
}

void CRowModel::DiscardEdits() {
    if (!m_edits.HasPending()) {
        return;
    }
    m_edits.Discard();
    // An empty table has no valid corner indexes to send. Otherwise one signal covers the table,
    // which spares looking up the shown place of each discarded edit.
    if (m_nShownRows > 0 && !m_columns.empty()) {
        emit dataChanged(index(0, 0),
                         index(m_nShownRows - 1, static_cast<int>(m_columns.size()) - 1));
        emit headerDataChanged(Qt::Vertical, 0, m_nShownRows - 1);
    }
    emit editsChanged();
}

void CRowModel::EditsSaved(const std::vector<std::size_t>& rows) {
    m_edits.MarkSaved(rows);
    // The rows are store rows. Hidden ones are marked saved as well but need no repaint.
    for (const std::size_t nStoreRow : rows) {
        const int nRow = ShownRowOf(nStoreRow);
        if (nRow >= 0 && !m_columns.empty()) {
            emit dataChanged(index(nRow, 0), index(nRow, static_cast<int>(m_columns.size()) - 1));
            emit headerDataChanged(Qt::Vertical, nRow, nRow);
        }
    }
    emit editsChanged();
}

// Turns a store row back into a shown row, or -1 if it is hidden or not listed. With m_order 4, 0,
// 2, store row 4 gives 0 and store row 3 gives -1. Under an order this searches from the start, so
// the cost grows with the rows shown.
int CRowModel::ShownRowOf(std::size_t nStoreRow) const {
    if (!m_bOrdered) {
        return nStoreRow < static_cast<std::size_t>(m_nShownRows) ? static_cast<int>(nStoreRow)
                                                                  : -1;
    }
    const auto it =
        std::find(m_order.begin(), m_order.end(), static_cast<std::uint32_t>(nStoreRow));
    return it != m_order.end() ? static_cast<int>(it - m_order.begin()) : -1;
}

void CRowModel::EmitCellChanged(int nRow, int nColumn) {
    if (nRow < 0) {
        return;
    }
    emit dataChanged(index(nRow, nColumn), index(nRow, nColumn));
    // The row header holds the change mark, and dataChanged does not refresh headers.
    emit headerDataChanged(Qt::Vertical, nRow, nRow);
}

void CRowModel::ForgetEdits() {
    // Asked before Clear, which would make the answer false. Edits go whenever the store is
    // emptied, as their row numbers would otherwise fall on new rows.
    const bool bHad = m_edits.HasPending();
    m_edits.Clear();
    if (bHad) {
        emit editsChanged();
    }
}

}  // namespace kestrel
