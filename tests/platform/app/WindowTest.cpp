// Opens SDL's offscreen driver (EGL on the software renderer) with a GLES 3 context; skips where the
// machine cannot make one.

#include "platform/app/Window.h"

#include "platform/app/Application.h"
#include "platform/app/Inspector.h"
#include "platform/app/InspectorGui.h"
#include "platform/app/Png.h"
#include "platform/core/GameObject.h"
#include "platform/core/Log.h"

#include <GLES3/gl3.h>
#include <SDL.h>
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <unistd.h>
#include <vector>

namespace {

namespace fs = std::filesystem;

// The process id in the name keeps two test processes apart. The directory is wiped before it is
// made, so files left by an earlier use of the same name cannot satisfy a later check.
fs::path TempDir(const char* name)
{
    fs::path dir = fs::temp_directory_path() / ("fp-app-" + std::to_string(getpid()) + "-" + name);
    fs::remove_all(dir);
    fs::create_directories(dir);
    return dir;
}

// Width and height from a PNG's IHDR chunk; {0, 0} when the file is no PNG.
std::pair<int, int> PngSize(const fs::path& path)
{
    // The 24 bytes reach exactly to the end of the height: 8 of signature, 4 of chunk length, 4 of
    // chunk type at offset 12, then width at 16 and height at 20.
    std::ifstream in(path, std::ios::binary);
    unsigned char head[24] = {};
    in.read(reinterpret_cast<char*>(head), sizeof head);
    const unsigned char signature[8] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1a, '\n'};
    // A file that is absent or shorter than 24 bytes leaves the stream failed, so the half-filled
    // head is not trusted.
    if (!in || std::memcmp(head, signature, 8) != 0 || std::memcmp(head + 12, "IHDR", 4) != 0)
        return {0, 0};
    // PNG stores its integers with the high byte first: the bytes 0, 0, 1, 0 give 1 << 8 = 256.
    auto be32 = [&](int at) {
        return (head[at] << 24) | (head[at + 1] << 16) | (head[at + 2] << 8) | head[at + 3];
    };
    return {be32(16), be32(20)};
}

// Gives the child object a component, so the scene the inspector draws is not made of bare
// transforms.
class Component1 final : public platform::Component {};

TEST(Png, WritesTheImageOrSaysWhyNot)
{
    fs::path dir = TempDir("png");
    // 24 bytes, exactly a 3x2 image at four bytes per pixel. The 4x2 call below would need 32,
    // which is why the same buffer must be refused there.
    std::vector<uint8_t> rgba(3 * 2 * 4, 200);
    std::string error;
    ASSERT_TRUE(platform::WritePng((dir / "a.png").string(), 3, 2, rgba, error)) << error;
    EXPECT_EQ(PngSize(dir / "a.png"), std::make_pair(3, 2));
    EXPECT_FALSE(platform::WritePng((dir / "b.png").string(), 4, 2, rgba, error)) << "size does not match";
    // The parent directory was not created, so opening the file fails; this is the path that has
    // to fill in the error text.
    EXPECT_FALSE(platform::WritePng((dir / "missing" / "c.png").string(), 3, 2, rgba, error));
    EXPECT_NE(error.find("cannot write"), std::string::npos);
    fs::remove_all(dir);
}

TEST(Window, OffscreenDriverGivesAGles3ContextAndTheInspectorDrawsCleanly)
{
    platform::AppWindow window;
    platform::WindowSettings settings;
    // Only the driver is set, so the 540x960 checked below comes from the defaults of
    // WindowSettings.
    settings.videoDriver = "offscreen";
    platform::WindowStatus status = window.Open(settings);
    if (status != platform::WindowStatus::Ok)
        GTEST_SKIP() << "no offscreen GLES 3 context here: " << window.Error();
    EXPECT_EQ(window.VideoDriver(), "offscreen");
    EXPECT_TRUE(window.IsOffscreen());
    // rfind with start position 0 can match only at the very beginning, so this is a prefix test:
    // 0 on a match, npos otherwise. The minor version is left open.
    EXPECT_EQ(window.ContextVersion().rfind("OpenGL ES 3", 0), 0u) << window.ContextVersion();
    platform::ScreenMetrics m = window.Metrics();
    EXPECT_EQ(m.drawableWidth, 540);
    EXPECT_EQ(m.drawableHeight, 960);

    {
        // The inner block destroys the gui, inspector and engine before window.Close(), while the
        // GL context they were used with still exists.
        platform::EngineConfig config;
        config.logToStderr = false;
        platform::Engine engine(config);
        platform::GameObject* root = platform::GameObject::Create("Root");
        platform::GameObject::Create("Child", &root->transform())->AddComponent<Component1>();
        platform::Inspector inspector;
        inspector.SetVisible(true);
        int drawn = 0;
        inspector.AddPanel("Game", [&] { ++drawn; });
        platform::InspectorGui gui;
        ASSERT_TRUE(gui.Start(window.NativeWindow(), window.NativeContext()));
        // GL keeps an error flag until it is read, and one call may clear just one of them.
        // Draining them here means that the check after the draws reports errors raised by Draw
        // and not by Start or the window's opening.
        while (glGetError() != GL_NO_ERROR) {
        }
        // The prebuilt desktop-GL backend raises GL_INVALID_ENUM here; the one compiled for ES 3 must not.
        for (int frame = 0; frame < 3; ++frame)
            gui.Draw(engine, inspector, m);
        EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));
        EXPECT_EQ(drawn, 0) << "registered panels are collapsed until opened";
    }
    window.Close();
    EXPECT_FALSE(window.IsOpen());
}

