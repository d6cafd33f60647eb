#pragma once
// What the SQL editor's completion offers: the tables listed and, once the
// page's connection is open, their columns (SQLColumns per table, in the
// background on that connection; not past 500 tables), each as it stands in
// a statement (quoted where it needs it).

#include <QObject>
#include <string>
#include <utility>
#include <vector>

#include "db/CTableName.h"

namespace kestrel {

class CDatabase;
class CSqlEditor;

class CSqlCompletion : public QObject {
    Q_OBJECT

public:
    // db: the page's own connection, which reads the columns.
    CSqlCompletion(CSqlEditor& editor, CDatabase& db, QObject* pParent = nullptr);

    // The first connection of the data source (nullptr: none), whose words
    // name the tables while the page's connection is not open.
    void SetDataSource(const CDatabase* pMain) { m_pMain = pMain; }
    // The tables listed: their names at once, their columns read when the
    // page's connection is open.
    void SetTables(std::vector<CTableName> tables);
    // Reads the columns of the tables on the page's connection (just opened).
    void ReadColumnNames();
    // Forgets the data source, the tables and their columns.
    void Forget();

signals:
    // The columns were read: the background work on the page's connection ended.
    void columnsRead();

private:
    void UpdateEditor();

    CSqlEditor& m_editor;
    CDatabase& m_db;
    const CDatabase* m_pMain = nullptr;
    std::vector<CTableName> m_tables;
    std::vector<std::pair<std::string, std::string>> m_columnNames;  // shown, as in a statement
};

}  // namespace kestrel
