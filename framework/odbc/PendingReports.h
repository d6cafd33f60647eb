#pragma once
// What a command met on its way that did not stop it: the driver's notice of a
// statement that succeeded with information (a name the data source cut), a
// catalog read that failed while the command went on with what it had read.
// Nothing below the window shows them: they are kept on the thread that runs
// the command (work on a worker hands its own back with its result), and the
// command's handler decides what to do with them. Those it leaves are shown
// when the handler ends (HandlerGuard), so none passes unseen.

#include <sql.h>

#include <string>
#include <vector>

namespace kestrel {

class CDBException;
struct CDiagRecord;

struct CPendingReport {
    enum class Kind { Notice, Failure };
    Kind eKind = Kind::Notice;
    std::string strTitle;  // empty: the application's title
    std::string strText;
};

void AddPendingReport(CPendingReport report);
// A failure the command went on after: titled with the call that failed, its
// first diagnostic as the text. Nothing for the failure a cancel the user asked
// for caused.
void ReportPartialFailure(const CDBException& e);
// The driver's words after a call that succeeded with information; nothing
// when it left none.
void ReportDriverNotices(SQLSMALLINT nHandleType, SQLHANDLE hHandle);
// The same for records already read.
void ReportDriverNotices(const std::vector<CDiagRecord>& records);
// The reports of this thread, oldest first; the list is empty afterwards.
std::vector<CPendingReport> TakePendingReports();

}  // namespace kestrel
