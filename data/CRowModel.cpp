#include "data/CRowModel.h"

#include <sqlext.h>

#include <QBrush>
#include <QGuiApplication>
#include <QPalette>
#include <algorithm>
#include <charconv>
#include <climits>

#include "framework/odbc/TextUtil.h"
#include "framework/ui/QtText.h"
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

// Two values of a column (neither NULL): by number where both read as one,
// else as texts.
int CompareValues(SortKind kind, std::string_view a, std::string_view b) {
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
    if (const int letters = CompareNoCase(a, b); letters != 0) {
        return Sign(letters);
    }
    return Sign(a.compare(b));
}

// A cell shows at most this many bytes of its text (a row is one line high and
// no column is wider than 65535 pixels); the model keeps the whole text.
constexpr std::size_t kShownBytes = 16 * 1024;

std::string_view ShownPart(std::string_view text) {
    return LeftBytes(text, kShownBytes);
}

}  // namespace

CRowModel::CRowModel(QObject* pParent) : QAbstractTableModel(pParent) {}

void CRowModel::Reset() {
    beginResetModel();
    m_columns.clear();
    m_store.SetColumnCount(0);
    m_nShownRows = 0;
    std::vector<std::uint32_t>().swap(m_order);
    endResetModel();
}

void CRowModel::DeleteAllRows() {
    beginResetModel();
    m_store.Clear();
    m_nShownRows = 0;
    std::vector<std::uint32_t>().swap(m_order);
    endResetModel();
}

void CRowModel::SetColumns(std::vector<CColumn> columns) {
    beginResetModel();
    m_columns = std::move(columns);
    m_store.SetColumnCount(static_cast<int>(m_columns.size()));
    m_nShownRows = 0;
    std::vector<std::uint32_t>().swap(m_order);
    endResetModel();
}

void CRowModel::Commit() {
    const auto stored = static_cast<int>(std::min<std::size_t>(m_store.GetRowCount(), INT_MAX));
    if (stored <= m_nShownRows) {
        return;
    }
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
    const SortKind kind = SortKindOf(m_columns[static_cast<std::size_t>(nColumn)].nSQLType);
    // The column's values once (views into the store; NULL as a view of nothing),
    // so each comparison is two lookups.
    std::vector<std::string_view> values(static_cast<std::size_t>(m_nShownRows));
    for (std::size_t r = 0; r < values.size(); ++r) {
        bool bNull = false;
        const std::string_view text = m_store.GetCell(r, nColumn, &bNull);
        values[r] =
            bNull ? std::string_view() : (text.data() != nullptr ? text : std::string_view("", 0));
    }
    std::vector<std::uint32_t> order(values.size());
    for (std::size_t r = 0; r < order.size(); ++r) {
        order[r] = static_cast<std::uint32_t>(r);
    }
    const auto less = [&](std::uint32_t a, std::uint32_t b) {
        const std::string_view x = values[a];
        const std::string_view y = values[b];
        if (x.data() == nullptr || y.data() == nullptr) {
            return x.data() == nullptr && y.data() != nullptr;  // NULL first
        }
        return CompareValues(kind, x, y) < 0;
    };
    if (bDescending) {
        std::stable_sort(order.begin(), order.end(),
                         [&](std::uint32_t a, std::uint32_t b) { return less(b, a); });
    } else {
        std::stable_sort(order.begin(), order.end(), less);
    }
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
            QString text = ToQ(ShownPart(cell));
            // One line per row: line breaks and tabs show as blanks.
            for (QChar& c : text) {
                if (c == u'\n' || c == u'\r' || c == u'\t') {
                    c = u' ';
                }
            }
            return text;
        }
        case Qt::ForegroundRole:
            if (bNull) {
                return QGuiApplication::palette().brush(QPalette::PlaceholderText);
            }
            return {};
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
