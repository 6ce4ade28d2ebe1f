#pragma once
// The chest moment on the box-opening screen: the chest of the opened kind pops in, shakes and bursts
// open, and the cards fly out one by one, each filling its weapon's card progress; a weapon the opening
// completes says UNLOCKED!. The loot view still decides the steps (one per tap) and the grid's length; this
// view only draws them, and draws nothing from the game's random numbers.

#include "economy/PlayerManager.h"
#include "platform/core/Component.h"
#include "platform/core/Event.h"
#include "platform/core/ObjectHandle.h"
#include "platform/math/Math.h"
#include "platform/tween/Tween.h"
#include "ui/LootView.h"

#include <array>
#include <span>
#include <vector>

namespace platform {
class GameObject;
class Image;
class RectTransform;
struct Sprite;
class Text;
} // namespace platform

namespace game {

/// What one card of an opening does to its item's card progress.
struct LootProgress {
    int before = 0;           ///< cards the item had before this opening
    int after = 0;            ///< cards it has now
    int cost = 0;             ///< cards that unlock it
    bool hasProgress = false; ///< a weapon with a cost: resources and free weapons show no bar
    bool unlocks = false;     ///< this opening took the item from below its cost to it

    /// Reads the item's stored cards, which already hold the card's count (dealing stores at once).
    static LootProgress Of(const Card& card);
};

/// One card of the chest moment: the loot card's pieces, its progress bar and its UNLOCKED! stamp.
struct ChestCardUI {
    CardUI card;
    platform::RectTransform* rect = nullptr;      ///< the card's own rect (moved and scaled)
    platform::GameObject* progressBar = nullptr;  ///< hidden on cards without progress
    platform::Image* progressFill = nullptr;      ///< cards / cost
    platform::Text* progressText = nullptr;       ///< "{0}/{1}", counting up as the bar fills
    platform::Transform* unlockedStamp = nullptr; ///< "UNLOCKED!", shown when the card completes its weapon
    platform::Transform* glow = nullptr;          ///< rays behind an unlocked card
    platform::Vector4 fillColor{0.27f, 0.82f, 0.38f, 1.0f}; ///< the bar while cards are missing
    platform::Vector4 fullColor{1.0f, 0.69f, 0.13f, 1.0f};  ///< the bar of a complete weapon
};

class ChestOpening final : public platform::Component, public ILootPresenter {
public:
    static constexpr float kGridScale = 0.7f;      ///< a card in the grid (its labels read at 28 and more)
    static constexpr float kShowcaseScale = 0.95f; ///< the card just out, read at arm's length
    static constexpr float kBurstAt = 0.75f;       ///< [Units: s] from the opening to the lid flying up
    static constexpr float kSlotWidth = 310.0f;    ///< [Units: canvas units] between grid columns
    static constexpr float kSlotHeight = 365.0f;   ///< [Units: canvas units] between grid rows

    platform::RectTransform* chest = nullptr; ///< the chest picture
    platform::Image* chestImage = nullptr;
    /// Closed and open pictures, by BoxType (Simple, Ad).
    std::array<const platform::Sprite*, 2> closedSprites{};
    std::array<const platform::Sprite*, 2> openSprites{};
    platform::RectTransform* burst = nullptr; ///< rays behind the chest, shown from the burst on
    platform::Image* burstImage = nullptr;
    platform::RectTransform* flash = nullptr; ///< a soft white disc that swells and fades at the burst
    platform::Image* flashImage = nullptr;
    std::vector<ChestCardUI> cards;              ///< at least LootView::kGridCards, in loot order
    platform::Vector2 chestAt{0.0f, -600.0f};    ///< [Units: canvas units] the chest, on the screen's rect
    platform::Vector2 showcaseAt{0.0f, -175.0f}; ///< [Units: canvas units] where the card just out is read
    /// [Units: canvas units] how much higher than at the end the grid stands while the cards come out, with
    /// one row and with two: clear of the card on show and under the screen's top.
    float dealLift = 500.0f;
    float dealLiftTwoRows = 472.0f;

    /// Raised at an opening for each weapon it unlocks (the GUNS button's badge listens).
    platform::Event<const Item&> OnWeaponUnlockedEvent;

    void Open(std::span<const Card> loot) override;
    void ShowCard(int index) override;
    void ShowGrid(platform::Sequence& grid) override;

    /// Where card `index` of `count` rests in the final grid: rows of three, each row centred, the whole
    /// grid centred on the screen.
    static platform::Vector2 GridSlot(int index, int count);

    const std::vector<LootProgress>& Progress() const { return _progress; }
    BoxType ShownBoxType() const { return _boxType; }
    /// The lid has flown up in the current opening.
    bool HasBurst() const { return _burst; }
    /// The card on show carries its UNLOCKED! stamp.
    bool IsUnlockShowing() const { return _unlockShowing; }
    /// The card on show, -1 before the first comes out and once the grid has started.
    int ShowcaseCard() const { return _showcase; }
    /// The number the card's progress text shows now (for the counting up).
    int ShownCards(int index) const { return _shownCards.at(static_cast<size_t>(index)); }

protected:
    void Start() override;
    void OnDestroy() override;

private:
    void BoxOpened(BoxType type, int left);
    void ResetCard(ChestCardUI& ui);
    void SetShownCards(int index, int value);
    /// Puts into `_seq` card `index`'s flight from the chest at `at` seconds, then its filling bar and, if
    /// due, its stamp.
    void AppendCardOut(int index, float at);
    void Burst();
    void ShowUnlocked(int index);
    platform::Vector2 DealSlot(int index) const;

    std::vector<Card> _loot;
    std::vector<LootProgress> _progress;
    std::vector<int> _shownCards;
    BoxType _boxType = BoxType::Simple;
    platform::Sequence _seq; ///< the running step: the chest's arrival, or one card coming out
    bool _burst = false;
    bool _unlockShowing = false;
    bool _landing = false; ///< a tap is completing the running step: its skipped sounds stay quiet
    int _showcase = -1;
    PlayerManager* _progressSource = nullptr;
    platform::ObjectHandle _progressHandle;
};

} // namespace game
