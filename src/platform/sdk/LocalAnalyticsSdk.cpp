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
// A line longer than this is not one of ours (ours are a few hundred bytes): it is not read, only cut off.
constexpr int64_t kMaxLineBytes = 1 << 20;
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

// The seq of a whole line of ours, or nullopt when the line is not one.
std::optional<int64_t> SeqOfLine(const std::string& line)
{
    Json j = Json::parse(line, nullptr, /*allow_exceptions=*/false);
    if (!j.is_object())
        return std::nullopt;
    auto it = j.find("seq");
    if (it == j.end() || !it->is_number_integer())
        return std::nullopt;
    return it->get<int64_t>();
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

    // Walk back from the end over lines that are not whole lines of ours: a tail without its '\n' (a kill
    // in mid-write) or a line that does not parse (a power loss can leave zeros). The first good line gives
    // the seq to count on from; everything after it is cut off so that the file stays whole JSON lines.
    int64_t end = size;
    int64_t lastSeq = 0;
    std::string scratch;
    bool readFailed = false;
    while (end > 0) {
        if (!ReadAt(_fd, end - 1, 1, scratch)) {
            readFailed = true;
            break;
        }
        const bool whole = scratch[0] == '\n';
        std::optional<int64_t> nl = FindNewlineBefore(_fd, whole ? end - 1 : end, scratch);
        if (!nl) {
            readFailed = true;
            break;
        }
        const int64_t start = *nl + 1;
        if (whole && end - 1 - start <= kMaxLineBytes) {
            if (!ReadAt(_fd, start, end - 1 - start, scratch)) {
                readFailed = true;
                break;
            }
            if (std::optional<int64_t> seq = SeqOfLine(scratch)) {
                lastSeq = *seq;
                break;
            }
        }
        ++_tornAtOpen;
        end = start;
    }
    if (readFailed) {
        // Appending still works; only the numbering cannot be recovered.
        Log::Warning("analytics: cannot read the end of {}: {}; seq starts at 1", _path,
                     std::strerror(errno));
        _tornAtOpen = 0;
        _fileSize = size;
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
