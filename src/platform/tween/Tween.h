#pragma once
// Tweens: a value moves from where it stands to a goal over time along an easing curve, with delays, loops
// and callbacks; sequences chain tweens, intervals and callbacks on one timeline; delayed calls wait and
// call. One Tweens service per engine updates them all in the frame's Tweens phase. It owns no scene
// object: it reads and writes through the getters and setters it is given and kills a tween silently once
// its target object is gone. It must not know render or UI types (ui/ adds its tweens through To).
//
//   Tweens::LocalMove(door, {0, 0, 2}, 0.7f).SetEase(Ease::Linear).OnComplete([this] { GoNext(); });
//   Sequence s = Tweens::CreateSequence();
//   s.Append(Tweens::Scale(box, 1.35f, 0.35f).SetEase(Ease::OutBounce)).AppendInterval(0.25f);
//   Tweens::DelayedCall(0.3f, [] { Restart(); }, /*ignoreTimeScale*/ true);
//   Tweens::KillTweensOf(&transform());                 // stops them where they are, runs nothing
//
// Timing: a tween counts its time from the frame it is created in. Its first update (that frame's Tweens
// phase, or the next frame's when created inside a tween callback) advances it by 0 s; every later frame by
// that frame's deltaTime (or unscaledDeltaTime with SetUpdate(true)). It captures its start value when it
// starts playing, at the first update after its delay; a tween inside a sequence when the sequence reaches
// it. A tween with a target object (TweenTarget::owner) is killed silently, with no callbacks, once that
// object has been destroyed; a sequence is, once any tween in it has lost its target.
//
// Tween records come from a pool: after warm-up, creating and starting tweens and sequences allocates
// nothing. Handles are generation-checked: a handle to a finished or killed tween is safe and does nothing.

#include "platform/core/Engine.h"
#include "platform/core/InplaceFunction.h"
#include "platform/core/ObjectHandle.h"
#include "platform/math/Math.h"
#include "platform/tween/Ease.h"

#include <cstdint>
#include <memory>
#include <span>
#include <string>
#include <string_view>
#include <type_traits>
#include <utility>
#include <vector>

namespace platform {

class Component;
class GameObject;
class Transform;
class Tween;
class Tweens;
class Sequence;
struct TweenRecord;

/// How a tween that plays more than once starts each new play.
enum class LoopType {
    Restart, ///< from the start value again
    Yoyo,    ///< backwards from the end, then forwards again, ...
};

/// How a tween of Euler angles turns.
enum class RotateMode {
    Shortest, ///< each angle takes the shorter way round (at most 180 degrees)
    Full,     ///< each angle turns by the whole difference, beyond 360 degrees if asked
};

/// What a tween is kind of; for the inspector.
enum class TweenKind : uint8_t {
    None, ///< a delayed call: time only
    Float,
    Int,
    Vector2,
    Vector3,
    Vector4,
    Quaternion,    ///< spherical, the short way
    EulerShortest, ///< Euler angles, RotateMode::Shortest
    EulerFull,     ///< Euler angles, RotateMode::Full
    Text,
    Punch,
    Shake,
    Path,
    Sequence,
};

/// A callback run by a tween; its captures live inside it (48 bytes at most), never on the heap.
using TweenCallback = InplaceFunction<void(), 48>;

/// What a tween belongs to: `key` is what KillTweensOf matches (the address of the thing tweened, as the
/// caller passes it), `owner` the object whose destruction kills the tween silently. Both may be empty.
struct TweenTarget {
    const void* key = nullptr;
    ObjectHandle owner;

