#include "data/CRowModel.h"

#include <algorithm>
#include <climits>

#include "framework/ui/QtText.h"

namespace kestrel {

namespace {

// A cell shows at most this many bytes of its text (a row is one line high and
// no column is wider than 65535 pixels); the model keeps the whole text.
constexpr std::size_t kShownBytes = 16 * 1024;

std::string_view ShownPart(std::string_view text) {
    if (text.size() <= kShownBytes) {
        return text;
    }
    std::size_t end = kShownBytes;
    // Do not cut a multibyte character in two.
    while (end > 0 && (static_cast<unsigned char>(text[end]) & 0xC0) == 0x80) {
        --end;
    }
    return text.substr(0, end);
}

}  // namespace

CRowModel::CRowModel(QObject* pParent) : QAbstractTableModel(pParent) {}

void CRowModel::Reset() {
    beginResetModel();
    m_columns.clear();
    m_store.SetColumnCount(0);
    m_nShownRows = 0;
    endResetModel();
}

void CRowModel::DeleteAllRows() {
    beginResetModel();
    m_store.Clear();
    m_nShownRows = 0;
    endResetModel();
}

void CRowModel::SetColumns(std::vector<CColumn> columns) {
    beginResetModel();
    m_columns = std::move(columns);
    m_store.SetColumnCount(static_cast<int>(m_columns.size()));
    m_nShownRows = 0;
    endResetModel();
}

void CRowModel::Commit() {
    const auto stored = static_cast<int>(std::min<std::size_t>(m_store.GetRowCount(), INT_MAX));
    if (stored <= m_nShownRows) {
        return;
    }
    beginInsertRows(QModelIndex(), m_nShownRows, stored - 1);
    m_nShownRows = stored;
    endInsertRows();
}

std::string_view CRowModel::GetCellView(int nRow, int nColumn, bool* pNull) const {
    if (nRow < 0 || nRow >= m_nShownRows) {
        if (pNull != nullptr) {
            *pNull = false;
        }
        return {};
    }
    return m_store.GetCell(static_cast<std::size_t>(nRow), nColumn, pNull);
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
    if (role != Qt::DisplayRole || !index.isValid()) {
        return {};
    }
    QString text = ToQ(ShownPart(GetCellView(index.row(), index.column())));
    // One line per row: line breaks and tabs show as blanks.
    for (QChar& c : text) {
        if (c == u'\n' || c == u'\r' || c == u'\t') {
            c = u' ';
        }
    }
    return text;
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
