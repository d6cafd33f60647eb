#include "data/CDataPage.h"

#include <QEvent>
#include <QHeaderView>
#include <QLineEdit>
#include <QPushButton>
#include <algorithm>
#include <cstdint>
#include <limits>
#include <optional>
#include <vector>

#include "data/CFilterHeader.h"
#include "data/CRecordDlg.h"
#include "data/CRowListActions.h"
#include "data/CRowsExport.h"
#include "db/CMODBC.h"
#include "framework/odbc/CDBException.h"
#include "framework/odbc/DriverWork.h"
#include "framework/odbc/TextUtil.h"
#include "framework/ui/CMessageService.h"
#include "framework/ui/HandlerGuard.h"
#include "framework/ui/QtText.h"
#include "framework/ui/ReportView.h"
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
      m_findBar(m_model, m_list, this),
      m_filterLine(m_model, m_list, m_choice),
      m_arranging(
          m_model, m_list, m_listing, m_cancelSort, m_choice, m_filterLine, m_editing,
          [this] { return ListTableArranged(); }, this) {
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
    // The sort and the filter applied.
    connect(&m_arranging, &CRowsArranging::noteChanged, this, [this] { UpdateNoteSuffix(); });
    connect(&m_arranging, &CRowsArranging::shown, this, [this] {
        UpdateNoteSuffix();
        OnItemChangedList();
    });
    connect(&m_arranging, &CRowsArranging::ended, this, [this] { emit sortEnded(); });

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

    // The rows' keys and context menu, and Find from the whole window.
    CRowListActions::CHandlers handlers;
    handlers.exportRows = [this] { OnExportRows(); };
    handlers.deleteRecord = [this] { OnDeleteRecord(); };
    handlers.editRecord = [this] { OnEditRecord(); };
    handlers.setToNull = [this] { m_editing.SetCurrentToNull(); };
    handlers.loadValue = [this] { m_editing.LoadValueFromFile(); };
    handlers.undoChange = [this] { OnUndoChange(); };
    handlers.saveValue = [this] { m_editing.SaveValueToFile(); };
    handlers.find = [this] { OnFind(); };
    handlers.findNext = [this](bool bForward) { OnFindNext(bForward); };
    handlers.filterColumn = [this] { OnFilterColumn(); };
    m_pActions = std::make_unique<CRowListActions>(*this, m_list, handlers);
    Connect(&m_findBar, &CFindBar::shownChanged, this, [this] { OnSize(width(), height()); });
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
    GetDlgItem(IDC_DELETE)->setEnabled(state.IsEnabled(ECommand::DeleteRecord));
    m_pActions->UpdateCommands(state);
}

void CDataPage::ShowSelect(const std::string& statement) {
    m_strSelect = statement;
    SetWindowText(GetDlgItem(IDC_SELECT), m_strSelect);
}

void CDataPage::Refresh(CMODBC* pDB, const COpenTable& table) {
    m_pDB = pDB;
    m_tableOpened = table;
    m_choice.SetTable(table.GetTable());
    ShowSelect(CListingChoice::SelectAllText(m_pDB, m_choice.GetTable()));
    ForgetArrangement();
    // What is open now is the page's table itself, opened by its identity.
    List(table, m_strSelect, table.IsTable(), {});
}

void CDataPage::List(const COpenTable& opened, const std::string& statement, bool bPageTable,
                     std::vector<CSqlParam> params) {
    m_choice.SetListed(statement, std::move(params), bPageTable);
    ForgetRows(true);
    m_choice.SetColumns({});
    ListEmptied();
    m_arranging.ShowSortIndicator();
    if (m_pDB == nullptr || opened.IsEmpty()) {
        return;
    }
    m_choice.SetColumns(opened.GetColumns());
    m_listing.SetColumns(m_choice.GetColumns());
    m_editing.SetListing(m_pDB, m_tableOpened, m_choice.GetColumns(), bPageTable,
                         m_pDB->IsReadOnly());
    m_arranging.ShowSortIndicator();
    m_filterLine.SetBoxes();
    m_filterLine.ShowState();
    m_listing.Start(*m_pDB, opened.GetRecordset());
    UpdateNoteSuffix();
    CommandsChanged();
}

