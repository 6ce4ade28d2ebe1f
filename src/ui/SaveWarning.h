#pragma once
// Tells the player when progress cannot be written (disk full, read-only storage): the first frame the
// save store's writes fail it shows a message (and the log has the writer's warning with the reason);
// the game goes on with every value kept in memory, and the store writes them at the next change. When a
// write succeeds again it says so once.

#include "platform/core/Component.h"
#include "ui/UiTerms.h"

#include <string_view>

namespace game {

class SaveWarning final : public platform::Component {
public:
    /// The localisation terms of the two messages.
    static constexpr std::string_view kFailingTerm = terms::kSaveFailing;
    static constexpr std::string_view kRecoveredTerm = terms::kSaveRecovered;

    bool Failing() const { return _failing; }

private:
    void Update() override;
    bool _failing = false;
};

} // namespace game
