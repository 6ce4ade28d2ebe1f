#pragma once
// Advertising: the game's one entry point to ads. Requests are reported to analytics; the ad network
// wrapper that loads and shows ads plugs in behind IsRewardReady.

#include "platform/core/Component.h"
#include "platform/core/InplaceFunction.h"

#include <string>
#include <string_view>

namespace game {

/// Rewarded ads behind a readiness gate, the stored ads-off switch, and their analytics. Kept across scene
/// loads; a second copy in a reloaded scene removes itself.
class AdManager final : public platform::Component {
public:
    using AdCallback = platform::InplaceFunction<void(const std::string&), 48>;

    static AdManager* Instance; ///< the live manager, or null

    float interstitialDelay = 40.0f; ///< [Units: s] pause between interstitials (no caller uses them)

    /// Stored setting "IsAdOn" (default 1) equals 1.
    static bool IsAdOn();
    static void SetIsAdOn(bool value);
    /// Turns ads off when they are on.
    static void SetAdOff();
    /// Whether a rewarded ad can be shown now (false while no ad network is attached).
    bool IsRewardReady() const;
    /// Reports availability; shows the ad when ready, else calls `onFall(placement)` (either may be empty).
    void TryShowReward(const std::string& placement, int levelNumber, const std::string& levelName,
                       int levelRandom, std::string_view levelType, AdCallback onFinish, AdCallback onFall);

protected:
    void Awake() override;
    void OnDestroy() override;
};

} // namespace game
