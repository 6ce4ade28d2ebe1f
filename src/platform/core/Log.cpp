/*
 * Drops lines below the logger's level, then counts each remaining one and hands it to standard
 * error, the file and the capture callback in turn. Log::Current chooses which logger the static
 * functions write to. The handler for failed assertions is kept here too, shared by the whole
 * process.
 */
#include "platform/core/Log.h"

#include "platform/core/Assert.h"
#include "platform/core/Engine.h"

#include <cstdlib>
#include <ctime>

namespace platform {

namespace {
AssertHandler g_assertHandler = nullptr;
}

// Returns the handler it replaces, so that a caller can put it back; null restores the printed
// message and abort.
AssertHandler SetAssertHandler(AssertHandler handler)
{
    const AssertHandler previous = g_assertHandler;
    g_assertHandler = handler;
    return previous;
}

// When an installed handler returns, so does this function, and the code after the failed
// assertion goes on.
void AssertFailed(const char* condition, const char* message, const char* file, int line)
{
    if (g_assertHandler) {
        g_assertHandler(condition, message, file, line);
        return;
    }
    std::fprintf(stderr, "%s:%d: assertion failed: %s (%s)\n", file, line, message, condition);
    std::abort();
}

// The match is exact and case-sensitive; out is left untouched on failure.
bool TryParseLogLevel(std::string_view text, LogLevel& out)
{
    static constexpr std::pair<std::string_view, LogLevel> names[] = {
        {"debug", LogLevel::Debug}, {"info", LogLevel::Info}, {"warning", LogLevel::Warning},
        {"error", LogLevel::Error}, {"off", LogLevel::Off},
    };
    for (const auto& [name, level] : names) {
        if (text == name) {
            out = level;
            return true;
        }
    }
    return false;
}

const char* LogLevelName(LogLevel level)
{
    switch (level) {
    case LogLevel::Debug:
        return "debug";
    case LogLevel::Info:
        return "info";
    case LogLevel::Warning:
        return "warning";
    case LogLevel::Error:
        return "error";
    case LogLevel::Off:
        return "off";
    }
    return "?";
}

Logger::Logger() = default;
Logger::~Logger()
{
    CloseFile();
}

// The old file is closed first, so after a failure no file is open.
bool Logger::OpenFile(const std::string& path)
{
    CloseFile();
    _file = std::fopen(path.c_str(), "a");
    if (!_file) {
        std::fprintf(stderr, "[error] cannot open the log file %s\n", path.c_str());
        return false;
    }
    return true;
}

void Logger::CloseFile()
{
    if (_file) {
        std::fclose(_file);
        _file = nullptr;
    }
}

void Logger::Write(LogLevel level, std::string_view message)
{
    // Off is a threshold, not a level for lines; without the second test it would pass every
    // level.
    if (level < _level || level == LogLevel::Off)
        return;
    _counts[static_cast<int>(level)]++;
    const char* name = LogLevelName(level);
    // The precision argument is needed because a string_view need not end in a null character.
    if (_stderr && level >= _stderrLevel)
        std::fprintf(stderr, "[%s] %.*s\n", name, static_cast<int>(message.size()), message.data());
    if (_file) {
        std::time_t now = std::time(nullptr);
        std::tm tm{};
        gmtime_r(&now, &tm);
        char stamp[32];
        std::strftime(stamp, sizeof stamp, "%Y-%m-%dT%H:%M:%SZ", &tm);
        std::fprintf(_file, "%s [%s] %.*s\n", stamp, name, static_cast<int>(message.size()), message.data());
        // Flushing each line hands it to the system at once, so it is not lost in the buffer if
        // the process aborts.
        std::fflush(_file);
    }
    if (_capture)
        _capture(level, message);
}

int Logger::CountAtLeast(LogLevel level) const
{
    // Index 4 is Off, which Write never counts; Warning sums entries 2 and 3.
    int n = 0;
    for (int i = static_cast<int>(level); i < 4; ++i)
        n += _counts[i];
    return n;
}

Logger& Log::Current()
{
    // Made on first use, with its own level and counts, which do not carry over to an engine's
    // logger.
    static Logger fallback;
    Engine* e = Engine::Current();
    return e ? e->logger : fallback;
}

} // namespace platform
