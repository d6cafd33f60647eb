#include "data/CDataPage.h"

#include <langinfo.h>

#include <QAction>
#include <QFileDialog>
#include <QFileInfo>
#include <QHeaderView>
#include <QLineEdit>
#include <QPointer>
#include <QProgressDialog>
#include <QPushButton>
#include <QScopeGuard>
#include <QScopedValueRollback>
#include <QTimer>
#include <algorithm>
#include <cstdint>
#include <cstring>
#include <limits>
#include <stdexcept>
#include <vector>

#include "data/CGenRecordset.h"
#include "data/CRecordDlg.h"
#include "data/CRowCondition.h"
#include "data/CRowWriter.h"
#include "db/CMODBC.h"
#include "db/SortOrder.h"
#include "framework/file/CAtomicFile.h"
#include "framework/odbc/CDBException.h"
#include "framework/odbc/DriverWork.h"
#include "framework/odbc/SqlIdentifier.h"
#include "framework/odbc/TextUtil.h"
#include "framework/ui/CMessageService.h"
#include "framework/ui/CModalScript.h"
#include "framework/ui/CWaitCursor.h"
#include "framework/ui/HandlerGuard.h"
#include "framework/ui/QtText.h"
#include "framework/ui/RowText.h"
#include "framework/ui/WindowText.h"

namespace kestrel {

namespace {

// The rows whose texts the column widths fit.
constexpr int kFitRows = 100;
// Past this many rows, the view's row header that kept them is let go with them.
constexpr int kRowsForFreshSections = 65536;
// A text measured for a column's width: no more of it than can show within the cap.
constexpr std::size_t kMeasuredBytes = 1024;
// After Stop, how long a fetch the data source does not let go of is waited for.
constexpr std::chrono::milliseconds kAbandonAfter{1000};

CDataPage::CExportPolicy g_exportPolicy;

// One field of a CSV line (RFC 4180): quoted when it holds a comma, a quote or
// a line break, quotes doubled. NULL is an empty field; an empty text is ""
// so that readers can tell the two apart.
void AppendCsvField(QByteArray& line, std::string_view text, bool bNull, bool bUtf8) {
    if (bNull) {
        return;
    }
    const QByteArray bytes =
        bUtf8 ? QByteArray::fromRawData(text.data(), static_cast<qsizetype>(text.size()))
              : ToQ(text).toUtf8();
    const bool bQuote = bytes.isEmpty() || bytes.contains(',') || bytes.contains('"') ||
                        bytes.contains('\n') || bytes.contains('\r');
    if (!bQuote) {
        line += bytes;
        return;
    }
    line += '"';
    for (const char c : bytes) {
        line += c;
        if (c == '"') {
            line += '"';
        }
    }
    line += '"';
}

// A file name for the table's rows: its shown name without characters that
// cannot stand in a file name.
QString SuggestedFileName(const CTableName& table) {
    QString name = ToQ(table.IsEmpty() ? std::string("rows") : table.GetShown());
    for (QChar& c : name) {
        if (c == u'/' || c == u'\\' || c == u':' || c.category() == QChar::Other_Control) {
            c = u'_';
        }
    }
    return name + QStringLiteral(".csv");
}

}  // namespace

CDataPage::CExportPolicy CDataPage::SetExportPolicy(CExportPolicy policy) {
    return std::exchange(g_exportPolicy, std::move(policy));
}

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
    // Cancel of a sort, in Stop's place (a statement's rows sort once listed).
    m_cancelSort.setParent(this);
    m_cancelSort.setText(QStringLiteral("Cancel"));
    m_cancelSort.setToolTip(QStringLiteral("Cancel the sort: the rows keep the order they have"));
    m_cancelSort.hide();
    Connect(&m_cancelSort, &QPushButton::clicked, this, [this] { OnCancelSort(); });
    QWidget::setTabOrder(&m_stop, &m_cancelSort);

