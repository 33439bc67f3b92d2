/*
 * Paints the square terrain textures pixel by pixel from seeded noise, looked up by name through
 * paint_terrain. Each painter hands a colour function to paint_pixels, and path and beach then
 * scatter stones over the result. The ground textures use noise that survives quarter turns, while
 * water and wood use noise that only wraps from edge to edge. Fixed seeds make repeated runs paint
 * the same picture.
 */
#include "textures.hpp"

#include "rng.hpp"

#include <cmath>

namespace assetgen {

namespace {

constexpr int kSize = 128;

using PixelFn = std::function<glm::vec3(glm::vec2 uv, int x, int y)>;

// Passes uv for smooth noise and whole pixel coordinates for per-pixel speckle. The clamp lets the
// colour functions multiply past 1.
Image paint_pixels(const PixelFn& fn) {
    Image img(kSize, kSize);
    for (int y = 0; y < kSize; ++y)
        for (int x = 0; x < kSize; ++x) {
            const glm::vec2 uv((static_cast<float>(x) + 0.5f) / kSize,
                               (static_cast<float>(y) + 0.5f) / kSize);
            img.at(x, y) = glm::vec4(glm::clamp(fn(uv, x, y), 0.0f, 1.0f), 1.0f);
        }
    return img;
}

// Noise that quarter turns leave unchanged, so turned neighbour tiles meet without a seam.
float turn_fbm(glm::vec2 uv, int period, int octaves, std::uint32_t seed) {
    float sum = 0.0f;
    glm::vec2 p = uv;
    for (int k = 0; k < 4; ++k) {
        sum += tile_fbm(p, period, octaves, seed);
        // A quarter turn about the centre: (0.2, 0.1) goes to (0.9, 0.2), (0.8, 0.9), (0.1, 0.8)
        // and back. Turning the input only reorders the four samples, so their sum stays the same.
        p = glm::vec2(1.0f - p.y, p.x);
    }
    // Averaging four samples flattens the contrast; stretch it back around the middle.
    return glm::clamp(0.5f + (sum * 0.25f - 0.5f) * 1.5f, 0.0f, 1.0f);
}

// Scatters n small stones of radius r (unit coords) with a seeded generator.
void scatter_stones(Image& img, int n, float r0, float r1, glm::vec3 light, glm::vec3 dark,
                    std::uint64_t seed) {
    Rng rng(seed);
    for (int k = 0; k < n; ++k) {
        // One draw per statement: argument evaluation order differs between compilers.
        // Stones stay clear of the edges: a turned neighbour would cut them in half.
        const float rx = rng.range(r0, r1);
        const float ry = rng.range(r0, r1);
        // The 0.01 margin also leaves room for the shadow, which is shifted by at most 0.005.
        const float cx = rng.range(rx + 0.01f, 1.0f - rx - 0.01f);
        const float cy = rng.range(ry + 0.01f, 1.0f - ry - 0.01f);
        const glm::vec2 c(cx, cy), r(rx, ry);
        // The fifth draw for this stone; adding or reordering draws changes the stones that
        // follow.
        const glm::vec3 col = glm::mix(dark, light, rng.unit());
        // A soft shadow first, then the stone lit from the top-left.
        draw(img, ellipse(c + glm::vec2(0.004f, 0.005f), r),
             solid(glm::vec4(0.0f, 0.0f, 0.0f, 0.25f)));
        // q is about -0.7 on both axes at the upper-left rim, giving a factor near 1.35, and the
        // lower-right rim gets about 0.65.
        draw(img, ellipse(c, r), [c, r, col](glm::vec2 p) {
            const glm::vec2 q = (p - c) / r;
            const float k2 = 1.0f + 0.25f * (-q.x - q.y);
            return glm::vec4(glm::clamp(col * k2, 0.0f, 1.0f), 1.0f);
        });
    }
}

Image grass() {
    return paint_pixels([](glm::vec2 uv, int x, int y) {
        const float n = turn_fbm(uv, 4, 4, 1);
        const float patches = turn_fbm(uv, 3, 1, 2);
        glm::vec3 c = glm::mix(glm::vec3(0.25f, 0.45f, 0.16f), glm::vec3(0.38f, 0.6f, 0.22f), n);
        // Broad patches shift the colour by at most a quarter towards a yellower green.
        c = glm::mix(c, glm::vec3(0.45f, 0.58f, 0.22f), 0.25f * patches);
        // Picks about 7% of the pixels to brighten and 6% to darken, independently of the smooth
        // noise.
        const float h = hash01(x, y, 3);
        if (h > 0.93f)
            c *= 1.25f; // bright blade tips
        else if (h < 0.06f)
            c *= 0.75f;
        return c;
    });
}

Image path() {
    Image img = paint_pixels([](glm::vec2 uv, int x, int y) {
        const float n = turn_fbm(uv, 4, 4, 21);
        glm::vec3 c = glm::mix(glm::vec3(0.5f, 0.38f, 0.25f), glm::vec3(0.66f, 0.53f, 0.37f), n);
        const float h = hash01(x, y, 22);
        if (h > 0.9f)
            c *= 1.12f;
        else if (h < 0.08f)
            c *= 0.85f;
        return c;
    });
    // Runs after the base is painted, since the stones blend over existing pixels.
    scatter_stones(img, 14, 0.018f, 0.04f, {0.72f, 0.68f, 0.6f}, {0.48f, 0.44f, 0.4f}, 23);
    return img;
}

Image desert() {
    return paint_pixels([](glm::vec2 uv, int x, int y) {
        const float n = turn_fbm(uv, 3, 4, 31);
        const float fine = turn_fbm(uv, 16, 1, 32);
        glm::vec3 c = glm::mix(glm::vec3(0.82f, 0.66f, 0.42f), glm::vec3(0.92f, 0.78f, 0.52f), n);
        // The fine noise keeps the factor between 0.95 and 1.03, a faint grain over the broad
        // colour change.
        c *= 0.95f + 0.08f * fine;
        const float h = hash01(x, y, 33);
        if (h > 0.95f) c *= 0.88f;
        return c;
    });
}

Image beach() {
    Image img = paint_pixels([](glm::vec2 uv, int x, int y) {
        const float n = turn_fbm(uv, 4, 3, 41);
        glm::vec3 c = glm::mix(glm::vec3(0.86f, 0.8f, 0.62f), glm::vec3(0.95f, 0.9f, 0.74f), n);
        const float h = hash01(x, y, 42);
        if (h > 0.94f)
            c *= 1.06f;
        else if (h < 0.05f)
            c *= 0.86f;
        return c;
    });
    // Smaller, fewer and paler stones than on the path.
    scatter_stones(img, 6, 0.008f, 0.016f, {0.98f, 0.94f, 0.9f}, {0.8f, 0.72f, 0.66f}, 43);
    return img;
}

Image water() {
    return paint_pixels([](glm::vec2 uv, int, int) {
        const float n = tile_fbm(uv, 3, 3, 51);
        // Caustic lines: bright where a warped noise field crosses its middle value.
        const glm::vec2 warp(tile_noise(uv, 4, 52), tile_noise(uv, 4, 53));
        // The warp comes from tiling noise, so the shifted lookup still matches at opposite edges.
        const float f = tile_fbm(uv + 0.08f * warp, 5, 2, 54);
        // The line fades to nothing once f is 1/14, about 0.07, away from 0.5; squaring it below
        // narrows the bright core.
        const float line = 1.0f - std::min(1.0f, std::abs(f - 0.5f) * 14.0f);
        glm::vec3 c = glm::mix(glm::vec3(0.16f, 0.42f, 0.62f), glm::vec3(0.24f, 0.55f, 0.72f), n);
        c = glm::mix(c, glm::vec3(0.6f, 0.85f, 0.95f), 0.6f * line * line);
        return c;
    });
}

Image wood() {
    constexpr int planks = 6;
    return paint_pixels([](glm::vec2 uv, int, int) {
        const float row = uv.y * planks;
        // Pixel centres keep uv.y below 1, so the index runs from 0 to 5.
        const int plank = static_cast<int>(row);
        const float v = row - static_cast<float>(plank); // 0..1 across the plank
        // Each plank has its own tint and a butt joint at a staggered place.
        const float tint = hash01(plank, 0, 61);
        const float joint = hash01(plank, 1, 62);
        // Multiplying y by 4 squeezes the noise across the planks, leaving long grain along x; a
        // whole factor keeps it tiling. The plank index in the seed breaks the grain at each gap.
        const float grain = tile_fbm(glm::vec2(uv.x, uv.y * 4.0f), 2, 3, 63 + plank);
        const float streak = 0.5f + 0.5f * std::sin((v * 3.0f + grain * 6.0f) * 3.14159f);
        glm::vec3 c = glm::mix(glm::vec3(0.46f, 0.3f, 0.17f), glm::vec3(0.62f, 0.44f, 0.26f), tint);
        c *= 0.85f + 0.2f * streak;
        const float du = std::abs(uv.x - joint);
        const float edge = std::min(v, 1.0f - v);
        // The second distance wraps around the tile: a joint at 0.998 and a pixel at 0.002 are
        // 0.004 apart, so the gap continues on the opposite side.
        if (edge < 0.06f || std::min(du, 1.0f - du) < 0.006f)
            c *= 0.45f; // gaps
        else if (edge < 0.11f)
            c *= 0.8f;
        // Nails near each end of the plank.
        for (float nu : {joint + 0.03f, joint - 0.03f}) {
            // Wraps the nail into 0..1: a joint at 0.01 puts one nail at -0.02, which becomes
            // 0.98.
            const float u = nu - std::floor(nu);
            // Dividing by planks turns the plank-relative height back into unit coordinates, which
            // keeps the nail round.
            const float d = glm::length(glm::vec2((uv.x - u) * 1.0f, (v - 0.5f) / planks));
            if (d < 0.012f) c = glm::vec3(0.3f, 0.3f, 0.32f);
        }
        return c;
    });
}

} // namespace

// These names must match the branches of paint_terrain, so a new texture needs an entry in both.
std::vector<std::string> terrain_texture_names() {
    return {"water", "beach", "grass", "path", "desert", "wood"};
}

Image paint_terrain(const std::string& name) {
    if (name == "grass") return grass();
    if (name == "path") return path();
    if (name == "desert") return desert();
    if (name == "beach") return beach();
    if (name == "water") return water();
    if (name == "wood") return wood();
    // An unknown name gives an empty image of size 0 by 0 rather than an error.
    return {};
}

} // namespace assetgen
