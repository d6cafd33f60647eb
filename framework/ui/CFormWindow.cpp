/*
 * Builds the controls in the constructor, yet runs the virtual OnInitDialog and OnSize only from
 * Create on, when the derived object is complete and has its parent.
 */
#include "framework/ui/CFormWindow.h"

#include <QKeyEvent>
#include <QResizeEvent>

#include "framework/ui/HandlerGuard.h"

namespace kestrel {

CFormWindow::CFormWindow(int nTemplateID) : QWidget(nullptr) {
    m_controls.Build(*this, GetDialogTemplate(nTemplateID));
    resize(GetTemplateSize());
}

bool CFormWindow::Create(QWidget* pParent) {
    if (m_bCreated) {
        return false;
    }
    setParent(pParent);
    hide();  // a child form shows only when its owner shows it
    resize(GetTemplateSize());
    // Set before OnInitDialog runs, so a Create called from inside it is refused.
    m_bCreated = true;
    // The handler's answer is dropped: Create returns true even when OnInitDialog returns false.
    RunHandler(HandlerKind::Other, [this] { OnInitDialog(); });
    return true;
}

bool CFormWindow::OnInitDialog() {
    return true;
}

void CFormWindow::OnSize(int, int) {}

void CFormWindow::resizeEvent(QResizeEvent* pEvent) {
    QWidget::resizeEvent(pEvent);
    if (m_bCreated) {
        const QSize size = pEvent->size();
        RunHandler(HandlerKind::Other, [&] { OnSize(size.width(), size.height()); });
    }
}

void CFormWindow::keyPressEvent(QKeyEvent* pEvent) {
    if (IsPlainEnter(*pEvent) && m_controls.PressDefaultButton()) {
        return;
    }
    QWidget::keyPressEvent(pEvent);
}

void CFormWindow::AddCommandState(CCommandState&) const {}

void CFormWindow::UpdateCommands(const CCommandState&) {}

void CFormWindow::CommandsChanged() {
    if (m_commandUpdate) {
        m_commandUpdate();
        return;
    }
    // With no host only these two flags are preset; the rest, bReadOnly included, stay false
    // unless AddCommandState sets them.
    CCommandState state;
    state.bConnected = true;
    state.bTableChosen = true;
    AddCommandState(state);
    UpdateCommands(state);
}

}  // namespace kestrel
