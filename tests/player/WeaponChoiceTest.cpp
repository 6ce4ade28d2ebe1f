/*
 * Checks that the weapon a player equips is shown, stored in the save and put back in hand after a
 * scene reload. Launch builds the player and its guns anew on each call and then initialises them,
 * while the items and the session belong to the fixture and carry over from one launch to the
 * next.
 */
#include "combat/Rifle.h"
#include "items/ItemWeapon.h"
#include "platform/audio/AudioManager.h"
#include "platform/save/SaveStore.h"
#include "player/PlayerController.h"
#include "support/GameFixture.h"
#include "support/SessionStandIns.h"

using namespace game;

namespace {

class WeaponChoiceTest : public testsupport::GameFixture {
protected:
    /// A player with three mounted rifles (the first is the default), initialised as the game does at start.
    void Launch()
    {
        platform::GameObject* playerObj = platform::GameObject::Create("Player");
        player = playerObj->AddComponent<PlayerController>();
        for (int i = 0; i < 3; ++i) {
            platform::GameObject* gun = platform::GameObject::Create("Gun", &playerObj->transform());
            // The guns start inactive, so the later check that the default rifle is active shows
            // that start-up switched it on.
            gun->SetActive(false);
            rifles[i] = gun->AddComponent<Rifle>();
            rifles[i]->item = &items[i];
            items[i].weaponType = static_cast<WeaponType>(i + 1);
        }
        player->defaultWeapon = rifles[0];
        session.state = GameState::Menu;
        session.player = player;
        player->Initialize();
        Step();
    }

    ItemWeapon items[3];
    Rifle* rifles[3] = {};
    testsupport::StandInSession session;
    PlayerController* player = nullptr;
};

TEST_F(WeaponChoiceTest, ChosenWeaponIsSavedAndComesBack)
{
    Launch();
    EXPECT_EQ(player->EquipedWeapon(), rifles[0]);
    EXPECT_TRUE(rifles[0]->gameObject().activeSelf());
    ASSERT_EQ(player->WeaponList().size(), 3u);
    player->EquipWeapon(&items[2]);
    EXPECT_EQ(player->EquipedWeapon(), rifles[2]);
    EXPECT_FALSE(rifles[0]->gameObject().activeSelf());
    // The stored value is the weapon's index counted from 0, so items[2] gives 2; the fallback of
    // -1 would show that nothing was written.
    EXPECT_EQ(platform::Saves::LoadInt("CurrWeapon", -1), 2);
    const auto& requests = platform::AudioManager::Get().Requests();
    ASSERT_FALSE(requests.empty());
    EXPECT_EQ(requests.back().name, "WeaponEquip");
    EXPECT_EQ(requests.back().variation, "Sniper");

    ItemWeapon unmounted;
    player->EquipWeapon(&unmounted); // no mounted weapon carries it: nothing changes
    EXPECT_EQ(player->EquipedWeapon(), rifles[2]);
    EXPECT_EQ(platform::Saves::LoadInt("CurrWeapon", -1), 2);

    // A restart (new scene, same save) puts the saved choice back in hand.
    platform::SceneManager::LoadScene(0);
    Step();
    // Launch overwrites player and every entry of rifles, so no pointer from the old scene is used
    // after the load.
    Launch();
    EXPECT_EQ(player->EquipedWeapon(), rifles[2]);
}

} // namespace
