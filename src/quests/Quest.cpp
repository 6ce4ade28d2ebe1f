#include "quests/Quest.h"

#include "session/EventManager.h"

#include "platform/save/SaveStore.h"

#include <fmt/format.h>

#include <algorithm>

namespace game {

void QuestGoal::Initialize()
{
    _completed = false;
    GoalCompletedEvent = platform::Event<>();
    // Progress stored at the goal's amount completed it in an earlier run: it stays complete, and its
    // quest hears of it through Quest::GoalsComplete, not through an event.
    if (RequiredAmount > 0 && _currentAmount >= RequiredAmount)
        _completed = true;
}

void QuestGoal::Evaluate()
{
    if (!_completed && _currentAmount >= RequiredAmount)
        Complete();
}

void QuestGoal::AddProgress()
{
    if (_completed)
        return;
    ++_currentAmount;
    if (!_saveKey.empty())
        platform::Saves::SaveInt(_saveKey, _currentAmount);
    Evaluate();
}

void QuestGoal::Complete()
{
    _completed = true;
    GoalCompletedEvent.Raise();
    GoalCompletedEvent.Clear();
}

EventsGoal::~EventsGoal()
{
    StopListeningAll();
}

void EventsGoal::Initialize()
{
    StopListeningAll(); // a goal initialised again must not count every raise twice
    RequiredAmount = static_cast<int>(events.size());
    QuestGoal::Initialize();
    // Once per name: a name listed twice asks for two raises of it, not one raise counted twice.
    EventManager* bus = EventManager::Instance();
    for (std::string_view name : DistinctNames())
        bus->StartListening(name, this, &EventsGoal::OnEvent);
    _listening = true;
}

std::unique_ptr<QuestGoal> EventsGoal::Clone() const
{
    auto copy = std::make_unique<EventsGoal>();
    copy->Description = Description;
    copy->RequiredAmount = RequiredAmount;
    copy->events = events;
    return copy;
}

std::vector<std::string_view> EventsGoal::DistinctNames() const
{
    // A goal lists few distinct names, however many entries: a linear look through them is enough.
    std::vector<std::string_view> names;
    for (const EventGoalInfo& e : events)
        if (std::find(names.begin(), names.end(), e.EventName) == names.end())
            names.push_back(e.EventName);
    return names;
}

void EventsGoal::OnEvent()
{
    AddProgress();
}

void EventsGoal::StopListeningAll()
{
    if (!_listening)
        return;
    _listening = false;
    for (std::string_view name : DistinctNames())
        EventManager::StopListening(name, this, &EventsGoal::OnEvent);
}

Quest::Quest(const Quest& other) : Info(other.Info), reward(other.reward)
{
    for (const auto& g : other.Goals)
        Goals.push_back(g->Clone());
}

bool Quest::GoalsComplete() const
{
    for (const auto& g : Goals)
        if (!g->Completed())
            return false;
    return true;
}

void Quest::Initialize()
{
    _completed = false;
    CompletedEvent = platform::Event<Quest*>();
    for (size_t i = 0; i < Goals.size(); ++i) {
        QuestGoal& goal = *Goals[i];
        const std::string key = GoalKey(Info.Name, static_cast<int>(i));
        goal.LoadAmount(platform::Saves::LoadInt(key, 0));
        goal.SetSaveKey(key);
        goal.Initialize();
        goal.GoalCompletedEvent.Add(this, &Quest::ChekGoals);
    }
}

void Quest::ChekGoals()
{
    if (_completed)
        return;
    _completed = GoalsComplete();
    if (_completed)
        CompletedEvent.Raise(this);
}

std::string Quest::GoalKey(std::string_view questName, int goalIndex)
{
    return fmt::format("Q:{} G:{}", questName, goalIndex);
}

std::string Quest::DoneKey(std::string_view questName)
{
    return fmt::format("Q:{} Done", questName);
}

bool Quest::IsStoredDone() const
{
    return platform::Saves::LoadInt(DoneKey(Info.Name), 0) != 0;
}

} // namespace game
