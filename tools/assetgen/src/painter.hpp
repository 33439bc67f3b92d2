// assetgen painter: a tiny procedural 2D canvas for textures and icons.
//
// What it does: an RGBA float image (straight alpha, sRGB values), shapes as signed distance
// functions in unit coordinates ((0,0) top-left, (1,1) bottom-right) drawn with anti-aliased
// edges and an optional outline, paints (solid, gradients, lit), tileable value noise, and PNG
// output through stb_image_write.
// What it does not: no text, no image loading, no filtering beyond box downsampling.
// How to use: Image img(64, 64); draw(img, circle({.5f,.5f}, .3f), solid(...)); save_png(img, p).
#pragma once

#include <glm/glm.hpp>

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

namespace assetgen {

struct Image {
    int width = 0;
    int height = 0;
    std::vector<glm::vec4> pixels; // row-major from the top row

    Image() = default;
    Image(int w, int h, glm::vec4 fill = glm::vec4(0.0f));
    glm::vec4& at(int x, int y) { return pixels[static_cast<std::size_t>(y * width + x)]; }
    const glm::vec4& at(int x, int y) const {
        return pixels[static_cast<std::size_t>(y * width + x)];
    }
};

// Signed distance in unit coordinates: negative inside.
using Sdf = std::function<float(glm::vec2)>;
// Colour (straight alpha) at a unit-coordinate point.
using Paint = std::function<glm::vec4(glm::vec2)>;

// ---- shapes ----
Sdf circle(glm::vec2 c, float r);
Sdf ellipse(glm::vec2 c, glm::vec2 r);
Sdf rounded_box(glm::vec2 c, glm::vec2 half, float radius, float angle = 0.0f);
Sdf capsule(glm::vec2 a, glm::vec2 b, float r);
Sdf polygon(std::vector<glm::vec2> points);
Sdf unite(Sdf a, Sdf b);
Sdf subtract(Sdf a, Sdf b);
Sdf intersect(Sdf a, Sdf b);
// The shape grown (positive) or shrunk (negative) by d.
Sdf grow(Sdf s, float d);

// ---- paints ----
Paint solid(glm::vec4 c);
// Linear blend from c0 at point p0 to c1 at point p1.
Paint gradient(glm::vec4 c0, glm::vec2 p0, glm::vec4 c1, glm::vec2 p1);
// A base colour lit from the top-left across the box [lo, hi]: lighter up-left, darker down-right.
Paint lit(glm::vec3 base, glm::vec2 lo, glm::vec2 hi, float contrast = 0.35f);

// ---- drawing ----
// Composites src over dst (straight alpha).
void blend_over(glm::vec4& dst, glm::vec4 src);
// Draws a shape with anti-aliased edges.
void draw(Image& img, const Sdf& shape, const Paint& paint);
// Draws a dark outline of the given width (unit coordinates) then the shape.
void draw_outlined(Image& img, const Sdf& shape, const Paint& paint, glm::vec4 outline,
                   float width);

// ---- noise ----
// Value noise in [0, 1] that repeats every `period` lattice cells over the unit square.
float tile_noise(glm::vec2 p, int period, std::uint32_t seed);
// Sum of octaves of tile_noise, each doubling the period; result in [0, 1].
float tile_fbm(glm::vec2 p, int period, int octaves, std::uint32_t seed);

// ---- output ----
// Box-downsamples by an integer factor (supersampled drawing).
Image downsample(const Image& img, int factor);
// 8-bit RGBA bytes of the image, rounded and clamped.
std::vector<std::uint8_t> to_rgba8(const Image& img);
// Writes the image as an RGBA PNG; false when the file cannot be written.
bool save_png(const Image& img, const std::string& path);

} // namespace assetgen