void CDataPage::OnListingEnded() {
    // The statement's rows, filtered and sorted as they were before they
    // were listed again.
    const int nSortColumn = m_choice.GetSortColumn();
    const bool bArrange =
        m_choice.IsArrangedWhenListed() &&
        ((nSortColumn >= 0 && nSortColumn < m_model.columnCount()) || m_choice.GetFilter());
    m_choice.SetArrangedWhenListed(false);
    if (bArrange) {
        m_choice.ForgetBefore();
        m_arranging.Arrange(m_choice.GetFilter() ? "Filtering %s..." : std::string());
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
    ShowSelect({});
    ListEmptied();
}

void CDataPage::Forget() {
    m_listing.Drop();
    m_editing.Forget();
    m_tableOpened = COpenTable();
    ForgetRows(true);
    m_choice.ForgetListed();
    m_pDB = nullptr;
    m_choice.SetTable(CTableName());
    ForgetArrangement();
    m_arranging.ShowSortIndicator();
    ShowSelect({});
    ListEmptied();
}

void CDataPage::ForgetRows(bool bColumnsToo) {
    m_arranging.Drop();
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

void CDataPage::ForgetArrangement() {
    m_choice.ForgetSort();
    m_choice.ForgetFilter();
    m_filterLine.Clear();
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
    const std::string statement =
        m_choice.StatementForText(*m_pDB, m_strSelect, bPageTable, params);
    // Another statement lists rows of its own; the same one keeps their sort
    // and filter.
    if (statement != m_choice.GetStatement() || bPageTable != m_choice.IsTable()) {
        ForgetArrangement();
    }
    OpenAndList(statement, bPageTable, std::move(params));
}

void CDataPage::OnRefresh() {
    if (m_pDB == nullptr) {
        return;
    }
    if (m_choice.GetStatement().empty()) {
        OnApply();
        return;
    }
    if (!ConfirmLeavingChanges("listing the rows again")) {
        return;
    }
    OpenAndList(m_choice.GetStatement(), m_choice.IsTable(), m_choice.GetParams());
}

bool CDataPage::OpenAndList(const std::string& statement, bool bPageTable,
                            std::vector<CSqlParam> params) {
    const std::string saved = m_choice.GetStatement();
    const std::vector<CSqlParam> savedParams = m_choice.GetParams();
    const bool bSavedTable = m_choice.IsTable();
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
    m_choice.SetArrangedWhenListed((m_choice.GetSortColumn() >= 0 || m_choice.GetFilter()) &&
                                   !bTable);
    List(opened, bOpened ? statement : saved, bTable, bOpened ? std::move(params) : savedParams);
    return bOpened;
}

bool CDataPage::ListTableArranged() {
    std::vector<CSqlParam> params;
    const std::string statement = m_choice.TableStatement(*m_pDB, params);
    if (!OpenAndList(statement, true, std::move(params))) {
        return false;
    }
    ShowSelect(statement);
    return true;
}

COpenTable CDataPage::Reopen(const std::string& saved, const std::vector<CSqlParam>& params) {
    if (!saved.empty()) {
        return m_pDB->OpenTable(saved, params);
    }
    return m_pDB->OpenTable(m_choice.GetTable());
}

void CDataPage::NothingListed(const std::string& note, const std::string& why) {
    // The box keeps the statement the user ran; the list shows no rows of
    // another, so the two agree.
    m_listing.Drop();
    ForgetRows(true);
    m_choice.ForgetListed();
    ForgetArrangement();
    m_arranging.ShowSortIndicator();
    ListEmptied();
    m_listing.SetStatus(note, why);
}

void CDataPage::OnSortColumn(int nColumn) {
    if (m_pDB != nullptr) {
        m_arranging.SortBy(nColumn);
    }
}

void CDataPage::OnCancelSort() {
    m_arranging.Cancel();
}

void CDataPage::OnFilterEdited(bool bAtOnce) {
    if (m_pDB != nullptr) {
        m_arranging.ApplyFilter(bAtOnce);
    }
}

void CDataPage::OnFilterColumn() {
    m_filterLine.FocusCurrentColumn();
}

void CDataPage::OnFind() {
    m_findBar.Open();
}

void CDataPage::OnFindNext(bool bForward) {
    m_findBar.Find(bForward);
}

void CDataPage::UpdateNoteSuffix() {
    // Short, for a narrow window.
    std::vector<std::string> parts;
    if (!m_choice.GetFilterRefused().empty()) {
        parts.push_back(m_choice.GetFilterRefused());
    }
    if (m_choice.GetFilter() && m_choice.IsTable()) {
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

// ------------------------------------------------------------------ editing

void CDataPage::OnAddRecord() {
    if (m_pDB == nullptr || !ConfirmLeavingChanges("adding a record")) {
        return;
    }
    {
        CRecordDlg dlg(m_pDB, m_choice.GetTable(), nullptr);
        dlg.DoModal();
    }
    // Whatever the dialog's result, the list shows the table as it is now.
    OnApply();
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
    CRecordDlg dlg(m_pDB, m_choice.GetTable(), m_choice.GetColumns(), values, this);
    if (dlg.DoModal() != IDOK) {
        return;
    }
    // The row's values as the dialog left them, saved as changes made in place are.
    m_editing.SetRowValues(nRow, dlg.GetValues());
    m_editing.Save();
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

// ------------------------------------------------------------------- export

void CDataPage::OnExportRows() {
    if (m_model.columnCount() == 0) {
        CMessageService::ShowPlain("There are no rows listed to export. Choose a table first.",
                                   this);
        return;
    }
    CRowsExport(m_model, m_list, this, m_listing).Ask(m_choice.GetTable(), IsListing());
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

}  // namespace kestrel
