/*
 * Exercises an event log that buffers analytics events and writes them as numbered JSON lines to
 * analytics.jsonl. The usual test builds a sink on the fixture's private directory, reports
 * events, then reads the file back once a flush, a full buffer or the sink's destructor has
 * written it. Several tests open a second sink on the same path, because opening is when the old
 * end of the file is inspected and the next number chosen. Directory, clock and log belong to the
 * fixture, so they carry over from one sink to the next.
 */
#include "platform/sdk/LocalAnalyticsSdk.h"

#include "support/EngineFixture.h"

#include <nlohmann/json.hpp>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

using namespace platform;
namespace fs = std::filesystem;

namespace {

constexpr int64_t kMay1st = 1714555800250; // 2024-05-01T09:30:00.250Z

/// A fresh engine (for the log) and a fresh directory under /tmp per test; the clock starts on May 1st and
/// moves one second per read.
class LocalAnalyticsTest : public testsupport::EngineFixture {
protected:
    LocalAnalyticsTest()
    {
        // mkdtemp overwrites the six X's in this string's own buffer, so it must be mutable;
        // afterwards it holds the real name. On failure dir stays empty and the expectation
        // reports it.
        std::string pattern = (fs::temp_directory_path() / "fp-analytics-XXXXXX").string();
        dir = mkdtemp(pattern.data()) ? pattern : std::string();
        EXPECT_FALSE(dir.empty());
    }
    ~LocalAnalyticsTest() override
    {
        // The error_code overload reports failure instead of throwing; an exception leaving a
        // destructor would end the process.
        std::error_code ec;
        fs::remove_all(dir, ec);
    }
    LocalAnalyticsDef Def(int maxBuffered = 64)
    {
        LocalAnalyticsDef def;
        def.dataDir = dir;
        def.maxBufferedEvents = maxBuffered;
        // The first read gives exactly kMay1st, the second one second more. Sinks made from one
        // fixture share the count, so time goes on across a simulated relaunch. The lambda holds
        // the fixture's pointer, so a sink must not outlive it.
        def.clock = [this] { return kMay1st + 1000 * clockReads++; };
        return def;
    }
    std::string FilePath() const { return dir + "/analytics.jsonl"; }
    // A file that does not exist reads as an empty string, just like an empty file.
    std::string FileText() const
    {
        std::ifstream in(FilePath(), std::ios::binary);
        std::stringstream ss;
        ss << in.rdbuf();
        return ss.str();
    }
    /// The file's lines; the text must end in a line break (whole JSON lines only).
    std::vector<nlohmann::json> Lines() const
    {
        std::string text = FileText();
        // std::getline returns an unterminated last line just like a whole one, so the loop below
        // could not tell a cut-off write from a finished one.
        EXPECT_TRUE(text.empty() || text.back() == '\n') << "the file ends in a partial line";
        std::vector<nlohmann::json> out;
        std::istringstream in(text);
        for (std::string line; std::getline(in, line);)
            out.push_back(nlohmann::json::parse(line)); // throws (and fails the test) on a bad line
        return out;
    }
    void AppendRaw(const std::string& bytes) const
    {
        // The temporary stream closes at the end of the statement, so the bytes are in the file
        // before the caller opens a sink. Zero bytes are written too.
        std::ofstream(FilePath(), std::ios::binary | std::ios::app) << bytes;
    }
    int Warnings() const { return engine.logger.CountAtLeast(LogLevel::Warning); }

    std::string dir;
    int64_t clockReads = 0;
};

/// xxxxxxxx-xxxx-4xxx-[89ab]xxx-xxxxxxxxxxxx in lower-case hex: a random (version 4) UUID.
bool IsUuidV4(const std::string& s)
{
    if (s.size() != 36)
        return false;
    for (size_t i = 0; i < s.size(); ++i) {
        const bool dash = i == 8 || i == 13 || i == 18 || i == 23;
        const bool hex = (s[i] >= '0' && s[i] <= '9') || (s[i] >= 'a' && s[i] <= 'f');
        if (dash ? s[i] != '-' : !hex)
            return false;
    }
    // Character 14 is the version digit. Character 19 has binary 10 as its top two bits, which
    // leaves 8, 9, a or b.
    return s[14] == '4' && std::string_view("89ab").find(s[19]) != std::string_view::npos;
}

AnalyticsParams LevelParams(int32_t number)
{
    AnalyticsParams p;
    p.Add("level_number", number).Add("level_name", "3").Add("level_type", "normal");
    return p;
}

TEST(LocalAnalyticsTime, FormatsUtcWithMilliseconds)
{
    struct Case {
        int64_t unixMs;
        const char* expected;
    };
    // For -1 ms, a truncating division by 1000 would give second 0 and remainder -1; rounding down
    // gives second -1 and 999 ms, the last millisecond of the day before. 2000 is divisible by
    // 400, so it has a February 29th.
    const Case cases[] = {
        {0, "1970-01-01T00:00:00.000Z"},
        {kMay1st, "2024-05-01T09:30:00.250Z"},
        {951868799999, "2000-02-29T23:59:59.999Z"}, // leap day, last millisecond
        {-1, "1969-12-31T23:59:59.999Z"},           // before the epoch rounds down, not towards zero
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.unixMs);
        EXPECT_EQ(FormatUtcIso8601(c.unixMs), c.expected);
    }
}

