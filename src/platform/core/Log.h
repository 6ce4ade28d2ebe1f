#pragma once
// The engine log: information, warning and error lines to standard error and to a log file. The running
// engine owns the logger; the static front door writes to it (or to standard error when none runs).

#include <fmt/format.h>

#include <cstdio>
#include <functional>
#include <iterator>
#include <string>
#include <string_view>

namespace platform {

enum class LogLevel { Debug = 0, Info = 1, Warning = 2, Error = 3, Off = 4 };

/// Parses "debug", "info", "warning", "error" or "off"; false for anything else.
bool TryParseLogLevel(std::string_view text, LogLevel& out);
const char* LogLevelName(LogLevel level);

/// One sink of log lines: standard error, a file, and an optional capture callback for tests.
class Logger {
public:
    Logger();
    ~Logger();
    Logger(const Logger&) = delete;
    Logger& operator=(const Logger&) = delete;

    void SetLevel(LogLevel level) { _level = level; } ///< lines below this level are dropped
    LogLevel Level() const { return _level; }
    /// Appends every line to the file at `path` as well; false (and a line on standard error) when it
    /// cannot be opened.
    bool OpenFile(const std::string& path);
    void CloseFile();
    void SetStderr(bool on) { _stderr = on; } ///< default on
    /// Standard error shows only lines at or above this level (and the logger's own); default: all.
    void SetStderrLevel(LogLevel level) { _stderrLevel = level; }
    LogLevel StderrLevel() const { return _stderrLevel; }
    /// Called with every line that passes the level; empty to remove.
    void SetCapture(std::function<void(LogLevel, std::string_view)> capture)
    {
        _capture = std::move(capture);
    }
    void Write(LogLevel level, std::string_view message);
    int CountAtLeast(LogLevel level) const; ///< lines written at or above `level` since creation

private:
    LogLevel _level = LogLevel::Info;
    bool _stderr = true;
    LogLevel _stderrLevel = LogLevel::Debug;
    std::FILE* _file = nullptr;
    std::function<void(LogLevel, std::string_view)> _capture;
    int _counts[5] = {};
};

/// Static front door to the running engine's logger.
struct Log {
    static Logger& Current();
    static bool Enabled(LogLevel level) { return level >= Current().Level(); }
    /// Formats into a buffer on the stack (the heap only for a line past 500 characters) and writes it.
    template <class... A> static void Format(LogLevel level, fmt::format_string<A...> f, A&&... a)
    {
        fmt::basic_memory_buffer<char, 512> line;
        fmt::format_to(std::back_inserter(line), f, std::forward<A>(a)...);
        Current().Write(level, std::string_view(line.data(), line.size()));
    }

    template <class... A> static void Debug(fmt::format_string<A...> f, A&&... a)
    {
        if (Enabled(LogLevel::Debug))
            Format(LogLevel::Debug, f, std::forward<A>(a)...);
    }
    template <class... A> static void Info(fmt::format_string<A...> f, A&&... a)
    {
        if (Enabled(LogLevel::Info))
            Format(LogLevel::Info, f, std::forward<A>(a)...);
    }
    template <class... A> static void Warning(fmt::format_string<A...> f, A&&... a)
    {
        if (Enabled(LogLevel::Warning))
            Format(LogLevel::Warning, f, std::forward<A>(a)...);
    }
    template <class... A> static void Error(fmt::format_string<A...> f, A&&... a)
    {
        if (Enabled(LogLevel::Error))
            Format(LogLevel::Error, f, std::forward<A>(a)...);
    }
};

} // namespace platform
