#pragma once
// The "Indices" page (form 133): the chosen table's indices with their columns
// and uniqueness; creates one through the Create index dialog, drops one.
// After either only this page is refreshed, with the table opened again.

#include <QSize>

#include "db/COpenTable.h"
#include "framework/ui/CFormWindow.h"

namespace kestrel {

class CListCtrl;
class CMODBC;

class CIndicesPage : public CFormWindow {
    Q_OBJECT

public:
    CIndicesPage();

    // Lists the indices of the table as it was opened; pDB is where its
    // commands go.
    void Refresh(CMODBC* pDB, const COpenTable& table);
    // Empties the list; the table and database stay.
    void Clear();

    // Button handlers: create an index with the Create index dialog, drop the
    // first selected one.
    void OnAdd();
    void OnDelete();

    void AddCommandState(CCommandState& state) const override;
    void UpdateCommands(const CCommandState& state) override;

protected:
    bool OnInitDialog() override;
    void OnSize(int cx, int cy) override;

private:
    CMODBC* m_pDB = nullptr;           // not owned; set by Refresh
    COpenTable m_table;                // the table of the last Refresh
    QSize m_buttonSize;                // of Delete, measured when the page is initialised
    bool m_bIndexHighlighted = false;  // as the last change of the selection left it
    CListCtrl* m_pIndexList;
};

}  // namespace kestrel
