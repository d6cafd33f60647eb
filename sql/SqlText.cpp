/*
 * Formats durations, statements and failures as short texts, with numbers in the C locale whatever
 * the user's own is.
 */
#include "sql/SqlText.h"

#include <QLocale>
#include <QString>

#include "framework/odbc/CException.h"
#include "framework/ui/QtText.h"

namespace kestrel {

std::string Took(std::chrono::microseconds duration) {
    const double ms = static_cast<double>(duration.count()) / 1000.0;
    // The unit and decimals are chosen before rounding: 420 µs gives "0.42 ms", but 999600 µs
    // gives "1000 ms", not seconds.
    if (ms < 1000.0) {
        return QLocale::c()
                   .toString(ms, 'f',
                             ms < 1.0    ? 2
                             : ms < 10.0 ? 1
                                         : 0)
                   .toStdString() +
               " ms";
    }
    return QLocale::c().toString(ms / 1000.0, 'f', 2).toStdString() + " s";
}

std::string OneLine(const std::string& text) {
    const QString line = ToQ(text).simplified();
    // The length is measured after blanks are joined; the ellipsis comes on top of the 200.
    return FromQ(line.size() > 200 ? line.left(200) + QStringLiteral("…") : line);
}

std::string FailureText(const std::exception_ptr& error) {
    try {
        // The pointer must hold an exception: rethrowing a null one is undefined.
        std::rethrow_exception(error);
    } catch (const CException& e) {
        return e.GetMessageText();
    } catch (const std::exception& e) {
        return e.what();
    } catch (...) {
        return "The statement failed.";
    }
}

}  // namespace kestrel
