// The terrain textures and icons as files: sizes, seams, silhouettes, and a contact sheet.
#include "asset_files.hpp"
#include "icons.hpp"
#include "textures.hpp"

#include <gtest/gtest.h>

#include <cmath>

namespace assetgen::test {
namespace {

float luma(glm::vec4 c) {
    return 0.3f * c.r + 0.59f * c.g + 0.11f * c.b;
}

// Mean brightness step between column x and column x + 1 (wrapping).
float column_step(const Image& img, int x) {
    float sum = 0.0f;
    for (int y = 0; y < img.height; ++y)
        sum += std::abs(luma(img.at(x, y)) - luma(img.at((x + 1) % img.width, y)));
    return sum / static_cast<float>(img.height);
}

float row_step(const Image& img, int y) {
    float sum = 0.0f;
    for (int x = 0; x < img.width; ++x)
        sum += std::abs(luma(img.at(x, y)) - luma(img.at(x, (y + 1) % img.height)));
    return sum / static_cast<float>(img.width);
}

TEST(TerrainTextures, AreOpaqueSquareAndSeamless) {
    for (const std::string& name : terrain_texture_names()) {
        SCOPED_TRACE(name);
        const auto img = load_png(asset_path("textures/" + name + ".png"));
        ASSERT_TRUE(img.has_value());
        EXPECT_EQ(img->width, 128);
        EXPECT_EQ(img->height, 128);
        for (const glm::vec4& p : img->pixels)
            ASSERT_EQ(p.a, 1.0f);
        // The seam between the last and first column/row must look like any interior step.
        float interior_x = 0.0f, interior_y = 0.0f;
        for (int k = 0; k + 1 < 128; ++k) {
            interior_x += column_step(*img, k) / 127.0f;
            interior_y += row_step(*img, k) / 127.0f;
        }
        EXPECT_LT(column_step(*img, 127), 2.5f * interior_x + 0.01f);
        EXPECT_LT(row_step(*img, 127), 2.5f * interior_y + 0.01f);
    }
}

TEST(TerrainTextures, KindsAreTellApart) {
    // Mean colours of the six textures differ clearly pairwise, so tiles read as their kind.
    std::vector<glm::vec3> means;
    for (const std::string& name : terrain_texture_names()) {
        const auto img = load_png(asset_path("textures/" + name + ".png"));
        ASSERT_TRUE(img.has_value());
        glm::vec3 m(0.0f);
        for (const glm::vec4& p : img->pixels)
            m += glm::vec3(p);
        means.push_back(m / static_cast<float>(img->pixels.size()));
    }
    for (std::size_t i = 0; i < means.size(); ++i)
        for (std::size_t j = i + 1; j < means.size(); ++j)
            EXPECT_GT(glm::length(means[i] - means[j]), 0.05f) << i << " vs " << j;
}

// Every icon file under the asset root: the GUI ones, then the items'.
std::vector<std::string> icon_paths() {
    std::vector<std::string> paths;
    for (const std::string& g : gui_icon_names())
        paths.push_back("textures/gui/" + g + ".png");
    for (const std::string& i : item_icon_names())
        paths.push_back("textures/items/" + i + ".png");
    return paths;
}

TEST(Icons, HaveTransparentBackgroundAndBoldSilhouette) {
    const std::vector<std::string> paths = icon_paths();
    ASSERT_EQ(paths.size(), 11u);
    for (const std::string& rel : paths) {
        SCOPED_TRACE(rel);
        const auto img = load_png(asset_path(rel));
        ASSERT_TRUE(img.has_value());
        EXPECT_EQ(img->width, 64);
        EXPECT_EQ(img->height, 64);
        for (auto [x, y] : {std::pair{0, 0}, {63, 0}, {0, 63}, {63, 63}})
            EXPECT_EQ(img->at(x, y).a, 0.0f);
        int solid = 0;
        float bright = 0.0f;
        for (const glm::vec4& p : img->pixels)
            if (p.a > 0.5f) {
                ++solid;
                bright = std::max(bright, luma(p));
            }
        // Fills a good part of the square and has light parts that stand out on a dark slot.
        EXPECT_GT(solid, 64 * 64 / 5);
        EXPECT_GT(bright, 0.5f);
    }
}

// The image turned by a quarter turn.
Image quarter_turn(const Image& img) {
    Image out(img.height, img.width);
    for (int y = 0; y < img.height; ++y)
        for (int x = 0; x < img.width; ++x)
            out.at(img.height - 1 - y, x) = img.at(x, y);
    return out;
}

TEST(ContactSheet, TexturesAndIcons) {
    // Terrain tiled 2 x 2 (seams show), icons at full size and at the HUD's 26 px, on slot colour.
    const glm::vec4 slot(0.08f, 0.08f, 0.1f, 1.0f), button(0.25f, 0.28f, 0.30f, 1.0f);
    Image sheet(6 * 264 + 8, 424 + 256 + 8, glm::vec4(0.15f, 0.15f, 0.18f, 1.0f));
    int x = 8;
    for (const std::string& name : terrain_texture_names()) {
        const auto img = load_png(asset_path("textures/" + name + ".png"));
        ASSERT_TRUE(img.has_value());
        for (int j = 0; j < 2; ++j)
            for (int i = 0; i < 2; ++i)
                paste(sheet, *img, x + i * 128, 8 + j * 128);
        x += 264;
    }
    const std::vector<std::string> paths = icon_paths();
    // Terrain as the island lays it: each tile turned by (x XOR 3z) AND 3 quarter turns.
    x = 8;
    for (const std::string name : {"grass", "path", "desert", "beach"}) {
        const auto img = load_png(asset_path("textures/" + name + ".png"));
        ASSERT_TRUE(img.has_value());
        for (int tz = 0; tz < 4; ++tz)
            for (int tx = 0; tx < 4; ++tx) {
                const int turns = (tx ^ (3 * tz)) & 3;
                Image tile = *img;
                for (int k = 0; k < turns; ++k)
                    tile = quarter_turn(tile);
                paste(sheet, downsample(tile, 2), x + tx * 64, 424 + tz * 64);
            }
        x += 264;
    }
    x = 8;
    for (const std::string& rel : paths) {
        const auto img = load_png(asset_path(rel));
        ASSERT_TRUE(img.has_value());
        const bool gui = rel.find("/gui/") != std::string::npos;
        Image cell(72, 72, gui ? button : slot);
        paste(cell, *img, 4, 4);
        paste(sheet, cell, x, 280);
        // Small versions: 32 px (2x box filter) and 26 px-ish (about the HUD size), magnified.
        Image small(40, 40, gui ? button : slot);
        paste(small, downsample(*img, 2), 4, 4);
        paste(sheet, small, x + 76, 280);
        Image tiny(20, 20, gui ? button : slot);
        paste(tiny, downsample(*img, 4), 2, 2);
        paste(sheet, tiny, x, 360, 2);
        x += 130;
    }
    ASSERT_TRUE(save_png(sheet, artifact_path("textures_contact_sheet.png")));
}

} // namespace
} // namespace assetgen::test
