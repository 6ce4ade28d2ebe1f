#pragma once
// A fresh engine with every service the app installs and a recording analytics SDK: the fixture of the game
// folders' tests. It stands on the engine layer and the analytics folder only, so any game folder's tests
// may use it.

#include "analytics/AppMetricaWrapper.h"
#include "platform/anim/AnimationSystem.h"
#include "platform/audio/AudioManager.h"
#include "platform/nav/Navigation.h"
#include "platform/physics/Physics.h"
#include "platform/pool/ObjectPool.h"
#include "platform/save/SaveStore.h"
#include "platform/sdk/AnalyticsSdk.h"
#include "platform/tween/Tween.h"
#include "support/EngineFixture.h"

#include <memory>
#include <string>
#include <vector>

namespace testsupport {

/// Records what reaches the analytics SDK: event names and their parameters as "name=value" text.
class RecordingAnalyticsSdk final : public platform::AnalyticsSdk {
public:
    struct Entry {
        std::string name;
        platform::AnalyticsParams params;
    };
    void ReportEvent(std::string_view eventName, const platform::AnalyticsParams& params) override
    {
        events.push_back({std::string(eventName), params});
    }
    void Flush() override {}

    /// The value of parameter `key` of entry `e` as text ("" when absent).
    static std::string Param(const Entry& e, std::string_view key)
    {
        for (const platform::AnalyticsParam& p : e.params) {
            if (p.name != key)
                continue;
            if (const int32_t* i = std::get_if<int32_t>(&p.value))
                return std::to_string(*i);
            if (const std::string* s = std::get_if<std::string>(&p.value))
                return *s;
            if (const float* f = std::get_if<float>(&p.value))
                return std::to_string(*f);
        }
        return "";
    }
    std::vector<Entry> events;
};

/// A fresh engine with saves (in memory), tweens, pool, physics, nav, animation, null audio and a recorder.
class GameFixture : public testsupport::EngineFixture {
protected:
    GameFixture()
    {
        // The services the app installs, with the analytics SDK replaced by a recorder.
        platform::InstallSaveServices(engine, platform::SaveDatabase::CreateInMemory());
        sdk = &static_cast<RecordingAnalyticsSdk&>(
            engine.AddService<platform::AnalyticsSdk>(std::make_unique<RecordingAnalyticsSdk>()));
        platform::Tweens::Install(engine);
        platform::ObjectPool::Install(engine);
        platform::Physics::Install(engine);
        platform::Navigation::Install(engine);
        platform::AudioManager::Install(engine);
        game::AppMetricaWrapper::ResetCachesForTests();
    }

    RecordingAnalyticsSdk* sdk = nullptr;
};

} // namespace testsupport
