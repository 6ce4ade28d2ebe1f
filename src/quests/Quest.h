#pragma once
// Quests: a name, a description, goals that track progress and a reward. A goal's progress is stored under
// "Q:{quest name} G:{goal index}" at every count; a completed quest is stored under "Q:{quest name} Done",
// so neither its progress nor its reward is lost or repeated across restarts. The only goal kind,
// EventsGoal, counts raises of named events on the bus.

#include "platform/core/Event.h"

#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace game {

class Item;
class Quest;

struct QuestInfo {
    std::string Name;        ///< shown in the quest list; forms the save keys, so unique among quests
    std::string Description; ///< no screen shows it
};

/// One row of an item reward: `count` cards of `item`, a random number in [countMin, countMax].
struct QuestItemSlot {
    static constexpr int kMaxCount = 1000; ///< the most cards one row may give (no weapon costs more)

    const Item* item = nullptr;
    int countMin = 1; ///< [Limit: 0..kMaxCount]
    int countMax = 2; ///< [Limit: countMin..kMaxCount]
};

struct QuestReward {
    /// The most experience one quest may give: dozens of player levels, far above any tuning.
    static constexpr int kMaxExperience = 10000;

    int Experience = 0;               ///< [Limit: 0..kMaxExperience] given through the player manager
    std::vector<QuestItemSlot> Items; ///< paid as cards
};

/// Progress toward one part of a quest.
class QuestGoal {
public:
    virtual ~QuestGoal() = default;

    std::string Description;              ///< localisation term of the goal's text
    int RequiredAmount = 1;               ///< progress needed
    platform::Event<> GoalCompletedEvent; ///< once, when the goal completes; emptied right after

    bool Completed() const { return _completed; }
    int CurrentAmount() const { return _currentAmount; }

    virtual std::string_view GetDescription() const { return Description; }
    /// Clears Completed and empties GoalCompletedEvent. Stored progress already at the goal counts as
    /// complete at once, without an event.
    virtual void Initialize();
    /// A fresh copy of this goal as authored (the running quest owns its goals).
    virtual std::unique_ptr<QuestGoal> Clone() const = 0;

    void LoadAmount(int savedAmount) { _currentAmount = savedAmount; }
    /// Completes the goal when CurrentAmount >= RequiredAmount.
    void Evaluate();
    /// Where progress is stored; set by the quest before Initialize.
    void SetSaveKey(std::string key) { _saveKey = std::move(key); }

protected:
    /// One step of progress: counted, stored, evaluated. Nothing once the goal is complete.
    void AddProgress();

private:
    void Complete();

    std::string _saveKey;
    int _currentAmount = 0;
    bool _completed = false;
};

struct EventGoalInfo {
    std::string EventName;  ///< a name raised on the bus
    bool Completed = false; ///< authored, not read
};

/// Counts raises of any of its event names: one raise is one step, repeats included, so a goal needs as
/// many raises as it has entries ("EnemyKilled" listed six times: six kills).
class EventsGoal final : public QuestGoal {
public:
    std::vector<EventGoalInfo> events;

    ~EventsGoal() override;
    /// RequiredAmount = the number of entries; registers with the bus once per entry.
    void Initialize() override;
    std::unique_ptr<QuestGoal> Clone() const override;

private:
    void OnEvent();
    void StopListeningAll();
    std::vector<std::string_view> DistinctNames() const;

    bool _listening = false;
};

/// A quest as authored, or a running copy of one.
class Quest {
public:
    QuestInfo Info;
    QuestReward reward;
    platform::Event<Quest*> CompletedEvent; ///< once, when every goal is complete; recreated by Initialize
    std::vector<std::unique_ptr<QuestGoal>> Goals;

    Quest() = default;
    Quest(const Quest& other); ///< copies the authored fields and clones the goals; no listeners
    Quest& operator=(const Quest&) = delete;

    bool Completed() const { return _completed; }
    /// Every goal is complete (also true before the quest raised CompletedEvent, e.g. right after loading).
    bool GoalsComplete() const;
    /// Loads each goal's stored progress, initialises it and listens for its completion.
    void Initialize();
    /// Completed = every goal is complete; when it is, raises CompletedEvent (once).
    void ChekGoals();

    /// "Q:{0} G:{1}": where goal `goalIndex` of quest `questName` keeps its progress.
    static std::string GoalKey(std::string_view questName, int goalIndex);
    /// "Q:{0} Done": 1 once the quest has been completed and paid.
    static std::string DoneKey(std::string_view questName);
    /// Whether the quest was completed in this or an earlier run.
    bool IsStoredDone() const;

private:
    bool _completed = false;
};

} // namespace game
