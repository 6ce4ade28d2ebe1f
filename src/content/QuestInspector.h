#pragma once
// The inspector's panels for the quests: the event bus's names with their listener counts, and every
// running chain with its active quest and goal progress.

namespace game {

/// Adds the panels to the running engine's inspector, once per inspector; nothing without one.
void AddQuestInspectorPanels();

} // namespace game
