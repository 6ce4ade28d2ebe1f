#pragma once
// Long-term progress: player level, experience inside it, chests earned by levelling up, and the upgrade
// table the player and the weapons read.

#include "economy/UpgradeConfig.h"
#include "items/Item.h"
#include "platform/core/Component.h"
#include "platform/core/Event.h"

#include <string>
#include <string_view>
#include <vector>

namespace platform {
class DataReader;
}

namespace game {

class IBoxQueueView;
class ILootView;

/// The kinds of chest.
enum class BoxType : int { Simple = 0, Ad = 1 };

/// Named curves of one value per level (assets/data/curves.json); levels past the end repeat the last value.
class ExperienceCurves {
public:
    struct Curve {
        std::string name;
        int maxLevel = 0;          ///< [Limit: >= 0] highest level the curve is authored for
        std::vector<float> values; ///< one per level, at least one
    };
    std::vector<Curve> curves;

    /// The value of curve `name` at min(level, last index); 0 with a warning for an unknown curve.
    float Evaluate(std::string_view name, int level) const;
    /// maxLevel of the first curve (0 without curves).
    int FirstMaxLevel() const { return curves.empty() ? 0 : curves.front().maxLevel; }
    bool Load(const platform::DataReader& reader);
    /// Reads assets/data/curves.json, which must hold the curve kExpBar; false with `error` set on failure.
    bool LoadFile(std::string& error);

    static constexpr std::string_view kExpBar = "ExpBar"; ///< the experience needed per player level
};

/// The single progression manager, reached as `instance`.
class PlayerManager final : public platform::Component {
public:
    static PlayerManager* instance; ///< set by the first manager that comes alive

    /// (from, newValue, maxValue, set): the experience bar's feed.
    platform::Event<float, float, float, bool> OnChangedExperienceEvent;
    platform::Event<int> OnGainedExperienceEvent; ///< the amount of every gain
    platform::Event<BoxType, int>
        OnOpenBoxEvent; ///< a box was opened; the int is that type's remaining count
    platform::Event<const std::vector<Card>&> OnGainedCards; ///< the cards of each opening, dealing order
    platform::Event<> OnNothingDealtEvent; ///< an opening found nothing left to deal (the canvas says so)

    static constexpr std::string_view KEY_SAVE_LEVEL = "CurrLevelChests";
    static constexpr std::string_view KEY_SAVE_EXPERIENCE = "CurrExperience";
    static constexpr std::string_view KEY_SAVE_SIMPLE_BOX = "CountSimpleBox";
    static constexpr std::string_view KEY_SAVE_ADE_BOX = "CountADBox";

    game::UpgradeConfig UpgradeConfig;        ///< the upgrade table (filled from data by the scene builder)
    ExperienceCurves curves;                  ///< the experience-curve table (curve kExpBar)
    ILootView* lootView = nullptr;            ///< where dealt cards are shown (may be null)
    IBoxQueueView* boxView = nullptr;         ///< queues and animates earned boxes (may be null)
    static constexpr int kSimpleBoxDraws = 3; ///< card draws of a simple box; an ad box deals twice as many

    int CurrLevel() const { return _currLevel; }
    int CurrExperience() const { return _currExperience; }
    int CountOfSimpleBox() const { return _countOfSimpleBox; }
    int CountOfAdBox() const { return _countOfAdBox; }
    /// Experience needed to complete the current level ("ExpBar" at min(level, first curve's max level)).
    int MaxExperience() const;
    /// The box the next level-up earns: Ad when (level + 1) is a multiple of 3.
    BoxType CurrBoxReward() const { return (_currLevel + 1) % 3 == 0 ? BoxType::Ad : BoxType::Simple; }

    /// Adds experience; every completed level earns a box, is saved and reported as "level_up". One gain
    /// passes at most kMaxLevelUpsPerGain levels (none more once a stop is requested): what is left after
    /// them is dropped, with a warning, to one short of the next level.
    void AddExperience(int xpValue);
    static constexpr int kMaxLevelUpsPerGain = 100;
    /// The chest widget's open buttons: 0 opens a simple box at once, 1 an ad box after a rewarded ad.
    void ButtonOpenBox(int typeIndex);
    /// Deals `lootCount` draws of cards for items not yet available, each item at most once, never more
    /// cards than an item lacks; raises OnGainedCards, then opens the loot view, or raises
    /// OnNothingDealtEvent when nothing was dealt.
    std::vector<Card> GetReward(int lootCount);

protected:
    void Awake() override;
    void Start() override;
    void OnDestroy() override;

private:
    platform::Routine StartUp();
    /// Spends one box of `type` (saved), deals its draws and raises OnOpenBoxEvent: the one place a
    /// chest is opened.
    void OpenBox(BoxType type, int draws);

    int _currLevel = 0;
    int _currExperience = 0;
    int _countOfSimpleBox = 0;
    int _countOfAdBox = 0;
};

} // namespace game
