/*
 * Turns what the user does to listed rows into changes of the table behind them. SetListing comes
 * first: it fixes which columns may change and, when the listing as a whole cannot, the reason,
 * and the edit, null and load commands consult both. New values go into the model as pending edits
 * and reach the data source in Save, where MakeChanges pairs them with conditions naming their
 * rows and CRowWriter runs the updates; ExplainFailure then words whatever went wrong. DeleteRows
 * names rows by the same kind of conditions but acts at once, after asking, without passing
 * through the pending edits.
 */
#include "data/CDataEditing.h"

#include <QFile>
#include <QFileDialog>
#include <QFileInfo>
#include <algorithm>

#include "data/CRowCondition.h"
#include "data/CRowListView.h"
#include "data/CRowModel.h"
#include "db/CMODBC.h"
#include "framework/file/CAtomicFile.h"
#include "framework/odbc/SqlTypes.h"
#include "framework/odbc/TextUtil.h"
#include "framework/ui/CMessageService.h"
#include "framework/ui/CModalScript.h"
#include "framework/ui/HandlerGuard.h"
#include "framework/ui/QtText.h"

namespace kestrel {

namespace {

// A value as messages show it: NULL, or the text quoted (cut when long).
std::string ShownValue(const std::optional<std::string>& value) {
    if (!value) {
        return "NULL";
    }
    // The cut is noticed by comparing sizes, so a value that fits ends in a plain quote ('abc')
    // and a shortened one in ...' to show that more follows.
    const std::string_view text = LeftChars(*value, 60);
    std::string shown = "'";
    shown.append(text);
    shown += text.size() < value->size() ? "...'" : "'";
    return shown;
}

// A new value as a parameter typed as its column (bytes for a binary column).
CSqlParam ValueParam(const CODBCFieldInfo& column, const std::optional<std::string>& value) {
    CSqlParam param;
    // A driver may report a column's type as unknown, which is no type to bind a parameter with,
    // so such a value goes as VARCHAR.
    param.nSQLType = column.m_nSQLType == SQL_UNKNOWN_TYPE ? SQL_VARCHAR : column.m_nSQLType;
    if (IsBinaryType(column.m_nSQLType)) {
        param.bBinary = true;
        // The model holds binary values as hexadecimal digits, so "4142" becomes the two bytes 41
        // and 42 here. NULL stays an empty optional, which is why the next test looks at both
        // value and param.value: it must tell a NULL from digits that did not convert.
        param.value = value ? FromHex(*value) : std::nullopt;
        if (value && !param.value) {
            param.value = *value;  // not hexadecimal digits: as typed, for the driver to judge
        }
        // The size is that of the bytes, not of the digits, and at least 1, so that an empty value
        // or NULL does not give a column size of 0.
        param.nColumnSize = std::max<SQLULEN>(param.value ? param.value->size() : 0, 1);
        return param;
    }
    param.value = value;
    const bool bText = IsCharType(column.m_nSQLType);
    // Text is sized by the value itself: "hello" gives 5, an empty text or NULL gives 1. Other
    // types take the column's precision, unless it is reported as 0, when the length of the
    // value's text stands in for it.
    param.nColumnSize = bText || column.m_nPrecision == 0
                            ? std::max<SQLULEN>(value ? value->size() : 0, 1)
                            : column.m_nPrecision;
    param.nDecimalDigits = bText ? 0 : column.m_nScale;
    return param;
}

// The file a value is saved to (bSave) or loaded from, chosen in a file
// dialog over pOwner's window; nothing when none was chosen.
std::optional<QString> AskValueFile(QWidget* pOwner, bool bSave) {
    QFileDialog dialog(pOwner != nullptr ? pOwner->window() : nullptr);
    dialog.setAcceptMode(bSave ? QFileDialog::AcceptSave : QFileDialog::AcceptOpen);
    dialog.setFileMode(bSave ? QFileDialog::AnyFile : QFileDialog::ExistingFile);
    dialog.setWindowTitle(bSave ? QStringLiteral("Save value to file")
                                : QStringLiteral("Load value from file"));
    // An accepted dialog with an empty selection counts as cancelled, which keeps constFirst below
    // from reading an empty list.
    if (RunModal(dialog) != QDialog::Accepted || dialog.selectedFiles().isEmpty()) {
        return std::nullopt;
    }
    return dialog.selectedFiles().constFirst();
}

}  // namespace

CDataEditing::CDataEditing(CRowModel& model, CRowListView& list, QWidget* pOwner)
    : m_model(model), m_list(list), m_pOwner(pOwner) {
    // The model's signal is passed on as this object's own, so listeners need not know the model.
    // With this as the context object, Qt drops the connection when either side is destroyed.
    connect(&m_model, &CRowModel::editsChanged, this, [this] { emit changed(); });
}

void CDataEditing::SetListing(CMODBC* pDB, const COpenTable& table,
                              const std::vector<CODBCFieldInfo>& columns, bool bListedTable,
                              bool bReadOnly) {
    m_pDB = pDB;
    m_table = table.GetTable();
    m_columns = columns;
    m_bListedTable = bListedTable;
    // Filled with false before the early return, and kept as long as m_columns, so that an index
    // valid for one is valid for the other. A column stays unchangeable until the loop at the end
    // says otherwise.
    m_changeable.assign(columns.size(), false);
    m_strReadOnly.clear();
    // With no data source or no columns there is nothing to explain, so the reason stays empty
    // although no cell can change. The model is still told, or it would keep the editable columns
    // of the listing before.
    if (pDB == nullptr || columns.empty()) {
        m_model.SetEditableColumns({});
        return;
    }
    // The type names and index rows that the opened table already holds are handed over here,
    // while Save builds its identity without them to have them read afresh.
    const CRowIdentity identity(*pDB, m_table, columns, bListedTable, table.GetTypeNames(), {},
                                table.GetIndexRows());
    const bool bAllOwn = std::all_of(columns.begin(), columns.end(), [&](const auto& column) {
        return IsTablesOwnColumn(*pDB, m_table, column, bListedTable);
    });
    // The first reason that applies is the one shown, from the widest to the narrowest: the data
    // source, the table, the statement's columns, and last whether rows can be told apart. For a
    // listing of the table itself a foreign column does not block the rest; the loop below judges
    // it by itself.
    if (bReadOnly) {
        m_strReadOnly = "The data source is open read-only: nothing can be changed.";
    } else if (m_table.IsEmpty()) {
        m_strReadOnly = "No table is chosen, so these rows belong to none and cannot be changed.";
    } else if (!bListedTable && !bAllOwn) {
        m_strReadOnly = FormatText(
            "The rows of this statement cannot be changed here: not all of its columns are the "
            "table %s's own. List the table itself (Apply with its own SELECT), or select only "
            "columns of the table, with those that tell its rows apart.",
            {m_table.GetShown()});
    } else if (!identity.CanTellRowsApart()) {
        m_strReadOnly = FormatText(
            "The rows cannot be changed here: nothing listed tells them apart from other rows of "
            "the table %s (no primary key or unique index among the listed columns, and no "
            "column whose values compare exactly).",
            {m_table.GetShown()});
    }
    std::vector<bool> inCell(columns.size(), false);
    if (m_strReadOnly.empty()) {
        for (std::size_t i = 0; i < columns.size(); ++i) {
            m_changeable[i] = IsTablesOwnColumn(*pDB, m_table, columns[i], bListedTable);
            // Bytes come from a file; they are not typed as digits.
            inCell[i] = m_changeable[i] && !IsBinaryType(columns[i].m_nSQLType);
        }
    }
    // Two lists differ on purpose: a binary column is true in m_changeable, so it can be loaded
    // from a file or set to NULL, but false here, so its cell takes no typing. For a listing that
    // cannot change, this passes false for every column.
    m_model.SetEditableColumns(std::move(inCell));
}

void CDataEditing::Forget() {
    // Without a data source DeleteRows does nothing, and with m_changeable empty AllowEdit refuses
    // any column. The model's pending edits are not touched here; ConfirmLeaving is the place
    // where they are saved or discarded.
    m_pDB = nullptr;
    m_table = CTableName();
    m_columns.clear();
    m_changeable.clear();
    m_strReadOnly.clear();
    m_model.SetEditableColumns({});
}

bool CDataEditing::HasPending() const {
    return m_model.GetEdits().HasPending();
}

std::size_t CDataEditing::GetPendingRowCount() const {
    return m_model.GetEdits().GetPendingRowCount();
}

bool CDataEditing::IsBinaryColumn(int nColumn) const {
    // The range is checked first, so a column of -1 (none) or one past the listing answers false
    // instead of reading outside the vector. RefuseEdit relies on this before it indexes
    // m_changeable.
    return nColumn >= 0 && static_cast<std::size_t>(nColumn) < m_columns.size() &&
           IsBinaryType(m_columns[static_cast<std::size_t>(nColumn)].m_nSQLType);
}

std::vector<std::optional<std::string>> CDataEditing::CurrentValues(std::size_t nStoreRow) const {
    // By the stored row: a row the filter hides keeps its values.
    std::vector<std::optional<std::string>> values;
    // One entry is added per listed column, in order, so callers can index the result by column
    // number and conditions can be built from it alongside m_columns.
    for (int c = 0; c < static_cast<int>(m_columns.size()); ++c) {
        values.push_back(m_model.GetCurrentStoredValue(nStoreRow, c));
    }
    return values;
}

std::string CDataEditing::RowName(std::size_t nStoreRow, const CRowCondition& identity) const {
    // " where id = ? and b IS NULL" with the values in place of the markers.
    std::string where = identity.strWhere;
    // A prefix test; the 7 erased characters are the length of " where ". A condition that starts
    // otherwise is shown unchanged.
    if (where.rfind(" where ", 0) == 0) {
        where.erase(0, 7);
    }
    std::string named;
    std::size_t nParam = 0;
    for (const char c : where) {
        // Markers and parameters are matched by order: "id = ? and b IS NULL" with the one
        // parameter 2 becomes "id = '2' and b IS NULL". A question mark left over once the
        // parameters are used up is copied as it is.
        if (c == '?' && nParam < identity.params.size()) {
            named += ShownValue(identity.params[nParam++].value);
        } else {
            named += c;
        }
    }
    // Store rows and shown rows are numbered apart, since a filter can hide some. A negative place
    // means hidden; otherwise 1 is added, because users count rows from 1.
    const int nRow = m_model.ShownRowOf(nStoreRow);
    if (nRow < 0) {
        return FormatText("a row the filter hides (%s)", {named});
    }
    return FormatText("row %s (%s)", {std::to_string(nRow + 1), named});
}

namespace {

// A row's name ("row 2 (id = '2')") at the start of a sentence.
std::string Capitalised(std::string text) {
    // Changes an ASCII small letter and leaves other starts alone, so "row 2 (id = '2')" becomes
    // "Row 2 (id = '2')".
    if (!text.empty() && text[0] >= 'a' && text[0] <= 'z') {
        text[0] = static_cast<char>(text[0] - 'a' + 'A');
    }
    return text;
}

}  // namespace

bool CDataEditing::MakeChanges(const CRowIdentity& identity, const std::vector<std::size_t>& rows,
                               std::vector<CRowWriter::CRowChange>& changes) {
    // Appends one change per row in the order of rows, so changes[i] belongs to rows[i]; Save
    // depends on this to find the row a failure speaks of. The first row that cannot be told apart
    // ends the loop with changes partly filled, and the caller must then not use them.
    for (const std::size_t nStoreRow : rows) {
        const std::vector<std::optional<std::string>> values = CurrentValues(nStoreRow);
        const std::optional<CRowCondition> condition = identity.ConditionOf(values);
        if (!condition) {
            CMessageService::ShowPlain(
                FormatText("Row %s cannot be saved: nothing listed tells it apart from other rows "
                           "of the table %s. Nothing was saved; the changes are kept.",
                           {std::to_string(m_model.ShownRowOf(nStoreRow) + 1), m_table.GetShown()}),
                m_pOwner);
            return false;
        }
        CRowWriter::CRowChange change;
        change.identity = *condition;
        std::vector<int> changed;
        // Column names and values are pushed together, so the two lists match by position. The
        // column numbers gathered in changed pick the listed values that go into the second
        // condition below.
        for (const auto& [nColumn, value] : m_model.GetEdits().GetPendingRow(nStoreRow)) {
            const CODBCFieldInfo& column = m_columns[static_cast<std::size_t>(nColumn)];
            changed.push_back(nColumn);
            change.columns.push_back(m_pDB->ExactSqlName(column.m_strName));
            change.values.push_back(ValueParam(column, value));
        }
        // Kept apart from the identity on purpose: with the identity alone a row changed meanwhile
        // would still be found, and ExplainFailure uses just that to tell a changed row from a
        // deleted one.
        change.listed = identity.ValuesCondition(values, changed);
        changes.push_back(std::move(change));
    }
    return true;
}

bool CDataEditing::Save() {
    // Nothing pending counts as success, so callers that save before going on are not held up.
    if (!HasPending() || m_pDB == nullptr) {
        return true;
    }
    const std::vector<std::size_t> rows = m_model.GetEdits().GetPendingRows();
    // What tells the rows apart, read now (the key, the indices, the types).
    const CRowIdentity identity(*m_pDB, m_table, m_columns, m_bListedTable);
    // Reading the identity may have left reports about the catalog; they are shown before a
    // message that a row cannot be saved, which they may help to explain.
    ShowPendingReports();
    std::vector<CRowWriter::CRowChange> changes;
    if (!MakeChanges(identity, rows, changes)) {
        return false;
    }
    CRowWriter writer(*m_pDB, m_table);
    // The first attempt passes no expected counts. If it stops without an error because a change
    // reached more than one row, the user is asked, and the second attempt runs with the counts
    // that were confirmed.
    CRowWriter::CUpdated updated = writer.UpdateRows(changes, nullptr);
    if (!updated.bDone && !updated.failure && updated.nAffected > 1) {
        // Rows listed alike: how many each change would reach, asked first.
        std::vector<CRowCondition> identities;
        for (const CRowWriter::CRowChange& change : changes) {
            identities.push_back(change.identity);
        }
        // Counted per change and added up for the question: changes that reach 1 and 3 rows ask
        // about 4 records. The single counts, not the sum, go to the second attempt, so each
        // change is held to its own number.
        const std::vector<long> counts = writer.CountRows(identities);
        long nTotal = 0;
        for (const long n : counts) {
            nTotal += n;
        }
        if (!CMessageService::Confirm(
                FormatText("Warning!  Because of this table and data structure, %s records will "
                           "be changed.  Continue?",
                           {std::to_string(nTotal)}),
                m_pOwner, true)) {
            return false;
        }
        updated = writer.UpdateRows(changes, &counts);
    }
    if (!updated.bDone) {
        ExplainFailure(updated, changes[updated.nRow], rows[updated.nRow]);
        // With nRow 2, rows 0 and 1 are marked as saved while row 2 and those after it stay
        // pending. Left pending, the saved ones would be sent again by the next Save, with listed
        // values that no longer match.
        if (!updated.bTransaction && updated.nRow > 0) {
            // No transactions: the rows before it are in the data source now.
            m_model.EditsSaved(std::vector<std::size_t>(
                rows.begin(), rows.begin() + static_cast<long>(updated.nRow)));
        }
        return false;
    }
    // The model is brought up to date before the signal goes out, so whoever handles saved finds
    // these edits no longer pending.
    m_model.EditsSaved(rows);
    emit saved(rows.size());
    return true;
}

void CDataEditing::ExplainFailure(const CRowWriter::CUpdated& updated,
                                  const CRowWriter::CRowChange& change, std::size_t nStoreRow) {
    const std::string row = RowName(nStoreRow, change.identity);
    // Whether anything was written depends on transactions and on the place of the failed row:
    // without a transaction, a failure at the very first row still leaves nothing saved.
    const std::string kept =
        updated.bTransaction || updated.nRow == 0
            ? "Nothing was saved; the changes are kept."
            : "The rows before it were saved (this data source has no transactions); the "
              "changes of this row and those after it are kept.";
    std::vector<std::string> names;
    for (const auto& [nColumn, value] : m_model.GetEdits().GetPendingRow(nStoreRow)) {
        names.push_back(m_columns[static_cast<std::size_t>(nColumn)].m_strName);
    }
    std::string columns;
    for (const std::string& name : names) {
        columns += (columns.empty() ? "" : ", ") + name;
    }
    // The order of the cases matters. An error from the data source is reported first, then too
    // many rows matched; what is left is an update that found no row as listed, and the queries
    // below find out why.
    if (updated.failure) {
        CMessageService::ShowError(
            FormatText("The change of %s could not be saved: the data source refused the new "
                       "value of %s:\n\n%s\n\n%s",
                       {row, columns, updated.failure->GetMessageText(), kept}),
            m_pOwner);
        return;
    }
    if (updated.nAffected > 1) {
        CMessageService::ShowPlain(
            FormatText("%s rows matched %s instead of the rows confirmed: the table changed "
                       "meanwhile. %s",
                       {std::to_string(updated.nAffected), row, kept}),
            m_pOwner);
        return;
    }
    // Changed or deleted by someone else since it was listed: say how it is now.
    const std::string table = m_pDB->TableForSql(m_table);
    CRowWriter writer(*m_pDB, m_table);
    // Counts by the identity alone, without the listed values. Zero means that no row answers to
    // it any more; otherwise the row is still there and some listed value must have differed.
    if (writer.CountRows({change.identity}).front() == 0) {
        CMessageService::ShowPlain(
            FormatText("%s was deleted by someone else since it was listed, so its change was "
                       "not saved. %s Discard them and list the table again (F5) to see it as "
                       "it is now.",
                       {Capitalised(row), kept}),
            m_pOwner);
        return;
    }
    const std::vector<std::optional<std::string>> listed = CurrentValues(nStoreRow);
    std::string what;
    for (const auto& [nColumn, value] : m_model.GetEdits().GetPendingRow(nStoreRow)) {
        const std::string& name = m_columns[static_cast<std::size_t>(nColumn)].m_strName;
        // Asks for one changed column at a time, using the row's identity with its own parameters,
        // so the message names just the columns the user edited and not other differences in the
        // row.
        const std::optional<std::string> now = m_pDB->QueryValue(
            "SELECT " + m_pDB->ExactSqlName(name) + " FROM " + table + change.identity.strWhere,
            change.identity.params);
        // Compares optionals, so NULL and an empty text count as different. A column listed as 3
        // and now 5 adds "qty is now '5' (listed: '3')" for a column named qty.
        if (now != listed[static_cast<std::size_t>(nColumn)]) {
            what += FormatText(
                "\n%s is now %s (listed: %s)",
                {name, ShownValue(now), ShownValue(listed[static_cast<std::size_t>(nColumn)])});
        }
    }
    // The row may have no difference left to show by the time it is read again, so an empty list
    // of differences gets a general sentence instead.
    CMessageService::ShowPlain(
        FormatText("%s was changed by someone else since it was listed:%s\n\nIts change would "
                   "overwrite that, so it was not saved. %s Discard them and list the table "
                   "again (F5) to see the row as it is now.",
                   {Capitalised(row),
                    what.empty() ? std::string(" its values are not as listed.") : what, kept}),
        m_pOwner);
}

void CDataEditing::Discard() {
    m_model.DiscardEdits();
}

bool CDataEditing::Undo() {
    int nRow = -1;
    int nColumn = -1;
    if (!m_model.UndoEdit(&nRow, &nColumn)) {
        return false;
    }
    // The edit is taken back even when the model gives no shown row for it; the list's current
    // cell then stays where it is.
    if (nRow >= 0) {
        m_list.setCurrentIndex(m_model.index(nRow, nColumn));
    }
    return true;
}

void CDataEditing::RefuseEdit(int nColumn) {
    // A reason that holds for the whole listing comes before one about the column. The binary hint
    // is given just for columns that can change, as loading a file would be refused for the
    // others. When nothing is listed, no message appears.
    if (!m_strReadOnly.empty()) {
        CMessageService::ShowPlain(m_strReadOnly, m_pOwner);
    } else if (IsBinaryColumn(nColumn) && m_changeable[static_cast<std::size_t>(nColumn)]) {
        CMessageService::ShowPlain(
            "A binary value is not typed: Load value from file... in the list's menu takes it "
            "from a file (Save value to file... writes it to one).",
            m_pOwner);
    } else if (m_pDB != nullptr && nColumn >= 0 &&
               static_cast<std::size_t>(nColumn) < m_columns.size()) {
        CMessageService::ShowPlain(
            FormatText(
                "The column %s cannot be changed here: it is not a column of the table %s.",
                {m_columns[static_cast<std::size_t>(nColumn)].m_strName, m_table.GetShown()}),
            m_pOwner);
    }
}

bool CDataEditing::AllowEdit(int nColumn) {
    // Uses m_changeable rather than the model's editable cells, so a binary column passes and the
    // commands for NULL and for loading a file can go on.
    if (nColumn >= 0 && static_cast<std::size_t>(nColumn) < m_changeable.size() &&
        m_changeable[static_cast<std::size_t>(nColumn)]) {
        return true;
    }
    RefuseEdit(nColumn);
    return false;
}

void CDataEditing::SetCurrentToNull() {
    const QModelIndex current = m_list.currentIndex();
    if (!current.isValid() || !AllowEdit(current.column())) {
        return;
    }
    const int nColumn = current.column();
    // The column's cell in every highlighted row (the current one when it is not among them).
    std::vector<int> rows = m_list.GetSelectedRows();
    // A current cell outside the highlighted rows means the user is working elsewhere, so the
    // highlighted rows are left alone and just the current one changes.
    if (std::find(rows.begin(), rows.end(), current.row()) == rows.end()) {
        rows = {current.row()};
    }
    for (const int nRow : rows) {
        m_model.SetCellValue(nRow, nColumn, std::nullopt);
    }
}

void CDataEditing::SaveValueToFile() {
    const QModelIndex current = m_list.currentIndex();
    if (!current.isValid()) {
        return;
    }
    const std::optional<std::string> value = m_model.GetShownValue(current.row(), current.column());
    // A file cannot express NULL: it would look the same as an empty text. An empty text does pass
    // and gives an empty file.
    if (!value) {
        CMessageService::ShowPlain("The value is NULL: there is nothing to write to a file.",
                                   m_pOwner);
        return;
    }
    const bool bBinary = IsBinaryColumn(current.column());
    const std::optional<std::string> bytes = bBinary ? FromHex(*value) : value;
    const std::optional<QString> chosen = AskValueFile(m_pOwner, true);
    if (!chosen) {
        return;
    }
    const std::string path = FromQ(*chosen);
    // Replaced whole or not at all, as every file Kestrel writes.
    CAtomicFile file(path);
    // Binary digits are written as the bytes they stand for; where they do not convert, value_or
    // falls back to the text as it is. The steps run in order and stop at the first that fails,
    // and the file takes its place with Commit.
    if (!file.Open() || !file.Write(bytes.value_or(*value)) || !file.Commit()) {
        CMessageService::ShowError(
            FormatText("The value could not be written to %s:\n%s", {path, file.GetError()}),
            m_pOwner);
    }
}

void CDataEditing::LoadValueFromFile() {
    const QModelIndex current = m_list.currentIndex();
    // Asked before the file dialog opens, so the user does not choose a file for a column that
    // cannot take it.
    if (!current.isValid() || !AllowEdit(current.column())) {
        return;
    }
    const int nColumn = current.column();
    const std::optional<QString> chosen = AskValueFile(m_pOwner, false);
    if (!chosen) {
        return;
    }
    QFile file(*chosen);
    if (!file.open(QIODevice::ReadOnly)) {
        CMessageService::ShowError(FormatText("The file %s could not be read:\n%s",
                                              {FromQ(file.fileName()), FromQ(file.errorString())}),
                                   m_pOwner);
        return;
    }
    const QByteArray bytes = file.readAll();
    // The length is given explicitly, so zero bytes inside the file do not end the value early.
    const std::string value(bytes.constData(), static_cast<std::size_t>(bytes.size()));
    // Bytes for a binary column become hexadecimal digits, the form in which the model holds them;
    // ValueParam turns them back when saving. The result is a pending change like a typed one.
    m_model.SetCellValue(current.row(), nColumn, IsBinaryColumn(nColumn) ? ToHex(value) : value);
}

void CDataEditing::SetRowValues(int nRow, const std::vector<std::optional<std::string>>& values) {
    // Stops at the shorter of the two lists and passes over columns that cannot change without a
    // message, so a whole row can be handed in, fixed columns included.
    for (std::size_t c = 0; c < values.size() && c < m_changeable.size(); ++c) {
        if (m_changeable[c]) {
            m_model.SetCellValue(nRow, static_cast<int>(c), values[c]);
        }
    }
}

bool CDataEditing::DeleteRows(const std::vector<int>& selected) {
    if (m_pDB == nullptr || selected.empty()) {
        return false;
    }
    const bool bOne = selected.size() == 1;

    // Each highlighted row by its own condition.
    std::vector<std::vector<std::optional<std::string>>> values;
    values.reserve(selected.size());
    for (const int nRow : selected) {
        // The selection gives places in the shown list, while values are kept by stored row, hence
        // the conversion.
        values.push_back(CurrentValues(m_model.GetStoreRow(nRow)));
    }
    const std::vector<std::optional<CRowCondition>> conditions =
        BuildRowConditions(*m_pDB, m_table, m_columns, values, m_bListedTable);
    // What the catalog could not tell is said before anything is asked.
    ShowPendingReports();
    // One row that cannot be told apart refuses the whole request, so a selection is not deleted
    // in part. It also makes the dereference of every condition further down valid.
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
        return false;
    }
    if (!CMessageService::Confirm(
            bOne ? std::string("Are you sure you want to delete the higlighted record?")
                 : FormatText("Are you sure you want to delete the %s highlighted records?",
                              {std::to_string(selected.size())}),
            m_pOwner, true)) {
        return false;
    }

