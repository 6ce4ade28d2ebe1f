/*
 * Checks the geometry the UI produces and the pixels of the built-in sprites. The Draw tests set
 * up a small UI tree, build its draw list and measure the resulting triangles, vertices and clip
 * rectangle, so nothing is rendered. The list is a snapshot: after a change to the tree or the
 * screen size it has to be built again before it is measured. The Sprites tests need no UI tree;
 * they load an atlas of their own and read its RGBA bytes directly.
 */
#include "UiFixture.h"

#include "platform/ui/Sprite.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <set>
#include <string>
#include <string_view>

using namespace platform;

namespace {

class Draw : public uitest::UiFixture {
protected:
    // Replaces the contents of the shared list, which Area() and the tests then read. The size
    // comes from the engine's input, so a SetScreen call takes effect at the next Build().
    DrawList2D& Build()
    {
        UiSystem::Get().BuildDrawList(list, engine.input.screenWidth, engine.input.screenHeight);
        return list;
    }
    /// The total area of the list's triangles [Units: px^2] and their area-weighted centre.
    float Area(Vector2* centroid = nullptr) const
    {
        // Half the cross product of two edges is a triangle's area: (0,0), (4,0), (0,2) gives |4 *
        // 2 - 0 * 0| / 2 = 4. The absolute value makes winding irrelevant. Overlapping triangles
        // count twice, so a share of the rect also shows that nothing is drawn over itself.
        float total = 0.0f;
        Vector2 weighted{0.0f};
        // Written as i + 2 < size because size() - 2 would wrap round to a huge number on an empty
        // list.
        for (size_t i = 0; i + 2 < list.indices.size(); i += 3) {
            const Vertex2D& a = list.vertices[list.indices[i]];
            const Vertex2D& b = list.vertices[list.indices[i + 1]];
            const Vertex2D& c = list.vertices[list.indices[i + 2]];
            float area = std::fabs((b.x - a.x) * (c.y - a.y) - (c.x - a.x) * (b.y - a.y)) * 0.5f;
            total += area;
            weighted += Vector2((a.x + b.x + c.x) / 3, (a.y + b.y + c.y) / 3) * area;
        }
        // An empty bar has no area to divide by, so its centre is reported as (0, 0).
        if (centroid)
            *centroid = total > 0.0f ? weighted / total : Vector2(0.0f);
        return total;
    }
    DrawList2D list;
};

TEST_F(Draw, FillAmountIsClampedAndFillsItsShareOfTheRect)
{
    RectTransform* rt = MakeBox(root, {0, 0}, {400, 200}, "Bar");
    auto* image = rt->gameObject().AddComponent<Image>();
    image->type = ImageType::Filled;
    const float full = 400.0f * 200.0f;
    struct Case {
        const char* name;
        FillMethod method;
        FillOrigin origin;
        float amount;
        float expectedShare;
        Vector2 centreSide; // which side of the rect's centre the filled part lies on (0: either)
    };
    // The box spans x 340 to 740 and y 860 to 1060, with y growing upwards. A quarter from the
    // left covers 340 to 440, so its centre is x = 390, left of 540. The radial half covers the
    // left side, with its centre at mid-height, so only x is checked.
    const Case cases[] = {
        {"horizontal quarter from the left", FillMethod::Horizontal, FillOrigin::Left, 0.25f, 0.25f, {-1, 0}},
        {"horizontal from the right", FillMethod::Horizontal, FillOrigin::Right, 0.3f, 0.3f, {1, 0}},
        {"vertical from the bottom", FillMethod::Vertical, FillOrigin::Bottom, 0.6f, 0.6f, {0, -1}},
        {"above 1 is a full bar", FillMethod::Horizontal, FillOrigin::Left, 1.5f, 1.0f, {0, 0}},
        {"below 0 is an empty bar", FillMethod::Horizontal, FillOrigin::Left, -0.2f, 0.0f, {0, 0}},
        // From the bottom, clockwise on screen, the first quarter turn sweeps the lower-left quadrant.
        {"radial quarter", FillMethod::Radial360, FillOrigin::Bottom, 0.25f, 0.25f, {-1, -1}},
        {"radial half", FillMethod::Radial360, FillOrigin::Bottom, 0.5f, 0.5f, {-1, 0}},
        {"radial three quarters", FillMethod::Radial360, FillOrigin::Top, 0.75f, 0.75f, {0, 0}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        image->fillMethod = c.method;
        image->fillOrigin = c.origin;
        image->SetFillAmount(c.amount);
        EXPECT_EQ(image->fillAmount(), Clamp01(c.amount));
        Build();
        Vector2 centroid;
        EXPECT_NEAR(Area(&centroid) / full, c.expectedShare, 1e-3f);
        if (c.centreSide.x != 0) {
            EXPECT_EQ(centroid.x < 540.0f, c.centreSide.x < 0);
        }
        if (c.centreSide.y != 0) {
            EXPECT_EQ(centroid.y < 960.0f, c.centreSide.y < 0);
        }
    }
}

TEST_F(Draw, GroupAlphaMultipliesDownTheTreeAndZeroDrawsNothing)
{
    RectTransform* outer = CreateUiObject("Outer", root);
    auto* outerGroup = outer->gameObject().AddComponent<CanvasGroup>();
    outerGroup->alpha = 0.5f;
    RectTransform* inner = CreateUiObject("Inner", outer);
    inner->gameObject().AddComponent<CanvasGroup>()->alpha = 0.5f;
    RectTransform* box = MakeBox(inner, {0, 0}, {100, 100});
    box->gameObject().AddComponent<Image>()->color = {1, 1, 1, 0.8f};
    Build();
    // Four vertices are one quad: the two groups add no geometry of their own. ASSERT, because the
    // next line reads vertex 0.
    ASSERT_EQ(list.vertices.size(), 4u);
    EXPECT_EQ(list.vertices[0].rgba >> 24, 51u); // 0.8 * 0.5 * 0.5 * 255

    outerGroup->alpha = 0.0f;
    Build();
    EXPECT_TRUE(list.vertices.empty());
}

TEST_F(Draw, SlicedPanelsKeepTheirCornersAndMasksClipTheirChildren)
{
    RectTransform* rt = MakeBox(root, {0, 0}, {400, 200}, "Panel");
    auto* panel = rt->gameObject().AddComponent<Image>();
    panel->sprite = UiSystem::Get().GetSprite("panel");
    panel->type = ImageType::Sliced;
    // The panel's column edges are 340, 364, 716 and 740 at full size, and 170, 182, 358 and 370
    // at half size. Stretching the corners with the panel would move the two inner values.
    for (float scale : {1.0f, 0.5f}) {
        SCOPED_TRACE(scale);
        SetScreen(static_cast<int>(1080 * scale), static_cast<int>(1920 * scale));
        Build();
        std::set<float> xs;
        for (const Vertex2D& v : list.vertices)
            xs.insert(std::round(v.x * 100) / 100);
        const float left = (540 - 200) * scale, right = (540 + 200) * scale;
        // 24-unit corners, in pixels at this scale.
        EXPECT_EQ(xs, (std::set<float>{left, left + 24 * scale, right - 24 * scale, right}));
    }

    SetScreen(1080, 1920);
    rt->gameObject().AddComponent<RectMask>();
    // The child spans x 590 to 790 and passes the panel's right edge at 740, so it is kept and
    // clipped. The next box spans 890 to 990, wholly outside.
    RectTransform* child = MakeBox(rt, {150, 0}, {200, 100}, "Sticking out");
    child->gameObject().AddComponent<Image>();
    RectTransform* gone = MakeBox(rt, {400, 0}, {100, 100}, "Scrolled away");
    gone->gameObject().AddComponent<Image>();
    Build();
    EXPECT_EQ(list.vertices.size(), 9u * 4 + 4) << "the panel and the child; the scrolled-away box is culled";
    // The mask lies inside its own rect, so it shares the clipped command with its children.
    ASSERT_EQ(list.commands.size(), 1u);
    const DrawCmd2D& clipped = list.commands[0];
    EXPECT_EQ(clipped.clipX, 340);
    EXPECT_EQ(clipped.clipY, 860);
    EXPECT_EQ(clipped.clipW, 400);
    EXPECT_EQ(clipped.clipH, 200);
}

TEST(Sprites, EveryBuiltInNameHasPixelsInTheAtlas)
{
    SpriteAtlas atlas;
    std::string error;
    ASSERT_TRUE(LoadDefaultSprites(atlas, true, error)) << error;
    for (const char* name : {"white",     "panel",    "bar",       "circle",     "soft_circle", "ring",
                             "coin",      "gem",      "chest",     "chest_ad",   "pistol",      "machine_gun",
                             "rifle",     "smg",      "minigun",   "sniper",     "revolver",    "shotgun",
                             "cannon",    "heart",    "sword",     "coin_stack", "lock",        "sound_on",
                             "sound_off", "music_on", "music_off", "hand",       "star"}) {
        SCOPED_TRACE(name);
        const Sprite* s = atlas.Find(name);
        ASSERT_NE(s, nullptr);
        int painted = 0, clear = 0;
        for (int y = s->y; y < s->y + s->height; ++y) {
            for (int x = s->x; x < s->x + s->width; ++x) {
                // Four bytes per pixel, row by row across the whole atlas, with alpha last; hence
                // the atlas width, not the sprite's, and the + 3.
                uint8_t a = atlas.texture.rgba[(static_cast<size_t>(y) * atlas.texture.width + x) * 4 + 3];
                painted += a > 0;
                clear += a == 0;
            }
        }
        EXPECT_GT(painted, s->width * s->height / 10) << "mostly empty";
        if (std::string_view(name) != "white") {
            EXPECT_GT(clear, 0) << "a shape, not a filled square";
        }
    }
    EXPECT_EQ(atlas.Find("panel")->border, Vector4(48.0f));
}

// Each gun has its own silhouette, so the inventory and the loot cards never show two alike; and the
// advertisement chest is the simple chest's shape in its own colours.
TEST(Sprites, GunIconsAndTheTwoChestsTellApart)
{
    SpriteAtlas atlas;
    std::string error;
    ASSERT_TRUE(LoadDefaultSprites(atlas, true, error)) << error;
    const CpuTexture& tex = atlas.texture;
    auto pixel = [&](const Sprite& s, int x, int y) {
        return &tex.rgba[(static_cast<size_t>(s.y + y) * tex.width + s.x + x) * 4];
    };
    // The share of the pixels either sprite paints (alpha at least half) that only one of them paints.
    auto maskDifference = [&](const Sprite& a, const Sprite& b) {
        // Painted pixels of one sprite only, over those of either. With 100 and 80 painted and 60
        // shared, that is 60 / 120 = 0.5. Two blank sprites give 0, which fails the guns' lower
        // bound.
        int either = 0, one = 0;
        for (int y = 0; y < std::min(a.height, b.height); ++y) {
            for (int x = 0; x < std::min(a.width, b.width); ++x) {
                bool pa = pixel(a, x, y)[3] >= 128, pb = pixel(b, x, y)[3] >= 128;
                either += pa || pb;
                one += pa != pb;
            }
        }
        return either > 0 ? static_cast<float>(one) / static_cast<float>(either) : 0.0f;
    };

    const char* guns[] = {"machine_gun", "rifle",    "smg",     "minigun", "pistol",
                          "sniper",      "revolver", "shotgun", "cannon"};
    // Skipping a >= b leaves out a gun paired with itself and the mirrored pairs, so 9 names give
    // 36 comparisons.
    for (const char* a : guns) {
        for (const char* b : guns) {
            if (std::string_view(a) >= std::string_view(b))
                continue;
            SCOPED_TRACE(std::string(a) + " / " + b);
            ASSERT_NE(atlas.Find(a), nullptr);
            ASSERT_NE(atlas.Find(b), nullptr);
            EXPECT_GT(maskDifference(*atlas.Find(a), *atlas.Find(b)), 0.35f);
        }
    }

    const Sprite* chest = atlas.Find("chest");
    const Sprite* ad = atlas.Find("chest_ad");
    ASSERT_NE(chest, nullptr);
    ASSERT_NE(ad, nullptr);
    EXPECT_LT(maskDifference(*chest, *ad), 0.02f) << "the same chest shape";
    // Wood is red over blue; the advertisement chest is blue over red, with the same gold bands.
    double red[2] = {0, 0}, blue[2] = {0, 0};
    int recoloured = 0, painted = 0;
    for (int y = 0; y < chest->height; ++y) {
        for (int x = 0; x < chest->width; ++x) {
            const uint8_t* c = pixel(*chest, x, y);
            const uint8_t* d = pixel(*ad, x, y);
            // Pixels that are faint in either chest are left out, so both colour sums cover the
            // same pixels.
            if (c[3] < 128 || d[3] < 128)
                continue;
            ++painted;
            red[0] += c[0], blue[0] += c[2], red[1] += d[0], blue[1] += d[2];
            // The three channel differences are added up: (150, 90, 40) against (50, 90, 140)
            // gives 200 and counts, while a gold band that is equal in both gives 0. That is why
            // only more than half must differ.
            recoloured += std::abs(c[0] - d[0]) + std::abs(c[1] - d[1]) + std::abs(c[2] - d[2]) > 90;
        }
    }
    EXPECT_GT(red[0], blue[0]);
    EXPECT_GT(blue[1], red[1]);
    EXPECT_GT(recoloured, painted / 2);
}

} // namespace