TEST_F(LocalAnalyticsTest, WritesOneTypedJsonLinePerEventWithParamsInTheOrderAdded)
{
    LocalAnalyticsDef def = Def();
    def.sessionId = "5f1c0c4e-8a43-4c61-9a0e-3b5b1d2b7e10";
    LocalAnalyticsSdk& sdk = InstallAnalyticsSdk(engine, def);
    AnalyticsParams p;
    // Deliberately not in alphabetical order: a sorted JSON object would give itself away.
    p.Add("zeta", 3).Add("alpha", "Some \"text\"").Add("price", 0.99f).Add("whole", 2.0f).AddMissing("gone");
    Analytics::ReportEvent("level_start", p);
    Analytics::ReportEvent("level_up", AnalyticsParams().Add("level", 2));
    EXPECT_EQ(FileText(), "") << "events are buffered until a flush";
    Analytics::Flush();

    // The times show one clock read per event and none on installing: the first event gets read 0,
    // the second read 1. 0.99f widened to double would print as 0.9900000095367432, so the
    // expected 0.99 needs the float's own shortest text.
    EXPECT_EQ(
        FileText(),
        "{\"seq\":1,\"time\":\"2024-05-01T09:30:00.250Z\",\"session\":\"5f1c0c4e-8a43-4c61-9a0e-"
        "3b5b1d2b7e10\","
        "\"event\":\"level_start\",\"params\":{\"zeta\":3,\"alpha\":\"Some \\\"text\\\"\",\"price\":0.99,"
        "\"whole\":2.0,\"gone\":null}}\n"
        "{\"seq\":2,\"time\":\"2024-05-01T09:30:01.250Z\",\"session\":\"5f1c0c4e-8a43-4c61-9a0e-"
        "3b5b1d2b7e10\","
        "\"event\":\"level_up\",\"params\":{\"level\":2}}\n");
    std::vector<nlohmann::json> lines = Lines();
    ASSERT_EQ(lines.size(), 2u);
    EXPECT_TRUE(lines[0].at("params").at("zeta").is_number_integer());
    EXPECT_TRUE(lines[0].at("params").at("price").is_number_float());
    EXPECT_TRUE(lines[0].at("params").at("whole").is_number_float());
    EXPECT_EQ(sdk.FlushCount(), 1);
    EXPECT_EQ(Warnings(), 0);
}

TEST_F(LocalAnalyticsTest, EachLaunchHasItsOwnRandomUuid)
{
    LocalAnalyticsSdk first(Def());
    LocalAnalyticsSdk second(Def());
    EXPECT_TRUE(IsUuidV4(first.sessionId())) << first.sessionId();
    EXPECT_TRUE(IsUuidV4(second.sessionId())) << second.sessionId();
    EXPECT_NE(first.sessionId(), second.sessionId());
}

