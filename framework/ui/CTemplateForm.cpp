/*
 * Recognises Enter by masking out the keypad flag, which the keypad's own Enter carries, before
 * requiring no modifiers.
 */
#include "framework/ui/CTemplateForm.h"

#include <QKeyEvent>

namespace kestrel {

bool CTemplateForm::IsPlainEnter(const QKeyEvent& event) {
    const bool bEnter = event.key() == Qt::Key_Return || event.key() == Qt::Key_Enter;
    return bEnter && (event.modifiers() & ~Qt::KeypadModifier) == Qt::NoModifier;
}

}  // namespace kestrel
