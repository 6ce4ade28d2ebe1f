#pragma once
// The screens' animation data (assets/data/layouts.json): named layout animation assets and, per screen,
// which animation each of its panels shows and hides with. The panels themselves are built by Screens.

#include "ui/LayoutAnimation.h"
#include "ui/LayoutType.h"

#include <memory>
#include <string>
#include <vector>

namespace platform {
class DataReader;
}

namespace game {

/// One panel of a screen and its two animation assets (shared between the panels that name them).
struct LayoutPartData {
    std::string panel; ///< a panel the screen builder makes for this screen
    std::shared_ptr<const LayoutAnimation> showAnimation;
    std::shared_ptr<const LayoutAnimation> hideAnimation;
};

struct LayoutData {
    LayoutType layoutType = LayoutType::None;
    std::vector<LayoutPartData> parts; ///< in animation order
};

struct LayoutsData {
    LayoutType defaultLayout = LayoutType::Menu; ///< shown when the canvas starts
    std::vector<LayoutData> layouts;             ///< one per screen

    /// The entry of `type`, or null.
    const LayoutData* Find(LayoutType type) const;
};

/// The name of a screen as the data spells it ("Menu"), or "None".
const char* LayoutTypeName(LayoutType type);

/// Reads layouts.json into `out`: every screen once, every panel of each screen with both animations,
/// every animation name known. False with the reader's error set.
bool LoadLayoutData(const platform::DataReader& reader, LayoutsData& out);

} // namespace game
