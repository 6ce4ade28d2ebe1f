// Input recordings and the network: a recording writes the network's state at its start and at each change,
// a replay plays it back whatever the replaying machine's network does, and the file's network lines are
// read by one rule.

#include "platform/app/InputRecording.h"

#include "platform/core/Component.h"
#include "platform/core/GameObject.h"
#include "platform/save/SaveStore.h"
#include "platform/sdk/NetworkMonitor.h"
#include "platform/sdk/Reachability.h"
#include "support/EngineFixture.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

namespace {

using namespace platform;
namespace fs = std::filesystem;

/// Writes down what the game hears of the network each frame.
class NetworkListener final : public Component {
public:
    std::vector<bool>* heard = nullptr;

private:
    void Update() override { heard->push_back(Reachability::Current() != NetworkReachability::NotReachable); }
};

struct RecordingFile {
    fs::path path =
        fs::temp_directory_path() / ("fp-network-recording-" + std::to_string(::getpid()) + ".fpr");
    ~RecordingFile() { fs::remove(path); }
};

EngineConfig Config()
{
    EngineConfig c;
    c.seed = 5;
    c.logToStderr = false;
    return c;
}

std::vector<bool>& Listen(std::vector<bool>& heard)
{
    GameObject::Create("Listener")->AddComponent<NetworkListener>()->heard = &heard;
    return heard;
}

TEST(RecordedNetwork, ARunRecordedOnlineReplaysTheSameOnAMachineThatIsOffline)
{
    RecordingFile file;
    constexpr float kDt = 1.0f / 60.0f;
    std::vector<bool> played, replayed;
    {
        Engine engine(Config());
        InstallSaveServices(engine, SaveDatabase::CreateInMemory());
        bool up = true;
        NetworkMonitor::Install(engine, [&up] { return up; });
        InputRecorder recorder;
        std::string error;
        ASSERT_TRUE(recorder.Start(engine, file.path.string(), "data", error)) << error;
        Listen(played);
        // Down for frames 4 to 6, back from frame 7.
        for (int frame = 1; frame <= 9; ++frame) {
            up = frame < 4 || frame >= 7;
            engine.Frame(kDt);
        }
        recorder.Finish();
    }
    ASSERT_EQ(played, (std::vector<bool>{true, true, true, false, false, false, true, true, true}));

    Recording rec;
    std::string error;
    ASSERT_TRUE(ReadRecording(file.path.string(), rec, error)) << error;
    EXPECT_TRUE(rec.networkAtStart);
    ASSERT_EQ(rec.frames.size(), 9u);
    EXPECT_EQ(rec.frames[3].network, 0);
    EXPECT_EQ(rec.frames[4].network, -1); // unchanged
    EXPECT_EQ(rec.frames[6].network, 1);

    {
        Engine engine(Config());
        InstallSaveServices(engine, SaveDatabase::CreateInMemory());
        NetworkMonitor::Install(engine, [] { return false; }); // this machine has no network at all
        InputReplayer replayer(rec);
        replayer.Attach(engine);
        Listen(replayed);
        float dt = 0.0f;
        while (replayer.BeforeFrame(engine, dt))
            engine.Frame(dt);
        replayer.Detach();
    }
    EXPECT_EQ(replayed, played);
}

TEST(RecordedNetwork, NetworkLinesAreReadByOneRule)
{
    RecordingFile file;
    const std::string v1 = "flushpoint-replay 1\nseed 9\ndata abc\nscreen 600 1000\ntime-scale 1\n";
    const std::string v2 = "flushpoint-replay 2\nseed 9\ndata abc\nscreen 600 1000\ntime-scale 1\n";
    struct Case {
        const char* name;
        std::string text;
        const char* error; ///< null: read; else a piece of the message
        bool atStart = true;
        int frame2 = -1; ///< frames[1].network
    };
    const Case cases[] = {
        {"down at the start, up from frame 2", v2 + "network 0\nnet 2 1\nend 3\n", nullptr, false, 1},
        // Files from before the network was recorded were made on machines that had one.
        {"an older file has the network up throughout", v1 + "dt 1 0.0166666675\nend 3\n", nullptr, true, -1},
        {"a current file must say where the network began", v2 + "end 3\n", "network"},
        {"the network is 0 or 1", v2 + "network maybe\nend 3\n", ":6: network"},
        {"a change is 0 or 1", v2 + "network 1\nnet 2 7\n", ":7: net"},
        {"a change names its frame", v2 + "network 1\nnet\n", ":7: expected a frame number"},
        {"an unknown version", "flushpoint-replay 3\n", ":1:"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::ofstream(file.path) << c.text;
        Recording rec;
        std::string error;
        const bool read = ReadRecording(file.path.string(), rec, error);
        if (c.error) {
            EXPECT_FALSE(read);
            EXPECT_NE(error.find(c.error), std::string::npos) << error;
            continue;
        }
        ASSERT_TRUE(read) << error;
        EXPECT_EQ(rec.networkAtStart, c.atStart);
        ASSERT_GE(rec.frames.size(), 2u);
        EXPECT_EQ(rec.frames[1].network, c.frame2);
    }
}

} // namespace
