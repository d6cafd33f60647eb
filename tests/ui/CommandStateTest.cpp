// Which commands the one command state offers: a view chosen offers what
// reads its rows and nothing that would change its rows or structure;
// importing needs a data source that may be changed, not a table.

#include <gtest/gtest.h>

#include "framework/ui/CCommandState.h"

using namespace kestrel;

// One fully enabled state is the base. The other states are copies with a single flag turned on,
// or a fresh state that only has a connection, so each wrong answer points at one flag.
TEST(CommandState, AViewIsOnlyRead) {
    CCommandState table;
    table.bConnected = true;
    table.bTableChosen = true;
    table.bFieldHighlighted = true;
    table.bIndexHighlighted = true;
    table.bRowsListed = true;
    table.bRowsHighlighted = true;
    table.bRowsChangeable = true;
    // The copy has to come after all the flags above are set. A flag set on table later would not
    // reach view or readOnly, and their columns would then test more than one difference.
    CCommandState view = table;
    view.bView = true;
    CCommandState readOnly = table;
    readOnly.bReadOnly = true;
    CCommandState nothing;
    nothing.bConnected = true;

    // The four answers stand in the order of the states above. CreateTable, for example, reads
    // true, true, false, true: a chosen view does not block it, read-only does, and it needs no
    // chosen table.
    struct Case {
        ECommand command;
        bool bTable, bView, bReadOnly, bNothing;
    };
    const Case cases[] = {
        {ECommand::ChooseTable, true, true, true, true},
        {ECommand::Refresh, true, true, true, true},
        {ECommand::RefreshTables, true, true, true, true},
        {ECommand::ShowPages, true, true, true, true},
        {ECommand::ShowTablePages, true, true, true, false},
        {ECommand::Apply, true, true, true, false},
        {ECommand::ExportRows, true, true, true, false},
        {ECommand::CreateTable, true, true, false, true},
        {ECommand::ImportRows, true, true, false, true},
        {ECommand::DeleteTable, true, false, false, false},
        {ECommand::EmptyTable, true, false, false, false},
        {ECommand::AddField, true, false, false, false},
        {ECommand::DropField, true, false, false, false},
        {ECommand::CreateIndex, true, false, false, false},
        {ECommand::DropIndex, true, false, false, false},
        {ECommand::AddRecord, true, false, false, false},
        {ECommand::EditRecord, true, false, false, false},
        {ECommand::ChangeValue, true, false, false, false},
        {ECommand::DeleteRecord, true, false, false, false},
    };
    for (const Case& c : cases) {
        // The trace gives the command's number, since the row is not visible from a failed
        // comparison inside the loop.
        SCOPED_TRACE(static_cast<int>(c.command));
        EXPECT_EQ(table.IsEnabled(c.command), c.bTable);
        EXPECT_EQ(view.IsEnabled(c.command), c.bView);
        EXPECT_EQ(readOnly.IsEnabled(c.command), c.bReadOnly);
        EXPECT_EQ(nothing.IsEnabled(c.command), c.bNothing);
    }
    // Without a connection nothing but what needs none.
    EXPECT_FALSE(CCommandState().IsEnabled(ECommand::ImportRows));
    // The connected state without a table offers this command, so the missing connection alone
    // turns it off.
    EXPECT_FALSE(CCommandState().IsEnabled(ECommand::RefreshTables));
}
