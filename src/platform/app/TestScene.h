#pragma once
// The engine's own test scene (`--scene test`): a lit, turning box and a ball on a plane under the play
// camera's kind of view, and a UI panel with a title, a line of body text and an icon. It shows that the
// window, the renderer, the UI and the loop all work, with no game code involved.

namespace platform {

/// Builds the test scene into the running engine's scene.
void BuildTestScene();

} // namespace platform
