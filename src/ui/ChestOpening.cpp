#include "ui/ChestOpening.h"

#include "platform/audio/AudioManager.h"
#include "platform/core/GameObject.h"
#include "platform/data/Localization.h"
#include "platform/ui/Image.h"
#include "platform/ui/RectTransform.h"
#include "platform/ui/Text.h"
#include "ui/UiTerms.h"

#include <algorithm>

namespace game {

using platform::Ease;
using platform::Tweens;
using platform::Vector2;
using platform::Vector3;

namespace {

constexpr float kChestPopSeconds = 0.3f; ///< [Units: s] the chest growing in, with an overshoot
constexpr float kShakeSeconds = ChestOpening::kBurstAt - kChestPopSeconds; ///< [Units: s] the rattle
constexpr float kFlightSeconds = 0.4f;     ///< [Units: s] a card from the chest to the showcase
constexpr float kFillSeconds = 0.45f;      ///< [Units: s] its progress bar filling
constexpr float kToGridSeconds = 0.3f;     ///< [Units: s] the card read before flying into its slot
constexpr float kStampSeconds = 0.3f;      ///< [Units: s] UNLOCKED! slamming onto the card
constexpr float kBurstRaysSeconds = 0.35f; ///< [Units: s] the rays growing out of the burst
constexpr float kGridGlowScale = 0.62f;    ///< an unlocked card's rays in the grid: just past its edges

void PlaySound(const char* group, const char* variation)
{
    if (platform::AudioManager* audio = platform::AudioManager::Current())
        audio->PlaySound(group, variation);
}

/// Completes `seq` at once, keeping still the sounds of what it skips (its rattle, burst and swishes would
/// all play in one frame); an UNLOCKED! it lands on still sounds.
void Land(platform::Sequence& seq, bool& landing)
{
    landing = true;
    seq.Kill(true);
    landing = false;
}

platform::Tween AnchoredTo(platform::RectTransform* rt, Vector2 to, float seconds)
{
    return Tweens::To(
        rt->transform(), [rt] { return rt->anchoredPosition(); },
        [rt](Vector2 p) { rt->SetAnchoredPosition(p); }, to, seconds);
}

platform::Tween AlphaTo(platform::Image* image, float alpha, float seconds)
{
    return Tweens::To(
        *image, [image] { return image->color.w; }, [image](float a) { image->color.w = a; }, alpha, seconds);
}

platform::Tween FillTo(platform::Image* image, float fill, float seconds)
{
    return Tweens::To(
        *image, [image] { return image->fillAmount(); }, [image](float v) { image->SetFillAmount(v); }, fill,
        seconds);
}

} // namespace

LootProgress LootProgress::Of(const Card& card)
{
    LootProgress p;
    if (!card.Item || card.Item->ItemType() != ItemType::Weapon || card.Item->ItemCost() <= 0)
        return p;
    p.hasProgress = true;
    p.cost = card.Item->ItemCost();
    p.after = card.Item->GetItemSaveData().CurrCards;
    p.before = std::max(0, p.after - card.Count);
    p.unlocks = p.before < p.cost && p.after >= p.cost;
    return p;
}

Vector2 ChestOpening::GridSlot(int index, int count)
{
    count = std::clamp(count, 1, LootView::kGridCards);
    index = std::clamp(index, 0, count - 1);
    const int rows = (count + 2) / 3;
    const int row = index / 3;
    const int inRow = std::min(3, count - row * 3);
    const float x = (static_cast<float>(index % 3) - 0.5f * static_cast<float>(inRow - 1)) * kSlotWidth;
    const float y = (0.5f * static_cast<float>(rows - 1) - static_cast<float>(row)) * kSlotHeight;
    return {x, y};
}

Vector2 ChestOpening::DealSlot(int index) const
{
    const int count = static_cast<int>(_loot.size());
    return GridSlot(index, count) + Vector2(0.0f, count > 3 ? dealLiftTwoRows : dealLift);
}

void ChestOpening::Start()
{
    _progressSource = PlayerManager::instance;
    if (_progressSource) {
        _progressHandle = _progressSource->handle();
        _progressSource->OnOpenBoxEvent.Add(this, &ChestOpening::BoxOpened);
    }
}

void ChestOpening::OnDestroy()
{
    if (_progressSource && platform::IsAlive(_progressHandle))
        _progressSource->OnOpenBoxEvent.Remove(this, &ChestOpening::BoxOpened);
    _progressSource = nullptr;
}

// The kind of box is known only once it has been spent, right after its cards were dealt and shown: swap
// the picture before the chest has been drawn.
void ChestOpening::BoxOpened(BoxType type, int)
{
    _boxType = type;
    if (chestImage) {
        const auto& sprites = _burst ? openSprites : closedSprites;
        chestImage->sprite = sprites[static_cast<size_t>(type == BoxType::Ad ? 1 : 0)];
    }
}

void ChestOpening::ResetCard(ChestCardUI& ui)
{
    if (ui.rect) {
        Tweens::KillTweensOf(&ui.rect->transform());
        ui.rect->transform().SetLocalScale(Vector3(0.0f));
        ui.rect->transform().SetLocalEulerAngles(Vector3(0.0f));
        ui.rect->SetAnchoredPosition(chestAt);
    }
    if (ui.unlockedStamp) {
        Tweens::KillTweensOf(ui.unlockedStamp);
        ui.unlockedStamp->gameObject().SetActive(false);
    }
    if (ui.glow) {
        Tweens::KillTweensOf(ui.glow);
        ui.glow->gameObject().SetActive(false);
    }
}

void ChestOpening::SetShownCards(int index, int value)
{
    const size_t i = static_cast<size_t>(index);
    _shownCards.at(i) = value;
    const ChestCardUI& ui = cards.at(i);
    const LootProgress& p = _progress.at(i);
    if (ui.progressText)
        ui.progressText->SetText(platform::Localization::Format(
            platform::Localization::Translate(terms::kLootProgress), value, p.cost));
    if (ui.progressFill)
        ui.progressFill->color = value >= p.cost ? ui.fullColor : ui.fillColor;
}

void ChestOpening::Open(std::span<const Card> loot)
{
    _seq.Kill(false);
    _loot.assign(loot.begin(), loot.end());
    if (_loot.size() > cards.size())
        _loot.resize(cards.size()); // the grid shows at most its cards (a box deals at most six)
    _progress.clear();
    _shownCards.clear();
    _burst = false;
    _unlockShowing = false;
    _showcase = -1;
    _boxType = BoxType::Simple;
    for (const Card& card : _loot) {
        _progress.push_back(LootProgress::Of(card));
        _shownCards.push_back(_progress.back().before);
    }
    for (ChestCardUI& ui : cards)
        ResetCard(ui);
    for (size_t i = 0; i < _loot.size(); ++i) {
        ChestCardUI& ui = cards[i];
        ui.card.Fill(_loot[i]);
        const LootProgress& p = _progress[i];
        if (ui.progressBar)
            ui.progressBar->SetActive(p.hasProgress);
        if (p.hasProgress) {
            if (ui.progressFill)
                ui.progressFill->SetFillAmount(static_cast<float>(p.before) / static_cast<float>(p.cost));
            SetShownCards(static_cast<int>(i), p.before);
        }
    }
    for (size_t i = 0; i < _loot.size(); ++i)
        if (_progress[i].unlocks && _loot[i].Item)
            OnWeaponUnlockedEvent.Raise(*_loot[i].Item);

    if (chest) {
        Tweens::KillTweensOf(&chest->transform());
        chest->SetAnchoredPosition(chestAt);
        chest->transform().SetLocalScale(Vector3(0.0f));
        chest->transform().SetLocalEulerAngles(Vector3(0.0f));
    }
    if (chestImage)
        chestImage->sprite = closedSprites[0];
    if (burst) {
        Tweens::KillTweensOf(&burst->transform());
        burst->SetAnchoredPosition(chestAt);
        burst->gameObject().SetActive(false);
    }
    if (flash) {
        flash->SetAnchoredPosition(chestAt);
        flash->gameObject().SetActive(false);
    }

    // The chest pops in, rattles, and bursts open; ShowCard(0) appends the first card's flight.
    platform::ObjectHandle self = handle();
    _seq = Tweens::CreateSequence();
    _seq.SetTarget(*this);
    if (chest) {
        _seq.Append(Tweens::Scale(chest->transform(), 1.0f, kChestPopSeconds).SetEase(Ease::OutBack));
        _seq.InsertCallback(kChestPopSeconds, [this, self] {
            if (platform::IsAlive(self) && !_landing)
                PlaySound("UI", "ChestShake");
        });
        _seq.Insert(kChestPopSeconds, Tweens::PunchRotation(chest->transform(), Vector3(0.0f, 0.0f, 12.0f),
                                                            kShakeSeconds, 9, 1.0f));
        _seq.Join(
            Tweens::PunchScale(chest->transform(), Vector3(0.06f, -0.05f, 0.0f), kShakeSeconds, 9, 1.0f));
    }
    _seq.InsertCallback(kBurstAt, [this, self] {
        if (platform::IsAlive(self))
            Burst();
    });
    if (chest)
        _seq.Insert(kBurstAt, Tweens::PunchScale(chest->transform(), Vector3(0.25f), 0.3f, 6, 0.6f));
    if (flash && flashImage) {
        _seq.Join(Tweens::Scale(flash->transform(), 2.6f, 0.4f).SetEase(Ease::OutCubic));
        _seq.Join(AlphaTo(flashImage, 0.0f, 0.4f).SetEase(Ease::InQuad));
    }
    if (burst)
        _seq.Join(Tweens::Scale(burst->transform(), 1.0f, kBurstRaysSeconds).SetEase(Ease::OutBack));
}

void ChestOpening::Burst()
{
    _burst = true;
    if (!_landing)
        PlaySound("UI", "ChestBurst");
    if (chestImage)
        chestImage->sprite = openSprites[static_cast<size_t>(_boxType == BoxType::Ad ? 1 : 0)];
    if (flash) {
        flash->gameObject().SetActive(true);
        flash->transform().SetLocalScale(Vector3(0.6f));
        if (flashImage)
            flashImage->color.w = 1.0f;
    }
    if (burst) {
        burst->gameObject().SetActive(true);
        burst->transform().SetLocalScale(Vector3(0.2f));
        // The rays turn slowly for as long as the chest stands open (a loop of its own, outside the steps).
        Tweens::LocalRotate(burst->transform(), Vector3(0.0f, 0.0f, -360.0f), 12.0f,
                            platform::RotateMode::Full)
            .SetEase(Ease::Linear)
            .SetRelative()
            .SetLoops(-1);
    }
}

void ChestOpening::AppendCardOut(int index, float at)
{
    const size_t i = static_cast<size_t>(index);
    ChestCardUI& ui = cards[i];
    if (!ui.rect)
        return;
    platform::Transform& t = ui.rect->transform();
    ui.rect->SetAnchoredPosition(chestAt);
    t.SetLocalScale(Vector3(0.0f));
    t.SetLocalEulerAngles(Vector3(0.0f, 0.0f, index % 2 == 0 ? -25.0f : 25.0f));
    t.SetAsLastSibling(); // over the cards already out
    platform::ObjectHandle self = handle();
    _seq.InsertCallback(at, [this, self, index] {
        if (!platform::IsAlive(self))
            return;
        _showcase = index;
        _unlockShowing = false;
        if (!_landing)
            PlaySound("UI", "CardDeparture");
    });
    _seq.Insert(at, AnchoredTo(ui.rect, showcaseAt, kFlightSeconds).SetEase(Ease::OutCubic));
    _seq.Join(Tweens::Scale(t, kShowcaseScale, kFlightSeconds).SetEase(Ease::OutBack));
    _seq.Join(Tweens::LocalRotate(t, Vector3(0.0f), kFlightSeconds).SetEase(Ease::OutQuad));
    if (chest)
        _seq.Join(Tweens::PunchScale(chest->transform(), Vector3(0.12f, -0.1f, 0.0f), 0.25f, 4, 0.5f));
    const LootProgress& p = _progress[i];
    if (!p.hasProgress)
        return;
    if (ui.progressFill)
        _seq.Append(FillTo(ui.progressFill,
                           static_cast<float>(std::min(p.after, p.cost)) / static_cast<float>(p.cost),
                           kFillSeconds));
    else
        _seq.AppendInterval(kFillSeconds);
    _seq.Join(Tweens::To(
                  *this, [this, index] { return _shownCards[static_cast<size_t>(index)]; },
                  [this, index](int v) { SetShownCards(index, v); }, p.after, kFillSeconds)
                  .SetEase(Ease::Linear));
    if (!p.unlocks)
        return;
    _seq.AppendCallback([this, self, index] {
        if (platform::IsAlive(self))
            ShowUnlocked(index);
    });
    if (ui.unlockedStamp)
        _seq.Append(Tweens::Scale(*ui.unlockedStamp, 1.0f, kStampSeconds).SetEase(Ease::OutBack));
    _seq.Join(Tweens::PunchScale(t, Vector3(0.08f), kStampSeconds, 5, 0.6f));
    if (ui.glow)
        _seq.Join(Tweens::Scale(*ui.glow, 1.0f, 0.4f).SetEase(Ease::OutBack));
}

void ChestOpening::ShowUnlocked(int index)
{
    ChestCardUI& ui = cards[static_cast<size_t>(index)];
    _unlockShowing = _showcase == index;
    PlaySound("UI", "Unlocked");
    if (ui.unlockedStamp) {
        ui.unlockedStamp->gameObject().SetActive(true);
        ui.unlockedStamp->SetLocalScale(Vector3(2.2f));
    }
    if (ui.glow) {
        ui.glow->gameObject().SetActive(true);
        ui.glow->SetLocalScale(Vector3(0.2f));
        Tweens::LocalRotate(*ui.glow, Vector3(0.0f, 0.0f, 360.0f), 8.0f, platform::RotateMode::Full)
            .SetEase(Ease::Linear)
            .SetRelative()
            .SetLoops(-1);
    }
}

void ChestOpening::ShowCard(int index)
{
    if (index < 0 || index >= static_cast<int>(_loot.size()))
        return;
    if (index > 0) {
        // A tap: what was still moving lands at once (the card before on show, filled and stamped), then
        // it flies into its slot while the next one comes out.
        Land(_seq, _landing);
        _seq = Tweens::CreateSequence();
        _seq.SetTarget(*this);
        const ChestCardUI& before = cards[static_cast<size_t>(index - 1)];
        if (before.rect) {
            _seq.Insert(0.0f,
                        AnchoredTo(before.rect, DealSlot(index - 1), kToGridSeconds).SetEase(Ease::OutCubic));
            _seq.Join(
                Tweens::Scale(before.rect->transform(), kGridScale, kToGridSeconds).SetEase(Ease::OutQuad));
        }
    }
    // The first card follows the chest's burst in the opening's own sequence; the others leave the chest
    // just after the card before has started for its slot.
    AppendCardOut(index, index == 0 ? kBurstAt + 0.05f : 0.08f);
}

void ChestOpening::ShowGrid(platform::Sequence& grid)
{
    // Everything of the last step lands at once; then, within the loot view's own length for the grid
    // (one interval per card), the chest goes, the grid slides to the middle and each card pops in turn.
    Land(_seq, _landing);
    _showcase = -1;
    _unlockShowing = false;
    const int count = static_cast<int>(_loot.size());
    // A hair short of the grid's own length, so that no rounding of the sums makes it longer.
    const float length = LootView::kGridCardSeconds * static_cast<float>(std::max(count, 1)) - 1e-4f;
    if (chest) {
        grid.Insert(0.0f,
                    Tweens::Scale(chest->transform(), 0.0f, std::min(0.2f, length)).SetEase(Ease::InBack));
    }
    if (burst) {
        grid.Insert(0.0f, Tweens::Scale(burst->transform(), 0.0f, std::min(0.2f, length)));
        platform::ObjectHandle self = handle();
        grid.InsertCallback(length, [this, self] {
            if (!platform::IsAlive(self))
                return;
            Tweens::KillTweensOf(&burst->transform()); // the rays' turning, now that they are gone
            burst->gameObject().SetActive(false);
        });
    }
    for (int i = 0; i < count; ++i) {
        ChestCardUI& ui = cards[static_cast<size_t>(i)];
        if (!ui.rect)
            continue;
        grid.Insert(0.0f, AnchoredTo(ui.rect, GridSlot(i, count), length).SetEase(Ease::OutCubic));
        const float step = length / static_cast<float>(std::max(count, 1)); // each card's turn
        const float at = step * static_cast<float>(i);
        grid.Insert(at, Tweens::Scale(ui.rect->transform(), kGridScale * 1.08f, 0.5f * step));
        grid.Insert(at + 0.5f * step, Tweens::Scale(ui.rect->transform(), kGridScale, 0.5f * step));
        // An unlocked card's rays draw in to a rim, clear of its neighbours.
        if (ui.glow && ui.glow->gameObject().activeSelf())
            grid.Insert(0.0f, Tweens::Scale(*ui.glow, kGridGlowScale, length));
    }
}

} // namespace game
