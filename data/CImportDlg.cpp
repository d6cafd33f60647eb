#include "data/CImportDlg.h"

#include <fcntl.h>
#include <unistd.h>

#include <QCheckBox>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScrollBar>
#include <algorithm>
#include <cerrno>
#include <cstring>
#include <set>

#include "db/CMODBC.h"
#include "db/ColumnSql.h"
#include "framework/odbc/TextUtil.h"
#include "framework/ui/CComboBox.h"
#include "framework/ui/CListCtrl.h"
#include "framework/ui/CListTarget.h"
#include "framework/ui/CMessageService.h"
#include "framework/ui/HandlerGuard.h"
#include "framework/ui/QtText.h"

namespace kestrel {

namespace {

using EEncoding = CCsvReader::EEncoding;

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

const char* const kNotImported = "(not imported)";

// A name for the new table from the file's: letters, digits and underscores.
std::string TableNameFor(const std::string& strPath) {
    std::string name = FromQ(QFileInfo(ToQ(strPath)).completeBaseName());
    for (char& c : name) {
        const bool bPlain = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') ||
                            (c >= '0' && c <= '9') || c == '_' ||
                            static_cast<unsigned char>(c) >= 0x80;
        if (!bPlain) {
            c = '_';
        }
    }
    if (name.empty() || (name[0] >= '0' && name[0] <= '9')) {
        name = "imported_" + name;
    }
    return name;
}

std::string Trimmed(const std::string& text) {
    const std::size_t first = text.find_first_not_of(" \t");
    if (first == std::string::npos) {
        return {};
    }
    return text.substr(first, text.find_last_not_of(" \t") - first + 1);
}

// A cell of the preview: a line of text, long values cut.
std::string PreviewText(const std::string& value) {
    std::string text(LeftChars(value, 200));
    std::replace_if(
        text.begin(), text.end(), [](char c) { return c == '\n' || c == '\r' || c == '\t'; }, ' ');
    return text;
}

}  // namespace

bool CImportDlg::ReadHead(const std::string& strPath, std::string& head, std::string& error) {
    CCsvReader reader({});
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
    while (nRead < head.size()) {
        const ssize_t n = ::read(fd, head.data() + nRead, head.size() - nRead);
        if (n < 0 && errno == EINTR) {
            continue;
        }
        if (n < 0) {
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
    head.resize(nRead);
    return true;
}

CImportDlg::CImportDlg(CMODBC* pDB, std::string strPath, std::string head, const COpenTable* pTable,
                       QWidget* pParent)
    : CDialog(IDD_IMPORT, pParent),
      m_pDB(pDB),
      m_strPath(std::move(strPath)),
      m_head(std::move(head)) {
    if (pTable != nullptr && pTable->IsTable() && !pTable->GetTable().IsView()) {
        m_table = *pTable;
    }
    m_guessTimer.setSingleShot(true);
    m_guessTimer.setInterval(0);
    Connect(
        &m_guessTimer, &QTimer::timeout, this, [this] { OnGuessSlice(); }, HandlerKind::Other);
    for (const int nID : {IDC_ENCODING, IDC_SEPARATOR, IDC_QUOTE}) {
        Connect(Item<CComboBox>(nID), &CComboBox::selChange, this, [this] { OnFormatChanged(); });
    }
    Connect(Item<QCheckBox>(IDC_HEADER), &QCheckBox::clicked, this, [this] { OnFormatChanged(); });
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
    return nRow >= 0 && nRow < static_cast<int>(m_rows.size())
               ? m_rows[static_cast<std::size_t>(nRow)].pInto
               : nullptr;
}

QLineEdit* CImportDlg::GetNameEdit(int nRow) const {
    return nRow >= 0 && nRow < static_cast<int>(m_rows.size())
               ? m_rows[static_cast<std::size_t>(nRow)].pName
               : nullptr;
}

CComboBox* CImportDlg::GetTypeBox(int nRow) const {
    return nRow >= 0 && nRow < static_cast<int>(m_rows.size())
               ? m_rows[static_cast<std::size_t>(nRow)].pType
               : nullptr;
}

QLineEdit* CImportDlg::GetSizeEdit(int nRow) const {
    return nRow >= 0 && nRow < static_cast<int>(m_rows.size())
               ? m_rows[static_cast<std::size_t>(nRow)].pSize
               : nullptr;
}

std::string CImportDlg::GetStatus() const {
    return FromQ(Item<QLabel>(IDC_IMPORT_STATUS)->text());
}

void CImportDlg::SetStatus(const std::string& text) {
    Item<QLabel>(IDC_IMPORT_STATUS)->setText(ToQ(text));
}

bool CImportDlg::OnInitDialog() {
    Item<QLabel>(IDC_IMPORT_FILE)->setText(ToQ(m_strPath));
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
    OnFormatChanged();
    return true;
}

void CImportDlg::ReadFormat() {
    const int nEncoding = Item<CComboBox>(IDC_ENCODING)->GetCurSel();
    const int nSeparator = Item<CComboBox>(IDC_SEPARATOR)->GetCurSel();
    const int nQuote = Item<CComboBox>(IDC_QUOTE)->GetCurSel();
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

void CImportDlg::OnFormatChanged() {
    ReadFormat();
    FillPreview();
    FillColumnList();
    StartGuess();
    UpdateControls();
}

void CImportDlg::OnTargetChanged() {
    m_bNew = !m_table || Item<CComboBox>(IDC_TARGET)->GetCurSel() == 1;
    FillColumnList();
    StartGuess();
    UpdateControls();
}

void CImportDlg::FillPreview() {
    CCsvReader reader(m_format);
    reader.OpenBytes(m_head);
    std::vector<CCsvReader::CRecord> records;
    CCsvReader::CRecord record;
    const bool bCut = m_head.size() >= CCsvReader::kDetectBytes;
    while (static_cast<int>(records.size()) <= kPreviewRows && reader.Next(record)) {
        if (!record.IsBlank() || records.empty() || records.front().fields.size() <= 1) {
            records.push_back(record);
        }
    }
    // The start of a big file may end in the middle of a record.
    if (bCut && !records.empty() && static_cast<int>(records.size()) <= kPreviewRows) {
        records.pop_back();
    }
    if (reader.HasFailed() && !bCut) {
        SetStatus(reader.GetError());
    } else {
        SetStatus("");
    }

    m_headings.clear();
    m_firstValues.clear();
    const std::size_t nColumns = records.empty() ? 0 : records.front().fields.size();
    for (std::size_t i = 0; i < nColumns; ++i) {
        std::string heading = m_format.bHeader ? Trimmed(records.front().fields[i]) : std::string();
        m_headings.push_back(heading.empty() ? "column_" + std::to_string(i + 1) : heading);
    }
    const std::size_t nFirst = m_format.bHeader ? 1 : 0;
    for (std::size_t i = 0; i < nColumns; ++i) {
        m_firstValues.push_back(records.size() > nFirst && i < records[nFirst].fields.size()
                                    ? records[nFirst].fields[i]
                                    : std::string());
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
    for (std::size_t r = nFirst; r < records.size() && nRow < kPreviewRows; ++r) {
        const CCsvReader::CRecord& row = records[r];
        pList->InsertItem(nRow, row.fields.empty() ? std::string() : PreviewText(row.fields[0]));
        for (std::size_t c = 1; c < std::min(nColumns, row.fields.size()); ++c) {
            pList->SetItemText(nRow, static_cast<int>(c), PreviewText(row.fields[c]));
        }
        ++nRow;
    }
    for (int c = 0; c < pList->GetColumnCount(); ++c) {
        pList->resizeColumnToContents(c);
        pList->SetColumnWidth(c, std::min(pList->GetColumnWidth(c), 200));
    }
}

void CImportDlg::FillColumnList() {
    CListCtrl* pList = GetColumnList();
    // The widgets in the cells go with the rows.
    pList->DeleteAllItems();
    while (pList->GetColumnCount() > 0) {
        pList->DeleteColumn(0);
    }
    m_rows.assign(m_headings.size(), CRow());
    // The last column takes what the others leave, with or without a scroll bar.
    const int w = pList->GetClientWidth() - pList->verticalScrollBar()->sizeHint().width();
    pList->horizontalHeader()->setStretchLastSection(true);
    if (m_bNew) {
        pList->InsertColumn(0, "File column", CListCtrl::ColumnFormat::Left, w / 5);
        pList->InsertColumn(1, "First value", CListCtrl::ColumnFormat::Left, w / 5);
        pList->InsertColumn(2, "New column", CListCtrl::ColumnFormat::Left, w / 4);
        pList->InsertColumn(3, "Type", CListCtrl::ColumnFormat::Left, w / 5);
        pList->InsertColumn(4, "Size", CListCtrl::ColumnFormat::Left, w - 3 * (w / 5) - w / 4);
    } else {
        pList->InsertColumn(0, "File column", CListCtrl::ColumnFormat::Left, w / 4);
        pList->InsertColumn(1, "First value", CListCtrl::ColumnFormat::Left, w / 4);
        pList->InsertColumn(2, "Into column", CListCtrl::ColumnFormat::Left, w / 2);
    }
    const std::vector<std::string> columns =
        m_table ? m_table->GetColumnNames() : std::vector<std::string>();
    for (std::size_t i = 0; i < m_headings.size(); ++i) {
        const int nRow = pList->InsertItem(static_cast<int>(i), m_headings[i]);
        pList->SetItemText(nRow, 1, PreviewText(m_firstValues[i]));
        CRow& row = m_rows[i];
        if (!m_bNew) {
            // By the heading's name, else (no header) by position.
            row.pInto = new CComboBox;
            row.pInto->AddString(kNotImported);
            int nChoice = 0;
            for (std::size_t c = 0; c < columns.size(); ++c) {
                row.pInto->AddString(columns[c]);
                if (m_format.bHeader ? EqualsNoCase(columns[c], m_headings[i]) : c == i) {
                    nChoice = nChoice == 0 ? static_cast<int>(c) + 1 : nChoice;
                }
            }
            row.pInto->SetCurSel(nChoice);
            pList->setCellWidget(nRow, 2, row.pInto);
            Connect(row.pInto, &CComboBox::selChange, this, [this] { UpdateControls(); });
            continue;
        }
        row.pName = new QLineEdit(ToQ(m_headings[i]));
        row.pName->setMaxLength(1024);
        pList->setCellWidget(nRow, 2, row.pName);
        row.pType = new CComboBox;
        row.pType->SetSorted(true);
        CListTarget types(row.pType);
        m_pDB->FillTypeList(types);
        pList->setCellWidget(nRow, 3, row.pType);
        row.pSize = new QLineEdit;
        pList->setCellWidget(nRow, 4, row.pSize);
        Connect(row.pName, &QLineEdit::textChanged, this, [this] { UpdateControls(); });
        // What the user chooses stays chosen, whatever the guess finds later.
        Connect(row.pType, &CComboBox::selChange, this,
                [this, i] { m_rows[i].bTypeChosen = true; });
        Connect(row.pSize, &QLineEdit::textEdited, this,
                [this, i] { m_rows[i].bTypeChosen = true; });
    }
    pList->verticalHeader()->setDefaultSectionSize(
        std::max(pList->verticalHeader()->defaultSectionSize(),
                 m_bNew || !m_rows.empty() ? QComboBox().sizeHint().height() : 0));
    Item<QLineEdit>(IDC_NEW_TABLE)->setEnabled(m_bNew);
}

void CImportDlg::UpdateControls() {
    bool bAny = false;
    for (const CRow& row : m_rows) {
        bAny = bAny || (row.pInto != nullptr && row.pInto->GetCurSel() > 0) ||
               (row.pName != nullptr && !row.pName->text().trimmed().isEmpty());
    }
    const bool bName = !m_bNew || !Item<QLineEdit>(IDC_NEW_TABLE)->text().trimmed().isEmpty();
    Item<QPushButton>(IDOK)->setEnabled(bAny && bName);
}

// ------------------------------------------------------------------ guessing

void CImportDlg::StartGuess() {
    StopGuess();
    if (!m_bNew || m_headings.empty()) {
        return;
    }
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
        if (std::exchange(m_bGuessFirst, false) && m_format.bHeader) {
            continue;
        }
        if (record.IsBlank() && m_guesses.size() > 1) {
            continue;
        }
        ++m_nGuessRows;
        for (std::size_t i = 0; i < std::min(m_guesses.size(), record.fields.size()); ++i) {
            if (m_bEmptyIsNull && record.fields[i].empty() && !record.quoted[i]) {
                continue;  // NULL: no value to guess from
            }
            m_guesses[i].Add(record.fields[i]);
        }
    }
    ApplyGuesses();
    if (!bEnd) {
        const std::uint64_t nSize = std::max<std::uint64_t>(m_pGuessReader->GetSize(), 1);
        SetStatus(FormatText("Guessing the types: %s rows read (%s %%)...",
                             {std::to_string(m_nGuessRows),
                              std::to_string(m_pGuessReader->GetBytesRead() * 100 / nSize)}));
        m_guessTimer.start();
        return;
    }
    if (m_pGuessReader->HasFailed()) {
        SetStatus("Types guessed from the rows before: " + m_pGuessReader->GetError());
    } else {
        SetStatus(FormatText("Types guessed from all %s rows.", {std::to_string(m_nGuessRows)}));
    }
    m_pGuessReader.reset();
}

void CImportDlg::ApplyGuesses() {
    for (std::size_t i = 0; i < m_rows.size() && i < m_guesses.size(); ++i) {
        CRow& row = m_rows[i];
        if (row.pType == nullptr || row.bTypeChosen) {
            continue;
        }
        const CColumnGuess::CType type = m_guesses[i].Choose(m_pDB->GetTypeList());
        row.pType->SetCurSel(row.pType->FindStringExact(-1, type.strType));
        row.pSize->setText(ToQ(type.strSize));
    }
}

// -------------------------------------------------------------------- import

std::optional<CRowImporter::CPlan> CImportDlg::MakePlan(std::string& message, QWidget*& pControl) {
    CRowImporter::CPlan plan;
    plan.strPath = m_strPath;
    plan.format = m_format;
    plan.bEmptyIsNull = m_bEmptyIsNull;
    if (!m_bNew) {
        std::set<int> taken;
        for (std::size_t i = 0; i < m_rows.size(); ++i) {
            const int nChoice = m_rows[i].pInto->GetCurSel();
            if (nChoice <= 0) {
                continue;
            }
            const std::string column =
                m_table->GetColumnNames().at(static_cast<std::size_t>(nChoice - 1));
            if (!taken.insert(nChoice).second) {
                message = FormatText("The table's column %s takes only one of the file's columns.",
                                     {column});
                pControl = m_rows[i].pInto;
                return std::nullopt;
            }
            plan.columns.push_back({column, m_pDB->ExactSqlName(column), i});
        }
        if (plan.columns.empty()) {
            message = "Choose the table's column for one of the file's columns at least.";
            pControl = GetColumnList();
            return std::nullopt;
        }
        plan.strTable = m_table->GetTable().GetShown();
        plan.strTableSql = m_pDB->TableForSql(m_table->GetTable());
        return plan;
    }

    m_strNewTable = Trimmed(FromQ(Item<QLineEdit>(IDC_NEW_TABLE)->text()));
    if (m_strNewTable.empty()) {
        message = "Type a name for the new table.";
        pControl = GetDlgItem(IDC_NEW_TABLE);
        return std::nullopt;
    }
    std::vector<CColumnDefinition> definitions;
    for (std::size_t i = 0; i < m_rows.size(); ++i) {
        const CRow& row = m_rows[i];
        const std::string name = Trimmed(FromQ(row.pName->text()));
        if (name.empty()) {
            continue;  // the user left this one out
        }
        const std::string type =
            row.pType->GetCurSel() >= 0 ? row.pType->GetLBText(row.pType->GetCurSel()) : "";
        const std::string size = Trimmed(FromQ(row.pSize->text()));
        const auto refuse = [&](std::string text, QWidget* pWhere) {
            message = std::move(text);
            pControl = pWhere;
            return std::nullopt;
        };
        for (const CColumnDefinition& other : definitions) {
            if (EqualsNoCase(other.strName, name)) {
                return refuse(FormatText("Two columns are named %s.", {name}), row.pName);
            }
        }
        if (type.empty()) {
            return refuse(FormatText("Choose a type for the column %s.", {name}), row.pType);
        }
        if (!size.empty() && !IsSizeText(size)) {
            return refuse(kSizeTextMessage, row.pSize);
        }
        if (size.empty() && m_pDB->TypeRequiresSize(type)) {
            return refuse(
                FormatText("The column %s needs a size: %s takes a length.", {name, type}),
                row.pSize);
        }
        const std::int32_t nMax = m_pDB->GetTypeSize(type);
        const long nSize = LeadingInteger(size);
        if (!size.empty() && m_pDB->TypeNeedsSize(type) &&
            (nSize < 1 || (nMax > 0 && nSize > nMax))) {
            return refuse(
                nMax > 0 ? FormatText("The size of the column %s must be between 1 and %s for %s.",
                                      {name, std::to_string(nMax), type})
                         : FormatText("The size of the column %s must be at least 1.", {name}),
                row.pSize);
        }
        definitions.push_back({name, type, m_pDB->TypeNeedsSize(type) ? size : "", true, false});
        plan.columns.push_back({name, TypedNameForSql(*m_pDB, name), i});
    }
    if (plan.columns.empty()) {
        message = "Name one column of the new table at least.";
        pControl = GetColumnList();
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
        ReportFailure(std::current_exception(), this);
        return;
    }
    using EOutcome = CRowImporter::CResult::EOutcome;
    switch (m_result.eOutcome) {
        case EOutcome::Imported:
            CDialog::OnOK();
            return;
        case EOutcome::Cancelled: {
            std::string text = m_result.Message(plan->strTable);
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
