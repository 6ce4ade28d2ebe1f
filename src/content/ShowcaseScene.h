#pragma once
// A scene that lines up every code-built model, prop and effect on a stretch of track under the play
// camera (`--scene models`): the quick way to look at the models.

namespace game {

/// Builds the showcase into the running engine's scene.
void BuildShowcaseScene();

} // namespace game
