#pragma once
// The "Indices" page (form 133): the open table's indices with their columns
// and uniqueness; creates one through the Create index dialog, drops one.
// After either only this page is refreshed.

#include <QSize>

#include "framework/ui/CFormWindow.h"

namespace kestrel {

class CListCtrl;
class CMODBC;

class CIndicesPage : public CFormWindow {
    Q_OBJECT

public:
    CIndicesPage();

    // Lists the indices of the table pDB has open. Errors of the database
    // object pass to the caller.
    void Refresh(CMODBC* pDB);
    // Empties the list; the database stays.
    void Clear();

    // Button handlers: create an index with the Create index dialog, drop the
    // first selected one. Delete is enabled while a row is selected (applied on
    // selection changes only).
    void OnAdd();
    void OnDelete();

protected:
    bool OnInitDialog() override;
    void OnSize(int cx, int cy) override;

private:
    CMODBC* m_pDB = nullptr;  // not owned; set by Refresh
    QSize m_buttonSize;       // of Delete, measured when the page is initialised
    CListCtrl* m_pIndexList;
};

}  // namespace kestrel
