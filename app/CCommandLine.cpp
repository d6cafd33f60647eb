/*
 * Turns the argument list into a CCommandLine record and makes the help and version texts;
 * printing and ending are left to the caller. Parse and HelpText each set up a fresh parser
 * through Describe, so the options accepted and the options explained cannot drift apart. Parse
 * goes through its checks in order and returns at the first that settles the outcome, so the data
 * source, table, file and read-only fields are filled only when m_action stays Run.
 */
#include "app/CCommandLine.h"

#include <QCommandLineOption>
#include <QCommandLineParser>
#include <QFileInfo>

#include "resources/Version.h"

namespace kestrel {

namespace {

// Qt's own options (QApplication takes them out of the arguments): accepted
// here too, so that they are not called unknown, and not listed.
struct CQtOption {
    const char* name;
    // Must match what Qt does with the option: marked false, "-platform xcb" would leave "xcb"
    // behind as the file to open.
    bool bValue;
};
constexpr CQtOption kQtOptions[] = {
    {"platform", true},
    {"platformpluginpath", true},
    {"platformtheme", true},
    {"plugin", true},
    {"qwindowgeometry", true},
    {"qwindowicon", true},
    {"qwindowtitle", true},
    {"display", true},
    {"geometry", true},
    {"style", true},
    {"stylesheet", true},
    {"session", true},
    {"name", true},
    {"title", true},
    {"reverse", false},
    {"widgetcount", false},
    {"nograb", false},
    {"dograb", false},
    {"sync", false},
};

// Describe registers these objects and Parse asks the parser about the same ones, so names are
// spelled once. Each name of an option counts alike: "--select-table X" sets table.
struct COptions {
    QCommandLineOption help{{QStringLiteral("h"), QStringLiteral("help")},
                            QStringLiteral("Show this help and end.")};
    QCommandLineOption version{{QStringLiteral("v"), QStringLiteral("version")},
                               QStringLiteral("Show Kestrel's version and end.")};
    // The long second names are the development options of old, kept working.
    QCommandLineOption dataSource{
        {QStringLiteral("d"), QStringLiteral("data-source"), QStringLiteral("select-data-source")},
        QStringLiteral("Once the window is up, choose the ODBC data source <name> (as listed "
                       "under Select ODBC data source); it asks for a login as usual."),
        QStringLiteral("name")};
    QCommandLineOption table{
        {QStringLiteral("t"), QStringLiteral("table"), QStringLiteral("select-table")},
        QStringLiteral("Then choose the table <name> of that data source."),
        QStringLiteral("name")};
    QCommandLineOption readOnly{
        QStringLiteral("read-only"),
        QStringLiteral("Open the data source read-only: nothing in it can be changed.")};
};

// As single-dash words are read as long options, "-dNAME" is an unknown option called dNAME; the
// value has to be an argument of its own.
void Describe(QCommandLineParser& parser, const COptions& options) {
    parser.setApplicationDescription(
        QStringLiteral("Kestrel looks at and changes the structure and the contents of databases\n"
                       "through ODBC. Without a data source named, it chooses the data source and\n"
                       "table of the last time its window closed, when they are still there."));
    // "-platform xcb" as QApplication reads it; "-d NAME" is the same as "--data-source NAME".
    parser.setSingleDashWordOptionMode(QCommandLineParser::ParseAsLongOptions);
    // The help text lists the options in the order they are added here.
    parser.addOption(options.help);
    parser.addOption(options.version);
    parser.addOption(options.dataSource);
    parser.addOption(options.table);
    parser.addOption(options.readOnly);
    for (const CQtOption& qt : kQtOptions) {
        QCommandLineOption option(QString::fromLatin1(qt.name));
        // A value name is what makes the parser take the next argument as the option's value.
        if (qt.bValue) {
            option.setValueName(QStringLiteral("value"));
        }
        option.setFlags(QCommandLineOption::HiddenFromHelp);
        parser.addOption(option);
    }
    // This only feeds the help text; the parser accepts more files than one, so Parse counts them
    // itself.
    parser.addPositionalArgument(
        QStringLiteral("file"),
        QStringLiteral("An SQL script that becomes Kestrel's document: it is read into the SQL "
                       "page's editor."),
        QStringLiteral("[file]"));
}

}  // namespace

CCommandLine CCommandLine::Parse(const QStringList& arguments) {
    CCommandLine line;
    QCommandLineParser parser;
    const COptions options;
    Describe(parser, options);
    // parse() reports failure, where process() would print a message and end the program itself.
    // An unknown option wins over help: "--help --bogus" is an Error.
    if (!parser.parse(arguments)) {
        line.m_action = Action::Error;
        line.m_strError = parser.errorText();
        return line;
    }
    // Asked before the checks below, so "-h a.sql b.sql" still gives the help.
    if (parser.isSet(options.help)) {
        line.m_action = Action::Help;
        return line;
    }
    if (parser.isSet(options.version)) {
        line.m_action = Action::Version;
        return line;
    }
    const QStringList files = parser.positionalArguments();
    if (files.size() > 1) {
        line.m_action = Action::Error;
        line.m_strError = QStringLiteral("Only one file can be the document.");
        return line;
    }
    if (parser.isSet(options.table) && !parser.isSet(options.dataSource)) {
        line.m_action = Action::Error;
        line.m_strError =
            QStringLiteral("A table is chosen from a data source: name one with --data-source.");
        return line;
    }
    // An option not given yields an empty string, which the record reads as none named; of a
    // repeated option the last value counts.
    line.m_strDataSource = parser.value(options.dataSource);
    line.m_strTable = parser.value(options.table);
    // Valid without a data source named: it then applies to the remembered one.
    line.m_bReadOnly = parser.isSet(options.readOnly);
    if (!files.isEmpty()) {
        line.m_strFileName = files.constFirst();
    }
    return line;
}

QString CCommandLine::HelpText(const QString& program) {
    QCommandLineParser parser;
    const COptions options;
    Describe(parser, options);
    QString text = parser.helpText();
    // The parser names the program only when an application object exists.
    const QString name = QFileInfo(program).fileName();
    // With an application object the placeholder is already filled in and nothing is replaced.
    // Otherwise "/usr/bin/kestrel" becomes "kestrel".
    text.replace(QStringLiteral("<executable_name>"),
                 name.isEmpty() ? QStringLiteral("kestrel") : name);
    return text;
}

QString CCommandLine::VersionText() {
    return QStringLiteral("Kestrel ") + QString::fromLatin1(kVersion) + QLatin1Char('\n');
}

}  // namespace kestrel
