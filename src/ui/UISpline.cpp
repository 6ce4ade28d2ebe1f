#include "ui/UISpline.h"

#include "platform/core/GameObject.h"
#include "platform/ui/RectTransform.h"

#include <array>

namespace game {

void UISpline::Start()
{
    if (!hand)
        return;
    platform::Transform& t = hand->transform();
    platform::Tweens::LocalRotate(t, {0.0f, 0.0f, kTiltDegrees}, kTiltSeconds,
                                  platform::RotateMode::Shortest);
    platform::Tweens::Scale(t, platform::Vector3(1.0f), kGrowSeconds).OnComplete([this] { BeginSweep(); });
}

void UISpline::BeginSweep()
{
    if (points.empty())
        return;
    platform::Transform& t = hand->transform();
    // Where the points stand now, in the hand's parent space: the same path as their screen positions,
    // and one that a resized window scales with the rest of the canvas.
    constexpr size_t kMaxPoints = 16;
    std::array<platform::Vector3, kMaxPoints> path{};
    size_t n = 0;
    const platform::Transform* parent = t.parent();
    for (platform::RectTransform* p : points) {
        if (!p || n == kMaxPoints)
            continue;
        const platform::Vector3 world = p->transform().position();
        path[n++] = parent ? parent->InverseTransformPoint(world) : world;
    }
    if (n == 0)
        return;
    _sweep = platform::Tweens::LocalPath(t, std::span<const platform::Vector3>(path.data(), n), duration)
                 .SetEase(ease)
                 .SetLoops(-1, platform::LoopType::Yoyo);
    if (handle) {
        _sweep.OnUpdate([this] {
            if (hand && handle)
                handle->SetAnchoredPosition(hand->anchoredPosition() + handleOffset);
        });
    }
}

} // namespace game
