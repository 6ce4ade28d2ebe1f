#pragma once
// The local analytics SDK: events become JSON lines appended to <data-dir>/analytics.jsonl, one object per
// event, parameters in the order added:
//
//   {"seq":12,"time":"2024-05-01T09:30:00.250Z","session":"<uuid>","event":"level_start","params":{...}}
//
// seq counts on across launches; the wall clock is read here and nowhere in game code. Events are
// buffered; Flush appends the buffer and fsyncs; the destructor writes what is still buffered. A torn last
// line left by a kill in mid-write is cut off and counted at the next open (a warning), never an error.
// A file whose end is not the game's (whole lines without a seq, a line longer than ours, a seq at the top
// of its range) is never edited: it is moved to analytics.jsonl.corrupt-<unix time> and a new one starts.

#include "platform/sdk/AnalyticsSdk.h"

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>

namespace platform {

/// How a LocalAnalyticsSdk is made. Every field has a default that suits the game.
struct LocalAnalyticsDef {
    /// Where analytics.jsonl goes; empty: nothing is written (events are counted as dropped).
    std::string dataDir;
    /// [Limit: >= 1] buffered events that make the SDK flush on its own, bounding memory between flushes.
    int maxBufferedEvents = 64;
    /// Wall clock in milliseconds since the Unix epoch, UTC; empty: the system clock. Tests pin it.
    std::function<int64_t()> clock;
    /// This launch's id in every line; empty: a fresh random UUID (version 4).
    std::string sessionId;
};

/// Appends events to <dataDir>/analytics.jsonl. Main thread only; one per data directory at a time.
class LocalAnalyticsSdk final : public AnalyticsSdk {
public:
    /// Opens (or makes) the file, cuts off a torn last line and reads the last seq; sets aside a file whose
    /// end is not the game's (a warning). A file that cannot be opened is a warning: events are then
    /// dropped.
    explicit LocalAnalyticsSdk(LocalAnalyticsDef def);
    /// Writes and syncs what is still buffered, then closes the file.
    ~LocalAnalyticsSdk() override;
    LocalAnalyticsSdk(const LocalAnalyticsSdk&) = delete;
    LocalAnalyticsSdk& operator=(const LocalAnalyticsSdk&) = delete;

    /// Encodes the event with the next seq and the clock's time now; flushes when the buffer is full.
    void ReportEvent(std::string_view eventName, const AnalyticsParams& params) override;
    /// Appends the buffer in one write and fsyncs. A failed write is logged, cut back off the file and
    /// kept for the next flush (up to 8 × maxBufferedEvents, past which the oldest are dropped).
    void Flush() override;

    const std::string& path() const { return _path; }           ///< the file; empty without a data dir
    const std::string& sessionId() const { return _sessionId; } ///< this launch's UUID
    int64_t NextSeq() const { return _nextSeq; }                ///< seq of the next event; 1 on a new file
    int TornLinesAtOpen() const { return _tornAtOpen; }         ///< lines cut off the end at open (0 or 1)
    int BufferedEvents() const { return _bufferedCount; }       ///< reported, not yet written
    int64_t DroppedEvents() const { return _dropped; }          ///< never written (no file, or overflow)
    int FlushCount() const { return _flushes; }                 ///< successful writes of a non-empty buffer
    bool IsOpen() const { return _fd >= 0; }                    ///< false: events are dropped
    /// Where a file that was not the game's was moved at open; empty when none was.
    const std::string& SetAsidePath() const { return _setAsidePath; }

private:
    void Open();
    void SetAside(const std::string& reason);
    bool WriteAll(const char* data, std::size_t size);

    LocalAnalyticsDef _def;
    std::string _path;
    std::string _sessionId;
    std::string _setAsidePath;
    std::string _buffer; // whole JSON lines, each ended by '\n'
    int _bufferedCount = 0;
    int64_t _nextSeq = 1;
    int64_t _fileSize = 0; // bytes of whole lines on disk; a failed write is cut back to this
    int64_t _dropped = 0;
    int _tornAtOpen = 0;
    int _flushes = 0;
    int _fd = -1;
    bool _writeFailing = false;
};

/// Makes a LocalAnalyticsSdk and adds it to `engine` as its AnalyticsSdk service.
LocalAnalyticsSdk& InstallAnalyticsSdk(Engine& engine, LocalAnalyticsDef def);

/// The system clock in milliseconds since the Unix epoch, UTC (the SDKs' time stamps; game code never
/// reads it).
int64_t SystemClockUnixMs();
/// A fresh random UUID (version 4) as 36 characters: one launch's session id.
std::string NewSessionUuid();

/// `unixMs` (milliseconds since the Unix epoch) as ISO-8601 UTC with milliseconds:
/// "1970-01-01T00:00:00.000Z".
std::string FormatUtcIso8601(int64_t unixMs);

} // namespace platform
