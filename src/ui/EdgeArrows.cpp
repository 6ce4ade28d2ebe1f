/*
 * Each frame, LateUpdate decides whether arrows may show at all, and Refresh then walks the
 * enemies in list order and hands the next free arrow to each living one outside the view.
 * PlaceEdgeArrow does the geometry in screen pixels and keeps no state. Arrows in use fill the
 * front of the array, so hiding the rest is one call to HideFrom.
 */
#include "ui/EdgeArrows.h"

#include "ai/AICharacter.h"
#include "flow/GameController.h"
#include "platform/core/GameObject.h"
#include "platform/math/PortableMath.h"
#include "platform/render/Camera.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/RectTransform.h"
#include "ui/CanvasController.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace game {

// On a 1920 x 1080 screen with margin 60, a point at (2880, 1500) in front gives d = (1920, 960),
// scaled to (1, 0.5). The side edge is reached at t = 900 and the top at 960, so the arrow sits at
// (1860, 990), turned about 26.6 degrees.
std::optional<EdgeArrowPlacement> PlaceEdgeArrow(platform::Vector3 screen, platform::Vector2 size,
                                                 float margin)
{
    const bool inFront = screen.z > 0.0f;
    if (inFront && screen.x >= 0.0f && screen.x <= size.x && screen.y >= 0.0f && screen.y <= size.y)
        return std::nullopt;
    const platform::Vector2 middle = size * 0.5f;
    platform::Vector2 d = platform::Vector2(screen.x, screen.y) - middle;
    if (!inFront)
        d = -d;
    // Near the camera's plane the projection runs off toward infinity: only the direction counts.
    const float longest = std::max(std::fabs(d.x), std::fabs(d.y));
    if (!std::isfinite(longest) || longest < 1e-6f)
        d = platform::Vector2(0.0f, -1.0f); // right beside the lens: behind the character, at the bottom
    else
        d /= longest;
    // A margin wider than half the screen is cut to zero room, which leaves the arrow on the
    // middle line instead of past it.
    const platform::Vector2 half = glm::max(middle - platform::Vector2(margin), platform::Vector2(0.0f));
    // The nearer of the two edges the line from the middle crosses.
    float t = std::numeric_limits<float>::max();
    // One component of d is 1 or -1 after the scaling, so at least one of these two tests passes
    // and t gets a real value; the other may be skipped to avoid dividing by almost zero.
    if (std::fabs(d.x) > 1e-6f)
        t = std::min(t, half.x / std::fabs(d.x));
    if (std::fabs(d.y) > 1e-6f)
        t = std::min(t, half.y / std::fabs(d.y));
    EdgeArrowPlacement out;
    out.position = middle + d * t;
    out.angle = glm::degrees(platform::pmath::Atan2(d.y, d.x));
    return out;
}

void EdgeArrows::Awake()
{
    _pointed.reserve(arrows.size());
    HideFrom(0);
}

void EdgeArrows::HideFrom(size_t first)
{
    for (size_t i = first; i < arrows.size(); ++i)
        arrows[i]->SetHidden(true);
}

void EdgeArrows::HideAll()
{
    _pointed.clear();
    HideFrom(0);
}

void EdgeArrows::LateUpdate()
{
    const GameController* game = GameController::instance;
    const bool inLevel = game && game->CurrentGameState() == GameState::Game;
    const bool covered = game && game->canvasController && game->canvasController->IsLoseShown();
    const platform::Camera* camera = platform::Camera::main();
    // inLevel is true only when the controller exists, so Refresh may use it without another test.
    if (!inLevel || covered || !camera)
        HideAll();
    else
        Refresh(game->EnemyList(), camera->Projection());
}

void EdgeArrows::Refresh(const std::vector<AICharacter*>& enemies,
                         const platform::Camera::ScreenProjection& projection)
{
    _pointed.clear();
    if (arrows.empty())
        return;
    const platform::Vector2 size(projection.width, projection.height);
    const platform::Canvas* canvas = arrows[0]->rootCanvas();
    const float marginPx = margin * (canvas ? canvas->scaleFactor() : 1.0f);
    size_t used = 0;
    for (const AICharacter* enemy : enemies) {
        if (used == arrows.size())
            break;
        if (!enemy || enemy->IsDead())
            continue;
        const platform::Vector3 middle =
            enemy->transform().position() + platform::Vector3(0.0f, enemy->Height() * 0.5f, 0.0f);
        const std::optional<EdgeArrowPlacement> place =
            PlaceEdgeArrow(projection.WorldToScreenPoint(middle), size, marginPx);
        if (!place)
            continue;
        platform::RectTransform* arrow = arrows[used++];
        arrow->SetHidden(false);
        platform::Transform& t = arrow->transform();
        t.SetPosition(platform::Vector3(place->position, t.position().z));
        t.SetLocalRotation(
            platform::AngleAxisRadians(glm::radians(place->angle), platform::Vector3(0.0f, 0.0f, 1.0f)));
        _pointed.push_back(enemy);
    }
    HideFrom(used);
}

} // namespace game
