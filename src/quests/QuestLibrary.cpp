/*
 * Turns the quest document into quest chains, walking chains, quests, rewards and goals from the
 * outside in. Errors are recorded in the reader: the loops in Load stop once it is no longer ok,
 * and Load checks it a last time before publishing the result. Item rewards are resolved to plain
 * pointers through the caller's lookup, so the items must outlive the library.
 */
#include "quests/QuestLibrary.h"

#include "platform/data/DataReader.h"

#include <set>

namespace game {

namespace {

std::unique_ptr<QuestGoal> LoadGoal(const platform::DataNode& n)
{
    const std::string type = n.String("type");
    if (type != "EventsGoal") {
        n.Fail("type", "expected \"EventsGoal\", got \"" + type + "\"");
        return nullptr;
    }
    auto goal = std::make_unique<EventsGoal>();
    goal->Description = n.String("Description", false);
    const platform::DataNode events = n.Array("events", 1);
    for (size_t i = 0; i < events.Size(); ++i) {
        const platform::DataNode e = events.At(i);
        EventGoalInfo info;
        info.EventName = e.String("EventName", false);
        info.Completed = e.BoolOr("Completed", false);
        // "repeat" stands for that many copies of the entry: a goal of ten kills is one line.
        const int repeat = e.IntOr("repeat", 1, 1, 1000);
        // Each copy counts as one required raise: an entry with repeat 6 and another without it
        // give 7 entries, so RequiredAmount becomes 7.
        for (int r = 0; r < repeat; ++r)
            goal->events.push_back(info);
    }
    goal->RequiredAmount = static_cast<int>(goal->events.size());
    return goal;
}

} // namespace

bool QuestLibrary::Load(const platform::DataReader& reader, const ItemLookup& findItem)
{
    // Chains are built in a local list and moved into place only at the end, so a failed load
    // leaves the previous chains as they were.
    std::vector<QuestChain> loaded;
    std::set<std::string> names;
    const platform::DataNode list = reader.Root().Array("chains", 1);
    for (size_t c = 0; c < list.Size() && reader.Ok(); ++c) {
        const platform::DataNode cn = list.At(c);
        QuestChain chain;
        chain.name = cn.String("name", false);
        const platform::DataNode quests = cn.Array("quests", 1);
        for (size_t q = 0; q < quests.Size() && reader.Ok(); ++q) {
            const platform::DataNode qn = quests.At(q);
            auto quest = std::make_unique<Quest>();
            const platform::DataNode info = qn.Object("Info");
            quest->Info.Name = info.String("Name", false);
            quest->Info.Description = info.StringOr("Description", "");
            // The ok test comes first so that a name that failed to read is neither stored nor
            // reported as a duplicate. The set spans all chains, so two chains cannot share a
            // quest name either.
            if (reader.Ok() && !names.insert(quest->Info.Name).second)
                info.Fail("Name", "expected a quest name no other quest has (it keys the saved progress)");
            const platform::DataNode reward = qn.Object("reward");
            quest->reward.Experience = reward.Int("Experience", 0, QuestReward::kMaxExperience);
            if (reward.Has("Items")) {
                const platform::DataNode items = reward.Array("Items");
                for (size_t i = 0; i < items.Size() && reader.Ok(); ++i) {
                    const platform::DataNode in = items.At(i);
                    QuestItemSlot slot;
                    const std::string itemName = in.String("item", false);
                    // The lookup runs only when the reader is still ok and a function was
                    // supplied; an empty function gives null, which is reported below like an
                    // unknown item.
                    slot.item = reader.Ok() && findItem ? findItem(itemName) : nullptr;
                    if (reader.Ok() && !slot.item)
                        in.Fail("item",
                                "expected the itemName of an item in items.json, got \"" + itemName + "\"");
                    const platform::DataNode count = in.Array("count");
                    if (reader.Ok() && count.Size() != 2)
                        in.Fail("count", "expected [min, max]");
                    if (reader.Ok()) {
                        slot.countMin = count.At(0).AsInt(0, QuestItemSlot::kMaxCount);
                        // The minimum just read is the lower bound for the maximum: [3, 5] is
                        // accepted, [3, 2] is not.
                        slot.countMax = count.At(1).AsInt(slot.countMin, QuestItemSlot::kMaxCount);
                    }
                    quest->reward.Items.push_back(slot);
                }
            }
            const platform::DataNode goals = qn.Array("Goals", 1);
            for (size_t g = 0; g < goals.Size() && reader.Ok(); ++g)
                if (auto goal = LoadGoal(goals.At(g)))
                    quest->Goals.push_back(std::move(goal));
            chain.quests.push_back(std::move(quest));
        }
        loaded.push_back(std::move(chain));
    }
    if (!reader.Ok())
        return false;
    chains = std::move(loaded);
    return true;
}

bool QuestLibrary::LoadFile(const ItemLookup& findItem, std::string& error)
{
    return platform::LoadDataFile("quests.json", error,
                                  [this, &findItem](const platform::DataReader& r) { Load(r, findItem); });
}

} // namespace game
