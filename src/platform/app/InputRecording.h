#pragma once
// Input recordings: `--record FILE` writes what the player (or the bot) fed the game, frame by frame, and
// `--replay FILE` feeds it back instead of the mouse, the touch screen and the bot, headless or in a
// window, so the run happens again exactly: the same kills, saves and analytics lines.
//
// What is written is the input layer's feed: every frame's length, its pointer events (the thumb on the
// joystick, taps on buttons), the keys held, focus changes and the screen size, plus the seed, the screen
// and a content hash of the designer data. The network is an input too (whether an ad loads hangs on it):
// its state at the start and at each change, as the engine's NetworkMonitor read it; a replay plays it back
// whatever the replaying machine's network does. The joystick's value after each frame's input is written
// as a check: a replay that reads another value has gone its own way and says so. The file is text:
//
//   flushpoint-replay 2
//   seed 7
//   data 41b6af85ca3ae7cb
//   screen 540 960
//   time-scale 1
//   start 9c1d0e2f4a6b8d10       the install's saves, settings and analytics count when it began
//   network 1                  the device had a network when the run began (0: it had none)
//   dt 1 0.0166666675          from frame 1 on, each frame lasts this long
//   ptr 212 0 down 270 211.2   frame 212: pointer 0 went down at (270, 211.2) px, origin bottom-left
//   stick 212 0 0.98           the joystick read (0, 0.98) after frame 212's input
//   key 300 1                  keys held from frame 300 on (bit i: platform::Key i)
//   focus 310 0                the window lost focus before frame 310
//   net 5910 0                 the network went away at frame 5910 (1: it came back)
//   end 4120                   the recording stops after this frame
//
// Files of version 1 were written before the network was recorded: they replay with the network up
// throughout, as the machines that made them had it. A version 2 file without its network line is refused.

#include "platform/core/Engine.h"
#include "platform/core/Input.h"

#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

namespace platform {

class Joystick;

/// Everything one frame of a recording holds.
struct RecordedFrame {
    float dt = 1.0f / 60.0f;
    uint32_t keys = 0;
    int focus = -1;               ///< -1 unchanged, 0 lost, 1 gained before this frame
    int screenW = 0, screenH = 0; ///< 0: unchanged
    std::vector<PointerEvent> events;
    bool hasStick = false;
    Vector2 stick{0.0f};
    int network = -1; ///< -1 unchanged, 0 down, 1 up from this frame on
};

struct Recording {
    uint32_t seed = 1;
    std::string dataHash;
    int screenW = 540, screenH = 960;
    float timeScale = 1.0f;
    std::string startState;            ///< InstallStateHash at the start; empty in files that do not say
    bool networkAtStart = true;        ///< the device had a network when the run began
    std::vector<RecordedFrame> frames; ///< frames[0] is frame 1
    /// The file stops without its end line (the recording run was killed, or the file was cut): its last
    /// frame, which may have lost lines, and a torn last line are left out.
    bool truncated = false;
};

/// Reads a recording; false with a sentence naming the file and line in `error`.
bool ReadRecording(const std::string& path, Recording& out, std::string& error);

/// Writes the input of every frame of `engine` to a file as it happens (flushed at each frame's end, so a
/// crash keeps what came before it).
class InputRecorder {
public:
    InputRecorder() = default;
    ~InputRecorder();
    InputRecorder(const InputRecorder&) = delete;
    InputRecorder& operator=(const InputRecorder&) = delete;

    /// Opens `path` and writes the header; false with `error` set when it cannot be written.
    bool Start(Engine& engine, const std::string& path, const std::string& dataHash, std::string& error);
    /// Writes the end line and closes the file.
    void Finish();

private:
    void OnInput();
    void AfterInput();

    Engine* _engine = nullptr;
    std::FILE* _file = nullptr;
    std::vector<int> _hooks;
    Joystick* _stick = nullptr;
    float _dt = -1.0f;
    uint32_t _keys = 0;
    bool _focus = true;
    int _screenW = 0, _screenH = 0;
    Vector2 _lastStick{0.0f};
    bool _network = true;
    int64_t _frame = 0;
};

/// Feeds a recording into the engine in place of the real input.
class InputReplayer {
public:
    explicit InputReplayer(Recording recording) : _rec(std::move(recording)) {}

    /// Hooks the joystick check into `engine` and pins its NetworkMonitor to the recorded network (until the
    /// engine's end: what the run does after its last frame hears the last recorded state); Detach (or the
    /// engine's end) removes the hooks.
    void Attach(Engine& engine);
    void Detach();
    /// Before each frame: replaces the frame's input and network with the recorded ones and sets `dt`. False
    /// once the recording has run out (the loop ends).
    bool BeforeFrame(Engine& engine, float& dt);
    const std::string& StartState() const { return _rec.startState; }
    /// The recording stops without its end line (Recording::truncated).
    bool Truncated() const { return _rec.truncated; }
    /// Frames the recording holds (without the dropped last frame of a truncated one).
    int64_t FrameCount() const { return static_cast<int64_t>(_rec.frames.size()); }
    /// Frame of the first disagreement with the recorded joystick, or 0 when none.
    int64_t DivergedAt() const { return _diverged; }

private:
    void AfterInput();

    Recording _rec;
    Engine* _engine = nullptr;
    std::vector<int> _hooks;
    Joystick* _stick = nullptr;
    int64_t _next = 0; ///< index of the next frame to feed
    Vector2 _expected{0.0f};
    int64_t _diverged = 0;
};

/// A fingerprint of what a run starts from besides the seed and the data: every saved value and stored
/// setting and the analytics file's next sequence number. A replay must start where the recording did.
std::string InstallStateHash(Engine& engine);

/// The bitmask of the keys held in `input`.
uint32_t KeyMask(const InputState& input);

} // namespace platform