// With room for two, events 1 and 2 go out in one flush and event 3 waits in memory until the
// destructor. The second sink finds seq 3 at the end of the file and goes on at 4, under a new
// session.
TEST_F(LocalAnalyticsTest, BufferedEventsAreWrittenWhenFullAndAtDestructionAndSeqCountsOnAcrossLaunches)
{
    std::string firstSession;
    {
        LocalAnalyticsSdk sdk(Def(/*maxBuffered=*/2));
        firstSession = sdk.sessionId();
        for (int i = 1; i <= 3; ++i)
            sdk.ReportEvent("level_up", AnalyticsParams().Add("level", i));
        EXPECT_EQ(sdk.FlushCount(), 1) << "the second event fills the buffer";
        EXPECT_EQ(Lines().size(), 2u);
        EXPECT_EQ(sdk.BufferedEvents(), 1);
    } // the third is written here, without a flush
    ASSERT_EQ(Lines().size(), 3u);
    {
        LocalAnalyticsSdk sdk(Def());
        EXPECT_EQ(sdk.NextSeq(), 4);
        EXPECT_EQ(sdk.TornLinesAtOpen(), 0);
        sdk.ReportEvent("level_start", LevelParams(4));
    }
    std::vector<nlohmann::json> lines = Lines();
    ASSERT_EQ(lines.size(), 4u);
    for (int i = 0; i < 4; ++i)
        EXPECT_EQ(lines[i].at("seq").get<int>(), i + 1);
    EXPECT_EQ(lines[2].at("session"), firstSession);
    EXPECT_NE(lines[3].at("session"), firstSession);
    EXPECT_EQ(Warnings(), 0);
}

