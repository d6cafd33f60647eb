#include "data/CRecordDlg.h"

#include <QCoreApplication>
#include <QInputMethodEvent>
#include <QKeyEvent>
#include <QLineEdit>
#include <algorithm>
#include <cstdint>
#include <limits>

#include "data/CRowListView.h"
#include "db/CGenRecordset.h"
#include "db/CMODBC.h"
#include "framework/odbc/CException.h"
#include "framework/odbc/DriverWork.h"
#include "framework/odbc/TextUtil.h"
#include "framework/ui/CListCtrl.h"
#include "framework/ui/HandlerGuard.h"
#include "framework/ui/QtText.h"
#include "framework/ui/WindowText.h"

namespace kestrel {

CRecordDlg::CRecordDlg(CMODBC* pDB, CTableName table, QWidget* pParent)
    : CDialog(IDD_RECORD, pParent),
      m_pDB(pDB),
      m_table(std::move(table)),
      m_pList(Item<CListCtrl>(IDC_FIELD_LIST)),
      m_pEdit(Item<QLineEdit>(IDC_VALUE)) {
    // A long value is typed or pasted whole, never cut at the edit's usual limit.
    m_pEdit->setMaxLength(std::numeric_limits<int>::max());
    Connect(m_pList, &CListCtrl::itemStateChanged, this, [this] { OnItemChangedList(); });
    Connect(m_pEdit, &QLineEdit::textChanged, this, [this] { OnChangeValue(); });
    m_pList->installEventFilter(this);
    m_pEdit->installEventFilter(this);
    // The value box right after the list it edits, then the buttons.
    QWidget* pOK = GetDlgItem(IDOK);
    QWidget* pCancel = GetDlgItem(IDCANCEL);
    QWidget::setTabOrder(m_pList, m_pEdit);
    if (pOK != nullptr && pCancel != nullptr) {
        QWidget::setTabOrder(m_pEdit, pOK);
        QWidget::setTabOrder(pOK, pCancel);
    }
}

CRecordDlg::CRecordDlg(CMODBC* pDB, CTableName table, std::vector<CODBCFieldInfo> columns,
                       std::vector<std::optional<std::string>> values, QWidget* pParent)
    : CRecordDlg(pDB, std::move(table), pParent) {
    m_bEditing = true;
    m_columns = std::move(columns);
    m_values = std::move(values);
    m_values.resize(m_columns.size());
}

CRecordDlg::~CRecordDlg() {
    if (m_pSet) {
        ReleaseRecordset();
    }
}

bool CRecordDlg::OnInitDialog() {
    SetWindowText(this, m_bEditing ? "Edit record" : "Add new record");
    if (!m_bEditing) {
        OpenForInsert();
    }
    m_pList->InsertColumn(0, "Field", CListCtrl::ColumnFormat::Left);
    m_pList->InsertColumn(1, "Value", CListCtrl::ColumnFormat::Left);
    m_pList->SetExtendedStyle(CListCtrl::GridLines | CListCtrl::FullRowSelect);
    const int nClientWidth = m_pList->GetClientWidth();

    // The heading shows whole too, whatever the names.
    int nMaxWidth = m_pList->GetStringWidth("Field");
    const std::vector<std::string> names = FieldNames();
    for (std::size_t i = 0; i < names.size(); ++i) {
        const int nRow = m_pList->InsertItem(static_cast<int>(i), names[i]);
        m_pList->SetItemText(nRow, 1, m_bEditing ? m_values[i].value_or("") : std::string());
        nMaxWidth = std::max(nMaxWidth, m_pList->GetStringWidth(names[i]));
    }
    // Six pixels around the names, or what a cell here needs when that is more
    // (the value column gives up the difference). The widths travel as 16-bit numbers.
    const int nMore = std::max(CellTextPadding(*m_pList) - 6, 0);
    m_pList->SetColumnWidth(0, static_cast<std::uint16_t>(nMaxWidth + 6 + nMore));
    m_pList->SetColumnWidth(1, static_cast<std::uint16_t>(nClientWidth - nMaxWidth - 10 - nMore));

    m_pList->SetItemSelected(-1, false);
    m_pEdit->clear();
    return true;
}

void CRecordDlg::OpenForInsert() {
    m_pSet = std::make_shared<CGenRecordset>(m_pDB);
    // The row goes into exactly the page's table, whatever its name reads as.
    const std::string table = m_pDB->TableForSql(m_table);
    const std::string sql = FormatText("select * from %s", {table});
    m_pSet->SetInsertTable(table);
    // Only the columns are needed: the rows are not read, and the connection
    // is free for the insert.
    m_pDB->RunDriverWork("Opening " + m_table.GetShown(), [pSet = m_pSet, sql] {
        pSet->Open(CRecordset::snapshot, sql.c_str(), CRecordset::none);
        pSet->CloseCursor();
    });
    m_pSet->AddNew();
}

std::vector<std::string> CRecordDlg::FieldNames() const {
    std::vector<std::string> names;
    if (m_bEditing) {
        for (const CODBCFieldInfo& column : m_columns) {
            names.push_back(column.m_strName);
        }
        return names;
    }
    // Row i is written to column i of the recordset.
    for (short i = 0; i < m_pSet->GetODBCFieldCount(); ++i) {
        names.push_back(m_pSet->GetFieldInfo(i).m_strName);
    }
    return names;
}

void CRecordDlg::OnItemChangedList() {
    const int nRow = m_pList->GetFirstSelectedItem();
    const std::string text = nRow >= 0 ? m_pList->GetItemText(nRow, 1) : std::string();
    const bool bSame = FromQ(m_pEdit->text()) == text;
    // A NULL shows as such in the box, apart from an empty text.
    const bool bNull = m_bEditing && nRow >= 0 &&
                       static_cast<std::size_t>(nRow) < m_values.size() &&
                       !m_values[static_cast<std::size_t>(nRow)];
    m_pEdit->setPlaceholderText(bNull ? QStringLiteral("NULL") : QString());
    SetWindowText(m_pEdit, text);
    if (bSame) {
        OnChangeValue();  // the box was given its text: that counts as a change
    }
}

void CRecordDlg::OnChangeValue() {
    const int nRow = m_pList->GetFirstSelectedItem();
    if (nRow < 0) {
        return;
    }
    std::string text = FromQ(m_pEdit->text());
    m_pList->SetItemText(nRow, 1, text);
    if (m_bEditing) {
        // Typed in: the field's value (an empty text is a text, not NULL).
        if (m_pEdit->isModified() && static_cast<std::size_t>(nRow) < m_values.size()) {
            m_values[static_cast<std::size_t>(nRow)] = text;
        }
        return;
    }
    TrimRight(text);
    if (m_pSet && nRow < static_cast<int>(m_pSet->GetValues().size())) {
        m_pSet->SetFieldValue(nRow, text);
    }
}

bool CRecordDlg::eventFilter(QObject* pWatched, QEvent* pEvent) {
    if (pWatched == m_pList && pEvent->type() == QEvent::KeyPress) {
        return OnListKey(*static_cast<QKeyEvent*>(pEvent));
    }
    // Up and Down in the box go to the field above or below, still typing.
    if (pWatched == m_pEdit && pEvent->type() == QEvent::KeyPress) {
        const auto& key = *static_cast<QKeyEvent*>(pEvent);
        const int nRow = m_pList->GetFirstSelectedItem();
        const int nStep = key.key() == Qt::Key_Down ? 1 : key.key() == Qt::Key_Up ? -1 : 0;
        if (nStep != 0 && key.modifiers() == Qt::NoModifier && nRow >= 0 && nRow + nStep >= 0 &&
            nRow + nStep < m_pList->GetItemCount()) {
            m_pList->SetItemSelected(-1, false);
            m_pList->SetItemSelected(nRow + nStep, true);
            m_pList->setCurrentCell(nRow + nStep, 0);
            m_pEdit->selectAll();
            return true;
        }
        return false;
    }
    // Text composed by an input method goes where typed text goes.
    if (pWatched == m_pList && pEvent->type() == QEvent::InputMethod &&
        m_pList->GetFirstSelectedItem() >= 0 &&
        !static_cast<QInputMethodEvent*>(pEvent)->commitString().isEmpty()) {
        GotoDlgCtrl(m_pEdit);
        QCoreApplication::sendEvent(m_pEdit, pEvent);
        return true;
    }
    return CDialog::eventFilter(pWatched, pEvent);
}

bool CRecordDlg::OnListKey(QKeyEvent& event) {
    if (m_pList->GetFirstSelectedItem() < 0) {
        return false;
    }
    const Qt::KeyboardModifiers commands = Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier;
    if (event.key() == Qt::Key_F2 && (event.modifiers() & commands) == 0) {
        m_pEdit->setFocus(Qt::OtherFocusReason);
        m_pEdit->end(false);
        return true;
    }
    // Text typed, not a command: Space still highlights the row, as in any list.
    const QString text = event.text();
    const bool bTyped = !text.isEmpty() && text.at(0).isPrint() && event.key() != Qt::Key_Space &&
                        (event.modifiers() & commands) == 0;
    if (!bTyped) {
        return false;
    }
    // The box takes the focus with its text selected, and the key replaces it.
    GotoDlgCtrl(m_pEdit);
    QKeyEvent typed(event.type(), event.key(), event.modifiers(), text, event.isAutoRepeat(),
                    static_cast<quint16>(event.count()));
    QCoreApplication::sendEvent(m_pEdit, &typed);
    return true;
}

void CRecordDlg::OnOK() {
    if (m_bEditing) {
        CDialog::OnOK();  // the page saves the row
        return;
    }
    if (m_pSet) {
        try {
            m_pDB->RunDriverWork("Adding the row", [pSet = m_pSet] { pSet->Update(); });
        } catch (const CException&) {
            // Said (nothing for the user's own Cancel); the dialog stays open,
            // still adding the row.
            ReportFailure(std::current_exception(), this);
            return;
        }
        m_pSet->CancelUpdate();
        ReleaseRecordset();
    }
    CDialog::OnOK();
}

void CRecordDlg::OnCancel() {
    if (m_pSet) {
        m_pSet->CancelUpdate();
        ReleaseRecordset();
    }
    CDialog::OnCancel();
}

void CRecordDlg::ReleaseRecordset() {
    // Its statement goes on the worker, after the work queued there.
    m_pDB->DisposeOnWorker(std::move(m_pSet));
    m_pSet.reset();
}

}  // namespace kestrel
