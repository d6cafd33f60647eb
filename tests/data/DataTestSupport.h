#pragma once
// The Data page on a fresh database of each engine: a CMODBC connected to it,
// the page created in a host window at a fixed size, and the view's road of
// choosing a table (open it, then list it).

#include <gtest/gtest.h>

#include <QWidget>
#include <string>
#include <vector>

#include "data/CDataPage.h"
#include "db/CMODBC.h"
#include "framework/ui/WindowText.h"
#include "resources/ResourceIds.h"
#include "tests/common/ConnectedTest.h"
#include "tests/common/ListedTable.h"
#include "tests/common/UiTestSupport.h"
#include "tests/common/WaitListed.h"

namespace kestrel::test {

class DataPageTest : public ConnectedTest<CMODBC> {
protected:
    void SetUp() override {
        ConnectedTest::SetUp();
        m_page.Create(&m_host);
        MoveWindow(&m_page, QRect(0, 0, 600, 400));
    }

    // What the view does when the user picks a table in the list.
    void Choose(const std::string& shown) {
        m_opened = m_db.OpenTable(ListedTable(m_db, shown));
        m_page.Refresh(&m_db, m_opened);
        WaitListed(m_page);
    }

    // The rows are read in the background: what is listed, once the listing has ended.
    int RowCount() const {
        WaitListed(m_page);
        return m_page.GetRowModel().GetRowCount();
    }
    std::string Cell(int nRow, int nColumn) const {
        WaitListed(m_page);
        return m_page.GetRowModel().GetCellText(nRow, nColumn);
    }
    std::vector<std::string> Row(int nRow) const {
        std::vector<std::string> cells;
        const int nColumns = m_page.GetRowModel().columnCount();
        for (int c = 0; c < nColumns; ++c) {
            cells.push_back(Cell(nRow, c));
        }
        return cells;
    }
    std::string Heading(int nColumn) const {
        return m_page.GetRowModel().GetColumns().at(static_cast<std::size_t>(nColumn)).strName;
    }
    std::string Box() const { return GetWindowText(m_page.GetDlgItem(IDC_SELECT)); }
    void SetBox(const std::string& text) { SetWindowText(m_page.GetDlgItem(IDC_SELECT), text); }
    void SelectOnly(int nRow) {
        WaitListed(m_page);
        m_page.GetRowList().clearSelection();
        m_page.GetRowList().SetRowSelected(nRow, true);
    }

    QWidget m_host;
    CDataPage m_page;
    COpenTable m_opened;  // the table Choose opened
};

}  // namespace kestrel::test