    std::vector<CRowCondition> highlighted;
    for (const std::optional<CRowCondition>& condition : conditions) {
        highlighted.push_back(*condition);
    }
    CRowWriter writer(*m_pDB, m_table);
    const CRowWriter::CDeletePlan plan = writer.PlanDelete(highlighted);
    // Returns true although nothing was deleted: the caller lists the rows again, as the message
    // promises.
    if (plan.bChanged) {
        CMessageService::ShowPlain(
            bOne ? "The highlighted row is no longer in the table as it was listed: it was "
                   "changed or deleted meanwhile. Nothing was deleted; the list now shows the "
                   "table as it is."
                 : "Some of the highlighted rows are no longer in the table as they were listed: "
                   "they were changed or deleted meanwhile. Nothing was deleted; the list now "
                   "shows the table as it is.");
        return true;
    }
    // Asks again just when the conditions reach further than the selection: two highlighted rows
    // whose conditions match 1 and 3 records give a total of 4, which is more than 2.
    if (plan.nTotal > static_cast<long>(selected.size()) &&
        !CMessageService::Confirm(
            FormatText("Warning!  Because of this table and data structure, %s records will be "
                       "deleted.  Continue?",
                       {std::to_string(plan.nTotal)}),
            m_pOwner, true)) {
        return false;
    }

