#include "economy/PlayerManager.h"

#include "session/EventManager.h"

#include "analytics/AppMetricaWrapper.h"
#include "economy/IChestViews.h"
#include "economy/IEconomyHost.h"
#include "items/IItemHost.h"
#include "items/ItemDatabase.h"
#include "platform/audio/AudioManager.h"
#include "platform/core/Engine.h"
#include "platform/core/Log.h"
#include "platform/core/Random.h"
#include "platform/data/DataReader.h"
#include "platform/data/Localization.h"
#include "platform/save/SaveStore.h"

#include <fmt/format.h>

#include <algorithm>
#include <cmath>
#include <limits>

namespace game {

PlayerManager* PlayerManager::instance = nullptr;

float ExperienceCurves::Evaluate(std::string_view name, int level) const
{
    for (const Curve& curve : curves) {
        if (curve.name != name)
            continue;
        if (curve.values.empty())
            return 0.0f;
        const size_t last = curve.values.size() - 1;
        // Clamps to the table: with three values, level 7 reads index 2 and level -1 reads index
        // 0.
        const size_t index = level < 0 ? 0 : std::min(static_cast<size_t>(level), last);
        return curve.values[index];
    }
    platform::Log::Warning("No experience curve named \"{}\"", name);
    return 0.0f;
}

bool ExperienceCurves::Load(const platform::DataReader& reader)
{
    // Rows are gathered in a local list and moved in only after the whole read succeeds, so a
    // failed load leaves the current curves as they were.
    std::vector<Curve> loaded;
    const platform::DataNode list = reader.Root().Array("curves", 1);
    for (size_t i = 0; i < list.Size() && reader.Ok(); ++i) {
        const platform::DataNode row = list.At(i);
        Curve curve;
        curve.name = row.String("name", false);
        curve.maxLevel = row.Int("maxLevel", 0);
        const platform::DataNode values = row.Array("values", 1);
        // Every value must be positive: the level-up loop subtracts it until the experience falls below.
        for (size_t v = 0; v < values.Size(); ++v)
            curve.values.push_back(values.At(v).AsFloat(1.0f));
        loaded.push_back(std::move(curve));
    }
    if (!reader.Ok())
        return false;
    curves = std::move(loaded);
    return true;
}

bool ExperienceCurves::LoadFile(std::string& error)
{
    return platform::LoadDataFile("curves.json", error, [this](const platform::DataReader& reader) {
        // Without its curve the player manager could never level the player up.
        const auto named = [](const Curve& curve) { return curve.name == kExpBar; };
        if (Load(reader) && std::none_of(curves.begin(), curves.end(), named))
            reader.Fail("/curves", fmt::format("expected a curve named \"{}\"", kExpBar));
    });
}

void PlayerManager::Awake()
{
    // The first manager keeps the slot; a later one does not replace it.
    if (!instance)
        instance = this;
}

void PlayerManager::OnDestroy()
{
    // Only the registered manager clears the pointer, so destroying a duplicate leaves the active
    // one reachable.
    if (instance == this)
        instance = nullptr;
}

void PlayerManager::Start()
{
    StartCoroutine(StartUp());
}

platform::Routine PlayerManager::StartUp()
{
    // Values of an edited or damaged save come back to the nearest sound one (logged): no negative level,
    // experience or chest count; a level past the limit plays on from the limit. Experience is what the
    // current level holds so far: more than the level needs reads as one short of it (the next gain
    // completes the level), where the level-up loop would otherwise run once per level's worth of it.
    constexpr int kMax = std::numeric_limits<int>::max() / 2; // counting on never overflows
    _currLevel = platform::Saves::LoadIntInRange(KEY_SAVE_LEVEL, 0, 0, kMax);
    // Depends on the level restored just above, so the order of these loads matters. If the level
    // needs 20, a saved 50 is read as 19.
    const int needed = MaxExperience();
    _currExperience =
        platform::Saves::LoadIntInRange(KEY_SAVE_EXPERIENCE, 0, 0, needed > 0 ? needed - 1 : kMax);
    _countOfSimpleBox = platform::Saves::LoadIntInRange(KEY_SAVE_SIMPLE_BOX, 0, 0, kMax);
    _countOfAdBox = platform::Saves::LoadIntInRange(KEY_SAVE_ADE_BOX, 0, 0, kMax);
    // Waiting for the end of the frame lets components that subscribe during this frame receive
    // the first event.
    co_await platform::WaitForEndOfFrame();
    OnChangedExperienceEvent.Raise(static_cast<float>(_currLevel), static_cast<float>(_currExperience),
                                   static_cast<float>(MaxExperience()), true);
}

int PlayerManager::MaxExperience() const
{
    const int level = std::min(_currLevel, curves.FirstMaxLevel());
    return static_cast<int>(std::trunc(curves.Evaluate(ExperienceCurves::kExpBar, level)));
}

void PlayerManager::AddExperience(int xpValue)
{
    float from = static_cast<float>(_currExperience);
    // Summed wide and kept where counting on never overflows, whatever the gain.
    constexpr long long kMaxHeld = std::numeric_limits<int>::max() / 2;
    _currExperience =
        static_cast<int>(std::clamp(static_cast<long long>(_currExperience) + xpValue, 0LL, kMaxHeld));
    // A curve value of 0 would never let the loop end; such a table is refused at load (values >= 1). Each
    // level is saved and reported, so a gain worth thousands of levels would stall the frame for minutes:
    // it is capped.
    int levelsGained = 0;
    while (MaxExperience() > 0 && _currExperience >= MaxExperience() && levelsGained < kMaxLevelUpsPerGain &&
           !platform::App::IsStopRequested()) {
        ++levelsGained;
        const int maxExperience = MaxExperience();
        _currExperience -= maxExperience;
        OnChangedExperienceEvent.Raise(from, static_cast<float>(maxExperience),
                                       static_cast<float>(maxExperience), false);
        if ((_currLevel + 1) % 3 == 0) {
            ++_countOfAdBox;
            platform::Saves::SaveInt(KEY_SAVE_ADE_BOX, _countOfAdBox);
        } else {
            ++_countOfSimpleBox;
            platform::Saves::SaveInt(KEY_SAVE_SIMPLE_BOX, _countOfSimpleBox);
        }
        const BoxType earned = (_currLevel + 1) % 3 == 0 ? BoxType::Ad : BoxType::Simple;
        if (boxView)
            boxView->AddBoxToQueue(earned);
        if (platform::AudioManager* audio = platform::AudioManager::Current())
            audio->PlaySound("GettingChest", {}, 1.0f, 0.0f);
        ++_currLevel;
        platform::Saves::SaveInt(KEY_SAVE_LEVEL, _currLevel);
        AppMetricaWrapper::LevelUp(_currLevel);
        from = 0.0f;
    }
    if (MaxExperience() > 0 && _currExperience >= MaxExperience()) {
        if (levelsGained < kMaxLevelUpsPerGain)
            platform::Log::Warning(
                "experience: stopped by the stop signal after {} levels of a gain of {} xp; "
                "the rest dropped",
                levelsGained, xpValue);
        else
            platform::Log::Warning(
                "experience: a gain of {} xp passes more than {} levels at once; {} levels "
                "gained, the rest dropped",
                xpValue, kMaxLevelUpsPerGain, levelsGained);
        _currExperience = MaxExperience() - 1;
    }
    platform::Saves::SaveInt(KEY_SAVE_EXPERIENCE, _currExperience);
    if (_currExperience > 0)
        OnChangedExperienceEvent.Raise(from, static_cast<float>(_currExperience),
                                       static_cast<float>(MaxExperience()), false);
    OnGainedExperienceEvent.Raise(xpValue);
}

void PlayerManager::ButtonOpenBox(int typeIndex)
{
    if (platform::AudioManager* audio = platform::AudioManager::Current())
        audio->PlaySound("ClickButton");
    if (typeIndex == static_cast<int>(BoxType::Simple)) {
        if (_countOfSimpleBox > 0)
            OpenBox(BoxType::Simple, kSimpleBoxDraws);
    } else if (typeIndex == static_cast<int>(BoxType::Ad)) {
        IEconomyHost* host = IEconomyHost::Current();
        if (_countOfAdBox <= 0 || !host)
            return;
        // The box is only spent when the ad pays; a closed or missing ad leaves it for later.
        platform::ObjectHandle self = handle();
        host->TryShowReward(
            "OpenBox",
            [this, self](const std::string&) {
                if (platform::IsAlive(self) && _countOfAdBox > 0)
                    OpenBox(BoxType::Ad, kSimpleBoxDraws * 2);
            },
            nullptr);
    }
}

// Does not check the count itself, so callers must make sure a box of this type is left. The lower
// count is saved before the cards are dealt.
void PlayerManager::OpenBox(BoxType type, int draws)
{
    if (type == BoxType::Simple) {
        --_countOfSimpleBox;
        platform::Saves::SaveInt(KEY_SAVE_SIMPLE_BOX, _countOfSimpleBox);
    } else {
        --_countOfAdBox;
        platform::Saves::SaveInt(KEY_SAVE_ADE_BOX, _countOfAdBox);
    }
    // The returned cards are not needed here, because GetReward has already raised them and shown
    // them.
    GetReward(draws);
    OnOpenBoxEvent.Raise(type, type == BoxType::Simple ? _countOfSimpleBox : _countOfAdBox);
    EventManager::Raise(GameEvents::CHEST_OPENED);
}

std::vector<Card> PlayerManager::GetReward(int lootCount)
{
    std::vector<Card> cards;
    const ItemDatabase* database = IItemHost::Current() ? IItemHost::Current()->Items() : nullptr;
    std::vector<ItemDatabase::Filter> filters;
    filters.push_back([](const Item& item) { return !item.GetItemSaveData().IsAvailable; });
    for (int draw = 0; database && draw < lootCount; ++draw) {
        int count = platform::Random::Range(1, lootCount + 1);
        const Item* item = database->GetItem(filters);
        if (!item)
            continue;
        const int lacking = item->ItemCost() - item->GetItemSaveData().CurrCards;
        count = std::min(count, lacking);
        cards.push_back({item, count});
        item->AddCards(count);
        filters.push_back([item](const Item& other) { return other.ItemName() != item->ItemName(); });
    }
    OnGainedCards.Raise(cards);
    if (!cards.empty()) {
        if (platform::AudioManager* audio = platform::AudioManager::Current())
            audio->PlaySound("UI", "Opening");
        std::vector<Card> shown = cards;
        std::stable_sort(shown.begin(), shown.end(), [](const Card& a, const Card& b) {
            return a.Item->ItemRarity() < b.Item->ItemRarity();
        });
        if (lootView)
            lootView->OpenBox(shown);
    } else {
        OnNothingDealtEvent.Raise();
    }
    return cards;
}

} // namespace game
