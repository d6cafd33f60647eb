/*
 * Hands the command line to the shared test runner and returns its result.
 */
#include "tests/common/TestRun.h"

int main(int argc, char** argv) {
    return kestrel::test::RunAllTests(argc, argv);
}
