/*
 * Runs the GoogleTest suite with platform asserts reported as test failures at the assert's file
 * and line.
 */
#include "platform/core/Assert.h"

#include <gtest/gtest.h>

namespace {
void FailTestOnAssert(const char* condition, const char* message, const char* file, int line)
{
    // Records a non-fatal failure, so the handler returns to its caller.
    ADD_FAILURE_AT(file, line) << "assert failed: " << message << " (" << condition << ")";
}
} // namespace

int main(int argc, char** argv)
{
    ::testing::InitGoogleTest(&argc, argv);
    platform::SetAssertHandler(&FailTestOnAssert);
    return RUN_ALL_TESTS();
}
