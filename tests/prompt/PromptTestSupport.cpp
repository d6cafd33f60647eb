/*
 * Closes dialogs for the prompt tests and turns an unexpected dialog or an unused answer into a
 * test failure.
 */
#include "tests/prompt/PromptTestSupport.h"

#include <gtest/gtest.h>

namespace kestrel::test {

int Accept(QDialog& dialog) {
    dialog.setResult(QDialog::Rejected);  // a refused OK leaves it so
    dialog.accept();
    return dialog.result();
}

int Reject(QDialog& dialog) {
    dialog.reject();
    return dialog.result();
}

int WrongDialog(QDialog& dialog) {
    ADD_FAILURE() << "unexpected dialog \"" << dialog.windowTitle().toStdString() << "\"";
    // Cancelling ends the modal loop, so the test fails instead of hanging.
    return Reject(dialog);
}

void ExpectAllAnswered(const CModalScript& script) {
    EXPECT_EQ(script.Unexpected(), 0u) << "a dialog found no answer and was cancelled";
    EXPECT_EQ(script.Pending(), 0u) << "an answer found no dialog";
}

}  // namespace kestrel::test
