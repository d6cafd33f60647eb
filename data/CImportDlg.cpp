/*
 * Lets the user set how a CSV file is read and where its rows go, then runs the import. The start
 * of the file, m_head, gives the detected format and the preview; the preview gives m_headings and
 * m_firstValues, from which the column list is built. For a new table a zero timer drives
 * OnGuessSlice over the whole file, refining the column types while the dialog stays usable. A
 * change of format restarts this chain from the preview, a change of target from the column list.
 * OnOK gathers the choices into a plan, closes the open table and runs CRowImporter; the dialog
 * ends only after a complete import.
 */
#include "data/CImportDlg.h"

#include <fcntl.h>
#include <unistd.h>

#include <QCheckBox>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <algorithm>
#include <cerrno>
#include <cstring>

#include "db/CMODBC.h"
#include "db/ColumnSql.h"
#include "framework/odbc/TextUtil.h"
#include "framework/ui/CComboBox.h"
#include "framework/ui/CListCtrl.h"
#include "framework/ui/CMessageService.h"
#include "framework/ui/HandlerGuard.h"
#include "framework/ui/QtText.h"

namespace kestrel {

namespace {

using EEncoding = CCsvReader::EEncoding;

// OnInitDialog adds these to the box in this order and ReadFormat uses the box's selection as an
// index here, so nothing may be sorted or inserted in one place alone. The same holds for the two
// lists below.
constexpr EEncoding kEncodings[] = {EEncoding::Utf8, EEncoding::Utf16LE, EEncoding::Utf16BE,
                                    EEncoding::Windows1252, EEncoding::Latin1};
constexpr std::pair<char, const char*> kSeparators[] = {
    {',', "Comma ,"}, {';', "Semicolon ;"}, {'\t', "Tab"}, {'|', "Bar |"}};
constexpr std::pair<char, const char*> kQuotes[] = {
    {'"', "Double quote \""}, {'\'', "Single quote '"}, {'\0', "None"}};

// The preview shows this many of the file's first rows.
constexpr int kPreviewRows = 100;
// A slice of the guessing: the window answers between slices.
constexpr qint64 kGuessSliceMs = 15;

// A name for the new table from the file's: letters, digits and underscores.
std::string TableNameFor(const std::string& strPath) {
    // completeBaseName cuts at the last dot only: "sales.2024.csv" gives "sales.2024", and the
    // loop makes it "sales_2024".
    std::string name = FromQ(QFileInfo(ToQ(strPath)).completeBaseName());
    for (char& c : name) {
        // Bytes from 0x80 up belong to UTF-8 letters outside ASCII; replacing them one by one
        // would break such letters apart.
        const bool bPlain = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') ||
                            (c >= '0' && c <= '9') || c == '_' ||
                            static_cast<unsigned char>(c) >= 0x80;
        if (!bPlain) {
            c = '_';
        }
    }
    // A leading digit is avoided: "2024 sales.csv" becomes "imported_2024_sales". An empty name,
    // as from ".csv", becomes "imported_".
    if (name.empty() || (name[0] >= '0' && name[0] <= '9')) {
        name = "imported_" + name;
    }
    return name;
}

// A cell of the preview: a line of text, long values cut.
std::string PreviewText(const std::string& value) {
    std::string text(LeftChars(value, 200));
    std::replace_if(
        text.begin(), text.end(), [](char c) { return c == '\n' || c == '\r' || c == '\t'; }, ' ');
    return text;
}

}  // namespace

// On false, error holds the reason and head is not to be used.
bool CImportDlg::ReadHead(const std::string& strPath, std::string& head, std::string& error) {
    CCsvReader reader({});
    // Opened for the reader's own verdict and message; the raw bytes are read separately below
    // because Detect and the preview work on undecoded bytes.
    if (!reader.Open(strPath)) {
        error = reader.GetError();
        return false;
    }
    const int fd = ::open(strPath.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) {
        error = FormatText("%s cannot be read: %s.", {strPath, std::strerror(errno)});
        return false;
    }
    head.resize(CCsvReader::kDetectBytes);
    std::size_t nRead = 0;
    // read may deliver fewer bytes than asked for, so it is repeated until the buffer is full or
    // the file ends.
    while (nRead < head.size()) {
        const ssize_t n = ::read(fd, head.data() + nRead, head.size() - nRead);
        // A signal interrupted the call before any data came; that is no failure of the file.
        if (n < 0 && errno == EINTR) {
            continue;
        }
        if (n < 0) {
            // The message is made before close, which may change errno.
            error = FormatText("%s cannot be read: %s.", {strPath, std::strerror(errno)});
            ::close(fd);
            return false;
        }
        if (n == 0) {
            break;
        }
        nRead += static_cast<std::size_t>(n);
    }
    ::close(fd);
    // Cut to what was read. A head that still has the full kDetectBytes tells FillPreview that the
    // file may go on.
    head.resize(nRead);
    return true;
}

CImportDlg::CImportDlg(CMODBC* pDB, std::string strPath, std::string head, const COpenTable* pTable,
                       QWidget* pParent)
    : CDialog(IDD_IMPORT, pParent),
      m_pDB(pDB),
      m_strPath(std::move(strPath)),
      m_head(std::move(head)),
      m_mapping(*Item<CListCtrl>(IDC_MAPPING), this, [this] { UpdateControls(); }) {
    // For a view or no table m_table stays empty, and the rest of the dialog takes that to mean
    // that only a new table is possible.
    if (pTable != nullptr && pTable->IsTable() && !pTable->GetTable().IsView()) {
        m_table = *pTable;
    }
    // Fires once per start, as soon as the window has no other events waiting; OnGuessSlice starts
    // it again while there is more to read.
    m_guessTimer.setSingleShot(true);
    m_guessTimer.setInterval(0);
    Connect(
        &m_guessTimer, &QTimer::timeout, this, [this] { OnGuessSlice(); }, HandlerKind::Other);
    for (const int nID : {IDC_ENCODING, IDC_SEPARATOR, IDC_QUOTE}) {
        Connect(Item<CComboBox>(nID), &CComboBox::selChange, this, [this] { OnFormatChanged(); });
    }
    Connect(Item<QCheckBox>(IDC_HEADER), &QCheckBox::clicked, this, [this] { OnFormatChanged(); });
    // The preview shows empty cells the same either way, so only the guessing is done again:
    // whether an empty field counts as a value can change a column's type.
    Connect(Item<QCheckBox>(IDC_EMPTY_NULL), &QCheckBox::clicked, this, [this] {
        ReadFormat();
        StartGuess();
    });
    Connect(Item<CComboBox>(IDC_TARGET), &CComboBox::selChange, this,
            [this] { OnTargetChanged(); });
    Connect(Item<QLineEdit>(IDC_NEW_TABLE), &QLineEdit::textChanged, this,
            [this] { UpdateControls(); });
}

CImportDlg::~CImportDlg() = default;

CListCtrl* CImportDlg::GetPreview() const {
    return Item<CListCtrl>(IDC_PREVIEW);
}

CListCtrl* CImportDlg::GetColumnList() const {
    return Item<CListCtrl>(IDC_MAPPING);
}

CComboBox* CImportDlg::GetIntoBox(int nRow) const {
    const CImportMapping::CRow* pRow = m_mapping.GetRow(nRow);
    return pRow != nullptr ? pRow->pInto : nullptr;
}

QLineEdit* CImportDlg::GetNameEdit(int nRow) const {
    const CImportMapping::CRow* pRow = m_mapping.GetRow(nRow);
    return pRow != nullptr ? pRow->pName : nullptr;
}

CComboBox* CImportDlg::GetTypeBox(int nRow) const {
    const CImportMapping::CRow* pRow = m_mapping.GetRow(nRow);
    return pRow != nullptr ? pRow->pType : nullptr;
}

QLineEdit* CImportDlg::GetSizeEdit(int nRow) const {
    const CImportMapping::CRow* pRow = m_mapping.GetRow(nRow);
    return pRow != nullptr ? pRow->pSize : nullptr;
}

std::string CImportDlg::GetStatus() const {
    return FromQ(Item<QLabel>(IDC_IMPORT_STATUS)->text());
}

void CImportDlg::SetStatus(const std::string& text) {
    Item<QLabel>(IDC_IMPORT_STATUS)->setText(ToQ(text));
}

bool CImportDlg::OnInitDialog() {
    Item<QLabel>(IDC_IMPORT_FILE)->setText(ToQ(m_strPath));
    // The detected format is the starting point; the boxes below are set to it, and
    // OnFormatChanged reads it back from them.
    m_format = CCsvReader::Detect(m_head);

    auto* pEncoding = Item<CComboBox>(IDC_ENCODING);
    for (const EEncoding eEncoding : kEncodings) {
        const int i = pEncoding->AddString(CCsvReader::EncodingName(eEncoding));
        if (eEncoding == m_format.eEncoding) {
            pEncoding->SetCurSel(i);
        }
    }
    auto* pSeparator = Item<CComboBox>(IDC_SEPARATOR);
    for (const auto& [c, lpszName] : kSeparators) {
        const int i = pSeparator->AddString(lpszName);
        if (c == m_format.cSeparator) {
            pSeparator->SetCurSel(i);
        }
    }
    auto* pQuote = Item<CComboBox>(IDC_QUOTE);
    for (const auto& [c, lpszName] : kQuotes) {
        const int i = pQuote->AddString(lpszName);
        if (c == m_format.cQuote) {
            pQuote->SetCurSel(i);
        }
    }
    Item<QCheckBox>(IDC_HEADER)->setChecked(m_format.bHeader);
    Item<QCheckBox>(IDC_EMPTY_NULL)->setChecked(m_bEmptyIsNull);

    auto* pTarget = Item<CComboBox>(IDC_TARGET);
    // The chosen table, if there is one, is entry 0 and the new table entry 1. OnTargetChanged
    // relies on these positions.
    if (m_table) {
        pTarget->AddString(m_table->GetTable().GetShown());
    }
    pTarget->AddString("a new table");
    pTarget->SetCurSel(0);
    m_bNew = !m_table;
    Item<QLineEdit>(IDC_NEW_TABLE)->setText(ToQ(TableNameFor(m_strPath)));

    for (CListCtrl* pList : {GetPreview(), GetColumnList()}) {
        pList->SetExtendedStyle(CListCtrl::FullRowSelect | CListCtrl::GridLines);
    }
    // Comes last, since it reads the boxes filled above and needs m_bNew for the column list and
    // the guessing.
    OnFormatChanged();
    return true;
}

void CImportDlg::ReadFormat() {
    const int nEncoding = Item<CComboBox>(IDC_ENCODING)->GetCurSel();
    const int nSeparator = Item<CComboBox>(IDC_SEPARATOR)->GetCurSel();
    const int nQuote = Item<CComboBox>(IDC_QUOTE)->GetCurSel();
    // A box with nothing selected gives a negative index; the format then keeps its former value,
    // which at first is the detected one.
    if (nEncoding >= 0) {
        m_format.eEncoding = kEncodings[nEncoding];
    }
    if (nSeparator >= 0) {
        m_format.cSeparator = kSeparators[nSeparator].first;
    }
    if (nQuote >= 0) {
        m_format.cQuote = kQuotes[nQuote].first;
    }
    m_format.bHeader = Item<QCheckBox>(IDC_HEADER)->isChecked();
    m_bEmptyIsNull = Item<QCheckBox>(IDC_EMPTY_NULL)->isChecked();
}

// The order matters: FillPreview uses the format and sets the headings, FillColumnList builds its
// rows from those headings, StartGuess makes one guess per heading, and UpdateControls looks at
// the finished column list. StartGuess follows the preview also because both write the status
// line.
void CImportDlg::OnFormatChanged() {
    ReadFormat();
    FillPreview();
    FillColumnList();
    StartGuess();
    UpdateControls();
}

void CImportDlg::OnTargetChanged() {
    // Without a chosen table the new one is the sole entry, at 0, so the index is compared only
    // when m_table is set.
    m_bNew = !m_table || Item<CComboBox>(IDC_TARGET)->GetCurSel() == 1;
    FillColumnList();
    // Called for an existing table too: it stops a guess that is running and then returns.
    StartGuess();
    UpdateControls();
}

void CImportDlg::FillPreview() {
    CCsvReader reader(m_format);
    reader.OpenBytes(m_head);
    std::vector<CCsvReader::CRecord> records;
    CCsvReader::CRecord record;
    // A full head means the file may be longer than what is previewed.
    const bool bCut = m_head.size() >= CCsvReader::kDetectBytes;
    // Reads up to 101 records, so that 100 rows are left to show when the first is the heading
    // line.
    while (static_cast<int>(records.size()) <= kPreviewRows && reader.Next(record)) {
        // Blank lines are left out, except as the first record or in a file of one column, where a
        // blank line may be a row with an empty value.
        if (!record.IsBlank() || records.empty() || records.front().fields.size() <= 1) {
            records.push_back(record);
        }
    }
    // The start of a big file may end in the middle of a record.
    if (bCut && !records.empty() && static_cast<int>(records.size()) <= kPreviewRows) {
        records.pop_back();
    }
    // In a cut head the failure may come from the cut itself, such as a quote left open, so it is
    // not reported.
    if (reader.HasFailed() && !bCut) {
        SetStatus(reader.GetError());
    } else {
        SetStatus("");
    }

    m_headings.clear();
    m_firstValues.clear();
    const std::size_t nColumns = records.empty() ? 0 : records.front().fields.size();
    for (std::size_t i = 0; i < nColumns; ++i) {
        // A heading that is empty after trimming, or a file without a heading line, gets a name by
        // position: the third column becomes "column_3".
        std::string heading =
            m_format.bHeader ? CImportMapping::Trimmed(records.front().fields[i]) : std::string();
        m_headings.push_back(heading.empty() ? "column_" + std::to_string(i + 1) : heading);
    }
    // The index of the first row of data: 1 after a heading line, otherwise 0.
    const std::size_t nFirst = m_format.bHeader ? 1 : 0;
    for (std::size_t i = 0; i < nColumns; ++i) {
        // A missing row or field gives an empty text, so m_firstValues stays as long as
        // m_headings.
        m_firstValues.push_back(PreviewText(
            records.size() > nFirst && i < records[nFirst].fields.size() ? records[nFirst].fields[i]
                                                                         : std::string()));
    }

    CListCtrl* pList = GetPreview();
    pList->DeleteAllItems();
    while (pList->GetColumnCount() > 0) {
        pList->DeleteColumn(0);
    }
    for (std::size_t i = 0; i < nColumns; ++i) {
        pList->InsertColumn(static_cast<int>(i), m_headings[i]);
    }
    int nRow = 0;
    // The limit is needed without a heading line, when 101 records may have been read and 100 are
    // shown.
    for (std::size_t r = nFirst; r < records.size() && nRow < kPreviewRows; ++r) {
        const CCsvReader::CRecord& row = records[r];
        pList->InsertItem(nRow, row.fields.empty() ? std::string() : PreviewText(row.fields[0]));
        // The first record sets the number of columns: further fields in a longer row are not
        // shown, and a shorter row leaves its last cells empty.
        for (std::size_t c = 1; c < std::min(nColumns, row.fields.size()); ++c) {
            pList->SetItemText(nRow, static_cast<int>(c), PreviewText(row.fields[c]));
        }
        ++nRow;
    }
    for (int c = 0; c < pList->GetColumnCount(); ++c) {
        pList->resizeColumnToContents(c);
        // Fitted to the contents but held to 200, so one long value does not push the other
        // columns out of view.
        pList->SetColumnWidth(c, std::min(pList->GetColumnWidth(c), 200));
    }
}

void CImportDlg::FillColumnList() {
    // m_table may be dereferenced here because m_bNew is true whenever there is no chosen table. A
    // null table asks for the new table's columns.
    m_mapping.Fill(*m_pDB, m_headings, m_firstValues, m_bNew ? nullptr : &*m_table,
                   m_format.bHeader);
    Item<QLineEdit>(IDC_NEW_TABLE)->setEnabled(m_bNew);
}

void CImportDlg::UpdateControls() {
    const bool bName = !m_bNew || !Item<QLineEdit>(IDC_NEW_TABLE)->text().trimmed().isEmpty();
    // Import needs something chosen in the column list and, for a new table, a name that is more
    // than spaces.
    Item<QPushButton>(IDOK)->setEnabled(m_mapping.HasAny() && bName);
}

// ------------------------------------------------------------------ guessing

void CImportDlg::StartGuess() {
    // A former guess was made with the old format or headings, so it is thrown away before the
    // checks.
    StopGuess();
    if (!m_bNew || m_headings.empty()) {
        return;
    }
    // A reader of its own, from the file's start: the preview's reader saw only the head, and a
    // value further down can change a type.
    m_pGuessReader = std::make_unique<CCsvReader>(m_format);
    if (!m_pGuessReader->Open(m_strPath)) {
        SetStatus(m_pGuessReader->GetError());
        m_pGuessReader.reset();
        return;
    }
    m_guesses.assign(m_headings.size(), CColumnGuess());
    m_nGuessRows = 0;
    m_bGuessFirst = true;
    SetStatus("Guessing the types from the file's values...");
    m_guessTimer.start();
}

void CImportDlg::StopGuess() {
    m_guessTimer.stop();
    m_pGuessReader.reset();
}

void CImportDlg::OnGuessSlice() {
    // StopGuess and the end of the file both leave the reader empty; there is nothing to continue
    // then.
    if (!m_pGuessReader) {
        return;
    }
    QElapsedTimer clock;
    clock.start();
    CCsvReader::CRecord record;
    bool bEnd = false;
    while (clock.elapsed() < kGuessSliceMs) {
        if (!m_pGuessReader->Next(record)) {
            bEnd = true;
            break;
        }
        // The exchange clears the flag on the first record whether or not it is a heading line, so
        // at most one record is skipped here.
        if (std::exchange(m_bGuessFirst, false) && m_format.bHeader) {
            continue;
        }
        // The same rule as in the preview: a blank line counts as a row only when the file has a
        // single column.
        if (record.IsBlank() && m_guesses.size() > 1) {
            continue;
        }
        ++m_nGuessRows;
        // Bounded on both sides: short records leave the later columns' guesses alone, and fields
        // beyond the headings are ignored.
        for (std::size_t i = 0; i < std::min(m_guesses.size(), record.fields.size()); ++i) {
            // An unquoted empty field stands for NULL, while a quoted one ("") is an empty text
            // and does count for the type.
            if (m_bEmptyIsNull && record.fields[i].empty() && !record.quoted[i]) {
                continue;  // NULL: no value to guess from
            }
            m_guesses[i].Add(record.fields[i]);
        }
    }
    // Shown after each slice, so the types in the list improve while the file is still being read.
    m_mapping.ShowGuesses(*m_pDB, m_guesses);
    if (!bEnd) {
        // At least 1, so an empty file cannot cause a division by zero. 250 bytes read of 1000
        // give 250 * 100 / 1000 = 25 %.
        const std::uint64_t nSize = std::max<std::uint64_t>(m_pGuessReader->GetSize(), 1);
        SetStatus(FormatText("Guessing the types: %s rows read (%s %%)...",
                             {std::to_string(m_nGuessRows),
                              std::to_string(m_pGuessReader->GetBytesRead() * 100 / nSize)}));
        m_guessTimer.start();
        return;
    }
    // Next returns false both at the end and on a failure, so the two are told apart here; after a
    // failure the guesses made so far remain.
    if (m_pGuessReader->HasFailed()) {
        SetStatus("Types guessed from the rows before: " + m_pGuessReader->GetError());
    } else {
        SetStatus(FormatText("Types guessed from all %s rows.", {std::to_string(m_nGuessRows)}));
    }
    m_pGuessReader.reset();
}

// -------------------------------------------------------------------- import

std::optional<CRowImporter::CPlan> CImportDlg::MakePlan(std::string& message, QWidget*& pControl) {
    // Works for both targets. With an existing table strCreateSql stays empty; with a new one it
    // holds the statement that creates it. On failure message is set, and pControl may name the
    // control to go to.
    CRowImporter::CPlan plan;
    plan.strPath = m_strPath;
    plan.format = m_format;
    plan.bEmptyIsNull = m_bEmptyIsNull;
    if (!m_bNew) {
        if (!m_mapping.IntoTable(*m_pDB, *m_table, plan.columns, message, pControl)) {
            return std::nullopt;
        }
        plan.strTable = m_table->GetTable().GetShown();
        plan.strTableSql = m_pDB->TableForSql(m_table->GetTable());
        return plan;
    }

    // Kept in a member, trimmed, so that GetNewTableName can give it after the dialog has ended.
    m_strNewTable = CImportMapping::Trimmed(FromQ(Item<QLineEdit>(IDC_NEW_TABLE)->text()));
    if (m_strNewTable.empty()) {
        message = "Type a name for the new table.";
        pControl = GetDlgItem(IDC_NEW_TABLE);
        return std::nullopt;
    }
    std::vector<CColumnDefinition> definitions;
    if (!m_mapping.IntoNewTable(*m_pDB, plan.columns, definitions, message, pControl)) {
        return std::nullopt;
    }
    plan.strTable = m_strNewTable;
    plan.strTableSql = m_pDB->SqlName(m_strNewTable);
    plan.strCreateSql = CreateTableSql(*m_pDB, m_strNewTable, definitions);
    return plan;
}

void CImportDlg::OnOK() {
    ReadFormat();
    std::string message;
    QWidget* pControl = nullptr;
    // Made before anything is stopped or closed, so a missing entry costs the user neither the
    // guessing nor the open table.
    const std::optional<CRowImporter::CPlan> plan = MakePlan(message, pControl);
    if (!plan) {
        CMessageService::ShowPlain(message, this);
        if (pControl != nullptr) {
            GotoDlgCtrl(pControl);
        }
        return;
    }
    // The types as shown are the new table's.
    StopGuess();
    SetStatus("");
    // The table's listing ends: its rows are listed again afterwards.
    m_bRan = true;
    m_pDB->CloseTable();
    try {
        m_result = CRowImporter(*m_pDB, *plan).Run();
    } catch (...) {
        // The dialog stays open after an exception, and m_result keeps its former value because
        // the assignment did not take place.
        ReportFailure(std::current_exception(), this);
        return;
    }
    using EOutcome = CRowImporter::CResult::EOutcome;
    // Only Imported ends the dialog; after the other outcomes it stays open, so the choices can be
    // changed and Import tried again.
    switch (m_result.eOutcome) {
        case EOutcome::Imported:
            CDialog::OnOK();
            return;
        case EOutcome::Cancelled: {
            std::string text = m_result.Message(plan->strTable);
            // Line breaks become spaces so that the message fits the status line.
            std::replace(text.begin(), text.end(), '\n', ' ');
            SetStatus(text);
            return;
        }
        case EOutcome::Refused:
        case EOutcome::BadFile:
            CMessageService::ShowError(m_result.Message(plan->strTable), this);
            return;
    }
}

}  // namespace kestrel
