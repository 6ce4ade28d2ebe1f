#pragma once
// The static ad configuration: the two feature flags, the three ad unit ids and the SDK key. The SDK key
// and the rewarded unit id are stored settings whose defaults are the build's values from
// assets/data/ads.json; neither is ever logged or shown.

#include "platform/data/DataReader.h"
#include "platform/sdk/LocalAdSdk.h"

#include <string>
#include <string_view>

namespace game {

/// What assets/data/ads.json holds.
struct AdsData {
    std::string sdkKey;                  ///< 86 characters of letters, digits, "-" and "_"
    std::string rewardedAdUnitId;        ///< 16 lowercase hexadecimal characters
    platform::LocalAdNetworkDef network; ///< latency, fill rate and countdowns of the local ad network
};

/// Reads ads.json into `out`; false with the reader's error set.
bool LoadAdsData(const platform::DataReader& reader, AdsData& out);

struct ApplovineMaxConfig {
    static constexpr bool AdBunnerFeature = false;                ///< no banner is created or shown
    static constexpr std::string_view BannerAdUnitId = "-";       ///< no unit
    static constexpr std::string_view InterstitialAdUnitId = "-"; ///< no unit: loads fail and are retried

    static constexpr std::string_view KEY_SDK_KEY = "ads_sdk_key";
    static constexpr std::string_view KEY_REWARDED_AD_UNIT_ID = "ads_rewarded_unit_id";

    /// The stored setting "ads_rewarded_unit_id", else the build's unit. A stored value of the wrong form
    /// is ignored with a warning that names the key only.
    static std::string RewardedAdUnitId();
    /// The stored setting "ads_sdk_key", else the build's key; a stored value of the wrong form is ignored
    /// as above.
    static std::string SdkKey();
    /// The build's values (from ads.json); set once the game's data is loaded.
    static void SetDefaults(std::string sdkKey, std::string rewardedAdUnitId);
};

} // namespace game
