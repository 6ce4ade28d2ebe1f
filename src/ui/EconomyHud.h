#pragma once
// HUD counters and bars of the menu: the currency counter that counts to each new amount, the experience
// bar with its level text and "+{0}xp" pop-ups, and the two-layer bar that plays changes as queued
// segments (a gain across levels fills to the end, empties, and fills again).

#include "economy/CurrencyType.h"
#include "platform/core/Component.h"
#include "platform/core/Event.h"
#include "platform/data/Localization.h"
#include "platform/math/Math.h"
#include "platform/tween/Tween.h"
#include "ui/UiTerms.h"

#include <vector>

namespace platform {
class Image;
class RectTransform;
class Text;
struct Template;
} // namespace platform

namespace game {

/// Shows one currency and counts up or down to each new amount over 0.5 s.
class CurrencyCounter final : public platform::Component {
public:
    CurrencyType currencyType = CurrencyType::Money;

    void ValueChanged(int oldValue, int newValue, bool set);
    int DisplayedValue() const { return _tempValue; }

protected:
    void Start() override;

private:
    platform::Routine WaitForCurrencies();

    platform::Text* _text = nullptr;
    int _tempValue = 0;
};

/// Two fill layers: the front shows the reached value at once, the back fills toward it at a steady rate,
/// one queued segment after another.
class Bar final : public platform::Component {
public:
    platform::Event<> OnBarLevelUpEvent; ///< a segment that ends a level has been played
    platform::Image* barIndicator = nullptr;
    platform::Image* additionalIndicator = nullptr;
    float additionalIndicatorSpeed = 1.0f; ///< [Units: s] to fill a whole bar

    struct BarQueueUnit {
        platform::Sequence sequence;
        float fillAmountLength = 0.0f;
        float fillAmountTarget = 0.0f;
        bool isLevelUp = false;
    };

    void UpdateBar(float currValue, float newValue, float maxValue, bool set);
    float GetSpeed(const BarQueueUnit& unit) const
    {
        return unit.fillAmountLength * additionalIndicatorSpeed;
    }
    int QueuedSegments() const { return static_cast<int>(_barUnitsQueue.size() - _head); }

private:
    void PlaySequenceFromQueue();
    void Complete();

    float _currFill = 0.0f;
    // First in, first out: the head is _barUnitsQueue[_head]; emptied queues keep their capacity, so
    // queueing allocates nothing once warm.
    std::vector<BarQueueUnit> _barUnitsQueue;
    size_t _head = 0;
};

/// "Lvl {0}." and the bar; flashes on every change, pops "+{0}xp" for every gain and reports level-ups
/// as the bar reaches them.
class ExperienceBar final : public platform::Component {
public:
    platform::Event<> OnReachedLevelUp; ///< the scene binds the chest widget's box animation here
    Bar* bar = nullptr;
    platform::Text* levelText = nullptr;
    const platform::Template* xpTextTemplate = nullptr; ///< pooled "+{0}xp" label (a Text on its root)
    platform::Image* barImage = nullptr;                ///< flashes; its fill places the pop-up
    platform::RectTransform* experienceBar = nullptr;   ///< parent of the pop-ups
    platform::Vector4 barImageStartColor{1.0f};

    void ExperienceValueChanged(float currValue, float newValue, float maxValue, bool set);
    void GainedExperience(int experienceValue);
    void LevelUp();

protected:
    void Start() override;
    void OnDestroy() override;

private:
    void RefreshLevelText();
    bool _subscribed = false;
    // Translated once, not at every kill: "Lvl {0}." and "+{0}xp" in English.
    platform::TermText _levelPattern{terms::kXpLevel};
    platform::TermText _gainedPattern{terms::kXpGained};
};

} // namespace game
