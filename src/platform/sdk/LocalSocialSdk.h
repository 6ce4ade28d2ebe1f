#pragma once
// The local social SDK: every call becomes one JSON line appended to <data-dir>/social.jsonl:
//
//   {"time":"2024-05-01T09:30:00.250Z","session":"<uuid>","call":"activate_app"}
//   {"time":...,"session":...,"call":"log_app_event","event":"fb_mobile_activate_app","value":null,
//    "params":{"fb_content_id":"initialized",...}}
//
// Init finishes on the next frame. The game counts as hidden while the window has no focus: the hide
// handler hears every change. The stored setting "social_fail_init" = 1 makes initialisation fail (tests).

#include "platform/sdk/SocialSdk.h"

#include <cstdint>
#include <functional>
#include <string>

namespace platform {

struct LocalSocialDef {
    std::string dataDir;            ///< where social.jsonl goes; empty: nothing is written
    std::function<int64_t()> clock; ///< wall clock, ms since the Unix epoch; empty: the system clock
    std::string sessionId;          ///< this launch's id; empty: a fresh one
};

class LocalSocialSdk final : public SocialSdk {
public:
    static constexpr std::string_view KEY_FAIL_INIT = "social_fail_init";

    LocalSocialSdk(Engine& engine, LocalSocialDef def);
    ~LocalSocialSdk() override;
    LocalSocialSdk(const LocalSocialSdk&) = delete;
    LocalSocialSdk& operator=(const LocalSocialSdk&) = delete;

    bool IsInitialized() const override { return _initialized; }
    void Init(InitDelegate onInit, HideGameDelegate onHideGame) override;
    void ActivateApp() override;
    void LogAppEvent(std::string_view eventName, std::optional<float> valueToSum,
                     const AnalyticsParams& parameters) override;

    const std::string& path() const { return _path; } ///< empty without a data dir
    int InitCalls() const { return _initCalls; }
    int ActivateCalls() const { return _activateCalls; }
    int AppEvents() const { return _appEvents; }

private:
    void Tick();
    void Append(const std::string& line);

    Engine& _engine;
    LocalSocialDef _def;
    std::string _path;
    std::string _sessionId;
    InitDelegate _onInit;
    HideGameDelegate _onHideGame;
    bool _initPending = false;
    bool _initialized = false;
    bool _hadFocus = true;
    int _hook = 0;
    int _initCalls = 0;
    int _activateCalls = 0;
    int _appEvents = 0;
};

LocalSocialSdk& InstallSocialSdk(Engine& engine, LocalSocialDef def);

} // namespace platform
