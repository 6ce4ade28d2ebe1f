/*
 * Reports the app's activation to the social SDK by one of two paths. If the SDK is already up,
 * Awake reports it directly; otherwise Awake requests initialisation and InitCallback reports it
 * later, adding a logged event that the direct path does not send. The hide handler is registered
 * only with that request.
 */
#include "analytics/FacebookWrapper.h"

#include "platform/core/GameObject.h"
#include "platform/core/Log.h"
#include "platform/core/Time.h"
#include "platform/sdk/SocialSdk.h"

namespace game {

void FacebookWrapper::Awake()
{
    if (platform::SocialSdk* sdk = platform::Social::Current()) {
        if (sdk->IsInitialized()) {
            sdk->ActivateApp();
        } else {
            platform::ObjectHandle self = handle();
            // The SDK calls back on a later frame: the handlers check that this component still exists.
            sdk->Init(
                [this, self] {
                    if (platform::IsAlive(self))
                        InitCallback();
                },
                [this, self](bool shown) {
                    if (platform::IsAlive(self))
                        OnHideGame(shown);
                });
        }
    } else {
        platform::Log::Warning("No social SDK is installed: the app's activation is not reported");
    }
    // Only an object without a parent is marked to survive scene loads; a parented one is left as
    // it is.
    if (!gameObject().transform().parent())
        gameObject().DontDestroyOnLoad();
}

void FacebookWrapper::InitCallback()
{
    platform::SocialSdk* sdk = platform::Social::Current();
    // Being called back does not prove success, so the SDK is looked up afresh and its state
    // tested before use.
    if (!sdk || !sdk->IsInitialized()) {
        platform::Log::Error("Failed to Initialize the Facebook SDK");
        return;
    }
    sdk->ActivateApp();
    platform::AnalyticsParams parameters;
    parameters.Add("fb_content_id", std::string_view("initialized"));
    parameters.Add("fb_description", std::string_view("initialized app!"));
    parameters.Add("fb_success", std::string_view("1"));
    sdk->LogAppEvent("fb_mobile_activate_app", std::nullopt, parameters);
}

void FacebookWrapper::OnHideGame(bool isGameShown)
{
    platform::Time::SetTimeScale(isGameShown ? 1.0f : 0.0f);
}

} // namespace game
