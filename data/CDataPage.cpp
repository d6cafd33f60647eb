#include "data/CDataPage.h"

#include <QAction>
#include <QEvent>
#include <QHeaderView>
#include <QLineEdit>
#include <QPushButton>
#include <algorithm>
#include <cstdint>
#include <limits>
#include <vector>

#include "data/CRecordDlg.h"
#include "data/CRowsExport.h"
#include "db/CMODBC.h"
#include "db/SortOrder.h"
#include "framework/odbc/CDBException.h"
#include "framework/odbc/DriverWork.h"
#include "framework/odbc/SqlIdentifier.h"
#include "framework/odbc/TextUtil.h"
#include "framework/ui/CMessageService.h"
#include "framework/ui/HandlerGuard.h"
#include "framework/ui/QtText.h"
#include "framework/ui/ReportView.h"
#include "framework/ui/RowText.h"
#include "framework/ui/WindowText.h"

namespace kestrel {

namespace {

// Past this many rows, the view's row header that kept them is let go with them.
constexpr int kRowsForFreshSections = 65536;

}  // namespace

CDataPage::CDataPage()
    : CFormWindow(IDD_DATA_PAGE),
      m_listing(m_model, m_list, m_note, m_stop),
      m_editing(m_model, m_list, this) {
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
    m_stop.installEventFilter(this);
    m_cancelSort.installEventFilter(this);

    Connect(Item<QPushButton>(IDC_APPLY), &QPushButton::clicked, this, [this] { OnApply(); });
    Connect(Item<QPushButton>(IDC_ADD), &QPushButton::clicked, this, [this] { OnAddRecord(); });
    Connect(Item<QPushButton>(IDC_DELETE), &QPushButton::clicked, this,
            [this] { OnDeleteRecord(); });
    Connect(&m_list, &CRowListView::itemStateChanged, this, [this] { OnItemChangedList(); });
    Connect(&m_listing, &CDataListing::ended, this, [this] { OnListingEnded(); });

    // Editing: Edit... shows (the layout keeps it hidden), Save and Discard
    // beside it; what the pending changes are shows in the note.
    auto* pEdit = Item<QPushButton>(IDC_EDIT);
    pEdit->setText(QStringLiteral("Ed&it..."));
    pEdit->show();
    Connect(pEdit, &QPushButton::clicked, this, [this] { OnEditRecord(); });
    m_save.setParent(this);
    m_save.setObjectName(QStringLiteral("kestrelSave"));
    m_save.setText(QStringLiteral("Sa&ve"));
    m_save.setToolTip(QStringLiteral("Save the changed rows (Ctrl+S)"));
    Connect(&m_save, &QPushButton::clicked, this, [this] { OnSaveChanges(); });
    m_discard.setParent(this);
    m_discard.setObjectName(QStringLiteral("kestrelDiscard"));
    m_discard.setText(QStringLiteral("Disca&rd"));
    m_discard.setToolTip(QStringLiteral("Let the changes go: the rows show as listed"));
    Connect(&m_discard, &QPushButton::clicked, this, [this] { OnDiscardChanges(); });
    QWidget::setTabOrder(GetDlgItem(IDC_DELETE), &m_save);
    QWidget::setTabOrder(&m_save, &m_discard);
    Connect(&m_editing, &CDataEditing::changed, this, [this] { OnEditsChanged(); });
    Connect(&m_editing, &CDataEditing::saved, this, [this](std::size_t nRows) {
        m_listing.SetStatus(
            FormatText(nRows == 1 ? "%s row saved." : "%s rows saved.", {std::to_string(nRows)}));
    });
    Connect(&m_list, &CRowListView::editRefused, this,
            [this](const QModelIndex& index) { m_editing.RefuseEdit(index.column()); });

    // A click on a heading sorts by its column.
    QHeaderView* pHeadings = m_list.horizontalHeader();
    pHeadings->setSectionsClickable(true);
    pHeadings->setSortIndicatorShown(false);
    Connect(pHeadings, &QHeaderView::sectionClicked, this,
            [this](int nColumn) { OnSortColumn(nColumn); });

    // Copy, Export and Delete from the list's keys and its context menu.
    AddCopyCommands(m_list);
    auto* pSeparator = new QAction(&m_list);
    pSeparator->setSeparator(true);
    m_list.addAction(pSeparator);
    m_pExportAction = new QAction(QStringLiteral("&Export rows..."), &m_list);
    Connect(
        m_pExportAction, &QAction::triggered, this, [this] { OnExportRows(); },
        HandlerKind::Command);
    m_list.addAction(m_pExportAction);
    m_pDeleteAction = new QAction(QStringLiteral("&Delete record"), &m_list);
    m_pDeleteAction->setObjectName(QStringLiteral("kestrelDeleteRecord"));
    m_pDeleteAction->setShortcut(QKeySequence(QKeySequence::Delete));
    m_pDeleteAction->setShortcutContext(Qt::WidgetShortcut);
    m_pDeleteAction->setShortcutVisibleInContextMenu(true);
    Connect(
        m_pDeleteAction, &QAction::triggered, this, [this] { OnDeleteRecord(); },
        HandlerKind::Command);
    m_list.addAction(m_pDeleteAction);
    AddEditCommands();
}

void CDataPage::AddEditCommands() {
    const auto add = [this](const char* lpszText, QKeySequence keys, auto handler) {
        auto* pAction = new QAction(QString::fromUtf8(lpszText), &m_list);
        if (!keys.isEmpty()) {
            pAction->setShortcut(keys);
            pAction->setShortcutContext(Qt::WidgetShortcut);
            pAction->setShortcutVisibleInContextMenu(true);
        }
        Connect(pAction, &QAction::triggered, this, handler, HandlerKind::Command);
        m_list.addAction(pAction);
        return pAction;
    };
    auto* pSeparator = new QAction(&m_list);
    pSeparator->setSeparator(true);
    m_list.addAction(pSeparator);
    m_changeActions = {
        add("Edit &record...", QKeySequence(Qt::Key_Return), [this] { OnEditRecord(); }),
        add("Set to &NULL", QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_N),
            [this] { m_editing.SetCurrentToNull(); }),
        add("&Load value from file...", QKeySequence(), [this] { m_editing.LoadValueFromFile(); }),
        add("&Undo change", QKeySequence(QKeySequence::Undo), [this] { OnUndoChange(); }),
    };
    m_changeActions.front()->setObjectName(QStringLiteral("kestrelEditRecord"));
    // Enter on the keypad too.
    m_changeActions.front()->setShortcuts(
        {QKeySequence(Qt::Key_Return), QKeySequence(Qt::Key_Enter)});
    add("Sa&ve value to file...", QKeySequence(), [this] { m_editing.SaveValueToFile(); });
}

