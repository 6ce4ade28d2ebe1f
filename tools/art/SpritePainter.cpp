// The built-in UI sprites, painted with signed distance functions: each shape's distance to a pixel centre
// gives an antialiased coverage, and shapes are composited in order like layers. Icon geometry is written
// in a 100 x 100 design square with y down. The art tool writes the result to assets/ui; the game loads
// that file and never paints.

#include "SpritePainter.h"

#include "platform/core/Assert.h"
#include "platform/math/PortableMath.h"
#include "platform/ui/Sprite.h"
#include "platform/ui/UiTypes.h"

#include <algorithm>
#include <cmath>
#include <functional>
#include <vector>

namespace platform {

namespace {

// The packer fits seven 128 px icons in a full row: they start at 4, 136 and so on to 796, and an
// eighth at 928 would run over the edge.
constexpr int kAtlasWidth = 1024;
constexpr int kAtlasHeight = 1024;
constexpr int kGap = 4; ///< [Units: px] between cells, so linear filtering never reads a neighbour

using Sdf = std::function<float(Vector2)>;

// ---- distance functions (design units)
float Circle(Vector2 p, Vector2 c, float r)
{
    return glm::length(p - c) - r;
}

// `half` is the outer half size with the rounded corners included, so `radius` should not exceed
// its smaller side. For centre {50, 64}, half {45, 28} and radius 6, the point (50, 36) gives q =
// (-39, 6) and 6 + 0 - 6 = 0: it lies on the outline.
float Box(Vector2 p, Vector2 c, Vector2 half, float radius = 0.0f, float angleDeg = 0.0f)
{
    Vector2 q = p - c;
    if (angleDeg != 0.0f) {
        // The point is turned by the opposite angle instead of turning the box. With y pointing
        // down, a positive angle shows the box turned clockwise.
        float a = -angleDeg * Deg2Rad;
        q = {q.x * pmath::Cos(a) - q.y * pmath::Sin(a), q.x * pmath::Sin(a) + q.y * pmath::Cos(a)};
    }
    q = glm::abs(q) - half + Vector2(radius);
    // The first term measures the distance outside the inner box, the second is negative when the
    // point is inside it; at any point one of the two is zero. Taking off the radius pushes the
    // outline back out with round corners.
    return glm::length(glm::max(q, Vector2(0.0f))) + std::min(std::max(q.x, q.y), 0.0f) - radius;
}

float Capsule(Vector2 p, Vector2 a, Vector2 b, float r)
{
    Vector2 pa = p - a, ba = b - a;
    // The share of the way from a to b nearest to the point, held to 0..1 so that the ends become
    // round caps. The two ends must differ, or this divides by zero.
    float h = Clamp01(glm::dot(pa, ba) / glm::dot(ba, ba));
    return glm::length(pa - ba * h) - r;
}

/// Not exact away from the outline, which is all coverage needs.
float Ellipse(Vector2 p, Vector2 c, Vector2 r)
{
    // Measures in a space where the ellipse is a unit circle and scales back by the smaller
    // radius. Along the long axis the value grows more slowly: one unit past the tip of a {38, 13}
    // ellipse reads 1/38 * 13 = 0.34. A Ring of fixed width therefore comes out wider at the long
    // ends.
    return (glm::length((p - c) / r) - 1.0f) * std::min(r.x, r.y);
}

// Takes the smallest distance to an edge and finds the sign by counting the edges that a
// horizontal line from the point crosses. The corners may run either way round and the shape may
// be concave. It needs at least one corner, and neighbouring corners must differ, or an edge has
// length zero and the division fails.
float Polygon(Vector2 p, const std::vector<Vector2>& v)
{
    // Squared distances are compared, so a single square root at the end is enough.
    float d = glm::dot(p - v[0], p - v[0]);
    float s = 1.0f;
    for (size_t i = 0, j = v.size() - 1; i < v.size(); j = i, ++i) {
        Vector2 e = v[j] - v[i], w = p - v[i];
        Vector2 b = w - e * Clamp01(glm::dot(w, e) / glm::dot(e, e));
        d = std::min(d, glm::dot(b, b));
        // One end of the edge is tested with >= and the other with <, so a line passing exactly
        // through a shared corner counts it for one edge and not for both.
        bool c1 = p.y >= v[i].y, c2 = p.y<v[j].y, c3 = e.x * w.y> e.y * w.x;
        // The two cases are an edge going up and one going down past the point. Each crossing
        // flips the sign: an odd number leaves the point inside, an even number outside.
        if ((c1 && c2 && c3) || (!c1 && !c2 && !c3))
            s = -s;
    }
    return s * std::sqrt(d);
}

// A point is in the union when it is in either shape, so the smaller distance wins. This leaves
// the outline exact, though the depth inside an overlap is not.
float Union(float a, float b)
{
    return std::min(a, b);
}
float Subtract(float a, float b)
{
    // Negating b turns its inside out; what is left is inside a and outside b.
    return std::max(a, -b);
}
float Intersect(float a, float b)
{
    return std::max(a, b);
}
float Ring(float circleDistance, float halfWidth)
{
    // Folding the distance at the outline gives a band on both sides of it: Ring(Circle(p, c, 43),
    // 6) covers radii 37 to 49. It works on other shapes too, such as the box of the submachine
    // gun's stock.
    return std::fabs(circleDistance) - halfWidth;
}

std::vector<Vector2> Star(Vector2 c, float outer, float inner, int points)
{
    std::vector<Vector2> v;
    for (int i = 0; i < points * 2; ++i) {
        // Starts at -90 degrees, which is straight up as y points down, and then takes outer and
        // inner corners in turn. Five points give ten corners, 36 degrees apart.
        float a = (-90.0f + 180.0f / static_cast<float>(points) * static_cast<float>(i)) * Deg2Rad;
        float r = i % 2 == 0 ? outer : inner;
        v.push_back(c + Vector2(pmath::Cos(a), pmath::Sin(a)) * r);
    }
    return v;
}

// ---- painting
struct Layer {
    Sdf sdf;
    Vector4 color;
};

// Paints a cell in floating point first and copies it into the texture when it is complete. It
// holds a reference to the texture, which has to be sized before painting and must outlive the
// painter.
class Painter {
public:
    Painter(CpuTexture& tex) : _tex(tex) {}

