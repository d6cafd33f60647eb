#pragma once
// What a dialog and a child form built from a template share: their controls,
// found by number, and what Enter means to them.

#include <QSize>

#include "framework/ui/CTemplateControls.h"

class QKeyEvent;

namespace kestrel {

class CTemplateForm {
public:
    // The control with that number; nullptr when there is none.
    QWidget* GetDlgItem(int nID) const { return m_controls.Find(nID); }
    // The control as a T; throws std::logic_error when it is missing or of another type.
    template <class T>
    T* Item(int nID) const {
        return m_controls.Get<T>(nID);
    }
    // The control's template entry (styles, text), nullptr when there is none.
    const CControlTemplate* GetControlTemplate(int nID) const {
        return m_controls.FindTemplate(nID);
    }
    // Puts a widget of the form's own (a member, say) in the place of control nID.
    void ReplaceDlgItem(int nID, QWidget& control) { m_controls.Replace(nID, control); }

    const CDialogUnits& GetDialogUnits() const { return m_controls.GetUnits(); }
    int GetTemplateID() const { return m_controls.GetTemplate().nID; }
    // The template's size in pixels.
    QSize GetTemplateSize() const { return m_controls.GetTemplateSize(); }

protected:
    CTemplateForm() = default;
    ~CTemplateForm() = default;
    CTemplateForm(const CTemplateForm&) = delete;
    CTemplateForm& operator=(const CTemplateForm&) = delete;

    // Enter or the keypad's Enter, without Shift, Ctrl or Alt.
    static bool IsPlainEnter(const QKeyEvent& event);

    CTemplateControls m_controls;
};

}  // namespace kestrel
