#pragma once
// One row result of the SQL page: the Data page's row model and view (copy,
// export, print, NULL shown apart) with a note above that says what the rows
// are and how it goes ("Listing... 1200 rows", "3 rows in 12 ms"). A click on
// a heading sorts the rows where they are (on a thread of their own), again
// the other way, once they have all arrived.

#include <QLabel>
#include <QPushButton>
#include <QWidget>
#include <string>
#include <vector>

#include "data/CDataListing.h"
#include "data/CRowListView.h"
#include "data/CRowModel.h"
#include "framework/odbc/CODBCFieldInfo.h"

class QAction;

namespace kestrel {

class CSqlResultGrid : public QWidget {
    Q_OBJECT

public:
    // strWhat: the statement the rows come from, for the note and the export's file name.
    CSqlResultGrid(std::string strWhat, int nLine, QWidget* pParent = nullptr);
    ~CSqlResultGrid() override;

    void SetColumns(const std::vector<CODBCFieldInfo>& columns);
    void AppendRows(const CRowBatch& batch);
    // The rows have all arrived (or were stopped): the note says so.
    void Finish(const std::string& note);
    bool IsFinished() const { return m_bFinished; }

    // Export rows...: the rows (or the highlighted ones) to a CSV file.
    void OnExportRows();
    void OnSortColumn(int nColumn);

    const std::string& GetStatement() const { return m_strWhat; }
    int GetLine() const { return m_nLine; }
    // Its statement's place in the run.
    void SetStatementIndex(int nStatement) { m_nStatement = nStatement; }
    int GetStatementIndex() const { return m_nStatement; }
    CRowListView& GetList() { return m_list; }
    const CRowListView& GetList() const { return m_list; }
    const CRowModel& GetModel() const { return m_model; }
    std::string GetNote() const;

signals:
    void sortEnded();

private:
    std::string m_strWhat;
    int m_nLine;
    int m_nStatement = -1;
    CRowModel m_model;
    CRowListView m_list;
    QLabel m_note;
    QPushButton m_stop;  // the listing's; the page has its own Stop
    CDataListing m_listing;
    bool m_bFinished = false;
    int m_nSortColumn = -1;
    bool m_bSortDescending = false;
};

}  // namespace kestrel
