#pragma once
// How the prompt's dialogs are run. The default is QDialog::exec(); a test
// installs a function that fills the dialog through its public setters (or
// finds its child widgets by objectName), calls accept() or reject() and
// returns result(), so no nested event loop runs.

#include <QDialog>
#include <functional>

namespace kestrel {

using ModalRunner = std::function<int(QDialog&)>;

// Runs the dialog with the runner, or with exec() when the runner is empty.
int RunPromptModal(const ModalRunner& runner, QDialog& dialog);

}  // namespace kestrel
