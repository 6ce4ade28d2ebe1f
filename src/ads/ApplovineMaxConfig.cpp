/*
 * Supplies the SDK key and the rewarded unit id, preferring a well-formed stored setting to the
 * build's value. LoadAdsData reads and checks the build's values, SetDefaults keeps them in two
 * file-level strings, and the getters look up the setting afresh on each call. SetDefaults must
 * run before the getters, or their fallback is still empty.
 */
#include "ads/ApplovineMaxConfig.h"

#include "platform/core/Log.h"
#include "platform/save/Settings.h"

namespace game {

namespace {

std::string gDefaultSdkKey;
std::string gDefaultRewardedUnit;

// The stored value under `key` when it has the right form, else `fallback`. Values are never logged.
std::string Setting(std::string_view key, const std::string& fallback, bool (*wellFormed)(std::string_view))
{
    // Without an engine or a settings service the getters still work and return the build's value.
    platform::Engine* engine = platform::Engine::Current();
    platform::Settings* settings = engine ? engine->GetService<platform::Settings>() : nullptr;
    if (!settings || !settings->HasKey(key))
        return fallback;
    std::string value = settings->GetString(key, fallback);
    if (wellFormed(value))
        return value;
    platform::Log::Warning("Setting {} does not have the expected form; the build's value is used", key);
    return fallback;
}

} // namespace

bool LoadAdsData(const platform::DataReader& reader, AdsData& out)
{
    platform::DataNode root = reader.Root();
    out.sdkKey = root.String("sdkKey");
    // The form is checked only while the reader has no error, so a failed read is not reported a
    // second time as a malformed value.
    if (reader.Ok() && !platform::IsWellFormedSdkKey(out.sdkKey))
        root.Fail("sdkKey", "expected 86 characters of letters, digits, \"-\" and \"_\"");
    out.rewardedAdUnitId = root.String("rewardedAdUnitId");
    if (reader.Ok() && !platform::IsWellFormedAdUnitId(out.rewardedAdUnitId))
        root.Fail("rewardedAdUnitId", "expected 16 lowercase hexadecimal characters");
    platform::DataNode net = root.Object("network");
    if (net.IsValid()) {
        out.network.loadLatency = net.Float("loadLatencySeconds", 0.0f, 60.0f);
        out.network.fillRate = net.Float("fillRate", 0.0f, 1.0f);
        out.network.rewardedSeconds = net.Float("rewardedSeconds", 1.0f, 120.0f);
        out.network.interstitialSeconds = net.Float("interstitialSeconds", 1.0f, 120.0f);
    }
    // On false, `out` may be partly filled, so callers should use it only after true.
    return reader.Ok();
}

void ApplovineMaxConfig::SetDefaults(std::string sdkKey, std::string rewardedAdUnitId)
{
    gDefaultSdkKey = std::move(sdkKey);
    gDefaultRewardedUnit = std::move(rewardedAdUnitId);
}

std::string ApplovineMaxConfig::RewardedAdUnitId()
{
    return Setting(KEY_REWARDED_AD_UNIT_ID, gDefaultRewardedUnit, &platform::IsWellFormedAdUnitId);
}

std::string ApplovineMaxConfig::SdkKey()
{
    return Setting(KEY_SDK_KEY, gDefaultSdkKey, &platform::IsWellFormedSdkKey);
}

} // namespace game