    TweenTarget() = default;
    TweenTarget(const void* targetKey, ObjectHandle ownerObject) : key(targetKey), owner(ownerObject) {}
    /// Key: the transform; owner: its GameObject.
    TweenTarget(Transform& transform);
    /// Key: the component; owner: the component itself (gone when it or its object is destroyed).
    TweenTarget(Component& component);
    /// Key and owner: the object.
    TweenTarget(GameObject& object);
};

/// A value as a tween reads and writes it. Scalars travel in v.x (float) or number (int), vectors in v,
/// quaternions in v as (x, y, z, w); text is read into and written from *text.
struct TweenValue {
    Vector4 v{0.0f};
    double number = 0.0;
    std::string* text = nullptr;
};
using TweenGetter = InplaceFunction<void(TweenValue&), 48>;
using TweenSetter = InplaceFunction<void(const TweenValue&), 48>;

/// Identifies one use of a pooled tween record; generation 0 is no tween.
struct TweenId {
    uint32_t index = 0;
    uint32_t generation = 0;
    bool operator==(const TweenId&) const = default;
};

/// What every tween handle answers and does. All calls on a stale or empty handle do nothing and answer
/// false / 0. A tween inside a sequence is played by its sequence: Pause, Play, Restart, Complete and Kill
/// on it log a warning and do nothing.
class TweenHandle {
public:
    TweenId id() const { return _id; }
    /// Not yet killed (playing, paused, waiting out its delay, or complete and kept by SetAutoKill(false)).
    bool IsActive() const;
    /// Active, not paused and not complete; a tween inside a sequence answers for its sequence.
    bool IsPlaying() const;
    /// Reached its end (only a kept tween is seen complete: the others are killed at once).
    bool IsComplete() const;
    /// [Units: s] one play, or all plays with `includeLoops` (a negative value: forever); delay excluded.
    float Duration(bool includeLoops = true) const;
    /// [Units: s] time played since the start, delay excluded, across loops.
    float Elapsed() const;
    /// What it tweens (TweenKind::None for a stale handle or a delayed call).
    TweenKind Kind() const;

    /// Rewinds to the captured start values and plays again from the beginning, delay included.
    void Restart() const;
    /// Jumps to the end (the end of this play for a tween that loops forever), runs OnComplete, and is
    /// killed unless kept by SetAutoKill(false). A tween still in its delay starts (captures) first.
    void Complete() const;
    /// With `complete`: Complete, then kill. Without: stops where it stands. Runs OnKill in both cases.
    void Kill(bool complete = false) const;

protected:
    TweenHandle() = default;
    explicit TweenHandle(TweenId id) : _id(id) {}
    void DoPause() const;
    void DoPlay() const;
    void DoSetEase(Ease ease) const;
    void DoSetDelay(float seconds) const;
    void DoSetLoops(int loops, LoopType type) const;
    void DoSetRelative(bool relative) const;
    void DoFrom() const;
    void DoSetUpdate(bool unscaled) const;
    void DoSetAutoKill(bool autoKill) const;
    void DoSetTarget(const TweenTarget& target) const;
    enum class CallbackSlot { Start, Update, Complete, Kill };
    void DoSetCallback(CallbackSlot slot, TweenCallback fn) const;
    /// The record behind the handle in the running engine, or null (and its service in `service`).
    TweenRecord* Record(Tweens** service = nullptr) const;

