/*
 * Reads and writes the text of a widget whose class is known only at run time, and moves widgets
 * so that their size handling runs even while hidden. The text functions try one Qt class after
 * another with qobject_cast and fall back to the window title. A null widget is accepted
 * throughout: reading gives an empty string, the other calls do nothing.
 */
#include "framework/ui/WindowText.h"

#include <QAbstractButton>
#include <QComboBox>
#include <QCoreApplication>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QResizeEvent>

#include "framework/ui/QtText.h"

namespace kestrel {

std::string GetWindowText(const QWidget* pWidget) {
    if (pWidget == nullptr) {
        return {};
    }
    if (const auto* label = qobject_cast<const QLabel*>(pWidget)) {
        return FromQ(label->text());
    }
    if (const auto* edit = qobject_cast<const QLineEdit*>(pWidget)) {
        return FromQ(edit->text());
    }
    // Covers push buttons, check boxes and radio buttons alike, as they share this base class.
    if (const auto* button = qobject_cast<const QAbstractButton*>(pWidget)) {
        return FromQ(button->text());
    }
    if (const auto* combo = qobject_cast<const QComboBox*>(pWidget)) {
        return FromQ(combo->currentText());
    }
    if (const auto* group = qobject_cast<const QGroupBox*>(pWidget)) {
        return FromQ(group->title());
    }
    return FromQ(pWidget->windowTitle());
}

void SetWindowText(QWidget* pWidget, const std::string& text) {
    if (pWidget == nullptr) {
        return;
    }
    if (auto* label = qobject_cast<QLabel*>(pWidget)) {
        label->setText(ToQ(text));
    } else if (auto* edit = qobject_cast<QLineEdit*>(pWidget)) {
        edit->setText(ToQ(text));
    } else if (auto* button = qobject_cast<QAbstractButton*>(pWidget)) {
        button->setText(ToQ(text));
    } else if (auto* group = qobject_cast<QGroupBox*>(pWidget)) {
        group->setTitle(ToQ(text));
    } else {
        pWidget->setWindowTitle(ToQ(text));
    }
}

void MoveWindow(QWidget* pWidget, const QRect& rect) {
    if (pWidget == nullptr) {
        return;
    }
    // Must be read before setGeometry, which overwrites it; the resize event below reports it as
    // the old size.
    const QSize oldSize = pWidget->size();
    pWidget->setGeometry(rect);
    if (!pWidget->isVisible() && pWidget->testAttribute(Qt::WA_PendingResizeEvent)) {
        // Qt marks a hidden widget and sends the resize event on showing. Clearing the mark first
        // keeps that second event from following the one sent here.
        pWidget->setAttribute(Qt::WA_PendingResizeEvent, false);
        QResizeEvent event(pWidget->size(), oldSize);
        QCoreApplication::sendEvent(pWidget, &event);
    }
}

}  // namespace kestrel
