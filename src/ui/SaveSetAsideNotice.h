#pragma once
// Tells the player, once, on the menu, that their save could not be read: the file is kept as it was under
// its new name, and a new game has started. The game scene builds the notice only when the save store set
// a file aside at start-up; the player's tap on its button closes it for the rest of the launch.

#include "platform/core/Component.h"
#include "ui/UiTerms.h"

#include <string_view>

namespace platform {
class Button;
class Text;
} // namespace platform

namespace game {

class SaveSetAsideNotice final : public platform::Component {
public:
    /// The localisation terms of its texts; the body's "{0}" is the kept file's name.
    static constexpr std::string_view kTitleTerm = terms::kSaveSetAsideTitle;
    static constexpr std::string_view kBodyTerm = terms::kSaveSetAsideBody;
    static constexpr std::string_view kOkTerm = terms::kSaveSetAsideOk;

    platform::Text* body = nullptr;       ///< shows kBodyTerm with the file name
    platform::Button* okButton = nullptr; ///< closes the notice

    /// Fills the body with `fileName` (a name, not a path) and makes the button close the notice, which
    /// is shown from now on. Asserts that the builder set both widgets.
    void Initialize(std::string_view fileName);
    /// Hides the notice for good (the button's tap).
    void Close();
    bool IsShown() const;
};

} // namespace game
