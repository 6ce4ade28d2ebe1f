/*
 * Sets up the economy in the constructor, from the data outwards: texts and log capture, then
 * weapons and database, then the components that point at them. Derived tests add the views or the
 * player they need and call Step themselves, since nothing is stepped here.
 */
#pragma once
// A small economy for the item, chest and UI tests: a game controller with a wallet, a canvas with the
// Menu, BoxOpen and Inventory screens, a four-weapon database and the progression manager, with the
// shipped English texts. Floating messages are captured from the log.

#include "economy/CurrencyManager.h"
#include "economy/PlayerManager.h"
#include "flow/GameController.h"
#include "flow/GameTestKit.h"
#include "items/ItemDatabase.h"
#include "items/ItemWeapon.h"
#include "platform/data/Localization.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/CanvasGroup.h"
#include "platform/ui/RectTransform.h"
#include "ui/CanvasController.h"

#include <memory>
#include <string>
#include <vector>

namespace gametest {

class EconomyFixture : public GameFixture {
protected:
    EconomyFixture()
    {
        std::string error; // the shipped English texts, as the game loads them at start-up
        EXPECT_TRUE(platform::Localization::LoadLanguage("en", error)) << error;
        engine.logger.SetLevel(platform::LogLevel::Debug); // the canvas logs each message it shows at debug
        // Keeps what follows the tag and ignores lines without it: a line holding "message:
        // Nothing here..." is stored as "Nothing here...".
        engine.logger.SetCapture([this](platform::LogLevel, std::string_view line) {
            const std::string_view tag = "message: ";
            const size_t at = line.find(tag);
            if (at != std::string_view::npos)
                messages.emplace_back(line.substr(at + tag.size()));
        });
        // The cost is also the number of cards that unlocks a weapon, so Free is open from the
        // start and Blue needs 10. The order fixes the indices tests use: 0 Free, 1 Blue, 2 Gold,
        // 3 Purple. Gold comes before Purple although its rarity sorts after it, so a sorted list
        // differs from this one.
        AddWeapon("Free", 0, game::Rarity::Common);
        AddWeapon("Blue", 10, game::Rarity::Rare);
        AddWeapon("Gold", 3, game::Rarity::Legendary);
        AddWeapon("Purple", 5, game::Rarity::Mythical);
        database.rarityColors = {{0.5f, 0.5f, 0.5f, 1}, {0, 0, 1, 1}, {1, 0, 1, 1}, {1, 0.8f, 0, 1}};
        database.Number();

        game = platform::GameObject::Create("Game")->AddComponent<game::GameController>();
        game->ItemDatabase = &database;
        wallet = platform::GameObject::Create("Wallet")->AddComponent<game::CurrencyManager>();
        wallet->currencies.resize(1);
        game->currencyManager = wallet;
        platform::Canvas* canvas = platform::CreateCanvas("Canvas");
        root = canvas->GetComponent<platform::RectTransform>();
        canvasController = canvas->gameObject().AddComponent<game::CanvasController>();
        for (game::LayoutType type :
             {game::LayoutType::Menu, game::LayoutType::BoxOpen, game::LayoutType::Inventory}) {
            platform::RectTransform* screen = platform::CreateUiObject("Screen", root);
            game::Layout layout;
            layout.layoutType = type;
            layout.layoutParts.push_back(game::LayoutPart::Fading(
                screen->gameObject().AddComponent<platform::CanvasGroup>(), 0.1f, 0.1f));
            canvasController->layouts.push_back(std::move(layout));
            // Same order as the layout types above; tests pick a screen by its index.
            screens.push_back(screen);
        }
        game->canvasController = canvasController;
        progress = platform::GameObject::Create("Progress")->AddComponent<game::PlayerManager>();
        // Experience needed for successive levels: 100, then 150 more, then 200 more.
        progress->curves.curves = {{"ExpBar", 5, {100.0f, 150.0f, 200.0f}}};
    }
    // The texts are loaded through a static call and would otherwise outlast the fixture.
    ~EconomyFixture() override { platform::Localization::Clear(); }

    void AddWeapon(const char* name, int cost, game::Rarity rarity)
    {
        // The weapon lives on the heap, so the raw pointer given to the database stays valid when
        // the vector of owners grows.
        auto w = std::make_unique<game::ItemWeapon>();
        w->itemName = name;
        w->itemCost = cost;
        w->itemRarity = rarity;
        database.database.push_back(w.get());
        weapons.push_back(std::move(w));
    }
    // Reads the saved count by the weapon's name, giving 0 if nothing was stored yet.
    int Cards(const char* name) const { return platform::Saves::LoadInt(std::string("Card_W:") + name, 0); }

    // Owns the weapons. Declared before the database, so it is destroyed after it and the
    // database's pointers do not outlive their targets.
    std::vector<std::unique_ptr<game::ItemWeapon>> weapons;
    game::ItemDatabase database;
    game::GameController* game = nullptr;
    game::CurrencyManager* wallet = nullptr;
    game::CanvasController* canvasController = nullptr;
    game::PlayerManager* progress = nullptr;
    platform::RectTransform* root = nullptr;
    std::vector<platform::RectTransform*> screens; ///< Menu, BoxOpen, Inventory
    std::vector<std::string> messages;
};

} // namespace gametest
