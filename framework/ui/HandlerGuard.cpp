/*
 * Turns a caught exception into what the user sees, and shows reports that were queued for later.
 * Both exception reporters pass the exception to one shared function, which picks text and icon by
 * type, or returns nothing when no box is wanted; they then show the box. The reporting functions
 * are noexcept, so each catches whatever its own work throws and falls back to a line on stderr.
 */
#include "framework/ui/HandlerGuard.h"

#include <QMainWindow>
#include <QStatusBar>
#include <cstdio>
#include <new>
#include <optional>
#include <string>

#include "framework/odbc/CException.h"
#include "framework/odbc/CMemoryException.h"
#include "framework/odbc/CUserException.h"
#include "framework/odbc/DriverWork.h"
#include "framework/odbc/PendingReports.h"
#include "framework/ui/CMessageService.h"
#include "framework/ui/MainWindow.h"
#include "framework/ui/QtText.h"

namespace kestrel {

namespace {

// The box that reports the exception; nothing for the user's own cancel.
std::optional<MessageRequest> DescribeFailure(std::exception_ptr exception, HandlerKind kind) {
    MessageRequest request;
    request.icon = MsgIcon::Stop;
    try {
        // Rethrowing lets the catch clauses sort the exception by type. They are tried in order,
        // so std::bad_alloc has to stand before std::exception, its base.
        std::rethrow_exception(exception);
    } catch (const CUserException&) {
        return std::nullopt;
    } catch (const CCancelledException& e) {
        // The user's own Cancel: the status bar says so, no box.
        if (auto* pMain = qobject_cast<QMainWindow*>(GetMainWindow())) {
            // The text stays for 10000 ms, ten seconds. Without a QMainWindow the cast gives null
            // and the cancel passes silently.
            pMain->statusBar()->showMessage(ToQ(e.GetMessageText()), 10000);
        }
        return std::nullopt;
    } catch (const CMemoryException& e) {
        request.text = e.GetMessageText();
        request.icon = MsgIcon::Exclamation;
        request.systemModal = true;
    } catch (const std::bad_alloc&) {
        // A temporary CMemoryException lends its text, so both kinds of memory failure read alike.
        request.text = CMemoryException().GetMessageText();
        request.icon = MsgIcon::Exclamation;
        request.systemModal = true;
    } catch (const CException& e) {
        request.text = e.GetMessageText();
    } catch (const std::exception& e) {
        request.text = e.what();
    } catch (...) {
        request.text.clear();  // no message of its own: the fallback below
    }
    // Also catches typed exceptions whose own message is empty, so a box never appears without
    // text.
    if (request.text.empty()) {
        request.text =
            kind == HandlerKind::Command ? "Command failed." : "Internal application error.";
    }
    return request;
}

}  // namespace

void ReportFailure(std::exception_ptr failure, QWidget* pOwner) noexcept {
    // Rethrowing a null exception_ptr is undefined, so it must be turned away here.
    if (!failure) {
        return;
    }
    try {
        if (std::optional<MessageRequest> request =
                DescribeFailure(failure, HandlerKind::Command)) {
            // An ordinary failure arrives with Stop and is shown as Exclamation; a system-modal
            // one keeps the icon already chosen.
            request->icon = request->systemModal ? request->icon : MsgIcon::Exclamation;
            CMessageService::ShowBox(pOwner, *request);
        }
    } catch (...) {
        std::fputs("Kestrel: an error could not be reported\n", stderr);
    }
}

void ShowPendingReports() noexcept {
    try {
        for (const CPendingReport& report : TakePendingReports()) {
            MessageRequest request;
            request.text = report.strText;
            request.title = report.strTitle;
            request.icon =
                report.eKind == CPendingReport::Kind::Notice ? MsgIcon::Information : MsgIcon::None;
            CMessageService::ShowBox(nullptr, request);
        }
    } catch (...) {
        std::fputs("Kestrel: a report could not be shown\n", stderr);
    }
}

void ReportTopLevel(std::exception_ptr exception, HandlerKind kind) noexcept {
    if (!exception) {
        return;
    }
    try {
        if (const std::optional<MessageRequest> request = DescribeFailure(exception, kind)) {
            CMessageService::ShowBox(nullptr, *request);
        }
    } catch (...) {
        // Reporting itself failed (no memory left for the box): say it where we can.
        std::fputs("Kestrel: an error could not be reported\n", stderr);
    }
}

}  // namespace kestrel
