// Kestrel's entry point: the command line (answered before anything needs a
// display), the locale, the application object, the connection prompt,
// start-up and the event loop.

#include <cstdio>

#include <QStringList>

#include "app/CCommandLine.h"
#include "app/CKestrelApp.h"
#include "framework/ui/CApplication.h"
#include "framework/ui/prompt/CQtConnectionPrompt.h"

using namespace kestrel;

int main(int argc, char** argv) {
    QStringList arguments;
    for (int i = 0; i < argc; ++i) {
        arguments.append(QString::fromLocal8Bit(argv[i]));
    }
    const CCommandLine line = CCommandLine::Parse(arguments);
    switch (line.m_action) {
        case CCommandLine::Action::Help:
            std::fputs(qPrintable(CCommandLine::HelpText(arguments.value(0))), stdout);
            return 0;
        case CCommandLine::Action::Version:
            std::fputs(qPrintable(CCommandLine::VersionText()), stdout);
            return 0;
        case CCommandLine::Action::Error:
            std::fprintf(stderr, "kestrel: %s\nTry 'kestrel --help' for more information.\n",
                         qPrintable(line.m_strError));
            return CCommandLine::kUsageError;
        case CCommandLine::Action::Run:
            break;
    }

    CApplication app(argc, argv);

    static CQtConnectionPrompt prompt;
    SetConnectionPrompt(&prompt);

    int status = 1;
    {
        // Start-up may choose a data source that asks for a login: the prompt
        // belongs to the main window as soon as that exists.
        CKestrelApp theApp;
        if (!theApp.InitInstance(QCoreApplication::arguments())) {
            SetConnectionPrompt(nullptr);
            return 1;
        }
        app.exec();
        status = theApp.ExitInstance();
    }
    SetConnectionPrompt(nullptr);
    return status;
}