    Connect(Item<QPushButton>(IDC_APPLY), &QPushButton::clicked, this, [this] { OnApply(); });
    Connect(Item<QPushButton>(IDC_ADD), &QPushButton::clicked, this, [this] { OnAddRecord(); });
    Connect(Item<QPushButton>(IDC_DELETE), &QPushButton::clicked, this,
            [this] { OnDeleteRecord(); });
    Connect(&m_list, &CRowListView::itemStateChanged, this, [this] { OnItemChangedList(); });

    // A click on a heading sorts by its column.
    QHeaderView* pHeadings = m_list.horizontalHeader();
    pHeadings->setSectionsClickable(true);
    pHeadings->setSortIndicatorShown(false);
    Connect(pHeadings, &QHeaderView::sectionClicked, this,
            [this](int nColumn) { OnSortColumn(nColumn); });
    // A width the user gives a column stays the user's.
    Connect(pHeadings, &QHeaderView::sectionResized, this, [this](int nColumn, int, int) {
        if (!m_bSizingColumns && nColumn >= 0 &&
            static_cast<std::size_t>(nColumn) < m_aUserWidth.size()) {
            m_aUserWidth[static_cast<std::size_t>(nColumn)] = true;
        }
    });

    // Copy, Export and Delete from the list's keys and its context menu.
    AddCopyCommands(m_list);
    auto* pSeparator = new QAction(&m_list);
    pSeparator->setSeparator(true);
    m_list.addAction(pSeparator);
    auto* pExport = new QAction(QStringLiteral("&Export rows..."), &m_list);
    Connect(
        pExport, &QAction::triggered, this, [this] { OnExportRows(); }, HandlerKind::Command);
    m_list.addAction(pExport);
    auto* pDelete = new QAction(QStringLiteral("&Delete record"), &m_list);
    pDelete->setObjectName(QStringLiteral("kestrelDeleteRecord"));
    pDelete->setShortcut(QKeySequence(QKeySequence::Delete));
    pDelete->setShortcutContext(Qt::WidgetShortcut);
    pDelete->setShortcutVisibleInContextMenu(true);
    Connect(
        pDelete, &QAction::triggered, this, [this] { OnDeleteRecord(); }, HandlerKind::Command);
    m_list.addAction(pDelete);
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
    MoveWindow(&m_cancelSort, QRect(cx - bw - 8, buttonsTop, bw, bh));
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
        m_bListedTable =
            m_pDB != nullptr && m_pDB->IsChosenTableOpen() && m_pDB->GetTable() == m_table;
        ForgetSort();
    }

    ForgetRows(true);
    m_aListedColumns.clear();
    ListEmptied();
    ShowSortIndicator();
    if (m_pDB == nullptr) {
        return;
    }

    const int nFields = m_pDB->GetFieldCount();
    CGenRecordset& rs = *m_pDB->m_pRecordset;
    std::vector<CRowModel::CColumn> columns;
    for (int i = 0; i < nFields; ++i) {
        const CODBCFieldInfo& info = rs.GetFieldInfo(static_cast<short>(i));
        columns.push_back({info.m_strName, info.m_nSQLType});
        m_aListedColumns.push_back(info);
    }
    {
        const QScopedValueRollback sizing(m_bSizingColumns, true);
        m_model.SetColumns(std::move(columns));
    }
    m_aUserWidth.assign(static_cast<std::size_t>(nFields), false);
    // The headings show whole at once; the first rows widen the columns as
    // they come, and the widest rows listed once the listing has ended.
    m_bWidthsFitted = false;
    FitColumnWidths();
    ShowSortIndicator();
    StartListing();
}

void CDataPage::SetColumnWidth(int nColumn, int nWidth) {
    const QScopedValueRollback sizing(m_bSizingColumns, true);
    m_list.SetColumnWidthPx(nColumn, nWidth);
}

