#pragma once
// What the benchmarks of the pages share: the table as the view's table list
// has it, and a page shown as a window of its own (offscreen) at the size the
// figures are measured at.

#include <string>

#include "db/CMODBC.h"
#include "framework/odbc/ListTarget.h"

namespace kestrel::bench {

// The listed table of that name (its identity, as the user chooses it);
// nullptr when the catalog does not list it.
inline const CTableName* ListedTable(CMODBC& db, const std::string& table) {
    CNullListTarget list;  // the tables' identities are what is wanted
    db.FillTableList(list);
    return db.FindListedTable(table);
}

// Makes the page a window of its own, 900 x 600, and shows it.
template <class Page>
void ShowPage(Page& page) {
    page.Create(nullptr);
    page.resize(900, 600);
    page.show();
}

}  // namespace kestrel::bench
