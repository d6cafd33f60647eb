// Kestrel's command line as a user meets it: the program itself, started
// without a display, answers --help, --version and wrong options on the
// terminal and ends, with no window.

#include <gtest/gtest.h>

#include <QProcess>
#include <QProcessEnvironment>
#include <QStringList>

#include "framework/ui/QtText.h"

using namespace kestrel;

namespace {

struct CRun {
    int nExitCode = -1;
    QString out;
    QString err;
};

CRun RunKestrel(const QStringList& arguments) {
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    // A platform that needs a display, and none: a window could not even start.
    environment.remove(QStringLiteral("DISPLAY"));
    environment.remove(QStringLiteral("WAYLAND_DISPLAY"));
    environment.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("xcb"));
    QProcess process;
    process.setProcessEnvironment(environment);
    process.start(QStringLiteral(KESTREL_PROGRAM), arguments);
    CRun run;
    if (!process.waitForFinished(30000)) {
        process.kill();
        process.waitForFinished();
        ADD_FAILURE() << "kestrel did not end";
        return run;
    }
    EXPECT_EQ(process.exitStatus(), QProcess::NormalExit);
    run.nExitCode = process.exitCode();
    run.out = QString::fromLocal8Bit(process.readAllStandardOutput());
    run.err = QString::fromLocal8Bit(process.readAllStandardError());
    return run;
}

}  // namespace

TEST(CommandLine, HelpVersionAndWrongOptionsAnswerOnTheTerminalWithoutAWindow) {
    const QString version = QStringLiteral("Kestrel " KESTREL_PROJECT_VERSION "\n");
    struct Case {
        QStringList arguments;
        int nExitCode;
        QStringList out;  // texts standard output holds (nothing else for an error)
        QStringList err;  // texts standard error holds (nothing else for success)
    };
    const QStringList helpTexts = {"Usage: kestrel [options] [file]",
                                   "--help",
                                   "--version",
                                   "-d, --data-source",
                                   "--select-data-source",
                                   "--table",
                                   "--select-table"};
    const std::vector<Case> cases = {
        {{"--help"}, 0, helpTexts, {}},
        {{"-h"}, 0, helpTexts, {}},
        {{"--version"}, 0, {version}, {}},
        {{"-v", "--data-source", "x"}, 0, {version}, {}},
        {{"--no-such-option"}, 2, {}, {"Unknown option 'no-such-option'", "kestrel --help"}},
        {{"--data-source"}, 2, {}, {"Missing value after '--data-source'"}},
        {{"--table", "orders"}, 2, {}, {"--data-source"}},
        {{"one.txt", "two.txt"}, 2, {}, {"Only one file"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(FromQ(c.arguments.join(' ')));
        const CRun run = RunKestrel(c.arguments);
        EXPECT_EQ(run.nExitCode, c.nExitCode);
        for (const QString& text : c.out) {
            EXPECT_TRUE(run.out.contains(text)) << FromQ(text) << " not in:\n" << FromQ(run.out);
        }
        for (const QString& text : c.err) {
            EXPECT_TRUE(run.err.contains(text)) << FromQ(text) << " not in:\n" << FromQ(run.err);
        }
        if (c.nExitCode == 0) {
            EXPECT_TRUE(run.err.isEmpty()) << FromQ(run.err);
        } else {
            EXPECT_TRUE(run.out.isEmpty()) << FromQ(run.out);
        }
    }
    // The version alone, as scripts read it.
    EXPECT_EQ(RunKestrel({"--version"}).out, version);
}
