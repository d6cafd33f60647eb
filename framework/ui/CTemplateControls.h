#pragma once
// The controls of one template, built as Qt widgets into a host widget at the
// template's positions, and found again by their numbers.

#include <QPointer>
#include <QWidget>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

#include "framework/ui/CDialogUnits.h"
#include "resources/DialogTemplate.h"

namespace kestrel {

class CTemplateControls {
public:
    // Sets the host's font to the dialog font and creates every control in
    // template order (which is also the tab order). Call once.
    void Build(QWidget& host, const CDialogTemplate& tmpl);

    const CDialogTemplate& GetTemplate() const;
    const CDialogUnits& GetUnits() const;
    // The template's size in pixels.
    QSize GetTemplateSize() const;

    // The first control with that number, nullptr when there is none.
    QWidget* Find(int nID) const;
    // The control's template entry, nullptr when there is none.
    const CControlTemplate* FindTemplate(int nID) const;
    // The control as a T; throws std::logic_error when it is missing or of another type.
    template <class T>
    T* Get(int nID) const {
        QWidget* widget = Find(nID);
        T* typed = qobject_cast<T*>(widget);
        if (typed == nullptr) {
            ThrowWrongControl(nID, widget, T::staticMetaObject.className());
        }
        return typed;
    }

    // Puts another widget in the place of control nID: same geometry, text (label
    // or button), enabled and visible state, tab position and label buddy. The
    // old control is deleted; the new one is parented to the host but not owned
    // here (a member held by value may take the place).
    void Replace(int nID, QWidget& control);

    // Enter in the form: clicks the focused push button, else the default push
    // button. False when the form has neither (a disabled default button counts
    // as present: Enter then does nothing).
    bool PressDefaultButton() const;

    // The first control in tab order that is visible, enabled and a tab stop.
    QWidget* FirstTabStop() const;

private:
    struct CEntry {
        int nID;
        const CControlTemplate* pTemplate;
        QPointer<QWidget> pWidget;
    };

    QWidget* Create(const CControlTemplate& control, QWidget& host) const;
    [[noreturn]] void ThrowWrongControl(int nID, const QWidget* pWidget,
                                        const char* expected) const;
    void ApplyTabOrder() const;

    QWidget* m_pHost = nullptr;
    const CDialogTemplate* m_pTemplate = nullptr;
    std::optional<CDialogUnits> m_units;
    std::vector<CEntry> m_entries;
};

}  // namespace kestrel
