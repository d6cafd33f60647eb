/*
 * Turns a message request into an answer, from a script, the cautious default or a real
 * QMessageBox. Requests from the Qt-free layers enter through Show, which moves to the window's
 * thread; ShowPlain, Confirm and ShowError go straight to ShowBox. There the title is filled in
 * first, then an installed script takes precedence, then the check for a platform where nobody can
 * answer, and only then is a box built. The script and the replaced sink are process-wide state,
 * so whoever sets either must put the former one back.
 */
#include "framework/ui/CMessageService.h"

#include <QGuiApplication>
#include <QMessageBox>
#include <QPushButton>
#include <cstdio>
#include <vector>

#include "framework/ui/CArrowCursor.h"
#include "framework/ui/GuiThread.h"
#include "framework/ui/MainWindow.h"
#include "framework/ui/QtText.h"
#include "resources/ResourceIds.h"
#include "resources/StringTable.h"

namespace kestrel {

namespace {

CMessageService::Script& CurrentScript() {
    static CMessageService::Script script;
    return script;
}

IMessageSink* g_pPreviousSink = nullptr;
bool g_bInstalled = false;

// The request as shown: the empty title replaced by the application's.
MessageRequest Normalized(const MessageRequest& request) {
    MessageRequest shown = request;
    if (shown.title.empty()) {
        shown.title = LoadResourceString(IDS_APP_TITLE);
    }
    return shown;
}

QMessageBox::Icon ToQtIcon(MsgIcon icon) {
    switch (icon) {
        case MsgIcon::None:
            return QMessageBox::NoIcon;
        case MsgIcon::Stop:
            return QMessageBox::Critical;
        case MsgIcon::Question:
            return QMessageBox::Question;
        case MsgIcon::Exclamation:
            return QMessageBox::Warning;
        case MsgIcon::Information:
            return QMessageBox::Information;
    }
    return QMessageBox::NoIcon;
}

}  // namespace

CMessageService& CMessageService::Instance() {
    static CMessageService service;
    return service;
}

void CMessageService::Install() {
    // A second Install would otherwise save the service itself as the previous sink, and Uninstall
    // could no longer restore the real one.
    if (!g_bInstalled) {
        g_pPreviousSink = SetMessageSink(&Instance());
        g_bInstalled = true;
    }
}

void CMessageService::Uninstall() {
    if (g_bInstalled) {
        SetMessageSink(g_pPreviousSink);
        g_pPreviousSink = nullptr;
        g_bInstalled = false;
    }
}

MsgResult CMessageService::Show(const MessageRequest& request) {
    // Driver work on a worker thread reports here: the box runs on the window's thread.
    return OnGuiThread([&] { return ShowBox(nullptr, request); });
}

MsgResult CMessageService::CautiousAnswer(MsgButtons buttons) {
    // The qualified name reaches the free function; unqualified, it would find this member and
    // recurse without end.
    return kestrel::CautiousAnswer(buttons);
}

// Does not change threads itself, so direct callers must already be on the window's thread.
MsgResult CMessageService::ShowBox(QWidget* pOwner, const MessageRequest& request) {
    const MessageRequest shown = Normalized(request);
    const CArrowCursor arrow;
    // Works on a copy, so a script that calls SetScript while it runs does not destroy the
    // function being executed.
    if (const Script script = CurrentScript()) {
        return script(shown);
    }
    // The cast also fails for a plain QCoreApplication or none at all, where no widget can be
    // created.
    if (!qobject_cast<QGuiApplication*>(QCoreApplication::instance()) ||
        QGuiApplication::platformName() == QLatin1String("offscreen")) {
        std::fprintf(stderr, "%s: %s (unanswered message box)\n", shown.title.c_str(),
                     shown.text.c_str());
        return CautiousAnswer(shown.buttons);
    }

    QWidget* parent = pOwner ? pOwner->window() : GetDefaultOwner();
    QMessageBox box(ToQtIcon(shown.icon), ToQ(shown.title), ToQ(shown.text), QMessageBox::NoButton,
                    parent);
    // Qt would otherwise guess the format and render a text that looks like markup as rich text.
    box.setTextFormat(Qt::PlainText);
    struct Choice {
        QMessageBox::StandardButton button;
        MsgResult result;
    };
    // The order matters: the first entry or the last becomes the default button below.
    std::vector<Choice> choices;
    switch (shown.buttons) {
        case MsgButtons::Ok:
            choices = {{QMessageBox::Ok, MsgResult::Ok}};
            break;
        case MsgButtons::OkCancel:
            choices = {{QMessageBox::Ok, MsgResult::Ok}, {QMessageBox::Cancel, MsgResult::Cancel}};
            break;
        case MsgButtons::YesNo:
            choices = {{QMessageBox::Yes, MsgResult::Yes}, {QMessageBox::No, MsgResult::No}};
            break;
        case MsgButtons::YesNoCancel:
            choices = {{QMessageBox::Yes, MsgResult::Yes},
                       {QMessageBox::No, MsgResult::No},
                       {QMessageBox::Cancel, MsgResult::Cancel}};
            break;
        case MsgButtons::SaveDiscardCancel:
            // Callers see only Yes, No and Cancel, so Save comes back as Yes and Discard as No.
            choices = {{QMessageBox::Save, MsgResult::Yes},
                       {QMessageBox::Discard, MsgResult::No},
                       {QMessageBox::Cancel, MsgResult::Cancel}};
            break;
        case MsgButtons::CommitRollbackCancel:
            choices = {{QMessageBox::Yes, MsgResult::Yes},
                       {QMessageBox::No, MsgResult::No},
                       {QMessageBox::Cancel, MsgResult::Cancel}};
            break;
    }
    for (const Choice& choice : choices) {
        box.addButton(choice.button);
    }
    // Qt has no standard buttons for these, so Yes and No are relabelled, which needs them added
    // first.
    if (shown.buttons == MsgButtons::CommitRollbackCancel) {
        box.button(QMessageBox::Yes)->setText(QStringLiteral("&Commit"));
        box.button(QMessageBox::No)->setText(QStringLiteral("&Rollback"));
    }
    // For YesNo, lastButtonDefault picks No; for YesNoCancel it picks Cancel.
    box.setDefaultButton(shown.lastButtonDefault ? choices.back().button : choices.front().button);
    if (shown.systemModal) {
        box.setWindowModality(Qt::ApplicationModal);
        box.setWindowFlag(Qt::WindowStaysOnTopHint);
    }

    box.exec();
    const auto clicked = box.standardButton(box.clickedButton());
    for (const Choice& choice : choices) {
        if (choice.button == clicked) {
            return choice.result;
        }
    }
    // Reached when the box ended without a button, for example closed by program: the clicked
    // button is then null and matches no choice.
    return CautiousAnswer(shown.buttons);
}

void CMessageService::ShowPlain(const std::string& text, QWidget* pOwner) {
    ShowBox(pOwner, MessageRequest{text, {}, MsgButtons::Ok, MsgIcon::None, false});
}

bool CMessageService::Confirm(const std::string& text, QWidget* pOwner, bool bDefaultNo) {
    return ShowBox(pOwner, MessageRequest{text, "Confirmation", MsgButtons::YesNo,
                                          MsgIcon::Question, false, bDefaultNo}) == MsgResult::Yes;
}

void CMessageService::ShowError(const std::string& text, QWidget* pOwner) {
    ShowBox(pOwner, MessageRequest{text, {}, MsgButtons::Ok, MsgIcon::Exclamation, false});
}

CMessageService::Script CMessageService::SetScript(Script script) {
    Script previous = std::move(CurrentScript());
    // Assigned at once, because a moved-from std::function is left in an unspecified state.
    CurrentScript() = std::move(script);
    return previous;
}

}  // namespace kestrel
