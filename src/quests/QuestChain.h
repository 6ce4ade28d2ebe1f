#pragma once
// An ordered chain of quests: one is active at a time; completing it makes the next one active.

#include "quests/Quest.h"

#include <memory>
#include <string>
#include <vector>

namespace game {

class QuestChain {
public:
    std::string name;                           ///< for logs and the inspector
    std::vector<std::unique_ptr<Quest>> quests; ///< in order
    int _activeQuestIndex = 0;

    QuestChain() = default;
    QuestChain(const QuestChain& other); ///< a running copy: the quests are copied as authored
    QuestChain& operator=(const QuestChain&) = delete;
    QuestChain(QuestChain&&) = default;
    QuestChain& operator=(QuestChain&&) = default;

    /// The active quest, or null once every quest of the chain is complete.
    Quest* ActiveQuest() const;
    /// Skips the quests completed in earlier runs, then initialises the first remaining one and follows
    /// its completion.
    void Initialize();
    /// Initialises the active quest (after the previous one completed) and follows its completion.
    void InitializeActive();

private:
    void OnQuestCompleted(Quest* quest);
};

} // namespace game
