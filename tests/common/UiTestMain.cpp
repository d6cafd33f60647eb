// main() of the user-interface test binaries: Kestrel's application object on
// the offscreen platform, settings in a private folder, then the usual rig.

#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <string>

#include "framework/ui/CApplication.h"
#include "tests/common/TestRun.h"

int main(int argc, char** argv) {
    // Also when run by hand or listed at build time without a display.
    ::setenv("QT_QPA_PLATFORM", "offscreen", 0);
    // Settings written by the tests never reach the user's own.
    std::string config =
        (std::filesystem::temp_directory_path() / "kestrel-ui-config-XXXXXX").string();
    const bool bPrivate = ::mkdtemp(config.data()) != nullptr;
    if (bPrivate) {
        ::setenv("XDG_CONFIG_HOME", config.c_str(), 1);
    }
    int status = 0;
    {
        kestrel::CApplication app(argc, argv);
        // The application object sets the locale from the environment; the rig sets its own.
        status = kestrel::test::RunAllTests(argc, argv);
    }
    if (bPrivate) {
        std::error_code ignored;
        std::filesystem::remove_all(config, ignored);
    }
    return status;
}