CDataPage::~CDataPage() {
    m_listing.Drop();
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
    MoveWindow(&m_save, QRect(3 * bw + 32, buttonsTop, bw, bh));
    MoveWindow(&m_discard, QRect(4 * bw + 40, buttonsTop, bw, bh));
    MoveWindow(&m_list, QRect(8, 8, cx - 16, cy - 2 * bh - 24));
    // The status takes the rest of the buttons' row, Stop its right end.
    const int noteLeft = 5 * bw + 48;
    MoveWindow(&m_stop, QRect(cx - bw - 8, buttonsTop, bw, bh));
    MoveWindow(&m_cancelSort, QRect(cx - bw - 8, buttonsTop, bw, bh));
    const bool bButtonShown = m_stop.isVisibleTo(this) || m_cancelSort.isVisibleTo(this);
    const int noteRight = bButtonShown ? cx - bw - 16 : cx - 8;
    MoveWindow(&m_note, QRect(noteLeft, buttonsTop, std::max(noteRight - noteLeft, 0), bh));
}

bool CDataPage::eventFilter(QObject* pObject, QEvent* pEvent) {
    if ((pObject == &m_stop || pObject == &m_cancelSort) &&
        (pEvent->type() == QEvent::ShowToParent || pEvent->type() == QEvent::HideToParent)) {
        OnSize(width(), height());
    }
    return CFormWindow::eventFilter(pObject, pEvent);
}

void CDataPage::AddCommandState(CCommandState& state) const {
    state.bRowsListed = m_model.columnCount() > 0;
    state.bRowsHighlighted = m_list.GetFirstSelectedRow() >= 0;
    state.bListing = IsListing();
    state.bRowsChangeable = m_model.columnCount() > 0 && m_editing.GetReadOnlyReason().empty();
    state.bChangesPending = m_editing.HasPending();
}

void CDataPage::UpdateCommands(const CCommandState& state) {
    GetDlgItem(IDC_APPLY)->setEnabled(state.IsEnabled(ECommand::Apply));
    GetDlgItem(IDC_ADD)->setEnabled(state.IsEnabled(ECommand::AddRecord));
    GetDlgItem(IDC_EDIT)->setEnabled(state.IsEnabled(ECommand::EditRecord));
    m_save.setEnabled(state.IsEnabled(ECommand::SaveChanges));
    m_discard.setEnabled(state.IsEnabled(ECommand::DiscardChanges));
    for (QAction* pAction : m_changeActions) {
        pAction->setEnabled(state.IsEnabled(pAction == m_changeActions.back() ? ECommand::UndoChange
                                            : pAction == m_changeActions.front()
                                                ? ECommand::EditRecord
                                                : ECommand::ChangeValue));
    }
    const bool bDelete = state.IsEnabled(ECommand::DeleteRecord);
    GetDlgItem(IDC_DELETE)->setEnabled(bDelete);
    m_pDeleteAction->setEnabled(bDelete);
    m_pExportAction->setEnabled(state.IsEnabled(ECommand::ExportRows));
}

