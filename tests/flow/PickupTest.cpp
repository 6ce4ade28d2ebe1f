/*
 * Exercises a coin pickup from its drop to its credit in the wallet. The fixture's constructor
 * lays a road, wires the controller to a wallet and a player standing 6 m behind the origin, and
 * spawns the coin from a pooled template. Each test then calls Drop and lets frames pass, so the
 * results are read from the coin's position, the sound requests and the wallet.
 */
#include "economy/Pickup.h"

#include "economy/CurrencyManager.h"
#include "flow/GameController.h"
#include "flow/GameTestKit.h"
#include "platform/audio/AudioManager.h"
#include "platform/core/Layers.h"
#include "platform/physics/Collider.h"
#include "platform/pool/ObjectPool.h"
#include "player/PlayerController.h"

#include <algorithm>

using namespace game;
using platform::Vector3;

namespace {

class PickupTest : public gametest::GameFixture {
protected:
    PickupTest()
    {
        platform::Layers::SetName(8, "Road");
        platform::GameObject* road = platform::GameObject::Create("Road");
        road->SetLayer(8);
        // The box is 1 m high and centred at -0.5, which puts the road's surface at y 0.
        road->transform().SetPosition(Vector3(0.0f, -0.5f, 0.0f));
        road->AddComponent<platform::BoxCollider>()->SetSize(Vector3(20.0f, 1.0f, 20.0f));
        AppMetricaWrapper::SetLevelCount(1);
        controller = platform::GameObject::Create("Game")->AddComponent<GameController>();
        wallet = platform::GameObject::Create("Wallet")->AddComponent<CurrencyManager>();
        // Gives the wallet an entry for Money, the currency the grab test reads back.
        wallet->currencies.resize(1);
        controller->currencyManager = wallet;
        player = platform::GameObject::Create("Player")->AddComponent<PlayerController>();
        player->transform().SetPosition(Vector3(0.0f, 0.0f, -6.0f));
        controller->playerController = player;
        coinTemplate = platform::Template{"Coin", [](platform::GameObject& root) {
                                              auto* c = root.AddComponent<CurrencyPickup>();
                                              c->value = 7;
                                              c->pickupSound = "Coin";
                                              platform::GameObject::Create("Model", &root.transform());
                                              platform::GameObject::Create("Shadow", &root.transform());
                                          }};
        // The scene gets one frame before the coin exists, and the coin gets its own before a test
        // drops it.
        Step();
        coin = platform::Pool::Spawn<CurrencyPickup>(coinTemplate);
        Step();
    }
    int CoinSounds() const
    {
        const auto& r = platform::AudioManager::Get().Requests();
        return static_cast<int>(
            std::count_if(r.begin(), r.end(), [](const auto& q) { return q.name == "Coin"; }));
    }

    GameController* controller = nullptr;
    CurrencyManager* wallet = nullptr;
    PlayerController* player = nullptr;
    platform::Template coinTemplate;
    CurrencyPickup* coin = nullptr;
};

TEST_F(PickupTest, DropLandsAboutTheRadiusAwayAndRestsOnTheRoad)
{
    const Vector3 from(1.0f, 1.0f, 2.0f);
    coin->Drop(from, 1.0f);
    Step(120); // the glide takes 1 s, the bounce 0.5 s after the 0.3 s rise
    const Vector3 p = coin->transform().position();
    // Height is left out: the scatter applies on the ground plane only, here between 0.7 and 1.3
    // m.
    const float away = glm::length(platform::Vector2(p.x - from.x, p.z - from.z));
    EXPECT_GE(away, 1.0f - 0.2f * 1.5f);
    EXPECT_LE(away, 1.0f + 0.2f * 1.5f);
    EXPECT_NEAR(p.y, 0.3f, 1e-3f);
}

TEST_F(PickupTest, GrabbedOnceItFliesHomeAndCredits)
{
    coin->Drop(Vector3(0.0f, 1.0f, 0.0f), 1.0f);
    // Ten frames are about 0.17 s, so the grab arrives while the 1 s glide is still running.
    Step(10);
    coin->Grab();
    coin->Grab(); // a second grab changes nothing
    EXPECT_EQ(CoinSounds(), 1);
    Step(120); // 6 m at 15 m/s after the 0.25 s hop
    // One coin is worth 7; a total of 14 would mean the second grab was credited too.
    EXPECT_EQ(wallet->GetCurrency(CurrencyType::Money).currValue, 7);
    EXPECT_FALSE(coin->gameObject().activeInHierarchy()); // back in the pool
}

} // namespace
