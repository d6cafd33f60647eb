#pragma once
// The connection prompt of the Qt user interface: the "Select Data Source"
// dialog when a connect string names no data source, and the login dialog
// when the driver refuses the login. The application installs one with
// SetConnectionPrompt at start-up.

#include <QPointer>
#include <QWidget>

#include "framework/odbc/ConnectionPrompt.h"
#include "framework/ui/prompt/ModalRunner.h"

namespace kestrel {

class CQtConnectionPrompt : public IConnectionPrompt {
public:
    CQtConnectionPrompt() = default;

    // The window the dialogs belong to; without one, the active window.
    void SetOwner(QWidget* owner) { m_pOwner = owner; }

    // How the dialogs are run (see ModalRunner.h); empty: exec().
    void SetModalRunner(ModalRunner runner) { m_runModal = std::move(runner); }

    std::optional<std::string> SelectDataSource(const std::string& connect) override;
    std::optional<LoginAnswer> AskLogin(const std::string& target, const std::string& user,
                                        const std::string& driverMessage) override;

private:
    QWidget* Parent() const;

    QPointer<QWidget> m_pOwner;
    ModalRunner m_runModal;
};

}  // namespace kestrel
