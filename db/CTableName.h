#pragma once
// A table as the data source's catalog listed it (catalog, schema and name,
// exactly as returned), or a name the user typed. A listed table goes into
// every statement and catalog call as exactly itself: quoted as one identifier,
// qualified by its schema, never split at dots, never taken as already quoted
// and never run as a statement. A typed name follows the quoting rule for
// names the user types.

#include <string>
#include <utility>

namespace kestrel {

struct CTableName {
    // What the catalog lists it as (TABLE_TYPE): a table, or a view (whose
    // rows can be read but not changed here).
    enum class EKind { Table, View };

    std::string m_strCatalog;  // TABLE_CAT as listed (empty when none)
    std::string m_strSchema;   // TABLE_SCHEM as listed (empty when none)
    std::string m_strName;     // TABLE_NAME as listed, or the name typed
    bool m_bListed = false;    // listed by the catalog, not typed
    std::string m_strShown;    // how the table list shows it (empty: the name)
    EKind m_eKind = EKind::Table;

    // A name the user typed.
    static CTableName Typed(std::string strName) {
        CTableName table;
        table.m_strName = std::move(strName);
        return table;
    }

    bool IsEmpty() const { return m_strName.empty(); }
    bool IsView() const { return m_eKind == EKind::View; }
    // The name as the catalog knows it: a listed one as listed, a typed one
    // without the quotes it was typed with (quote: the data source's).
    std::string BareName(const std::string& quote) const;
    const std::string& GetShown() const { return m_strShown.empty() ? m_strName : m_strShown; }

    // The same table (what the list shows, and its kind, do not matter).
    bool operator==(const CTableName& other) const {
        return m_bListed == other.m_bListed && m_strCatalog == other.m_strCatalog &&
               m_strSchema == other.m_strSchema && m_strName == other.m_strName;
    }
};

}  // namespace kestrel
