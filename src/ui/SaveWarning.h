#pragma once
// Tells the player when progress cannot be written (disk full, read-only storage): the first frame the
// save store's writes fail it shows a message (and the log has the writer's warning with the reason);
// the game goes on with every value kept in memory, and the store writes them at the next change. When a
// write succeeds again it says so once.

#include "platform/core/Component.h"

namespace game {

class SaveWarning final : public platform::Component {
public:
    static constexpr const char* kFailingText = "Saving failed: progress is kept and saved again soon.";
    static constexpr const char* kRecoveredText = "Progress saved.";

    bool Failing() const { return _failing; }

private:
    void Update() override;
    bool _failing = false;
};

} // namespace game
