#include "tests/common/UiTestSupport.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QThread>
#include <QPixmap>
#include <QWidget>
#include <cstdio>

#include "framework/ui/CComboBox.h"
#include "framework/ui/CListBox.h"
#include "framework/ui/QtText.h"

namespace kestrel::test {

bool WaitUntil(const std::function<bool()>& condition, int nTimeoutMs) {
    QElapsedTimer timer;
    timer.start();
    while (!condition()) {
        if (timer.elapsed() > nTimeoutMs) {
            return false;
        }
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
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
    QCoreApplication::processEvents();
    const QPixmap image = widget.grab();
    const bool bSaved = image.save(ToQ(file), "PNG");
    std::printf("%s %dx%d %s\n", file.c_str(), image.width(), image.height(),
                bSaved ? "written" : "FAILED");
    return bSaved;
}

void ExpectDatabaseError(const CScriptedMessages& messages) {
    ASSERT_GT(messages.Count(), 0U);
    EXPECT_EQ(messages.Last().title, "Kestrel");
    EXPECT_EQ(messages.Last().icon, MsgIcon::Exclamation);
    EXPECT_FALSE(messages.Last().text.empty());
}

}  // namespace kestrel::test
