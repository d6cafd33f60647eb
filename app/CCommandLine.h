#pragma once
// Kestrel's command line: --help, --version, the data source and table to
// choose once the window is up, and the file that becomes the (empty)
// document. Read before anything needs a display, so --help, --version and a
// wrong option answer on the terminal without opening a window.

#include <QString>
#include <QStringList>

namespace kestrel {

// What the command line asks for (a record, made by Parse).
struct CCommandLine {
    enum class Action {
        Run,      // start the window
        Help,     // print HelpText() and end
        Version,  // print VersionText() and end
        Error,    // print m_strError and end with kUsageError
    };
    // The exit code of a command line Kestrel does not understand.
    static constexpr int kUsageError = 2;

    // arguments: the program first, as QCoreApplication::arguments() or argv gives them.
    static CCommandLine Parse(const QStringList& arguments);

    // "Usage: kestrel [options] [file]" and the options, for the program's name.
    static QString HelpText(const QString& program);
    // "Kestrel 1.0".
    static QString VersionText();

    Action m_action = Action::Run;
    QString m_strError;        // what is wrong, when m_action is Error
    QString m_strDataSource;   // the data source to choose; empty: none named
    QString m_strTable;        // then the table to choose; empty: none named
    QString m_strFileName;     // the file that becomes the document; empty: a new one
    bool m_bReadOnly = false;  // the data source opened read-only
};

}  // namespace kestrel