TEST_F(LocalAnalyticsTest, TornEndIsCutOffAndCountedAndTheFileStaysWholeLines)
{
    struct Case {
        const char* name;
        int goodLines; // whole lines written before the damage
        std::string damage;
        int torn;
    };
    // Size does not matter to the count: 5000 zero bytes without a line break are one torn line,
    // and so is a lone line break, although it is terminated.
    const Case cases[] = {
        {"killed in mid-line", 3, "{\"seq\":4,\"time\":\"2024-05-", 1},
        {"zeros left by a power loss", 3, std::string(5000, '\0'), 1},
        {"an empty line", 3, "\n", 1},
        {"nothing good in the file", 0, "{\"seq\":", 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        fs::remove(FilePath());
        {
            LocalAnalyticsSdk sdk(Def());
            for (int i = 1; i <= c.goodLines; ++i)
                sdk.ReportEvent("level_up", AnalyticsParams().Add("level", i));
        }
        // This overload of file_size throws if the file is missing, so the case without good lines
        // also relies on a sink creating the file when it opens.
        const auto wholeSize = fs::file_size(FilePath());
        AppendRaw(c.damage);
        const int warningsBefore = Warnings();
        {
            LocalAnalyticsSdk sdk(Def());
            EXPECT_EQ(sdk.TornLinesAtOpen(), c.torn);
            EXPECT_EQ(Warnings(), warningsBefore + 1) << "one warning with the count";
            EXPECT_EQ(sdk.NextSeq(), c.goodLines + 1);
            EXPECT_EQ(fs::file_size(FilePath()), wholeSize) << "cut before anything is appended";
            sdk.ReportEvent("level_start", LevelParams(1));
            sdk.Flush();
        }
        std::vector<nlohmann::json> lines = Lines();
        ASSERT_EQ(lines.size(), static_cast<size_t>(c.goodLines + 1));
        EXPECT_EQ(lines.back().at("seq").get<int>(), c.goodLines + 1);
        EXPECT_EQ(lines.back().at("event"), "level_start");
    }
}

// Only a torn last line is the game's to cut. A file whose end holds whole lines that are not the game's
// (another program's lines, a line longer than any the game writes, a seq the count cannot go on from) is
// moved aside with every byte, like an unreadable save, and counting starts again at 1 in a new file.
TEST_F(LocalAnalyticsTest, AFileWhoseEndIsNotOursIsSetAsideWithEveryByte)
{
    std::string noSeq;
    for (int i = 0; i < 10000; ++i)
        noSeq += "{\"level\":" + std::to_string(i) + ",\"note\":\"written by another program\"}\n";
    const std::string ours =
        R"({"seq":4,"time":"2024-05-01T09:30:04.250Z","session":"x","event":"e","params":)";
    struct Case {
        const char* name;
        int goodLines; // the game's lines before
        std::string tail;
    };
    // Three seq cases sit at limits of counting: 2^63 - 1, where adding one would overflow
    // int64_t; 2^64 - 1, which does not fit in it; and 2^53. The line break is a separate ordinary
    // literal because inside a raw string \n would be a backslash and an n.
    const Case cases[] = {
        {"10,000 whole JSON lines without a seq", 0, noSeq},
        {"whole lines without a seq after ours", 3, noSeq},
        {"a valid line longer than 1 MB", 3, ours + R"({"blob":")" + std::string(1100000, 'a') + "\"}}\n"},
        {"a torn line longer than 1 MB", 3, std::string(2 << 20, 'x')},
        {"a whole line that is not JSON before a torn one", 3, "not json\n{\"seq\":9"},
        {"a line that is JSON but not an object", 3, "[1,2,3]\n"},
        {"a seq at the top of the signed range", 3,
         R"({"seq":9223372036854775807,"event":"e"})"
         "\n"},
        {"a seq past the signed range", 3,
         R"({"seq":18446744073709551615,"event":"e"})"
         "\n"},
        {"a seq where counting stops", 3,
         R"({"seq":9007199254740992,"event":"e"})"
         "\n"},
        {"a negative seq", 3,
         R"({"seq":-3,"event":"e"})"
         "\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The whole directory goes, not just the log, or a file set aside by the previous case
        // would be counted below. It must be made again because a sink does not create a missing
        // directory.
        fs::remove_all(dir);
        fs::create_directories(dir);
        {
            LocalAnalyticsSdk sdk(Def());
            for (int i = 1; i <= c.goodLines; ++i)
                sdk.ReportEvent("level_up", AnalyticsParams().Add("level", i));
        }
        AppendRaw(c.tail);
        const std::string before = FileText();
        const int warningsBefore = Warnings();
        {
            LocalAnalyticsSdk sdk(Def());
            EXPECT_EQ(sdk.NextSeq(), 1) << "counting starts again; it never wraps";
            EXPECT_EQ(sdk.TornLinesAtOpen(), 0);
            EXPECT_EQ(Warnings(), warningsBefore + 1) << "one warning naming where the file went";
            sdk.ReportEvent("level_start", LevelParams(1));
        }
        std::vector<std::string> aside;
        for (const auto& entry : fs::directory_iterator(dir))
            if (entry.path().filename().string().rfind("analytics.jsonl.corrupt-", 0) == 0)
                aside.push_back(entry.path().string());
        EXPECT_EQ(aside.size(), 1u) << "the file is moved aside, not edited";
        // An ASSERT would end the whole test; continue gives up this case alone and keeps aside[0]
        // from being read when nothing was found.
        if (aside.size() != 1)
            continue;
        std::ifstream in(aside[0], std::ios::binary);
        std::stringstream kept;
        kept << in.rdbuf();
        // Comparing inside EXPECT_TRUE makes a mismatch print two sizes instead of megabytes of
        // text.
        EXPECT_TRUE(kept.str() == before)
            << "every byte is kept (" << kept.str().size() << " of " << before.size() << ")";
        std::vector<nlohmann::json> lines = Lines();
        ASSERT_EQ(lines.size(), 1u);
        EXPECT_EQ(lines[0].at("seq").get<int64_t>(), 1);
    }
}

// 2^53 - 2 is followed by 2^53 - 1, the last number before the value at which the test above
// expects a file to be set aside. The line has no time, session or params: its seq is enough to go
// on from.
TEST_F(LocalAnalyticsTest, ALargeSeqBelowTheTopCountsOnInTheSameFile)
{
    constexpr int64_t kLast = (int64_t{1} << 53) - 2;
    AppendRaw(R"({"seq":)" + std::to_string(kLast) +
              R"(,"event":"e"})"
              "\n");
    {
        LocalAnalyticsSdk sdk(Def());
        EXPECT_EQ(sdk.NextSeq(), kLast + 1);
        sdk.ReportEvent("level_start", LevelParams(1));
    }
    std::vector<nlohmann::json> lines = Lines();
    ASSERT_EQ(lines.size(), 2u);
    EXPECT_EQ(lines[1].at("seq").get<int64_t>(), kLast + 1);
    EXPECT_EQ(Warnings(), 0);
}

TEST_F(LocalAnalyticsTest, AnUnwritableDirectoryIsAWarningAndEventsAreDropped)
{
    LocalAnalyticsDef def = Def();
    def.dataDir = dir + "/missing/below";
    LocalAnalyticsSdk sdk(def);
    EXPECT_FALSE(sdk.IsOpen());
    EXPECT_EQ(Warnings(), 1);
    // Both calls must still be allowed on a sink that could not open its file: the event is
    // counted as dropped, and the warning from construction stays the only one.
    sdk.ReportEvent("level_start", LevelParams(1));
    sdk.Flush();
    EXPECT_EQ(sdk.DroppedEvents(), 1);
    EXPECT_EQ(Warnings(), 1) << "dropping is not logged per event";
}

} // namespace
