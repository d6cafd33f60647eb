// main() of the user-interface test binaries: Kestrel's application object on
// the offscreen platform, settings in a private folder, then the usual rig.

#include <gtest/gtest.h>

#include <cstdlib>

#include "framework/ui/CAppSettings.h"
#include "framework/ui/CApplication.h"
#include "tests/common/FaultInjection.h"
#include "tests/common/TestRun.h"
#include "tests/common/TestSupport.h"

namespace {

// Every test starts from no settings: what one test's window remembered
// (geometry, the last data source, the tab) never reaches another.
class CFreshSettings : public ::testing::EmptyTestEventListener {
    void OnTestStart(const ::testing::TestInfo&) override {
        kestrel::CAppSettings::Open()->clear();
    }
};

}  // namespace

int main(int argc, char** argv) {
    // Also when run by hand or listed at build time without a display.
    ::setenv("QT_QPA_PLATFORM", "offscreen", 0);
    // Settings written by the tests never reach the user's own.
    const kestrel::test::CTempFolder config("kestrel-ui-config");
    ::setenv("XDG_CONFIG_HOME", config.Path().c_str(), 1);
    // ... nor do the files written to the user's data folder (the SQL page's history).
    const kestrel::test::CTempFolder data("kestrel-ui-data");
    ::setenv("XDG_DATA_HOME", data.Path().c_str(), 1);
    kestrel::CApplication app(argc, argv);
    // Driver work runs on workers: none of Kestrel's statements on this thread.
    kestrel::test::ForbidDriverCallsOnThisThread();
    ::testing::UnitTest::GetInstance()->listeners().Append(new CFreshSettings);
    // The application object sets the locale from the environment; the rig sets its own.
    return kestrel::test::RunAllTests(argc, argv);
}