    TweenId _id;
};

/// The chainable settings, returning the handle's own type. Settings are read when they matter: change
/// them before the tween starts (ease and callbacks may change at any time).
template <class Self> class TweenControls : public TweenHandle {
public:
    /// Default OutQuad. Not for sequences (they run linearly).
    Self SetEase(Ease ease) const;
    /// [Units: s] [Limit: >= 0] wait before starting; inside a sequence it shifts the tween's place.
    Self SetDelay(float seconds) const;
    /// Plays `loops` times in all (1: once, -1: forever; a tween inside a sequence must not loop forever).
    Self SetLoops(int loops, LoopType type = LoopType::Restart) const;
    /// The goal is added to the start value (start + goal) when the tween starts.
    Self SetRelative(bool relative = true) const;
    /// The goal becomes the start: at its start the tween jumps to the goal and runs back to the value the
    /// property had then. Combined with SetRelative the start is value + goal.
    Self From() const;
    /// true: counts unscaled time (ignores timeScale); default scaled. Ignored inside a sequence.
    Self SetUpdate(bool unscaled) const;
    /// false: stays alive when complete, ready for Restart; kill it yourself. Default true.
    Self SetAutoKill(bool autoKill) const;
    /// Links the tween to an object for KillTweensOf and liveness (a sequence or delayed call too).
    Self SetTarget(const TweenTarget& target) const;
    /// Once, when the tween starts playing, after its delay, right after capturing its start values.
    Self OnStart(TweenCallback fn) const;
    /// After every update that moved it (the values are already written).
    Self OnUpdate(TweenCallback fn) const;
    /// When it reaches its end, or on Complete / Kill(true).
    Self OnComplete(TweenCallback fn) const;
    /// When it is killed (by itself at completion, Kill or KillTweensOf); not when killed silently.
    Self OnKill(TweenCallback fn) const;
    /// Stops advancing; the values stay where they are.
    Self Pause() const;
    /// Advances again after Pause (does nothing to a complete tween: use Restart).
    Self Play() const;

protected:
    using TweenHandle::TweenHandle;
};

/// A handle to one tween (or a delayed call). Cheap to copy; does not own the tween.
class Tween : public TweenControls<Tween> {
public:
    Tween() = default;
    explicit Tween(TweenId id) : TweenControls(id) {}
};

/// A handle to a timeline of tweens, intervals and callbacks. Build it before it starts playing (in the
/// frame it is created, or while it is paused and has never played). A tween put into a sequence belongs
/// to it from then on. Times are seconds from the sequence's start.
class Sequence : public TweenControls<Sequence> {
public:
    Sequence() = default;
    explicit Sequence(TweenId id) : TweenControls(id) {}
    operator Tween() const { return Tween(_id); }

