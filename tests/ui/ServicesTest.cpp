// Message boxes through the scripted service, the top-level report of failing
// handlers, the wait cursor.

#include <gtest/gtest.h>

#include <QCursor>
#include <QGuiApplication>
#include <QKeySequence>
#include <QPushButton>
#include <QShortcutEvent>
#include <new>
#include <stdexcept>

#include "framework/odbc/CException.h"
#include "framework/odbc/CMemoryException.h"
#include "framework/odbc/CUserException.h"
#include "framework/ui/CScriptedMessages.h"
#include "framework/ui/CWaitCursor.h"
#include "framework/ui/HandlerGuard.h"

using namespace kestrel;

namespace {

// Checks which message boxes the user gets, and which cursor is showing, when handlers fail or
// code asks a question. Most tests put a CScriptedMessages on the stack, trigger boxes through the
// helpers, a button click or a sent event, and then compare the recorded requests with what they
// expect. Failures reach the report by two paths: slots joined with the guarded Connect, and
// exceptions that leave an object's event handling and arrive at the application object. The last
// test nests wait cursors and leaves their scope by an exception.
class CThrow : public CException {
public:
    explicit CThrow(std::string text) : m_text(std::move(text)) {}
    // An empty text plays the exception that has no message, which is how the tests below reach
    // the fallback texts.
    std::string GetMessageText() const override { return m_text; }

private:
    std::string m_text;
};

// Throws from its own event handling, to reach the application's notify.
class CThrowingObject : public QObject {
public:
    std::function<void()> m_throw;

protected:
    bool event(QEvent* pEvent) override {
        if (pEvent->type() == QEvent::Shortcut || pEvent->type() == QEvent::User) {
            // Set m_throw before sending either event, since calling an empty std::function throws
            // std::bad_function_call instead of the intended exception.
            m_throw();
        }
        return QObject::event(pEvent);
    }
};

// With no override cursor this gives BlankCursor, a shape no test here expects, so a missing
// override fails the comparison instead of dereferencing null.
Qt::CursorShape CurrentCursor() {
    const QCursor* cursor = QGuiApplication::overrideCursor();
    return cursor ? cursor->shape() : Qt::BlankCursor;
}

}  // namespace

TEST(Messages, HelpersAskForTheirKindOfBox) {
    CScriptedMessages messages;
    // Only the Yes/No boxes draw on these answers: the ShowPlain that comes first leaves Yes for
    // the first Confirm, the second gets No, and the third finds the queue empty.
    messages.Answer(MsgResult::Yes).Answer(MsgResult::No);
    CMessageService::ShowPlain("Field name can not be blank");
    EXPECT_TRUE(CMessageService::Confirm("Delete?"));
    EXPECT_FALSE(CMessageService::Confirm("Delete?"));
    EXPECT_FALSE(CMessageService::Confirm("Delete?"));  // nothing queued: the cautious No
    CMessageService::ShowError("Syntax error");
    ShowMessage("SQLTables failed", "SQLTables");  // the Qt-free layers' way
    // Reported directly, without a throw, the box carries the Exclamation icon; the same class
    // caught at top level shows Stop.
    CThrow("Login failed").ReportError();

    // Rows stand in the order of the calls above, because the loop pairs them with the requests by
    // index.
    struct Expected {
        const char* text;
        const char* title;
        MsgButtons buttons;
        MsgIcon icon;
    } expected[] = {
        {"Field name can not be blank", "Kestrel", MsgButtons::Ok, MsgIcon::None},
        {"Delete?", "Confirmation", MsgButtons::YesNo, MsgIcon::Question},
        {"Delete?", "Confirmation", MsgButtons::YesNo, MsgIcon::Question},
        {"Delete?", "Confirmation", MsgButtons::YesNo, MsgIcon::Question},
        {"Syntax error", "Kestrel", MsgButtons::Ok, MsgIcon::Exclamation},
        {"SQLTables failed", "SQLTables", MsgButtons::Ok, MsgIcon::None},
        {"Login failed", "Kestrel", MsgButtons::Ok, MsgIcon::Exclamation},
    };
    // Fatal on a mismatch, so that the loop does not index past the recorded requests.
    ASSERT_EQ(messages.Count(), std::size(expected));
    for (std::size_t i = 0; i < std::size(expected); ++i) {
        const MessageRequest& r = messages.Requests()[i];
        EXPECT_EQ(r.text, expected[i].text) << i;
        EXPECT_EQ(r.title, expected[i].title) << i;
        EXPECT_EQ(r.buttons, expected[i].buttons) << i;
        EXPECT_EQ(r.icon, expected[i].icon) << i;
    }
    // Seven boxes were shown and two answers queued, yet the count is 1: just the third Confirm
    // went without, and the Ok boxes do not count.
    EXPECT_EQ(messages.Unanswered(), 1U);
}

