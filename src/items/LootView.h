#pragma once
// The box-opening screen: deals the won cards one by one on a big card, then shows them together in a
// grid. Each tap on the screen advances one step; the last returns to the previous screen.

#include "items/Item.h"
#include "platform/core/Component.h"
#include "platform/tween/Tween.h"

#include <span>
#include <vector>

namespace platform {
class Image;
class Text;
class Transform;
} // namespace platform

namespace game {

/// The UI pieces of one card.
struct CardUI {
    platform::Transform* cardTransform = nullptr;
    platform::Image* cardBack = nullptr;  ///< tinted with the rarity colour
    platform::Text* rarityText = nullptr; ///< the rarity's name, so it is never told by colour alone
    platform::Text* itemNameText = nullptr;
    platform::Image* itemIcon = nullptr;
    platform::Text* cardCountText = nullptr; ///< "x{0}"
    /// A resource's back: resources have no progress and are no money, so they wear neither a rarity's
    /// colour nor gold, and "Resource" stands where a weapon's rarity name does.
    platform::Vector4 resourceBackColor{0.55f, 0.42f, 0.33f, 1.0f};

    /// Shows `card` (rarity colour and name, or the resource look; name, icon, count).
    void Fill(const Card& card) const;
};

/// Draws a chest's opening in place of the loot view's own main card and grid. The view still decides
/// every step (one per tap) and how long the grid takes; the presenter only shows them.
class ILootPresenter {
public:
    virtual ~ILootPresenter() = default;
    /// A box opens with `loot` (already added to the items' stored cards), in display order.
    virtual void Open(std::span<const Card> loot) = 0;
    /// Card `index` of the loot comes out; plays the card's departure sound.
    virtual void ShowCard(int index) = 0;
    /// The grid's pop-in: adds the presenter's tweens to `grid`, which already holds one
    /// LootView::kGridCardSeconds interval per card and must not grow longer.
    virtual void ShowGrid(platform::Sequence& grid) = 0;
};

class LootView final : public platform::Component {
public:
    static constexpr int kGridCards = 6;
    static constexpr float kGridCardSeconds = 0.15f; ///< [Units: s] each grid card's pop-in
    /// Shows the opening instead of mainCard and gridCards when set (not owned; may be null).
    ILootPresenter* presenter = nullptr;
    CardUI mainCard;
    std::vector<CardUI> gridCards; ///< at least kGridCards
    platform::Transform* grid = nullptr;

    /// Shows the BoxOpen screen and deals `loot` (at least one card, sorted by rarity).
    void OpenBox(std::span<const Card> loot);
    /// The screen's tap: next card, then the grid, then finish the grid, then back.
    void ButtonHideView();

    int CurrShowedCard() const { return _currShowedCard; }
    bool GridStarted() const { return _gridStartShowed; }
    bool GridShowed() const { return _lootGridShowed; }
    const std::vector<Card>& CurrLoot() const { return _currLoot; }

private:
    void ShowNextCard();
    void ShowLootGrid();

    std::vector<Card> _currLoot;
    int _currShowedCard = -1;
    bool _gridStartShowed = false;
    bool _lootGridShowed = false;
    platform::Sequence _gridSequence;
};

} // namespace game
