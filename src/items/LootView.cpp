/*
 * Runs the opening of a loot box: single cards first, then the grid of them, then the previous
 * layout. OpenBox resets the state and shows the first card; from then on each ButtonHideView call
 * picks the next step from the card index and two flags, for a grid started and a grid fully
 * shown. With a presenter set, the cards and grid are handed to it while the order and timing stay
 * here.
 */
#include "items/LootView.h"

#include "flow/GameController.h"
#include "platform/audio/AudioManager.h"
#include "platform/core/GameObject.h"
#include "platform/data/Localization.h"
#include "platform/ui/Image.h"
#include "platform/ui/Text.h"
#include "ui/CanvasController.h"
#include "ui/UiTerms.h"

namespace game {

using platform::Tweens;

void CardUI::Fill(const Card& card) const
{
    // A card without an item leaves the widgets showing what they showed before.
    if (!card.Item)
        return;
    const bool resource = card.Item->ItemType() == ItemType::Resource;
    if (cardBack)
        cardBack->color = resource ? resourceBackColor : card.Item->RarityColor();
    if (rarityText)
        rarityText->SetText(resource ? platform::Localization::Translate(terms::kLootResource)
                                     : RarityName(card.Item->ItemRarity()));
    if (itemNameText)
        itemNameText->SetText(card.Item->DisplayName());
    if (itemIcon)
        itemIcon->sprite = card.Item->ItemIcon();
    if (cardCountText)
        cardCountText->SetText(platform::Localization::Format(
            platform::Localization::Translate(terms::kLootCardCount), card.Count));
}

void LootView::OpenBox(std::span<const Card> loot)
{
    if (GameController::instance && GameController::instance->canvasController)
        GameController::instance->canvasController->ShowLayout(LayoutType::BoxOpen);
    _gridStartShowed = false;
    _lootGridShowed = false;
    if (grid)
        grid->gameObject().SetActive(false);
    // Copied because the span does not own the cards, and later taps still read them.
    _currLoot.assign(loot.begin(), loot.end());
    // ShowNextCard increments first, so -1 makes it start at card 0.
    _currShowedCard = -1;
    if (presenter)
        presenter->Open(_currLoot);
    ShowNextCard();
}

void LootView::ShowNextCard()
{
    ++_currShowedCard;
    if (presenter) {
        if (_currShowedCard >= 0 && _currShowedCard < static_cast<int>(_currLoot.size()))
            presenter->ShowCard(_currShowedCard);
        return;
    }
    if (platform::AudioManager* audio = platform::AudioManager::Current())
        audio->PlaySound("UI", "CardDeparture");
    if (_currShowedCard < 0 || _currShowedCard >= static_cast<int>(_currLoot.size()))
        return;
    mainCard.Fill(_currLoot[static_cast<size_t>(_currShowedCard)]);
    if (platform::Transform* t = mainCard.cardTransform) {
        // Ends a pop still running from a quick earlier tap, so two tweens never drive the same
        // scale.
        Tweens::KillTweensOf(t);
        t->SetLocalScale(platform::Vector3(2.0f));
        Tweens::Scale(*t, 1.5f, 0.25f).SetEase(platform::Ease::OutBounce);
    }
}

void LootView::ButtonHideView()
{
    // With three cards, two taps show cards 1 and 2, the third starts the grid, and a further one
    // cuts its animation short or, once it is done, leaves. The cast to int makes an empty box
    // compare with -1 and go straight to the grid.
    if (_currShowedCard < static_cast<int>(_currLoot.size()) - 1) {
        ShowNextCard();
    } else if (!_gridStartShowed) {
        ShowLootGrid();
    } else if (!_lootGridShowed) {
        _gridSequence.Kill(true);
        // Set here too, so the next tap leaves the view whether or not the kill ran the completion
        // callback.
        _lootGridShowed = true;
    } else if (GameController::instance && GameController::instance->canvasController) {
        GameController::instance->canvasController->ShowPreviousLayout();
    }
}

void LootView::ShowLootGrid()
{
    if (platform::Transform* t = mainCard.cardTransform) {
        Tweens::KillTweensOf(t);
        t->SetLocalScale(platform::Vector3(0.0f));
    }
    _gridStartShowed = true;
    _gridSequence = Tweens::CreateSequence();
    if (presenter) {
        // Empty intervals stand in for the scale tweens below, one per card, so the sequence lasts
        // as long as the presenter's grid needs to count as shown.
        for (size_t i = 0; i < _currLoot.size() && i < static_cast<size_t>(kGridCards); ++i)
            _gridSequence.AppendInterval(kGridCardSeconds);
        presenter->ShowGrid(_gridSequence);
    }
    if (grid)
        grid->gameObject().SetActive(!presenter);
    for (size_t i = 0; !presenter && i < gridCards.size() && i < static_cast<size_t>(kGridCards); ++i) {
        const CardUI& card = gridCards[i];
        if (!card.cardTransform)
            continue;
        // Slots beyond the loot stay at scale zero, which hides cards left from a larger box.
        card.cardTransform->SetLocalScale(platform::Vector3(0.0f));
        if (i < _currLoot.size()) {
            card.Fill(_currLoot[i]);
            _gridSequence.Append(Tweens::Scale(*card.cardTransform, 0.7f, kGridCardSeconds));
        }
    }
    // The callback may outlive this component, so it checks the handle before touching a member.
    platform::ObjectHandle self = handle();
    _gridSequence.SetTarget(*this).OnComplete([this, self] {
        if (platform::IsAlive(self))
            _lootGridShowed = true;
    });
}

} // namespace game
