/*
 * Keeps the reports of the running thread in a list until TakePendingReports empties it.
 */
#include "framework/odbc/PendingReports.h"

#include "framework/odbc/CDBException.h"
#include "framework/odbc/DriverWork.h"
#include "framework/odbc/OdbcDiag.h"

namespace kestrel {

namespace {
// One list for each thread, so no lock is needed, and a report can be taken only on the thread
// that added it.
thread_local std::vector<CPendingReport> t_reports;
}  // namespace

void AddPendingReport(CPendingReport report) {
    t_reports.push_back(std::move(report));
}

void ReportPartialFailure(const CDBException& e) {
    // Both conditions must hold: another failure during cancelled work is still reported, and so
    // is a cancel failure nobody asked for.
    if (IsCurrentWorkCancelled() && IsCancelFailure(e)) {
        return;  // the user's own Cancel: the command says it was cancelled
    }
    AddPendingReport({CPendingReport::Kind::Failure, e.GetCall(), e.GetDiagnosticText()});
}

void ReportDriverNotices(SQLSMALLINT nHandleType, SQLHANDLE hHandle) {
    ReportDriverNotices(ReadDiagRecords(nHandleType, hHandle));
}

void ReportDriverNotices(const std::vector<CDiagRecord>& records) {
    std::string text;
    // Messages "a" and "b" give the heading, a blank line, then a and b on lines of their own.
    // Empty messages are skipped, and if none is left no report is added.
    for (const CDiagRecord& record : records) {
        if (!record.m_strMessage.empty()) {
            text += text.empty() ? "The data source reported:\n\n" : "\n";
            text += record.m_strMessage;
        }
    }
    if (!text.empty()) {
        AddPendingReport({CPendingReport::Kind::Notice, {}, std::move(text)});
    }
}

std::vector<CPendingReport> TakePendingReports() {
    return std::exchange(t_reports, {});
}

}  // namespace kestrel
