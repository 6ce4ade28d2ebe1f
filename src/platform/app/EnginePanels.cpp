/*
 * Registers the engine layer's debug panels with the inspector as callbacks that run later, at
 * drawing time. Each callback looks its services up in the engine again on every draw, so a panel
 * shows current values and copes with a service that is not installed. Nothing is drawn while
 * registering.
 */
#include "platform/app/EnginePanels.h"

#include "platform/app/Inspector.h"
#include "platform/audio/AudioManager.h"
#include "platform/nav/Navigation.h"
#include "platform/pool/ObjectPool.h"
#include "platform/save/SaveStore.h"
#include "platform/sdk/LocalAdSdk.h"
#include "platform/sdk/SocialSdk.h"
#include "platform/tween/Tween.h"

#include <imgui.h>

#include <vector>

namespace platform {

void AddEnginePanels(Engine& engine, Inspector& inspector)
{
    // The vector belongs to the callback, and mutable lets it be cleared and refilled on each
    // draw, which reuses its storage. The engine is captured by reference here and in the other
    // panels, so it must outlive the callbacks.
    inspector.AddPanel("Pools", [&engine, stats = std::vector<PoolStats>()]() mutable {
        ObjectPool* pool = engine.GetService<ObjectPool>();
        if (!pool) {
            ImGui::TextUnformatted("no pool");
            return;
        }
        // Cleared first so that rows from the previous draw do not pile up.
        stats.clear();
        pool->GetStats(stats);
        if (stats.empty())
            ImGui::TextUnformatted("nothing spawned yet");
        for (const PoolStats& s : stats)
            ImGui::Text("%-24s in use %4d  free %4d  made %4d", s.name.c_str(), s.inUse, s.free, s.created);
    });
    inspector.AddPanel("Tweens and routines", [&engine] {
        // Without the tween service this line is left out, while the routine count comes from the
        // engine itself and is still shown.
        if (Tweens* tweens = engine.GetService<Tweens>())
            ImGui::Text("tweens: %d active, %d playing, %d records", tweens->ActiveCount(),
                        tweens->PlayingCount(), tweens->PoolCapacity());
        ImGui::Text("routines: %d running", engine.routines.RunningCount());
    });
    inspector.AddPanel("Navigation", [&engine] {
        if (Navigation* nav = engine.GetService<Navigation>())
            ImGui::Text("surfaces %d, agents %d", nav->SurfaceCount(), nav->AgentCount());
    });
    inspector.AddPanel("Saves and audio", [&engine] {
        // The two halves are independent: a missing save store does not hide the audio line, nor
        // the reverse.
        if (SaveStore* saves = engine.GetService<SaveStore>())
            ImGui::Text("save writes: %s",
                        saves->LastWriteFailed() ? "FAILING (kept in memory, retried)" : "ok");
        if (AudioManager* audio = engine.GetService<AudioManager>())
            ImGui::Text("music '%s' at %.2f, sounds at %.2f, %s output", audio->CurrentPlaylist().c_str(),
                        audio->MusicVolume(), audio->SoundVolume(), audio->HasRealOutput() ? "SDL" : "null");
    });
    // Unit ids and the SDK key stay out of the panel, as they stay out of the log.
    inspector.AddPanel("Ads and social", [&engine] {
        // The counters belong to the local ad network, not to the AdSdk interface. With another
        // implementation, or none, the cast gives null and the ad lines are skipped.
        if (auto* ads = dynamic_cast<LocalAdSdk*>(engine.GetService<AdSdk>())) {
            ImGui::Text("ad network: %s, key %s, %d loading, %d ready, %d loads, %d shows",
                        ads->IsInitialized() ? "initialised" : "not initialised",
                        ads->HasSdkKey() ? "set" : "missing", ads->LoadingUnits(), ads->ReadyUnits(),
                        ads->LoadCalls(), ads->ShowCalls());
            // Placement and time left are asked for only while an ad is on screen.
            if (ads->IsShowing())
                ImGui::Text("on screen: %s for '%s', %.1f s left%s",
                            ads->IsShowingRewarded() ? "rewarded" : "interstitial",
                            ads->ShowingPlacement().c_str(), ads->SecondsLeft(),
                            ads->IsRewardGranted() ? ", reward granted" : "");
        }
        if (SocialSdk* social = engine.GetService<SocialSdk>())
            ImGui::Text("social SDK: %s", social->IsInitialized() ? "initialised" : "not initialised");
    });
}

} // namespace platform
