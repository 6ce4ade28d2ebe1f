#pragma once
// The quest manager runs quest chains: it copies each chain it is given, follows the active quest of every
// chain, pays a completed quest's reward (experience through the player manager, items as cards), then
// starts and announces the chain's next quest. The quest list listens to its two events.

#include "platform/core/Component.h"
#include "platform/core/Event.h"
#include "quests/QuestChain.h"

#include <memory>
#include <vector>

namespace game {

class QuestManager final : public platform::Component {
public:
    static QuestManager* instance; ///< the first manager that comes alive

    platform::Event<Quest*> OnAddQuestEvent;                  ///< a quest became active (shown in the list)
    platform::Event<Quest*> OnQuestCompletedEvent;            ///< a quest completed and was paid
    std::vector<std::unique_ptr<QuestChain>> currQuestChains; ///< the running copies, in adding order

    /// Chains started in Start, in order (the scene builder lists those of quests.json). Not owned.
    std::vector<const QuestChain*> startChains;

    /// Starts a running copy of `questChain`: its first quest not completed in an earlier run is
    /// initialised and announced. A chain whose quests are all complete announces nothing.
    void AddQuestChain(const QuestChain& questChain);
    /// The quests of every running chain, chain by chain, each chain's quests in order.
    std::vector<Quest*> Quests() const;

protected:
    void Awake() override;
    void Start() override;
    void OnDestroy() override;

private:
    void Announce(Quest& quest);
    void QuestCompleted(Quest* quest);
    QuestChain* ChainOf(const Quest* quest) const;
};

} // namespace game
