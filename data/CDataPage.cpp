#include "data/CDataPage.h"

#include <QLineEdit>
#include <QPushButton>
#include <QPointer>
#include <QScopeGuard>
#include <QTimer>
#include <cstdint>
#include <limits>
#include <stdexcept>
#include <vector>

#include "data/CGenRecordset.h"
#include "data/CRecordDlg.h"
#include "data/CRowCondition.h"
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

// The width a listed column asks for: its declared length for the character
// types that have one, else nothing (-1).
std::int32_t DeclaredSize(const CODBCFieldInfo& info) {
    switch (info.m_nSQLType) {
        case SQL_CHAR:
        case SQL_VARCHAR:
        case SQL_WCHAR:
        case SQL_WVARCHAR:
            return static_cast<std::int32_t>(info.m_nPrecision);
        default:
            return -1;
    }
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
    m_stop.setParent(this);
    m_stop.setText(QStringLiteral("Stop"));
    m_stop.setToolTip(QStringLiteral("Stop listing: the rows listed so far stay"));
    m_stop.hide();
    Connect(&m_stop, &QPushButton::clicked, this, [this] { OnStopListing(); });
    // Stop comes last in the tab order, after Apply.
    QWidget::setTabOrder(GetDlgItem(IDC_APPLY), &m_stop);

    Connect(Item<QPushButton>(IDC_APPLY), &QPushButton::clicked, this, [this] { OnApply(); });
    Connect(Item<QPushButton>(IDC_ADD), &QPushButton::clicked, this, [this] { OnAddRecord(); });
    Connect(Item<QPushButton>(IDC_DELETE), &QPushButton::clicked, this,
            [this] { OnDeleteRecord(); });
    Connect(&m_list, &CRowListView::itemStateChanged, this, [this] { OnItemChangedList(); });
}

CDataPage::~CDataPage() {
    DropListing();
}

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
    // The status takes the rest of the buttons' row, Stop its right end.
    const int noteLeft = 3 * bw + 32;
    MoveWindow(&m_stop, QRect(cx - bw - 8, buttonsTop, bw, bh));
    MoveWindow(&m_note, QRect(noteLeft, buttonsTop, std::max(cx - noteLeft - bw - 16, 0), bh));
}

std::string CDataPage::SelectAllText(const CTableName& table) const {
    return FormatText("SELECT * FROM %s",
                      {m_pDB != nullptr ? m_pDB->TableForSql(table) : table.m_strName});
}

void CDataPage::Refresh(CMODBC* pDB, const CTableName* pTable) {
    m_pDB = pDB;
    if (pTable != nullptr) {
        m_table = *pTable;
        m_strSelect = SelectAllText(m_table);
        SetWindowText(GetDlgItem(IDC_SELECT), m_strSelect);
        // What is open now is the page's table itself, opened by its identity.
        m_strListed = m_strSelect;
        m_bListedTable = m_pDB != nullptr && m_pDB->IsChosenTableOpen() &&
                         m_pDB->GetTable() == m_table;
    }
    const int w = m_list.GetStringWidth("i");
    // What a cell needs around its text here, so that "00000000" or a name shows whole.
    const int nPadding = CellTextPadding(m_list);

    m_model.Reset();
    m_aListedColumns.clear();
    ListEmptied();
    if (m_pDB == nullptr) {
        return;
    }

    const int nFields = m_pDB->GetFieldCount();
    CGenRecordset& rs = *m_pDB->m_pRecordset;
    std::vector<CRowModel::CColumn> columns;
    std::vector<int> widths;
    for (int i = 0; i < nFields; ++i) {
        const CODBCFieldInfo& info = rs.GetFieldInfo(static_cast<short>(i));
        const std::int32_t size = DeclaredSize(info);
        std::int64_t width = 0;
        if (size != -1) {
            width = static_cast<std::int64_t>(size) * w;
        } else {
            width = std::max(m_list.GetStringWidth(info.m_strName),
                             m_list.GetStringWidth("00000000"));
        }
        // The width travels as a 16-bit number.
        widths.push_back(static_cast<std::uint16_t>(width) + nPadding);
        columns.push_back({info.m_strName, info.m_nSQLType});
        m_aListedColumns.push_back(info);
    }
    m_model.SetColumns(std::move(columns));
    for (int i = 0; i < nFields; ++i) {
        m_list.SetColumnWidthPx(i, widths[static_cast<std::size_t>(i)]);
    }
    StartListing();
}