// Without a script nobody can answer on the offscreen platform: nothing blocks.
TEST(Messages, UnscriptedBoxesGetTheCautiousAnswer) {
    EXPECT_FALSE(CMessageService::Confirm("Nobody answers this"));
    // For a box with only an Ok button the cautious answer is Ok, while a Yes/No box falls back to
    // No, which Confirm returns as false.
    EXPECT_EQ(ShowMessage("Nobody reads this"), MsgResult::Ok);
}

// What the user sees when a handler fails, by exception and by kind of handler.
TEST(TopLevelReport, ShowsTheMessageOrTheFallbackText) {
    struct Case {
        const char* name;
        std::function<void()> fail;
        HandlerKind kind;
        // The fallback depends on the handler kind: CThrow("") gives "Command failed." for
        // Command, but "Internal application error." for Notification and Other.
        const char* text;  // nullptr: no box at all
        MsgIcon icon;
        bool systemModal;
    } cases[] = {
        {"message", [] { throw CThrow("Database not open"); }, HandlerKind::Notification,
         "Database not open", MsgIcon::Stop, false},
        {"message, command", [] { throw CThrow("Table not open"); }, HandlerKind::Command,
         "Table not open", MsgIcon::Stop, false},
        {"std::exception", [] { throw std::runtime_error("boom"); }, HandlerKind::Notification,
         "boom", MsgIcon::Stop, false},
        {"no message, notification", [] { throw CThrow(""); }, HandlerKind::Notification,
         "Internal application error.", MsgIcon::Stop, false},
        {"no message, other", [] { throw CThrow(""); }, HandlerKind::Other,
         "Internal application error.", MsgIcon::Stop, false},
        {"no message, command", [] { throw CThrow(""); }, HandlerKind::Command, "Command failed.",
         MsgIcon::Stop, false},
        {"not an exception class", [] { throw 42; }, HandlerKind::Command, "Command failed.",
         MsgIcon::Stop, false},
        {"memory", [] { throw CMemoryException(); }, HandlerKind::Command, "Out of memory.",
         MsgIcon::Exclamation, true},
        {"bad_alloc", [] { throw std::bad_alloc(); }, HandlerKind::Notification, "Out of memory.",
         MsgIcon::Exclamation, true},
        {"user cancelled", [] { throw CUserException(); }, HandlerKind::Command, nullptr,
         MsgIcon::None, false},
    };
    for (const Case& c : cases) {
        // A new recorder and button for each case, so that the counts start at zero and no earlier
        // handler is still connected.
        CScriptedMessages messages;
        QPushButton button;
        int nAfter = 0;
        Connect(&button, &QPushButton::clicked, &button, c.fail, c.kind);
        // Qt runs slots in the order they were connected, so this counter runs after the failing
        // one and reaches 1 only if the exception was stopped inside the guard.
        Connect(
            &button, &QPushButton::clicked, &button, [&] { ++nAfter; }, c.kind);
        button.click();
        EXPECT_EQ(nAfter, 1) << c.name << ": the failure went no further than its handler";
        if (c.text == nullptr) {
            EXPECT_EQ(messages.Count(), 0U) << c.name;
            // No box was recorded for a cancelled operation, so there is no last request to look
            // at.
            continue;
        }
        ASSERT_EQ(messages.Count(), 1U) << c.name;
        EXPECT_EQ(messages.Last().text, c.text) << c.name;
        EXPECT_EQ(messages.Last().title, "Kestrel") << c.name;
        EXPECT_EQ(messages.Last().icon, c.icon) << c.name;
        EXPECT_EQ(messages.Last().buttons, MsgButtons::Ok) << c.name;
        EXPECT_EQ(messages.Last().systemModal, c.systemModal) << c.name;
    }
}