    /// Places `tween` after everything so far (a tween's delay shifts it further).
    Sequence Append(Tween tween) const;
    /// Places `tween` at the same time as the last item placed (appended, joined, inserted or prepended).
    Sequence Join(Tween tween) const;
    /// Places `tween` at `atSeconds`; the sequence grows if it ends later.
    Sequence Insert(float atSeconds, Tween tween) const;
    /// Moves everything later by the tween's length and places it at 0.
    Sequence Prepend(Tween tween) const;
    /// [Units: s] an empty stretch after everything so far.
    Sequence AppendInterval(float seconds) const;
    /// [Units: s] an empty stretch at the start, moving everything later.
    Sequence PrependInterval(float seconds) const;
    /// Calls `fn` when the sequence reaches the end of everything placed so far.
    Sequence AppendCallback(TweenCallback fn) const;
    /// Calls `fn` when the sequence passes `atSeconds` (also when one frame passes several such times:
    /// they run in time order; in a yoyo loop also when it passes them backwards).
    Sequence InsertCallback(float atSeconds, TweenCallback fn) const;

private:
    Sequence Place(double atSeconds, Tween tween, bool prepend) const;
    Sequence Shift(double seconds) const;
};

// ---- the chainable settings' bodies

template <class Self> Self TweenControls<Self>::SetEase(Ease ease) const
{
    DoSetEase(ease);
    return Self(_id);
}
template <class Self> Self TweenControls<Self>::SetDelay(float seconds) const
{
    DoSetDelay(seconds);
    return Self(_id);
}
template <class Self> Self TweenControls<Self>::SetLoops(int loops, LoopType type) const
{
    DoSetLoops(loops, type);
    return Self(_id);
}
template <class Self> Self TweenControls<Self>::SetRelative(bool relative) const
{
    DoSetRelative(relative);
    return Self(_id);
}
template <class Self> Self TweenControls<Self>::From() const
{
    DoFrom();
    return Self(_id);
}
template <class Self> Self TweenControls<Self>::SetUpdate(bool unscaled) const
{
    DoSetUpdate(unscaled);
    return Self(_id);
}
template <class Self> Self TweenControls<Self>::SetAutoKill(bool autoKill) const
{
    DoSetAutoKill(autoKill);
    return Self(_id);
}
template <class Self> Self TweenControls<Self>::SetTarget(const TweenTarget& target) const
{
    DoSetTarget(target);
    return Self(_id);
}
template <class Self> Self TweenControls<Self>::OnStart(TweenCallback fn) const
{
    DoSetCallback(CallbackSlot::Start, std::move(fn));
    return Self(_id);
}
template <class Self> Self TweenControls<Self>::OnUpdate(TweenCallback fn) const
{
    DoSetCallback(CallbackSlot::Update, std::move(fn));
    return Self(_id);
}
template <class Self> Self TweenControls<Self>::OnComplete(TweenCallback fn) const
{
    DoSetCallback(CallbackSlot::Complete, std::move(fn));
    return Self(_id);
}
template <class Self> Self TweenControls<Self>::OnKill(TweenCallback fn) const
{
    DoSetCallback(CallbackSlot::Kill, std::move(fn));
    return Self(_id);
}
template <class Self> Self TweenControls<Self>::Pause() const
{
    DoPause();
    return Self(_id);
}
template <class Self> Self TweenControls<Self>::Play() const
{
    DoPlay();
    return Self(_id);
}

namespace tweendetail {
template <class T> struct ValueTraits;
template <> struct ValueTraits<float> {
    static constexpr TweenKind kind = TweenKind::Float;
    static void Pack(float x, TweenValue& out) { out.v.x = x; }
    static float Unpack(const TweenValue& in) { return in.v.x; }
};
template <> struct ValueTraits<int> {
    static constexpr TweenKind kind = TweenKind::Int;
    static void Pack(int x, TweenValue& out) { out.number = x; }
    static int Unpack(const TweenValue& in) { return static_cast<int>(in.number); }
};
template <> struct ValueTraits<Vector2> {
    static constexpr TweenKind kind = TweenKind::Vector2;
    static void Pack(const Vector2& x, TweenValue& out) { out.v = Vector4(x, 0.0f, 0.0f); }
    static Vector2 Unpack(const TweenValue& in) { return Vector2(in.v); }
};
template <> struct ValueTraits<Vector3> {
    static constexpr TweenKind kind = TweenKind::Vector3;
    static void Pack(const Vector3& x, TweenValue& out) { out.v = Vector4(x, 0.0f); }
    static Vector3 Unpack(const TweenValue& in) { return Vector3(in.v); }
};
template <> struct ValueTraits<Vector4> {
    static constexpr TweenKind kind = TweenKind::Vector4;
    static void Pack(const Vector4& x, TweenValue& out) { out.v = x; }
    static Vector4 Unpack(const TweenValue& in) { return in.v; }
};
template <> struct ValueTraits<Quaternion> {
    static constexpr TweenKind kind = TweenKind::Quaternion;
    static void Pack(const Quaternion& q, TweenValue& out) { out.v = Vector4(q.x, q.y, q.z, q.w); }
    static Quaternion Unpack(const TweenValue& in) { return Quaternion(in.v.w, in.v.x, in.v.y, in.v.z); }
};
template <class G> using ValueOf = std::remove_cvref_t<std::invoke_result_t<std::decay_t<G>&>>;

template <class T, class G> TweenGetter MakeGetter(G&& getter)
{
    return [g = std::forward<G>(getter)](TweenValue& out) mutable {
        ValueTraits<T>::Pack(static_cast<T>(g()), out);
    };
}
template <class T, class S> TweenSetter MakeSetter(S&& setter)
{
    return [s = std::forward<S>(setter)](const TweenValue& in) mutable { s(ValueTraits<T>::Unpack(in)); };
}
} // namespace tweendetail

/// The engine's tweens: the pool, the update, and the static front door that game code calls. The front
/// door works on the running engine's service (Tweens::Get()).
class Tweens final : public EngineService {
public:
    /// Adds the service to `engine` and hooks its update into Phase::Tweens; once per engine.
    static Tweens& Install(Engine& engine);
    /// The running engine's service; asserts that it is installed.
    static Tweens& Get();
    /// The running engine's service, or null.
    static Tweens* Current();

