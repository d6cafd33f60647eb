#include "data/CRowModel.h"

#include <langinfo.h>
#include <sqlext.h>

#include <algorithm>
#include <atomic>
#include <charconv>
#include <climits>
#include <cstring>
#include <cwctype>
#include <new>
#include <thread>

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

// How the values of a column compare when the rows are sorted.
enum class SortKind { Text, Decimal, Float };

SortKind SortKindOf(SQLSMALLINT nSQLType) {
    switch (nSQLType) {
        case SQL_BIT:
        case SQL_TINYINT:
        case SQL_SMALLINT:
        case SQL_INTEGER:
        case SQL_BIGINT:
        case SQL_DECIMAL:
        case SQL_NUMERIC:
            return SortKind::Decimal;
        case SQL_REAL:
        case SQL_FLOAT:
        case SQL_DOUBLE:
            return SortKind::Float;
        default:
            return SortKind::Text;  // dates and times in their standard form sort as text
    }
}

// A number written as the drivers write exact numbers: an optional sign,
// digits, and a point with digits. Leading zeros of the whole part and
// trailing zeros of the fraction are dropped.
struct CDecimal {
    bool bNegative = false;
    std::string_view whole;
    std::string_view fraction;
};

bool ParseDecimal(std::string_view text, CDecimal& number) {
    std::size_t i = 0;
    if (i < text.size() && (text[i] == '-' || text[i] == '+')) {
        number.bNegative = text[i] == '-';
        ++i;
    }
    const std::size_t wholeStart = i;
    while (i < text.size() && text[i] >= '0' && text[i] <= '9') {
        ++i;
    }
    number.whole = text.substr(wholeStart, i - wholeStart);
    number.fraction = {};
    if (i < text.size() && text[i] == '.') {
        const std::size_t fractionStart = ++i;
        while (i < text.size() && text[i] >= '0' && text[i] <= '9') {
            ++i;
        }
        number.fraction = text.substr(fractionStart, i - fractionStart);
    }
    if (i != text.size() || (number.whole.empty() && number.fraction.empty())) {
        return false;
    }
    while (!number.whole.empty() && number.whole.front() == '0') {
        number.whole.remove_prefix(1);
    }
    while (!number.fraction.empty() && number.fraction.back() == '0') {
        number.fraction.remove_suffix(1);
    }
    if (number.whole.empty() && number.fraction.empty()) {
        number.bNegative = false;  // -0 is 0
    }
    return true;
}

int CompareDecimals(const CDecimal& a, const CDecimal& b) {
    if (a.bNegative != b.bNegative) {
        return a.bNegative ? -1 : 1;
    }
    int magnitude = 0;
    if (a.whole.size() != b.whole.size()) {
        magnitude = a.whole.size() < b.whole.size() ? -1 : 1;
    } else if (const int whole = a.whole.compare(b.whole); whole != 0) {
        magnitude = whole;
    } else {
        magnitude = a.fraction.compare(b.fraction);  // no trailing zeros: as digits
    }
    return a.bNegative ? -magnitude : magnitude;
}

int Sign(int n) {
    return (n > 0) - (n < 0);
}

// True when texts beginning in ASCII may be compared as folded bytes: the
// locale's encoding is UTF-8 (a byte below 0x80 is a character of its own)
// and it folds the ASCII letters plainly (not so in a Turkish locale).
bool AsciiFoldsPlainly() {
    if (std::strcmp(nl_langinfo(CODESET), "UTF-8") != 0) {
        return false;
    }
    for (wint_t c = 0; c < 0x80; ++c) {
        const wint_t plain = c >= 'A' && c <= 'Z' ? c - 'A' + 'a' : c;
        if (std::towlower(c) != plain) {
            return false;
        }
    }
    return true;
}

