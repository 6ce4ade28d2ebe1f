#include "quests/QuestManager.h"

#include "analytics/AppMetricaWrapper.h"
#include "economy/PlayerManager.h"
#include "items/Item.h"
#include "platform/core/Log.h"
#include "platform/save/SaveStore.h"
#include "quests/QuestRewards.h"

namespace game {

QuestManager* QuestManager::instance = nullptr;

namespace {

// A quest is paid once in a player's life, so a count fixed by the quest's name is as good as a draw, and
// it leaves the game's random numbers alone: a reward never shifts the rest of a seeded run.
int RewardCount(std::string_view questName, size_t slot, int countMin, int countMax)
{
    if (countMax <= countMin)
        return countMin;
    uint32_t h = 2166136261u; // FNV-1a
    for (char c : questName)
        h = (h ^ static_cast<uint8_t>(c)) * 16777619u;
    h = (h ^ static_cast<uint32_t>(slot)) * 16777619u;
    return countMin + static_cast<int>(h % static_cast<uint32_t>(countMax - countMin + 1));
}

} // namespace

void QuestManager::Awake()
{
    if (!instance)
        instance = this;
}

void QuestManager::Start()
{
    for (const QuestChain* chain : startChains)
        if (chain)
            AddQuestChain(*chain);
}

void QuestManager::OnDestroy()
{
    // The goals leave the bus with their quests; the bus outlives scenes.
    currQuestChains.clear();
    if (instance == this)
        instance = nullptr;
}

void QuestManager::AddQuestChain(const QuestChain& questChain)
{
    currQuestChains.push_back(std::make_unique<QuestChain>(questChain));
    QuestChain& chain = *currQuestChains.back();
    chain.Initialize();
    if (Quest* active = chain.ActiveQuest())
        Announce(*active);
    else
        platform::Log::Info("Quest chain \"{}\": every quest is complete", chain.name);
}

std::vector<Quest*> QuestManager::Quests() const
{
    std::vector<Quest*> out;
    for (const auto& chain : currQuestChains)
        for (const auto& q : chain->quests)
            out.push_back(q.get());
    return out;
}

void QuestManager::Announce(Quest& quest)
{
    for (size_t i = 0; i < quest.Goals.size(); ++i)
        if (quest.Goals[i]->CurrentAmount() > 0)
            platform::Log::Info("Quest \"{}\" goal {}: {}/{} from the save", quest.Info.Name, i,
                                quest.Goals[i]->CurrentAmount(), quest.Goals[i]->RequiredAmount);
    OnAddQuestEvent.Raise(&quest);
    quest.CompletedEvent.Add(this, &QuestManager::QuestCompleted);
    // Progress stored at every goal's amount (a run that ended between the last count and the completion
    // record): the quest completes now rather than at a raise that would overshoot.
    if (!quest.Goals.empty() && quest.GoalsComplete())
        quest.ChekGoals();
}

QuestChain* QuestManager::ChainOf(const Quest* quest) const
{
    for (const auto& chain : currQuestChains)
        for (const auto& q : chain->quests)
            if (q.get() == quest)
                return chain.get();
    return nullptr;
}

void QuestManager::QuestCompleted(Quest* quest)
{
    // Recorded before paying: a quest is never paid twice, whatever ends the run.
    platform::Saves::SaveInt(Quest::DoneKey(quest->Info.Name), 1);
    const int xp = quest->reward.Experience;
    if (xp > 0) {
        if (PlayerManager::instance)
            PlayerManager::instance->AddExperience(xp);
        else
            platform::Log::Warning("Quest \"{}\": no player manager to give {} xp to", quest->Info.Name, xp);
    }
    int cards = 0;
    for (size_t i = 0; i < quest->reward.Items.size(); ++i) {
        const QuestItemSlot& slot = quest->reward.Items[i];
        if (!slot.item)
            continue;
        const int n = RewardCount(quest->Info.Name, i, slot.countMin, slot.countMax);
        cards += AddQuestCards(*slot.item, n);
    }
    if (PlayerManager* pm = PlayerManager::instance)
        platform::Log::Info("Quest completed: \"{}\" reward {} xp, {} cards (player level {}, {}/{} xp)",
                            quest->Info.Name, xp, cards, pm->CurrLevel(), pm->CurrExperience(),
                            pm->MaxExperience());
    else
        platform::Log::Info("Quest completed: \"{}\" reward {} xp, {} cards", quest->Info.Name, xp, cards);
    platform::AnalyticsParams params;
    params.Add("quest", std::string_view(quest->Info.Name));
    params.Add("experience", static_cast<int32_t>(xp));
    params.Add("cards", static_cast<int32_t>(cards));
    AppMetricaWrapper::ReportEvent("quest_completed", params, false);

    OnQuestCompletedEvent.Raise(quest);
    quest->CompletedEvent.Remove(this, &QuestManager::QuestCompleted);

    // The chain moved its index on before this handler ran: start and announce the next quest.
    QuestChain* chain = ChainOf(quest);
    Quest* next = chain ? chain->ActiveQuest() : nullptr;
    if (next && next != quest) {
        chain->InitializeActive();
        Announce(*next);
    }
}

} // namespace game