    /// Composites `layers` into the cell; `design` design units span the cell's width.
    void Paint(int x0, int y0, int w, int h, float design, const std::vector<Layer>& layers)
    {
        _cell.assign(static_cast<size_t>(w) * h, Vector4(0.0f));
        // Pixels per design unit, taken from the width and used for both axes, so shapes are not
        // stretched in a cell that is not square. An icon has 128 / 100 = 1.28.
        const float pxPerUnit = static_cast<float>(w) / design;
        for (int y = 0; y < h; ++y) {
            for (int x = 0; x < w; ++x) {
                // Samples at the pixel's centre: the first pixel of an icon is at 0.5 / 1.28 =
                // 0.39 units.
                Vector2 p{(static_cast<float>(x) + 0.5f) / pxPerUnit,
                          (static_cast<float>(y) + 0.5f) / pxPerUnit};
                Vector4& dst = _cell[static_cast<size_t>(y) * w + x];
                for (const Layer& l : layers) {
                    // The distance in pixels becomes coverage: half a pixel inside the outline
                    // gives 1, on it 0.5 and half a pixel outside 0. Without the factor, the soft
                    // edge would be one design unit wide instead of one pixel.
                    float cover = Clamp01(0.5f - l.sdf(p) * pxPerUnit);
                    Over(dst, l.color, cover);
                }
            }
        }
        Store(x0, y0, w, h);
    }

    /// A radial alpha falloff: full at the centre, zero at the rim (shadows, glows).
    void PaintSoft(int x0, int y0, int size)
    {
        _cell.assign(static_cast<size_t>(size) * size, Vector4(0.0f));
        const float r = static_cast<float>(size) * 0.5f;
        for (int y = 0; y < size; ++y) {
            for (int x = 0; x < size; ++x) {
                // Dividing by r - 1 makes the fade end one pixel before the cell's edge: at 128 px
                // it reaches zero 63 px from the middle, so the glow is not cut off by the border.
                float d = glm::length(Vector2(x + 0.5f - r, y + 0.5f - r)) / (r - 1.0f);
                float a = Clamp01(1.0f - d);
                // Squaring eases the fade near the rim; halfway out the alpha is 0.25 instead of
                // 0.5. The colour is white throughout, so only the alpha carries the shape.
                _cell[static_cast<size_t>(y) * size + x] = {1.0f, 1.0f, 1.0f, a * a};
            }
        }
        Store(x0, y0, size, size);
    }

private:
    // Lays a colour over what is there, with colours not multiplied by their alpha. Over an empty
    // pixel the result keeps the source colour unchanged at alpha `sa`; half coverage over an
    // opaque pixel gives the mean of both colours at alpha 1.
    static void Over(Vector4& dst, const Vector4& src, float cover)
    {
        float sa = src.w * cover;
        // Skipping empty coverage also prevents a division by zero, since `oa` would be 0 where
        // both source and target are transparent.
        if (sa <= 0.0f)
            return;
        float oa = sa + dst.w * (1.0f - sa);
        Vector3 rgb = (Vector3(src) * sa + Vector3(dst) * dst.w * (1.0f - sa)) / oa;
        dst = Vector4(rgb, oa);
    }

    // Copies the finished cell to (x0, y0) in the texture. The target is not checked here: the
    // caller has to pass a rectangle that lies within the texture, which the packer sees to.
    void Store(int x0, int y0, int w, int h)
    {
        // Transparent pixels take the colour of their painted neighbours, so filtering at shape edges blends
        // toward the shape's own colour rather than toward black.
        for (int pass = 0; pass < 2; ++pass) {
            // Reads come from the old copy and writes go to the new one, so a pass spreads colour
            // by exactly one pixel whatever the scan order. The two passes reach two pixels out.
            std::vector<Vector4> next = _cell;
            for (int y = 0; y < h; ++y) {
                for (int x = 0; x < w; ++x) {
                    Vector4& c = next[static_cast<size_t>(y) * w + x];
                    if (c.w > 0.0f)
                        continue;
                    Vector3 sum(0.0f);
                    float n = 0.0f;
                    for (int dy = -1; dy <= 1; ++dy) {
                        for (int dx = -1; dx <= 1; ++dx) {
                            int nx = x + dx, ny = y + dy;
                            if (nx < 0 || ny < 0 || nx >= w || ny >= h)
                                continue;
                            const Vector4& o = _cell[static_cast<size_t>(ny) * w + nx];
                            // Counts painted pixels, black ones included, and also pixels that the
                            // first pass gave a colour while their alpha stayed 0. Without the
                            // second test the second pass would add nothing.
                            if (o.w > 0.0f || (o.x + o.y + o.z) > 0.0f) {
                                sum += Vector3(o);
                                n += 1.0f;
                            }
                        }
                    }
                    if (n > 0.0f)
                        c = Vector4(sum / n, 0.0f);
                }
            }
            _cell.swap(next);
        }
        for (int y = 0; y < h; ++y) {
            for (int x = 0; x < w; ++x) {
                const Vector4& c = _cell[static_cast<size_t>(y) * w + x];
                uint8_t* px = &_tex.rgba[(static_cast<size_t>(y0 + y) * _tex.width + x0 + x) * 4];
                for (int k = 0; k < 4; ++k)
                    px[k] = static_cast<uint8_t>(Clamp01(c[k]) * 255.0f + 0.5f);
            }
        }
    }

