/*
 * Steps through quests by index. Initialize passes over those stored as done and starts the first
 * one left. A completion only moves the index on, so InitializeActive has to be called afterwards
 * to start the next quest.
 */
#include "quests/QuestChain.h"

namespace game {

QuestChain::QuestChain(const QuestChain& other) : name(other.name), _activeQuestIndex(other._activeQuestIndex)
{
    for (const auto& q : other.quests)
        quests.push_back(std::make_unique<Quest>(*q));
}

Quest* QuestChain::ActiveQuest() const
{
    if (_activeQuestIndex < 0 || _activeQuestIndex >= static_cast<int>(quests.size()))
        return nullptr;
    return quests[static_cast<size_t>(_activeQuestIndex)].get();
}

void QuestChain::Initialize()
{
    _activeQuestIndex = 0;
    while (ActiveQuest() && ActiveQuest()->IsStoredDone())
        ++_activeQuestIndex;
    InitializeActive();
}

void QuestChain::InitializeActive()
{
    if (Quest* quest = ActiveQuest()) {
        quest->Initialize();
        // Must follow Initialize, which replaces CompletedEvent and would drop this listener.
        quest->CompletedEvent.Add(this, &QuestChain::OnQuestCompleted);
    }
}

void QuestChain::OnQuestCompleted(Quest* quest)
{
    (void)quest;
    ++_activeQuestIndex;
}

} // namespace game