// Runs the whole application with `args`; returns its exit code and keeps its standard error.
int RunApp(std::vector<std::string> args, std::string& err, const platform::GameHooks& hooks = {})
{
    // RunApplication takes a main-style argument list, so the program name has to fill slot 0
    // ahead of the options.
    args.insert(args.begin(), "flushpoint");
    // These pointers refer into the strings of args, so args must not grow or change between here
    // and the end of the run. That is why the program name is inserted first.
    std::vector<char*> argv;
    for (std::string& a : args)
        argv.push_back(a.data());
    // Capture has to be closed by GetCapturedStderr before another can begin, so RunApp must not
    // be nested inside one of its own hooks.
    testing::internal::CaptureStderr();
    int rc = platform::RunApplication(static_cast<int>(argv.size()), argv.data(), hooks);
    err = testing::internal::GetCapturedStderr();
    return rc;
}

TEST(Application, ScreenshotRendersOffscreenAndExits)
{
    fs::path dir = TempDir("shot");
    fs::path shot = dir / "shot.png";
    std::string err;
    // The size differs from the 540x960 default and is not square, so a screenshot that ignored
    // --window or swapped width and height would fail the size check.
    int rc = RunApp({"--screenshot", shot.string(), "--frames", "3", "--window", "128x256", "--data-dir",
                     dir.string(), "--log-level", "error"},
                    err);
    // Exit code 1 together with this text means that the context could not be made, which is a
    // limit of the machine. Another failure lacks the text and goes on to the checks below.
    if (rc == 1 && err.find("OpenGL ES") != std::string::npos)
        GTEST_SKIP() << "no GLES 3 context here: " << err;
#if FP_HAVE_RENDER
    ASSERT_EQ(rc, 0) << err;
    EXPECT_EQ(PngSize(shot), std::make_pair(128, 256));
#else
    // Without a renderer in the build, the request must fail with a reason and leave no file,
    // rather than exit with success and no picture.
    EXPECT_EQ(rc, 1);
    EXPECT_NE(err.find("no renderer"), std::string::npos) << err;
    EXPECT_FALSE(fs::exists(shot));
#endif
    fs::remove_all(dir);
}

// Sets (or with null, unsets) an environment variable for one test and restores it after.
struct EnvGuard {
    std::string name;
    std::string value;
    // Tells a variable that was set to an empty string from one that was not set at all; value is
    // empty in both cases, but the destructor must restore them differently.
    bool had = false;
    explicit EnvGuard(const char* n, const char* set = nullptr) : name(n)
    {
        // The value is copied before the environment is changed, because the pointer from getenv
        // may stop being valid after setenv or unsetenv.
        if (const char* v = std::getenv(n)) {
            value = v;
            had = true;
        }
        if (set)
            setenv(n, set, 1);
        else
            unsetenv(n);
    }
    ~EnvGuard()
    {
        if (had)
            setenv(name.c_str(), value.c_str(), 1);
        else
            unsetenv(name.c_str());
    }
};

