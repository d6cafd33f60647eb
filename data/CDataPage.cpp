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

#include "data/CFilterHeader.h"
#include "data/CRecordDlg.h"
#include "data/CRowsExport.h"
#include "data/RowFilter.h"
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
      m_editing(m_model, m_list, this),
      m_findBar(m_model, m_list, this) {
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
    // The filter line under the headings.
    CFilterHeader& filters = m_list.GetFilterHeader();
    Connect(&filters, &CFilterHeader::filterEdited, this,
            [this](bool bAtOnce) { OnFilterEdited(bAtOnce); });
    Connect(&filters, &CFilterHeader::leftToRows, this,
            [this] { m_list.setFocus(Qt::OtherFocusReason); });

    // Find: Ctrl+F, F3 and Shift+F3 wherever the focus is in the window while
    // the page shows (a page hidden behind another takes no keys).
    m_pFindAction = new QAction(QStringLiteral("&Find..."), this);
    m_pFindAction->setObjectName(QStringLiteral("kestrelFind"));
    m_pFindAction->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_F));
    m_pFindAction->setShortcutContext(Qt::WindowShortcut);
    m_pFindAction->setShortcutVisibleInContextMenu(true);
    Connect(
        m_pFindAction, &QAction::triggered, this, [this] { OnFind(); }, HandlerKind::Command);
    addAction(m_pFindAction);
    for (const bool bForward : {true, false}) {
        auto* pAction = new QAction(
            bForward ? QStringLiteral("Find next") : QStringLiteral("Find previous"), this);
        pAction->setShortcut(bForward ? QKeySequence(Qt::Key_F3)
                                      : QKeySequence(Qt::SHIFT | Qt::Key_F3));
        pAction->setShortcutContext(Qt::WindowShortcut);
        Connect(
            pAction, &QAction::triggered, this, [this, bForward] { OnFindNext(bForward); },
            HandlerKind::Command);
        addAction(pAction);
    }
    Connect(&m_findBar, &CFindBar::shownChanged, this, [this] { OnSize(width(), height()); });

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
    // Find... in the rows' menu as well, and the filter line from the keyboard.
    auto* pFindSeparator = new QAction(&m_list);
    pFindSeparator->setSeparator(true);
    m_list.addAction(pFindSeparator);
    m_list.addAction(m_pFindAction);
    auto* pFilterAction = new QAction(QStringLiteral("Fil&ter this column"), &m_list);
    pFilterAction->setShortcut(QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_F));
    pFilterAction->setShortcutContext(Qt::WidgetShortcut);
    pFilterAction->setShortcutVisibleInContextMenu(true);
    Connect(
        pFilterAction, &QAction::triggered, this, [this] { OnFilterColumn(); },
        HandlerKind::Command);
    m_list.addAction(pFilterAction);
}

void CDataPage::OnFilterColumn() {
    const QModelIndex current = m_list.currentIndex();
    QLineEdit* pBox = m_list.GetFilterHeader().GetBox(current.isValid() ? current.column() : 0);
    if (pBox != nullptr && pBox->isVisible() && pBox->isEnabled()) {
        pBox->setFocus(Qt::ShortcutFocusReason);
        pBox->selectAll();
    }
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
    // The find bar, when it shows, takes the bottom of the rows' place.
    int listHeight = cy - 2 * bh - 24;
    if (m_findBar.isVisibleTo(this)) {
        const int fh = m_findBar.GetBarHeight();
        MoveWindow(&m_findBar, QRect(8, 8 + listHeight - fh, cx - 16, fh));
        listHeight = std::max(listHeight - fh - 4, 0);
    }
    MoveWindow(&m_list, QRect(8, 8, cx - 16, listHeight));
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
    ForgetFilter();
    // What is open now is the page's table itself, opened by its identity.
    List(table, m_strSelect, table.IsTable(), {});
}

void CDataPage::List(const COpenTable& opened, const std::string& statement, bool bPageTable,
                     std::vector<CSqlParam> params) {
    m_strListed = statement;
    m_listedParams = std::move(params);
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
    SetFilterBoxes();
    ShowFilterState();
    m_listing.Start(*m_pDB, opened.GetRecordset());
    UpdateNoteSuffix();
    CommandsChanged();
}

void CDataPage::OnListingEnded() {
    // The statement's rows, filtered and sorted as they were before they
    // were listed again.
    const bool bArrange =
        m_bArrangeWhenListed &&
        ((m_nSortColumn >= 0 && m_nSortColumn < m_model.columnCount()) || m_pFilter);
    m_bArrangeWhenListed = false;
    if (bArrange) {
        m_nSortColumnBefore = -1;
        m_bSortDescendingBefore = false;
        m_filterTextsBefore.clear();
        m_pFilterBefore.reset();
        ArrangeListedRows(m_pFilter ? "Filtering %s..." : std::string());
    }
    UpdateNoteSuffix();
    CommandsChanged();
    emit listingEnded();
}

