#pragma once
// The tables and views a data source lists, as the table list shows them: a
// name listed under several schemas shows its schema, a view says it is one
// ("customer_orders (view)"); the tables come first, then the views, each
// sorted by what the list shows. An entry names its table by its position
// here, the identity of the table it shows.

#include <cstdint>
#include <string>
#include <vector>

#include "db/CTableName.h"

namespace kestrel {

class CTableList {
public:
    // Takes the tables as the catalog listed them, in the list's order and
    // with the names the list shows.
    void Assign(std::vector<CTableName> tables);
    void Clear() { m_aTables.clear(); }

    const std::vector<CTableName>& GetTables() const { return m_aTables; }
    // The table at a position, or the one shown as a text; nullptr when there is none.
    const CTableName* At(std::intptr_t nPos) const;
    const CTableName* Find(const std::string& strShown) const;

private:
    std::vector<CTableName> m_aTables;
};

}  // namespace kestrel
