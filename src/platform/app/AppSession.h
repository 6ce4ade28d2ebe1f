#pragma once
// Internal to platform/app: what one run of the application holds between its start and its end, so that a
// loop the browser drives can keep it after main() has returned.

#include "platform/app/Application.h"
#include "platform/app/DataDir.h"
#include "platform/app/InputRecording.h"
#include "platform/app/Window.h"

#include <memory>

namespace platform {

struct AppSession {
    DataDirLock dataDirLock; ///< first: held until the engine has closed every file in the directory
    AppOptions options;
    GameHooks hooks;
    std::unique_ptr<InputReplayer> replayer;
    AppWindow window; ///< before the engine: the GL context outlives the renderer's GPU resources
    std::unique_ptr<Engine> engine;
    InputRecorder recorder;
    bool windowed = false;
};

} // namespace platform
