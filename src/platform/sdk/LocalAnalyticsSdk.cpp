#include "platform/sdk/LocalAnalyticsSdk.h"

#include "platform/core/Assert.h"

#include <fmt/format.h>
#include <nlohmann/json.hpp>

#include <algorithm>
#include <cerrno>
#include <charconv>
#include <chrono>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <optional>
#include <random>
#include <sys/stat.h>
#include <unistd.h>

namespace platform {

namespace {

using Json = nlohmann::ordered_json;

constexpr const char* kFileName = "analytics.jsonl";
// A line longer than this is not one of ours (ours are a few hundred bytes, a torn write at most one
// buffer of them): it is neither read nor cut, and the file is set aside.
constexpr int64_t kMaxLineBytes = 1 << 20;
// seq counts below this (2^53: every reader of JSON numbers holds it exactly). A file whose last seq has
// reached it is set aside and counting starts again at 1 in a new file, rather than wrapping.
constexpr int64_t kMaxSeq = int64_t{1} << 53;
constexpr int64_t kReadBlock = 4096;

} // namespace

int64_t SystemClockUnixMs()
{
    using namespace std::chrono;
    return duration_cast<milliseconds>(system_clock::now().time_since_epoch()).count();
}

std::string NewSessionUuid()
{
    uint8_t b[16];
    try {
        std::random_device rd;
        for (int i = 0; i < 16; i += 4) {
            uint32_t r = rd();
            std::memcpy(b + i, &r, 4);
        }
    } catch (...) {
        // No entropy source: the clock and an address still tell launches apart.
        std::seed_seq seq{static_cast<uint32_t>(SystemClockUnixMs()),
                          static_cast<uint32_t>(SystemClockUnixMs() >> 32),
                          static_cast<uint32_t>(reinterpret_cast<uintptr_t>(&b))};
        std::mt19937 gen(seq);
        for (uint8_t& x : b)
            x = static_cast<uint8_t>(gen());
    }
    b[6] = static_cast<uint8_t>((b[6] & 0x0F) | 0x40); // version 4: random
    b[8] = static_cast<uint8_t>((b[8] & 0x3F) | 0x80); // RFC 4122 variant
    std::string s;
    s.reserve(36);
    for (int i = 0; i < 16; ++i) {
        if (i == 4 || i == 6 || i == 8 || i == 10)
            s += '-';
        fmt::format_to(std::back_inserter(s), "{:02x}", b[i]);
    }
    return s;
}

namespace {

// The float's shortest decimal text read back as a double, so that 0.99f is written as 0.99 and not as
// the double nearest to the float (0.9900000095367432).
Json FloatToJson(float f)
{
    if (!std::isfinite(f))
        return nullptr; // JSON has no NaN or infinity
    // fmt writes a float's shortest round-trip text, as to_chars does (which the browser build lacks).
    char text[32];
    auto out = fmt::format_to_n(text, sizeof text - 1, "{}", f);
    *out.out = '\0';
    return std::strtod(text, nullptr);
}

Json ValueToJson(const AnalyticsValue& v)
{
    if (const int32_t* i = std::get_if<int32_t>(&v))
        return *i;
    if (const float* f = std::get_if<float>(&v))
        return FloatToJson(*f);
    if (const std::string* s = std::get_if<std::string>(&v))
        return *s;
    return nullptr;
}

bool ReadAt(int fd, int64_t offset, int64_t size, std::string& out)
{
    out.resize(static_cast<std::size_t>(size));
    int64_t done = 0;
    while (done < size) {
        ssize_t n = ::pread(fd, out.data() + done, static_cast<std::size_t>(size - done), offset + done);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            return false;
        done += n;
    }
    return true;
}

// Index of the last '\n' before `pos`, -1 when there is none; nullopt on a read error.
std::optional<int64_t> FindNewlineBefore(int fd, int64_t pos, std::string& scratch)
{
    while (pos > 0) {
        int64_t start = std::max<int64_t>(0, pos - kReadBlock);
        if (!ReadAt(fd, start, pos - start, scratch))
            return std::nullopt;
        std::size_t at = scratch.rfind('\n');
        if (at != std::string::npos)
            return start + static_cast<int64_t>(at);
        pos = start;
    }
    return -1;
}

// What a line of the file is. Only the game's own lines are counted on from; only a torn last line is cut.
struct LineVerdict {
    enum class Kind { Ours, NotJson, NotOurs } kind = Kind::NotOurs;
    int64_t seq = 0;    ///< Ours: the line's seq
    std::string reason; ///< NotOurs: why, for the log
};

LineVerdict JudgeLine(const std::string& line)
{
    using Kind = LineVerdict::Kind;
    const Json j = Json::parse(line, nullptr, /*allow_exceptions=*/false);
    if (j.is_discarded())
        return {Kind::NotJson, 0, {}};
    if (!j.is_object())
        return {Kind::NotOurs, 0, "its last line is JSON but not an object"};
    auto it = j.find("seq");
    if (it == j.end() || !it->is_number_integer())
        return {Kind::NotOurs, 0, "its last line has no integer seq"};
    // The parser keeps every integer >= 0 as unsigned: a signed one is below zero.
    if (!it->is_number_unsigned() || it->get<uint64_t>() < 1 ||
        it->get<uint64_t>() >= static_cast<uint64_t>(kMaxSeq))
        return {Kind::NotOurs, 0,
                fmt::format("its last seq, {}, lies outside 1..{}", it->dump(), kMaxSeq - 1)};
    return {Kind::Ours, static_cast<int64_t>(it->get<uint64_t>()), {}};
}

} // namespace

std::string FormatUtcIso8601(int64_t unixMs)
{
    using namespace std::chrono;
    const sys_time<milliseconds> t{milliseconds{unixMs}};
    const sys_days day = floor<days>(t);
    const year_month_day ymd{day};
    const hh_mm_ss<milliseconds> hms{t - day};
    return fmt::format("{:04}-{:02}-{:02}T{:02}:{:02}:{:02}.{:03}Z", static_cast<int>(ymd.year()),
                       static_cast<unsigned>(ymd.month()), static_cast<unsigned>(ymd.day()),
                       hms.hours().count(), hms.minutes().count(), hms.seconds().count(),
                       hms.subseconds().count());
}

LocalAnalyticsSdk::LocalAnalyticsSdk(LocalAnalyticsDef def) : _def(std::move(def))
{
    FP_ASSERT(_def.maxBufferedEvents >= 1, "LocalAnalyticsDef::maxBufferedEvents must be at least 1");
    _def.maxBufferedEvents = std::max(1, _def.maxBufferedEvents);
    if (!_def.clock)
        _def.clock = &SystemClockUnixMs;
    _sessionId = _def.sessionId.empty() ? NewSessionUuid() : _def.sessionId;
    Open();
}

LocalAnalyticsSdk::~LocalAnalyticsSdk()
{
    Flush();
    if (_fd >= 0)
        ::close(_fd);
}

void LocalAnalyticsSdk::Open()
{
    if (_def.dataDir.empty())
        return;
    _path = _def.dataDir + "/" + kFileName;
    _fd = ::open(_path.c_str(), O_RDWR | O_APPEND | O_CREAT | O_CLOEXEC, 0644);
    if (_fd < 0) {
        Log::Warning("analytics: cannot open {}: {}; events will not be written", _path,
                     std::strerror(errno));
        return;
    }
    struct stat st {};
    if (::fstat(_fd, &st) != 0) {
        Log::Warning("analytics: cannot read {}: {}; seq starts at 1", _path, std::strerror(errno));
        return;
    }
    const int64_t size = st.st_size;

    // Only the last line may be cut, and only when it is torn: no '\n' at its end (a kill in mid-write) or
    // not JSON (a power loss can leave zeros). The whole line before a torn one, or the last line when none
    // is torn, must be one of ours: its seq is counted on from. Anything else is not the game's file, or not
    // any more: it is set aside as it is, never edited.
    std::string scratch;
    std::string notOurs;
    int64_t end = size;
    int64_t lastSeq = 0;
    bool readFailed = false;
    // Reads the line that ends at `lineEnd` (at its '\n', or at the end of the file) into `scratch`;
    // `lineStart` is where it begins. False when it is too long to be ours (notOurs is set) or
    // on a read error (readFailed).
    auto readLine = [&](int64_t lineEnd, int64_t& lineStart) {
        std::optional<int64_t> nl = FindNewlineBefore(_fd, lineEnd, scratch);
        if (!nl) {
            readFailed = true;
            return false;
        }
        lineStart = *nl + 1;
        if (lineEnd - lineStart > kMaxLineBytes) {
            notOurs = fmt::format("a line of {} bytes, longer than any the game writes", lineEnd - lineStart);
            return false;
        }
        if (!ReadAt(_fd, lineStart, lineEnd - lineStart, scratch)) {
            readFailed = true;
            return false;
        }
        return true;
    };
    if (size > 0) {
        if (!ReadAt(_fd, size - 1, 1, scratch)) {
            readFailed = true;
        } else {
            const bool whole = scratch[0] == '\n';
            int64_t lineStart = 0;
            if (readLine(whole ? size - 1 : size, lineStart)) {
                LineVerdict v = JudgeLine(scratch);
                if (!whole || v.kind == LineVerdict::Kind::NotJson) {
                    _tornAtOpen = 1;
                    end = lineStart;
                    if (end == 0)
                        v = {LineVerdict::Kind::Ours, 0, {}}; // nothing before the torn line
                    else if (readLine(end - 1, lineStart))
                        v = JudgeLine(scratch);
                }
                if (v.kind == LineVerdict::Kind::Ours)
                    lastSeq = v.seq;
                else if (notOurs.empty())
                    notOurs = v.kind == LineVerdict::Kind::NotJson
                                  ? std::string("its last whole line is not JSON")
                                  : std::move(v.reason);
            }
        }
    }
    if (readFailed) {
        // Appending still works; only the numbering cannot be recovered.
        Log::Warning("analytics: cannot read the end of {}: {}; seq starts at 1", _path,
                     std::strerror(errno));
        _tornAtOpen = 0;
        _fileSize = size;
        return;
    }
    if (!notOurs.empty()) {
        _tornAtOpen = 0;
        SetAside(notOurs);
        return;
    }
    if (end < size) {
        Log::Warning("analytics: {} torn line(s) at the end of {} dropped ({} bytes)", _tornAtOpen, _path,
                     size - end);
        if (::ftruncate(_fd, end) != 0 || ::fsync(_fd) != 0)
            Log::Warning("analytics: cannot cut the torn end off {}: {}", _path, std::strerror(errno));
    }
    _fileSize = end;
    _nextSeq = lastSeq + 1;
}

void LocalAnalyticsSdk::SetAside(const std::string& reason)
{
    ::close(_fd);
    _fd = -1;
    // Named as a set-aside save is: <file>.corrupt-<unix time>, then .2, .3... when that name is taken.
    const long long now = static_cast<long long>(_def.clock() / 1000);
    std::string aside = fmt::format("{}.corrupt-{}", _path, now);
    struct stat st {};
    for (int n = 2; ::stat(aside.c_str(), &st) == 0; ++n)
        aside = fmt::format("{}.corrupt-{}.{}", _path, now, n);
    if (::rename(_path.c_str(), aside.c_str()) != 0) {
        Log::Warning("analytics: {} is not the game's ({}) and cannot be moved aside: {}; events will not be "
                     "written",
                     _path, reason, std::strerror(errno));
        return;
    }
    _fd = ::open(_path.c_str(), O_RDWR | O_APPEND | O_CREAT | O_EXCL | O_CLOEXEC, 0644);
    if (_fd < 0) {
        Log::Warning("analytics: cannot make a new {}: {}; events will not be written", _path,
                     std::strerror(errno));
        return;
    }
    _setAsidePath = aside;
    Log::Warning("analytics: {} is not the game's ({}); it was moved to {} and a new file started", _path,
                 reason, aside);
}

void LocalAnalyticsSdk::ReportEvent(std::string_view eventName, const AnalyticsParams& params)
{
    if (_fd < 0) {
        ++_dropped;
        return;
    }
    Json line = Json::object();
    line["seq"] = _nextSeq++;
    line["time"] = FormatUtcIso8601(_def.clock());
    line["session"] = _sessionId;
    line["event"] = std::string(eventName);
    Json& out = line["params"] = Json::object();
    for (const AnalyticsParam& p : params)
        out[p.name] = ValueToJson(p.value);
    // Invalid UTF-8 in a name or value is replaced (U+FFFD) rather than refused: a line is always written.
    _buffer += line.dump(-1, ' ', false, Json::error_handler_t::replace);
    _buffer += '\n';
    ++_bufferedCount;
    if (_bufferedCount >= _def.maxBufferedEvents)
        Flush();

    // Writes keep failing: keep the newest events only, so memory stays bounded.
    const int keep = 8 * _def.maxBufferedEvents;
    if (_bufferedCount > keep) {
        std::size_t cut = 0;
        for (int i = 0; i < _bufferedCount - keep; ++i)
            cut = _buffer.find('\n', cut) + 1;
        _buffer.erase(0, cut);
        _dropped += _bufferedCount - keep;
        _bufferedCount = keep;
    }
}

bool LocalAnalyticsSdk::WriteAll(const char* data, std::size_t size)
{
    while (size > 0) {
        ssize_t n = ::write(_fd, data, size);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0) {
            if (n == 0)
                errno = EIO;
            return false;
        }
        data += n;
        size -= static_cast<std::size_t>(n);
    }
    return true;
}

