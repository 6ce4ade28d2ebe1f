#pragma once
// A floating damage number over a world point: it pops, turns white and fades, then returns to its pool.

#include "platform/core/Component.h"
#include "platform/math/Math.h"
#include "platform/ui/UiTypes.h"

#include <string_view>

namespace platform {
class CanvasGroup;
struct Template;
class Text;
class Transform;
class WorldAnchor;
} // namespace platform

namespace game {

/// The kind of a floating number; it does not change the look.
enum class DamageTextType : int32_t { Damage = 0, CriticalDamage = 1, Heal = 2, CriticalHeal = 3 };

/// A pooled damage number. Lives 1.6 s from Initialize, then despawns itself.
class DamageText final : public platform::Component {
public:
    /// Shows `value` (already whole) over `worldPos` [Units: m] with a random sideways offset of at most
    /// 10 px, and starts the 1.6 s animation.
    void Initialize(DamageTextType type, const platform::Vector3& worldPos, float value);
    /// As Initialize, with the sideways offset `sideways` and `rise` [Units: px] given, counting for
    /// `owner` (null: for no one).
    void Show(DamageTextType type, const platform::Vector3& worldPos, float value, const void* owner,
              float sideways, float rise);
    /// Adds a hit to the number: it shows the new total, pops again and lives 1.6 s from now.
    void AddHit(float value);

    const void* Owner() const { return _owner; }
    float Total() const { return _total; }           ///< the number shown
    float LastGrowth() const { return _lastGrowth; } ///< [Units: s] game time of Show or the last AddHit
    /// [Units: px] the box the text rests on after its first rise, where a number is placed for now.
    platform::Rect RestingBox();
    /// The same for `text` over the screen point `at` [Units: px] with the number's font and canvas scale.
    platform::Rect RestingBoxAt(platform::Vector2 at, std::string_view text);
    /// Makes `count` resting instances of `tmpl` and the tween records of as many animations at once, so
    /// that up to `count` live numbers (under `parent`) never allocate. Draws no random numbers.
    static void Prewarm(const platform::Template& tmpl, platform::Transform* parent, int count);

    platform::Vector3 TargetPosition() const { return _targetPosition; }
    platform::Vector3 RandomOffset() const { return _randomOffset; }

protected:
    void Awake() override;

private:
    void StartAnimation();

    platform::Text* _valueText = nullptr;
    platform::Vector3 _targetPosition{0.0f};
    platform::Transform* _textTransform = nullptr;
    platform::CanvasGroup* _canvasGroup = nullptr;
    platform::WorldAnchor* _anchor = nullptr;
    platform::Vector3 _randomOffset{0.0f};
    platform::Vector4 _startColor{1.0f};
    platform::Vector3 _restScale{1.0f};
    const void* _owner = nullptr;
    float _total = 0.0f;
    float _lastGrowth = 0.0f;
};

} // namespace game
