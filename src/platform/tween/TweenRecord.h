#pragma once
// Internal to the tween folder: one pooled tween or sequence, and the value kinds' capture and apply steps.
// Game code uses Tween.h only.

#include "platform/tween/Tween.h"

#include <cstdint>
#include <limits>
#include <string>
#include <vector>

namespace platform {

class RandomGenerator;

/// One place on a sequence's timeline: a tween (child) or a callback.
struct SequenceItem {
    double at = 0.0;             ///< [Units: s] where it starts on the sequence's timeline
    double span = 0.0;           ///< [Units: s] how long it lasts (all its loops); 0 for a callback
    uint32_t child = UINT32_MAX; ///< the tween's record, or UINT32_MAX for a callback
    bool fired = false;          ///< a callback: the timeline stands past it
    TweenCallback callback;
};

struct TweenRecord {
    static constexpr uint32_t kNone = UINT32_MAX;
    enum class Life : uint8_t { Free, Alive, Dead };

    // identity
    uint32_t index = 0;
    uint32_t generation = 1;
    Life life = Life::Free;
    uint8_t pool = 0; ///< which free list it returns to, so its kept buffers fit the next use
    TweenKind kind = TweenKind::None;
    bool inActiveList = false; ///< its index is in the service's top-level list (maybe stale)

    // settings
    Ease ease = Ease::OutQuad;
    LoopType loopType = LoopType::Restart;
    int loops = 1;         ///< plays in all; -1 forever
    float delay = 0.0f;    ///< [Units: s]
    float duration = 0.0f; ///< [Units: s] one play of a tween (a sequence's is seqDuration)
    bool relative = false;
    bool from = false;
    bool unscaled = false;
    bool autoKill = true;

    // state
    bool playing = true;
    bool fresh = true;       ///< not updated yet: its first update advances it by 0 s
    uint32_t bornInPass = 0; ///< the update pass it was made during (0: outside any)
    bool started = false;
    bool completed = false;
    uint32_t parent = kNone; ///< the sequence it belongs to
    double elapsed = 0.0;    ///< [Units: s] since creation or restart, delay included
    TweenTarget target;

    // values: `end` holds the goal as given until the start resolves it. The fields an update touches
    // come first, so that a running tween costs few cache lines.
    TweenSetter set;
    Vector4 start{0.0f}, end{0.0f}, change{0.0f};
    double startNumber = 0.0, endNumber = 0.0;
    TweenCallback onUpdate, onComplete;

    TweenGetter get;
    TweenCallback onStart, onKill;
    int vibrato = 0;             ///< punch and shake
    float spread = 0.0f;         ///< punch: elasticity; shake: randomness in degrees
    bool fadeOut = false;        ///< shake
    std::vector<Vector4> points; ///< punch/shake offsets, or path points with the distance so far in w
    std::string textStart, textEnd;

    // sequences
    std::vector<SequenceItem> items; ///< sorted by `at`, ties in placing order
    double seqDuration = 0.0;
    double lastPlaced = 0.0;

    bool Forever() const { return loops < 0; }
    /// [Units: s] one play.
    double PlayLength() const { return kind == TweenKind::Sequence ? seqDuration : duration; }
    /// [Units: s] delay plus every play; infinite for a tween that loops forever.
    double Span() const
    {
        return Forever() ? std::numeric_limits<double>::infinity() : delay + PlayLength() * loops;
    }
    /// Back to the defaults of a new record, keeping the buffers' capacity.
    void Reset();
};

// Callbacks may kill anything, including the record whose callback runs: while one is on the stack,
// released records wait so that nothing below them is reused.
class Tweens::CallbackScope {
public:
    explicit CallbackScope(Tweens& tweens) : _tweens(tweens) { ++_tweens._callbackDepth; }
    ~CallbackScope()
    {
        if (--_tweens._callbackDepth == 0)
            _tweens.FlushReleases();
    }
    CallbackScope(const CallbackScope&) = delete;
    CallbackScope& operator=(const CallbackScope&) = delete;

private:
    Tweens& _tweens;
};

/// Reads the property and resolves start and end (relative, from, shortest turn, punch/shake offsets,
/// path lengths).
void CaptureStart(TweenRecord& r, RandomGenerator& random);
/// Writes the property at eased progress `e` (0: start, 1: end; may leave [0, 1] for Back and Elastic).
void ApplyValue(TweenRecord& r, float e, std::string& textScratch);

} // namespace platform
