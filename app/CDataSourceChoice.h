#pragma once
// The main view's data-source row: the ODBC data sources (combo 1000), "..."
// to connect through a driver's own dialog, and Read-only. A data source
// chosen is connected in the mode the box says: as remembered for it, or
// read-only when the command line asked. Before the connection goes, changes
// not saved on the rows and the SQL page's open transaction are ended (or
// kept, and the data source with them). The frame's caption says
// "(read-only)" while such a connection is open.

#include <functional>
#include <optional>
#include <string>

class QCheckBox;

namespace kestrel {

class CComboBox;
class CFormWindow;
class CMODBC;

class CDataSourceChoice {
public:
    // What the choice asks of the view that holds it.
    struct CView {
        // Changes not saved on the rows may go before `what`; false: stay.
        std::function<bool(const std::string& what)> confirmLeaving;
        // The SQL page's open transaction is ended; false: the user kept it.
        std::function<bool()> endTransaction;
        // The connection goes: nothing of it stays on show.
        std::function<void()> leaving;
        // Connected to the data source shown under that name: its tables are listed.
        std::function<void(const std::string& name)> connected;
        // What shows over the pages changed.
        std::function<void()> updateHint;
    };

    // form: the view, which holds combo 1000 and the Read-only box.
    CDataSourceChoice(CMODBC& db, CFormWindow& form, CView view);

    // Lists the data sources the driver manager knows.
    void Fill();
    // A data source is chosen in the list: it is connected.
    void Choose();
    // "...": the driver manager's dialog connects; the list is read again
    // (the dialog may have made a data source) and shows the one connected.
    void Browse();
    // Read-only ticked or not: the data source connected from the list opens
    // again in that mode (asking first about changes not saved), and it is
    // remembered for it. True when it was connected again.
    bool ReadOnlyChanged();
    // The next data source chosen opens read-only, whatever is remembered for it.
    void RequestReadOnly() { m_bReadOnlyRequested = true; }

    // The data source's name as the list shows it (a connection made
    // through "..." without one: its driver).
    std::string Name() const;

    // Whether a data source is remembered as opened read-only (nothing: no choice).
    static std::optional<bool> RememberedReadOnly(const std::string& strDataSource);
    // The data-source name of a completed connect string: the value of its
    // DSN keyword (empty when that is empty); the whole string when it has none.
    static std::string DataSourceFromConnect(const std::string& strConnect);

private:
    // Leaving the data source: the SQL page's transaction is ended first;
    // false when the user kept it (the data source stays chosen).
    bool Leave();
    // Connects to the data source of the stored name in the mode the box
    // says, and lists its tables.
    void Connect(const std::string& name);

    CMODBC& m_db;
    CFormWindow& m_form;
    CView m_view;
    CComboBox* m_pSources;              // control 1000
    QCheckBox* m_pReadOnly;             // the Read-only box
    int m_nSourceEntry = -1;            // the entry of the data source connected
    bool m_bReadOnlyRequested = false;  // the next data source opens read-only
};

}  // namespace kestrel