    // One transaction: more rows than confirmed are never deleted.
    const CRowWriter::CDeleted deleted = writer.Delete(plan);
    // deleted.nRow is the place of the condition that matched a different number of rows than
    // planned, so plan.counts at that place is the number the user had agreed to.
    if (!deleted.bDone) {
        const std::string matched = FormatText(
            bOne ? "%s rows matched the highlighted row instead of the %s confirmed: the table "
                   "changed meanwhile."
                 : "%s rows matched one of the highlighted rows instead of the %s confirmed: the "
                   "table changed meanwhile.",
            {std::to_string(deleted.nAffected), std::to_string(plan.counts[deleted.nRow])});
        CMessageService::ShowPlain(
            deleted.bTransaction
                ? matched + " Nothing was deleted; the list now shows the table as it is."
                : matched + FormatText(" The data source has no transactions, so the %s rows "
                                       "deleted until then stay deleted; the list now shows the "
                                       "table as it is.",
                                       {std::to_string(deleted.nDeleted)}));
    }
    // True also when the delete stopped short, because the table is then known to differ from what
    // is listed.
    return true;
}

bool CDataEditing::ConfirmLeaving(const std::string& what) {
    if (!HasPending()) {
        return true;
    }
    const std::size_t nRows = GetPendingRowCount();
    MessageRequest question;
    question.text =
        FormatText(nRows == 1 ? "%s row has changes that are not saved. Save them before %s?"
                              : "%s rows have changes that are not saved. Save them before %s?",
                   {std::to_string(nRows), what});
    question.buttons = MsgButtons::SaveDiscardCancel;
    question.icon = MsgIcon::Question;
    // For these three buttons Yes stands for Save and No for Discard. A Save that fails or is
    // declined returns false, so the page stays with its changes; any other answer also keeps
    // everything as it is.
    switch (CMessageService::ShowBox(m_pOwner, question)) {
        case MsgResult::Yes:
            return Save();
        case MsgResult::No:
            Discard();
            return true;
        default:
            return false;
    }
}

}  // namespace kestrel
