#pragma once
// What the economy asks of the game that runs it: the wallet and a rewarded ad with the level's context (the
// chests draw from the catalogue of IItemHost). The game controller (flow/) implements it and installs
// itself.

#include "platform/core/InplaceFunction.h"

#include <string>

namespace game {

class CurrencyManager;

/// The economy's host, as the economy sees it.
class IEconomyHost {
public:
    /// Called with the ad's placement once a rewarded ad has finished or fallen through.
    using RewardCallback = platform::InplaceFunction<void(const std::string&), 48>;

    /// The host of the running scene, or null when none is installed (a test with a bare economy).
    static IEconomyHost* Current() { return _current; }
    /// Makes `host` the current one (null uninstalls); the game controller calls it at creation.
    static void Install(IEconomyHost* host) { _current = host; }

    /// Money and diamonds, or null while the scene has no wallet.
    virtual CurrencyManager* Wallet() const = 0;
    /// A rewarded ad for `placement`: `onFinish` runs once it paid, `onFall` when it did not or no ad is
    /// ready. Either may be empty; at most one of them runs.
    virtual void TryShowReward(const std::string& placement, RewardCallback onFinish,
                               RewardCallback onFall) = 0;

protected:
    ~IEconomyHost() = default;

private:
    static inline IEconomyHost* _current = nullptr;
};

} // namespace game
