/*
 * Checks the two stages of loading a sprite atlas against real files in a temporary folder.
 * LoadSpriteIndex reads the JSON into sprites and a texture size and gives back the image's path,
 * leaving the pixels empty. LoadSpritePixels then fills the texture from the PNG, but only if the
 * image has the size already set in the texture. Both return false on failure and put a message in
 * the error string, which the tests search for the file, field or size at fault.
 */
#include "platform/ui/Sprite.h"

#include <gtest/gtest.h>
#include <stb_image_write.h>

#include <filesystem>
#include <fstream>

using namespace platform;

namespace {

namespace fs = std::filesystem;

// Creates its folder on construction and deletes it with its contents on destruction. Make it
// inside a test body only: current_test_info() is null when no test is running.
struct IndexFolder {
    // One folder per test: ctest runs the tests side by side.
    fs::path dir =
        fs::temp_directory_path() /
        (std::string("fp_sprite_index_") + ::testing::UnitTest::GetInstance()->current_test_info()->name());
    IndexFolder() { fs::create_directories(dir); }
    ~IndexFolder() { fs::remove_all(dir); }
    std::string Write(const std::string& text) const
    {
        // Each call overwrites the same file. The temporary stream closes at the end of its
        // statement, so the text is on disk before the path is returned.
        const fs::path p = dir / "sprites.json";
        std::ofstream(p) << text;
        return p.string();
    }
};

TEST(SpriteIndex, ReadsRectanglesBordersAndScaleAndPointsAtTheImageBesideIt)
{
    IndexFolder folder;
    const std::string path = folder.Write(R"({"image": "a.png", "width": 64, "height": 32, "sprites": [
        {"name": "white", "x": 2, "y": 2, "width": 4, "height": 4},
        {"name": "panel", "x": 8, "y": 0, "width": 24, "height": 24, "border": [8, 6, 8, 6], "pixelsPerUnit": 2}]})");
    SpriteAtlas atlas;
    std::string image, error;
    ASSERT_TRUE(LoadSpriteIndex(path, atlas, image, error)) << error;
    EXPECT_EQ(image, (folder.dir / "a.png").string());
    EXPECT_EQ(atlas.texture.width, 64);
    EXPECT_TRUE(atlas.texture.rgba.empty()) << "pixels wait for the first draw";
    const Sprite* panel = atlas.Find("panel");
    ASSERT_NE(panel, nullptr);
    EXPECT_EQ(panel->border, Vector4(8, 6, 8, 6));
    EXPECT_EQ(panel->pixelsPerUnit, 2.0f);
    // Sprites point into the atlas's own texture member, so they depend on the atlas staying alive
    // and in place.
    EXPECT_EQ(panel->texture, &atlas.texture);
}

TEST(SpriteIndex, ABadIndexNamesTheFileAndTheField)
{
    struct Case {
        const char* name;
        const char* json;
        const char* expected; ///< part of the message after the file's name
    };
    // Field paths count sprites from 0, so the repeated name is reported at /sprites/1. The
    // rectangle past the edge ends at 4 + 6 = 10 in an image 8 wide.
    const Case cases[] = {
        {"not JSON", "{", ""},
        {"no sprites", R"({"image": "a.png", "width": 8, "height": 8})", "sprites"},
        {"a rectangle past the image's edge",
         R"({"image": "a.png", "width": 8, "height": 8, "sprites": [{"name": "a", "x": 4, "y": 0, "width": 6, "height": 2}]})",
         "/sprites/0/width"},
        {"a name twice",
         R"({"image": "a.png", "width": 8, "height": 8, "sprites": [{"name": "a", "x": 0, "y": 0, "width": 2, "height": 2},
            {"name": "a", "x": 2, "y": 0, "width": 2, "height": 2}]})",
         "/sprites/1/name"},
        {"a short border",
         R"({"image": "a.png", "width": 8, "height": 8, "sprites": [{"name": "a", "x": 0, "y": 0, "width": 2, "height": 2, "border": [1]}]})",
         "/sprites/0/border"},
    };
    IndexFolder folder;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string path = folder.Write(c.json);
        SpriteAtlas atlas;
        std::string image, error;
        EXPECT_FALSE(LoadSpriteIndex(path, atlas, image, error));
        // Searching backwards from position 0 can match only there, so this checks that the
        // message starts with the path.
        EXPECT_EQ(error.rfind(path, 0), 0u) << error;
        EXPECT_NE(error.find(c.expected), std::string::npos) << error;
        EXPECT_EQ(atlas.Count(), 0) << "nothing half-loaded";
    }
}

TEST(SpriteIndex, AnImageOfAnotherSizeThanItsIndexIsRefused)
{
    IndexFolder folder;
    const std::string png = (folder.dir / "a.png").string();
    const unsigned char pixels[4 * 4 * 4] = {};
    // The last argument is the row stride in bytes: 4 pixels of 4 channels make 16.
    ASSERT_TRUE(stbi_write_png(png.c_str(), 4, 4, 4, pixels, 16));
    CpuTexture texture;
    texture.width = 8;
    texture.height = 4;
    std::string error;
    EXPECT_FALSE(LoadSpritePixels(png, texture, error));
    EXPECT_NE(error.find("8 x 4"), std::string::npos) << error;
    EXPECT_FALSE(LoadSpritePixels((folder.dir / "missing.png").string(), texture, error));
    // With the width corrected to the file's 4, the same texture object loads after two refusals.
    texture.width = 4;
    ASSERT_TRUE(LoadSpritePixels(png, texture, error)) << error;
    EXPECT_EQ(texture.rgba.size(), 4u * 4u * 4u);
}

} // namespace