// CompareNoCase, faster while both texts are ASCII: folded bytes, and the
// locale's way from the first character that is not.
int CompareLetters(std::string_view a, std::string_view b, bool bAsciiFast) {
    if (!bAsciiFast) {
        return CompareNoCase(a, b);
    }
    const std::size_t n = std::min(a.size(), b.size());
    for (std::size_t i = 0; i < n; ++i) {
        auto x = static_cast<unsigned char>(a[i]);
        auto y = static_cast<unsigned char>(b[i]);
        if ((x | y) >= 0x80) {
            return CompareNoCase(a.substr(i), b.substr(i));
        }
        if (x != y) {
            x = x >= 'A' && x <= 'Z' ? static_cast<unsigned char>(x - 'A' + 'a') : x;
            y = y >= 'A' && y <= 'Z' ? static_cast<unsigned char>(y - 'A' + 'a') : y;
            if (x != y) {
                return x < y ? -1 : 1;
            }
        }
    }
    return a.size() == b.size() ? 0 : (a.size() < b.size() ? -1 : 1);
}

// Two values of a column (neither NULL): by number where both read as one,
// else as texts.
int CompareValues(SortKind kind, std::string_view a, std::string_view b, bool bAsciiFast) {
    if (kind == SortKind::Decimal) {
        CDecimal x;
        CDecimal y;
        if (ParseDecimal(a, x) && ParseDecimal(b, y)) {
            return Sign(CompareDecimals(x, y));
        }
    } else if (kind == SortKind::Float) {
        double x = 0;
        double y = 0;
        const auto rx = std::from_chars(a.data(), a.data() + a.size(), x);
        const auto ry = std::from_chars(b.data(), b.data() + b.size(), y);
        if (rx.ec == std::errc() && ry.ec == std::errc() && rx.ptr == a.data() + a.size() &&
            ry.ptr == b.data() + b.size()) {
            return (x > y) - (x < y);
        }
    }
    if (const int letters = CompareLetters(a, b, bAsciiFast); letters != 0) {
        return Sign(letters);
    }
    return Sign(a.compare(b));
}

// A sort that was cancelled leaves by this exception, from inside std::stable_sort.
struct CSortCancelled {};

// The order of the first nRows stored rows sorted by a column (see SortRows).
// Throws CSortCancelled as soon as *pCancel is set.
std::vector<std::uint32_t> MakeOrder(const CRowStore& store, std::size_t nRows, int nColumn,
                                     SortKind kind, bool bDescending,
                                     const std::atomic<bool>* pCancel) {
    const auto cancelled = [pCancel] {
        return pCancel != nullptr && pCancel->load(std::memory_order_relaxed);
    };
    // The column's values once (views into the store; NULL as a view of
    // nothing), so each comparison is two lookups.
    std::vector<std::string_view> values(nRows);
    for (std::size_t r = 0; r < values.size(); ++r) {
        bool bNull = false;
        const std::string_view text = store.GetCell(r, nColumn, &bNull);
        values[r] =
            bNull ? std::string_view() : (text.data() != nullptr ? text : std::string_view("", 0));
        if ((r & 0xFFFF) == 0 && cancelled()) {
            throw CSortCancelled();
        }
    }
    std::vector<std::uint32_t> order(values.size());
    for (std::size_t r = 0; r < order.size(); ++r) {
        order[r] = static_cast<std::uint32_t>(r);
    }
    const bool bAsciiFast = kind == SortKind::Text && AsciiFoldsPlainly();
    const auto less = [&](std::uint32_t a, std::uint32_t b) {
        if (cancelled()) {
            throw CSortCancelled();
        }
        const std::string_view x = values[a];
        const std::string_view y = values[b];
        if (x.data() == nullptr || y.data() == nullptr) {
            return x.data() == nullptr && y.data() != nullptr;  // NULL first
        }
        return CompareValues(kind, x, y, bAsciiFast) < 0;
    };
    if (bDescending) {
        std::stable_sort(order.begin(), order.end(),
                         [&](std::uint32_t a, std::uint32_t b) { return less(b, a); });
    } else {
        std::stable_sort(order.begin(), order.end(), less);
    }
    return order;
}

