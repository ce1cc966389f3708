#pragma once

// The built Velkor as a test runs it (see support/program_process.h).

#include "support/program_process.h"

namespace ShellTest {

class VelkorProcess : public TestSupport::ProgramProcess
{
public:
    explicit VelkorProcess(const QString& root)
        : ProgramProcess(root, QStringLiteral(VELKOR_EXE), QStringLiteral("Velkor"))
    {
    }
};

} // namespace ShellTest