TEST(TopLevelReport, HandlerGetsTheSignalsArguments) {
    QPushButton button;
    // A plain push button does not emit toggled; a checkable one starts unchecked, so one click
    // sends true.
    button.setCheckable(true);
    bool bChecked = false;
    Connect(&button, &QPushButton::toggled, &button, [&](bool on) { bChecked = on; });
    button.click();
    EXPECT_TRUE(bChecked);
}

// Behind the guard, the application object reports what leaves any event handler.
TEST(TopLevelReport, ApplicationCatchesWhatLeavesAnEventHandler) {
    CScriptedMessages messages;
    CThrowingObject target;
    target.m_throw = [] { throw CThrow(""); };

    QEvent other(QEvent::User);
    // The send still returns true although the handler threw: the exception ends in the
    // application object and does not reach this caller.
    EXPECT_TRUE(QCoreApplication::sendEvent(&target, &other));
    QShortcutEvent shortcut(QKeySequence(QStringLiteral("Ctrl+P")), 1);
    // Same empty message as before, but a shortcut counts as a command, hence the different
    // fallback text expected below.
    EXPECT_TRUE(QCoreApplication::sendEvent(&target, &shortcut));
    target.m_throw = [] { throw CThrow("Disk full"); };
    QCoreApplication::sendEvent(&target, &other);

    ASSERT_EQ(messages.Count(), 3U);
    EXPECT_EQ(messages.Requests()[0].text, "Internal application error.");
    EXPECT_EQ(messages.Requests()[1].text, "Command failed.");
    EXPECT_EQ(messages.Requests()[2].text, "Disk full");
    EXPECT_EQ(messages.Requests()[2].icon, MsgIcon::Stop);
}

TEST(WaitCursor, NestsAndAlwaysComesDownWithTheArrowOverBoxes) {
    // An override left by earlier code would spoil the final check for nullptr, so the test stops
    // here if there is one.
    ASSERT_EQ(QGuiApplication::overrideCursor(), nullptr);
    CScriptedMessages messages;
    // Starts as a shape other than the arrow, so the check at the end also fails if the script
    // never ran.
    Qt::CursorShape overBox = Qt::BlankCursor;
    // The script runs while the box is up, which is the one moment when the cursor over it can be
    // read.
    CMessageService::SetScript([&](const MessageRequest&) {
        overBox = CurrentCursor();
        return MsgResult::Ok;
    });
    try {
        const CWaitCursor outer;
        {
            const CWaitCursor inner;
            EXPECT_EQ(CurrentCursor(), Qt::WaitCursor);
        }
        // The inner object's end removes just its own level; the outer one still holds the wait
        // cursor.
        EXPECT_EQ(CurrentCursor(), Qt::WaitCursor);
        CMessageService::ShowPlain("connecting failed");
        // The arrow lasts only as long as the box, and the wait cursor is back once ShowPlain
        // returns.
        EXPECT_EQ(CurrentCursor(), Qt::WaitCursor);
        // Leaves by exception so that the outer cursor is taken down by stack unwinding, not by a
        // normal end of scope.
        throw std::runtime_error("leaves the scope");
    } catch (const std::runtime_error&) {
    }
    EXPECT_EQ(overBox, Qt::ArrowCursor);
    EXPECT_EQ(QGuiApplication::overrideCursor(), nullptr);
}
