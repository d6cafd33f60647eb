// Kestrel's entry point: the locale, the application object, the connection
// prompt, start-up and the event loop.
//
// Two options for development (screenshots, trying a data source quickly) do
// what the user would do once the window is up:
//   --select-data-source NAME   chooses NAME in the data-source list
//   --select-table NAME         then chooses the table NAME

#include <cstdio>
#include <string>

#include <QStringList>

#include "app/CKestrelApp.h"
#include "app/CKestrelView.h"
#include "app/CMainFrame.h"
#include "framework/ui/CApplication.h"
#include "framework/ui/CComboBox.h"
#include "framework/ui/QtText.h"
#include "framework/ui/prompt/CQtConnectionPrompt.h"
#include "resources/ResourceIds.h"

using namespace kestrel;

namespace {

struct CDevelopmentOptions {
    QString dataSource;
    QString table;
};

// Takes the development options out of the arguments.
CDevelopmentOptions TakeDevelopmentOptions(QStringList& arguments) {
    CDevelopmentOptions options;
    for (qsizetype i = 1; i < arguments.size();) {
        const QString& argument = arguments[i];
        QString* pValue = nullptr;
        if (argument == QLatin1String("--select-data-source")) {
            pValue = &options.dataSource;
        } else if (argument == QLatin1String("--select-table")) {
            pValue = &options.table;
        }
        if (pValue == nullptr || i + 1 >= arguments.size()) {
            ++i;
            continue;
        }
        *pValue = arguments[i + 1];
        arguments.remove(i, 2);
    }
    return options;
}

// Chooses the entry as the user would; false when the list has no such entry.
bool Choose(CComboBox* pCombo, const QString& text) {
    const int index = pCombo->FindStringExact(-1, FromQ(text));
    if (index < 0) {
        return false;
    }
    pCombo->SetCurSel(index);
    emit pCombo->selChange();
    return true;
}

void ApplyDevelopmentOptions(CKestrelView& view, const CDevelopmentOptions& options) {
    if (options.dataSource.isEmpty()) {
        return;
    }
    if (!Choose(view.Item<CComboBox>(IDC_DATASOURCE), options.dataSource)) {
        std::fprintf(stderr, "kestrel: no data source \"%s\"\n", qPrintable(options.dataSource));
        return;
    }
    if (!options.table.isEmpty() && !Choose(view.Item<CComboBox>(IDC_TABLE), options.table)) {
        std::fprintf(stderr, "kestrel: no table \"%s\"\n", qPrintable(options.table));
    }
}

}  // namespace

int main(int argc, char** argv) {
    CApplication app(argc, argv);

    QStringList arguments = QCoreApplication::arguments();
    const CDevelopmentOptions options = TakeDevelopmentOptions(arguments);

    static CQtConnectionPrompt prompt;
    SetConnectionPrompt(&prompt);

    int status = 1;
    {
        CKestrelApp theApp;
        if (!theApp.InitInstance(arguments)) {
            SetConnectionPrompt(nullptr);
            return 1;
        }
        CMainFrame* pFrame = theApp.GetMainFrame();
        prompt.SetOwner(pFrame);
        if (CKestrelView* pView = theApp.GetView()) {
            QCoreApplication::processEvents();
            ApplyDevelopmentOptions(*pView, options);
        }
        app.exec();
        status = theApp.ExitInstance();
    }
    SetConnectionPrompt(nullptr);
    return status;
}
