/*
 * Shows the history as a searchable list and steps the editor through it. Entries are stored
 * oldest first but listed newest first, so row n shows entry size - 1 - n; FillList, Filter and
 * OnOpenEntry all rely on this. Filter hides rows and never removes them, which keeps that
 * relation. Stepping works on the entries and not on the rows, so a search does not affect it.
 * After the entries change, FillList has to run before rows are used again.
 */
#include "sql/CSqlHistoryTab.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLocale>
#include <QStandardPaths>
#include <QVBoxLayout>
#include <algorithm>
#include <chrono>

#include "framework/ui/CListCtrl.h"
#include "framework/ui/CMessageService.h"
#include "framework/ui/HandlerGuard.h"
#include "framework/ui/QtText.h"
#include "framework/ui/RowText.h"
#include "sql/CSqlEditor.h"
#include "sql/SqlText.h"

namespace kestrel {

// The layouts make the tab the parent of the list, which is then deleted with it. The editor is
// only referred to and must stay alive while the tab uses it.
CSqlHistoryTab::CSqlHistoryTab(CSqlEditor& editor, QWidget* pParent)
    : QWidget(pParent), m_editor(editor), m_history(HistoryPath()) {
    // Searchable, newest first.
    m_pList = new CListCtrl;
    m_pList->setObjectName(QStringLiteral("kestrelSqlHistory"));
    m_pList->SetExtendedStyle(CListCtrl::FullRowSelect | CListCtrl::GridLines);
    m_pList->InsertColumn(0, "When", CListCtrl::ColumnFormat::Left, 130);
    m_pList->InsertColumn(1, "Took", CListCtrl::ColumnFormat::Right, 70);
    m_pList->InsertColumn(2, "Data source", CListCtrl::ColumnFormat::Left, 110);
    m_pList->InsertColumn(3, "Outcome", CListCtrl::ColumnFormat::Left, 200);
    m_pList->InsertColumn(4, "Statement", CListCtrl::ColumnFormat::Left, 400);
    m_pList->horizontalHeader()->setStretchLastSection(true);
    AddCopyCommands(*m_pList);
    m_search.setPlaceholderText(QStringLiteral("Search the history"));
    m_search.setClearButtonEnabled(true);
    m_open.setText(QStringLiteral("Open &in editor"));
    m_clear.setText(QStringLiteral("C&lear history..."));
    auto* pBar = new QHBoxLayout;
    pBar->addWidget(&m_search, 1);
    pBar->addWidget(&m_open);
    pBar->addWidget(&m_clear);
    auto* pLayout = new QVBoxLayout(this);
    pLayout->setContentsMargins(0, 4, 0, 0);
    pLayout->addLayout(pBar);
    pLayout->addWidget(m_pList, 1);

    Connect(
        &m_editor, &CSqlEditor::historyStepRequested, this, [this](int nStep) { OnStep(nStep); },
        HandlerKind::Command);
    Connect(&m_editor, &QPlainTextEdit::textChanged, this, [this] {
        // OnStep replaces the editor's text too, and that also arrives here; m_bStepping keeps it
        // from ending the walk. Text opened from the list does end it.
        if (!m_bStepping) {
            m_nStep = -1;  // the user's own text again
        }
    });
    Connect(&m_search, &QLineEdit::textChanged, this, [this] { Filter(); });
    Connect(&m_open, &QPushButton::clicked, this, [this] { OnOpenEntry(); });
    Connect(&m_clear, &QPushButton::clicked, this, [this] { OnClear(); });
    Connect(m_pList, &QTableWidget::cellDoubleClicked, this, [this] { OnOpenEntry(); });
}

// Qt derives this folder from the application's and organisation's names, so they must be set
// before the tab is built, which is when the path is taken.
std::string CSqlHistoryTab::HistoryPath() {
    const QString folder = QStandardPaths::writableLocation(QStandardPaths::AppDataLocation);
    return FromQ(folder + QStringLiteral("/sql-history"));
}

// The file is read once. The flag is set before the read, so later calls return true without
// another attempt, and only the first call reports a failure.
bool CSqlHistoryTab::Load() {
    if (m_bLoaded) {
        return true;
    }
    m_bLoaded = true;
    const bool bRead = m_history.Load();
    FillList();
    return bRead;
}

bool CSqlHistoryTab::Save() {
    // The user's data folder, made for the user alone where it is not there.
    const QFileInfo file(ToQ(m_history.GetPath()));
    const QString folder = file.absolutePath();
    // The rights are set only on a folder made here; one that exists keeps its own. mkpath also
    // makes missing parents, but only the last folder is narrowed.
    if (!QFileInfo::exists(folder)) {
        QDir().mkpath(folder);
        QFile::setPermissions(
            folder, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    }
    return m_history.Save();
}

// Rebuilds all rows from the entries, with painting off meanwhile so that the list is drawn once
// at the end.
void CSqlHistoryTab::FillList() {
    m_pList->setUpdatesEnabled(false);
    m_pList->DeleteAllItems();
    const std::vector<CSqlHistoryEntry>& entries = m_history.GetEntries();
    m_pList->setRowCount(static_cast<int>(entries.size()));
    int nRow = 0;
    for (auto it = entries.rbegin(); it != entries.rend(); ++it, ++nRow) {
        const CSqlHistoryEntry& entry = *it;
        // The stored time is in UTC seconds; QDateTime turns it into local time for display.
        const QDateTime when = QDateTime::fromSecsSinceEpoch(entry.nTime);
        m_pList->SetItemText(
            nRow, 0, FromQ(QLocale().toString(when, QStringLiteral("yyyy-MM-dd HH:mm:ss"))));
        m_pList->SetItemText(nRow, 1, Took(std::chrono::microseconds(entry.nMicros)));
        m_pList->SetItemText(nRow, 2, entry.strSource);
        m_pList->SetItemText(nRow, 3, OneLine(entry.strOutcome));
        m_pList->SetItemText(nRow, 4, OneLine(entry.strStatement));
        if (entry.bFailed) {
            if (QTableWidgetItem* pItem = m_pList->item(nRow, 3)) {
                pItem->setForeground(QColor(0xd0, 0x30, 0x30));
            }
        }
    }
    m_pList->setUpdatesEnabled(true);
    // The new rows know nothing of a search typed earlier, so it is applied again.
    Filter();
}

void CSqlHistoryTab::Filter() {
    const std::string text = FromQ(m_search.text().trimmed());
    const std::vector<CSqlHistoryEntry>& entries = m_history.GetEntries();
    // The smaller of the two counts keeps both indexes in range if list and history differ in
    // length.
    const int nRows = std::min(m_pList->GetItemCount(), static_cast<int>(entries.size()));
    for (int nRow = 0; nRow < nRows; ++nRow) {
        const CSqlHistoryEntry& entry =
            entries[entries.size() - 1 - static_cast<std::size_t>(nRow)];
        m_pList->setRowHidden(nRow, !CSqlHistory::Matches(entry, text));
    }
}

void CSqlHistoryTab::OnOpenEntry() {
    const int nRow = m_pList->GetFirstSelectedItem();
    const std::vector<CSqlHistoryEntry>& entries = m_history.GetEntries();
    if (nRow < 0 || static_cast<std::size_t>(nRow) >= entries.size()) {
        return;
    }
    // Taken from the history and not from the cell, which holds only the text that OneLine made of
    // it.
    m_editor.ReplaceText(
        ToQ(entries[entries.size() - 1 - static_cast<std::size_t>(nRow)].strStatement));
    m_editor.setFocus();
}

// m_nStep is the index of the entry shown, or -1 while the editor holds the user's own text. With
// 3 entries, stepping back from -1 shows 2, then 1, then 0; stepping forward from 2 gives 3, which
// is past the end and brings the draft back.
void CSqlHistoryTab::OnStep(int nStep) {
    const std::vector<CSqlHistoryEntry>& entries = m_history.GetEntries();
    if (entries.empty()) {
        return;
    }
    const int nCount = static_cast<int>(entries.size());
    int nNext = m_nStep < 0 ? (nStep < 0 ? nCount - 1 : -1) : m_nStep + nStep;
    if (nNext < 0 && m_nStep < 0) {
        return;  // nothing newer than the user's own text
    }
    // Only the first step away from the user's text saves it; on later steps the editor holds a
    // history statement, which would overwrite the draft.
    if (m_nStep < 0) {
        m_draft = m_editor.toPlainText();
    }
    // A step back from the oldest entry gives -1 here and stays on entry 0.
    nNext = std::max(nNext, 0);
    // Must be set around ReplaceText, whose textChanged would otherwise reset m_nStep.
    m_bStepping = true;
    if (nNext >= nCount) {
        m_editor.ReplaceText(m_draft);
        m_nStep = -1;
    } else {
        m_editor.ReplaceText(ToQ(entries[static_cast<std::size_t>(nNext)].strStatement));
        m_nStep = nNext;
    }
    m_bStepping = false;
}

void CSqlHistoryTab::OnClear() {
    if (m_history.GetEntries().empty() ||
        !CMessageService::Confirm("Clear the history of every statement run here?", this, true)) {
        return;
    }
    // Memory is emptied first because Save writes what is there. If writing fails, the list is
    // still empty for now, while the user is told that the file was not changed over.
    m_history.Clear();
    if (!Save()) {
        CMessageService::ShowError("The history could not be written: " + m_history.GetError(),
                                   this);
    }
    // An index from before would point at an unrelated entry once new ones are added.
    m_nStep = -1;
    FillList();
}

}  // namespace kestrel
