#pragma once
// Kestrel's application object: takes the user's locale (C.UTF-8 where the
// locale is plain C: drivers convert text by it), installs the message service
// as the process's message sink and the waiter of driver work, and reports every exception that
// leaves an event handler (the backstop behind the handler guard).

#include <QApplication>
#include <memory>

namespace kestrel {

class CQtDriverWait;

class CApplication : public QApplication {
    Q_OBJECT

public:
    CApplication(int& argc, char** argv);
    ~CApplication() override;

    bool notify(QObject* pReceiver, QEvent* pEvent) override;

    // C.UTF-8 for text where the locale is plain C, in the process and in the
    // environment: a driver that takes the environment's locale again while
    // it connects (psqlODBC does) finds the same.
    static void TakeTextLocale();

private:
    std::unique_ptr<CQtDriverWait> m_pDriverWait;
};

}  // namespace kestrel
