#include "ads/UUID.h"

#include "platform/save/Settings.h"

#include <cstdint>
#include <random>

namespace game {

std::string UUID::_uuid;

namespace {

// A version-4 identifier. It is drawn from the system's entropy rather than the engine's seeded generator:
// seeded runs would otherwise give every install the same identifier, and drawing here would shift the
// game's own random sequence on a fresh install.
std::string MakeUuid()
{
    static const char* kHex = "0123456789abcdef";
    std::random_device device;
    uint8_t bytes[16];
    for (uint8_t& b : bytes)
        b = static_cast<uint8_t>(device() & 0xFFu);
    bytes[6] = static_cast<uint8_t>((bytes[6] & 0x0F) | 0x40); // version 4
    bytes[8] = static_cast<uint8_t>((bytes[8] & 0x3F) | 0x80); // RFC 4122 variant
    std::string text;
    text.reserve(36);
    for (int i = 0; i < 16; ++i) {
        if (i == 4 || i == 6 || i == 8 || i == 10)
            text.push_back('-');
        text.push_back(kHex[bytes[i] >> 4]);
        text.push_back(kHex[bytes[i] & 0x0F]);
    }
    return text;
}

} // namespace

std::string UUID::Get()
{
    _uuid = platform::StoredSettings::GetString("uuid", "");
    if (_uuid.empty()) {
        _uuid = MakeUuid();
        platform::StoredSettings::SetString("uuid", _uuid);
    }
    return _uuid;
}

} // namespace game