std::string CDataPage::SelectAllText(const CTableName& table) const {
    return FormatText("SELECT * FROM %s",
                      {m_pDB != nullptr ? m_pDB->TableForSql(table) : table.m_strName});
}

void CDataPage::Refresh(CMODBC* pDB, const COpenTable& table) {
    m_pDB = pDB;
    m_tableOpened = table;
    m_table = table.GetTable();
    m_strSelect = SelectAllText(m_table);
    SetWindowText(GetDlgItem(IDC_SELECT), m_strSelect);
    ForgetSort();
    // What is open now is the page's table itself, opened by its identity.
    List(table, m_strSelect, table.IsTable());
}

void CDataPage::List(const COpenTable& opened, const std::string& statement, bool bPageTable) {
    m_strListed = statement;
    m_bListedTable = bPageTable;
    ForgetRows(true);
    m_aListedColumns.clear();
    ListEmptied();
    ShowSortIndicator();
    if (m_pDB == nullptr || opened.IsEmpty()) {
        return;
    }
    m_aListedColumns = opened.GetColumns();
    m_listing.SetColumns(m_aListedColumns);
    m_editing.SetListing(m_pDB, m_tableOpened, m_aListedColumns, bPageTable, m_pDB->IsReadOnly());
    ShowSortIndicator();
    m_listing.Start(*m_pDB, opened.GetRecordset());
    CommandsChanged();
}

void CDataPage::OnListingEnded() {
    // The statement's rows, sorted as they were before they were listed again.
    const bool bSort =
        m_bSortWhenListed && m_nSortColumn >= 0 && m_nSortColumn < m_model.columnCount();
    m_bSortWhenListed = false;
    if (bSort) {
        m_nSortColumnBefore = -1;
        m_bSortDescendingBefore = false;
        SortListedRows();
    }
    CommandsChanged();
    emit listingEnded();
}

void CDataPage::OnStopListing() {
    m_listing.Stop();
}

std::string CDataPage::GetListingNote() const {
    return WasListingStopped() ? GetListingStatus() : std::string();
}

void CDataPage::Clear() {
    m_listing.Drop();
    ForgetRows(false);
    m_strSelect.clear();
    SetWindowText(GetDlgItem(IDC_SELECT), m_strSelect);
    ListEmptied();
}

void CDataPage::Forget() {
    m_listing.Drop();
    m_editing.Forget();
    m_tableOpened = COpenTable();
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
    const bool bMany = m_model.GetRowCount() > kRowsForFreshSections;
    if (bColumnsToo) {
        m_listing.SetColumns({});
    } else {
        m_model.DeleteAllRows();
    }
    if (bMany) {
        ReleaseRowSections(m_list);
    }
}

void CDataPage::ListEmptied() {
    m_listing.HideStatus();
    m_listing.ForgetStopped();
    OnItemChangedList();
}

