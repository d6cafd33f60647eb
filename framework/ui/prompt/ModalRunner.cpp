/*
 * Runs a dialog through a replaceable runner, returning its result unchanged.
 */
#include "framework/ui/prompt/ModalRunner.h"

namespace kestrel {

int RunPromptModal(const ModalRunner& runner, QDialog& dialog) {
    return runner ? runner(dialog) : dialog.exec();
}

}  // namespace kestrel