// How many of the longest texts of a column are kept as candidates for its width.
constexpr std::size_t kLongestKept = 4;

// A cell shows at most this many bytes of its text (a row is one line high and
// no column is wider than 65535 pixels); the model keeps the whole text.
constexpr std::size_t kShownBytes = 16 * 1024;

std::string_view ShownPart(std::string_view text) {
    return LeftBytes(text, kShownBytes);
}

}  // namespace

CRowModel::CRowModel(QObject* pParent) : QAbstractTableModel(pParent) {}

CRowModel::~CRowModel() {
    CancelSort();
}

void CRowModel::Reset() {
    CancelSort();
    emit rowsForgotten();
    beginResetModel();
    m_columns.clear();
    m_longest.clear();
    m_store.SetColumnCount(0);
    m_nShownRows = 0;
    std::vector<std::uint32_t>().swap(m_order);
    endResetModel();
}

void CRowModel::DeleteAllRows() {
    CancelSort();
    emit rowsForgotten();
    ForgetLongest();
    beginResetModel();
    m_store.Clear();
    m_nShownRows = 0;
    std::vector<std::uint32_t>().swap(m_order);
    endResetModel();
}

void CRowModel::SetColumns(std::vector<CColumn> columns) {
    CancelSort();
    emit rowsForgotten();
    beginResetModel();
    m_columns = std::move(columns);
    ForgetLongest();
    m_store.SetColumnCount(static_cast<int>(m_columns.size()));
    m_nShownRows = 0;
    std::vector<std::uint32_t>().swap(m_order);
    endResetModel();
}

void CRowModel::AddCell(std::string_view text) {
    CancelSort();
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
    Commit();
}

void CRowModel::ForgetLongest() {
    m_longest.assign(m_columns.size(), {});
}

void CRowModel::NoteLongest(std::size_t nFirst) {
    const std::size_t nColumns = m_columns.size();
    if (m_longest.size() != nColumns) {
        ForgetLongest();
    }
    std::vector<std::string_view> cells(nColumns);
    std::unique_ptr<bool[]> nulls(new bool[nColumns]);
    for (std::size_t r = nFirst; r < m_store.GetRowCount(); ++r) {
        m_store.GetRowCells(r, cells.data(), nulls.get());
        for (std::size_t c = 0; c < nColumns; ++c) {
            auto& longest = m_longest[c];
            const std::size_t n = cells[c].size();
            if (longest.size() == kLongestKept && n <= longest.front().first) {
                continue;
            }
            // Kept shortest first; the shortest goes when a longer one comes.
            const auto at = std::upper_bound(
                longest.begin(), longest.end(), n,
                [](std::size_t value, const auto& entry) { return value < entry.first; });
            longest.insert(at, {n, r});
            if (longest.size() > kLongestKept) {
                longest.erase(longest.begin());
            }
        }
    }
}

std::vector<std::string_view> CRowModel::GetLongestTexts(int nColumn) const {
    std::vector<std::string_view> texts;
    if (nColumn >= 0 && static_cast<std::size_t>(nColumn) < m_longest.size()) {
        for (const auto& [n, row] : m_longest[static_cast<std::size_t>(nColumn)]) {
            texts.push_back(m_store.GetCell(row, nColumn));
        }
    }
    return texts;
}

QString CRowModel::DisplayText(std::string_view cell) {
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
    const auto stored = static_cast<int>(std::min<std::size_t>(m_store.GetRowCount(), INT_MAX));
    if (stored <= m_nShownRows) {
        return;
    }
    NoteLongest(static_cast<std::size_t>(m_nShownRows));
    beginInsertRows(QModelIndex(), m_nShownRows, stored - 1);
    // Rows that come after a sort show after the sorted ones.
    for (int nRow = m_nShownRows; !m_order.empty() && nRow < stored; ++nRow) {
        m_order.push_back(static_cast<std::uint32_t>(nRow));
    }
    m_nShownRows = stored;
    endInsertRows();
}

