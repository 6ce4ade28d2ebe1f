/*
 * Turns ad error codes into their reported names and finds the ad SDK registered as a service of
 * the running engine.
 */
#include "platform/sdk/AdSdk.h"

namespace platform {

const char* AdErrorCodeName(AdErrorCode code)
{
    switch (code) {
    case AdErrorCode::NoFill:
        return "NoFill";
    case AdErrorCode::InvalidAdUnitId:
        return "InvalidAdUnitId";
    case AdErrorCode::InvalidSdkKey:
        return "InvalidSdkKey";
    case AdErrorCode::NotInitialized:
        return "NotInitialized";
    case AdErrorCode::NetworkError:
        return "NetworkError";
    case AdErrorCode::InjectedFailure:
        return "InjectedFailure";
    case AdErrorCode::AdNotReady:
        return "AdNotReady";
    case AdErrorCode::FullscreenAdShowing:
        return "FullscreenAdShowing";
    }
    // Reached only by a value outside the enum, such as a cast integer; without a default case,
    // compilers can warn about an unhandled enumerator.
    return "Unspecified";
}

AdSdk* Ads::Current()
{
    Engine* e = Engine::Current();
    return e ? e->GetService<AdSdk>() : nullptr;
}

} // namespace platform
