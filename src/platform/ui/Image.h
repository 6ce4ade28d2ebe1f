#pragma once
// A sprite (or a plain colour) over the object's rect: simple, sliced (a rounded panel whose corners keep
// their size) or filled (health and progress bars, radial timers) with a fill amount clamped to [0, 1].

#include "platform/ui/Graphic.h"

namespace platform {

struct Sprite;

enum class ImageType { Simple, Sliced, Filled };
enum class FillMethod { Horizontal, Vertical, Radial360 };
/// Where a fill starts. Horizontal: Left/Right; vertical: Bottom/Top; radial: the direction of the first ray.
enum class FillOrigin { Left, Right, Bottom, Top };

class Image final : public Graphic {
public:
    const Sprite* sprite = nullptr; ///< null: a plain rectangle of `color`
    ImageType type = ImageType::Simple;
    FillMethod fillMethod = FillMethod::Horizontal;
    FillOrigin fillOrigin = FillOrigin::Left; ///< radial fills start at Bottom, Right, Top or Left
    bool fillClockwise = true;                ///< radial fills only
    bool fillCenter = true;                   ///< sliced only: false leaves the middle out (a frame)
    bool preserveAspect = false;              ///< simple and filled: fit the sprite's aspect inside the rect
    float pixelsPerUnitMultiplier = 1.0f;     ///< sliced: larger values make the corners smaller

    /// [Limit: 0..1] the filled fraction; Filled images only.
    float fillAmount() const { return _fillAmount; }
    void SetFillAmount(float amount) { _fillAmount = Clamp01(amount); }
    /// Sizes the rect to the sprite's native size.
    void SetNativeSize();
    void Populate(UiMeshWriter& out) override;

private:
    void PopulateSliced(UiMeshWriter& out, const Rect& r, const Sprite& s, uint32_t rgba);
    void PopulateFilled(UiMeshWriter& out, const Rect& r, const Sprite& s, uint32_t rgba);

    float _fillAmount = 1.0f;
};

} // namespace platform
