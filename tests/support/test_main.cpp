#include <QCoreApplication>
#include <gtest/gtest.h>

// One event loop for the whole test executable; tests pump it with TestSupport::pumpUntil.
int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
