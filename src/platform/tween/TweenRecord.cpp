/*
 * Turns a record's settings into the values its setter receives. CaptureStart runs when a tween
 * begins: it reads the property through the getter and rewrites the record, resolving start and
 * end or building the list of points. ApplyValue then blends between those stored values at an
 * eased progress and hands the result to the setter. CaptureStart replaces the given goal with the
 * resolved one, so a second call on the same record would add a relative goal twice.
 */
#include "platform/tween/TweenRecord.h"

#include "platform/core/Random.h"
#include "platform/math/PortableMath.h"
#include "platform/math/Rotation.h"

#include <algorithm>
#include <cmath>

namespace platform {

namespace {

// Rotations are stored in a Vector4 as x, y, z, w while the Quaternion constructor takes w first,
// so this and ToVec must stay a matching pair.
Quaternion ToQuat(const Vector4& v)
{
    return Quaternion(v.w, v.x, v.y, v.z);
}
Vector4 ToVec(const Quaternion& q)
{
    return Vector4(q.x, q.y, q.z, q.w);
}

// UTF-8 continuation bytes have the bit form 10xxxxxx. Of a two-byte character such as C3 A9 only
// C3 is counted.
bool IsContinuation(char c)
{
    return (static_cast<unsigned char>(c) & 0xC0) == 0x80;
}

// Length of the rich-text tag at `i` ("<...>"), or 0 when the '<' there is shown as it is.
size_t TagLength(std::string_view s, size_t i)
{
    if (s[i] != '<')
        return 0;
    size_t close = s.find('>', i + 1);
    return close == std::string_view::npos ? 0 : close - i + 1;
}

// Characters shown, counting neither tags nor UTF-8 continuation bytes.
int VisibleLength(std::string_view s)
{
    int n = 0;
    for (size_t i = 0; i < s.size();) {
        if (size_t tag = TagLength(s, i)) {
            i += tag;
            continue;
        }
        if (!IsContinuation(s[i]))
            ++n;
        ++i;
    }
    return n;
}

// Byte offset just past the first `count` shown characters (and their continuation bytes).
size_t OffsetAfterVisible(std::string_view s, int count)
{
    int n = 0;
    size_t i = 0;
    while (i < s.size()) {
        if (size_t tag = TagLength(s, i)) {
            // Once enough characters are passed, a following tag stays outside: in "a<b>c" a count
            // of 1 gives offset 1 and a count of 2 gives 5.
            if (n >= count)
                break;
            i += tag;
            continue;
        }
        if (!IsContinuation(s[i])) {
            // Tested only on a character's first byte, so the continuation bytes of the last
            // counted character are still taken in.
            if (n == count)
                break;
            ++n;
        }
        ++i;
    }
    return i;
}

// The goal's first shown characters, then what is left of the start text beyond as many characters.
void BuildText(const TweenRecord& r, float e, std::string& out)
{
    out.clear();
    // The blend below leaves out tags after the goal's last character and keeps the tail of a
    // longer start text, so the finished text is copied whole.
    if (e >= 1.0f) {
        out.assign(r.textEnd);
        return;
    }
    const int total = VisibleLength(r.textEnd);
    const int n =
        std::clamp(static_cast<int>(std::nearbyint(std::max(e, 0.0f) * static_cast<float>(total))), 0, total);
    out.append(r.textEnd, 0, OffsetAfterVisible(r.textEnd, n));
    // With n = 2, "World" over "Hello" gives "Wo" + "llo". For a start text shorter than n the
    // offset is its full size and nothing is appended.
    size_t rest = OffsetAfterVisible(r.textStart, n);
    // Tags of the start text that the goal's characters cover are dropped with them.
    out.append(r.textStart, rest, std::string::npos);
}

// Alternates swings along the punch with elasticity-scaled swings against it, under a linearly
// falling reach. With vibrato 2 and elasticity 0.5 the factors are 1, -0.375, 0.5 and -0.125. The
// zero point at both ends brings the property back to its start.
void BuildPunch(TweenRecord& r)
{
    const int swings = 2 * std::max(r.vibrato, 1);
    const float elasticity = std::clamp(r.spread, 0.0f, 1.0f);
    const Vector3 punch(r.end);
    r.points.clear();
    r.points.emplace_back(0.0f);
    for (int k = 0; k < swings; ++k) {
        float reach = 1.0f - static_cast<float>(k) / static_cast<float>(swings);
        float side = (k % 2 == 0) ? 1.0f : -elasticity;
        r.points.emplace_back(punch * (reach * side), 0.0f);
    }
    r.points.emplace_back(0.0f);
}

void BuildShake(TweenRecord& r, RandomGenerator& random)
{
    const int count = std::max(r.vibrato, 1);
    const Vector3 strength(r.end);
    const float randomness = std::clamp(r.spread, 0.0f, 180.0f);
    // With no z strength the directions are drawn on a circle in the xy plane. A direction from
    // the sphere would lose its z part to the zero strength and give uneven, shorter offsets.
    const bool planar = strength.z == 0.0f;
    float angle = random.Range(0.0f, 360.0f);
    Vector3 dir = planar ? Vector3(pmath::Cos(angle * Deg2Rad), pmath::Sin(angle * Deg2Rad), 0.0f)
                         : random.OnUnitSphere();
    r.points.clear();
    r.points.emplace_back(0.0f);
    for (int k = 0; k < count; ++k) {
        float reach = r.fadeOut ? 1.0f - static_cast<float>(k) / static_cast<float>(count) : 1.0f;
        r.points.emplace_back(dir * strength * reach, 0.0f);
        // The next offset heads back the other way, turned by up to `randomness` degrees.
        float turn = random.Range(-randomness, randomness);
        if (planar) {
            angle += 180.0f + turn;
            dir = Vector3(pmath::Cos(angle * Deg2Rad), pmath::Sin(angle * Deg2Rad), 0.0f);
        } else {
            // Each direction is derived from the one before, so it is normalized to keep rounding
            // from building up.
            dir = Normalized(AngleAxis(turn, random.OnUnitSphere()) * -dir);
        }
    }
    r.points.emplace_back(0.0f);
}

// Treats the points as evenly spaced in time and needs at least two. With 6 points and e = 0.5, f
// is 2.5, halfway between points 2 and 3. The cap on i lets e = 1 land on the last point without
// reading past it.
Vector3 OffsetAt(const std::vector<Vector4>& points, float e)
{
    const float f = Clamp01(e) * static_cast<float>(points.size() - 1);
    const size_t i = std::min(static_cast<size_t>(f), points.size() - 2);
    return Vector3(glm::mix(points[i], points[i + 1], f - static_cast<float>(i)));
}

Vector3 PathAt(const std::vector<Vector4>& points, float e)
{
    const float total = points.back().w;
    if (e >= 1.0f || points.size() == 1)
        return Vector3(points.back());
    if (total <= 0.0f)
        return Vector3(points.front());
    const float d = std::max(e, 0.0f) * total;
    // Finds the segment that holds distance d, so the speed does not depend on how the points are
    // spaced. With distances 0, 3 and 10 and e = 0.5, d = 5 lies in the second segment at f = 2/7.
    size_t i = 1;
    while (i + 1 < points.size() && points[i].w < d)
        ++i;
    const Vector4& a = points[i - 1];
    const Vector4& b = points[i];
    const float seg = b.w - a.w;
    // Repeated points make a segment of length zero, which must not be divided by.
    const float f = seg > 0.0f ? (d - a.w) / seg : 1.0f;
    return Vector3(a) + (Vector3(b) - Vector3(a)) * f;
}

} // namespace

// Index, generation, life, pool and inActiveList are left alone: they tie the record to its slot
// and to the service's lists, which outlast one use.
void TweenRecord::Reset()
{
    kind = TweenKind::None;
    ease = Ease::OutQuad;
    loopType = LoopType::Restart;
    loops = 1;
    delay = duration = 0.0f;
    relative = from = unscaled = false;
    autoKill = true;
    playing = fresh = true;
    bornInPass = 0;
    started = completed = false;
    parent = kNone;
    elapsed = 0.0;
    target = {};
    get.Reset();
    set.Reset();
    start = end = change = Vector4(0.0f);
    startNumber = endNumber = 0.0;
    vibrato = 0;
    spread = 0.0f;
    fadeOut = false;
    points.clear();
    textStart.clear();
    textEnd.clear();
    items.clear();
    seqDuration = lastPlaced = 0.0;
    onStart.Reset();
    onUpdate.Reset();
    onComplete.Reset();
    onKill.Reset();
}

void CaptureStart(TweenRecord& r, RandomGenerator& random)
{
    if (!r.get)
        return;
    TweenValue now;
    now.text = &r.textStart;
    r.get(now);
    switch (r.kind) {
    case TweenKind::Float:
    case TweenKind::Vector2:
    case TweenKind::Vector3:
    case TweenKind::Vector4: {
        // With the property at 10 and a relative goal of 5, the goal is 15. A `from` tween then
        // runs from 15 to 10, otherwise from 10 to 15.
        Vector4 goal = r.relative ? now.v + r.end : r.end;
        r.start = r.from ? goal : now.v;
        r.end = r.from ? now.v : goal;
        break;
    }
    case TweenKind::Int: {
        double goal = r.relative ? now.number + r.endNumber : r.endNumber;
        r.startNumber = r.from ? goal : now.number;
        r.endNumber = r.from ? now.number : goal;
        break;
    }
    case TweenKind::Quaternion: {
        Quaternion q = ToQuat(now.v);
        Quaternion goal = r.relative ? q * ToQuat(r.end) : ToQuat(r.end);
        r.start = ToVec(r.from ? goal : q);
        r.end = ToVec(r.from ? q : goal);
        break;
    }
    case TweenKind::EulerShortest:
    case TweenKind::EulerFull: {
        Vector3 e = EulerAngles(ToQuat(now.v));
        Vector3 goal = r.relative ? e + Vector3(r.end) : Vector3(r.end);
        Vector3 a = r.from ? goal : e;
        Vector3 b = r.from ? e : goal;
        Vector3 d = b - a;
        // From 350 to 10 degrees the plain difference is -340 and the shortest turn +20, which
        // makes the end 370. A relative goal keeps its full amount, so a turn of 360 is not
        // reduced to nothing.
        if (r.kind == TweenKind::EulerShortest && !r.relative)
            d = Vector3(DeltaAngle(a.x, b.x), DeltaAngle(a.y, b.y), DeltaAngle(a.z, b.z));
        r.start = Vector4(a, 0.0f);
        r.change = Vector4(d, 0.0f);
        r.end = Vector4(a + d, 0.0f);
        break;
    }
    case TweenKind::Text:
        if (r.from)
            std::swap(r.textStart, r.textEnd);
        break;
    case TweenKind::Punch:
        r.start = now.v;
        BuildPunch(r);
        break;
    case TweenKind::Shake:
        r.start = now.v;
        BuildShake(r, random);
        break;
    case TweenKind::Path: {
        // Fills the placeholder that CreatePath put first, then sums the distances in w. This has
        // to wait for the start, as the first segment's length depends on where the property is
        // now.
        r.points[0] = Vector4(Vector3(now.v), 0.0f);
        for (size_t i = 1; i < r.points.size(); ++i)
            r.points[i].w = r.points[i - 1].w + Distance(Vector3(r.points[i - 1]), Vector3(r.points[i]));
        break;
    }
    case TweenKind::None:
    case TweenKind::Sequence:
        break;
    }
}

void ApplyValue(TweenRecord& r, float e, std::string& textScratch)
{
    if (!r.set)
        return;
    TweenValue out;
    switch (r.kind) {
    case TweenKind::Float:
    case TweenKind::Vector2:
    case TweenKind::Vector3:
    case TweenKind::Vector4:
        // The stored end is used at exactly 1 because start + (end - start) can miss it by a
        // rounding error.
        out.v = e == 1.0f ? r.end : r.start + (r.end - r.start) * e;
        break;
    case TweenKind::Int:
        out.number =
            std::nearbyint(e == 1.0f ? r.endNumber : r.startNumber + (r.endNumber - r.startNumber) * e);
        break;
    case TweenKind::Quaternion:
        out.v = e == 1.0f ? r.end : ToVec(SlerpUnclamped(ToQuat(r.start), ToQuat(r.end), e));
        break;
    case TweenKind::EulerShortest:
    case TweenKind::EulerFull:
        out.v = ToVec(Euler(Vector3(r.start + r.change * e)));
        break;
    case TweenKind::Text:
        BuildText(r, e, textScratch);
        // The scratch buffer is rewritten by the next text tween that is applied, so the pointer
        // is good only for the setter call below.
        out.text = &textScratch;
        break;
    case TweenKind::Punch:
    case TweenKind::Shake:
        out.v = Vector4(Vector3(r.start) + OffsetAt(r.points, e), 0.0f);
        break;
    case TweenKind::Path:
        out.v = Vector4(PathAt(r.points, e), 0.0f);
        break;
    case TweenKind::None:
    case TweenKind::Sequence:
        return;
    }
    r.set(out);
}

} // namespace platform