    explicit Tweens(Engine& engine);
    ~Tweens() override;
    Tweens(const Tweens&) = delete;
    Tweens& operator=(const Tweens&) = delete;

    // ---- any value, through a getter and a setter ------------------------------------------------------
    /// Tweens the value that `getter` returns (float, int, Vector2/3/4 or Quaternion) to `end` over
    /// `duration` seconds, writing each step with `setter`. Ints round halves to the even neighbour;
    /// quaternions turn the short way. Each callable's captures: 48 bytes at most.
    template <class G, class S, class T = tweendetail::ValueOf<G>>
    static Tween To(TweenTarget target, G&& getter, S&& setter, std::type_identity_t<T> end, float duration)
    {
        TweenValue v;
        tweendetail::ValueTraits<T>::Pack(end, v);
        return Get().CreateValue(tweendetail::ValueTraits<T>::kind, target,
                                 tweendetail::MakeGetter<T>(std::forward<G>(getter)),
                                 tweendetail::MakeSetter<T>(std::forward<S>(setter)), v, duration);
    }
    /// Turns a Quaternion property to the Euler angles `endEuler` (degrees) the way `mode` says.
    template <class G, class S>
    static Tween Rotate(TweenTarget target, G&& getter, S&& setter, Vector3 endEuler, float duration,
                        RotateMode mode = RotateMode::Shortest)
    {
        TweenValue v;
        v.v = Vector4(endEuler, 0.0f);
        return Get().CreateValue(mode == RotateMode::Shortest ? TweenKind::EulerShortest
                                                              : TweenKind::EulerFull,
                                 target, tweendetail::MakeGetter<Quaternion>(std::forward<G>(getter)),
                                 tweendetail::MakeSetter<Quaternion>(std::forward<S>(setter)), v, duration);
    }
    /// Reveals `end` over the text that `getter` returns: character by character from the front, rich-text
    /// tags (<...>) appear whole. getter returns something a std::string_view can be made of; setter takes a
    /// std::string_view valid only during the call.
    template <class G, class S>
    static Tween Text(TweenTarget target, G&& getter, S&& setter, std::string_view end, float duration)
    {
        TweenGetter get = [g = std::forward<G>(getter)](TweenValue& out) mutable {
            out.text->assign(std::string_view(g()));
        };
        TweenSetter set = [s = std::forward<S>(setter)](const TweenValue& in) mutable {
            s(std::string_view(*in.text));
        };
        return Get().CreateText(target, std::move(get), std::move(set), end, duration);
    }
    /// Swings a Vector3 property out by `punch` and back around its start `vibrato` times, each swing back
    /// past the start `elasticity` [0, 1] as far as the one before went forward; ends at the start.
    template <class G, class S>
    static Tween Punch(TweenTarget target, G&& getter, S&& setter, Vector3 punch, float duration,
                       int vibrato = 10, float elasticity = 1.0f)
    {
        return Get().CreateOffsets(TweenKind::Punch, target,
                                   tweendetail::MakeGetter<Vector3>(std::forward<G>(getter)),
                                   tweendetail::MakeSetter<Vector3>(std::forward<S>(setter)), punch, duration,
                                   vibrato, elasticity, false);
    }
    /// Shakes a Vector3 property through `vibrato` random offsets of up to `strength` per axis, each
    /// direction turned `randomness` degrees [0, 180] at most from the reverse of the last, shrinking to
    /// nothing over the tween with `fadeOut`; ends at the start. A strength with z = 0 shakes in x-y only.
    template <class G, class S>
    static Tween Shake(TweenTarget target, G&& getter, S&& setter, float duration, Vector3 strength,
                       int vibrato = 10, float randomness = 90.0f, bool fadeOut = true)
    {
        return Get().CreateOffsets(TweenKind::Shake, target,
                                   tweendetail::MakeGetter<Vector3>(std::forward<G>(getter)),
                                   tweendetail::MakeSetter<Vector3>(std::forward<S>(setter)), strength,
                                   duration, vibrato, randomness, fadeOut);
    }
    /// Moves a Vector3 property from where it stands through `points` in order, on straight segments at an
    /// even speed; the ease runs over the whole path. The points are copied.
    template <class G, class S>
    static Tween Path(TweenTarget target, G&& getter, S&& setter, std::span<const Vector3> points,
                      float duration)
    {
        return Get().CreatePath(target, tweendetail::MakeGetter<Vector3>(std::forward<G>(getter)),
                                tweendetail::MakeSetter<Vector3>(std::forward<S>(setter)), points, duration);
    }