void CRowModel::SortRows(int nColumn, bool bDescending) {
    if (nColumn < 0 || nColumn >= static_cast<int>(m_columns.size())) {
        return;
    }
    CancelSort();
    ApplyOrder(MakeOrder(m_store, static_cast<std::size_t>(m_nShownRows), nColumn,
                         SortKindOf(m_columns[static_cast<std::size_t>(nColumn)].nSQLType),
                         bDescending, nullptr));
}

// A sort on its thread: what it sorts is fixed when it starts, and the store
// is not written until it has ended (whatever would, cancels it first).
struct CRowModel::CSort {
    std::atomic<bool> bCancel{false};
    std::thread thread;
    std::function<void(bool)> done;

    void Join() {
        if (thread.joinable()) {
            thread.join();
        }
    }
};

void CRowModel::StartSort(int nColumn, bool bDescending, std::function<void(bool)> done) {
    CancelSort();
    if (nColumn < 0 || nColumn >= static_cast<int>(m_columns.size())) {
        return;
    }
    auto pSort = std::make_shared<CSort>();
    pSort->done = std::move(done);
    CSort* pRun = pSort.get();
    const CRowStore* pStore = &m_store;
    const auto nRows = static_cast<std::size_t>(m_nShownRows);
    const SortKind kind = SortKindOf(m_columns[static_cast<std::size_t>(nColumn)].nSQLType);
    m_pSort = pSort;
    pSort->thread = std::thread([this, pRun, pStore, nRows, nColumn, kind, bDescending] {
        std::vector<std::uint32_t> order;
        bool bSorted = false;
        try {
            order = MakeOrder(*pStore, nRows, nColumn, kind, bDescending, &pRun->bCancel);
            bSorted = true;
        } catch (const CSortCancelled&) {
            return;  // whoever cancelled waits for this thread and wants nothing more
        } catch (const std::bad_alloc&) {
        }
        // The model outlives this thread (it waits for it before it goes).
        PostQueued(
            this,
            [this, pRun, bSorted,
             pOrder = std::make_shared<std::vector<std::uint32_t>>(std::move(order))]() mutable {
                if (!m_pSort || m_pSort.get() != pRun) {
                    return;  // cancelled after it ended
                }
                const std::shared_ptr<CSort> pEnded = std::move(m_pSort);
                pEnded->Join();
                if (bSorted) {
                    ApplyOrder(std::move(*pOrder));
                }
                if (pEnded->done) {
                    pEnded->done(bSorted);
                }
            });
    });
}

void CRowModel::CancelSort() {
    if (const std::shared_ptr<CSort> pSort = std::move(m_pSort)) {
        pSort->bCancel = true;
        pSort->Join();
    }
}

void CRowModel::ApplyOrder(std::vector<std::uint32_t> order) {
    beginResetModel();
    m_order = std::move(order);
    endResetModel();
}

void CRowModel::UnsortRows() {
    if (m_order.empty()) {
        return;
    }
    beginResetModel();
    std::vector<std::uint32_t>().swap(m_order);
    endResetModel();
}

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
    bool bNull = false;
    const std::string_view cell = GetCellView(index.row(), index.column(), &bNull);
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
                const std::string_view shown = LeftBytes(cell, kTooltipBytes);
                return ToQ(shown) +
                       (shown.size() < cell.size() ? QStringLiteral("\u2026") : QString());
            }
            return {};
        case CellTextRole:
            return bNull ? QVariant() : QVariant(ToQ(cell));
        case CellNullRole:
            return bNull;
        default:
            return {};
    }
}

QVariant CRowModel::headerData(int nSection, Qt::Orientation orientation, int role) const {
    if (orientation != Qt::Horizontal || nSection < 0 ||
        nSection >= static_cast<int>(m_columns.size())) {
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

Qt::ItemFlags CRowModel::flags(const QModelIndex& index) const {
    return index.isValid() ? Qt::ItemIsSelectable | Qt::ItemIsEnabled : Qt::NoItemFlags;
}

}  // namespace kestrel
