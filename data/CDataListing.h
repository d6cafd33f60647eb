#pragma once
// One Data page's listing: reads a recordset's rows into the page's row model
// in the background (CListing, on the connection's worker) and says how it
// goes in the page's note: "Listing... N rows" with Stop meanwhile, then "N
// rows" or "Listing stopped after N rows.". It fits the columns to their
// headings and first rows, and widens them to the widest texts listed once the
// listing has ended, except those the user has sized.
//
// Batches and the end come from the worker through the event loop, which a
// wait in progress may run early (a modal progress loop): each listing has its
// number, and whatever arrives from a listing let go is dropped.

#include <QObject>
#include <QString>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "data/CListing.h"
#include "framework/odbc/CODBCFieldInfo.h"

class QLabel;
class QPushButton;

namespace kestrel {

class CGenRecordset;
class CMODBC;
class CRowListView;
class CRowModel;

class CDataListing : public QObject {
    Q_OBJECT

public:
    CDataListing(CRowModel& model, CRowListView& list, QLabel& note, QPushButton& stop);
    ~CDataListing() override;

    // New columns for the rows to come: headings fitted, the user's widths forgotten.
    void SetColumns(const std::vector<CODBCFieldInfo>& columns);
    // Lists the recordset's rows from its current row on, on pDB's worker.
    void Start(CMODBC& db, std::shared_ptr<CGenRecordset> pRecordset);
    // Stop: the listing ends after the row it reads; the rows read stay. A
    // fetch the data source does not let go of is given up a second later.
    void Stop();
    // Lets the listing go: it stops, and nothing of it reaches the page any more.
    void Drop();
    bool IsListing() const { return m_pListing != nullptr; }
    // True when the last listing was stopped (or failed) before its end.
    bool WasStopped() const { return m_bStopped; }
    // Forgets how the last listing ended (the rows went).
    void ForgetStopped() { m_bStopped = false; }

    // Rows read by someone else (the SQL page's own reader) shown as a
    // listing's: appended, the columns fitted to the first ones; once that
    // reading has ended, FitToWidest widens them to the widest texts.
    void AppendRows(const CRowBatch& batch);
    void FitToWidest() { RefitColumnWidths(); }

    // The note: a text, its tool tip; Hide empties it. A suffix (what is
    // changed and not saved) follows whatever the note says.
    void SetStatus(const std::string& text, const std::string& tip = {});
    // "Listing... N rows", N the rows the list shows.
    void ShowListedCount();
    void SetStatusSuffix(const std::string& suffix);
    void HideStatus();
    // The note's text, without the suffix.
    std::string GetStatus() const;
    // The note and its tool tip as they are, and put back (a sort shows its own meanwhile).
    std::pair<QString, QString> SaveStatus() const;
    void RestoreStatus(const std::pair<QString, QString>& status);

signals:
    // The listing ended: its last row, Stop, a failure or the memory budget.
    void ended();

private:
    void OnBatch(std::uint64_t nListing, const CRowBatch& batch);
    void OnEnded(std::uint64_t nListing, const CListing::CEnd& end);
    void End(const CListing::CEnd& end);
    // After Stop, a listing whose fetch the data source does not let go of:
    // taken as stopped; it ends on its own when the data source answers.
    void Abandon();
    void FitColumnWidths();
    void RefitColumnWidths();
    void SetColumnWidth(int nColumn, int nWidth);
    void ShowStatus();

    CRowModel& m_model;
    CRowListView& m_list;
    QLabel& m_note;
    QPushButton& m_stop;
    CMODBC* m_pDB = nullptr;               // of the listing that runs
    std::shared_ptr<CListing> m_pListing;  // while rows are being read
    std::uint64_t m_nListing = 0;          // the number of the last listing started
    bool m_bStopped = false;
    bool m_bWidthsFitted = false;    // the columns were fitted to the first rows
    std::vector<bool> m_aUserWidth;  // for each column: the user has sized it
    bool m_bSizingColumns = false;   // the listing sets widths (not the user)
    QString m_strStatus;             // the note's text
    QString m_strSuffix;             // what follows it
};

}  // namespace kestrel
