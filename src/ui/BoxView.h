#pragma once
// The chest widget on the menu: one open button per box type with a count badge. A box earned by a
// level-up pops up, flies into its button and the badge counts it; the widget slides out during play.

#include "session/GameState.h"

#include "economy/IChestViews.h"
#include "economy/PlayerManager.h"
#include "platform/core/Component.h"
#include "platform/core/Event.h"
#include "platform/math/Math.h"

#include <vector>

namespace platform {
class CanvasGroup;
class Image;
class RectTransform;
class Text;
class Transform;
struct Sprite;
struct Template;
} // namespace platform

namespace game {

class BoxView final : public platform::Component, public IBoxQueueView {
public:
    const platform::Sprite* simpleBoxSprite = nullptr;
    const platform::Sprite* adBoxSprite = nullptr;
    const platform::Template* boxTemplate = nullptr; ///< pooled flying box (an Image on its root)
    platform::Transform* canvas = nullptr;           ///< parent of the flying box
    platform::Transform* boxSpawnPoint = nullptr;    ///< where a flying box pops up
    platform::Image* progressBarReward = nullptr;    ///< the next box's icon at the experience bar's end
    platform::Transform* simpleBoxViewTarget = nullptr;
    platform::Transform* adBoxViewTarget = nullptr;
    platform::Transform* simpleButton = nullptr; ///< scaled to 0 while there is no simple box
    platform::Transform* adButton = nullptr;
    float shownX = -33.51675f; ///< [Units: canvas units] anchored x when slid in
    float hiddenX = 40.0f;     ///< [Units: canvas units] anchored x when slid out

    /// (type, count): a box of `type` has landed.
    platform::Event<BoxType, int> OnChangeBoxCount;

    /// Queues the arrival animation of an earned box (once per level gained).
    void AddBoxToQueue(BoxType type) override;
    /// Animates the oldest queued box into its button (once per queued box).
    void ShowBoxAnimation();
    /// Slides the widget in (true) or out; it takes input only in the menu.
    void SetActive(bool value);
    int QueuedBoxes() const { return static_cast<int>(_gainedBoxQueue.size() - _queueHead); }

protected:
    void Start() override;
    void OnDestroy() override;

private:
    void UpdateView();
    void OnOpenBox(BoxType type, int count);
    void ChangedGameState(GameState state);
    const platform::Sprite* SpriteOf(BoxType type) const;
    int CountOf(BoxType type) const;

    platform::Vector3 _simpleBoxTargetPos{0.0f};
    platform::Vector3 _adBoxTargetPos{0.0f};
    PlayerManager* _playerManager = nullptr;
    platform::RectTransform* _rectTransform = nullptr;
    platform::CanvasGroup* _canvasGroup = nullptr;
    std::vector<BoxType> _gainedBoxQueue; ///< first in, first out from _queueHead; capacity kept
    size_t _queueHead = 0;
    bool _subscribed = false;
    bool _stateSubscribed = false;
};

/// The count badge on one box button.
class BoxCounter final : public platform::Component {
public:
    BoxType counterType = BoxType::Simple;

    void ChangeBoxCount(BoxType type, int value);

protected:
    void Start() override;
    void OnDestroy() override;

private:
    BoxView* _boxView = nullptr;
    platform::Text* _valueText = nullptr;
    PlayerManager* _manager = nullptr;
};

} // namespace game