TEST(Application, NoDisplayFallsBackToAShortHeadlessRunAndSaysSo)
{
    // Both display variables go, and so does the driver choice, since a driver named in the
    // environment could open a window without a display. The guards put all three back when the
    // test ends, also after a failed assertion.
    EnvGuard display("DISPLAY"), wayland("WAYLAND_DISPLAY"), driver("SDL_VIDEODRIVER");
    fs::path dir = TempDir("fallback");
    std::string err;
    int frames = 0;
    platform::GameHooks hooks;
    // finish is where the test can look at the engine from inside the run: the engine belongs to
    // RunApplication, so the frame count is copied out for the check after it returns.
    hooks.finish = [&](platform::Engine& engine, const platform::AppOptions& options) {
        frames = static_cast<int>(engine.time.frameCount);
        EXPECT_TRUE(engine.app.headless);
        EXPECT_TRUE(options.fixedDt);
        return 0;
    };
    EXPECT_EQ(RunApp({"--data-dir", dir.string(), "--log-level", "error"}, err, hooks), 0);
    // No --frames is passed, so the 600 comes from the fallback itself. It also proves that finish
    // ran, as frames starts at 0.
    EXPECT_EQ(frames, 600);
    EXPECT_NE(
        err.find("no display found: running a short headless run instead (use --headless to choose this)"),
        std::string::npos)
        << err;
    fs::remove_all(dir);
}

TEST(Application, NoDisplayRunsTheGamesOwnRunWhenItHasOne)
{
    EnvGuard display("DISPLAY"), wayland("WAYLAND_DISPLAY"), driver("SDL_VIDEODRIVER");
    fs::path dir = TempDir("fallback-game");
    std::string err;
    bool sawFallback = false;
    int frames = 0;
    platform::GameHooks hooks;
    // The hook changes the options in place to shape the run and returns the sentence to print.
    // The application adds the "flushpoint: " prefix and the line end, as the check on err shows.
    hooks.noDisplayRun = [](platform::AppOptions& options) {
        options.frames = 7; // the game's own run, here a tiny one
        options.fixedDt = true;
        return std::string("no display found: the game runs its own way");
    };
    hooks.finish = [&](platform::Engine& engine, const platform::AppOptions& options) {
        frames = static_cast<int>(engine.time.frameCount);
        // Both halves are needed: the options must record that the no-display path was taken, and
        // the engine must really be headless.
        sawFallback = options.noDisplayRun && engine.app.headless;
        return 0;
    };
    EXPECT_EQ(RunApp({"--data-dir", dir.string(), "--log-level", "error"}, err, hooks), 0);
    EXPECT_TRUE(sawFallback);
    EXPECT_EQ(frames, 7) << "the engine's 600-frame run must not replace the game's";
    EXPECT_NE(err.find("flushpoint: no display found: the game runs its own way\n"), std::string::npos)
        << err;
    // The engine's own fallback sentence must be absent, or the user would be told of two
    // different runs.
    EXPECT_EQ(err.find("running a short headless run"), std::string::npos) << err;
    fs::remove_all(dir);
}