void CDataPage::OnStopListing() {
    m_listing.Stop();
}

std::string CDataPage::GetNote() const {
    return FromQ(m_note.text());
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
    m_listedParams.clear();
    m_bListedTable = false;
    ForgetSort();
    ForgetFilter();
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

std::string CDataPage::StatementForText(const std::string& text, bool& bPageTable,
                                        std::vector<CSqlParam>& params) const {
    bPageTable = false;
    params.clear();
    if (text.empty() || text == SelectAllText(m_table)) {
        bPageTable = true;
        return SelectAllText(m_table);
    }
    // The page's table as listed now (filtered and sorted by the data source)
    // stays the page's table, its filter's values with it.
    if (m_bListedTable && text == m_strListed) {
        bPageTable = true;
        params = m_listedParams;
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
    std::vector<CSqlParam> params;
    const std::string statement = StatementForText(m_strSelect, bPageTable, params);
    // Another statement lists rows of its own; the same one keeps their sort
    // and filter.
    if (statement != m_strListed || bPageTable != m_bListedTable) {
        ForgetSort();
        ForgetFilter();
    }
    OpenAndList(statement, bPageTable, std::move(params));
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
    OpenAndList(m_strListed, m_bListedTable, m_listedParams);
}

bool CDataPage::OpenAndList(const std::string& statement, bool bPageTable,
                            std::vector<CSqlParam> params) {
    const std::string saved = m_strListed;
    const std::vector<CSqlParam> savedParams = m_listedParams;
    const bool bSavedTable = m_bListedTable;
    COpenTable opened;
    bool bOpened = false;
    try {
        m_pDB->CloseTable();
        opened = m_pDB->OpenTable(statement, params);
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
        opened = Reopen(saved, savedParams);
    }
    // The rows of a statement filtered or sorted here are so again once they are listed.
    const bool bTable = bOpened ? bPageTable : bSavedTable;
    m_bArrangeWhenListed = (m_nSortColumn >= 0 || m_pFilter) && !bTable;
    List(opened, bOpened ? statement : saved, bTable, bOpened ? std::move(params) : savedParams);
    return bOpened;
}

COpenTable CDataPage::Reopen(const std::string& saved, const std::vector<CSqlParam>& params) {
    if (!saved.empty()) {
        return m_pDB->OpenTable(saved, params);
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
    m_listedParams.clear();
    m_bListedTable = false;
    ForgetSort();
    ForgetFilter();
    ShowSortIndicator();
    ListEmptied();
    m_listing.SetStatus(note, why);
}

void CDataPage::ForgetSort() {
    m_nSortColumn = -1;
    m_bSortDescending = false;
    m_bArrangeWhenListed = false;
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
        // The data source sorts its table, however many rows it has (the
        // filter kept).
        const int nPreviousColumn = m_nSortColumn;
        const bool bPreviousDescending = m_bSortDescending;
        m_nSortColumn = nColumn;
        m_bSortDescending = bDescending;
        std::vector<CSqlParam> params;
        const std::string statement = TableStatement(params);
        if (OpenAndList(statement, true, std::move(params))) {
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
        m_filterTextsBefore = m_filterTexts;
        m_pFilterBefore = m_pFilter;
    }
    m_nSortColumn = nColumn;
    m_bSortDescending = bDescending;
    if (IsListing()) {
        m_bArrangeWhenListed = true;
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
    ArrangeListedRows({});
}

void CDataPage::ArrangeListedRows(const std::string& note) {
    const bool bSort = m_nSortColumn >= 0 && m_nSortColumn < m_model.columnCount();
    if (!bSort && !m_pFilter) {
        // Every row in the listing's order: nothing to work out.
        if (IsSorting()) {
            m_model.CancelSort();
            m_cancelSort.hide();
            m_listing.RestoreStatus(m_noteBeforeSort);
        }
        m_model.ArrangeRows({});
        ShowSortIndicator();
        ShowFilterState();
        UpdateNoteSuffix();
        OnItemChangedList();
        return;
    }
    if (!IsSorting()) {
        m_noteBeforeSort = m_listing.SaveStatus();
    }
    // The window keeps answering meanwhile; the rows show as they were until
    // they show filtered and sorted.
    m_model.StartArrange({m_pFilter, bSort ? m_nSortColumn : -1, m_bSortDescending},
                         [this, bSort](bool bDone) {
                             m_cancelSort.hide();
                             m_listing.RestoreStatus(m_noteBeforeSort);
                             if (!bDone) {
                                 RestoreArrangementBefore();
                                 CMessageService::ShowPlain(
                                     bSort ? "The rows could not be sorted: there is not enough "
                                             "memory for it. They keep the order they had."
                                           : "The rows could not be filtered: there is not enough "
                                             "memory for it. They show as they did.",
                                     this);
                             }
                             ShowFilterState();
                             UpdateNoteSuffix();
                             OnItemChangedList();
                             emit sortEnded();
                         });
    if (!note.empty()) {
        const auto nRows = m_model.GetListedRowCount();
        m_listing.SetStatus(
            FormatText(note, {std::to_string(nRows) + (nRows == 1 ? " row" : " rows")}));
    } else {
        const std::string column =
            m_model.GetColumns()[static_cast<std::size_t>(m_nSortColumn)].strName;
        const int nRows = m_model.GetRowCount();
        m_listing.SetStatus(
            FormatText("Sorting %s by %s...",
                       {std::to_string(nRows) + (nRows == 1 ? " row" : " rows"), column}));
    }
    m_cancelSort.setEnabled(true);
    m_cancelSort.show();
    ShowSortIndicator();
    UpdateNoteSuffix();
}

void CDataPage::RestoreArrangementBefore() {
    m_nSortColumn = m_nSortColumnBefore;
    m_bSortDescending = m_bSortDescendingBefore;
    m_filterTexts = m_filterTextsBefore;
    m_pFilter = m_pFilterBefore;
    m_list.GetFilterHeader().SetTexts(m_filterTexts);
    ShowSortIndicator();
    ShowFilterState();
}

void CDataPage::OnCancelSort() {
    if (!IsSorting()) {
        return;
    }
    m_model.CancelSort();
    m_cancelSort.hide();
    m_listing.RestoreStatus(m_noteBeforeSort);
    // The rows keep the order and filter they have, and the headings and
    // the boxes say which.
    RestoreArrangementBefore();
    UpdateNoteSuffix();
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

void CDataPage::UpdateNoteSuffix() {
    // Short, for a narrow window.
    std::vector<std::string> parts;
    if (!m_strFilterRefused.empty()) {
        parts.push_back(m_strFilterRefused);
    }
    if (m_pFilter && m_bListedTable) {
        parts.emplace_back("filtered");
    } else if (m_model.IsFiltered() && !IsSorting()) {
        parts.push_back(FormatText("filtered: %s shown", {std::to_string(m_model.GetRowCount())}));
    }
    const std::size_t nChanged = m_editing.GetPendingRowCount();
    if (nChanged > 0) {
        parts.push_back(FormatText("%s changed", {std::to_string(nChanged)}));
    }
    std::string suffix;
    for (const std::string& part : parts) {
        suffix += (suffix.empty() ? " \u2014 " : ", ") + part;
    }
    m_listing.SetStatusSuffix(suffix);
}

void CDataPage::OnEditsChanged() {
    const std::size_t nRows = m_editing.GetPendingRowCount();
    UpdateNoteSuffix();
    // The whole sentence on the note's tooltip.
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

std::string CDataPage::TableStatement(std::vector<CSqlParam>& params) const {
    params.clear();
    std::string statement = SelectAllText(m_table);
    if (m_pFilter) {
        statement += m_pFilter->Where(*m_pDB, m_aListedColumns, params);
    }
    if (m_nSortColumn >= 0 && static_cast<std::size_t>(m_nSortColumn) < m_aListedColumns.size()) {
        // The name the driver described is exact: always quoted, so that a
        // column named like a keyword ("order") or holding quotes sorts as
        // well. NULL comes first ascending and last descending on every engine.
        statement +=
            " ORDER BY " +
            OrderByColumn(
                *m_pDB,
                QuoteIdentifier(m_aListedColumns[static_cast<std::size_t>(m_nSortColumn)].m_strName,
                                m_pDB->GetIdentifierQuote()),
                m_bSortDescending);
    }
    return statement;
}

namespace {

bool SameFilters(const std::shared_ptr<const CRowFilter>& a,
                 const std::shared_ptr<const CRowFilter>& b) {
    if (!a || !b) {
        return !a && !b;
    }
    return std::equal(a->GetFilters().begin(), a->GetFilters().end(), b->GetFilters().begin(),
                      b->GetFilters().end(), [](const CColumnFilter& x, const CColumnFilter& y) {
                          return x.nColumn == y.nColumn && x.op == y.op && x.value == y.value;
                      });
}

}  // namespace

void CDataPage::OnFilterEdited(bool bAtOnce) {
    if (m_pDB == nullptr || m_aListedColumns.empty() ||
        m_model.columnCount() != static_cast<int>(m_aListedColumns.size())) {
        return;
    }
    CFilterHeader& boxes = m_list.GetFilterHeader();
    std::vector<std::string> texts = boxes.GetTexts();
    texts.resize(m_aListedColumns.size());
    // Every box read; a text that is no filter is said, and nothing is sent.
    std::vector<CColumnFilter> filters;
    std::string refused;
    for (std::size_t c = 0; c < m_aListedColumns.size(); ++c) {
        const CODBCFieldInfo& column = m_aListedColumns[c];
        const CParsedFilter parsed =
            ParseColumnFilter(static_cast<int>(c), column.m_strName, column.m_nSQLType, texts[c]);
        if (!parsed.strError.empty()) {
            boxes.SetBoxState(static_cast<int>(c), CFilterHeader::BoxState::Refused,
                              ToQ(parsed.strError));
            if (refused.empty()) {
                refused = parsed.strError;
            }
        } else if (parsed.bFilter) {
            filters.push_back(parsed.filter);
        }
    }
    if (!refused.empty()) {
        m_strFilterRefused = refused + " Nothing was sent.";
        UpdateNoteSuffix();
        if (bAtOnce) {
            CMessageService::ShowPlain(m_strFilterRefused, this);
        }
        return;
    }
    m_strFilterRefused.clear();
    std::shared_ptr<const CRowFilter> pFilter =
        filters.empty() ? nullptr : std::make_shared<CRowFilter>(std::move(filters));
    if (SameFilters(pFilter, m_pFilter)) {
        m_filterTexts = texts;
        ShowFilterState();
        UpdateNoteSuffix();
        return;
    }
    if (m_bListedTable) {
        // The data source filters its table, the sort kept.
        if (!ConfirmLeavingChanges("filtering the rows")) {
            boxes.SetTexts(m_filterTexts);
            ShowFilterState();
            UpdateNoteSuffix();
            return;
        }
        const std::vector<std::string> textsBefore = m_filterTexts;
        const std::shared_ptr<const CRowFilter> pBefore = m_pFilter;
        m_filterTexts = texts;
        m_pFilter = pFilter;
        std::vector<CSqlParam> params;
        const std::string statement = TableStatement(params);
        if (OpenAndList(statement, true, std::move(params))) {
            m_strSelect = statement;
            SetWindowText(GetDlgItem(IDC_SELECT), m_strSelect);
        } else {
            // Refused by the data source (said): the filter listed before stays.
            m_filterTexts = textsBefore;
            m_pFilter = pBefore;
        }
        ShowFilterState();
        UpdateNoteSuffix();
        return;
    }
    // The rows of the user's own statement are filtered where they are; a
    // listing that runs stops first and its rows are filtered when it has ended.
    if (!IsSorting()) {
        m_nSortColumnBefore = m_model.IsSorted() ? m_nSortColumn : -1;
        m_bSortDescendingBefore = m_bSortDescending;
        m_filterTextsBefore = m_filterTexts;
        m_pFilterBefore = m_pFilter;
    }
    m_filterTexts = texts;
    m_pFilter = pFilter;
    if (IsListing()) {
        m_bArrangeWhenListed = true;
        OnStopListing();
        ShowFilterState();
        return;
    }
    ArrangeListedRows(m_pFilter ? "Filtering %s..." : std::string());
}

void CDataPage::ForgetFilter() {
    m_filterTexts.clear();
    m_pFilter.reset();
    m_filterTextsBefore.clear();
    m_pFilterBefore.reset();
    m_strFilterRefused.clear();
    m_list.GetFilterHeader().SetTexts({});
    ShowFilterState();
}

void CDataPage::ShowFilterState() {
    CFilterHeader& boxes = m_list.GetFilterHeader();
    for (int c = 0; c < m_model.columnCount(); ++c) {
        bool bApplied = false;
        if (m_pFilter) {
            for (const CColumnFilter& filter : m_pFilter->GetFilters()) {
                bApplied = bApplied || filter.nColumn == c;
            }
        }
        boxes.SetBoxState(
            c, bApplied ? CFilterHeader::BoxState::Applied : CFilterHeader::BoxState::Plain);
    }
}

void CDataPage::SetFilterBoxes() {
    CFilterHeader& boxes = m_list.GetFilterHeader();
    const QString how = m_bListedTable ? QStringLiteral("The data source filters the table.")
                                       : QStringLiteral("The rows listed are filtered here.");
    for (std::size_t c = 0; c < m_aListedColumns.size(); ++c) {
        const int nColumn = static_cast<int>(c);
        switch (FilterKindOf(m_aListedColumns[c].m_nSQLType)) {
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

void CDataPage::OnFind() {
    m_findBar.Open();
}

void CDataPage::OnFindNext(bool bForward) {
    m_findBar.Find(bForward);
}

}  // namespace kestrel