    CpuTexture& _tex;
    std::vector<Vector4> _cell;
};

/// Hands out cells left to right, row by row.
struct CellPacker {
    int x = kGap, y = kGap, rowHeight = 0;
    void Next(int w, int h, int& outX, int& outY)
    {
        // The gap on the right is part of the test, so a cell also keeps its distance from the
        // texture's edge. A 128 px cell still fits at x = 892, because 892 + 128 + 4 is exactly
        // 1024.
        if (x + w + kGap > kAtlasWidth) {
            x = kGap;
            y += rowHeight + kGap;
            rowHeight = 0;
        }
        // A full atlas is a programming error in the sprite list, never a write past the texture.
        FP_ASSERT(y + h + kGap <= kAtlasHeight, "the built-in sprites outgrew their atlas");
        outX = x;
        outY = y;
        x += w + kGap;
        // The next row starts below the tallest cell of this one, so small cells can share a row
        // with icons.
        rowHeight = std::max(rowHeight, h);
    }
};

Layer Fill(Sdf sdf, uint32_t rgb, float alpha = 1.0f)
{
    return {std::move(sdf), ColorFromHex(rgb, alpha)};
}
/// The same shape grown by `width` design units: drawn first, it outlines the shape.
Layer Outline(Sdf sdf, float width, uint32_t rgb)
{
    // Subtracting moves the outline outward and rounds outer corners. Some icons pass a width of 0
    // and add a constant to the fill's distance instead: the rim then lies inside the shape, and
    // the icon does not grow toward the edge of its cell.
    return {[sdf = std::move(sdf), width](Vector2 p) { return sdf(p) - width; }, ColorFromHex(rgb)};
}

constexpr uint32_t kWhite = 0xFFFFFF;
constexpr uint32_t kGold = 0xFFC83D;
constexpr uint32_t kGoldDark = 0xC98A12;
constexpr uint32_t kGoldMid = 0xE0A526;
constexpr uint32_t kTrim = 0xF2B544;
constexpr uint32_t kInk = 0x1E2A3A;

/// The colours of a chest: its dark outline, the body, the lid and the metal of bands and lock plate.
struct ChestColors {
    uint32_t edge, body, lid, trim;
};

/// A chest seen from the front: a lid over a body, two bands, a rim and a lock plate. The advertisement
/// chest's plate carries a white "play" triangle on a dark badge instead of a keyhole.
std::vector<Layer> ChestLayers(const ChestColors& k, bool playSign)
{
    // Later layers cover earlier ones. The dark shapes are 4 units larger on each side than the
    // coloured ones above them, 45 x 28 against 41 x 24, and what sticks out is the outline.
    std::vector<Layer> layers = {
        Fill(
            [](Vector2 p) {
                return Box(p, {50, 64}, {45, 28}, 6.0f);
            },
            k.edge),
        Fill(
            [](Vector2 p) {
                return Box(p, {50, 64}, {41, 24}, 4.0f);
            },
            k.body),
        Fill(
            [](Vector2 p) {
                return Box(p, {50, 30}, {45, 17}, 10.0f);
            },
            k.edge),
        Fill(
            [](Vector2 p) {
                return Box(p, {50, 31}, {41, 13}, 8.0f);
            },
            k.lid),
        Fill(
            [](Vector2 p) {
                return Union(Box(p, {24, 52}, {5, 38}), Box(p, {76, 52}, {5, 38}));
            },
            k.trim),
        Fill(
            [](Vector2 p) {
                return Box(p, {50, 46}, {45, 3.5f});
            },
            k.trim),
    };
    if (!playSign) {
        layers.push_back(Fill([](Vector2 p) { return Box(p, {50, 50}, {10, 12}, 3.0f); }, k.trim));
        // The keyhole is a round hole joined to a narrow slot, in the outline's colour on top of
        // the plate.
        layers.push_back(Fill(
            [](Vector2 p) {
                return Union(Circle(p, {50, 47}, 3.5f), Box(p, {50, 53}, {1.5f, 5}));
            },
            k.edge));
        return layers;
    }
    // A bigger plate, so the sign reads on the small chest buttons.
    static const std::vector<Vector2> play = {{45.5f, 42.0f}, {45.5f, 60.0f}, {60.5f, 51.0f}};
    layers.push_back(Outline([](Vector2 p) { return Box(p, {50, 51}, {14, 14}, 4.0f); }, 1.5f, k.edge));
    layers.push_back(Fill([](Vector2 p) { return Box(p, {50, 51}, {14, 14}, 4.0f); }, k.trim));
    layers.push_back(Fill([](Vector2 p) { return Circle(p, {50, 51}, 11.0f); }, k.edge));
    // Adding 0.5 shrinks the triangle by half a unit. Its farthest corner is 10.5 from the badge's
    // centre, so it stays within the radius of 11.
    layers.push_back(Fill([](Vector2 p) { return Polygon(p, play) + 0.5f; }, kWhite));
    return layers;
}

/// The same chest burst open: the lid thrown back shows its dark inside above the body, and the chest's
/// mouth glows gold. The body, bands and plate stay where the closed chest has them, so swapping the two
/// pictures reads as the lid flying up.
std::vector<Layer> OpenChestLayers(const ChestColors& k, bool playSign)
{
    // The order makes the depth: the lid lies at the back, the mouth's dark rim and two glowing
    // ellipses come over it, and the body then hides the lower part of the mouth. The body's foot
    // is at 68 + 24 = 92, the same as the closed chest's 64 + 28, so the chest does not jump when
    // the pictures are swapped.
    std::vector<Layer> layers = {
        Fill(
            [](Vector2 p) {
                return Box(p, {50, 20}, {43, 12}, 8.0f, -6.0f);
            },
            k.edge),
        Fill(
            [](Vector2 p) {
                return Box(p, {50, 20}, {39, 8}, 6.0f, -6.0f);
            },
            k.lid),
        Fill(
            [](Vector2 p) {
                return Ellipse(p, {50, 42}, {44, 10});
            },
            k.edge),
        Fill(
            [](Vector2 p) {
                return Ellipse(p, {50, 42}, {37, 6.5f});
            },
            0xFFE27A),
        Fill(
            [](Vector2 p) {
                return Ellipse(p, {50, 41}, {22, 3.5f});
            },
            0xFFFBE6),
        Fill(
            [](Vector2 p) {
                return Box(p, {50, 68}, {45, 24}, 6.0f);
            },
            k.edge),
        Fill(
            [](Vector2 p) {
                return Box(p, {50, 68}, {41, 20}, 4.0f);
            },
            k.body),
        Fill(
            [](Vector2 p) {
                return Union(Box(p, {24, 68}, {5, 22}), Box(p, {76, 68}, {5, 22}));
            },
            k.trim),
        Fill(
            [](Vector2 p) {
                return Box(p, {50, 50}, {45, 3.5f});
            },
            k.trim),
    };
    if (!playSign) {
        layers.push_back(Fill([](Vector2 p) { return Box(p, {50, 60}, {10, 10}, 3.0f); }, k.trim));
        layers.push_back(Fill([](Vector2 p) { return Circle(p, {50, 59}, 3.5f); }, k.edge));
        return layers;
    }
    static const std::vector<Vector2> play = {{45.5f, 53.0f}, {45.5f, 69.0f}, {59.5f, 61.0f}};
    // Plate, badge and sign are a little smaller than on the closed chest, as the visible front is
    // lower: the triangle's farthest corner is 9.5 from the centre, within the badge's radius of
    // 10.
    layers.push_back(Fill([](Vector2 p) { return Box(p, {50, 61}, {13, 12}, 4.0f); }, k.trim));
    layers.push_back(Fill([](Vector2 p) { return Circle(p, {50, 61}, 10.0f); }, k.edge));
    layers.push_back(Fill([](Vector2 p) { return Polygon(p, play) + 0.5f; }, kWhite));
    return layers;
}

/// Rays from the middle, tinted where they are used (a chest bursting open, an unlocked weapon's glow).
std::vector<Layer> BurstLayers()
{
    constexpr int kRays = 12;
    return {Fill(
        [](Vector2 p) {
            const Vector2 q = p - Vector2(50, 50);
            const float r = glm::length(q);
            // Each ray is a wedge of the angle, narrowing to the rim; the middle is a soft round hub.
            const float sector = 360.0f * Deg2Rad / static_cast<float>(kRays);
            // The half sector added here puts a ray's axis on angle 0. The next line folds the
            // angle into one sector of 30 degrees, so a single wedge is enough for all rays; floor
            // rounds down, so the negative angles from Atan2 fold correctly too. A point at angle
            // 0 becomes 15 degrees, exactly on the axis.
            float a = platform::pmath::Atan2(q.y, q.x) + 0.5f * sector;
            a -= sector * std::floor(a / sector);
            const float offAxis = std::fabs(a - 0.5f * sector) * r; // design units from the ray's axis
            // A ray is 7 units to each side at the middle and runs to nothing at radius 49. Near
            // the hub neighbouring rays overlap; gaps open between them from about 17 units out.
            const float halfWidth = 7.0f * (1.0f - r / 49.0f);
            return Union(std::max(offAxis - halfWidth, r - 49.0f), Circle(p, {50, 50}, 14.0f));
        },
        kWhite)};
}

} // namespace

namespace {

// Sizes and clears the texture, then for each sprite takes a cell, paints it and registers its
// name and rectangle. The order of these calls decides where a sprite lands, so inserting one
// shifts those after it.
void PaintInto(SpriteAtlas& atlas)
{
    CpuTexture& tex = atlas.texture;
    tex.width = kAtlasWidth;
    tex.height = kAtlasHeight;
    tex.linearFilter = true;
    // Zero bytes make everything outside the painted cells transparent, including the gaps. This
    // must come before any painting, since Store writes straight into the buffer.
    tex.rgba.assign(static_cast<size_t>(kAtlasWidth) * kAtlasHeight * 4, 0);
    ++tex.version;
    Painter painter(tex);
    CellPacker cells;
    int x = 0, y = 0;

    // white: plain rectangles draw from its middle, so they batch with sprites
    cells.Next(8, 8, x, y);
    // A constant distance of -10 is deep inside at every pixel, so the coverage clamps to 1 and
    // the cell is solid.
    painter.Paint(x, y, 8, 8, 8.0f, {Fill([](Vector2) { return -10.0f; }, kWhite)});
    // Registers the inner 4 x 4 pixels. The 2 px of white around them keep filtering at the
    // sprite's edge from mixing in the transparent gap.
    atlas.Add("white", x + 2, y + 2, 4, 4);

    // panel: 24-unit rounded corners at 2 px per unit, sliced
    cells.Next(112, 112, x, y);
    // One design unit is one pixel here. The half size of 55.5 leaves half a pixel on each side
    // for the soft edge.
    painter.Paint(x, y, 112, 112, 112.0f,
                  {Fill(
                      [](Vector2 p) {
                          return Box(p, {56, 56}, {55.5f, 55.5f}, 48.0f);
                      },
                      kWhite)});
    {
        Sprite& s = atlas.Add("panel", x, y, 112, 112);
        // The borders hold the 48 px corners and leave 112 - 96 = 16 px in the middle to stretch.
        // At 2 px per unit the corners show as 24 units.
        s.border = Vector4(48.0f);
        s.pixelsPerUnit = 2.0f;
    }
    // bar: a pill for bars and small buttons, sliced
    cells.Next(64, 64, x, y);
    painter.Paint(x, y, 64, 64, 64.0f, {Fill([](Vector2 p) { return Circle(p, {32, 32}, 31.5f); }, kWhite)});
    {
        Sprite& s = atlas.Add("bar", x, y, 64, 64);
        // The two 32 px borders use up the whole 64 px, so the halves of the circle keep their
        // shape as round ends and the stretched part comes from the line where they meet.
        s.border = Vector4(32.0f);
        s.pixelsPerUnit = 2.0f;
    }

    // Icons are collected first and painted in one loop at the end, so the shape functions outlive
    // the blocks that create them. Local values have to be captured by copy, or be static.
    struct Icon {
        const char* name;
        std::vector<Layer> layers;
    };
    const Vector2 c{50, 50};
    std::vector<Icon> icons;
    icons.push_back({"circle", {Fill([c](Vector2 p) { return Circle(p, c, 49.0f); }, kWhite)}});
    icons.push_back({"ring", {Fill([c](Vector2 p) { return Ring(Circle(p, c, 43.0f), 6.0f); }, kWhite)}});
    icons.push_back({"coin",
                     {Fill([c](Vector2 p) { return Circle(p, c, 46.0f); }, kGoldDark),
                      Fill([c](Vector2 p) { return Circle(p, c, 39.0f); }, kGold),
                      Fill([c](Vector2 p) { return Ring(Circle(p, c, 30.0f), 2.5f); }, kGoldMid),
                      Fill(
                          [c](Vector2 p) {
                              return Box(p, c, {6, 16}, 4.0f);
                          },
                          kGoldMid),
                      Fill(
                          [](Vector2 p) {
                              return Capsule(p, {34, 28}, {27, 42}, 4.0f);
                          },
                          0xFFEDB0, 0.9f)}});
    {
        // The facets repeat the corners of the whole gem, so their edges meet exactly on its
        // outline. The lists end with this block, which is why the lambdas take copies.
        std::vector<Vector2> gem = {{22, 20}, {78, 20}, {95, 42}, {50, 93}, {5, 42}};
        std::vector<Vector2> top = {{22, 20}, {78, 20}, {95, 42}, {5, 42}};
        std::vector<Vector2> side = {{5, 42}, {38, 42}, {50, 93}};
        icons.push_back({"gem",
                         {Outline([gem](Vector2 p) { return Polygon(p, gem); }, 3.0f, 0x0E7C96),
                          Fill([gem](Vector2 p) { return Polygon(p, gem); }, 0x3CE0FF),
                          Fill([top](Vector2 p) { return Polygon(p, top); }, 0x8AF0FF),
                          Fill([side](Vector2 p) { return Polygon(p, side); }, 0x27C3E6),
                          Fill(
                              [](Vector2 p) {
                                  return Capsule(p, {30, 29}, {46, 29}, 3.0f);
                              },
                              0xE6FCFF)}});
    }
    icons.push_back({"chest", ChestLayers({0x5A3314, 0xA0622D, 0xB8743A, kTrim}, false)});
    icons.push_back({"chest_ad", ChestLayers({0x22124A, 0x4B37C8, 0x6A4FE6, kGold}, true)});
    icons.push_back({"chest_open", OpenChestLayers({0x5A3314, 0xA0622D, 0xB8743A, kTrim}, false)});
    icons.push_back({"chest_ad_open", OpenChestLayers({0x22124A, 0x4B37C8, 0x6A4FE6, kGold}, true)});
    icons.push_back({"burst", BurstLayers()});
    icons.push_back({"pistol",
                     {Fill(
                         [](Vector2 p) {
                             float slide = Box(p, {50, 36}, {38, 10}, 3.0f);
                             float grip = Box(p, {28, 60}, {9, 20}, 4.0f, -14.0f);
                             // The term 47 - y is negative below y = 47, so the intersection keeps
                             // the lower part of the ring as the trigger guard. The other cut
                             // rings among these icons work the same way.
                             float guard = Intersect(Ring(Circle(p, {46, 50}, 9.0f), 3.0f), 47.0f - p.y);
                             return Union(Union(slide, grip), guard);
                         },
                         kWhite)}});
    icons.push_back({"machine_gun",
                     {Fill(
                         [](Vector2 p) {
                             float body = Box(p, {50, 40}, {26, 9}, 2.0f);
                             float barrel = Box(p, {84, 38}, {13, 3.5f});
                             static const std::vector<Vector2> shape = {{26, 33}, {5, 36}, {5, 53}, {26, 48}};
                             float stock = Polygon(p, shape);
                             float mag = Box(p, {52, 60}, {6, 14}, 2.0f, 10.0f);
                             float grip = Box(p, {34, 57}, {5, 11}, 2.0f, -15.0f);
                             float sight = Box(p, {58, 28}, {8, 3});
                             return Union(Union(Union(body, barrel), Union(stock, mag)), Union(grip, sight));
                         },
                         kWhite)}});
    icons.push_back(
        {"rifle",
         {Fill(
             [](Vector2 p) {
                 // An assault rifle: long barrel, carry handle over the receiver, a banana
                 // magazine curving forward, a full stock.
                 float receiver = Box(p, {44, 44}, {20, 7}, 2.0f);
                 float guard = Box(p, {73, 43}, {11, 5}, 2.0f);
                 float barrel = Box(p, {90, 42}, {8, 2.0f});
                 float post = Box(p, {83, 36}, {1.5f, 5});
                 float handle = Union(Box(p, {42, 28}, {15, 2.5f}),
                                      Union(Box(p, {29.5f, 33}, {2.5f, 5}), Box(p, {54.5f, 33}, {2.5f, 5})));
                 // The magazine is a piece of a ring around (88, 47) with radii 25.5 to 36.5. The
                 // cuts in the next line keep y from 50 to 80 and x up to 80, which leaves a curve
                 // starting near x = 57 and swinging forward as it goes down.
                 float arc = Ring(Circle(p, {88, 47}, 31.0f), 5.5f);
                 float mag = Intersect(arc, std::max(std::max(50.0f - p.y, p.y - 80.0f), p.x - 80.0f));
                 static const std::vector<Vector2> shape = {{25, 38}, {3, 44}, {3, 62}, {8, 62}, {25, 50}};
                 float stock = Polygon(p, shape);
                 float grip = Box(p, {34, 59}, {4.5f, 9}, 2.0f, -15.0f);
                 return Union(Union(Union(receiver, guard), Union(barrel, post)),
                              Union(Union(handle, mag), Union(stock, grip)));
             },
             kWhite)}});
    icons.push_back(
        {"smg",
         {Fill(
             [](Vector2 p) {
                 // A compact gun: short barrel, a long straight magazine ahead of the grip, a
                 // fore grip and a wire stock.
                 float body = Box(p, {56, 40}, {20, 8}, 2.0f);
                 float barrel = Box(p, {83, 39}, {8, 3.0f});
                 float sight = Union(Box(p, {44, 30.5f}, {4, 2.5f}), Box(p, {72, 30.5f}, {2, 2.5f}));
                 float mag = Box(p, {57, 66}, {4.5f, 20}, 1.0f);
                 float grip = Box(p, {41, 58}, {4.5f, 10}, 2.0f, -12.0f);
                 float fore = Box(p, {75, 56}, {3.5f, 9}, 2.0f);
                 // The folded distance turns the solid box into a hollow frame, 2.2 units to each
                 // side of its outline.
                 float wire = Ring(Box(p, {21, 45}, {14, 7}, 3.0f), 2.2f);
                 return Union(Union(Union(body, barrel), Union(sight, mag)), Union(Union(grip, fore), wire));
             },
             kWhite)}});
    icons.push_back(
        {"minigun",
         {Fill(
             [](Vector2 p) {
                 // Three long barrels held by clamps, a wide drum body behind them with a flat
                 // carry handle over it, and a spade grip at the back.
                 float barrels = Union(Box(p, {73, 37}, {23, 2.7f}),
                                       Union(Box(p, {73, 46}, {23, 2.7f}), Box(p, {73, 55}, {23, 2.7f})));
                 float clamps = Union(Box(p, {89, 46}, {3, 13}, 1.5f), Box(p, {70, 46}, {2.5f, 12}, 1.0f));
                 float drum = Union(Box(p, {33, 47}, {17, 13}, 5.0f), Box(p, {52, 46}, {4, 11}, 1.5f));
                 float handle = Union(Box(p, {36, 26}, {16, 2.5f}, 1.0f),
                                      Union(Box(p, {22.5f, 30}, {2.5f, 5}), Box(p, {49.5f, 30}, {2.5f, 5})));
                 float grip = Box(p, {11, 58}, {4.5f, 11}, 2.0f, -12.0f);
                 float yoke = Box(p, {14, 46}, {3, 3});
                 return Union(Union(Union(barrels, clamps), Union(drum, handle)), Union(grip, yoke));
             },
             kWhite)}});
    icons.push_back({"sniper",
                     {Fill(
                         [](Vector2 p) {
                             float barrel = Box(p, {72, 47}, {27, 2.5f});
                             float body = Box(p, {38, 47}, {16, 6}, 2.0f);
                             static const std::vector<Vector2> shape = {{24, 43}, {3, 45}, {3, 59}, {24, 53}};
                             float stock = Polygon(p, shape);
                             float scope = Capsule(p, {28, 33}, {58, 33}, 5.0f);
                             // The scope's underside is at y = 38 and the body's top at 41. The
                             // mounts run from 35 to 43, so they overlap both and hold the picture
                             // together.
                             float mounts = Union(Box(p, {36, 39}, {2, 4}), Box(p, {50, 39}, {2, 4}));
                             float grip = Box(p, {33, 58}, {4, 9}, 2.0f, -15.0f);
                             return Union(Union(Union(barrel, body), Union(stock, scope)),
                                          Union(mounts, grip));
                         },
                         kWhite)}});
    icons.push_back({"revolver",
                     {Fill(
                         [](Vector2 p) {
                             float barrel = Box(p, {66, 36}, {26, 6}, 2.0f);
                             float drum = Box(p, {40, 40}, {12, 11}, 4.0f);
                             float frame = Box(p, {32, 34}, {10, 7}, 2.0f);
                             float grip = Box(p, {22, 60}, {9, 19}, 6.0f, -22.0f);
                             float guard = Intersect(Ring(Circle(p, {38, 54}, 8.0f), 3.0f), 51.0f - p.y);
                             float hammer = Box(p, {24, 26}, {4, 5}, 1.0f, -30.0f);
                             return Union(Union(Union(barrel, drum), Union(frame, grip)),
                                          Union(guard, hammer));
                         },
                         kWhite)}});
    icons.push_back({"shotgun",
                     {Fill(
                         [](Vector2 p) {
                             float barrel = Box(p, {70, 42}, {27, 4.5f}, 1.5f);
                             // The pump's top at 46 reaches just over the barrel's underside at
                             // 46.5, so the two merge without a thin line between them.
                             float pump = Box(p, {66, 51}, {13, 5}, 2.5f);
                             float body = Box(p, {38, 45}, {13, 7}, 2.0f);
                             static const std::vector<Vector2> shape = {{26, 40}, {3, 46}, {3, 62}, {26, 53}};
                             float stock = Polygon(p, shape);
                             float grip = Box(p, {33, 57}, {4, 8}, 2.0f, -15.0f);
                             return Union(Union(Union(barrel, pump), Union(body, stock)), grip);
                         },
                         kWhite)}});
    icons.push_back({"cannon",
                     {Fill(
                         [](Vector2 p) {
                             float tube = Box(p, {58, 44}, {30, 12}, 5.0f);
                             float muzzle = Box(p, {90, 44}, {5, 17}, 2.0f);
                             // The coils stand 3 units out above and below the tube (15 against
                             // 12); in a single colour the silhouette is what makes them visible.
                             float coil = Union(Box(p, {48, 44}, {3, 15}), Box(p, {62, 44}, {3, 15}));
                             float back = Circle(p, {26, 44}, 14.0f);
                             float grip = Box(p, {40, 66}, {5, 11}, 2.0f, -12.0f);
                             return Union(Union(Union(tube, muzzle), Union(coil, back)), grip);
                         },
                         kWhite)}});
    {
        auto heart = [](Vector2 p) {
            // The square stands on its corner, and the circles sit at the middles of its two upper
            // sides: 25 * 0.7071 = 17.7 away from (50, 55) on both axes gives (32.3, 37.3) and
            // (67.7, 37.3). Their radius equals half a side, so the curves run into the straight
            // edges without a kink.
            float sq = Box(p, {50, 55}, {25, 25}, 0.0f, 45.0f);
            return Union(sq, Union(Circle(p, {32.3f, 37.3f}, 25.0f), Circle(p, {67.7f, 37.3f}, 25.0f)));
        };
        // The dark layer keeps the full size and the red one is drawn 4 units smaller, which
        // leaves the rim inside the heart.
        icons.push_back(
            {"heart",
             {Outline(heart, 0.0f, 0xC42E3A), Fill([heart](Vector2 p) { return heart(p) + 4.0f; }, 0xFF4D4D),
              Fill(
                  [](Vector2 p) {
                      return Circle(p, {32, 32}, 7.0f);
                  },
                  0xFFB3B3)}});
    }
    icons.push_back(
        {"sword",
         {Fill(
              [](Vector2 p) {
                  // The parts overlap slightly from blade to pommel: the blade ends at 62 and the
                  // guard starts at 61.5, the guard ends at 70.5 and the handle starts at 70. No
                  // gap can open between the layers.
                  static const std::vector<Vector2> blade = {{50, 3}, {59, 14}, {59, 62}, {41, 62}, {41, 14}};
                  return Polygon(p, blade);
              },
              0xE8EEF5),
          Fill(
              [](Vector2 p) {
                  return Box(p, {50, 34}, {1.5f, 26});
              },
              0xB9C6D3),
          Fill(
              [](Vector2 p) {
                  return Box(p, {50, 66}, {21, 4.5f}, 2.0f);
              },
              kTrim),
          Fill(
              [](Vector2 p) {
                  return Box(p, {50, 80}, {4.5f, 10}, 1.5f);
              },
              0x7A4A22),
          Fill(
              [](Vector2 p) {
                  return Circle(p, {50, 93}, 5.5f);
              },
              kTrim)}});
    {
        std::vector<Layer> stack;
        for (int k = 0; k < 3; ++k) {
            // The coins are centred at 78, 61 and 44, drawn from the bottom up so that an upper
            // coin covers the back of the one below. A coin's side is its ellipse repeated 6 units
            // lower, with a box filling the space between.
            float cy = 78.0f - 17.0f * static_cast<float>(k);
            stack.push_back(Fill(
                [cy](Vector2 p) {
                    return Union(Ellipse(p, {50, cy + 6}, {38, 13}), Box(p, {50, cy + 3}, {38, 3}));
                },
                kGoldDark));
            stack.push_back(Fill([cy](Vector2 p) { return Ellipse(p, {50, cy}, {38, 13}); }, kGold));
            stack.push_back(Fill(
                [cy](Vector2 p) {
                    return Ring(Ellipse(p, {50, cy}, {29, 9}), 1.5f);
                },
                kGoldMid));
        }
        icons.push_back({"coin_stack", std::move(stack)});
    }
    icons.push_back({"lock",
                     {Fill(
                         [](Vector2 p) {
                             // Here the cut is y - 44, which keeps the upper part of the ring. The
                             // ring's band is 24 to 36 wide at its left side, the same as the
                             // leg's, so the shackle runs straight on into the legs.
                             float arc = Intersect(Ring(Circle(p, {50, 40}, 20.0f), 6.0f), p.y - 44.0f);
                             float legs = Union(Box(p, {30, 50}, {6, 8}), Box(p, {70, 50}, {6, 8}));
                             float body = Box(p, {50, 70}, {31, 24}, 6.0f);
                             float hole = Union(Circle(p, {50, 65}, 6.0f), Box(p, {50, 74}, {2.5f, 8}));
                             // The keyhole is cut out, not painted, so the background shows
                             // through and the icon can take a single tint.
                             return Union(Union(arc, legs), Subtract(body, hole));
                         },
                         kWhite)}});
    // The polygon is grown by 1.5 units, which rounds its corners. Both sound icons use it, so the
    // speaker stays in place when one replaces the other.
    auto speaker = [](Vector2 p) {
        static const std::vector<Vector2> shape = {{8, 38}, {27, 38}, {50, 17}, {50, 83}, {27, 62}, {8, 62}};
        return Polygon(p, shape) - 1.5f;
    };
    icons.push_back({"sound_on",
                     {Fill(
                         [speaker](Vector2 p) {
                             // A wedge opening to the right from (54, 50), with sides at 45
                             // degrees. The factor 0.7071 turns the sum into a true distance;
                             // without it the cut ends of the waves would have a harder edge than
                             // the rest.
                             float wedge = (std::fabs(p.y - 50.0f) - (p.x - 54.0f)) * 0.7071f;
                             float waves = Union(Ring(Circle(p, {50, 50}, 20.0f), 4.0f),
                                                 Ring(Circle(p, {50, 50}, 35.0f), 4.0f));
                             return Union(speaker(p), Intersect(waves, wedge));
                         },
                         kWhite)}});
    icons.push_back({"sound_off",
                     {Fill(
                         [speaker](Vector2 p) {
                             float cross = Union(Capsule(p, {62, 37}, {88, 63}, 4.5f),
                                                 Capsule(p, {62, 63}, {88, 37}, 4.5f));
                             return Union(speaker(p), cross);
                         },
                         kWhite)}});
    auto note = [](Vector2 p) {
        float heads = Union(Ellipse(p, {30, 76}, {13, 10}), Ellipse(p, {70, 68}, {13, 10}));
        float stems = Union(Box(p, {40, 46}, {3.5f, 30}), Box(p, {80, 38}, {3.5f, 30}));
        static const std::vector<Vector2> beam = {{36.5f, 16}, {83.5f, 8}, {83.5f, 22}, {36.5f, 30}};
        return Union(Union(heads, stems), Polygon(p, beam));
    };
    icons.push_back({"music_on", {Fill(note, kWhite)}});
    icons.push_back({"music_off",
                     {Fill(
                         [note](Vector2 p) {
                             float slash = Capsule(p, {14, 14}, {86, 86}, 5.0f);
                             // The note is first cleared along a strip of radius 11 and the slash
                             // of radius 5 is then laid in it. The 6 units left open on each side
                             // keep the slash visible although both have the same colour.
                             return Union(Subtract(note(p), Capsule(p, {14, 14}, {86, 86}, 11.0f)), slash);
                         },
                         kWhite)}});
    {
        auto hand = [](Vector2 p) {
            float index = Capsule(p, {44, 14}, {44, 56}, 8.0f);
            float palm = Box(p, {57, 72}, {21, 18}, 9.0f);
            float fingers = Union(Capsule(p, {59, 46}, {59, 58}, 7.5f), Capsule(p, {72, 50}, {72, 60}, 7.0f));
            float thumb = Capsule(p, {36, 66}, {24, 52}, 7.0f);
            return Union(Union(index, palm), Union(fingers, thumb));
        };
        // Outlining the union draws one contour around the whole hand; outlining the fingers one
        // by one would put dark lines between them.
        icons.push_back({"hand", {Outline(hand, 4.0f, kInk), Fill(hand, kWhite)}});
    }
    icons.push_back({"pause",
                     {Fill(
                         [](Vector2 p) {
                             return Union(Box(p, {34, 50}, {10, 32}, 4.0f), Box(p, {66, 50}, {10, 32}, 4.0f));
                         },
                         kWhite)}});
    icons.push_back({"clock",
                     {Fill(
                         [](Vector2 p) {
                             float rim = Ring(Circle(p, {50, 52}, 38.0f), 6.0f);
                             float hands = Union(Capsule(p, {50, 52}, {50, 27}, 5.0f),
                                                 Capsule(p, {50, 52}, {68, 60}, 5.0f));
                             float knob = Box(p, {50, 8}, {9, 5}, 2.0f);
                             return Union(Union(rim, hands), knob);
                         },
                         kWhite)}});
    {
        // The star's centre is below the middle of the cell because its two lower points do not
        // reach as far down as the top one reaches up: the tip is at 54 - 47 = 7.
        std::vector<Vector2> star = Star({50, 54}, 47.0f, 20.0f, 5);
        icons.push_back({"star",
                         {Outline([star](Vector2 p) { return Polygon(p, star); }, 0.0f, kGoldDark),
                          Fill([star](Vector2 p) { return Polygon(p, star) + 4.0f; }, kGold)}});
    }
    {
        // A rounded arrowhead pointing right, with a notch at its back: tinted where it is used.
        static const std::vector<Vector2> arrow = {{16, 18}, {88, 50}, {16, 82}, {34, 50}};
        // Growing by 4 rounds the corners, and the outline adds 5 more. The tip at x = 88 thus
        // reaches 97, still within the 100 units of the cell.
        auto shape = [](Vector2 p) { return Polygon(p, arrow) - 4.0f; };
        icons.push_back({"arrow", {Outline(shape, 5.0f, kInk), Fill(shape, kWhite)}});
    }

    {
        // Scrap: three broken shards of porcelain and a loose nut; no gold, so it never reads as money.
        static const std::vector<std::vector<Vector2>> shards = {
            {{14, 60}, {40, 30}, {52, 52}, {34, 84}},
            {{50, 22}, {80, 14}, {88, 44}, {62, 50}},
            {{58, 62}, {90, 58}, {78, 90}, {52, 86}},
        };
        std::vector<Layer> layers;
        // The lambdas hold references to the shards, and the layers are painted after this block
        // has ended. That works because the list is static; with a local list they would have to
        // copy the corners.
        for (const std::vector<Vector2>& shard : shards) {
            layers.push_back(Outline([&shard](Vector2 p) { return Polygon(p, shard); }, 0.0f, 0x8A98A8));
            layers.push_back(Fill([&shard](Vector2 p) { return Polygon(p, shard) + 4.0f; }, 0xF7F7F2));
        }
        layers.push_back(Fill([](Vector2 p) { return Ring(Circle(p, {24, 26}, 9.0f), 4.5f); }, 0x7A8CA3));
        icons.push_back({"scrap", std::move(layers)});
    }

    constexpr int kIcon = 128;
    for (const Icon& icon : icons) {
        cells.Next(kIcon, kIcon, x, y);
        // The 100 unit square is mapped onto 128 px. The cell's size can change without touching
        // any shape, as long as the atlas still has room.
        painter.Paint(x, y, kIcon, kIcon, 100.0f, icon.layers);
        atlas.Add(icon.name, x, y, kIcon, kIcon);
    }
    // The glow is painted by its own method, without layers, so it stands apart from the icon loop
    // but still needs a cell of its own.
    cells.Next(kIcon, kIcon, x, y);
    painter.PaintSoft(x, y, kIcon);
    atlas.Add("soft_circle", x, y, kIcon, kIcon);
}

} // namespace

// Replaces the texture's size and pixels completely, while the sprites are added to the atlas
// without clearing what it already lists.
void PaintDefaultSprites(SpriteAtlas& atlas)
{
    PaintInto(atlas);
}

} // namespace platform
