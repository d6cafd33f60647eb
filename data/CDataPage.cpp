#include "data/CDataPage.h"

#include <QLineEdit>
#include <QPushButton>
#include <QScopeGuard>
#include <cstdint>
#include <limits>
#include <stdexcept>
#include <vector>

#include "data/CGenRecordset.h"
#include "data/CListingProgress.h"
#include "data/CRecordDlg.h"
#include "db/CMODBC.h"
#include "framework/odbc/CDBException.h"
#include "framework/odbc/SqlIdentifier.h"
#include "framework/odbc/TextUtil.h"
#include "framework/ui/CMessageService.h"
#include "framework/ui/CWaitCursor.h"
#include "framework/ui/HandlerGuard.h"
#include "framework/ui/QtText.h"
#include "framework/ui/WindowText.h"

namespace kestrel {

namespace {

constexpr const char* kErrorText = "*Error*";

// The numeric types whose cells take part in the condition of Delete.
bool IsKeyType(SQLSMALLINT type) {
    switch (type) {
        case SQL_BIT:
        case SQL_TINYINT:
        case SQL_NUMERIC:
        case SQL_INTEGER:
        case SQL_SMALLINT:
        case SQL_FLOAT:
        case SQL_REAL:
        case SQL_DOUBLE:
            return true;
        default:
            return false;
    }
}

bool IsDigit(char c) {
    return c >= '0' && c <= '9';
}

// The character form of a number: sign, digits with an optional point, an
// optional exponent. Only such a text is pasted into a statement.
bool IsNumberText(std::string_view text) {
    std::size_t i = 0;
    if (i < text.size() && (text[i] == '+' || text[i] == '-')) {
        ++i;
    }
    std::size_t digits = 0;
    while (i < text.size() && IsDigit(text[i])) {
        ++i;
        ++digits;
    }
    if (i < text.size() && text[i] == '.') {
        ++i;
        while (i < text.size() && IsDigit(text[i])) {
            ++i;
            ++digits;
        }
    }
    if (digits == 0) {
        return false;
    }
    if (i < text.size() && (text[i] == 'e' || text[i] == 'E')) {
        ++i;
        if (i < text.size() && (text[i] == '+' || text[i] == '-')) {
            ++i;
        }
        const std::size_t start = i;
        while (i < text.size() && IsDigit(text[i])) {
            ++i;
        }
        if (i == start) {
            return false;
        }
    }
    return i == text.size();
}

// The last part of a name or identifier chain, without its quotes: what follows
// the last dot that splits the name into a chain and one plain or quoted part.
std::string LastNamePart(std::string_view name, std::string_view quote) {
    for (std::size_t dot = name.rfind('.'); dot != std::string_view::npos && dot > 0;
         dot = name.rfind('.', dot - 1)) {
        const std::string_view last = name.substr(dot + 1);
        if ((IsPlainIdentifier(last) || IsQuotedIdentifier(last, quote)) &&
            IsIdentifierChain(name.substr(0, dot), quote)) {
            return BareName(last, quote);
        }
    }
    return BareName(name, quote);
}

}  // namespace

CDataPage::CDataPage() : CFormWindow(IDD_DATA_PAGE) {
    m_list.SetRowModel(&m_model);
    ReplaceDlgItem(IDC_ROW_LIST, m_list);

    // A long statement is typed or pasted whole, never cut at the edit's usual limit.
    Item<QLineEdit>(IDC_SELECT)->setMaxLength(std::numeric_limits<int>::max());

    m_note.setParent(this);
    m_note.setTextFormat(Qt::PlainText);
    m_note.setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    m_note.setFocusPolicy(Qt::NoFocus);
    m_note.hide();

    Connect(Item<QPushButton>(IDC_APPLY), &QPushButton::clicked, this, [this] { OnApply(); });
    Connect(Item<QPushButton>(IDC_ADD), &QPushButton::clicked, this, [this] { OnAddRecord(); });
    Connect(Item<QPushButton>(IDC_DELETE), &QPushButton::clicked, this,
            [this] { OnDeleteRecord(); });
    Connect(&m_list, &CRowListView::itemStateChanged, this, [this] { OnItemChangedList(); });
}

CDataPage::~CDataPage() = default;

bool CDataPage::OnInitDialog() {
    m_applySize = GetDlgItem(IDC_APPLY)->size();
    m_labelSize = GetDlgItem(IDC_SELECT_LABEL)->size();
    return true;
}

void CDataPage::OnSize(int cx, int cy) {
    const int bw = m_applySize.width();
    const int bh = m_applySize.height();
    const int sw = m_labelSize.width();
    const int sh = m_labelSize.height();
    MoveWindow(GetDlgItem(IDC_APPLY), QRect(cx - bw - 8, cy - bh - 8, bw, bh));
    MoveWindow(GetDlgItem(IDC_SELECT), QRect(sw + 16, cy - bh - 8, cx - bw - sw - 24, bh));
    MoveWindow(GetDlgItem(IDC_SELECT_LABEL), QRect(8, cy - sh - 12, sw, sh));
    const int buttonsTop = cy - 2 * bh - 12;
    QWidget* add = GetDlgItem(IDC_ADD);
    MoveWindow(add, QRect(8, buttonsTop, add->width(), add->height()));
    QWidget* edit = GetDlgItem(IDC_EDIT);
    MoveWindow(edit, QRect(bw + 16, buttonsTop, edit->width(), edit->height()));
    QWidget* del = GetDlgItem(IDC_DELETE);
    MoveWindow(del, QRect(2 * bw + 24, buttonsTop, del->width(), del->height()));
    MoveWindow(&m_list, QRect(8, 8, cx - 16, cy - 2 * bh - 24));
    // The note takes the rest of the buttons' row.
    const int noteLeft = 3 * bw + 32;
    MoveWindow(&m_note, QRect(noteLeft, buttonsTop, std::max(cx - noteLeft - 8, 0), bh));
}

std::string CDataPage::SelectAllText() const {
    const std::string table = m_pDB != nullptr ? m_pDB->TableForSql(m_strTable) : m_strTable;
    return FormatText("SELECT * FROM %s", {table});
}

void CDataPage::Refresh(CMODBC* pDB, const char* lpszTable) {
    m_pDB = pDB;
    if (lpszTable != nullptr) {
        m_strTable = lpszTable;
        m_strSelect = SelectAllText();
        SetWindowText(GetDlgItem(IDC_SELECT), m_strSelect);
    }
    const int w = m_list.GetStringWidth("i");
    // What a cell needs around its text here, so that "00000000" or a name shows whole.
    const int nPadding = CellTextPadding(m_list);

    m_model.Reset();
    m_strListed.clear();
    ListEmptied();
    if (m_pDB == nullptr) {
        return;
    }

    const int nFields = m_pDB->GetFieldCount();
    m_strListed = m_pDB->m_strTable;
    CGenRecordset& rs = *m_pDB->m_pRecordset;
    std::vector<CRowModel::CColumn> columns;
    std::vector<int> widths;
    for (int i = 0; i < nFields; ++i) {
        std::string name;
        std::string typeName;
        std::int32_t size = -1;
        m_pDB->GetTableField(i, name, typeName, size);
        std::int64_t width = 0;
        if (size != -1) {
            width = static_cast<std::int64_t>(size) * w;
        } else {
            width = std::max(m_list.GetStringWidth(name), m_list.GetStringWidth("00000000"));
        }
        // The width travels as a 16-bit number.
        widths.push_back(static_cast<std::uint16_t>(width) + nPadding);
        columns.push_back({name, rs.GetFieldInfo(static_cast<short>(i)).m_nSQLType});
    }
    m_model.SetColumns(std::move(columns));
    for (int i = 0; i < nFields; ++i) {
        m_list.SetColumnWidthPx(i, widths[static_cast<std::size_t>(i)]);
    }
    ListRows(rs);
}

void CDataPage::ListRows(CGenRecordset& rs) {
    const CWaitCursor wait;
    const short nColumns = rs.GetODBCFieldCount();
    long nRows = 0;
    bool bStopped = false;
    // Whatever ends the listing, the rows read so far are shown.
    const auto commit = qScopeGuard([this] { m_model.Commit(); });
    CListingProgress progress(this);
    while (!rs.IsEOF()) {
        for (short c = 0; c < nColumns; ++c) {
            std::string_view text;
            try {
                text = rs.GetFieldText(c);
            } catch (...) {
                text = kErrorText;  // a cell that cannot be read never shows another's text
            }
            m_model.AddCell(text);
        }
        m_model.EndRow();
        ++nRows;
        rs.MoveNext();
        if (!rs.IsEOF() && progress.IsDue(nRows)) {
            m_model.Commit();
            if (!progress.Update(nRows)) {
                bStopped = true;
                break;
            }
        }
    }
    if (bStopped) {
        m_note.setText(ToQ("Listing stopped after " + std::to_string(nRows) + " rows."));
        m_note.setToolTip(
            ToQ("The listing was cancelled; the rows after these were not read. "
                "Apply lists them again."));
        m_note.show();
    }
}

std::string CDataPage::GetListingNote() const {
    return m_note.isHidden() ? std::string() : FromQ(m_note.text());
}

void CDataPage::Clear() {
    m_model.DeleteAllRows();
    m_strSelect.clear();
    SetWindowText(GetDlgItem(IDC_SELECT), m_strSelect);
    ListEmptied();
}

void CDataPage::ListEmptied() {
    m_note.hide();
    m_note.clear();
    OnItemChangedList();
}

void CDataPage::OnItemChangedList() {
    const bool bSelected = m_list.GetFirstSelectedRow() >= 0;
    GetDlgItem(IDC_EDIT)->setEnabled(bSelected);
    GetDlgItem(IDC_DELETE)->setEnabled(bSelected);
}

void CDataPage::OnApply() {
    if (m_pDB == nullptr) {
        return;
    }
    const std::string saved = m_pDB->m_strTable;
    m_strSelect = GetWindowText(GetDlgItem(IDC_SELECT));
    const std::string statement = !m_strSelect.empty() ? m_strSelect : SelectAllText();
    try {
        m_pDB->CloseTable();
        m_pDB->OpenTable(statement);
    } catch (const CDBException& e) {
        e.ReportError();
        m_pDB->OpenTable(saved);
    } catch (...) {
        m_pDB->OpenTable(saved);
    }
    Refresh(m_pDB);
}

void CDataPage::OnAddRecord() {
    if (m_pDB == nullptr) {
        return;
    }
    {
        CRecordDlg dlg(m_pDB, m_strTable, nullptr);
        dlg.DoModal();
    }
    // Whatever the dialog's result, the list shows the table as it is now.
    OnApply();
}

bool CDataPage::ListedFromPageTable() const {
    const std::string& quote = m_pDB->GetIdentifierQuote();
    std::string source = m_strListed;
    if (CMODBC::IsStatementText(m_strListed)) {
        source = TableOfFromClause(m_strListed, quote);
    }
    return !source.empty() &&
           EqualsNoCase(LastNamePart(source, quote), LastNamePart(m_strTable, quote));
}

std::string CDataPage::DeleteCondition(int nRow) const {
    std::string where;
    std::string separator = " where ";
    const std::vector<CRowModel::CColumn>& columns = m_model.GetColumns();
    for (std::size_t i = 0; i < columns.size(); ++i) {
        if (!IsKeyType(columns[i].nSQLType)) {
            continue;
        }
        const std::string name = m_pDB->ExactSqlName(columns[i].strName);
        const std::string value = m_model.GetCellText(nRow, static_cast<int>(i));
        std::string condition;
        if (value.empty()) {
            condition = FormatText("%s IS NULL", {name});
        } else if (IsNumberText(value)) {
            condition = FormatText("%s = %s", {name, value});
        } else {
            throw std::runtime_error(
                FormatText("The highlighted row cannot be deleted: its value in the column %s is "
                           "not a number, so the row cannot be told apart from others.",
                           {columns[i].strName}));
        }
        where += separator;
        where += condition;
        separator = " and ";
    }
    return where;
}

void CDataPage::OnDeleteRecord() {
    if (m_pDB == nullptr) {
        return;
    }
    const int nRow = m_list.GetFirstSelectedRow();
    if (nRow < 0) {
        return;
    }
    if (!ListedFromPageTable()) {
        CMessageService::ShowPlain(FormatText(
            "The rows listed were not read from the table %s, so the highlighted row is not "
            "deleted from it. List the table (Apply with its own SELECT) and try again.",
            {m_strTable}));
        return;
    }
    const std::string where = DeleteCondition(nRow);
    if (!CMessageService::Confirm("Are you sure you want to delete the higlighted record?")) {
        return;
    }
    const std::string table = m_pDB->TableForSql(m_strTable);
    m_pDB->OpenTable(FormatText("select count(*) from %s %s", {table, where}));
    std::string count;
    m_pDB->m_pRecordset->GetFieldValue(0, count);
    if (LeadingInteger(count) > 1 &&
        !CMessageService::Confirm("Warning!  Because of this table and data structure, multiple "
                                  "records will be deleted.  Continue?")) {
        return;
    }
    m_pDB->ExecuteSQL(FormatText("DELETE FROM %s %s", {table, where}));
    GetDlgItem(IDC_DELETE)->setEnabled(false);
    OnApply();
}

}  // namespace kestrel