TEST(Application, TheTerminalShowsWarningsUnlessTheLogLevelIsGivenAndTheFileKeepsInformation)
{
    struct Case {
        const char* name;
        std::vector<std::string> level;
        bool infoOnTerminal;
        bool infoInFile;
    };
    // With no option the two outputs differ: information goes to the file but not to the terminal.
    // An explicit level applies to both, so "warning" removes the information line from the file
    // too.
    const Case cases[] = {
        {"default", {}, false, true},
        {"--log-level info", {"--log-level", "info"}, true, true},
        {"--log-level warning", {"--log-level", "warning"}, false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        fs::path dir = TempDir("loglevels");
        std::vector<std::string> args = {"--headless", "--frames", "1", "--data-dir", dir.string()};
        args.insert(args.end(), c.level.begin(), c.level.end());
        platform::GameHooks hooks;
        // Logging from setUp puts both lines through the logger as the command line configured it.
        // Returning 0 lets the run go on.
        hooks.setUp = [](platform::Engine&, const platform::AppOptions&) {
            platform::Log::Info("an information line");
            platform::Log::Warning("a warning line");
            return 0;
        };
        std::string err;
        ASSERT_EQ(RunApp(args, err, hooks), 0);
        EXPECT_EQ(err.find("an information line") != std::string::npos, c.infoOnTerminal) << err;
        EXPECT_NE(err.find("a warning line"), std::string::npos) << err;
        // The file is read after RunApp has returned, so the run that writes it is over.
        std::ifstream in(dir / "flushpoint.log");
        const std::string file((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        EXPECT_EQ(file.find("an information line") != std::string::npos, c.infoInFile) << file;
        EXPECT_NE(file.find("a warning line"), std::string::npos) << file;
        // Removed inside the loop because the cases share one directory name; a log left by one
        // case could otherwise answer for the next.
        fs::remove_all(dir);
    }
}

} // namespace

namespace {

void Push(const SDL_Event& e)
{
    // SDL_PushEvent takes a non-const pointer, hence the local copy. SDL copies the event into its
    // queue, so the local may end with this call.
    SDL_Event copy = e;
    SDL_PushEvent(&copy);
}

SDL_Event Key(Uint32 type, SDL_Scancode code)
{
    // Zero-initialised, so everything but the type and scancode stays 0, the virtual key code
    // included. The loop therefore has to recognise keys by scancode.
    SDL_Event e{};
    e.type = type;
    e.key.keysym.scancode = code;
    return e;
}

// Drives the windowed loop with SDL events pushed between frames, as the window system would send them.
TEST(Application, WindowLoopRoutesEventsAndQuitsCleanly)
{
    // The run below is a windowed one, without --headless, so the driver comes from the
    // environment and no real display is needed.
    EnvGuard driver("SDL_VIDEODRIVER", "offscreen");
    fs::path dir = TempDir("loop");
    int stage = 0;
    bool sawDown = false, sawCancel = false, lostFocus = false, inspectorShown = false, keyHeld = false;
    platform::GameHooks hooks;
    // shouldQuit serves as a callback between frames. It returns false throughout, so the run
    // cannot end through it and must end through the SDL quit event.
    hooks.shouldQuit = [&](platform::Engine& engine) {
        auto* inspector = engine.GetService<platform::Inspector>();
        const auto& pointers = engine.input.PointerEvents();
        // Events pushed at one stage are seen by the engine in the next frame, so each case checks
        // what the case before it pushed.
        switch (stage++) {
        case 0:
            Push(Key(SDL_KEYDOWN, SDL_SCANCODE_F1));
            Push(Key(SDL_KEYUP, SDL_SCANCODE_F1));
            Push(Key(SDL_KEYDOWN, SDL_SCANCODE_ESCAPE)); // harmless: the run goes on
            // No key-up follows for D, so it must still read as held at the next stage. F1 is
            // pressed and released within one frame and must still toggle the inspector.
            Push(Key(SDL_KEYDOWN, SDL_SCANCODE_D));
            break;
        case 1: {
            inspectorShown = inspector && inspector->IsVisible();
            keyHeld = engine.input.GetKey(platform::Key::D);
            SDL_Event down{};
            down.type = SDL_MOUSEBUTTONDOWN;
            // No matching button-up is ever pushed: the pointer must still be down when focus is
            // lost two stages on, or there would be nothing to cancel.
            down.button.button = SDL_BUTTON_LEFT;
            down.button.x = 10;
            down.button.y = 950;
            Push(down);
            break;
        }
        case 2: {
            // SDL counts y down from the top, the engine up from the bottom, and a pixel is taken
            // at its centre. So (10, 950) in a window 960 high becomes x = 10.5 and y = 960 -
            // 950.5 = 9.5.
            sawDown = pointers.size() == 1 && pointers[0].phase == platform::PointerPhase::Down &&
                      pointers[0].position.x == 10.5f && pointers[0].position.y == 960.0f - 950.5f;
            SDL_Event focus{};
            focus.type = SDL_WINDOWEVENT;
            focus.window.event = SDL_WINDOWEVENT_FOCUS_LOST;
            Push(focus);
            break;
        }
        case 3: {
            lostFocus = !engine.HasFocus();
            sawCancel = pointers.size() == 1 && pointers[0].phase == platform::PointerPhase::Cancel;
            SDL_Event quit{};
            quit.type = SDL_QUIT;
            Push(quit);
            break;
        }
        default:
            break;
        }
        return false;
    };
    std::string err;
    // The 100 frames are a backstop: if the quit event were ignored the run would still end, and
    // stage would be far above 4 instead of the test hanging.
    int rc = RunApp({"--fixed-dt", "--frames", "100", "--data-dir", dir.string(), "--log-level", "error"},
                    err, hooks);
    if (rc == 1 && err.find("OpenGL ES") != std::string::npos)
        GTEST_SKIP() << "no GLES 3 context here: " << err;
    EXPECT_EQ(rc, 0) << err;
    // Stage 3 pushes the quit and leaves the counter at 4; one more call of the hook would make it
    // 5.
    EXPECT_EQ(stage, 4) << "the pushed quit ends the run at once";
    EXPECT_TRUE(inspectorShown) << "F1 shows the inspector";
    EXPECT_TRUE(keyHeld);
    EXPECT_TRUE(sawDown) << "a press near the bottom-left is near the origin";
    EXPECT_TRUE(lostFocus);
    EXPECT_TRUE(sawCancel) << "losing focus cancels the held pointer";
    fs::remove_all(dir);
}

} // namespace
