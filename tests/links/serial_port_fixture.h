#pragma once

// The fixture of the SerialPort tests: the process-wide port table on a temporary store and
// temporary scan folders, and the user-interface hooks captured.

#include "support/link_hook_capture.h"
#include "support/port_table_scope.h"

#include <gtest/gtest.h>

class SerialPort : public ::testing::Test
{
protected:
    TestSupport::PortTableScope ports;
    TestSupport::LinkHookCapture hooks;
};