void CDataPage::FitColumnWidths() {
    const int nCap = ColumnWidthCap(m_list);
    for (int c = 0; c < m_model.columnCount(); ++c) {
        if (static_cast<std::size_t>(c) >= m_aUserWidth.size() ||
            !m_aUserWidth[static_cast<std::size_t>(c)]) {
            SetColumnWidth(c, FittingColumnWidth(m_list, c, kFitRows, nCap));
        }
    }
}

void CDataPage::RefitColumnWidths() {
    const int nCap = ColumnWidthCap(m_list);
    const int nPadding = CellTextPadding(m_list);
    const QFontMetrics metrics = m_list.fontMetrics();
    for (int c = 0; c < m_model.columnCount(); ++c) {
        if (static_cast<std::size_t>(c) < m_aUserWidth.size() &&
            m_aUserWidth[static_cast<std::size_t>(c)]) {
            continue;
        }
        // Only the longest texts are measured: a few per column, whatever the rows.
        int width = 0;
        for (const std::string_view text : m_model.GetLongestTexts(c)) {
            width = std::max(width, metrics.horizontalAdvance(
                                        CRowModel::DisplayText(LeftBytes(text, kMeasuredBytes))));
        }
        const int wanted = std::min(width, nCap) + nPadding;
        if (wanted > m_list.GetColumnWidth(c)) {
            SetColumnWidth(c, wanted);
        }
    }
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
    if (!m_bWidthsFitted) {
        // Once: from then on the widths are the user's.
        m_bWidthsFitted = true;
        FitColumnWidths();
    }
    SetStatus("Listing... " + std::to_string(m_model.GetRowCount()) + " rows");
}

void CDataPage::OnListingEnded(std::uint64_t nListing, const CListing::CEnd& end) {
    if (!m_pListing || nListing != m_nListing) {
        return;
    }
    EndListing(end);
}

void CDataPage::AbandonListing() {
    // Nothing more of it reaches the page; it ends on the worker when the data
    // source answers, and the next command on the connection waits for that.
    m_pListing->Detach();
    CListing::CEnd end;
    end.bStopped = true;
    EndListing(end);
}

