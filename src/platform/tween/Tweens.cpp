/*
 * Owns the pooled tween and sequence records and advances them once per frame from an engine hook.
 * Update passes each running top-level record to Goto, which starts it, writes its value or drives
 * its sequence items, and runs its callbacks; sequence items lead back into Goto for their
 * children. Handles pair a record's index with a generation, so one left over from an earlier use
 * no longer resolves. Callbacks and setters may kill the record being worked on, so the code
 * checks Alive after them, and releases wait until the outermost CallbackScope closes.
 */
#include "platform/core/Assert.h"
#include "platform/core/Log.h"
#include "platform/core/Transform.h"
#include "platform/tween/Tween.h"
#include "platform/tween/TweenRecord.h"

#include <algorithm>
#include <cmath>

namespace platform {

namespace {

// An index splits into chunk and slot by this size: 700 is slot 188 of chunk 2.
constexpr uint32_t kChunkSize = 256;
constexpr size_t kSequenceItemsReserve = 8; ///< items a sequence record is first given room for

// Where a time falls among a tween's plays. A time on the boundary between two plays belongs to the play
// it ends, so a tween stopped exactly there shows that play's end.
struct PlayPos {
    int64_t loop;
    double pos;
};

// Needs a local time without the delay; a negative `loops` means forever. With length 2, time 5
// gives play 2 at 1.0, while time 4 gives play 1 at 2.0, its end. Past the last play the result
// stays at that play's end.
PlayPos PlayAt(double local, double length, int loops)
{
    if (length <= 0.0)
        return {loops > 0 ? loops - 1 : 0, 0.0};
    if (loops > 0 && local >= length * loops)
        return {loops - 1, length};
    if (local <= 0.0)
        return {0, 0.0};
    if (loops == 1)
        return {0, std::min(local, length)};
    const double plays = local / length;
    int64_t loop = static_cast<int64_t>(plays);
    if (static_cast<double>(loop) == plays)
        --loop; // exactly on a boundary: the end of the play before
    double pos = local - static_cast<double>(loop) * length;
    // Division and multiplication can round differently, so a position that slips just outside the
    // play is moved into the neighbouring one.
    if (pos > length) {
        ++loop;
        pos -= length;
    } else if (pos <= 0.0 && loop > 0) {
        --loop;
        pos += length;
    }
    return {loop, pos};
}

} // namespace

// Chunks are allocated one by one and stay where they are, so a TweenRecord reference held across
// a callback survives the pool growing under it.
struct Tweens::Chunk {
    TweenRecord records[kChunkSize];
};

// ---- the service -----------------------------------------------------------------------------------

Tweens& Tweens::Install(Engine& engine)
{
    FP_ASSERT(engine.GetService<Tweens>() == nullptr, "Tweens::Install called twice on one engine");
    // Where the assert does not stop the program, a second call returns the service already there.
    if (Tweens* existing = engine.GetService<Tweens>())
        return *existing;
    return engine.AddService(std::make_unique<Tweens>(engine));
}

// May give null, which the kill and query functions treat as nothing to do. Creation goes through
// Get instead, which requires the service.
Tweens* Tweens::Current()
{
    return CurrentService<Tweens>();
}

Tweens& Tweens::Get()
{
    return RequireService<Tweens>("tweens are used before Tweens::Install on this engine");
}

Tweens::Tweens(Engine& engine) : _engine(engine)
{
    // The hook holds `this`, so the destructor has to remove it.
    _hookId = _engine.AddHook(Phase::Tweens,
                              [this] { Update(_engine.time.deltaTime, _engine.time.unscaledDeltaTime); });
}

// Records die with their chunks: callbacks are destroyed, never run.
Tweens::~Tweens()
{
    _engine.RemoveHook(_hookId);
}

TweenRecord& Tweens::At(uint32_t index)
{
    return _chunks[index / kChunkSize]->records[index % kChunkSize];
}
const TweenRecord& Tweens::At(uint32_t index) const
{
    return _chunks[index / kChunkSize]->records[index % kChunkSize];
}

TweenId Tweens::IdOf(const TweenRecord& r) const
{
    return {r.index, r.generation};
}

// Generation 0 is skipped when generations wrap, so it can stand for no tween. Life is tested as
// well because a killed record keeps its generation until it is released.
TweenRecord* Tweens::Resolve(TweenId id)
{
    if (id.generation == 0 || id.index >= _capacity)
        return nullptr;
    TweenRecord& r = At(id.index);
    return r.generation == id.generation && r.life == TweenRecord::Life::Alive ? &r : nullptr;
}

const TweenRecord* Tweens::Resolve(TweenId id) const
{
    return const_cast<Tweens*>(this)->Resolve(id);
}

bool Tweens::Alive(const TweenRecord& r, uint32_t generation) const
{
    return r.generation == generation && r.life == TweenRecord::Life::Alive;
}

// Takes a record from the pool's own free list first, then an unused one, then a new chunk. It
// sets only a few fields and counts on Release having reset the rest.
TweenRecord& Tweens::Acquire(Pool pool, TweenKind kind)
{
    std::vector<uint32_t>& list = _free[static_cast<int>(pool)];
    uint32_t index;
    if (!list.empty()) {
        index = list.back();
        list.pop_back();
    } else {
        if (_fresh.empty()) {
            _chunks.push_back(std::make_unique<Chunk>());
            // Pushed from high to low, so that taking from the back hands out the lowest index
            // first.
            for (uint32_t i = kChunkSize; i-- > 0;) {
                _chunks.back()->records[i].index = _capacity + i;
                _fresh.push_back(_capacity + i);
            }
            _capacity += kChunkSize;
            // Each free list can come to hold every record: sized now, a release never grows it.
            for (std::vector<uint32_t>& free : _free)
                free.reserve(_capacity);
        }
        index = _fresh.back();
        _fresh.pop_back();
    }
    TweenRecord& r = At(index);
    // A record keeps its item list's capacity through reuse; the first time it becomes a sequence it gets
    // room for a typical one, so that placing items does not grow it three times over.
    if (pool == Pool::Sequence && r.items.capacity() == 0)
        r.items.reserve(kSequenceItemsReserve);
    r.life = TweenRecord::Life::Alive;
    r.pool = static_cast<uint8_t>(pool);
    r.kind = kind;
    // Pass numbers skip 0, so 0 cannot match a running pass.
    r.bornInPass = _inPass ? _pass : 0;
    // A record killed and reused before the next clean-up is still listed. Adding it again would
    // step it twice per frame.
    if (!r.inActiveList) {
        r.inActiveList = true;
        _active.push_back(index);
    }
    return r;
}

void Tweens::Release(TweenRecord& r)
{
    // Reset keeps `pool`, which the last line needs to pick the list. The new generation makes
    // every handle to the old use stale.
    r.Reset();
    r.life = TweenRecord::Life::Free;
    if (++r.generation == 0)
        r.generation = 1;
    _free[r.pool].push_back(r.index);
}

void Tweens::FlushReleases()
{
    // A release may not call back, but index by position: the list is not touched while it runs.
    for (size_t i = 0; i < _pendingRelease.size(); ++i)
        Release(At(_pendingRelease[i]));
    _pendingRelease.clear();
}

// Kills a record with its children, whose own onKill does not run. The release is immediate
// outside callbacks and queued inside them.
void Tweens::KillRecord(TweenRecord& r, bool runOnKill)
{
    if (r.life != TweenRecord::Life::Alive)
        return;
    // Marked dead before anything else runs, so an onKill that kills the same record again returns
    // at the test above.
    r.life = TweenRecord::Life::Dead;
    for (const SequenceItem& item : r.items)
        if (item.child != TweenRecord::kNone)
            KillRecord(At(item.child), false);
    if (runOnKill && r.onKill) {
        // This scope may flush the queue when it closes. The record itself is queued or released
        // only afterwards, so it is not reused while its own onKill runs.
        CallbackScope scope(*this);
        r.onKill();
    }
    if (_callbackDepth > 0)
        _pendingRelease.push_back(r.index);
    else
        Release(r);
}

// One lost owner anywhere below a sequence condemns the whole sequence. A target without an owner
// does not count as lost.
bool Tweens::OwnersAlive(const TweenRecord& r) const
{
    if (r.target.owner && !_engine.objects.IsAlive(r.target.owner))
        return false;
    for (const SequenceItem& item : r.items)
        if (item.child != TweenRecord::kNone && !OwnersAlive(At(item.child)))
            return false;
    return true;
}

// The list can still hold dead records and tweens since placed in a sequence, so its size is not
// the answer.
int Tweens::ActiveCount() const
{
    int n = 0;
    for (uint32_t index : _active) {
        const TweenRecord& r = At(index);
        n += r.life == TweenRecord::Life::Alive && r.parent == TweenRecord::kNone;
    }
    return n;
}

int Tweens::PlayingCount() const
{
    int n = 0;
    for (uint32_t index : _active) {
        const TweenRecord& r = At(index);
        n +=
            r.life == TweenRecord::Life::Alive && r.parent == TweenRecord::kNone && r.playing && !r.completed;
    }
    return n;
}

void Tweens::Update(float deltaTime, float unscaledDeltaTime)
{
    {
        // Keeps records killed during the pass from being reused before it ends, so no list entry
        // changes its meaning halfway through.
        CallbackScope scope(*this);
        if (++_pass == 0)
            _pass = 1;
        _inPass = true;
        // Goes by index because callbacks can add tweens and make the list reallocate.
        for (size_t i = 0; i < _active.size(); ++i) {
            TweenRecord& r = At(_active[i]);
            // Tweens made by callbacks during this pass take their first (0 s) step in the next one.
            if (r.life != TweenRecord::Life::Alive || r.parent != TweenRecord::kNone || r.bornInPass == _pass)
                continue;
            // Checked before the step so that no setter runs for a lost owner. The kill is silent,
            // without onComplete or onKill.
            if (!OwnersAlive(r)) {
                KillRecord(r, false);
                continue;
            }
            if (!r.playing || r.completed)
                continue;
            const bool first = r.fresh;
            r.fresh = false;
            // The 0 s first step shows the start value and keeps the time of the frame before from
            // being charged to a new tween.
            const double step = first ? 0.0 : (r.unscaled ? unscaledDeltaTime : deltaTime);
            // With time standing still a running tween is left alone, so its onUpdate does not run
            // either.
            if (step <= 0.0 && !first)
                continue;
            const uint32_t generation = r.generation;
            // Stops exactly at the end: a delay of 0.5 s and two plays of 1 s give at most 2.5.
            // For an endless tween the span is infinite and sets no limit.
            Goto(r, std::min(r.elapsed + step, r.Span()));
            if (Alive(r, generation) && r.completed && r.autoKill)
                KillRecord(r, true);
        }
        _inPass = false;
    }
    // Children of sequences leave the list too, as their sequence drives them. Clearing the flag
    // lets Acquire list the record again.
    std::erase_if(_active, [this](uint32_t index) {
        TweenRecord& r = At(index);
        bool keep = r.life == TweenRecord::Life::Alive && r.parent == TweenRecord::kNone;
        if (!keep)
            r.inActiveList = false;
        return !keep;
    });
}

// ---- the timeline ----------------------------------------------------------------------------------

void Tweens::Begin(TweenRecord& r)
{
    // Set before the getter and onStart run, so a callback that moves this tween on does not
    // capture the start a second time.
    r.started = true;
    // A sequence has no value of its own. Its children capture theirs when the timeline reaches
    // them and so start from what earlier items left behind.
    if (r.kind != TweenKind::Sequence)
        CaptureStart(r, _engine.random);
    if (r.onStart)
        r.onStart();
}

// Moves a record to an absolute time, delay included, in either direction. Value first, then
// onUpdate, then onComplete; a callback may kill the record, so the generation is saved for the
// checks between them.
void Tweens::Goto(TweenRecord& r, double elapsed)
{
    const uint32_t generation = r.generation;
    double previous = r.elapsed;
    r.elapsed = elapsed;
    // During the delay only the clock moves: nothing is captured, written or called.
    if (elapsed < r.delay)
        return;
    if (!r.started) {
        Begin(r);
        if (!Alive(r, generation))
            return;
        previous = r.delay;
    }
    const double local = elapsed - r.delay;
    const double length = r.PlayLength();
    if (r.kind == TweenKind::Sequence) {
        DriveSequence(r, std::max(previous - r.delay, 0.0), local);
    } else {
        // A tween of no length goes straight to its end, except for a yoyo with an even number of
        // plays, which finishes back at its start.
        float t = 1.0f;
        if (length > 0.0) {
            PlayPos p = PlayAt(local, length, r.loops);
            t = static_cast<float>(p.pos / length);
            // Odd plays run backwards: with length 2, time 2.5 is 0.5 into play 1, so t = 0.25
            // becomes 0.75. Easing comes after the flip, so the way back retraces the same curve.
            if (r.loopType == LoopType::Yoyo && (p.loop & 1))
                t = 1.0f - t;
        } else if (r.loopType == LoopType::Yoyo && r.loops > 0 && r.loops % 2 == 0) {
            t = 0.0f;
        }
        ApplyValue(r, EaseValue(r.ease, t), _textScratch);
    }
    if (!Alive(r, generation))
        return;
    if (r.onUpdate) {
        r.onUpdate();
        if (!Alive(r, generation))
            return;
    }
    const bool atEnd = !r.Forever() && local >= length * r.loops;
    if (!atEnd) {
        // Moving back from the end clears the flag, so onComplete runs again the next time the end
        // is reached but not while the tween stays there.
        r.completed = false;
    } else if (!r.completed) {
        r.completed = true;
        if (r.onComplete)
            r.onComplete();
    }
}

// Splits a move along the sequence's whole time into moves within single plays, finishing each
// play before entering the next. Times on a boundary belong to the play they end, so a move from
// there first completes that play and then rewinds.
void Tweens::DriveSequence(TweenRecord& seq, double fromLocal, double toLocal)
{
    const uint32_t generation = seq.generation;
    const double length = seq.seqDuration;
    if (length <= 0.0) {
        DriveItemsAt(seq, 0.0, true);
        return;
    }
    const PlayPos a = PlayAt(fromLocal, length, seq.loops);
    const PlayPos b = PlayAt(toLocal, length, seq.loops);
    int64_t loop = a.loop;
    double pos = a.pos;
    if (toLocal >= fromLocal) {
        while (loop < b.loop) {
            DrivePlay(seq, loop, pos, length);
            if (!Alive(seq, generation))
                return;
            // Whole plays passed in one frame (a long stall with a short loop) are skipped two by two,
            // which keeps a yoyo's direction.
            if (b.loop - loop > 4)
                loop += 2 * ((b.loop - loop - 2) / 2);
            ++loop;
            pos = 0.0;
            // Rewound last item first, so where several tweens write the same property the
            // earliest one's start value is what remains. A yoyo needs no rewind, as its next play
            // sets out from where this one ended.
            if (seq.loopType == LoopType::Restart)
                for (size_t k = seq.items.size(); k-- > 0;) {
                    SequenceItem& item = seq.items[k];
                    item.fired = false;
                    if (item.child != TweenRecord::kNone)
                        Rewind(At(item.child));
                }
        }
    } else {
        // Backwards: only a sequence inside a yoyo that is running back.
        while (loop > b.loop) {
            DrivePlay(seq, loop, pos, 0.0);
            if (!Alive(seq, generation))
                return;
            --loop;
            pos = length;
            // The play before has to stand at its end before it can be run backwards, so its items
            // are first driven there.
            if (seq.loopType == LoopType::Restart)
                DriveSpan(seq, 0.0, length);
        }
    }
    // The part within the target play, which is the whole move when no boundary was crossed.
    DrivePlay(seq, loop, pos, b.pos);
}

// Positions count from the start of the play, and odd yoyo plays are mirrored: with length 3,
// moving from 0 to 1 becomes 3 to 2 on the timeline.
void Tweens::DrivePlay(TweenRecord& seq, int64_t loop, double from, double to)
{
    const double length = seq.seqDuration;
    if (seq.loopType == LoopType::Yoyo && (loop & 1))
        DriveSpan(seq, length - from, length - to);
    else
        DriveSpan(seq, from, to);
}

// Moves the timeline from `from` to `to`, stopping at every item's start and end in between so that the
// items start, end and call back in time order.
void Tweens::DriveSpan(TweenRecord& seq, double from, double to)
{
    const uint32_t generation = seq.generation;
    const bool forward = to >= from;
    double at = from;
    for (;;) {
        // Picks the nearest mark strictly beyond the current time, so each round makes progress.
        // From 0 to 1, with a tween at 0.2 lasting 0.5 and a callback at 0.9, the stops are 0.2,
        // 0.7, 0.9 and 1.
        double next = to;
        for (const SequenceItem& item : seq.items) {
            for (double mark : {item.at, item.at + item.span}) {
                if (forward ? (mark > at && mark < next) : (mark < at && mark > next))
                    next = mark;
            }
        }
        // Also runs once when `from` equals `to`, which lets items placed at that very time start.
        DriveItemsAt(seq, next, forward);
        if (!Alive(seq, generation))
            return;
        at = next;
        if (at == to)
            return;
    }
}

// Brings every item into line with one point of the timeline. Going back visits the items in
// reverse, so items with the same time are undone in the opposite order.
void Tweens::DriveItemsAt(TweenRecord& seq, double at, bool forward)
{
    const uint32_t generation = seq.generation;
    const size_t n = seq.items.size();
    for (size_t k = 0; k < n; ++k) {
        SequenceItem& item = seq.items[forward ? k : n - 1 - k];
        if (item.child == TweenRecord::kNone) {
            // `fired` tells on which side of the callback the timeline stands, so it runs once per
            // crossing, in both directions.
            if (forward ? (!item.fired && at >= item.at) : (item.fired && at <= item.at)) {
                item.fired = forward;
                if (item.callback)
                    item.callback();
            }
        } else {
            TweenRecord& child = At(item.child);
            // Going forward, tweens not yet reached are left alone; going back, those that have
            // not started have nothing to undo.
            if (forward ? at < item.at : !child.started)
                continue;
            // Clamped to the item's span, so a tween that the timeline has passed is brought
            // exactly to its end.
            const double e = std::clamp(at - item.at, 0.0, item.span);
            // A child already at this time is skipped and its onUpdate stays quiet. The `started`
            // test is needed because a new child's elapsed is 0 too, and it must still begin.
            if (child.started && e == child.elapsed)
                continue;
            Goto(child, e);
        }
        if (!Alive(seq, generation))
            return;
    }
}

// Back to the captured start values without running anything, as before its first update.
void Tweens::Rewind(TweenRecord& r)
{
    if (r.kind == TweenKind::Sequence) {
        for (size_t k = r.items.size(); k-- > 0;) {
            SequenceItem& item = r.items[k];
            item.fired = false;
            if (item.child != TweenRecord::kNone)
                Rewind(At(item.child));
        }
    } else if (r.started) {
        // A tween that has not started has captured nothing to go back to, so only its clock is
        // reset.
        ApplyValue(r, EaseValue(r.ease, 0.0f), _textScratch);
    }
    // `started` stays set, so the next play uses the captured values again: onStart is not
    // repeated and a relative goal is not added twice.
    r.elapsed = 0.0;
    r.completed = false;
}

// Moves a record to its end through Goto, so one still in its delay starts, writes its end value
// and calls back in this one call. One already completed does not call back again.
void Tweens::CompleteRecord(TweenRecord& r)
{
    if (r.completed)
        return;
    const uint32_t generation = r.generation;
    if (!r.Forever()) {
        Goto(r, r.Span());
        return;
    }
    const double length = r.PlayLength();
    // An endless tween has no last play, so it finishes the current one: with no delay and length
    // 2, an elapsed time of 5 moves to 6. Goto does not mark endless records completed, so that is
    // done below.
    const PlayPos p = PlayAt(std::max(r.elapsed - r.delay, 0.0), length, -1);
    Goto(r, r.delay + static_cast<double>(p.loop + 1) * length);
    if (Alive(r, generation) && !r.completed) {
        r.completed = true;
        if (r.onComplete)
            r.onComplete();
    }
}

// ---- creation --------------------------------------------------------------------------------------

Tween Tweens::CreateValue(TweenKind kind, const TweenTarget& target, TweenGetter get, TweenSetter set,
                          const TweenValue& end, float duration)
{
    // Nothing is read from the property yet. The getter runs when the tween starts, so after a
    // delay the tween sets out from the value found then.
    TweenRecord& r = Acquire(Pool::Plain, kind);
    r.target = target;
    r.get = std::move(get);
    r.set = std::move(set);
    r.end = end.v;
    r.endNumber = end.number;
    r.duration = std::max(duration, 0.0f);
    return Tween(IdOf(r));
}

Tween Tweens::CreateText(const TweenTarget& target, TweenGetter get, TweenSetter set, std::string_view end,
                         float duration)
{
    TweenRecord& r = Acquire(Pool::Text, TweenKind::Text);
    r.target = target;
    r.get = std::move(get);
    r.set = std::move(set);
    // Copies the text into the record's kept buffer, so the caller's view need not outlive the
    // call.
    r.textEnd.assign(end);
    r.duration = std::max(duration, 0.0f);
    return Tween(IdOf(r));
}

Tween Tweens::CreateOffsets(TweenKind kind, const TweenTarget& target, TweenGetter get, TweenSetter set,
                            Vector3 amount, float duration, int vibrato, float spread, bool fadeOut)
{
    TweenRecord& r = Acquire(Pool::Points, kind);
    r.target = target;
    r.get = std::move(get);
    r.set = std::move(set);
    // `end` carries the punch vector or the shake strength here; the offsets are built from it
    // when the tween starts.
    r.end = Vector4(amount, 0.0f);
    r.duration = std::max(duration, 0.0f);
    r.vibrato = vibrato;
    r.spread = spread;
    r.fadeOut = fadeOut;
    return Tween(IdOf(r));
}

Tween Tweens::CreatePath(const TweenTarget& target, TweenGetter get, TweenSetter set,
                         std::span<const Vector3> points, float duration)
{
    TweenRecord& r = Acquire(Pool::Points, TweenKind::Path);
    r.target = target;
    r.get = std::move(get);
    r.set = std::move(set);
    r.points.emplace_back(0.0f); // the start, read when the tween starts
    // The points are copied, so the span need only last for this call. Their w stays 0 until the
    // start sums up the distances.
    for (const Vector3& p : points)
        r.points.emplace_back(p, 0.0f);
    r.duration = std::max(duration, 0.0f);
    return Tween(IdOf(r));
}

Sequence Tweens::CreateSequence()
{
    Tweens& t = Get();
    return Sequence(t.IdOf(t.Acquire(Pool::Sequence, TweenKind::Sequence)));
}

Tween Tweens::DelayedCall(float seconds, TweenCallback fn, bool ignoreTimeScale)
{
    Tweens& t = Get();
    // A record without getter or setter is just a clock: the wait is its duration and `fn` its
    // completion. Killing it without completing therefore drops the call.
    TweenRecord& r = t.Acquire(Pool::Plain, TweenKind::None);
    r.duration = std::max(seconds, 0.0f);
    r.unscaled = ignoreTimeScale;
    r.onComplete = std::move(fn);
    return Tween(t.IdOf(r));
}

// ---- kills -----------------------------------------------------------------------------------------

int Tweens::KillTweensOf(const void* target, bool complete)
{
    Tweens* t = Current();
    if (!t || !target)
        return 0;
    // Holds back releases until the loop is done, so a record killed here cannot be reused while
    // the list is being walked.
    CallbackScope scope(*t);
    int killed = 0;
    // Only those alive now: tweens that completion callbacks start on the same target live on.
    const size_t n = t->_active.size();
    for (size_t i = 0; i < n; ++i) {
        TweenRecord& r = t->At(t->_active[i]);
        // Only top-level records are matched by their own key; a tween inside a sequence is not
        // killed through its target.
        if (r.life != TweenRecord::Life::Alive || r.parent != TweenRecord::kNone || r.target.key != target)
            continue;
        // A completion callback may already have killed this record. KillRecord then does nothing,
        // and the tween still counts as killed.
        if (complete)
            t->CompleteRecord(r);
        t->KillRecord(r, true);
        ++killed;
    }
    return killed;
}

int Tweens::KillAll(bool complete)
{
    Tweens* t = Current();
    if (!t)
        return 0;
    // Releases wait here as well, so records freed by one kill are not handed to tweens that
    // callbacks create during the loop.
    CallbackScope scope(*t);
    int killed = 0;
    const size_t n = t->_active.size();
    for (size_t i = 0; i < n; ++i) {
        TweenRecord& r = t->At(t->_active[i]);
        if (r.life != TweenRecord::Life::Alive || r.parent != TweenRecord::kNone)
            continue;
        if (complete)
            t->CompleteRecord(r);
        t->KillRecord(r, true);
        ++killed;
    }
    return killed;
}

// Paused tweens, and completed ones kept alive, count as well. Tweens inside a sequence are not
// looked at.
bool Tweens::IsTweening(const void* target)
{
    const Tweens* t = Current();
    if (!t || !target)
        return false;
    for (uint32_t index : t->_active) {
        const TweenRecord& r = t->At(index);
        if (r.life == TweenRecord::Life::Alive && r.parent == TweenRecord::kNone && r.target.key == target)
            return true;
    }
    return false;
}

} // namespace platform
