#pragma once
// The content folder: every model, effect, prop and level part of the game, built in code from the
// platform's primitives, and the game scene assembled from the game folders' components. Nothing here
// decides a game rule; the numbers designers tune come from assets/data.
//
// Palette.h: the colours of the look, one name per use.

#include "platform/math/Math.h"

#include <cstdint>

namespace game::palette {

/// An sRGB colour from 0xRRGGBB with alpha in [0, 1].
constexpr platform::Vector4 Hex(uint32_t rgb, float alpha = 1.0f)
{
    return {static_cast<float>((rgb >> 16) & 0xFF) / 255.0f, static_cast<float>((rgb >> 8) & 0xFF) / 255.0f,
            static_cast<float>(rgb & 0xFF) / 255.0f, alpha};
}

inline constexpr platform::Vector4 kSky = Hex(0xBFE3FF);
inline constexpr platform::Vector4 kHorizon = Hex(0xEAF6FF);
inline constexpr platform::Vector4 kRoad = Hex(0xD9D2C5);
inline constexpr platform::Vector4 kRoadMark = Hex(0xF4EFE6);
inline constexpr platform::Vector4 kWall = Hex(0x7A8CA3);
inline constexpr platform::Vector4 kWallCap = Hex(0x93A3B8);
inline constexpr platform::Vector4 kDoorTrim = Hex(0xF2B544);
inline constexpr platform::Vector4 kSuit = Hex(0x2E6BE6);
inline constexpr platform::Vector4 kSuitDark = Hex(0x1F4FB3);
inline constexpr platform::Vector4 kSkin = Hex(0xF1C7A1);
inline constexpr platform::Vector4 kGun = Hex(0x2B2B33);
inline constexpr platform::Vector4 kGunLight = Hex(0x4A4A55);
inline constexpr platform::Vector4 kShoe = Hex(0x23262E);
inline constexpr platform::Vector4 kHairBrown = Hex(0x5A3A22);
inline constexpr platform::Vector4 kHairBlack = Hex(0x26211E);
inline constexpr platform::Vector4 kPorcelain = Hex(0xF7F7F2);
inline constexpr platform::Vector4 kPorcelainShade = Hex(0xC9D3DD);
inline constexpr platform::Vector4 kWater = Hex(0x8FD3FF);
inline constexpr platform::Vector4 kChrome = Hex(0xB8C2CC);
inline constexpr platform::Vector4 kGold = Hex(0xE2B13C);
inline constexpr platform::Vector4 kBossLegs = Hex(0x3A3A46);
inline constexpr platform::Vector4 kEye = Hex(0x1B1B22);
inline constexpr platform::Vector4 kMouth = Hex(0x8A2F2F);
inline constexpr platform::Vector4 kFlash = Hex(0xFFF1A8);
inline constexpr platform::Vector4 kSpark = Hex(0xFFC83D);
inline constexpr platform::Vector4 kSplashBlue = Hex(0x3D8BFF);
inline constexpr platform::Vector4 kCover = Hex(0x8B6F4E);
inline constexpr platform::Vector4 kCoverBand = Hex(0xF2B544);

/// Head skin tones of the ordinary enemies, light to dark.
inline constexpr platform::Vector4 kHeadTones[4] = {Hex(0xF6D5B8), Hex(0xE0AC7E), Hex(0xB07A4F),
                                                    Hex(0x6B4430)};
/// Building pastels and their window bands.
inline constexpr platform::Vector4 kBuildings[5] = {Hex(0xF4C7C3), Hex(0xC9E4C5), Hex(0xFBE3B0),
                                                    Hex(0xC7D7F2), Hex(0xE3CDEB)};
inline constexpr platform::Vector4 kWindowBand = Hex(0x5C6B80);

/// The park: a sandy path with paler flagstones, hedges, lawns, trees, stone and painted iron.
inline constexpr platform::Vector4 kPath = Hex(0xE3D3B0);
inline constexpr platform::Vector4 kPathEdge = Hex(0xC4AE86);
inline constexpr platform::Vector4 kFlagstone = Hex(0xEFE6D2);
inline constexpr platform::Vector4 kHedge = Hex(0x5FA65A);
inline constexpr platform::Vector4 kHedgeTop = Hex(0x79BD69);
inline constexpr platform::Vector4 kLawn = Hex(0xA6D883);
inline constexpr platform::Vector4 kTrunk = Hex(0x8A5A3B);
inline constexpr platform::Vector4 kStone = Hex(0xC9C2B5);
inline constexpr platform::Vector4 kStoneDark = Hex(0xA89F90);
inline constexpr platform::Vector4 kIron = Hex(0x3E6A55);
inline constexpr platform::Vector4 kBenchWood = Hex(0xC98F55);
inline constexpr platform::Vector4 kRoofTile = Hex(0xE07A5F);
inline constexpr platform::Vector4 kPond = Hex(0x7CC7F0);
/// Tree crowns, three greens.
inline constexpr platform::Vector4 kLeaves[3] = {Hex(0x6CC26A), Hex(0x8BD46E), Hex(0x4FA860)};

} // namespace game::palette
