#pragma once
// Gives each ordinary enemy model one of its head variants, every head once before any repeats.

#include "platform/core/Component.h"

#include <vector>

namespace platform {
class GameObject;
}

namespace game {

/// Shows one random head (and the hair, unless that head has none) when the model is created.
class RandomHeads final : public platform::Component {
public:
    std::vector<platform::GameObject*> heads;            ///< the head variants (at least one)
    platform::GameObject* hair = nullptr;                ///< shown only with heads that have hair (optional)
    std::vector<platform::GameObject*> headsWithoutHair; ///< the heads that hide the hair

    /// Hides every head.
    void DiactiveAllHeads();
    /// Takes a head index from the shared list (never its last entry unless it is the only one) and shows it.
    void TakeRandomHead();
    /// Shows the hair unless the chosen head is one without hair.
    void CheckHair();

    int CurrentNumber() const { return _currentNumber; }
    platform::GameObject* CurrentHead() const { return _currentHead; }
    /// Empties the shared list of head indices not yet handed out (a fresh cycle; tests, scene reloads).
    static void ResetSharedList();

protected:
    void Awake() override;

private:
    static std::vector<int> _notUsedNumbers;
    int _currentNumber = -1;
    platform::GameObject* _currentHead = nullptr;
};

} // namespace game
