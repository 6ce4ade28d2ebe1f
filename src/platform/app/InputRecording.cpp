/*
 * Writes a run's input to a text file and plays such a file back. InputRecorder compares the
 * engine's input with the values it last wrote and adds a line for a change, while pointer events
 * are written whenever they occur. ReadRecording unfolds those lines into one RecordedFrame per
 * frame, and InputReplayer::BeforeFrame feeds them to the engine one by one. Both classes read the
 * joystick in a late Input hook: the recorder writes its direction, the replayer compares it and
 * warns at the first difference. Attach comes before the first BeforeFrame, as it pins the
 * network's starting state.
 */
#include "platform/app/InputRecording.h"

#include "platform/core/Log.h"
#include "platform/core/Scene.h"
#include "platform/save/SaveStore.h"
#include "platform/sdk/LocalAnalyticsSdk.h"
#include "platform/sdk/NetworkMonitor.h"
#include "platform/sdk/Reachability.h"
#include "platform/ui/Joystick.h"

#include <algorithm>
#include <cstring>
#include <fstream>
#include <sstream>

namespace platform {

namespace {

constexpr int kFirstHook = -1000000; ///< before every other Input hook: the UI has not seen the events yet
constexpr int kLastHook = 1000000;   ///< after the UI: the joystick holds this frame's value

const char* PhaseName(PointerPhase p)
{
    // These words are part of the file format: ParsePhase must know the same four, or a recording
    // cannot be read back.
    switch (p) {
    case PointerPhase::Down:
        return "down";
    case PointerPhase::Move:
        return "move";
    case PointerPhase::Up:
        return "up";
    case PointerPhase::Cancel:
        return "cancel";
    }
    return "move";
}

bool ParsePhase(const std::string& s, PointerPhase& out)
{
    static const std::pair<const char*, PointerPhase> kPhases[] = {{"down", PointerPhase::Down},
                                                                   {"move", PointerPhase::Move},
                                                                   {"up", PointerPhase::Up},
                                                                   {"cancel", PointerPhase::Cancel}};
    for (const auto& [name, phase] : kPhases)
        if (s == name) {
            out = phase;
            return true;
        }
    return false;
}

Joystick* FindStick(Engine& engine)
{
    return engine.scene.FindObjectOfType<Joystick>(true);
}

/// The device's network as the run hears it this frame (the setting, part of the saves, aside).
bool IsNetworkUp(Engine& engine)
{
    NetworkMonitor* monitor = engine.GetService<NetworkMonitor>();
    return monitor ? monitor->IsUp() : Reachability::AnyInterfaceUp();
}

/// Reads "0" or "1".
bool ReadBit(std::istringstream& s, bool& out)
{
    int v = -1;
    if (!(s >> v) || (v != 0 && v != 1))
        return false;
    out = v == 1;
    return true;
}

} // namespace

uint32_t KeyMask(const InputState& input)
{
    // Bit k is the key with enum value k, so values 0 and 2 held give 5. Recordings store this
    // number, which makes the order of Key part of the file format, and 32 bits hold enum values
    // up to 31.
    uint32_t mask = 0;
    for (int k = 0; k < static_cast<int>(Key::Count); ++k)
        if (input.GetKey(static_cast<Key>(k)))
            mask |= 1u << k;
    return mask;
}

std::string InstallStateHash(Engine& engine)
{
    // An entry "coins" of 120 in a table numbered 0 becomes 0:coins=120; the table's number keeps
    // equal keys in the two tables apart.
    std::vector<std::string> items;
    if (SaveStore* store = engine.GetService<SaveStore>()) {
        std::vector<SaveEntryView> entries;
        for (SaveTable table : {SaveTable::SaveStore, SaveTable::Settings}) {
            entries.clear();
            store->database().GetEntries(table, entries);
            for (const SaveEntryView& e : entries)
                items.push_back(
                    std::to_string(static_cast<int>(table)) + ":" + std::string(e.key) + "=" +
                    (e.kind == SaveEntryView::Kind::Text ? std::string(e.text) : std::to_string(e.intValue)));
        }
    }
    // Sorting makes the hash independent of the order in which the database returns its entries.
    std::sort(items.begin(), items.end());
    if (auto* sdk = dynamic_cast<LocalAnalyticsSdk*>(engine.GetService<AnalyticsSdk>()))
        items.push_back("seq=" + std::to_string(sdk->NextSeq()));
    uint64_t h = 14695981039346656037ull;
    for (const std::string& item : items)
        for (char ch : item + '\n') {
            // Where char is signed, the cast keeps a byte above 127 from being sign-extended over
            // the upper bits of h. The newline added to an item keeps "ab", "c" apart from "a",
            // "bc".
            h ^= static_cast<unsigned char>(ch);
            h *= 1099511628211ull;
        }
    char out[17];
    std::snprintf(out, sizeof out, "%016llx", static_cast<unsigned long long>(h));
    return out;
}

// ---- reading ---------------------------------------------------------------------------------------

bool ReadRecording(const std::string& path, Recording& out, std::string& error)
{
    // Frames are appended to out, so it should arrive empty; after a false it holds what was read
    // up to the bad line.
    std::ifstream in(path);
    if (!in) {
        error = path + ": cannot be read";
        return false;
    }
    std::string line;
    int number = 0;
    // No end line: the recorder writes it last, so the run was killed or the file cut. The last frame may
    // have lost its joystick check with the lines after the cut; the frames before it are whole.
    auto truncate = [&] {
        out.truncated = true;
        if (!out.frames.empty())
            out.frames.pop_back();
        return true;
    };
    bool unterminated = false; ///< the line being read is the last and has no newline
    // With a file cut at "ptr 40 0 mo", frameAt has already made frame 40 when the phase fails to
    // read; truncate drops that frame again and the result is true with 39 frames.
    auto fail = [&](const std::string& what) {
        // A last line that does not read and has no newline was cut in mid-write: the file stops there.
        if (unterminated)
            return truncate();
        error = path + ":" + std::to_string(number) + ": " + what;
        return false;
    };
    int version = 0;
    if (!std::getline(in, line) || (line != "flushpoint-replay 1" && line != "flushpoint-replay 2")) {
        number = 1;
        return fail("expected the first line 'flushpoint-replay 2' (or 1, from before the network was "
                    "recorded; is this a recording?)");
    }
    version = line.back() - '0';
    number = 1;
    bool sawNetwork = false;
    float dt = 1.0f / 60.0f;
    int64_t end = -1;
    // Frames count from 1 in the file. With 3 frames read, "key 7 5" adds frames 4 to 7 with the
    // keys of frame 3, and the caller then puts 5 into frame 7, from which later frames copy. Only
    // dt and keys are carried on like this; the other fields describe a change on their own frame.
    // The pointer holds until the vector grows again.
    auto frameAt = [&](int64_t frame) -> RecordedFrame* {
        if (frame < 1 || frame > 100000000)
            return nullptr;
        while (static_cast<int64_t>(out.frames.size()) < frame) {
            RecordedFrame f;
            f.dt = dt;
            f.keys = out.frames.empty() ? 0 : out.frames.back().keys;
            out.frames.push_back(f);
        }
        return &out.frames[static_cast<size_t>(frame - 1)];
    };
    while (std::getline(in, line)) {
        ++number;
        unterminated = in.eof();
        if (line.empty() || line[0] == '#')
            continue;
        std::istringstream s(line);
        std::string kind;
        s >> kind;
        if (kind == "seed") {
            if (!(s >> out.seed))
                return fail("seed: expected a whole number");
        } else if (kind == "data") {
            if (!(s >> out.dataHash))
                return fail("data: expected the data's hash");
        } else if (kind == "screen") {
            if (!(s >> out.screenW >> out.screenH) || out.screenW < 64 || out.screenH < 64)
                return fail("screen: expected a width and a height of at least 64");
        } else if (kind == "start") {
            if (!(s >> out.startState))
                return fail("start: expected the install's fingerprint");
        } else if (kind == "network") {
            if (!ReadBit(s, out.networkAtStart))
                return fail("network: expected 0 (down) or 1 (up)");
            sawNetwork = true;
        } else if (kind == "time-scale") {
            // As --time-scale takes it.
            if (!(s >> out.timeScale) || !(out.timeScale >= 0.0f && out.timeScale <= 100.0f))
                return fail("time-scale: expected a number in 0..100");
        } else if (kind == "end") {
            if (!(s >> end) || end < 0)
                return fail("end: expected a frame count");
        } else {
            int64_t frame = 0;
            if (!(s >> frame))
                return fail("expected a frame number after '" + kind + "'");
            // Several lines may name the same frame, so with 10 frames read "ptr 10" passes and
            // "ptr 9" fails. After the end line no frame line is accepted.
            if (end >= 0 || (!out.frames.empty() && frame < static_cast<int64_t>(out.frames.size())))
                return fail("frame " + std::to_string(frame) + " is out of order");
            RecordedFrame* f = frameAt(frame);
            if (!f)
                return fail("frame " + std::to_string(frame) + " is out of range");
            if (kind == "dt") {
                if (!(s >> dt) || !(dt >= 0.0f && dt <= 10.0f))
                    return fail("dt: expected seconds between 0 and 10");
                f->dt = dt;
            } else if (kind == "key") {
                if (!(s >> f->keys))
                    return fail("key: expected a bitmask");
            } else if (kind == "focus") {
                if (!(s >> f->focus) || (f->focus != 0 && f->focus != 1))
                    return fail("focus: expected 0 or 1");
            } else if (kind == "size") {
                if (!(s >> f->screenW >> f->screenH) || f->screenW < 1 || f->screenH < 1)
                    return fail("size: expected a width and a height");
            } else if (kind == "ptr") {
                PointerEvent e;
                std::string phase;
                if (!(s >> e.pointerId >> phase >> e.position.x >> e.position.y) ||
                    !ParsePhase(phase, e.phase))
                    return fail("ptr: expected an id, down|move|up|cancel and x y");
                f->events.push_back(e);
            } else if (kind == "stick") {
                if (!(s >> f->stick.x >> f->stick.y))
                    return fail("stick: expected x y");
                f->hasStick = true;
            } else if (kind == "net") {
                bool up = false;
                if (!ReadBit(s, up))
                    return fail("net: expected 0 (down) or 1 (up)");
                f->network = up ? 1 : 0;
            } else {
                return fail("unknown line '" + kind + "'");
            }
        }
    }
    // What follows concerns the whole file, not its last line. With the flag still set, fail would
    // pass a version 2 file without a network line as merely cut.
    unterminated = false;
    if (version >= 2 && !sawNetwork)
        return fail("no 'network' line: where the network began is missing");
    // A cut line may still read well, as "key 40 12" out of "key 40 128"; without an end line its
    // frame is dropped here.
    if (end < 0)
        return truncate();
    // Frames without a change at the end of the run have no lines: with the last line at frame 50
    // and "end 80", this adds frames 51 to 80.
    frameAt(end);
    if (end >= 0 && static_cast<int64_t>(out.frames.size()) > end)
        return fail("the end line comes before recorded frames");
    return true;
}

// ---- recording -------------------------------------------------------------------------------------

InputRecorder::~InputRecorder()
{
    // Finish still uses the engine, for its frame count and to remove the hooks, so the engine
    // must outlive a running recorder.
    Finish();
}

bool InputRecorder::Start(Engine& engine, const std::string& path, const std::string& dataHash,
                          std::string& error)
{
    _file = std::fopen(path.c_str(), "w");
    if (!_file) {
        error = "--record: cannot write " + path + ": " + std::strerror(errno);
        return false;
    }
    _engine = &engine;
    _focus = engine.HasFocus();
    _screenW = engine.input.screenWidth;
    _screenH = engine.input.screenHeight;
    _network = IsNetworkUp(engine);
    // Nine significant digits bring a float back exactly when read. dataHash has to be one word,
    // since the reader stops at a space.
    std::fprintf(
        _file, "flushpoint-replay 2\nseed %u\ndata %s\nscreen %d %d\ntime-scale %.9g\nstart %s\nnetwork %d\n",
        engine.config().seed, dataHash.c_str(), _screenW, _screenH,
        static_cast<double>(engine.time.timeScale), InstallStateHash(engine).c_str(), _network ? 1 : 0);
    _hooks.push_back(engine.AddHook(
        Phase::Input, [this] { OnInput(); }, kFirstHook));
    _hooks.push_back(engine.AddHook(
        Phase::Input, [this] { AfterInput(); }, kLastHook));
    _hooks.push_back(engine.AddHook(Phase::SceneLoaded, [this] { _stick = FindStick(*_engine); }));
    // Flushed at the end of a frame, so a killed run leaves the frames it finished in the file,
    // the case ReadRecording treats as truncated.
    _hooks.push_back(engine.AddHook(Phase::EndOfFrame, [this] { std::fflush(_file); }));
    return true;
}

void InputRecorder::OnInput()
{
    Engine& e = *_engine;
    _frame = e.time.frameCount;
    if (e.time.unscaledDeltaTime != _dt) {
        _dt = e.time.unscaledDeltaTime;
        std::fprintf(_file, "dt %lld %.9g\n", static_cast<long long>(_frame), static_cast<double>(_dt));
    }
    if (e.HasFocus() != _focus) {
        _focus = e.HasFocus();
        std::fprintf(_file, "focus %lld %d\n", static_cast<long long>(_frame), _focus ? 1 : 0);
    }
    if (e.input.screenWidth != _screenW || e.input.screenHeight != _screenH) {
        _screenW = e.input.screenWidth;
        _screenH = e.input.screenHeight;
        std::fprintf(_file, "size %lld %d %d\n", static_cast<long long>(_frame), _screenW, _screenH);
    }
    // The monitor reads the device once a frame, so this is what the whole frame hears.
    if (IsNetworkUp(e) != _network) {
        _network = !_network;
        std::fprintf(_file, "net %lld %d\n", static_cast<long long>(_frame), _network ? 1 : 0);
    }
    uint32_t keys = KeyMask(e.input);
    if (keys != _keys) {
        _keys = keys;
        std::fprintf(_file, "key %lld %u\n", static_cast<long long>(_frame), keys);
    }
    for (const PointerEvent& p : e.input.PointerEvents())
        std::fprintf(_file, "ptr %lld %d %s %.9g %.9g\n", static_cast<long long>(_frame), p.pointerId,
                     PhaseName(p.phase), static_cast<double>(p.position.x),
                     static_cast<double>(p.position.y));
}

void InputRecorder::AfterInput()
{
    // The direction is an outcome of the input written above, so the replayer does not feed it in
    // but checks its own run against it.
    Vector2 v = _stick ? _stick->Direction() : Vector2(0.0f);
    if (v != _lastStick) {
        _lastStick = v;
        std::fprintf(_file, "stick %lld %.9g %.9g\n", static_cast<long long>(_frame),
                     static_cast<double>(v.x), static_cast<double>(v.y));
    }
}

void InputRecorder::Finish()
{
    if (!_file)
        return;
    // The engine's count includes frames that wrote no line, which is how the reader knows how
    // long the run lasted.
    std::fprintf(_file, "end %lld\n", static_cast<long long>(_engine ? _engine->time.frameCount : _frame));
    std::fclose(_file);
    _file = nullptr;
    if (_engine)
        for (int h : _hooks)
            _engine->RemoveHook(h);
    _hooks.clear();
}

// ---- replaying -------------------------------------------------------------------------------------

void InputReplayer::Detach()
{
    if (_engine)
        for (int h : _hooks)
            _engine->RemoveHook(h);
    _hooks.clear();
    _engine = nullptr;
}

void InputReplayer::Attach(Engine& engine)
{
    _engine = &engine;
    // The frames hold only changes of the network, so its state at the start has to be set here.
    if (NetworkMonitor* monitor = engine.GetService<NetworkMonitor>())
        monitor->Pin(_rec.networkAtStart);
    else
        Log::Warning("replay: no network monitor: the network is the machine's, not the recording's");
    _hooks.push_back(engine.AddHook(
        Phase::Input, [this] { AfterInput(); }, kLastHook));
    _hooks.push_back(engine.AddHook(Phase::SceneLoaded, [this] { _stick = FindStick(*_engine); }));
}

bool InputReplayer::BeforeFrame(Engine& engine, float& dt)
{
    // The file's frame 1 is index 0. After the last frame dt is left as it was and false tells the
    // caller that the recording is over.
    if (_next >= static_cast<int64_t>(_rec.frames.size()))
        return false;
    const RecordedFrame& f = _rec.frames[static_cast<size_t>(_next++)];
    // The real mouse, touch and keys of a windowed replay are not the recording's: drop them.
    engine.input.DiscardPending();
    // Keys are set on every frame from the full mask: 5 presses the keys with values 0 and 2 and
    // lifts the rest.
    for (int k = 0; k < static_cast<int>(Key::Count); ++k)
        engine.input.SetKey(static_cast<Key>(k), (f.keys >> k) & 1u);
    // A new size is stored in _rec, so the lines below apply it again on later frames, whatever
    // the real window measures.
    if (f.screenW > 0) {
        _rec.screenW = f.screenW;
        _rec.screenH = f.screenH;
    }
    engine.input.screenWidth = _rec.screenW;
    engine.input.screenHeight = _rec.screenH;
    if (f.focus >= 0)
        engine.SetFocus(f.focus == 1);
    if (f.network >= 0)
        if (NetworkMonitor* monitor = engine.GetService<NetworkMonitor>())
            monitor->Pin(f.network == 1);
    // Must come after DiscardPending, which would drop these events too.
    for (const PointerEvent& e : f.events)
        engine.input.PushPointer(e);
    // Stays the expected direction until the next stick line, since the recorder writes only
    // changes.
    if (f.hasStick)
        _expected = f.stick;
    dt = f.dt;
    return true;
}

void InputReplayer::AfterInput()
{
    if (_diverged)
        return;
    Vector2 v = _stick ? _stick->Direction() : Vector2(0.0f);
    // An exact comparison works because the file's nine digits give back the recorded floats
    // unchanged.
    if (v != _expected) {
        _diverged = _engine->time.frameCount;
        Log::Warning("replay: the run went its own way at frame {}: the joystick reads ({}, {}), the "
                     "recording ({}, {})",
                     _diverged, v.x, v.y, _expected.x, _expected.y);
    }
}

} // namespace platform
