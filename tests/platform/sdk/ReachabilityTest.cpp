// Reachability: the stored setting decides first, then the engine's network monitor, which reads the device
// at most once a frame unless a replay has pinned its answer.

#include "platform/sdk/Reachability.h"

#include "platform/save/SaveStore.h"
#include "platform/save/Settings.h"
#include "platform/sdk/NetworkMonitor.h"
#include "support/EngineFixture.h"

#include <gtest/gtest.h>

namespace {

using namespace platform;

bool Reachable()
{
    return Reachability::Current() != NetworkReachability::NotReachable;
}

class ReachabilityTest : public testsupport::EngineFixture {
protected:
    ReachabilityTest()
    {
        InstallSaveServices(engine, SaveDatabase::CreateInMemory());
        monitor = &NetworkMonitor::Install(engine, [this] {
            ++reads;
            return deviceUp;
        });
    }

    bool deviceUp = true;
    int reads = 0;
    NetworkMonitor* monitor = nullptr;
};

TEST_F(ReachabilityTest, TheDeviceIsReadOnceAFrameAndAChangeIsHeardNextFrame)
{
    Step();
    EXPECT_TRUE(Reachable());
    deviceUp = false;
    // Everything asked within a frame hears one answer: what the first ask read.
    EXPECT_TRUE(Reachable());
    EXPECT_TRUE(monitor->IsUp());
    EXPECT_EQ(reads, 1);
    Step();
    EXPECT_FALSE(Reachable());
    EXPECT_EQ(reads, 2);
}

TEST_F(ReachabilityTest, APinReplacesTheDeviceAndTheSettingOverridesBoth)
{
    struct Case {
        const char* name;
        int setting; ///< -1: no setting
        int pin;     ///< -1: not pinned
        bool device;
        bool expected;
    };
    const Case cases[] = {
        {"the device, up", -1, -1, true, true},
        {"the device, down", -1, -1, false, false},
        {"pinned up on a device that is down", -1, 1, false, true},
        {"pinned down on a device that is up", -1, 0, true, false},
        {"the setting says down over a pin up", 0, 1, true, false},
        {"the setting says up over a device that is down", 1, -1, false, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Engine e(MakeConfig());
        InstallSaveServices(e, SaveDatabase::CreateInMemory());
        NetworkMonitor& m = NetworkMonitor::Install(e, [&c] { return c.device; });
        if (c.setting >= 0)
            StoredSettings::SetInt(Reachability::KEY_SETTING, c.setting);
        if (c.pin >= 0)
            m.Pin(c.pin == 1);
        e.Frame(kDt);
        EXPECT_EQ(Reachable(), c.expected);
    }
}

} // namespace
