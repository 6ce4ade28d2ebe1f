/*
 * Turns calls on tween and sequence handles into edits of pooled records, and builds the tweens
 * that move, turn, scale, punch and shake a transform. A handle call looks its record up afresh
 * through the running service and does nothing when there is none. Settings store a value on the
 * record; Restart, Complete and Kill hand over to the service, which runs the timeline. Sequence
 * building works a child's delay and loops into the parent's timeline, so both must be set before
 * the child is placed. The transform tweens wrap getter and setter lambdas around the generic
 * calls in Tweens.
 */
#include "platform/tween/Tween.h"

#include "platform/core/Assert.h"
#include "platform/core/GameObject.h"
#include "platform/core/Log.h"
#include "platform/tween/TweenRecord.h"

#include <algorithm>

namespace platform {

namespace {

// A tween inside a sequence plays by the sequence's clock: controlling it alone would tear the timeline.
bool Controllable(const TweenRecord& r, const char* what)
{
    if (r.parent == TweenRecord::kNone)
        return true;
    Log::Warning("{} on a tween inside a sequence does nothing: control the sequence", what);
    return false;
}

} // namespace

TweenTarget::TweenTarget(Transform& transform) : key(&transform), owner(transform.gameObject().handle())
{}
TweenTarget::TweenTarget(Component& component) : key(&component), owner(component.handle())
{}
TweenTarget::TweenTarget(GameObject& object) : key(&object), owner(object.handle())
{}

// ---- handles ---------------------------------------------------------------------------------------

TweenRecord* TweenHandle::Record(Tweens** service) const
{
    // The service is looked up on every call, not kept in the handle, so a handle that outlives it
    // resolves to null. A non-null record implies a non-null service, which is why callers test
    // only the record.
    Tweens* t = Tweens::Current();
    if (service)
        *service = t;
    return t ? t->Resolve(_id) : nullptr;
}

bool TweenHandle::IsActive() const
{
    return Record() != nullptr;
}

bool TweenHandle::IsPlaying() const
{
    Tweens* t = nullptr;
    const TweenRecord* r = Record(&t);
    // Climbs to the outermost sequence, since only that one has a clock of its own: a tween in
    // sequence A, itself inside B, answers for B. The child's own playing flag is not consulted.
    while (r && r->parent != TweenRecord::kNone)
        r = &t->At(r->parent);
    return r && r->playing && !r->completed;
}

bool TweenHandle::IsComplete() const
{
    const TweenRecord* r = Record();
    return r && r->completed;
}

// A play of 0.5 s with 4 loops gives 2.0, or 0.5 without includeLoops. An endless tween gives -1
// only when loops are included.
float TweenHandle::Duration(bool includeLoops) const
{
    const TweenRecord* r = Record();
    if (!r)
        return 0.0f;
    if (!includeLoops)
        return static_cast<float>(r->PlayLength());
    return r->Forever() ? -1.0f : static_cast<float>(r->PlayLength() * r->loops);
}

float TweenHandle::Elapsed() const
{
    const TweenRecord* r = Record();
    // The record's elapsed time counts the delay too, so the difference is negative while waiting:
    // with a delay of 1 s, 0.4 s elapsed gives 0 and 1.5 s gives 0.5.
    return r ? static_cast<float>(std::max(r->elapsed - r->delay, 0.0)) : 0.0f;
}

TweenKind TweenHandle::Kind() const
{
    const TweenRecord* r = Record();
    return r ? r->kind : TweenKind::None;
}

void TweenHandle::Restart() const
{
    Tweens* t = nullptr;
    TweenRecord* r = Record(&t);
    if (!r || !Controllable(*r, "Restart"))
        return;
    t->Rewind(*r);
    // Set after the rewind so that a paused or completed tween runs again too.
    r->playing = true;
}

void TweenHandle::Complete() const
{
    Tweens* t = nullptr;
    TweenRecord* r = Record(&t);
    if (!r || !Controllable(*r, "Complete"))
        return;
    Tweens::CallbackScope scope(*t);
    // Completing runs user callbacks, and one of them may kill this very tween. The generation
    // must be noted before that, so that Alive can tell whether the record still holds the same
    // tween before it is killed below.
    const uint32_t generation = r->generation;
    t->CompleteRecord(*r);
    if (t->Alive(*r, generation) && r->autoKill)
        t->KillRecord(*r, true);
}

void TweenHandle::Kill(bool complete) const
{
    Tweens* t = nullptr;
    TweenRecord* r = Record(&t);
    if (!r || !Controllable(*r, "Kill"))
        return;
    Tweens::CallbackScope scope(*t);
    if (complete)
        t->CompleteRecord(*r);
    // Unlike Complete, this ignores autoKill: a tween kept by SetAutoKill(false) ends here as
    // well.
    t->KillRecord(*r, true);
}

// Only the flag changes; the elapsed time stays, so Play goes on from the same point.
void TweenHandle::DoPause() const
{
    if (TweenRecord* r = Record(); r && Controllable(*r, "Pause"))
        r->playing = false;
}

void TweenHandle::DoPlay() const
{
    if (TweenRecord* r = Record(); r && Controllable(*r, "Play"))
        r->playing = true;
}

// There is no check for a parent, so the ease of a tween already inside a sequence can still be
// changed.
void TweenHandle::DoSetEase(Ease ease) const
{
    if (TweenRecord* r = Record()) {
        FP_ASSERT(r->kind != TweenKind::Sequence, "a sequence runs linearly: ease the tweens inside it");
        r->ease = ease;
    }
}

void TweenHandle::DoSetDelay(float seconds) const
{
    if (TweenRecord* r = Record()) {
        // Place moves the delay into the item's time and zeroes it, so a delay set afterwards
        // would not be on the parent's timeline.
        FP_ASSERT(r->parent == TweenRecord::kNone, "set a tween's delay before putting it into a sequence");
        r->delay = std::max(seconds, 0.0f);
    }
}

void TweenHandle::DoSetLoops(int loops, LoopType type) const
{
    if (TweenRecord* r = Record()) {
        // Place works out the item's span from the loop count, so a later change would leave that
        // span out of date.
        FP_ASSERT(r->parent == TweenRecord::kNone, "set a tween's loops before putting it into a sequence");
        // Any negative count becomes -1, the mark for endless, and 0 becomes one play: -5 gives
        // -1, 0 gives 1, 3 stays 3.
        r->loops = loops < 0 ? -1 : std::max(loops, 1);
        r->loopType = type;
    }
}

void TweenHandle::DoSetRelative(bool relative) const
{
    if (TweenRecord* r = Record())
        r->relative = relative;
}

// Marks the record only; the goal is left as it was given. No setting on the handle clears the
// mark again.
void TweenHandle::DoFrom() const
{
    if (TweenRecord* r = Record())
        r->from = true;
}

void TweenHandle::DoSetUpdate(bool unscaled) const
{
    if (TweenRecord* r = Record())
        r->unscaled = unscaled;
}

void TweenHandle::DoSetAutoKill(bool autoKill) const
{
    if (TweenRecord* r = Record())
        r->autoKill = autoKill;
}

// Replaces key and owner together, so the tween no longer answers to its former key.
void TweenHandle::DoSetTarget(const TweenTarget& target) const
{
    if (TweenRecord* r = Record())
        r->target = target;
}

// Each slot holds one callback: setting it again replaces the earlier one. On a stale handle the
// callback is dropped.
void TweenHandle::DoSetCallback(CallbackSlot slot, TweenCallback fn) const
{
    TweenRecord* r = Record();
    if (!r)
        return;
    switch (slot) {
    case CallbackSlot::Start:
        r->onStart = std::move(fn);
        break;
    case CallbackSlot::Update:
        r->onUpdate = std::move(fn);
        break;
    case CallbackSlot::Complete:
        r->onComplete = std::move(fn);
        break;
    case CallbackSlot::Kill:
        r->onKill = std::move(fn);
        break;
    }
}

// ---- sequences -------------------------------------------------------------------------------------

namespace {

// A nested sequence is closed to changes because its parent has already stored its span; growing
// it later would not move anything in the parent. The conditions are returned as well as asserted,
// so callers skip the edit if execution goes on past the asserts.
bool CanChange(const TweenRecord& seq)
{
    FP_ASSERT(!seq.started, "a sequence cannot change once it has started playing");
    FP_ASSERT(seq.parent == TweenRecord::kNone, "build a sequence before putting it into another one");
    return !seq.started && seq.parent == TweenRecord::kNone;
}

// Keeps the items in time order, which the binary search itself relies on. An equal time goes
// after those already there: with items at 0, 1, 1 and 2, a new one at 1 becomes the fourth, so
// ties keep the order they were added in.
void InsertSorted(TweenRecord& seq, SequenceItem item)
{
    auto it = std::upper_bound(seq.items.begin(), seq.items.end(), item.at,
                               [](double at, const SequenceItem& other) { return at < other.at; });
    seq.items.insert(it, std::move(item));
}

} // namespace

// The common path of Append, Join, Insert and Prepend. A refused tween leaves the sequence as it
// was, and the handle is returned either way so that chains go on.
Sequence Sequence::Place(double atSeconds, Tween tween, bool prepend) const
{
    Tweens* t = nullptr;
    TweenRecord* seq = Record(&t);
    if (!seq || !CanChange(*seq))
        return *this;
    TweenRecord* child = t->Resolve(tween.id());
    if (!child) {
        Log::Warning("a killed or empty tween handle cannot go into a sequence");
        return *this;
    }
    FP_ASSERT(child != seq && child->parent == TweenRecord::kNone && !child->started,
              "only a tween that has not started and is in no sequence can go into a sequence");
    FP_ASSERT(!child->Forever(), "a tween inside a sequence cannot loop forever");
    if (child == seq || child->parent != TweenRecord::kNone || child->started)
        return *this;
    // An endless child is cut to one play; its loop count of -1 would otherwise make the span
    // below negative.
    if (child->Forever())
        child->loops = 1;

    // The span covers all plays of the child but not its delay. Appending a 0.5 s tween with a
    // 0.25 s delay to a 1 s sequence gives a span of 0.5, a place at 1.25 and a new length of
    // 1.75.
    const double span = child->PlayLength() * child->loops;
    double at = atSeconds + child->delay;
    if (prepend) {
        // Must run before the child is inserted, or the child would be shifted too. With the same
        // child, the older items move 0.75 s later and the child sits at 0.25.
        Shift(child->delay + span);
        at = child->delay;
    }
    // The child's delay becomes its place on the timeline.
    child->delay = 0.0f;
    // From here on the child's time comes from the parent, so it starts from zero.
    child->elapsed = 0.0;
    child->parent = seq->index;
    SequenceItem item;
    item.at = at;
    item.span = span;
    item.child = child->index;
    // A prepended item goes straight to the front. Sorting it in would put a child of zero length
    // behind older items at the same time.
    if (prepend)
        seq->items.insert(seq->items.begin(), std::move(item));
    else
        InsertSorted(*seq, std::move(item));
    // This time includes the child's delay, so a following Join lines up with the moment the child
    // really starts. It also overwrites the 0 that Shift left.
    seq->lastPlaced = at;
    // The maximum keeps an item placed in the middle from shortening the sequence.
    seq->seqDuration = std::max(seq->seqDuration, at + span);
    return *this;
}

// Adding the same amount to every item keeps their order. The last place becomes 0, so a Join
// right after PrependInterval starts with the gap, not after it.
Sequence Sequence::Shift(double seconds) const
{
    if (TweenRecord* seq = Record(); seq && CanChange(*seq)) {
        for (SequenceItem& item : seq->items)
            item.at += seconds;
        seq->seqDuration += seconds;
        seq->lastPlaced = 0.0;
    }
    return *this;
}

Sequence Sequence::Append(Tween tween) const
{
    const TweenRecord* seq = Record();
    return seq ? Place(seq->seqDuration, tween, false) : *this;
}

Sequence Sequence::Join(Tween tween) const
{
    const TweenRecord* seq = Record();
    return seq ? Place(seq->lastPlaced, tween, false) : *this;
}

Sequence Sequence::Insert(float atSeconds, Tween tween) const
{
    return Place(std::max(atSeconds, 0.0f), tween, false);
}

Sequence Sequence::Prepend(Tween tween) const
{
    return Place(0.0, tween, true);
}

Sequence Sequence::AppendInterval(float seconds) const
{
    if (TweenRecord* seq = Record(); seq && CanChange(*seq)) {
        // No item is stored for a gap; only the length grows. On a 1 s sequence, a 0.25 s interval
        // leaves the last place at 1.0 and the length at 1.25, so Join starts with the gap and
        // Append after it.
        seq->lastPlaced = seq->seqDuration;
        seq->seqDuration += std::max(seconds, 0.0f);
    }
    return *this;
}

Sequence Sequence::PrependInterval(float seconds) const
{
    return Shift(std::max(seconds, 0.0f));
}

// A callback has no length, so a tween appended next starts at the same time and stands behind it
// in the item order.
Sequence Sequence::AppendCallback(TweenCallback fn) const
{
    const TweenRecord* seq = Record();
    return seq ? InsertCallback(static_cast<float>(seq->seqDuration), std::move(fn)) : *this;
}

Sequence Sequence::InsertCallback(float atSeconds, TweenCallback fn) const
{
    TweenRecord* seq = Record();
    if (!seq || !CanChange(*seq))
        return *this;
    SequenceItem item;
    item.at = std::max(atSeconds, 0.0f);
    item.callback = std::move(fn);
    seq->lastPlaced = item.at;
    // A callback beyond the end stretches the sequence: at 3 s in a 2 s sequence, the length
    // becomes 3 s.
    seq->seqDuration = std::max(seq->seqDuration, item.at);
    InsertSorted(*seq, std::move(item));
    return *this;
}

// ---- transforms ------------------------------------------------------------------------------------

Tween Tweens::Move(Transform& t, Vector3 to, float duration)
{
    // The lambdas hold a bare pointer. Passing the transform as the target ties the tween to its
    // GameObject, whose destruction ends it; a SetTarget call with another owner gives up that
    // tie. The same holds for the other transform tweens below.
    Transform* p = &t;
    return To(
        t, [p] { return p->position(); }, [p](const Vector3& v) { p->SetPosition(v); }, to, duration);
}

Tween Tweens::LocalMove(Transform& t, Vector3 to, float duration)
{
    Transform* p = &t;
    return To(
        t, [p] { return p->localPosition(); }, [p](const Vector3& v) { p->SetLocalPosition(v); }, to,
        duration);
}

namespace {

// One axis of a position, the other two as they stand at each step.
template <bool Local> Tween MoveAxis(Transform& t, int axis, float to, float duration)
{
    Transform* p = &t;
    // Returns a single float, from which To deduces a float tween.
    auto get = [p, axis] { return (Local ? p->localPosition() : p->position())[axis]; };
    auto set = [p, axis](float x) {
        // Read again on every write, so MoveX and MoveY can run on one transform together; a
        // vector kept from the start would keep undoing the other's axis.
        Vector3 v = Local ? p->localPosition() : p->position();
        v[axis] = x;
        if (Local)
            p->SetLocalPosition(v);
        else
            p->SetPosition(v);
    };
    return Tweens::To(t, get, set, to, duration);
}

} // namespace

Tween Tweens::MoveX(Transform& t, float to, float duration)
{
    return MoveAxis<false>(t, 0, to, duration);
}
Tween Tweens::MoveY(Transform& t, float to, float duration)
{
    return MoveAxis<false>(t, 1, to, duration);
}
Tween Tweens::MoveZ(Transform& t, float to, float duration)
{
    return MoveAxis<false>(t, 2, to, duration);
}
Tween Tweens::LocalMoveX(Transform& t, float to, float duration)
{
    return MoveAxis<true>(t, 0, to, duration);
}
Tween Tweens::LocalMoveY(Transform& t, float to, float duration)
{
    return MoveAxis<true>(t, 1, to, duration);
}
Tween Tweens::LocalMoveZ(Transform& t, float to, float duration)
{
    return MoveAxis<true>(t, 2, to, duration);
}

// The goal stays in Euler angles while the property is read and written as a quaternion. That lets
// RotateMode::Full turn twice from 0 to 720 degrees, which as a quaternion goal would be no turn
// at all.
Tween Tweens::Rotate(Transform& t, Vector3 euler, float duration, RotateMode mode)
{
    Transform* p = &t;
    return Rotate(
        t, [p] { return p->rotation(); }, [p](const Quaternion& q) { p->SetRotation(q); }, euler, duration,
        mode);
}

Tween Tweens::LocalRotate(Transform& t, Vector3 euler, float duration, RotateMode mode)
{
    Transform* p = &t;
    return Rotate(
        t, [p] { return p->localRotation(); }, [p](const Quaternion& q) { p->SetLocalRotation(q); }, euler,
        duration, mode);
}

Tween Tweens::RotateQuaternion(Transform& t, Quaternion to, float duration)
{
    Transform* p = &t;
    return To(
        t, [p] { return p->rotation(); }, [p](const Quaternion& q) { p->SetRotation(q); }, to, duration);
}

Tween Tweens::LocalRotateQuaternion(Transform& t, Quaternion to, float duration)
{
    Transform* p = &t;
    return To(
        t, [p] { return p->localRotation(); }, [p](const Quaternion& q) { p->SetLocalRotation(q); }, to,
        duration);
}

Tween Tweens::Scale(Transform& t, Vector3 to, float duration)
{
    Transform* p = &t;
    return To(
        t, [p] { return p->localScale(); }, [p](const Vector3& v) { p->SetLocalScale(v); }, to, duration);
}

Tween Tweens::Scale(Transform& t, float to, float duration)
{
    return Scale(t, Vector3(to), duration);
}

namespace {

// Accessors of the three local vectors that punches and shakes move.
enum class LocalVector { Position, Scale, Euler };

Vector3 ReadLocal(const Transform& t, LocalVector which)
{
    switch (which) {
    case LocalVector::Position:
        return t.localPosition();
    case LocalVector::Scale:
        return t.localScale();
    case LocalVector::Euler:
        return t.localEulerAngles();
    }
    // Reached only with a value outside the enum, as the switch covers each enumerator.
    return Vector3(0.0f);
}

void WriteLocal(Transform& t, LocalVector which, const Vector3& v)
{
    switch (which) {
    case LocalVector::Position:
        t.SetLocalPosition(v);
        break;
    case LocalVector::Scale:
        t.SetLocalScale(v);
        break;
    case LocalVector::Euler:
        t.SetLocalEulerAngles(v);
        break;
    }
}

// Capturing the enum lets one pair of lambdas serve all three vectors, and reading and writing
// through the same value keeps both on the same property.
Tween PunchLocal(Transform& t, LocalVector which, Vector3 punch, float duration, int vibrato,
                 float elasticity)
{
    Transform* p = &t;
    return Tweens::Punch(
        t, [p, which] { return ReadLocal(*p, which); },
        [p, which](const Vector3& v) { WriteLocal(*p, which, v); }, punch, duration, vibrato, elasticity);
}

// Duration comes before strength here, whereas the punches take their vector first.
Tween ShakeLocal(Transform& t, LocalVector which, float duration, Vector3 strength, int vibrato,
                 float randomness, bool fadeOut)
{
    Transform* p = &t;
    return Tweens::Shake(
        t, [p, which] { return ReadLocal(*p, which); },
        [p, which](const Vector3& v) { WriteLocal(*p, which, v); }, duration, strength, vibrato, randomness,
        fadeOut);
}

} // namespace

Tween Tweens::PunchPosition(Transform& t, Vector3 punch, float duration, int vibrato, float elasticity)
{
    return PunchLocal(t, LocalVector::Position, punch, duration, vibrato, elasticity);
}

Tween Tweens::PunchScale(Transform& t, Vector3 punch, float duration, int vibrato, float elasticity)
{
    return PunchLocal(t, LocalVector::Scale, punch, duration, vibrato, elasticity);
}

Tween Tweens::PunchRotation(Transform& t, Vector3 punch, float duration, int vibrato, float elasticity)
{
    return PunchLocal(t, LocalVector::Euler, punch, duration, vibrato, elasticity);
}

Tween Tweens::ShakePosition(Transform& t, float duration, Vector3 strength, int vibrato, float randomness,
                            bool fadeOut)
{
    return ShakeLocal(t, LocalVector::Position, duration, strength, vibrato, randomness, fadeOut);
}

Tween Tweens::ShakeRotation(Transform& t, float duration, Vector3 strength, int vibrato, float randomness,
                            bool fadeOut)
{
    return ShakeLocal(t, LocalVector::Euler, duration, strength, vibrato, randomness, fadeOut);
}

Tween Tweens::ShakeScale(Transform& t, float duration, Vector3 strength, int vibrato, float randomness,
                         bool fadeOut)
{
    return ShakeLocal(t, LocalVector::Scale, duration, strength, vibrato, randomness, fadeOut);
}

// The getter supplies the beginning of the path, so the points need not include the current
// position.
Tween Tweens::Path(Transform& t, std::span<const Vector3> points, float duration)
{
    Transform* p = &t;
    return Path(
        t, [p] { return p->position(); }, [p](const Vector3& v) { p->SetPosition(v); }, points, duration);
}

// The points are in the parent's space, so the path moves along with the parent.
Tween Tweens::LocalPath(Transform& t, std::span<const Vector3> points, float duration)
{
    Transform* p = &t;
    return Path(
        t, [p] { return p->localPosition(); }, [p](const Vector3& v) { p->SetLocalPosition(v); }, points,
        duration);
}

} // namespace platform
