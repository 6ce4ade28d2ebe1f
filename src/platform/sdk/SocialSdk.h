#pragma once
// The social network's SDK the game reports its activation to: initialise (with a completion handler and a
// handler for hiding and showing the game), is-initialised, activate-app and log-app-event. The engine owns
// one as a service (LocalSocialSdk.h is the local implementation); game code reaches it through Social.

#include "platform/core/Engine.h"
#include "platform/core/InplaceFunction.h"
#include "platform/sdk/AnalyticsSdk.h"

#include <optional>
#include <string_view>

namespace platform {

class SocialSdk : public EngineService {
public:
    using InitDelegate = InplaceFunction<void(), 48>;
    using HideGameDelegate = InplaceFunction<void(bool isGameShown), 48>;

    virtual bool IsInitialized() const = 0;
    /// Starts initialising; `onInit` runs once it has finished (on a later frame, successful or not: ask
    /// IsInitialized). `onHideGame(false)` runs whenever the game is covered, `(true)` when it shows again.
    virtual void Init(InitDelegate onInit, HideGameDelegate onHideGame) = 0;
    /// Reports that the app was opened.
    virtual void ActivateApp() = 0;
    /// Logs an app event with an optional numeric value and named parameters in their order.
    virtual void LogAppEvent(std::string_view eventName, std::optional<float> valueToSum,
                             const AnalyticsParams& parameters) = 0;
};

/// Static front door to the running engine's social SDK.
struct Social {
    /// The running engine's SDK, or null.
    static SocialSdk* Current();
};

} // namespace platform
