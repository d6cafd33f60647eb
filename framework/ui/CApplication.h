#pragma once
// Kestrel's application object: installs the message service as the process's
// message sink and reports every exception that leaves an event handler (the
// backstop behind the handler guard).

#include <QApplication>

namespace kestrel {

class CApplication : public QApplication {
    Q_OBJECT

public:
    CApplication(int& argc, char** argv);
    ~CApplication() override;

    bool notify(QObject* pReceiver, QEvent* pEvent) override;
};

}  // namespace kestrel
