#include "db/CTableList.h"

#include <algorithm>
#include <unordered_map>
#include <utility>

#include "framework/odbc/TextUtil.h"

namespace kestrel {

void CTableList::Assign(std::vector<CTableName> tables) {
    // A name listed under several schemas shows its schema; a view says it is one.
    std::unordered_map<std::string, int> nameCount;
    for (const CTableName& table : tables) {
        ++nameCount[table.m_strName];
    }
    for (CTableName& table : tables) {
        std::string notes;
        if (nameCount[table.m_strName] > 1 && !table.m_strSchema.empty()) {
            notes = table.m_strSchema;
        }
        if (table.IsView()) {
            notes += notes.empty() ? "view" : ", view";
        }
        if (!notes.empty()) {
            table.m_strShown = table.m_strName + " (" + notes + ")";
        }
    }
    // The tables first, then the views, each in the order the list sorts names.
    std::stable_sort(tables.begin(), tables.end(), [](const CTableName& a, const CTableName& b) {
        if (a.IsView() != b.IsView()) {
            return b.IsView();
        }
        return CompareNoCase(a.GetShown(), b.GetShown()) < 0;
    });
    m_aTables = std::move(tables);
}

const CTableName* CTableList::At(std::intptr_t nPos) const {
    if (nPos < 0 || static_cast<std::size_t>(nPos) >= m_aTables.size()) {
        return nullptr;
    }
    return &m_aTables[static_cast<std::size_t>(nPos)];
}

const CTableName* CTableList::Find(const std::string& strShown) const {
    for (const CTableName& table : m_aTables) {
        if (table.GetShown() == strShown) {
            return &table;
        }
    }
    return nullptr;
}

}  // namespace kestrel
