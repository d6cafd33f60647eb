#pragma once
// Printing a list with progress: its pages are laid out in slices of time and
// printed one by one while the window keeps answering; past a moment a
// progress dialog names what is done with Cancel. Used by Print and by the
// preview's Print.

#include <QString>
#include <chrono>
#include <functional>

#include "framework/ui/CListPrinter.h"

class QPrinter;
class QProgressDialog;
class QTableView;
class QWidget;

namespace kestrel {

// How long printing runs before its progress shows, and what runs after each
// update of the progress (where a test presses Cancel).
struct CPrintProgressPolicy {
    std::chrono::milliseconds delay{500};
    std::function<void(QProgressDialog&)> afterUpdate;
};
// Returns the previous policy.
CPrintProgressPolicy SetPrintProgressPolicy(CPrintProgressPolicy policy);

// The time one slice of layout or printing may hold the window's thread.
inline constexpr std::chrono::milliseconds kPrintSlice{15};

// Prints the view's list (as CListPrinter lays it out) on the printer: the
// layout, then the pages, each with progress and Cancel. A list that changes
// while it is laid out is laid out again; one that changes while its pages
// print stops the print with a message. Printed to a PDF file, the file is
// replaced whole or not at all (a temporary file beside it takes its place at
// the end). False when cancelled or failed (a failure has been shown); the
// print run is then aborted and no file is left.
bool PrintList(const QTableView& view, const CListPrinter::CHeader& header, QPrinter& printer,
               QWidget* pOwner);

}  // namespace kestrel
