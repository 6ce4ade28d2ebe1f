#pragma once
// The fixture of tests on the assembled game: a fresh engine with every engine service, the designer data
// loaded and its physics applied. A test registers and builds the scene it needs (the game scene, a
// template on its own). Links the content folder.

#include "content/GameData.h"
#include "platform/app/EngineServices.h"
#include "support/EngineFixture.h"

#include <gtest/gtest.h>

#include <string>

namespace testsupport {

class ContentScene : public EngineFixture {
protected:
    ContentScene()
    {
        std::string error;
        EXPECT_TRUE(platform::InstallEngineServices(engine, {}, error)) << error;
        EXPECT_TRUE(game::LoadGameData(error)) << error;
        game::ApplyPhysicsData(game::Data().physics);
    }
};

} // namespace testsupport
