#include "framework/ui/CQtDriverWait.h"

#include <QApplication>
#include <QEvent>
#include <QEventLoop>
#include <QPointer>
#include <QProgressDialog>
#include <QPushButton>
#include <QTimer>
#include <QWidget>
#include <algorithm>
#include <cstdint>
#include <memory>
#include <optional>
#include <vector>

#include "framework/ui/CArrowCursor.h"
#include "framework/ui/CWaitCursor.h"
#include "framework/ui/CWaitPause.h"
#include "framework/ui/MainWindow.h"
#include "framework/ui/QtText.h"
#include "framework/ui/QueuedCall.h"

namespace kestrel {

namespace {

CQtDriverWait::CPolicy& Policy() {
    static CQtDriverWait::CPolicy policy;
    return policy;
}

bool IsInputEvent(QEvent::Type type) {
    switch (type) {
        case QEvent::KeyPress:
        case QEvent::KeyRelease:
        case QEvent::ShortcutOverride:
        case QEvent::Shortcut:
        case QEvent::MouseButtonPress:
        case QEvent::MouseButtonRelease:
        case QEvent::MouseButtonDblClick:
        case QEvent::Wheel:
        case QEvent::ContextMenu:
        case QEvent::TouchBegin:
        case QEvent::TouchUpdate:
        case QEvent::TouchEnd:
        case QEvent::TabletPress:
        case QEvent::TabletRelease:
        case QEvent::Drop:
        case QEvent::Close:
            return true;
        default:
            return false;
    }
}

// While alive, the windows open when it was made take no input: what the user
// types or clicks there meanwhile is dropped, not delivered when the wait ends.
// Windows opened later (the progress dialog, a message box) work as usual.
class CInputBlocker final : public QObject {
public:
    CInputBlocker() {
        for (QWidget* pWindow : QApplication::topLevelWidgets()) {
            if (pWindow->isVisible()) {
                m_windows.emplace_back(pWindow);
            }
        }
        qApp->installEventFilter(this);
    }
    ~CInputBlocker() override { qApp->removeEventFilter(this); }
    CInputBlocker(const CInputBlocker&) = delete;
    CInputBlocker& operator=(const CInputBlocker&) = delete;

protected:
    bool eventFilter(QObject* pObject, QEvent* pEvent) override {
        if (!IsInputEvent(pEvent->type())) {
            return false;
        }
        // A shortcut goes to an action or a shortcut object: its widget decides.
        QObject* pOwner = pObject;
        while (pOwner != nullptr && !pOwner->isWidgetType()) {
            pOwner = pOwner->parent();
        }
        if (pOwner == nullptr) {
            return pEvent->type() == QEvent::Shortcut;
        }
        QWidget* pWindow = static_cast<QWidget*>(pOwner)->window();
        for (const QPointer<QWidget>& blocked : m_windows) {
            if (blocked == pWindow) {
                if (pEvent->type() == QEvent::Close) {
                    pEvent->ignore();
                }
                // A key typed into an open window must not reach a shortcut of
                // the progress dialog either: an input method may hand it back
                // late, once the dialog is the active window.
                if (pEvent->type() == QEvent::ShortcutOverride) {
                    pEvent->accept();
                }
                return true;
            }
        }
        return false;
    }

private:
    std::vector<QPointer<QWidget>> m_windows;
};

// What the worker's wake-up reaches: gone once the wait is over.
struct CWaitState {
    QEventLoop loop;
};

}  // namespace

CQtDriverWait::CPolicy CQtDriverWait::SetPolicy(CPolicy policy) {
    std::swap(Policy(), policy);
    return policy;
}

CQtDriverWait::CQtDriverWait() : m_pPrevious(SetDriverWait(this)) {}

CQtDriverWait::~CQtDriverWait() {
    SetDriverWait(m_pPrevious);
}

QString CQtDriverWait::ProgressText(const CDriverTask& task) {
    return ToQ(task.GetWhat() + "...");
}

bool CQtDriverWait::Wait(CDriverTask& task) {
    // Most work ends at once: no event is handled meanwhile.
    if (task.WaitFor(std::chrono::milliseconds(10))) {
        return true;
    }
    const CPolicy policy = Policy();
    const CWaitCursor wait;
    auto pState = std::make_shared<CWaitState>();
    const std::weak_ptr<CWaitState> weak = pState;
    task.SetWake([weak] {
        PostQueued(qApp, [weak] {
            if (const auto pLive = weak.lock()) {
                pLive->loop.quit();
            }
        });
    });

    bool bAbandoned = false;
    std::unique_ptr<QProgressDialog> pDialog;
    std::optional<CArrowCursor> arrow;
    std::optional<CInputBlocker> blocker;
    blocker.emplace();
    QTimer grace;
    grace.setSingleShot(true);
    QObject::connect(&grace, &QTimer::timeout, &pState->loop, [&] {
        if (!task.IsDone()) {
            bAbandoned = true;
            pState->loop.quit();
        }
    });
    const auto cancel = [&] {
        if (task.WasCancelled()) {
            return;
        }
        task.Cancel();
        if (!task.CanCancel()) {
            // Connecting cannot be stopped: the attempt is left to end on its own.
            bAbandoned = true;
            pState->loop.quit();
            return;
        }
        if (pDialog) {
            pDialog->setLabelText(ToQ(task.GetWhat() + ": cancelling..."));
            if (QPushButton* pButton = pDialog->findChild<QPushButton*>()) {
                pButton->setEnabled(false);
            }
        }
        grace.start(policy.grace);
    };
    // Work that says how far it has come shows it: a bar and its own words.
    QTimer progress;
    progress.setInterval(100);
    std::uint64_t nShownSerial = 0;
    const auto showProgress = [&] {
        const CDriverTask::CProgress now = task.GetProgress();
        if (!pDialog || task.WasCancelled() || now.nSerial == nShownSerial) {
            return;
        }
        nShownSerial = now.nSerial;
        if (now.nTotal > 0) {
            pDialog->setRange(0, 1000);
            pDialog->setValue(static_cast<int>(std::min<std::uint64_t>(
                1000, now.nDone * 1000 / std::max<std::uint64_t>(now.nTotal, 1))));
        }
        if (!now.strText.empty()) {
            const QString text = ToQ(now.strText);
            pDialog->setMinimumWidth(std::max(pDialog->minimumWidth(),
                                              pDialog->fontMetrics().horizontalAdvance(text) + 80));
            pDialog->setLabelText(text);
        }
    };
    QObject::connect(&progress, &QTimer::timeout, &pState->loop, showProgress);
    QTimer delay;
    delay.setSingleShot(true);
    QObject::connect(&delay, &QTimer::timeout, &pState->loop, [&] {
        if (task.IsDone()) {
            return;
        }
        if (!pDialog) {
            pDialog = std::make_unique<QProgressDialog>(GetDefaultOwner());
            pDialog->setWindowTitle(QStringLiteral("Kestrel"));
            pDialog->setWindowModality(Qt::ApplicationModal);
            pDialog->setAutoClose(false);
            pDialog->setAutoReset(false);
            pDialog->setMinimumDuration(0);
            pDialog->setRange(0, 0);  // how long it takes is not known
            pDialog->setCancelButtonText(QStringLiteral("Cancel"));
            pDialog->setLabelText(ProgressText(task));
            pDialog->setMinimumWidth(pDialog->fontMetrics().horizontalAdvance(ProgressText(task)) +
                                     80);
            QObject::connect(pDialog.get(), &QProgressDialog::canceled, &pState->loop, cancel);
            // Enter does not cancel: only a deliberate Cancel (or Escape) does.
            if (QPushButton* pButton = pDialog->findChild<QPushButton*>()) {
                pButton->setAutoDefault(false);
                pButton->setDefault(false);
            }
        }
        arrow.emplace();
        showProgress();
        pDialog->show();
        progress.start();
        if (policy.onShown) {
            policy.onShown(*pDialog);
        }
    });

    // A prompt the work asks for (a login, a question) pauses the wait: nothing
    // covers the prompt and every window takes input; the progress dialog's
    // delay (or the time left after Cancel) starts over once it has ended.
    class CPause final : public CWaitPause::IPausable {
    public:
        explicit CPause(std::function<void(bool)> change) : m_change(std::move(change)) {
            CWaitPause::Register(this);
        }
        ~CPause() override { CWaitPause::Unregister(this); }
        CPause(const CPause&) = delete;
        CPause& operator=(const CPause&) = delete;
        void Pause() override {
            if (m_nDepth++ == 0) {
                m_change(true);
            }
        }
        void Resume() override {
            if (m_nDepth > 0 && --m_nDepth == 0) {
                m_change(false);
            }
        }

    private:
        std::function<void(bool)> m_change;
        int m_nDepth = 0;
    };
    bool bGraceRunning = false;
    const CPause pause([&](bool bPaused) {
        if (bPaused) {
            delay.stop();
            bGraceRunning = grace.isActive();
            grace.stop();
            if (pDialog) {
                pDialog->hide();
            }
            arrow.reset();
            blocker.reset();
            return;
        }
        blocker.emplace();
        if (bGraceRunning) {
            grace.start(policy.grace);
            if (pDialog) {
                arrow.emplace();
                pDialog->show();
            }
        } else {
            delay.start(policy.delay);
        }
    });

    delay.start(policy.delay);
    if (!task.IsDone()) {
        pState->loop.exec();
    }
    task.ClearWake();
    if (pDialog) {
        pDialog->hide();
    }
    return !bAbandoned || task.IsDone();
}

}  // namespace kestrel