void CDataPage::StartListing() {
    DropListing();
    m_bStopped = false;
    const QPointer<CDataPage> pPage(this);
    CListing::CSink sink;
    // The worker hands on; the page takes what comes on its own thread, and
    // only from the listing it runs now.
    auto pListing = std::make_shared<CListing>(m_pDB->m_pRecordset);
    const std::uint64_t nId = ++m_nListing;
    sink.batch = [pPage, nId](std::shared_ptr<CRowBatch> pBatch) {
        QMetaObject::invokeMethod(
            pPage.data(), [pPage, nId, pBatch] { pPage->OnListingBatch(nId, *pBatch); },
            Qt::QueuedConnection);
    };
    sink.ended = [pPage, nId](const CListing::CEnd& end) {
        QMetaObject::invokeMethod(
            pPage.data(), [pPage, nId, end] { pPage->OnListingEnded(nId, end); },
            Qt::QueuedConnection);
    };
    pListing->SetSink(std::move(sink));
    m_pListing = pListing;
    SetStatus("Listing... 0 rows");
    m_stop.setEnabled(true);
    m_stop.show();
    // A command that needs the connection stops the listing first; a fetch that
    // does not end at once is cancelled.
    m_pDB->PostBackgroundWork([pListing] { pListing->Run(); },
                              [pListing, cancel = m_pDB->Canceller()] {
                                  pListing->Stop();
                                  if (!pListing->WaitForEnd(std::chrono::milliseconds(100))) {
                                      cancel();
                                  }
                              });
}

void CDataPage::OnListingBatch(std::uint64_t nListing, const CRowBatch& batch) {
    if (!m_pListing || nListing != m_nListing) {
        return;  // from a listing let go
    }
    m_model.AppendRows(batch);
    SetStatus("Listing... " + std::to_string(m_model.GetRowCount()) + " rows");
}

void CDataPage::OnListingEnded(std::uint64_t nListing, const CListing::CEnd& end) {
    if (!m_pListing || nListing != m_nListing) {
        return;
    }
    m_pListing.reset();
    m_stop.hide();
    if (m_pDB != nullptr) {
        m_pDB->BackgroundWorkEnded();
    }
    const std::string rows = std::to_string(m_model.GetRowCount());
    m_bStopped = end.bStopped || end.error;
    if (!m_bStopped) {
        SetStatus(rows + (m_model.GetRowCount() == 1 ? " row" : " rows"));
        return;
    }
    SetStatus("Listing stopped after " + rows + " rows.");
    m_note.setToolTip(ToQ("The rows after these were not read. Apply lists them again."));
    if (end.bBudget) {
        CMessageService::ShowPlain(FormatText(
            "Listing stopped after %s rows: the rows listed reached the memory a listing may "
            "take (%s MB, the setting Data/MemoryBudgetMB). Narrow the statement with WHERE, "
            "or list fewer columns, to see the rest.",
            {rows, std::to_string(CListing::GetMemoryBudget() >> 20)}));
    }
    if (end.error) {
        try {
            std::rethrow_exception(end.error);
        } catch (const CException& e) {
            e.ReportError();
        } catch (const std::exception& e) {
            CMessageService::ShowError(e.what());
        }
    }
}

void CDataPage::OnStopListing() {
    if (!m_pListing) {
        return;
    }
    m_pListing->Stop();
    m_stop.setEnabled(false);
    // A fetch that does not end soon is cancelled.
    const std::weak_ptr<CListing> weak = m_pListing;
    QTimer::singleShot(100, this, [weak, cancel = m_pDB->Canceller()] {
        if (const auto pListing = weak.lock(); pListing && pListing->IsRunning()) {
            cancel();
        }
    });
}

void CDataPage::DropListing() {
    if (m_pListing) {
        m_pListing->Detach();
        m_pListing->Stop();
        m_pListing.reset();
    }
    m_stop.hide();
}

void CDataPage::SetStatus(const std::string& text) {
    m_note.setText(ToQ(text));
    m_note.setToolTip(QString());
    m_note.show();
}

std::string CDataPage::GetListingStatus() const {
    return FromQ(m_note.text());
}

std::string CDataPage::GetListingNote() const {
    return m_bStopped ? FromQ(m_note.text()) : std::string();
}

void CDataPage::Clear() {
    DropListing();
    m_model.DeleteAllRows();
    m_strSelect.clear();
    SetWindowText(GetDlgItem(IDC_SELECT), m_strSelect);
    ListEmptied();
}

void CDataPage::ListEmptied() {
    m_note.hide();
    m_note.clear();
    m_bStopped = false;
    OnItemChangedList();
}

void CDataPage::OnItemChangedList() {
    const bool bSelected = m_list.GetFirstSelectedRow() >= 0;
    GetDlgItem(IDC_EDIT)->setEnabled(bSelected);
    GetDlgItem(IDC_DELETE)->setEnabled(bSelected);
}

