/*
 * Test entry point that hands its arguments to the shared widget test runner.
 */
#include "support/widget_test_main.h"

int main(int argc, char** argv)
{
    return TestSupport::RunWidgetTests(argc, argv);
}