    // ---- transforms (target: the transform; owner: its object) -------------------------------------
    static Tween Move(Transform& t, Vector3 to, float duration);      ///< world position
    static Tween LocalMove(Transform& t, Vector3 to, float duration); ///< local position
    static Tween MoveX(Transform& t, float to, float duration);       ///< one axis of the world position
    static Tween MoveY(Transform& t, float to, float duration);
    static Tween MoveZ(Transform& t, float to, float duration);
    static Tween LocalMoveX(Transform& t, float to, float duration); ///< one axis of the local position
    static Tween LocalMoveY(Transform& t, float to, float duration);
    static Tween LocalMoveZ(Transform& t, float to, float duration);
    /// World rotation to Euler angles in degrees.
    static Tween Rotate(Transform& t, Vector3 euler, float duration, RotateMode mode = RotateMode::Shortest);
    /// Local rotation to Euler angles in degrees.
    static Tween LocalRotate(Transform& t, Vector3 euler, float duration,
                             RotateMode mode = RotateMode::Shortest);
    static Tween RotateQuaternion(Transform& t, Quaternion to, float duration); ///< world, the short way
    static Tween LocalRotateQuaternion(Transform& t, Quaternion to, float duration);
    static Tween Scale(Transform& t, Vector3 to, float duration); ///< local scale
    static Tween Scale(Transform& t, float to, float duration);   ///< uniform local scale
    /// Punch of the local position / local scale / local Euler angles (degrees); see Punch.
    static Tween PunchPosition(Transform& t, Vector3 punch, float duration, int vibrato = 10,
                               float elasticity = 1.0f);
    static Tween PunchScale(Transform& t, Vector3 punch, float duration, int vibrato = 10,
                            float elasticity = 1.0f);
    static Tween PunchRotation(Transform& t, Vector3 punch, float duration, int vibrato = 10,
                               float elasticity = 1.0f);
    /// Shake of the local position / local Euler angles (degrees) / local scale; see Shake.
    static Tween ShakePosition(Transform& t, float duration, Vector3 strength, int vibrato = 10,
                               float randomness = 90.0f, bool fadeOut = true);
    static Tween ShakeRotation(Transform& t, float duration, Vector3 strength, int vibrato = 10,
                               float randomness = 90.0f, bool fadeOut = true);
    static Tween ShakeScale(Transform& t, float duration, Vector3 strength, int vibrato = 10,
                            float randomness = 90.0f, bool fadeOut = true);
    /// World position along a path through `points`; see Path.
    static Tween Path(Transform& t, std::span<const Vector3> points, float duration);
    static Tween LocalPath(Transform& t, std::span<const Vector3> points, float duration);