std::string CDataPage::StatementForText(const std::string& text, bool& bPageTable) const {
    bPageTable = false;
    if (text.empty() || text == SelectAllText(m_table)) {
        bPageTable = true;
        return SelectAllText(m_table);
    }
    // A name of the table list is that table, whatever its name reads as.
    if (const CTableName* pListed = m_pDB->FindListedTable(text)) {
        bPageTable = *pListed == m_table;
        return SelectAllText(*pListed);
    }
    if (CMODBC::IsStatementText(text)) {
        return text;  // the user's own statement, run as typed
    }
    const CTableName typed = CTableName::Typed(text);
    bPageTable = typed == m_table;
    return SelectAllText(typed);
}

void CDataPage::OnApply() {
    if (m_pDB == nullptr) {
        return;
    }
    m_strSelect = GetWindowText(GetDlgItem(IDC_SELECT));
    bool bPageTable = false;
    const std::string statement = StatementForText(m_strSelect, bPageTable);
    OpenAndList(statement, bPageTable);
}

void CDataPage::OpenAndList(const std::string& statement, bool bPageTable) {
    const std::string saved = m_strListed;
    try {
        m_pDB->CloseTable();
        m_pDB->OpenTable(statement);
        m_strListed = statement;
        m_bListedTable = bPageTable;
    } catch (const CDBException& e) {
        e.ReportError();
        Reopen(saved);
    } catch (...) {
        Reopen(saved);
    }
    Refresh(m_pDB);
}

void CDataPage::Reopen(const std::string& saved) {
    if (!saved.empty()) {
        m_pDB->OpenTable(saved);
    } else {
        m_pDB->OpenTable(m_table);
    }
}

void CDataPage::OnAddRecord() {
    if (m_pDB == nullptr) {
        return;
    }
    {
        CRecordDlg dlg(m_pDB, m_table, nullptr);
        dlg.DoModal();
    }
    // Whatever the dialog's result, the list shows the table as it is now.
    OnApply();
}

std::vector<std::optional<std::string>> CDataPage::RowValues(int nRow) const {
    std::vector<std::optional<std::string>> values;
    for (int c = 0; c < m_model.columnCount(); ++c) {
        bool bNull = false;
        const std::string_view text = m_model.GetCellView(nRow, c, &bNull);
        values.push_back(bNull ? std::nullopt : std::optional<std::string>(text));
    }
    return values;
}

void CDataPage::OnDeleteRecord() {
    if (m_pDB == nullptr) {
        return;
    }
    const int nRow = m_list.GetFirstSelectedRow();
    if (nRow < 0) {
        return;
    }
    const std::optional<CRowCondition> condition =
        BuildRowCondition(*m_pDB, m_table, m_aListedColumns, RowValues(nRow), m_bListedTable);
    if (!condition) {
        CMessageService::ShowPlain(FormatText(
            m_bListedTable
                ? "The highlighted row cannot be deleted: nothing listed tells it apart from other "
                  "rows of the table %s (no primary key or unique index among the listed columns, "
                  "and no column whose values compare exactly)."
                : "The rows listed were not read from the table %s, so the highlighted row is not "
                  "deleted from it. List the table (Apply with its own SELECT) and try again.",
            {m_table.GetShown()}));
        return;
    }
    if (!CMessageService::Confirm("Are you sure you want to delete the higlighted record?")) {
        return;
    }
    const std::string table = m_pDB->TableForSql(m_table);
    const long nCount = LeadingInteger(
        m_pDB
            ->QueryValue(FormatText("select count(*) from %s %s", {table, condition->strWhere}),
                         condition->params)
            .value_or("0"));
    if (nCount == 0) {
        CMessageService::ShowPlain(
            "The highlighted row is no longer in the table as it was listed: it was changed or "
            "deleted meanwhile. Nothing was deleted; the list now shows the table as it is.");
        OnApply();
        return;
    }
    if (nCount > 1 &&
        !CMessageService::Confirm(
            FormatText("Warning!  Because of this table and data structure, %s records will be "
                       "deleted.  Continue?",
                       {std::to_string(nCount)}),
            this, true)) {
        return;
    }
    // Within a transaction where there is one: more rows than confirmed are never deleted.
    const bool bTransaction = m_pDB->BeginTrans();
    SQLLEN nDeleted = 0;
    try {
        nDeleted = m_pDB->ExecuteSQL(FormatText("DELETE FROM %s %s", {table, condition->strWhere}),
                                     condition->params);
    } catch (...) {
        if (bTransaction) {
            m_pDB->Rollback();
        }
        throw;
    }
    if (bTransaction) {
        if (nDeleted > nCount) {
            m_pDB->Rollback();
            CMessageService::ShowPlain(FormatText(
                "%s rows matched the highlighted row instead of the %s confirmed: the table "
                "changed meanwhile. Nothing was deleted; the list now shows the table as it is.",
                {std::to_string(nDeleted), std::to_string(nCount)}));
            OnApply();
            return;
        }
        m_pDB->CommitTrans();
    }
    GetDlgItem(IDC_DELETE)->setEnabled(false);
    OnApply();
}

}  // namespace kestrel