void CDataPage::EndListing(const CListing::CEnd& end) {
    m_model.Commit();  // the rows not shown yet
    m_pListing.reset();
    m_stop.hide();
    if (m_pDB != nullptr) {
        m_pDB->BackgroundWorkEnded();
    }
    RefitColumnWidths();
    const std::string rows = std::to_string(m_model.GetRowCount());
    m_bStopped = end.bStopped || end.error;
    // The statement's rows, sorted as they were before they were listed again
    // (once the note says how the listing ended).
    const bool bSort =
        m_bSortWhenListed && m_nSortColumn >= 0 && m_nSortColumn < m_model.columnCount();
    m_bSortWhenListed = false;
    const auto sort = qScopeGuard([this, bSort] {
        if (bSort) {
            m_nSortColumnBefore = -1;
            m_bSortDescendingBefore = false;
            SortListedRows();
        }
    });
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
    // A fetch that does not end soon is cancelled; one that the data source
    // does not let go of (a server that does not answer) is left to end on
    // its own a second later, so Stop always gives the page back.
    const std::weak_ptr<CListing> weak = m_pListing;
    QTimer::singleShot(100, this, [weak, cancel = m_pDB->Canceller()] {
        if (const auto pListing = weak.lock(); pListing && pListing->IsRunning()) {
            cancel();
        }
    });
    QTimer::singleShot(kAbandonAfter, this, [this, weak] {
        const auto pListing = weak.lock();
        if (pListing && pListing == m_pListing && pListing->IsRunning()) {
            AbandonListing();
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
    ForgetRows(false);
    m_strSelect.clear();
    SetWindowText(GetDlgItem(IDC_SELECT), m_strSelect);
    ListEmptied();
}

void CDataPage::Forget() {
    DropListing();
    ForgetRows(true);
    m_aListedColumns.clear();
    m_pDB = nullptr;
    m_table = CTableName();
    m_strListed.clear();
    m_bListedTable = false;
    ForgetSort();
    ShowSortIndicator();
    m_strSelect.clear();
    SetWindowText(GetDlgItem(IDC_SELECT), m_strSelect);
    ListEmptied();
}

void CDataPage::ForgetRows(bool bColumnsToo) {
    if (m_model.IsSorting()) {
        m_model.CancelSort();
        m_cancelSort.hide();
    }
    const QScopedValueRollback sizing(m_bSizingColumns, true);
    const bool bMany = m_model.GetRowCount() > kRowsForFreshSections;
    if (bColumnsToo) {
        m_model.Reset();
    } else {
        m_model.DeleteAllRows();
    }
    if (bMany) {
        ReleaseRowSections(m_list);
    }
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
    // The page's table as listed now (sorted by the data source) stays the page's table.
    if (m_bListedTable && text == m_strListed) {
        bPageTable = true;
        return text;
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
    // Another statement lists rows of its own; the same one keeps their sort.
    if (statement != m_strListed || bPageTable != m_bListedTable) {
        ForgetSort();
    }
    OpenAndList(statement, bPageTable);
}

void CDataPage::OnRefresh() {
    if (m_pDB == nullptr) {
        return;
    }
    if (m_strListed.empty()) {
        OnApply();
        return;
    }
    OpenAndList(m_strListed, m_bListedTable);
}

bool CDataPage::OpenAndList(const std::string& statement, bool bPageTable) {
    const std::string saved = m_strListed;
    bool bOpened = false;
    try {
        m_pDB->CloseTable();
        m_pDB->OpenTable(statement);
        m_strListed = statement;
        m_bListedTable = bPageTable;
        bOpened = true;
    } catch (const CCancelledException& e) {
        NothingListed("Cancelled; no rows listed.",
                      e.GetMessageText() + " Apply runs the statement again.");
        return false;
    } catch (const CAbandonedException& e) {
        NothingListed("Stopped waiting; no rows listed.", e.GetMessageText());
        return false;
    } catch (const CDBException& e) {
        e.ReportError();
        Reopen(saved);
    } catch (...) {
        Reopen(saved);
    }
    // The rows of a statement sorted here are sorted again once they are listed.
    m_bSortWhenListed = m_nSortColumn >= 0 && !m_bListedTable;
    Refresh(m_pDB);
    return bOpened;
}

void CDataPage::NothingListed(const std::string& note, const std::string& why) {
    // The box keeps the statement the user ran; the list shows no rows of
    // another, so the two agree.
    DropListing();
    ForgetRows(true);
    m_aListedColumns.clear();
    m_strListed.clear();
    m_bListedTable = false;
    ForgetSort();
    ShowSortIndicator();
    ListEmptied();
    SetStatus(note);
    m_note.setToolTip(ToQ(why));
}

void CDataPage::ForgetSort() {
    m_nSortColumn = -1;
    m_bSortDescending = false;
    m_bSortWhenListed = false;
}

void CDataPage::ShowSortIndicator() {
    QHeaderView* pHeadings = m_list.horizontalHeader();
    const bool bShown = m_nSortColumn >= 0 && m_nSortColumn < m_model.columnCount();
    pHeadings->setSortIndicatorShown(bShown);
    if (bShown) {
        pHeadings->setSortIndicator(m_nSortColumn,
                                    m_bSortDescending ? Qt::DescendingOrder : Qt::AscendingOrder);
    }
}

void CDataPage::OnSortColumn(int nColumn) {
    if (m_pDB == nullptr || nColumn < 0 || nColumn >= static_cast<int>(m_aListedColumns.size())) {
        return;
    }
    const bool bDescending = nColumn == m_nSortColumn && !m_bSortDescending;
    if (m_bListedTable) {
        // The data source sorts its table, however many rows it has. The name
        // the driver described is exact: always quoted, so that a column
        // named like a keyword ("order") or holding quotes sorts as well.
        // NULL comes first ascending and last descending on every engine.
        const std::string statement =
            SelectAllText(m_table) + " ORDER BY " +
            OrderByColumn(
                *m_pDB,
                QuoteIdentifier(m_aListedColumns[static_cast<std::size_t>(nColumn)].m_strName,
                                m_pDB->GetIdentifierQuote()),
                bDescending);
        const int nPreviousColumn = m_nSortColumn;
        const bool bPreviousDescending = m_bSortDescending;
        m_nSortColumn = nColumn;
        m_bSortDescending = bDescending;
        if (OpenAndList(statement, true)) {
            m_strSelect = statement;
            SetWindowText(GetDlgItem(IDC_SELECT), m_strSelect);
        } else {
            m_nSortColumn = nPreviousColumn;
            m_bSortDescending = bPreviousDescending;
        }
        ShowSortIndicator();
        return;
    }
    // The rows of the user's own statement are sorted here; a listing that
    // runs stops first and its rows are sorted when it has ended.
    if (!IsSorting()) {
        m_nSortColumnBefore = m_model.IsSorted() ? m_nSortColumn : -1;
        m_bSortDescendingBefore = m_bSortDescending;
    }
    m_nSortColumn = nColumn;
    m_bSortDescending = bDescending;
    if (IsListing()) {
        m_bSortWhenListed = true;
        OnStopListing();
        ShowSortIndicator();
        return;
    }
    SortListedRows();
}

void CDataPage::SortListedRows() {
    if (m_nSortColumn < 0 || m_nSortColumn >= m_model.columnCount()) {
        return;
    }
    if (!IsSorting()) {
        m_strNoteBeforeSort = m_note.text();
        m_strTipBeforeSort = m_note.toolTip();
    }
    const std::string column =
        m_model.GetColumns()[static_cast<std::size_t>(m_nSortColumn)].strName;
    const int nRows = m_model.GetRowCount();
    // The window keeps answering meanwhile; the rows show as they were until
    // they show sorted.
    m_model.StartSort(m_nSortColumn, m_bSortDescending, [this](bool bSorted) {
        m_cancelSort.hide();
        m_note.setText(m_strNoteBeforeSort);
        m_note.setToolTip(m_strTipBeforeSort);
        if (!bSorted) {
            m_nSortColumn = m_nSortColumnBefore;
            m_bSortDescending = m_bSortDescendingBefore;
            ShowSortIndicator();
            CMessageService::ShowPlain(
                "The rows could not be sorted: there is not enough memory for it. They keep the "
                "order they had.",
                this);
        }
        OnItemChangedList();
    });
    SetStatus(FormatText("Sorting %s by %s...",
                         {std::to_string(nRows) + (nRows == 1 ? " row" : " rows"), column}));
    m_cancelSort.setEnabled(true);
    m_cancelSort.show();
    ShowSortIndicator();
}

void CDataPage::OnCancelSort() {
    if (!IsSorting()) {
        return;
    }
    m_model.CancelSort();
    m_cancelSort.hide();
    m_note.setText(m_strNoteBeforeSort);
    m_note.setToolTip(m_strTipBeforeSort);
    // The rows keep the order they have, and the headings say which.
    m_nSortColumn = m_nSortColumnBefore;
    m_bSortDescending = m_bSortDescendingBefore;
    ShowSortIndicator();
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
    const std::vector<int> selected = m_list.GetSelectedRows();
    if (selected.empty()) {
        return;
    }
    const bool bOne = selected.size() == 1;
    const std::string highlighted = std::to_string(selected.size());

    // Each highlighted row by its own condition.
    std::vector<std::vector<std::optional<std::string>>> values;
    values.reserve(selected.size());
    for (const int nRow : selected) {
        values.push_back(RowValues(nRow));
    }
    const std::vector<std::optional<CRowCondition>> conditions =
        BuildRowConditions(*m_pDB, m_table, m_aListedColumns, values, m_bListedTable);
    if (std::any_of(conditions.begin(), conditions.end(),
                    [](const auto& condition) { return !condition; })) {
        CMessageService::ShowPlain(FormatText(
            m_bListedTable
                ? (bOne ? "The highlighted row cannot be deleted: nothing listed tells it apart "
                          "from other rows of the table %s (no primary key or unique index among "
                          "the listed columns, and no column whose values compare exactly)."
                        : "The highlighted rows cannot be deleted: nothing listed tells them apart "
                          "from other rows of the table %s (no primary key or unique index among "
                          "the listed columns, and no column whose values compare exactly).")
            : bOne ? "The rows listed were not read from the table %s, so the highlighted row is "
                     "not deleted from it. List the table (Apply with its own SELECT) and try "
                     "again."
                   : "The rows listed were not read from the table %s, so the highlighted rows "
                     "are not deleted from it. List the table (Apply with its own SELECT) and try "
                     "again.",
            {m_table.GetShown()}));
        return;
    }
    if (!CMessageService::Confirm(
            bOne ? std::string("Are you sure you want to delete the higlighted record?")
                 : FormatText("Are you sure you want to delete the %s highlighted records?",
                              {highlighted}),
            this, true)) {
        return;
    }

    // Rows listed alike (true duplicates) have one condition: it is counted
    // and deleted once, for as many rows as were highlighted with it.
    std::vector<CRowCondition> rows;
    std::vector<long> highlightedWith;
    for (const std::optional<CRowCondition>& condition : conditions) {
        const auto same = std::find(rows.begin(), rows.end(), *condition);
        if (same != rows.end()) {
            ++highlightedWith[static_cast<std::size_t>(same - rows.begin())];
        } else {
            rows.push_back(*condition);
            highlightedWith.push_back(1);
        }
    }
    CRowWriter writer(*m_pDB, m_table);
    const std::vector<long> counts = writer.CountRows(rows);
    long nTotal = 0;
    bool bChanged = false;
    for (std::size_t i = 0; i < rows.size(); ++i) {
        nTotal += counts[i];
        bChanged = bChanged || counts[i] < highlightedWith[i];
    }
    if (bChanged) {
        CMessageService::ShowPlain(
            bOne ? "The highlighted row is no longer in the table as it was listed: it was "
                   "changed or deleted meanwhile. Nothing was deleted; the list now shows the "
                   "table as it is."
                 : "Some of the highlighted rows are no longer in the table as they were listed: "
                   "they were changed or deleted meanwhile. Nothing was deleted; the list now "
                   "shows the table as it is.");
        OnApply();
        return;
    }
    if (nTotal > static_cast<long>(selected.size()) &&
        !CMessageService::Confirm(
            FormatText("Warning!  Because of this table and data structure, %s records will be "
                       "deleted.  Continue?",
                       {std::to_string(nTotal)}),
            this, true)) {
        return;
    }

    // One transaction: more rows than confirmed are never deleted.
    const CRowWriter::CDeleted deleted = writer.DeleteRows(rows, counts);
    if (!deleted.bDone) {
        const std::string matched = FormatText(
            bOne ? "%s rows matched the highlighted row instead of the %s confirmed: the table "
                   "changed meanwhile."
                 : "%s rows matched one of the highlighted rows instead of the %s confirmed: the "
                   "table changed meanwhile.",
            {std::to_string(deleted.nAffected), std::to_string(counts[deleted.nRow])});
        CMessageService::ShowPlain(
            deleted.bTransaction
                ? matched + " Nothing was deleted; the list now shows the table as it is."
                : matched + FormatText(" The data source has no transactions, so the %s rows "
                                       "deleted until then stay deleted; the list now shows the "
                                       "table as it is.",
                                       {std::to_string(deleted.nDeleted)}));
        OnApply();
        return;
    }
    GetDlgItem(IDC_DELETE)->setEnabled(false);
    OnApply();
}

void CDataPage::OnExportRows() {
    if (m_model.columnCount() == 0) {
        CMessageService::ShowPlain("There are no rows listed to export. Choose a table first.",
                                   this);
        return;
    }
    // The rows written are those the questions name: fixed when the user
    // answers, whatever is listed (or sorted) after.
    const int nRows = m_model.GetRowCount();
    // The highlighted ones, as stored rows: they stay the same rows whatever happens meanwhile.
    std::vector<std::uint32_t> selected;
    for (const int nRow : m_list.GetSelectedRows()) {
        if (nRow < nRows) {
            selected.push_back(static_cast<std::uint32_t>(m_model.GetStoreRow(nRow)));
        }
    }
    if (IsListing() &&
        !CMessageService::Confirm(
            FormatText("The rows are still being listed: %s so far. Export these %s rows? (When "
                       "the listing has ended, all rows can be exported.)",
                       {std::to_string(nRows), std::to_string(nRows)}),
            this)) {
        return;
    }
    bool bSelection = false;
    if (!selected.empty() && static_cast<int>(selected.size()) < nRows) {
        MessageRequest question;
        question.text =
            FormatText("Export only the %s highlighted rows? (No exports all %s rows listed.)",
                       {std::to_string(selected.size()), std::to_string(nRows)});
        question.title = "Export rows";
        question.buttons = MsgButtons::YesNoCancel;
        question.icon = MsgIcon::Question;
        const MsgResult answer = CMessageService::ShowBox(this, question);
        if (answer == MsgResult::Cancel) {
            return;
        }
        bSelection = answer == MsgResult::Yes;
    }
    std::vector<std::uint32_t> rows;
    if (bSelection) {
        rows = std::move(selected);
    } else {
        rows.reserve(static_cast<std::size_t>(nRows));
        for (int nRow = 0; nRow < nRows; ++nRow) {
            rows.push_back(static_cast<std::uint32_t>(m_model.GetStoreRow(nRow)));
        }
    }

    // The file comes from the save dialog only.
    QFileDialog dialog(window());
    dialog.setAcceptMode(QFileDialog::AcceptSave);
    dialog.setFileMode(QFileDialog::AnyFile);
    dialog.setWindowTitle(QStringLiteral("Export rows"));
    dialog.setNameFilters({QStringLiteral("CSV files (*.csv)"), QStringLiteral("All files (*)")});
    dialog.setDefaultSuffix(QStringLiteral("csv"));
    dialog.selectFile(SuggestedFileName(m_table));
    if (RunModal(dialog) != QDialog::Accepted || dialog.selectedFiles().isEmpty()) {
        return;
    }
    ExportStoredRows(FromQ(dialog.selectedFiles().constFirst()), rows);
}

bool CDataPage::ExportRows(const std::string& strPath, const std::vector<int>* pRows) {
    std::vector<std::uint32_t> rows;
    const int nTotal = pRows != nullptr ? static_cast<int>(pRows->size()) : m_model.GetRowCount();
    rows.reserve(static_cast<std::size_t>(nTotal));
    for (int n = 0; n < nTotal; ++n) {
        const int nRow = pRows != nullptr ? (*pRows)[static_cast<std::size_t>(n)] : n;
        if (nRow >= 0 && nRow < m_model.GetRowCount()) {
            rows.push_back(static_cast<std::uint32_t>(m_model.GetStoreRow(nRow)));
        }
    }
    return ExportStoredRows(strPath, rows);
}

bool CDataPage::ExportStoredRows(const std::string& strPath,
                                 const std::vector<std::uint32_t>& rows) {
    const auto nTotal = static_cast<int>(rows.size());
    const std::vector<int> columns = ShownColumns(m_list);
    // The store holds the locale's encoding: UTF-8 here, else each text is converted.
    const bool bUtf8 = std::strcmp(nl_langinfo(CODESET), "UTF-8") == 0;
    const CRowStore& store = m_model.GetStore();
    const std::string name = FromQ(QFileInfo(ToQ(strPath)).fileName());
    const bool bExisted = QFileInfo::exists(ToQ(strPath));
    const std::string kept = bExisted ? "; the file that was there is as it was." : ".";

    // Rows let go meanwhile (the page lists again) end the export before they are read.
    bool bRowsGone = false;
    const QMetaObject::Connection gone =
        connect(&m_model, &CRowModel::rowsForgotten, this, [&bRowsGone] { bRowsGone = true; });
    const auto unwatch = qScopeGuard([&gone] { disconnect(gone); });

    QProgressDialog progress(QStringLiteral("Exporting rows..."), QStringLiteral("Cancel"), 0,
                             nTotal, window());
    progress.setWindowTitle(QStringLiteral("Export rows"));
    progress.setWindowModality(Qt::WindowModal);
    progress.setMinimumDuration(static_cast<int>(g_exportPolicy.delay.count()));
    progress.setAutoReset(false);
    progress.setAutoClose(false);
    const CWaitCursor wait;

    // The file is replaced whole or not at all; each block written tells the progress.
    CAtomicFile file(strPath);
    int nWritten = 0;
    file.SetProgress([&](std::uint64_t) {
        progress.setValue(nWritten);
        progress.setLabelText(ToQ(FormatText("Exporting rows: %s of %s written.",
                                             {std::to_string(nWritten), std::to_string(nTotal)})));
        if (g_exportPolicy.afterUpdate) {
            g_exportPolicy.afterUpdate(progress);
        }
        return !progress.wasCanceled() && !bRowsGone;
    });
    const auto fail = [&] {
        if (bRowsGone) {
            SetStatus("Export stopped; no file was written.");
            CMessageService::ShowPlain(
                "The export stopped: the rows were listed again while they were written. No file "
                "was written" +
                    kept,
                this);
        } else if (file.WasCancelled()) {
            SetStatus("Export cancelled; no file was written.");
        } else {
            SetStatus("Export failed: " + file.GetError() + ".");
            CMessageService::ShowError(FormatText("The rows could not be written to %s:\n%s\nNo "
                                                  "file was written%s",
                                                  {strPath, file.GetError(), kept}),
                                       this);
        }
        return false;
    };
    if (!file.Open()) {
        return fail();
    }

    QByteArray line;
    for (std::size_t i = 0; i < columns.size(); ++i) {
        if (i > 0) {
            line += ',';
        }
        AppendCsvField(line, FromQ(m_model.headerData(columns[i], Qt::Horizontal).toString()),
                       false, bUtf8);
    }
    line += "\r\n";
    if (!file.Write(std::string_view(line.constData(), static_cast<std::size_t>(line.size())))) {
        return fail();
    }
    for (const std::uint32_t nRow : rows) {
        line.clear();
        for (std::size_t i = 0; i < columns.size(); ++i) {
            if (i > 0) {
                line += ',';
            }
            bool bNull = false;
            const std::string_view text = store.GetCell(nRow, columns[i], &bNull);
            AppendCsvField(line, text, bNull, bUtf8);
        }
        line += "\r\n";
        ++nWritten;
        if (!file.Write(
                std::string_view(line.constData(), static_cast<std::size_t>(line.size())))) {
            return fail();
        }
    }
    if (!file.Commit()) {
        return fail();
    }
    progress.setValue(nTotal);
    SetStatus(FormatText("%s exported to %s.",
                         {std::to_string(nTotal) + (nTotal == 1 ? " row" : " rows"), name}));
    return true;
}

}  // namespace kestrel
