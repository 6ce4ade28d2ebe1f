#pragma once
// The persisted install identifier, kept in the stored settings under "uuid".

#include <string>

namespace game {

/// Install identifier: made once, then read back from the stored settings on every call.
class UUID {
public:
    /// The identifier as 36 lower-case hyphenated characters; made and stored on first use on an install.
    static std::string Get();

private:
    static std::string _uuid; ///< the last value read or made
};

} // namespace game
