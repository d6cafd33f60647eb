/*
 * Collects table and column names for the editor's completion, each paired with its form for a
 * statement. New tables are offered at once; their columns follow when a background job on the
 * page's connection has read them. The job works on copies and hands its result back through the
 * application's event queue, so the members change only outside the worker.
 */
#include "sql/CSqlCompletion.h"

#include <QCoreApplication>
#include <QPointer>
#include <atomic>
#include <memory>

#include "db/CCatalogReader.h"
#include "framework/odbc/CDatabase.h"
#include "framework/ui/QueuedCall.h"
#include "sql/CSqlEditor.h"

namespace kestrel {

namespace {

// Past this many tables, completion offers their names but not their columns.
constexpr std::size_t kMaxTablesForColumns = 500;

}  // namespace

CSqlCompletion::CSqlCompletion(CSqlEditor& editor, CDatabase& db, QObject* pParent)
    : QObject(pParent), m_editor(editor), m_db(db) {}

void CSqlCompletion::SetTables(std::vector<CTableName> tables) {
    m_tables = std::move(tables);
    // The old columns belong to the previous tables, so they go before the editor is filled again.
    m_columnNames.clear();
    UpdateEditor();
    if (m_db.IsOpen()) {
        ReadColumnNames();
    }
}

void CSqlCompletion::Forget() {
    m_pMain = nullptr;
    m_columnNames.clear();
    m_tables.clear();
}

void CSqlCompletion::UpdateEditor() {
    std::vector<std::pair<std::string, std::string>> names;
    // The data source's first connection decides the quoting when there is one; otherwise the
    // page's own does.
    const CDataSourceInfo& info = m_pMain != nullptr ? m_pMain->GetInfo() : m_db.GetInfo();
    for (const CTableName& table : m_tables) {
        names.emplace_back(table.m_strName, info.ExactSqlName(table.m_strName));
    }
    names.insert(names.end(), m_columnNames.begin(), m_columnNames.end());
    m_editor.SetCompletions(names);
}

void CSqlCompletion::ReadColumnNames() {
    if (m_tables.empty() || m_tables.size() > kMaxTablesForColumns) {
        return;
    }
    // In the background on the page's connection, before what the user runs.
    std::vector<CCatalogArgs> args;
    for (const CTableName& table : m_tables) {
        args.push_back(CCatalogArgs::Of(table, m_db.GetIdentifierQuote()));
    }
    // Shared by the job and its stop function, so the flag lives as long as either needs it. It is
    // looked at before each table: a stop ends the reading there, and the names read so far are
    // still delivered.
    auto pStop = std::make_shared<std::atomic<bool>>(false);
    const QPointer<CSqlCompletion> pThis(this);
    const CDataSourceInfo info = m_db.GetInfo();
    m_db.PostBackgroundWork(
        [pThis, pStop, args, info, pConnection = m_db.GetConnection()] {
            std::vector<std::pair<std::string, std::string>> names;
            // Completion does without what cannot be read; nothing leaves the worker's job.
            try {
                const CCatalogReader reader(pConnection->GetHandle());
                for (const CCatalogArgs& table : args) {
                    if (*pStop) {
                        break;
                    }
                    for (const CColumnTypeName& column : reader.ColumnTypeNames(table).rows) {
                        names.emplace_back(column.strColumn, info.ExactSqlName(column.strColumn));
                    }
                }
            } catch (...) {
                // A failure at one table drops the names of the earlier ones too.
                names.clear();
            }
            // Whether this object still exists is asked in the queued call, not in the worker. The
            // call is queued after a stop or a failure as well, so columnsRead also marks those
            // ends.
            PostQueued(qApp, [pThis, names = std::move(names)] {
                if (pThis) {
                    pThis->m_columnNames = names;
                    pThis->UpdateEditor();
                    emit pThis->columnsRead();
                }
            });
        },
        [pStop] { *pStop = true; });
}

}  // namespace kestrel
