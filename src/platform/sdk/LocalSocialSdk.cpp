/*
 * Keeps a local record of the calls made to a social network's SDK. ActivateApp and LogAppEvent
 * build a JSON object and hand it to Append at once, which opens, writes and closes the file for
 * that one line. Init only stores its handlers and raises a flag; the end-of-frame hook runs Tick,
 * which finishes the initialisation, records it and then turns changes of window focus into calls
 * of the hide handler. The constructor adds that hook and the destructor removes it, so the engine
 * has to be usable at both ends of the object's life.
 */
#include "platform/sdk/LocalSocialSdk.h"

#include "platform/core/Log.h"
#include "platform/save/Settings.h"
#include "platform/sdk/LocalAnalyticsSdk.h"

#include <nlohmann/json.hpp>

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <unistd.h>

namespace platform {

namespace {

using Json = nlohmann::ordered_json;

constexpr const char* kFileName = "social.jsonl";

Json ValueToJson(const AnalyticsValue& v)
{
    if (const int32_t* i = std::get_if<int32_t>(&v))
        return *i;
    // Widening keeps the float's exact value, so 0.99f is logged as 0.9900000095367432; the
    // analytics file writes 0.99 for the same float.
    if (const float* f = std::get_if<float>(&v))
        return static_cast<double>(*f);
    if (const std::string* s = std::get_if<std::string>(&v))
        return *s;
    return nullptr;
}

} // namespace

LocalSocialSdk::LocalSocialSdk(Engine& engine, LocalSocialDef def) : _engine(engine), _def(std::move(def))
{
    if (!_def.clock)
        _def.clock = &SystemClockUnixMs;
    _sessionId = _def.sessionId.empty() ? NewSessionUuid() : _def.sessionId;
    if (!_def.dataDir.empty())
        _path = _def.dataDir + "/" + kFileName;
    // Reading the focus here makes the first Tick report only a change since construction, not the
    // starting state.
    _hadFocus = _engine.HasFocus();
    // The hook captures this and would dangle if it outlived the object.
    _hook = _engine.AddHook(Phase::EndOfFrame, [this] { Tick(); });
}

LocalSocialSdk::~LocalSocialSdk()
{
    _engine.RemoveHook(_hook);
}

void LocalSocialSdk::Append(const std::string& call)
{
    if (_path.empty())
        return;
    const std::string line = call + "\n";
    const int fd = ::open(_path.c_str(), O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC, 0644);
    if (fd < 0) {
        Log::Warning("Social SDK: cannot open {}: {}", _path, std::strerror(errno));
        return;
    }
    // One write of a whole line in append mode: a kill leaves either the line or nothing of it.
    const ssize_t n = ::write(fd, line.data(), line.size());
    if (n != static_cast<ssize_t>(line.size()))
        Log::Warning("Social SDK: cannot write {}: {}", _path, n < 0 ? std::strerror(errno) : "short write");
    ::close(fd);
}

// A second Init before the next Tick replaces both handlers: _initCalls counts two, but only the
// later onInit runs, and once.
void LocalSocialSdk::Init(InitDelegate onInit, HideGameDelegate onHideGame)
{
    ++_initCalls;
    _onInit = std::move(onInit);
    _onHideGame = std::move(onHideGame);
    _initPending = true;
}

void LocalSocialSdk::ActivateApp()
{
    ++_activateCalls;
    Json j;
    j["time"] = FormatUtcIso8601(_def.clock());
    j["session"] = _sessionId;
    j["call"] = "activate_app";
    Append(j.dump());
}

void LocalSocialSdk::LogAppEvent(std::string_view eventName, std::optional<float> valueToSum,
                                 const AnalyticsParams& parameters)
{
    ++_appEvents;
    Json j;
    j["time"] = FormatUtcIso8601(_def.clock());
    j["session"] = _sessionId;
    j["call"] = "log_app_event";
    j["event"] = std::string(eventName);
    // The key is written even without a value, as null, so each app event line has the same
    // fields.
    j["value"] = valueToSum ? Json(static_cast<double>(*valueToSum)) : Json(nullptr);
    Json params = Json::object();
    for (const AnalyticsParam& p : parameters)
        params[p.name] = ValueToJson(p.value);
    j["params"] = std::move(params);
    Append(j.dump());
}

void LocalSocialSdk::Tick()
{
    // The flag is cleared before the handler runs, so an Init called from inside it is kept for
    // the next frame.
    if (_initPending) {
        _initPending = false;
        Settings* settings = _engine.GetService<Settings>();
        // Without a Settings service or a stored value, initialisation succeeds.
        const bool fail = settings && settings->GetInt(KEY_FAIL_INIT, 0) != 0;
        _initialized = !fail;
        Json j;
        j["time"] = FormatUtcIso8601(_def.clock());
        j["session"] = _sessionId;
        j["call"] = "init";
        j["ok"] = _initialized;
        Append(j.dump());
        // The handler is moved to a local first: if it calls Init, the new delegate lands in
        // _onInit without overwriting the one that is running.
        InitDelegate done = std::move(_onInit);
        _onInit = nullptr;
        if (done)
            done();
    }
    const bool focus = _engine.HasFocus();
    if (focus != _hadFocus) {
        // Updated even while no handler is set, so a focus change from before Init is not reported
        // late.
        _hadFocus = focus;
        if (_onHideGame)
            _onHideGame(focus);
    }
}

SocialSdk* Social::Current()
{
    Engine* e = Engine::Current();
    return e ? e->GetService<SocialSdk>() : nullptr;
}

LocalSocialSdk& InstallSocialSdk(Engine& engine, LocalSocialDef def)
{
    auto sdk = std::make_unique<LocalSocialSdk>(engine, std::move(def));
    // Taken before the move, which leaves sdk null; the engine owns the object from then on.
    LocalSocialSdk& ref = *sdk;
    engine.AddService<SocialSdk>(std::move(sdk));
    return ref;
}

} // namespace platform
