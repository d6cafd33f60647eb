#pragma once
// What the table-structure tests share: a connected CMODBC on a fresh database,
// scripted message boxes and dialogs that must all be used up, a host that
// plays the main view's part for the pages, and ways to work the controls as
// the user does.

#include <gtest/gtest.h>

#include <QCheckBox>
#include <QLineEdit>
#include <QPushButton>
#include <string>
#include <vector>

#include "db/CMODBC.h"
#include "framework/odbc/TextUtil.h"
#include "framework/ui/CComboBox.h"
#include "framework/ui/CListBox.h"
#include "framework/ui/CListCtrl.h"
#include "framework/ui/CModalScript.h"
#include "framework/ui/CScriptedMessages.h"
#include "framework/ui/CTabCtrl.h"
#include "framework/ui/WindowText.h"
#include "schema/CFieldsPage.h"
#include "schema/CIndicesPage.h"
#include "schema/ITableHost.h"
#include "tests/common/ConnectedTest.h"
#include "tests/common/FaultInjection.h"
#include "tests/common/ListedTable.h"
#include "tests/common/TestSupport.h"
#include "tests/common/UiTestSupport.h"

namespace kestrel::test {

// The main view's part: the pages live in its tab control, and choosing the
// table again refreshes the Fields page (which opens it) and then the Indices page.
class CTestHost : public QWidget, public ITableHost {
public:
    explicit CTestHost(CMODBC& db) : m_db(db), m_tabs(this) {
        resize(640, 420);
        m_tabs.setGeometry(4, 4, 632, 412);
        m_tabs.InsertItem(0, "Fields");
        m_tabs.InsertItem(1, "Indices");
        m_fields.Create(&m_tabs);
        m_indices.Create(&m_tabs);
        const QRect r = m_tabs.GetItemRect(0);
        for (QWidget* page :
             {static_cast<QWidget*>(&m_fields), static_cast<QWidget*>(&m_indices)}) {
            MoveWindow(page, QRect(r.left() + 2, r.bottom() + 2, 624, 380));
        }
    }

    // The user picks a table in the view's list.
    void Select(const std::string& shown) {
        m_selected = ListedTable(m_db, shown);
        Reload();
    }
    // A page asks for the table to be chosen again.
    void OnSelchangeTable() override {
        ++m_nReselects;
        Reload();
    }
    bool ConfirmLeavingChanges(const std::string&) override { return true; }

    CMODBC& m_db;
    CTabCtrl m_tabs;
    CFieldsPage m_fields;
    CIndicesPage m_indices;
    CTableName m_selected;
    int m_nReselects = 0;

private:
    void Reload() {
        if (!m_selected.IsEmpty()) {
            const COpenTable opened = m_db.OpenTable(m_selected);
            m_fields.Refresh(&m_db, opened);
            m_indices.Refresh(&m_db, opened);
        }
    }
};

// A test on every engine with a CMODBC connected to the fresh database. Every
// box and dialog the test expects is scripted; one left over, or one that came
// unasked, fails the test.
class SchemaTest : public ConnectedTest<CMODBC> {
protected:
    void TearDown() override {
        EXPECT_EQ(m_messages.Unanswered(), 0U) << "a question nobody answered";
        EXPECT_EQ(m_messages.PendingAnswers(), 0U) << "an answer nobody asked for";
        EXPECT_EQ(m_script.Unexpected(), 0U) << "a dialog nobody scripted";
        EXPECT_EQ(m_script.Pending(), 0U) << "a dialog that never came";
        ConnectedTest::TearDown();
    }

    // The shown name of the data source's first type of an SQL type code,
    // sized or not as asked.
    std::string Shown(int nDataType, bool bSized) const {
        for (const CTypeInfo& type : m_db.GetTypeList().GetTypes()) {
            if (type.m_nDataType == nDataType && type.m_strCreateParams.empty() != bSized) {
                return type.m_strLocalTypeName;
            }
        }
        ADD_FAILURE() << "no type " << nDataType;
        return {};
    }
    // The shown name of the data source's first type of an SQL type code.
    std::string Shown(int nDataType) const {
        for (const CTypeInfo& type : m_db.GetTypeList().GetTypes()) {
            if (type.m_nDataType == nDataType) {
                return type.m_strLocalTypeName;
            }
        }
        ADD_FAILURE() << "no type " << nDataType;
        return {};
    }
    std::string CreateName(const std::string& shown) { return m_db.GetCreateTypeName(shown); }

    // The table's name as the data source lists it.
    std::string Listed(const std::string& name) { return ListedTable(m_db, name).m_strName; }

    CScriptedMessages m_messages;
    CModalScript m_script;
};

// Statements that change something (the log also holds the reopening SELECTs).
inline std::vector<std::string> Changes(const ScopedStatementLog& log) {
    std::vector<std::string> changes;
    for (const std::string& sql : log.Statements()) {
        if (!StartsWithNoCase(sql, "select ")) {
            changes.push_back(sql);
        }
    }
    return changes;
}

// The user's hand on the controls (more in UiTestSupport).
inline void TypeInto(QWidget* edit, const std::string& text) {
    SetWindowText(edit, text);
}
// The rows of a list, cell by cell.
inline std::vector<std::vector<std::string>> ListRows(const CListCtrl* list) {
    std::vector<std::vector<std::string>> rows;
    for (int r = 0; r < list->GetItemCount(); ++r) {
        std::vector<std::string> row;
        for (int c = 0; c < list->GetColumnCount(); ++c) {
            row.push_back(list->GetItemText(r, c));
        }
        rows.push_back(row);
    }
    return rows;
}

}  // namespace kestrel::test
