#include "framework/ui/CFormWindow.h"

#include <QKeyEvent>
#include <QResizeEvent>

#include "framework/ui/HandlerGuard.h"

namespace kestrel {

CFormWindow::CFormWindow(int nTemplateID) : QWidget(nullptr) {
    m_controls.Build(*this, GetDialogTemplate(nTemplateID));
    resize(m_controls.GetTemplateSize());
}

bool CFormWindow::Create(QWidget* pParent) {
    if (m_bCreated) {
        return false;
    }
    setParent(pParent);
    hide();  // a child form shows only when its owner shows it
    resize(m_controls.GetTemplateSize());
    m_bCreated = true;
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
    const bool bEnter = pEvent->key() == Qt::Key_Return || pEvent->key() == Qt::Key_Enter;
    const auto modifiers = pEvent->modifiers() & ~Qt::KeypadModifier;
    if (bEnter && modifiers == Qt::NoModifier && m_controls.PressDefaultButton()) {
        return;
    }
    QWidget::keyPressEvent(pEvent);
}

}  // namespace kestrel