void CDataPage::OnItemChangedList() {
    CommandsChanged();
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
    if (!ConfirmLeavingChanges("listing the rows again")) {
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
    if (!ConfirmLeavingChanges("listing the rows again")) {
        return;
    }
    OpenAndList(m_strListed, m_bListedTable);
}

bool CDataPage::OpenAndList(const std::string& statement, bool bPageTable) {
    const std::string saved = m_strListed;
    const bool bSavedTable = m_bListedTable;
    COpenTable opened;
    bool bOpened = false;
    try {
        m_pDB->CloseTable();
        opened = m_pDB->OpenTable(statement);
        bOpened = true;
    } catch (const CCancelledException& e) {
        NothingListed("Cancelled; no rows listed.",
                      e.GetMessageText() + " Apply runs the statement again.");
        return false;
    } catch (const CAbandonedException& e) {
        NothingListed("Stopped waiting; no rows listed.", e.GetMessageText());
        return false;
    } catch (const CException&) {
        // Said, and what was listed before is listed again.
        ReportFailure(std::current_exception(), this);
        opened = Reopen(saved);
    }
    // The rows of a statement sorted here are sorted again once they are listed.
    const bool bTable = bOpened ? bPageTable : bSavedTable;
    m_bSortWhenListed = m_nSortColumn >= 0 && !bTable;
    List(opened, bOpened ? statement : saved, bTable);
    return bOpened;
}

COpenTable CDataPage::Reopen(const std::string& saved) {
    if (!saved.empty()) {
        return m_pDB->OpenTable(saved);
    }
    return m_pDB->OpenTable(m_table);
}

void CDataPage::NothingListed(const std::string& note, const std::string& why) {
    // The box keeps the statement the user ran; the list shows no rows of
    // another, so the two agree.
    m_listing.Drop();
    ForgetRows(true);
    m_aListedColumns.clear();
    m_strListed.clear();
    m_bListedTable = false;
    ForgetSort();
    ShowSortIndicator();
    ListEmptied();
    m_listing.SetStatus(note, why);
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
        if (!ConfirmLeavingChanges("sorting the rows")) {
            return;
        }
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
        m_noteBeforeSort = m_listing.SaveStatus();
    }
    const std::string column =
        m_model.GetColumns()[static_cast<std::size_t>(m_nSortColumn)].strName;
    const int nRows = m_model.GetRowCount();
    // The window keeps answering meanwhile; the rows show as they were until
    // they show sorted.
    m_model.StartSort(m_nSortColumn, m_bSortDescending, [this](bool bSorted) {
        m_cancelSort.hide();
        m_listing.RestoreStatus(m_noteBeforeSort);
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
        emit sortEnded();
    });
    m_listing.SetStatus(FormatText(
        "Sorting %s by %s...", {std::to_string(nRows) + (nRows == 1 ? " row" : " rows"), column}));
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
    m_listing.RestoreStatus(m_noteBeforeSort);
    // The rows keep the order they have, and the headings say which.
    m_nSortColumn = m_nSortColumnBefore;
    m_bSortDescending = m_bSortDescendingBefore;
    ShowSortIndicator();
}

void CDataPage::OnAddRecord() {
    if (m_pDB == nullptr || !ConfirmLeavingChanges("adding a record")) {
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
    if (selected.empty() || !ConfirmLeavingChanges("deleting records")) {
        return;
    }
    // Whatever came of it, the list shows the table as it is now.
    if (m_editing.DeleteRows(selected)) {
        OnApply();
    }
}

void CDataPage::OnExportRows() {
    if (m_model.columnCount() == 0) {
        CMessageService::ShowPlain("There are no rows listed to export. Choose a table first.",
                                   this);
        return;
    }
    CRowsExport(m_model, m_list, this, m_listing).Ask(m_table, IsListing());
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
    return CRowsExport(m_model, m_list, this, m_listing).Write(strPath, rows);
}

bool CDataPage::ConfirmLeavingChanges(const std::string& what) {
    return m_editing.ConfirmLeaving(what);
}

bool CDataPage::OnSaveChanges() {
    return m_editing.Save();
}

void CDataPage::OnDiscardChanges() {
    m_editing.Discard();
}

void CDataPage::OnUndoChange() {
    m_editing.Undo();
}

void CDataPage::OnEditsChanged() {
    const std::size_t nRows = m_editing.GetPendingRowCount();
    // Short, for a narrow window; the whole sentence on the note's tooltip.
    m_listing.SetStatusSuffix(
        nRows == 0 ? std::string() : FormatText(" \u2014 %s changed", {std::to_string(nRows)}));
    m_note.setToolTip(nRows == 0
                          ? QString()
                          : ToQ(FormatText(nRows == 1 ? "%s row changed, not saved (Ctrl+S saves)"
                                                      : "%s rows changed, not saved (Ctrl+S saves)",
                                           {std::to_string(nRows)})));
    m_list.ShowRowMarks(nRows > 0);
    CommandsChanged();
}

void CDataPage::OnEditRecord() {
    if (m_pDB == nullptr) {
        return;
    }
    const int nRow = m_list.GetFirstSelectedRow();
    if (nRow < 0) {
        return;
    }
    if (!m_editing.GetReadOnlyReason().empty()) {
        CMessageService::ShowPlain(m_editing.GetReadOnlyReason(), this);
        return;
    }
    std::vector<std::optional<std::string>> values;
    for (int c = 0; c < m_model.columnCount(); ++c) {
        values.push_back(m_model.GetShownValue(nRow, c));
    }
    CRecordDlg dlg(m_pDB, m_table, m_aListedColumns, values, this);
    if (dlg.DoModal() != IDOK) {
        return;
    }
    // The row's values as the dialog left them, saved as changes made in place are.
    m_editing.SetRowValues(nRow, dlg.GetValues());
    m_editing.Save();
}

}  // namespace kestrel
