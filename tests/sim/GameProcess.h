#pragma once
// The simulator tests' way to run the real game: a command line in, its exit status and output out; a
// temporary folder that goes with the test; a file's text.

#include <array>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <sys/wait.h>

#ifdef FP_GAME_BINARY
namespace {

struct Result {
    int status = -1;
    std::string output; ///< standard output and standard error together
};

/// Runs the game with `args` (shell words) through sh; `env` goes before it ("NAME=value ...").
inline Result RunGame(const std::string& args, const std::string& env = "")
{
    Result r;
    std::string cmd = env + (env.empty() ? "" : " ") + "'" + FP_GAME_BINARY + "' " + args + " 2>&1";
    FILE* p = popen(cmd.c_str(), "r");
    if (!p)
        return r;
    std::array<char, 4096> buf{};
    size_t n;
    while ((n = fread(buf.data(), 1, buf.size(), p)) > 0)
        r.output.append(buf.data(), n);
    int st = pclose(p);
    r.status = WIFEXITED(st) ? WEXITSTATUS(st) : 128 + WTERMSIG(st);
    return r;
}

inline std::string ReadText(const std::filesystem::path& path)
{
    std::ifstream in(path);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

struct TempDir {
    TempDir()
    {
        char tmpl[] = "/tmp/fp-simtest-XXXXXX";
        path = mkdtemp(tmpl);
    }
    ~TempDir()
    {
        std::error_code ec;
        std::filesystem::remove_all(path, ec);
    }
    std::filesystem::path path;
};

} // namespace
#endif
