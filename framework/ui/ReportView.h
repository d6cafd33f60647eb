#pragma once
// What every list in report mode shares: whole rows selected, nothing edited
// or sorted in place, a heading row without row numbers, left-aligned headings.

class QTableView;

namespace kestrel {

void ApplyReportViewStyle(QTableView& view);

}  // namespace kestrel
