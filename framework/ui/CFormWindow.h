#pragma once
// A child form built from a template: no caption or frame, controls at their
// dialog-unit positions, found by number. The main view's form and the tab
// pages are CFormWindows.
//
// The controls exist from construction; the window is "created" by Create(parent),
// which parents it (hidden, template size) and runs OnInitDialog. From then on
// every size change runs OnSize. Enter presses the focused push button, else the
// form's default button.

#include <QWidget>

#include "framework/ui/CTemplateControls.h"
#include "resources/ResourceIds.h"

namespace kestrel {

class CFormWindow : public QWidget {
    Q_OBJECT

public:
    explicit CFormWindow(int nTemplateID);

    // Makes the form a (hidden) child of pParent and initialises it. False when
    // it was created already.
    bool Create(QWidget* pParent);
    bool IsCreated() const { return m_bCreated; }

    QWidget* GetDlgItem(int nID) const { return m_controls.Find(nID); }
    template <class T>
    T* Item(int nID) const {
        return m_controls.Get<T>(nID);
    }
    const CControlTemplate* GetControlTemplate(int nID) const {
        return m_controls.FindTemplate(nID);
    }
    void ReplaceDlgItem(int nID, QWidget& control) { m_controls.Replace(nID, control); }

    const CDialogUnits& GetDialogUnits() const { return m_controls.GetUnits(); }
    int GetTemplateID() const { return m_controls.GetTemplate().nID; }
    // The template's size in pixels.
    QSize GetTemplateSize() const { return m_controls.GetTemplateSize(); }

protected:
    virtual bool OnInitDialog();
    // cx, cy: the new client size in pixels.
    virtual void OnSize(int cx, int cy);

    void resizeEvent(QResizeEvent* pEvent) override;
    void keyPressEvent(QKeyEvent* pEvent) override;

private:
    CTemplateControls m_controls;
    bool m_bCreated = false;
};

}  // namespace kestrel
