#pragma once
// The quest list panel of the menu screen: a column of quest slots (name over goals, an open mark, a
// completed mark and a shine), built in code under the parent the screen gives it.

namespace platform {
class RectTransform;
}

namespace game {

class QuestList;

/// Slots the panel holds; a longer chain reuses the slots of completed quests.
inline constexpr int kQuestSlots = 3;
/// The slots are laid out in their own units, scaled up to the canvas: the list's rich-text sizes (13 and
/// 11) then read at 34 and 29 canvas units.
inline constexpr float kQuestListScale = 2.6f;

/// Builds the quest list filling `parent` (slots stack from its top-left); the quest manager must exist.
QuestList* BuildQuestList(platform::RectTransform* parent);

} // namespace game
