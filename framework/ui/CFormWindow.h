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
#include <functional>

#include "framework/ui/CCommandState.h"
#include "framework/ui/CTemplateForm.h"
#include "resources/ResourceIds.h"

namespace kestrel {

class CFormWindow : public QWidget, public CTemplateForm {
    Q_OBJECT

public:
    explicit CFormWindow(int nTemplateID);

    // Makes the form a (hidden) child of pParent and initialises it. False when
    // it was created already.
    bool Create(QWidget* pParent);
    bool IsCreated() const { return m_bCreated; }

    // Commands. A form that shows commands adds what it knows to the command
    // state (what is highlighted, what runs) and enables its controls as the
    // state decides. The host that gathers the state for the whole window
    // (the main view) is told when the form's part changes; a form without
    // one decides from its own part alone, as if connected and shown.
    void SetCommandUpdate(std::function<void()> update) { m_commandUpdate = std::move(update); }
    virtual void AddCommandState(CCommandState& state) const;
    virtual void UpdateCommands(const CCommandState& state);
    // The form's part of the command state changed.
    void CommandsChanged();

protected:
    virtual bool OnInitDialog();
    // cx, cy: the new client size in pixels.
    virtual void OnSize(int cx, int cy);

    void resizeEvent(QResizeEvent* pEvent) override;
    void keyPressEvent(QKeyEvent* pEvent) override;

private:
    bool m_bCreated = false;
    std::function<void()> m_commandUpdate;
};

}  // namespace kestrel