    // ---- sequences, delayed calls, kills ----------------------------------------------------------------
    /// An empty sequence, playing (it starts at its first update; an empty one completes at once).
    static Sequence CreateSequence();
    /// Calls `fn` once `seconds` of scaled (or, with ignoreTimeScale, real) time have passed; Kill cancels,
    /// Complete calls at once. A call into a component should SetTarget(component) to die with it.
    static Tween DelayedCall(float seconds, TweenCallback fn, bool ignoreTimeScale = false);
    /// Kills every tween and sequence whose target key is `target` (a tween inside a sequence belongs to
    /// the sequence and is not matched); with `complete` each completes first. Returns how many.
    static int KillTweensOf(const void* target, bool complete = false);
    /// Kills every tween, sequence and delayed call. Returns how many.
    static int KillAll(bool complete = false);
    /// True while a tween or sequence with this target key is active.
    static bool IsTweening(const void* target);

    // ---- the service ---------------------------------------------------------------------------------
    /// Tweens, sequences and delayed calls alive at the top level (not counting those inside sequences).
    int ActiveCount() const;
    /// Of those, how many are playing (not paused, not complete).
    int PlayingCount() const;
    /// Records the pool holds, in use or free.
    int PoolCapacity() const { return static_cast<int>(_capacity); }
    /// Advances every tween; the engine's Tweens hook calls it each frame with the frame's clocks.
    void Update(float deltaTime, float unscaledDeltaTime);

private:
    friend class TweenHandle;
    friend class Sequence;
    struct Chunk;
    class CallbackScope;
    enum class Pool : uint8_t { Plain, Points, Text, Sequence, Count };

    Tween CreateValue(TweenKind kind, const TweenTarget& target, TweenGetter get, TweenSetter set,
                      const TweenValue& end, float duration);
    Tween CreateText(const TweenTarget& target, TweenGetter get, TweenSetter set, std::string_view end,
                     float duration);
    Tween CreateOffsets(TweenKind kind, const TweenTarget& target, TweenGetter get, TweenSetter set,
                        Vector3 amount, float duration, int vibrato, float spread, bool fadeOut);
    Tween CreatePath(const TweenTarget& target, TweenGetter get, TweenSetter set,
                     std::span<const Vector3> points, float duration);

    TweenRecord& Acquire(Pool pool, TweenKind kind);
    TweenRecord* Resolve(TweenId id);
    const TweenRecord* Resolve(TweenId id) const;
    TweenRecord& At(uint32_t index);
    const TweenRecord& At(uint32_t index) const;
    TweenId IdOf(const TweenRecord& r) const;

    // The timeline: every move of a record goes through Goto, with the record's elapsed time (delay
    // included); a sequence drives its items from it.
    void Goto(TweenRecord& r, double elapsed);
    void Begin(TweenRecord& r);
    void DriveSequence(TweenRecord& seq, double fromLocal, double toLocal);
    void DrivePlay(TweenRecord& seq, int64_t loop, double from, double to);
    void DriveSpan(TweenRecord& seq, double from, double to);
    void DriveItemsAt(TweenRecord& seq, double at, bool forward);
    void Rewind(TweenRecord& r);
    void CompleteRecord(TweenRecord& r);
    void KillRecord(TweenRecord& r, bool runOnKill);
    void Release(TweenRecord& r);
    void FlushReleases();
    bool OwnersAlive(const TweenRecord& r) const;
    bool Alive(const TweenRecord& r, uint32_t generation) const;

    Engine& _engine;
    int _hookId = 0;
    std::vector<std::unique_ptr<Chunk>> _chunks;
    uint32_t _capacity = 0;
    std::vector<uint32_t> _free[static_cast<int>(Pool::Count)];
    std::vector<uint32_t> _fresh;          ///< never-used records, taken when a pool's free list is empty
    std::vector<uint32_t> _active;         ///< top-level records in creation order; compacted after updates
    std::vector<uint32_t> _pendingRelease; ///< killed while callbacks may still be on the stack
    std::string _textScratch;              ///< the text a text tween writes, rebuilt each step
    int _callbackDepth = 0;
    uint32_t _pass = 0; ///< counts update passes; records made during one wait for the next
    bool _inPass = false;
};

} // namespace platform
