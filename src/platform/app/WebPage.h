#pragma once
// The browser build's side of its page (web/shell.js): the loop the browser paces, one Step() of the windowed
// run per animation frame; the canvas's pixels kept at its CSS size times the device pixel ratio (at most 2);
// the page's safe-area margins; the page hidden and shown as focus; and the calls back to the page when the
// first frame is on screen and when the run ends. Only in the browser build.

#include <memory>

namespace platform {

struct AppSession;

namespace WebPage {

/// Ends a session after its last frame and gives the exit code.
using EndSession = int (*)(AppSession& session, int loopStatus);

/// Starts the session's windowed run on the browser's animation frames and returns at once; after the last
/// frame `end` runs, the session is destroyed and the page hears RunEnded.
void Run(std::unique_ptr<AppSession> session, EndSession end);
/// Tells the page that the run is over with `exitCode` (it persists the saves and says so).
void RunEnded(int exitCode);

} // namespace WebPage
} // namespace platform
