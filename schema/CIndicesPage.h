#pragma once
// The "Indices" page (form 133): the open table's indices with their columns
// and uniqueness; creates one through the Create index dialog, drops one.

#include "framework/ui/CFormWindow.h"

namespace kestrel {

class CMODBC;

class CIndicesPage : public CFormWindow {
    Q_OBJECT

public:
    CIndicesPage();

    // Lists the indices of the table pDB has open.
    void Refresh(CMODBC* pDB);
    // Empties the list; the database stays.
    void Clear();

private:
    CMODBC* m_pDB = nullptr;
};

}  // namespace kestrel
