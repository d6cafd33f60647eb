#include "tests/prompt/PromptTestSupport.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QFileDialog>
#include <clocale>
#include <memory>

#include "framework/ui/prompt/CLoginDlg.h"
#include "framework/ui/prompt/CNewDataSourceDlg.h"
#include "framework/ui/prompt/CSelectDataSourceDlg.h"

namespace kestrel::test {

namespace {

class CQtEnvironment : public ::testing::Environment {
public:
    void SetUp() override {
        static int argc = 1;
        static char name[] = "tests_prompt";
        static char* argv[] = {name, nullptr};
        m_pApp = std::make_unique<QApplication>(argc, argv);
        // Qt takes the locale from the environment; the texts stay UTF-8.
        std::setlocale(LC_ALL, "C.UTF-8");
    }
    void TearDown() override { m_pApp.reset(); }

private:
    std::unique_ptr<QApplication> m_pApp;
};

[[maybe_unused]] ::testing::Environment* const g_pQtEnvironment =
    ::testing::AddGlobalTestEnvironment(new CQtEnvironment);

template <typename Dialog>
bool Answer(QDialog& dialog, const std::function<int(Dialog&)>& answer, int& result) {
    auto* typed = qobject_cast<Dialog*>(&dialog);
    if (typed == nullptr) {
        return false;
    }
    if (!answer) {
        ADD_FAILURE() << "unexpected dialog \"" << dialog.windowTitle().toStdString() << "\"";
        result = Reject(dialog);
    } else {
        result = answer(*typed);
    }
    return true;
}

}  // namespace

ModalRunner ScriptedRunner(DialogScript& script) {
    return [&script](QDialog& dialog) {
        int result = QDialog::Rejected;
        if (Answer(dialog, script.select, result) || Answer(dialog, script.newSource, result) ||
            Answer(dialog, script.login, result) || Answer(dialog, script.file, result)) {
            return result;
        }
        ADD_FAILURE() << "unknown dialog \"" << dialog.windowTitle().toStdString() << "\"";
        return Reject(dialog);
    };
}

int Accept(QDialog& dialog) {
    dialog.setResult(QDialog::Rejected);  // a refused OK leaves it so
    dialog.accept();
    return dialog.result();
}

int Reject(QDialog& dialog) {
    dialog.reject();
    return dialog.result();
}

}  // namespace kestrel::test
