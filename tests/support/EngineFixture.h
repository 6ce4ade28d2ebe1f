#pragma once
// A fresh headless engine per test, stepped at a fixed 1/60 s, with an event recorder for call orders. It
// installs the services scene objects register with (render world, animation, UI), as the app does.

#include "platform/anim/AnimationSystem.h"
#include "platform/core/Engine.h"
#include "platform/render/RenderWorld.h"
#include "platform/ui/UiSystem.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace testsupport {

/// Records strings in order; components under test append to it.
struct Recorder {
    std::vector<std::string> events;
    void Add(std::string e) { events.push_back(std::move(e)); }
    void Clear() { events.clear(); }
};

class EngineFixture : public ::testing::Test {
protected:
    static constexpr float kDt = 1.0f / 60.0f;

    EngineFixture() : engine(MakeConfig())
    {
        platform::RenderWorld::Install(engine);
        platform::AnimationSystem::Install(engine);
        platform::UiSystem::Install(engine);
    }
    // rec is declared first so that it outlives the engine.
    static platform::EngineConfig MakeConfig()
    {
        platform::EngineConfig c;
        c.seed = 1;
        c.logToStderr = false;
        return c;
    }
    /// Runs n frames of kDt (or `dt`) each.
    void Step(int n = 1, float dt = kDt)
    {
        for (int i = 0; i < n; ++i)
            engine.Frame(dt);
    }

    Recorder rec; // before the engine: components write to it while the engine shuts down
    platform::Engine engine;
};

} // namespace testsupport
