/*
 * Decides from a set of flags whether a command is available. Two combined conditions, a chosen
 * table on an open connection and permission to change it, serve most table commands; the rest
 * read their own flags. Nothing is changed or cached, so an answer holds only as long as the flags
 * do.
 */
#include "framework/ui/CCommandState.h"

namespace kestrel {

bool CCommandState::IsEnabled(ECommand command) const {
    const bool bTable = bConnected && bTableChosen;
    // Nothing changes a view's rows or structure here.
    const bool bChange = bTable && !bReadOnly && !bView;
    switch (command) {
        case ECommand::ChooseTable:
        case ECommand::Refresh:
        case ECommand::RefreshTables:
            return bConnected;
        case ECommand::CreateTable:
        case ECommand::ImportRows:  // into the chosen table, or a new one
            return bConnected && !bReadOnly;
        case ECommand::DeleteTable:
        case ECommand::EmptyTable:
        case ECommand::AddField:
        case ECommand::CreateIndex:
        case ECommand::AddRecord:
            return bChange;
        case ECommand::ShowPages:
            return bConnected;
        case ECommand::ShowTablePages:
        case ECommand::Apply:
            // Needs no right to change, so these work for views and read-only connections too.
            return bTable;
        case ECommand::DropField:
            return bChange && bFieldHighlighted;
        case ECommand::DropIndex:
            return bChange && bIndexHighlighted;
        case ECommand::DeleteRecord:
            return bChange && bRowsHighlighted;
        case ECommand::EditRecord:
            return bChange && bRowsChangeable && bRowsHighlighted;
        // Unlike EditRecord, this needs no highlighted row.
        case ECommand::ChangeValue:
            return bChange && bRowsChangeable;
        case ECommand::SaveChanges:
        case ECommand::DiscardChanges:
        case ECommand::UndoChange:
            return bChangesPending;
        case ECommand::StopListing:
            return bListing;
        case ECommand::ExportRows:
            // The page on show decides which rows count: listed table rows do not enable export
            // while the SQL page is shown.
            return bSqlPageShown ? bSqlRows : bRowsListed;
        case ECommand::RunSql:
            return bConnected && !bSqlRunning;
        case ECommand::StopSql:
            return bSqlRunning;
        case ECommand::EndSqlTransaction:
            return bSqlTransaction && !bSqlRunning;
    }
    // Reached only by a value without a case above.
    return false;
}

}  // namespace kestrel
