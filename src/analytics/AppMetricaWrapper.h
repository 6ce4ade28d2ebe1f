#pragma once
// The game's one gateway to the analytics SDK: event and parameter names, how values are formatted, the
// log line of every event, and the play counters the level events carry (kept in the stored settings so
// they survive restarts). Class-wide, no instance, no start-up step. It never activates or configures the
// SDK (the app installs it) and never reads the wall clock.

#include "platform/sdk/AnalyticsSdk.h"

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace game {

/// Static analytics events and counters. Main thread only; nothing is guarded.
///
/// The caches of LevelNumber and LevelLoop belong to the running engine: they are filled on the first read
/// in an engine and dropped when that engine is destroyed (or by ResetCachesForTests), so one engine's
/// counters never leak into the next one's. A scene reload keeps them, as static state does on a device.
class AppMetricaWrapper {
public:
    /// [Units: s] duration of the level being reported; the game controller sets it before each LevelFinish.
    /// Sent as whole seconds, the fraction dropped towards zero (59.9 -> 59, -0.5 -> 0).
    static float TimeGame;

    // Events. Text marked "lower" is lower-cased with fixed culture-independent rules (ToLowerInvariant).
    /// "level_start" (flushed at once): sets LastLevelStarted = nameLevel and LastLevelIsRandom, then sends
    /// level_number, level_name (lower), level_count, level_loop, level_random (0 or 1), level_type.
    static void LevelStart(std::string_view nameLevel, int32_t level_random, std::string_view level_type);
    /// "level_finish" (flushed at once): empties LastLevelStarted, sets LastLevelIsRandom, then sends the
    /// level_start parameters, result (lower) and time (TimeGame in whole seconds).
    static void LevelFinish(std::string_view nameLevel, int32_t level_random, std::string_view level_type,
                            std::string_view result);
    /// "video_ads_available": ad_type, placement, result (all lower), connection (0 or 1).
    static void VideoAdsAvailable(std::string_view adType, std::string_view placement,
                                  std::string_view result, int32_t connection);
    /// "video_ads_started": as VideoAdsAvailable.
    static void VideoAdsStarted(std::string_view adType, std::string_view placement, std::string_view result,
                                int32_t connection);
    /// "video_ads_watch": ad_type, placement, result (lower; a missing one as ""), connection, level_number
    /// (as passed), level_name (lower or ""), level_count, level_random, level_loop, level_type (as passed).
    static void VideoAdsWatch(std::optional<std::string_view> adType,
                              std::optional<std::string_view> placement,
                              std::optional<std::string_view> result, int32_t connection, int32_t levelNumber,
                              std::optional<std::string_view> levelName, int32_t level_random,
                              std::string_view level_type);
    /// "payment_succeed": inapp_id, currency (lower), price, inapp_type (lower). The lower-casing is the same
    /// culture-independent rule as everywhere else, so no device setting changes what is sent.
    static void PaymentSucceed(std::string_view id, std::string_view currency, float price,
                               std::string_view type);
    /// "level_up": level (the new player level).
    static void LevelUp(int32_t level);
    /// "buy_upgrade": upgrade_type (as passed, such as "Health"), level (the new upgrade level).
    static void BuyUpgrade(std::string_view idUpgrade, int32_t level);

    /// Logs DebugLogParams' text at information level, reports the event, and flushes when `urgently`.
    static void ReportEvent(std::string_view message, const platform::AnalyticsParams& parameters,
                            bool urgently);
    /// "message\n" then "name: value\n" per parameter in order (integers in decimal, a missing value empty).
    static std::string DebugLogParams(std::string_view message, const platform::AnalyticsParams& parameters);

    // Counters in the stored settings; each write goes to the stored settings at once.
    static int32_t LevelCount(); ///< "level_count", default 0: level starts ever
    static void SetLevelCount(int32_t value);
    static int32_t LevelNumber(); ///< "levelNumber", default 1: the player's level number; cached
    static void SetLevelNumber(int32_t value);
    static std::string LastLevelStarted(); ///< "lastLevelStarted", default "": the level in progress
    static void SetLastLevelStarted(std::string_view value);
    static int32_t
    LastLevelIsRandom(); ///< "lastLevelIsRandom", default 0: level_random of the last level event
    static void SetLastLevelIsRandom(int32_t value);
    static int32_t LevelExitTime(); ///< "exitTime", default -1: [Units: s since launch] last focus loss
    static void SetLevelExitTime(int32_t value);
    static int32_t LevelStartTime(); ///< "startTime", default -1: [Units: s since launch] last level start
    static void SetLevelStartTime(int32_t value);
    static int32_t LevelLoop(); ///< "levelLoop", default 1: current pass through the level parts; cached
    static void SetLevelLoop(int32_t value);

    /// Forgets the cached LevelNumber and LevelLoop and sets TimeGame back to 0; the next read loads the
    /// counters again. Destroying the engine (or the first use in another engine) does the same; tests call
    /// this for a cold start within one engine.
    static void ResetCachesForTests();

private:
    static void BindCachesToEngine();

    static int32_t _cacheLevelLoop;   ///< -1: not read yet in this engine
    static int32_t _cacheLevelNumber; ///< -1: not read yet in this engine
};

/// `text` with A-Z mapped to a-z and every other byte kept: the same on every device, whatever its locale
/// (an upper-case I always becomes i). Text outside ASCII passes unchanged.
std::string ToLowerInvariant(std::string_view text);

/// `seconds` as whole seconds, the fraction dropped towards zero; NaN reads as 0 and values outside the
/// 32-bit range are clamped to it.
int32_t TruncateSeconds(float seconds);

} // namespace game
