// Floating messages that wait for a game event, in the assembled game: the bus's raise hides them, and a
// scene reload while one waits leaves no listener behind on the bus, which outlives the scene.

#include "session/EventManager.h"

#include "content/GameData.h"
#include "content/GameScene.h"
#include "flow/GameController.h"
#include "platform/app/EngineServices.h"
#include "platform/core/Engine.h"
#include "platform/core/Scene.h"
#include "support/EngineFixture.h"
#include "ui/CanvasController.h"
#include "ui/CanvasMessage.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using namespace platform;

class MessageEvents : public testsupport::EngineFixture {
protected:
    MessageEvents()
    {
        std::string error;
        EXPECT_TRUE(InstallEngineServices(engine, {}, error)) << error;
        EXPECT_TRUE(game::LoadGameData(error)) << error;
        engine.RegisterScene(0, [] { game::BuildGameScene(); });
        engine.BuildScene(0);
        Step(2);
    }
    std::vector<game::CanvasMessage*> Waiting()
    {
        std::vector<game::CanvasMessage*> all;
        engine.scene.Find("Canvas")->GetComponentsInChildren<game::CanvasMessage>(all, false);
        std::erase_if(all,
                      [](game::CanvasMessage* m) { return m->WaitEventToHide().empty() || m->IsHiding(); });
        return all;
    }
};

TEST_F(MessageEvents, ARaiseOnTheBusHidesTheWaitingMessageAndAReloadLeavesNoListener)
{
    game::GameController::instance->canvasController->ShowMessage("Find the door", "DoorFound");
    Step(120); // long past a plain message's life: it waits
    ASSERT_EQ(Waiting().size(), 1u);
    EXPECT_EQ(game::EventManager::Instance()->ListenerCount("DoorFound"), 1);
    game::EventManager::Raise("DoorFound");
    EXPECT_TRUE(Waiting().empty());
    EXPECT_EQ(game::EventManager::Instance()->ListenerCount("DoorFound"), 0);

    game::GameController::instance->canvasController->ShowMessage("Still here", "Never");
    Step(2);
    EXPECT_EQ(game::EventManager::Instance()->ListenerCount("Never"), 1);
    SceneManager::LoadScene(0);
    Step(3);
    EXPECT_EQ(game::EventManager::Instance()->ListenerCount("Never"), 0);
    game::EventManager::Raise("Never"); // nothing left to call into
}

} // namespace