void LocalAnalyticsSdk::Flush()
{
    if (_bufferedCount == 0)
        return;
    if (_fd < 0) {
        _dropped += _bufferedCount;
        _buffer.clear();
        _bufferedCount = 0;
        return;
    }
    if (!WriteAll(_buffer.data(), _buffer.size())) {
        const int err = errno;
        // A partial write would leave a torn line before the next one: cut the file back to whole lines.
        if (::ftruncate(_fd, _fileSize) != 0)
            Log::Warning("analytics: cannot cut a partial write off {}: {}", _path, std::strerror(errno));
        if (!_writeFailing)
            Log::Warning("analytics: cannot write {}: {}; {} event(s) kept for the next flush", _path,
                         std::strerror(err), _bufferedCount);
        _writeFailing = true;
        return;
    }
    if (::fsync(_fd) != 0)
        Log::Warning("analytics: cannot sync {}: {}", _path, std::strerror(errno));
    if (_writeFailing)
        Log::Info("analytics: {} is written again", _path);
    _writeFailing = false;
    _fileSize += static_cast<int64_t>(_buffer.size());
    _buffer.clear();
    _bufferedCount = 0;
    ++_flushes;
}

LocalAnalyticsSdk& InstallAnalyticsSdk(Engine& engine, LocalAnalyticsDef def)
{
    FP_ASSERT(engine.GetService<AnalyticsSdk>() == nullptr, "an analytics SDK is already installed");
    auto sdk = std::make_unique<LocalAnalyticsSdk>(std::move(def));
    LocalAnalyticsSdk& ref = *sdk;
    engine.AddService<AnalyticsSdk>(std::move(sdk));
    return ref;
}

} // namespace platform
