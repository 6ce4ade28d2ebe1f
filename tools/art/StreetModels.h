#pragma once
// The street's buildings and the park's lawns beside the track: art only, written to their model files by
// flushpoint-art; the game draws the files.

#include "platform/core/GameObject.h"

namespace art {

/// Fills `root` with building variant `variant` (0..2) on the left (`side` -1) or right (+1) of the
/// track; the block stands 7-13 m to that side and covers about 9 m of track from the root's z.
void BuildBuilding(platform::GameObject& root, int side, int variant);

/// Fills `root` with lawn variant `variant` (0..2: a grove, a pavilion, a pond) on the left (`side` -1) or
/// right (+1) of the path: a 10 m strip of lawn from beside the hedge outwards, from the root's z on.
void BuildLawnProp(platform::GameObject& root, int side, int variant);

} // namespace art
