/*
 * Registers two drawing callbacks with the inspector. They capture nothing and fetch EventManager
 * and QuestManager through their static instances on each draw, so a panel shows a short notice
 * while its manager is absent. Nothing here changes quest or event state.
 */
#include "content/QuestInspector.h"

#include "session/EventManager.h"

#include "platform/app/Inspector.h"
#include "quests/QuestManager.h"

#include <imgui.h>

namespace game {

void AddQuestInspectorPanels()
{
    platform::Engine* engine = platform::Engine::Current();
    platform::Inspector* inspector = engine ? engine->GetService<platform::Inspector>() : nullptr;
    if (!inspector)
        return;
    // Panels read the live singletons when drawn, so one registration serves every scene load.
    bool present = false;
    // The name "Event bus" stands for both panels, as they are added together; renaming it means
    // changing this test and the AddPanel call alike, or a second call would add duplicates.
    inspector->ForEachPanel(
        [&present](const platform::Inspector::Panel& p) { present |= p.name == "Event bus"; });
    if (present)
        return;
    inspector->AddPanel("Event bus", [] {
        const EventManager* bus = EventManager::instance;
        if (!bus) {
            ImGui::TextUnformatted("no bus yet");
            return;
        }
        for (const EventInfo& e : bus->events)
            ImGui::Text("%-24s %3d listening", e.key.c_str(), e.listenersCount);
    });
    inspector->AddPanel("Quests", [] {
        const QuestManager* quests = QuestManager::instance;
        if (!quests) {
            ImGui::TextUnformatted("no quest manager");
            return;
        }
        for (const auto& chain : quests->currQuestChains) {
            // Null once the chain has no quest left, so the heading still prints but the lines
            // that read the quest are skipped. The index counts from 0: index 0 of three quests
            // shows "quest 1 of 3".
            const Quest* active = chain->ActiveQuest();
            ImGui::Text("%s: quest %d of %zu%s", chain->name.c_str(), chain->_activeQuestIndex + 1,
                        chain->quests.size(), active ? "" : " (all complete)");
            if (!active)
                continue;
            ImGui::Text("  %s", active->Info.Name.c_str());
            for (const auto& goal : active->Goals)
                ImGui::Text("    %-24s %d/%d%s", goal->Description.c_str(), goal->CurrentAmount(),
                            goal->RequiredAmount, goal->Completed() ? " done" : "");
        }
    });
}

} // namespace game
