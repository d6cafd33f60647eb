/*
 * Drives and reads Kestrel's controls for the tests. Choose and Pick set a selection and then emit
 * the change signal, so connected handlers run as they would after a click. WaitUntil keeps the
 * event loop turning while background work finishes, and the remaining helpers read widget state,
 * save pictures or check colours and messages.
 */
#include "tests/common/UiTestSupport.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QPixmap>
#include <QThread>
#include <QWidget>
#include <algorithm>
#include <cmath>
#include <cstdio>

#include "framework/ui/CComboBox.h"
#include "framework/ui/CListBox.h"
#include "framework/ui/QtText.h"

namespace kestrel::test {

// The condition is tested before the clock, so one that already holds returns true without
// processing any events. Call it on the user interface's thread, whose queued events it delivers.
bool WaitUntil(const std::function<bool()>& condition, int nTimeoutMs) {
    QElapsedTimer timer;
    timer.start();
    while (!condition()) {
        if (timer.elapsed() > nTimeoutMs) {
            return false;
        }
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
        // Gives worker threads time to run instead of spinning on the condition.
        QThread::msleep(1);
    }
    return true;
}

bool Choose(CComboBox& combo, const std::string& text) {
    const int index = combo.FindStringExact(-1, text);
    if (index < 0) {
        return false;
    }
    combo.SetCurSel(index);
    emit combo.selChange();
    return true;
}

void Pick(CListBox& list, int n) {
    list.SetCurSel(n);
    emit list.selChange();
}

QPalette DarkPalette() {
    QPalette dark;
    const QColor window(0x2d, 0x2d, 0x30), text(0xe8, 0xe8, 0xe8), base(0x1e, 0x1e, 0x1e);
    for (const auto role : {QPalette::Window, QPalette::Button}) {
        dark.setColor(role, window);
    }
    for (const auto role : {QPalette::WindowText, QPalette::Text, QPalette::ButtonText}) {
        dark.setColor(role, text);
    }
    dark.setColor(QPalette::Base, base);
    dark.setColor(QPalette::AlternateBase, window);
    dark.setColor(QPalette::Link, QColor(0x7c, 0xb7, 0xff));
    dark.setColor(QPalette::Highlight, QColor(0x26, 0x4f, 0x78));
    dark.setColor(QPalette::HighlightedText, Qt::white);
    return dark;
}

// White has luminance 1 and black 0, giving 1.05 / 0.05 = 21; equal colours give 1. The order of
// the arguments does not matter.
double ContrastRatio(const QColor& a, const QColor& b) {
    const auto luminance = [](const QColor& c) {
        // Undoes the sRGB curve, because the channel weights below apply to linear light.
        const auto linear = [](double v) {
            return v <= 0.03928 ? v / 12.92 : std::pow((v + 0.055) / 1.055, 2.4);
        };
        return 0.2126 * linear(c.redF()) + 0.7152 * linear(c.greenF()) + 0.0722 * linear(c.blueF());
    };
    const double la = luminance(a);
    const double lb = luminance(b);
    return (std::max(la, lb) + 0.05) / (std::min(la, lb) + 0.05);
}

bool Shown(const QWidget* pWidget) {
    return pWidget != nullptr && pWidget->isVisibleTo(pWidget->window());
}

bool Enabled(const QWidget* pWidget) {
    return pWidget != nullptr && pWidget->isEnabled();
}

std::vector<std::string> Entries(const CComboBox& combo) {
    std::vector<std::string> entries;
    for (int i = 0; i < combo.GetCount(); ++i) {
        entries.push_back(combo.GetLBText(i));
    }
    return entries;
}

std::vector<std::string> Entries(const CListBox& list) {
    std::vector<std::string> entries;
    for (int i = 0; i < list.GetCount(); ++i) {
        entries.push_back(list.GetText(i));
    }
    return entries;
}

bool SavePng(QWidget& widget, const std::string& file) {
    widget.show();
    // Lets pending show and layout events run, so the picture has the final size.
    QCoreApplication::processEvents();
    const QPixmap image = widget.grab();
    const bool bSaved = image.save(ToQ(file), "PNG");
    std::printf("%s %dx%d %s\n", file.c_str(), image.width(), image.height(),
                bSaved ? "written" : "FAILED");
    return bSaved;
}

void ExpectDatabaseError(const CScriptedMessages& messages) {
    // Stops this function before Last() is asked for a message that does not exist; the calling
    // test itself goes on.
    ASSERT_GT(messages.Count(), 0U);
    EXPECT_EQ(messages.Last().title, "Kestrel");
    EXPECT_EQ(messages.Last().icon, MsgIcon::Exclamation);
    EXPECT_FALSE(messages.Last().text.empty());
}

}  // namespace kestrel::test
