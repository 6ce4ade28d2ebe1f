#pragma once
// The quest list: the active quests, one per authored slot, stacked from the top. Each slot shows the
// quest's name over its goals' texts (through the localisation table), a counting goal with its progress
// ("Flush 6 toilets 3/6") as it counts; on completion it plays its completion animation and reads
// "QUEST COMPLETED". The list follows the quest manager while enabled.

#include "platform/core/Component.h"
#include "platform/core/Routine.h"
#include "platform/tween/Tween.h"

#include <deque>
#include <string>
#include <vector>

namespace platform {
class CanvasGroup;
class RectTransform;
class Text;
class Transform;
} // namespace platform

namespace game {

class Quest;

/// One slot of the list.
class QuestListSlot final : public platform::Component {
public:
    platform::Transform* questMark = nullptr;     ///< the open-quest mark, hidden on completion
    platform::Transform* completeMark = nullptr;  ///< the completed mark, shown on completion
    platform::Transform* completeShine = nullptr; ///< swept across the slot on completion

    /// The quest shown, or null while the slot is free.
    game::Quest* Quest() const { return _quest; }
    bool IsInitialized() const { return _isInitialized; }
    /// Shows `quest`: "<size=13>" + name + "<br><size=11>" + GoalsText.
    void Initialize(game::Quest* quest);
    /// Each goal's translated text, joined by QUEST_GOALS_JOIN; a goal needing more than one raise as
    /// QUEST_PROGRESS with its text, its amount so far (0 to the amount needed) and the amount needed.
    static std::string GoalsText(const game::Quest& quest);
    /// Mark and shine animation; the text turns into the name over "QUEST COMPLETED".
    void PlayComplete();
    /// True while the completion animation plays (0.85 s from PlayComplete).
    bool IsPlayingComplete() const { return _completion.IsActive(); }
    /// The slot's rectangle.
    platform::RectTransform* GetRect();
    platform::Text* GetText();

protected:
    void OnEnable() override;
    /// Shows the goals' new amounts when one has moved.
    void Update() override;

private:
    void ShowGoals();

    game::Quest* _quest = nullptr;
    std::vector<int> _shownAmounts; ///< each goal's amount the text shows
    platform::CanvasGroup* _canvasGroup = nullptr;
    platform::RectTransform* _rectTransform = nullptr;
    platform::Text* _text = nullptr;
    platform::Sequence _completion; ///< the completion animation, while it plays
    bool _isInitialized = false;
};

/// The list of slots.
class QuestList final : public platform::Component {
public:
    platform::Transform* questListParent = nullptr; ///< container of the slots (for designers)
    std::vector<QuestListSlot*> slots;              ///< filled in order
    static constexpr float kSlotSpacing = 5.0f;     ///< [Units: slot units] between stacked slots

    /// Re-stacks the shown slots from the top at the end of this frame.
    void UpdateSlotTransform();

protected:
    void OnEnable() override;
    void OnDisable() override;

private:
    void OnAddQuest(game::Quest* quest);
    void OnQuestCompleted(game::Quest* quest);
    /// Gives the waiting quests slots, in arrival order, while a slot can take one now.
    void PlaceWaitingQuests();
    void ShowQuest(QuestListSlot& slot, game::Quest* quest);
    /// The slot of the earliest completion, or null when no slot shows a completed quest.
    QuestListSlot* OldestCompletedSlot() const;
    platform::Routine PlaceWhenShownProcess(QuestListSlot* slot);
    platform::Routine UpdateSlotTransformProcess();

    float _yPos = 0.0f;
    bool _subscribed = false;
    std::vector<QuestListSlot*> _completedSlots; ///< showing a completed quest, earliest completion first
    std::deque<game::Quest*> _waitingQuests;     ///< arrived with every slot taken, for a completion to end
    platform::RoutineHandle _placing;            ///< waits for that completion
};

} // namespace game
