#pragma once
// File > Print and Print preview of a list as a paged table: the application's
// print settings (or this run's alone), Qt's print dialog or Kestrel's own
// preview, the pages laid out and printed with progress and Cancel. A list of
// very many rows (some hundreds of pages) asks first, No the default.

#include "framework/ui/CListPrinter.h"

class QTableView;
class QWidget;

namespace kestrel {

void PrintListCommand(const QTableView& list, const CListPrinter::CHeader& header, QWidget* pOwner);
void PreviewListCommand(const QTableView& list, const CListPrinter::CHeader& header,
                        QWidget* pOwner);

}  // namespace kestrel
