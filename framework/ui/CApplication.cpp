#include "framework/ui/CApplication.h"

#include <QAction>
#include <QMenu>
#include <QMenuBar>
#include <clocale>
#include <cstdlib>
#include <cstring>

#include "framework/ui/CAppSettings.h"
#include "framework/ui/CMessageService.h"
#include "framework/ui/CQtDriverWait.h"
#include "framework/ui/HandlerGuard.h"

namespace kestrel {

namespace {

// A menu choice or a keyboard shortcut counts as a command; anything else is a
// control's notification or another message.
HandlerKind KindOf(const QObject* pReceiver, QEvent::Type type) {
    if (type == QEvent::Shortcut || qobject_cast<const QAction*>(pReceiver) != nullptr) {
        return HandlerKind::Command;
    }
    if (qobject_cast<const QMenu*>(pReceiver) != nullptr ||
        qobject_cast<const QMenuBar*>(pReceiver) != nullptr) {
        switch (type) {
            case QEvent::MouseButtonRelease:
            case QEvent::KeyPress:
                return HandlerKind::Command;
            default:
                break;
        }
    }
    return HandlerKind::Notification;
}

}  // namespace

CApplication::CApplication(int& argc, char** argv) : QApplication(argc, argv) {
    // QApplication took the user's locale; in a plain C locale every non-ASCII
    // name would be unreadable to the drivers.
    TakeTextLocale();
    setOrganizationName(QString::fromLatin1(CAppSettings::kOrganization));
    setApplicationName(QString::fromLatin1(CAppSettings::kApplication));
    CMessageService::Install();
    // Driver work runs off this thread from now on.
    m_pDriverWait = std::make_unique<CQtDriverWait>();
}

void CApplication::TakeTextLocale() {
    const auto plain = [](const char* lpszName) {
        return lpszName == nullptr || *lpszName == '\0' || std::strcmp(lpszName, "C") == 0 ||
               std::strcmp(lpszName, "POSIX") == 0;
    };
    if (!plain(std::setlocale(LC_CTYPE, nullptr))) {
        return;
    }
    std::setlocale(LC_CTYPE, "C.UTF-8");
    // Before any driver's thread runs: LC_ALL outranks LC_CTYPE where it is set.
    if (const char* lpszAll = std::getenv("LC_ALL"); lpszAll != nullptr && *lpszAll != '\0') {
        if (plain(lpszAll)) {
            setenv("LC_ALL", "C.UTF-8", 1);
        }
    } else {
        setenv("LC_CTYPE", "C.UTF-8", 1);
    }
}

CApplication::~CApplication() {
    m_pDriverWait.reset();
    // A connection being closed frees its handles on its worker.
    WaitForDriverWorkers(std::chrono::seconds(5));
    CMessageService::Uninstall();
}

bool CApplication::notify(QObject* pReceiver, QEvent* pEvent) {
    const QEvent::Type type = pEvent->type();
    try {
        return QApplication::notify(pReceiver, pEvent);
    } catch (...) {
        ReportTopLevel(std::current_exception(), KindOf(pReceiver, type));
        return true;
    }
}

}  // namespace kestrel
