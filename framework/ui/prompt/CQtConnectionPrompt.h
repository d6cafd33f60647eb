#pragma once
// The connection prompt of the Qt user interface: the "Select Data Source"
// dialog when a connect string names no data source, and the login dialog
// when the driver refuses the login. The application installs one with
// SetConnectionPrompt at start-up. The dialogs run through RunModal and belong
// to the main window (else the active window).

#include "framework/odbc/ConnectionPrompt.h"

class QWidget;

namespace kestrel {

class CQtConnectionPrompt : public IConnectionPrompt {
public:
    CQtConnectionPrompt() = default;

    // Does nothing: the dialogs belong to the main window that SetMainWindow
    // registers. Kept for callers that still name it here too.
    void SetOwner(QWidget*) {}

    std::optional<std::string> SelectDataSource(const std::string& connect) override;
    std::optional<LoginAnswer> AskLogin(const std::string& target, const std::string& user,
                                        const std::string& driverMessage) override;

private:
    std::optional<std::string> SelectOnGuiThread(const std::string& connect);
};

}  // namespace kestrel
