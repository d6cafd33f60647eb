#pragma once
// The body of every test binary's main(): locale, private driver configuration,
// GoogleTest. The UI rig calls it after creating the application object.

namespace kestrel::test {

int RunAllTests(int argc, char** argv);

}  // namespace kestrel::test
