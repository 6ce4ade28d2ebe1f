#include "platform/app/EngineServices.h"

#include "platform/anim/AnimationSystem.h"
#include "platform/audio/AudioManager.h"
#include "platform/nav/Navigation.h"
#include "platform/physics/Physics.h"
#include "platform/pool/ObjectPool.h"
#include "platform/save/SaveStore.h"
#include "platform/sdk/LocalAnalyticsSdk.h"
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
        // A set-aside unreadable file is not a start-up error: the save layer has logged it and we start fresh.
    }
    LocalAnalyticsDef analytics;
    analytics.dataDir = config.dataDir;
    LocalAnalyticsSdk& sdk = InstallAnalyticsSdk(engine, analytics);
    // Buffered events reach the disk when the player leaves the app, not only at level events and exit.
    engine.AddHook(Phase::EndOfFrame, [&engine, &sdk, hadFocus = true]() mutable {
        if (hadFocus && !engine.HasFocus())
            sdk.Flush();
        hadFocus = engine.HasFocus();
    });
    Tweens::Install(engine);
    ObjectPool::Of(engine);
    Physics::Install(engine);
    Navigation::Install(engine);
    AnimationSystem::Of(engine);
    AudioManager& audio = AudioManager::Install(engine);
    if (config.openAudioDevice)
        audio.OpenDevice();
    return true;
}

} // namespace platform
