#include "platform/app/EngineServices.h"

#include "platform/anim/AnimationSystem.h"
#include "platform/audio/AudioManager.h"
#include "platform/nav/Navigation.h"
#include "platform/physics/Physics.h"
#include "platform/pool/ObjectPool.h"
#include "platform/save/SaveStore.h"
#include "platform/sdk/LocalAdSdk.h"
#include "platform/sdk/LocalAnalyticsSdk.h"
#include "platform/sdk/LocalSocialSdk.h"
#include "platform/sdk/NetworkMonitor.h"
#include "platform/tween/Tween.h"

namespace platform {

bool InstallEngineServices(Engine& engine, const ServicesConfig& config, std::string& error)
{
    if (config.dataDir.empty()) {
        InstallSaveServices(engine, SaveDatabase::CreateInMemory());
    } else {
        SaveOpenResult saves = InstallSaveServices(engine, config.dataDir);
        if (!saves) {
            error = saves.error;
            return false;
        }
        // A set-aside unreadable file is not a start-up error: the save layer has logged it and we start
        // fresh.
    }
    NetworkMonitor::Install(
        engine, config.network ? config.network : [] { return true; });
    LocalAnalyticsDef analytics;
    analytics.dataDir = config.dataDir;
    LocalAnalyticsSdk& sdk = InstallAnalyticsSdk(engine, analytics);
    // Buffered events reach the disk when the player leaves the app, not only at level events and exit.
    engine.AddHook(Phase::EndOfFrame, [&engine, &sdk, hadFocus = true]() mutable {
        if (hadFocus && !engine.HasFocus())
            sdk.Flush();
        hadFocus = engine.HasFocus();
    });
    LocalSocialDef social;
    social.dataDir = config.dataDir;
    social.sessionId = sdk.sessionId(); // one launch, one session id in both files
    InstallSocialSdk(engine, social);
    // The network's numbers come from the game's data once it is loaded (LocalAdSdk::Configure); its dice
    // follow the run's seed so a seeded run fills the same way every time.
    LocalAdNetworkDef ads;
    ads.seed = engine.config().seed ^ 0xADu;
    InstallAdSdk(engine, ads);
    Tweens::Install(engine);
    ObjectPool::Install(engine);
    Physics::Install(engine);
    // The crowd steps at 20 Hz, the two frames between coast: a third of the cost of the game's largest
    // system.
    NavigationConfig nav;
    nav.crowdStepFrames = 3;
    Navigation::Install(engine, nav);
    // A test fixture installs the animation system with the engine, before these.
    if (!engine.GetService<AnimationSystem>())
        AnimationSystem::Install(engine);
    AudioManager& audio = AudioManager::Install(engine);
    if (config.openAudioDevice)
        audio.OpenDevice();
    return true;
}

} // namespace platform
