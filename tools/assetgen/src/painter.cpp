/*
 * Draws shapes into a float RGBA image and turns the result into PNG bytes. The shape and paint
 * functions touch no pixels: they return closures holding copies of their arguments, and draw
 * evaluates both at pixel centres, turns distance into edge coverage and composites through
 * blend_over. Later draws land over earlier ones, so call order is layer order. The noise
 * functions keep no state and give the same value for the same arguments.
 */
#include "painter.hpp"

#include "rng.hpp"

#include <stb_image_write.h>

#include <algorithm>
#include <cmath>

namespace assetgen {

Image::Image(int w, int h, glm::vec4 fill)
    : width(w), height(h), pixels(static_cast<std::size_t>(w * h), fill) {}

Sdf circle(glm::vec2 c, float r) {
    return [c, r](glm::vec2 p) { return glm::length(p - c) - r; };
}

Sdf ellipse(glm::vec2 c, glm::vec2 r) {
    // Scaled-circle approximation; exact enough for edges a pixel wide.
    return [c, r](glm::vec2 p) {
        // In this scaled space the edge is where k is 1; dividing by the gradient length turns k -
        // 1 back into a distance. With r = (0.2, 0.1) and p 0.3 right of the centre, k is 1.5, the
        // gradient 5 and the result 0.1.
        const glm::vec2 q = (p - c) / r;
        const float k = glm::length(q);
        // At the centre the gradient would divide by zero, so the depth is taken as the smaller
        // radius.
        if (k < 1e-6f) return -std::min(r.x, r.y);
        const glm::vec2 grad = q / (r * k);
        return (k - 1.0f) / glm::length(grad);
    };
}

Sdf rounded_box(glm::vec2 c, glm::vec2 half, float radius, float angle) {
    const float ca = std::cos(angle), sa = std::sin(angle);
    return [=](glm::vec2 p) {
        glm::vec2 d = p - c;
        // Turns the point by -angle into the box's own frame, where the sides are axis-aligned.
        d = glm::vec2(ca * d.x + sa * d.y, -sa * d.x + ca * d.y);
        // half includes the rounding: the core box is shrunk by radius, and the final subtraction
        // grows it back with round corners.
        const glm::vec2 q = glm::abs(d) - half + radius;
        return glm::length(glm::max(q, 0.0f)) + std::min(std::max(q.x, q.y), 0.0f) - radius;
    };
}

Sdf capsule(glm::vec2 a, glm::vec2 b, float r) {
    return [=](glm::vec2 p) {
        const glm::vec2 pa = p - a, ba = b - a;
        // h is the position of the nearest point along the segment, clamped to its ends; a and b
        // must differ, since their squared distance is the divisor.
        const float h = std::clamp(glm::dot(pa, ba) / glm::dot(ba, ba), 0.0f, 1.0f);
        return glm::length(pa - ba * h) - r;
    };
}

Sdf polygon(std::vector<glm::vec2> v) {
    return [v](glm::vec2 p) {
        float d = glm::dot(p - v[0], p - v[0]);
        float s = 1.0f;
        // j trails i and starts at the last vertex, so the closing edge is included. The list must
        // not be empty.
        for (std::size_t i = 0, j = v.size() - 1; i < v.size(); j = i, ++i) {
            const glm::vec2 e = v[j] - v[i], w = p - v[i];
            const glm::vec2 b = w - e * std::clamp(glm::dot(w, e) / glm::dot(e, e), 0.0f, 1.0f);
            d = std::min(d, glm::dot(b, b));
            const bool c1 = p.y >= v[i].y, c2 = p.y<v[j].y, c3 = e.x * w.y> e.y * w.x;
            // Flips the sign for each edge crossed by a ray from p towards +x, so an odd count
            // means inside. The half-open y test counts a vertex shared by two edges once.
            if ((c1 && c2 && c3) || (!c1 && !c2 && !c3)) s = -s;
        }
        return s * std::sqrt(d);
    };
}

Sdf unite(Sdf a, Sdf b) {
    return [a, b](glm::vec2 p) { return std::min(a(p), b(p)); };
}
Sdf subtract(Sdf a, Sdf b) {
    // Negating b swaps its inside and outside, so the maximum is negative only inside a and
    // outside b.
    return [a, b](glm::vec2 p) { return std::max(a(p), -b(p)); };
}
Sdf intersect(Sdf a, Sdf b) {
    return [a, b](glm::vec2 p) { return std::max(a(p), b(p)); };
}
Sdf grow(Sdf s, float d) {
    return [s, d](glm::vec2 p) { return s(p) - d; };
}

Paint solid(glm::vec4 c) {
    return [c](glm::vec2) { return c; };
}

Paint gradient(glm::vec4 c0, glm::vec2 p0, glm::vec4 c1, glm::vec2 p1) {
    return [=](glm::vec2 p) {
        const glm::vec2 d = p1 - p0;
        // p0 and p1 must differ; beyond them the end colours continue unchanged.
        const float t = std::clamp(glm::dot(p - p0, d) / glm::dot(d, d), 0.0f, 1.0f);
        return glm::mix(c0, c1, t);
    };
}

Paint lit(glm::vec3 base, glm::vec2 lo, glm::vec2 hi, float contrast) {
    return [=](glm::vec2 p) {
        const glm::vec2 q = (p - lo) / (hi - lo); // 0..1 over the box
        const float t = std::clamp((q.x + q.y) * 0.5f, 0.0f, 1.0f);
        // With contrast 0.35 the factor runs from 1.21 at lo to 0.72 at hi.
        const float k = 1.0f + contrast * (0.6f - 1.4f * t);
        return glm::vec4(glm::clamp(base * k, 0.0f, 1.0f), 1.0f);
    };
}

void blend_over(glm::vec4& dst, glm::vec4 src) {
    // Dividing by the combined alpha keeps the stored colour straight. Half-opaque over
    // half-opaque gives alpha 0.75, with src weighing two thirds of the colour.
    const float a = src.a + dst.a * (1.0f - src.a);
    if (a <= 0.0f) {
        dst = glm::vec4(0.0f);
        return;
    }
    const glm::vec3 rgb = (glm::vec3(src) * src.a + glm::vec3(dst) * dst.a * (1.0f - src.a)) / a;
    dst = glm::vec4(rgb, a);
}

void draw(Image& img, const Sdf& shape, const Paint& paint) {
    const float px = 1.0f / static_cast<float>(img.width);
    for (int y = 0; y < img.height; ++y)
        for (int x = 0; x < img.width; ++x) {
            const glm::vec2 p((static_cast<float>(x) + 0.5f) / static_cast<float>(img.width),
                              (static_cast<float>(y) + 0.5f) / static_cast<float>(img.height));
            // Coverage is one half exactly on the edge and reaches 0 or 1 half a pixel width to
            // either side.
            const float cover = std::clamp(0.5f - shape(p) / px, 0.0f, 1.0f);
            if (cover <= 0.0f) continue;
            glm::vec4 c = paint(p);
            c.a *= cover;
            blend_over(img.at(x, y), c);
        }
}

void draw_outlined(Image& img, const Sdf& shape, const Paint& paint, glm::vec4 outline,
                   float width) {
    // The grown shape goes first and the shape then covers its middle, leaving a rim; a
    // translucent paint lets the outline colour show through.
    draw(img, grow(shape, width), solid(outline));
    draw(img, shape, paint);
}

float tile_noise(glm::vec2 p, int period, std::uint32_t seed) {
    const glm::vec2 g = p * static_cast<float>(period);
    const glm::vec2 f = glm::floor(g);
    const glm::vec2 t = g - f;
    // Smoothstep has zero slope at both ends, which hides creases along the cell borders.
    const glm::vec2 s = t * t * (3.0f - 2.0f * t);
    auto at = [&](int dx, int dy) {
        // The second modulo is for negative cells, because % keeps the sign: with period 4, cell
        // -1 becomes 3.
        const int ix = ((static_cast<int>(f.x) + dx) % period + period) % period;
        const int iy = ((static_cast<int>(f.y) + dy) % period + period) % period;
        return hash01(ix, iy, seed);
    };
    const float a = at(0, 0), b = at(1, 0), c = at(0, 1), d = at(1, 1);
    return glm::mix(glm::mix(a, b, s.x), glm::mix(c, d, s.x), s.y);
}

float tile_fbm(glm::vec2 p, int period, int octaves, std::uint32_t seed) {
    float sum = 0.0f, amp = 0.5f, norm = 0.0f;
    for (int o = 0; o < octaves; ++o) {
        // Doubling a whole period still fits the unit square, so the sum tiles too; the seed step
        // gives octaves different lattices.
        sum += amp * tile_noise(p, period << o, seed + static_cast<std::uint32_t>(o) * 101u);
        norm += amp;
        amp *= 0.5f;
    }
    // Brings the sum back to 0..1; octaves must be at least 1, or this divides zero by zero.
    return sum / norm;
}

Image downsample(const Image& img, int f) {
    // Integer division drops leftover columns and rows when the size is no multiple of f.
    Image out(img.width / f, img.height / f);
    for (int y = 0; y < out.height; ++y)
        for (int x = 0; x < out.width; ++x) {
            // Average premultiplied colour so transparent pixels add no fringe.
            glm::vec4 acc(0.0f);
            for (int j = 0; j < f; ++j)
                for (int i = 0; i < f; ++i) {
                    const glm::vec4 c = img.at(x * f + i, y * f + j);
                    acc += glm::vec4(glm::vec3(c) * c.a, c.a);
                }
            acc /= static_cast<float>(f * f);
            out.at(x, y) = acc.a > 0.0f ? glm::vec4(glm::vec3(acc) / acc.a, acc.a) : glm::vec4(0);
        }
    return out;
}

std::vector<std::uint8_t> to_rgba8(const Image& img) {
    std::vector<std::uint8_t> out;
    out.reserve(img.pixels.size() * 4);
    for (const glm::vec4& c : img.pixels)
        for (int k = 0; k < 4; ++k)
            out.push_back(
                static_cast<std::uint8_t>(std::lround(std::clamp(c[k], 0.0f, 1.0f) * 255.0f)));
    return out;
}

bool save_png(const Image& img, const std::string& path) {
    const std::vector<std::uint8_t> bytes = to_rgba8(img);
    return stbi_write_png(path.c_str(), img.width, img.height, 4, bytes.data(), img.width * 4) != 0;
}

} // namespace assetgen
