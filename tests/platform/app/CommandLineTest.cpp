/*
 * Feeds argument lists to the command line parser and checks its return code and the options it
 * fills in. Parse builds an argv from strings and hides the printed output. One test walks a table
 * of accepted and refused arguments; the other reads back given values and defaults.
 */
#include "platform/app/Application.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// Runs the parser on `args` (without the program name); stdout and stderr are swallowed.
int Parse(std::vector<std::string> args, platform::AppOptions& out)
{
    // The parser expects the program name in argv[0], so it goes in before pointers are taken; a
    // later insert could move the strings and leave argv dangling.
    args.insert(args.begin(), "flushpoint");
    std::vector<char*> argv;
    for (std::string& a : args)
        argv.push_back(a.data());
    testing::internal::CaptureStdout();
    testing::internal::CaptureStderr();
    int rc = platform::ParseCommandLine(static_cast<int>(argv.size()), argv.data(), out, {});
    // Fetching the text also ends the capture. GoogleTest allows one capture per stream at a time,
    // so the next Parse call depends on both being closed here.
    testing::internal::GetCapturedStdout();
    testing::internal::GetCapturedStderr();
    return rc;
}

TEST(CommandLine, ExitCodesForHelpAndBadArguments)
{
    struct Case {
        const char* name;
        std::vector<std::string> args;
        // -1 means carry on and start, 0 means the request was answered and the program can end,
        // and 2 means a bad argument.
        int rc;
    };
    const Case cases[] = {
        {"nothing: go on", {}, -1},
        {"--help", {"--help"}, 0},
        {"--version", {"--version"}, 0},
        {"unknown flag", {"--fly"}, 2},
        {"frames not a number", {"--frames", "ten"}, 2},
        {"negative frames", {"--frames", "-3"}, 2},
        {"log level outside the list", {"--log-level", "loud"}, 2},
        {"window without x", {"--window", "540"}, 2},
        {"window too small", {"--window", "32x960"}, 2},
        {"window too large", {"--window", "540x9000"}, 2},
        {"window with junk", {"--window", "axb"}, 2},
        {"option missing its value", {"--screenshot"}, 2},
        {"a screenshot cannot be headless", {"--headless", "--screenshot", "a.png"}, 2},
        {"a time scale of nan", {"--time-scale", "nan"}, 2},
        {"a time scale of -nan", {"--time-scale", "-nan"}, 2},
        {"a time scale of infinity", {"--time-scale", "inf"}, 2},
        {"a time scale in range", {"--time-scale", "2.5"}, -1},
        {"seconds of nan", {"--seconds", "NaN"}, 2},
        {"seconds in range", {"--seconds", "12"}, -1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Fresh options for each case keep values set by one argument list from reaching the next.
        platform::AppOptions options;
        EXPECT_EQ(Parse(c.args, options), c.rc);
    }
}

TEST(CommandLine, ReadsTheWindowSizeAndScreenshotDefaults)
{
    platform::AppOptions options;
    // The size is written with a capital X here, so both cases of the separator are accepted.
    ASSERT_EQ(Parse({"--window", "720X1280", "--screenshot", "shot.png", "--data-dir", "/tmp/fp"}, options),
              -1);
    EXPECT_EQ(options.windowWidth, 720);
    EXPECT_EQ(options.windowHeight, 1280);
    EXPECT_EQ(options.screenshot, "shot.png");
    EXPECT_EQ(options.frames, 30); // a screenshot without --frames renders 30
    EXPECT_EQ(options.dataDir, "/tmp/fp");

    platform::AppOptions given;
    // An explicit frame count wins over the 30 that a screenshot alone would set.
    ASSERT_EQ(Parse({"--screenshot", "shot.png", "--frames", "5"}, given), -1);
    EXPECT_EQ(given.frames, 5);

    platform::AppOptions plain;
    ASSERT_EQ(Parse({"--headless", "--seed", "7"}, plain), -1);
    EXPECT_TRUE(plain.headless);
    EXPECT_EQ(plain.windowWidth, 540); // portrait by default
    EXPECT_EQ(plain.windowHeight, 960);
    // -1 is the frame count when neither --frames nor --screenshot is given.
    EXPECT_EQ(plain.frames, -1);
    EXPECT_TRUE(plain.seedGiven);
    EXPECT_FALSE(plain.dataDir.empty());
}

} // namespace
