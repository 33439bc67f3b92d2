/*
 * Paints icons in code from distance-field shapes. Each painter starts from a canvas four times
 * the final size, lays shapes on it from back to front and returns it still large; paint_icon
 * picks the painter by name and shrinks the result. Coordinates are fractions of the icon side
 * with y pointing down, so sizes do not depend on the pixel count. Draw order matters throughout:
 * later shapes hide the joints and ends of earlier ones.
 */
#include "icons.hpp"

#include <cmath>

namespace assetgen {

namespace {

constexpr int kIcon = 64;
constexpr int kSuper = 4; // drawn at 256 and box-filtered down for smooth edges
// A fraction of the icon side: 0.035 of 64 is about 2.2 pixels in the finished icon.
constexpr float kLine = 0.035f;
const glm::vec4 kInk{0.1f, 0.07f, 0.05f, 1.0f};

// These three tones are shared by the copper pieces and the rivets, so a change here recolours the
// whole set.
const glm::vec3 kCopper{0.86f, 0.5f, 0.27f};
const glm::vec3 kCopperDark{0.62f, 0.32f, 0.16f};
const glm::vec3 kCopperLight{1.0f, 0.75f, 0.5f};

// Painters must start from this size, because paint_icon divides by kSuper at the end: 256 becomes
// 64.
Image canvas() {
    return Image(kIcon * kSuper, kIcon * kSuper);
}

// Lit fill over the whole icon box.
Paint shade(glm::vec3 c, float contrast = 0.35f) {
    // The corners are fixed to the icon rather than to the shape, so neighbouring parts of one
    // picture fall under the same gradient.
    return lit(c, {0.1f, 0.1f}, {0.9f, 0.9f}, contrast);
}

// A dark disc with a small highlight shifted up and left. The shift is about 0.42 r along the
// diagonal and the highlight radius 0.45 r, together under r, so the highlight stays inside the
// disc.
void rivet(Image& img, glm::vec2 c, float r = 0.025f) {
    draw(img, circle(c, r), solid(glm::vec4(kCopperDark * 0.7f, 1.0f)));
    draw(img, circle(c - glm::vec2(r * 0.3f), r * 0.45f), solid(glm::vec4(kCopperLight, 1.0f)));
}

Image bread() {
    Image img = canvas();
    // The wide ellipse gives the base, down to y 0.83, and the narrower one lifts the crown to y
    // 0.23.
    const Sdf loaf =
        unite(ellipse({0.5f, 0.58f}, {0.42f, 0.25f}), ellipse({0.5f, 0.5f}, {0.36f, 0.27f}));
    draw_outlined(img, loaf, shade({0.8f, 0.52f, 0.22f}), kInk, kLine);
    // Intersecting with the loaf keeps the highlight from spilling onto the background.
    draw(img, intersect(loaf, ellipse({0.46f, 0.44f}, {0.3f, 0.16f})),
         solid(glm::vec4(0.93f, 0.68f, 0.33f, 0.9f)));
    for (int i = 0; i < 3; ++i) {
        // Puts the three slashes at x 0.32, 0.48 and 0.64, each leaning right towards its top.
        const float x = 0.32f + 0.16f * static_cast<float>(i);
        draw(img, capsule({x - 0.04f, 0.54f}, {x + 0.05f, 0.36f}, 0.022f),
             solid(glm::vec4(0.98f, 0.88f, 0.62f, 1.0f)));
    }
    // The ellipse spans y 0.74 to 0.98 but the loaf ends at 0.83, so only a shadow along the
    // underside remains.
    draw(img, intersect(loaf, ellipse({0.5f, 0.86f}, {0.5f, 0.12f})),
         solid(glm::vec4(0.5f, 0.3f, 0.12f, 0.7f)));
    return img;
}

// Everything is scaled from r, so coins of different sizes keep the same proportions.
void coin(Image& img, glm::vec2 c, float r) {
    const glm::vec2 lo = c - r, hi = c + r;
    draw_outlined(img, circle(c, r), lit({0.98f, 0.78f, 0.22f}, lo, hi, 0.4f), kInk, kLine);
    // The gradient corners are swapped against the rim's, which makes the inner face look sunken.
    draw(img, circle(c, r * 0.74f), lit({0.86f, 0.6f, 0.1f}, hi, lo, 0.3f));
    // An embossed four-pointed star.
    const float s = r * 0.45f, w = r * 0.13f;
    // Long points at distance s alternate with inner corners at w on both axes. For r = 0.3 that
    // is 0.135 and 0.039.
    draw(img,
         polygon({c + glm::vec2(0, -s), c + glm::vec2(w, -w), c + glm::vec2(s, 0),
                  c + glm::vec2(w, w), c + glm::vec2(0, s), c + glm::vec2(-w, w),
                  c + glm::vec2(-s, 0), c + glm::vec2(-w, -w)}),
         solid(glm::vec4(1.0f, 0.92f, 0.55f, 1.0f)));
    // Removing the same disc moved down and right leaves a thin crescent, the gleam on the
    // upper-left edge.
    draw(img, subtract(circle(c, r * 0.9f), circle(c + glm::vec2(r * 0.12f), r * 0.9f)),
         solid(glm::vec4(1.0f, 1.0f, 0.9f, 0.7f)));
}

// The smaller coin goes first so that the front one overlaps it.
Image gold_coin() {
    Image img = canvas();
    coin(img, {0.62f, 0.38f}, 0.27f);
    coin(img, {0.4f, 0.62f}, 0.3f);
    return img;
}

Image sword() {
    Image img = canvas();
    // Along the diagonal from the pommel (bottom-left) to the tip (top-right).
    const glm::vec2 d = glm::normalize(glm::vec2(1.0f, -1.0f));
    // Perpendicular to d, so widths are measured along n and lengths along d.
    const glm::vec2 n(-d.y, d.x);
    const glm::vec2 guard(0.35f, 0.65f), tip(0.88f, 0.12f);
    const float w = 0.075f;
    // The blade keeps its full width up to here, about (0.79, 0.21), then narrows to the tip over
    // the last 0.13.
    const glm::vec2 shoulder = tip - d * 0.13f;
    const Sdf blade =
        polygon({guard + n * w, shoulder + n * w, tip, shoulder - n * w, guard - n * w});
    draw_outlined(img, blade, shade({0.82f, 0.64f, 0.4f}), kInk, kLine);
    draw(img, capsule(guard + d * 0.05f, shoulder, 0.012f),
         solid(glm::vec4(0.62f, 0.44f, 0.25f, 1)));
    // Drawn over the blade's square end; the crosspiece and pommel then cover the two ends of the
    // grip.
    const Sdf grip = capsule(guard, {0.17f, 0.83f}, 0.04f);
    draw_outlined(img, grip, shade({0.45f, 0.28f, 0.13f}), kInk, kLine);
    for (int i = 1; i < 4; ++i) {
        // Places the wraps at one, two and three quarters of the way from guard to pommel; the
        // first lands at (0.305, 0.695).
        const glm::vec2 p =
            guard + (glm::vec2(0.17f, 0.83f) - guard) * (static_cast<float>(i) * 0.25f);
        // The small opposite offsets along d tilt each wrap, so it looks wound around the grip.
        draw(img, capsule(p - n * 0.035f + d * 0.012f, p + n * 0.035f - d * 0.012f, 0.008f),
             solid(glm::vec4(0.28f, 0.16f, 0.07f, 1)));
    }
    const Sdf cross = capsule(guard + n * 0.15f, guard - n * 0.15f, 0.04f);
    draw_outlined(img, cross, shade({0.55f, 0.36f, 0.18f}), kInk, kLine);
    draw_outlined(img, circle({0.14f, 0.86f}, 0.06f), shade({0.55f, 0.36f, 0.18f}), kInk, kLine);
    return img;
}

Image helmet() {
    Image img = canvas();
    // The box reaches down to y 0.65 and cuts the circle there, leaving a flat-bottomed dome.
    const Sdf dome =
        intersect(circle({0.5f, 0.6f}, 0.36f), rounded_box({0.5f, 0.4f}, {0.5f, 0.25f}, 0));
    const Sdf brim = rounded_box({0.5f, 0.64f}, {0.42f, 0.065f}, 0.04f);
    const Sdf nose = rounded_box({0.5f, 0.75f}, {0.05f, 0.13f}, 0.03f);
    const Sdf cheeks = unite(rounded_box({0.25f, 0.74f}, {0.08f, 0.1f}, 0.05f),
                             rounded_box({0.75f, 0.74f}, {0.08f, 0.1f}, 0.05f));
    // Joining the parts before outlining puts ink around the silhouette only; outlined one by one,
    // they would show lines across the seams.
    const Sdf all = unite(unite(dome, brim), unite(nose, cheeks));
    draw_outlined(img, all, shade(kCopper), kInk, kLine);
    draw(img, rounded_box({0.5f, 0.42f}, {0.045f, 0.2f}, 0.03f), shade(kCopperLight, 0.2f));
    // The brim is part of the silhouette already and is painted again for its darker tone, which
    // also covers the lower end of the ridge.
    draw(img, brim, shade(kCopperDark, 0.3f));
    for (int i = 0; i < 5; ++i)
        rivet(img, {0.18f + 0.16f * static_cast<float>(i), 0.64f}, 0.022f);
    return img;
}

// Goes around from the left shoulder, mirrored about x = 0.5. The middle point at y 0.26 forms the
// neckline and the steps near y 0.46 the armholes. A point moved on one side needs its partner
// moved too.
Sdf cuirass_shape() {
    return polygon({{0.14f, 0.22f},
                    {0.36f, 0.14f},
                    {0.5f, 0.26f},
                    {0.64f, 0.14f},
                    {0.86f, 0.22f},
                    {0.84f, 0.44f},
                    {0.72f, 0.48f},
                    {0.74f, 0.88f},
                    {0.26f, 0.88f},
                    {0.28f, 0.48f},
                    {0.16f, 0.44f}});
}

// Shared by the copper armour and the HUD button, which differ only in the colours passed and in
// what they draw on top.
void cuirass(Image& img, glm::vec3 base, glm::vec3 dark, glm::vec3 light) {
    const Sdf body = cuirass_shape();
    draw_outlined(img, body, shade(base), kInk, kLine);
    // Centre ridge, lower belly band and shoulder guards.
    draw(img, intersect(body, rounded_box({0.5f, 0.58f}, {0.03f, 0.3f}, 0.02f)),
         shade(light, 0.2f));
    // The band is wider than the body, from x 0.1 to 0.9, so clipping makes it end exactly at both
    // sides.
    draw(img, intersect(body, rounded_box({0.5f, 0.8f}, {0.4f, 0.045f}, 0)), shade(dark, 0.2f));
    for (float x : {0.23f, 0.77f}) {
        // Left unclipped on purpose of shape: each pad reaches 0.03 past the body's shoulder
        // corner.
        const Sdf pad = ellipse({x, 0.27f}, {0.12f, 0.1f});
        draw_outlined(img, pad, shade(dark, 0.3f), kInk, kLine * 0.8f);
    }
}

Image chest_armor() {
    Image img = canvas();
    cuirass(img, kCopper, kCopperDark, kCopperLight);
    rivet(img, {0.4f, 0.62f});
    rivet(img, {0.6f, 0.62f});
    return img;
}

Image legs() {
    Image img = canvas();
    const Sdf belt = rounded_box({0.5f, 0.16f}, {0.3f, 0.07f}, 0.03f);
    // The legs start at y 0.2, inside the belt that ends at 0.23, so the belt drawn later hides
    // their top edges.
    const Sdf left = polygon({{0.22f, 0.2f}, {0.48f, 0.2f}, {0.45f, 0.9f}, {0.27f, 0.9f}});
    const Sdf right = polygon({{0.52f, 0.2f}, {0.78f, 0.2f}, {0.73f, 0.9f}, {0.55f, 0.9f}});
    draw_outlined(img, unite(left, right), shade(kCopper), kInk, kLine);
    draw_outlined(img, belt, shade(kCopperDark, 0.3f), kInk, kLine);
    // These are the leg centres at knee height: at y 0.55 the left leg runs from x 0.245 to 0.465,
    // with its middle at 0.355.
    for (float x : {0.355f, 0.645f}) {
        draw_outlined(img, rounded_box({x, 0.55f}, {0.07f, 0.05f}, 0.03f),
                      shade(kCopperLight, 0.3f), kInk, kLine * 0.5f);
        draw(img, rounded_box({x, 0.78f}, {0.085f, 0.018f}, 0.01f),
             solid(glm::vec4(kCopperDark, 1)));
    }
    rivet(img, {0.5f, 0.16f});
    return img;
}

void boot(Image& img, glm::vec2 off, float tone) {
    // Lets the points below be written for an unshifted boot.
    auto p = [off](float x, float y) { return glm::vec2(x, y) + off; };
    const Sdf shape = polygon({p(0.28f, 0.14f), p(0.56f, 0.14f), p(0.56f, 0.58f), p(0.84f, 0.66f),
                               p(0.88f, 0.84f), p(0.26f, 0.84f)});
    draw_outlined(img, shape, shade(kCopper * tone), kInk, kLine);
    // The sole box runs to y 0.87 and is cut off at the boot's lower edge, 0.84.
    draw(img, intersect(shape, rounded_box(p(0.57f, 0.82f), {0.34f, 0.05f}, 0)),
         solid(glm::vec4(glm::vec3(0.3f, 0.18f, 0.1f) * tone, 1)));
    draw(img, intersect(shape, rounded_box(p(0.42f, 0.2f), {0.16f, 0.05f}, 0)),
         shade(kCopperLight * tone, 0.2f));
    rivet(img, p(0.42f, 0.45f), 0.022f);
}

Image boots() {
    Image img = canvas();
    // The far boot is drawn first, shifted up and right and darkened to 0.75, so the near one
    // stands out in front.
    boot(img, {0.06f, -0.07f}, 0.75f);
    boot(img, {-0.08f, 0.07f}, 1.0f);
    return img;
}

Image gloves() {
    Image img = canvas();
    Sdf hand = rounded_box({0.5f, 0.52f}, {0.19f, 0.18f}, 0.08f);
    // Finger positions and fingertip heights go together by index; xs also places the marks
    // further down.
    const float xs[4] = {0.36f, 0.46f, 0.56f, 0.65f};
    const float tops[4] = {0.2f, 0.14f, 0.15f, 0.22f};
    // Each finger starts at y 0.45, well inside the palm, so the union leaves no gap.
    for (int i = 0; i < 4; ++i)
        hand = unite(hand, capsule({xs[i], 0.45f}, {xs[i], tops[i]}, 0.05f));
    hand = unite(hand, capsule({0.33f, 0.58f}, {0.18f, 0.42f}, 0.055f));
    const Sdf cuff = rounded_box({0.5f, 0.8f}, {0.23f, 0.1f}, 0.04f);
    draw_outlined(img, unite(hand, cuff), shade(kCopper), kInk, kLine);
    for (int i = 0; i < 4; ++i)
        draw(img, capsule({xs[i], 0.34f}, {xs[i], 0.36f}, 0.012f),
             solid(glm::vec4(kCopperDark, 1)));
    // The cuff was part of the joint outline; drawing it again adds the seam between it and the
    // hand.
    draw_outlined(img, cuff, shade(kCopperDark, 0.3f), kInk, kLine * 0.7f);
    draw(img, rounded_box({0.52f, 0.5f}, {0.12f, 0.05f}, 0.03f), shade(kCopperLight, 0.2f));
    return img;
}

// One tapered arm guard with two leather straps, mirrored about x = 0.5 when flip is set.
void bracer(Image& img, bool flip, float tone) {
    auto p = [flip](float x, float y) { return glm::vec2(flip ? 1.0f - x : x, y); };
    // Mirroring reverses the direction in which the corners run, so the flipped list is given in
    // another order to keep it the same as in the plain one.
    const Sdf guard = polygon(flip ? std::vector<glm::vec2>{p(0.5f, 0.14f), p(0.1f, 0.2f),
                                                            p(0.16f, 0.88f), p(0.46f, 0.84f)}
                                   : std::vector<glm::vec2>{p(0.1f, 0.2f), p(0.5f, 0.14f),
                                                            p(0.46f, 0.84f), p(0.16f, 0.88f)});
    draw_outlined(img, guard, shade(kCopper * tone), kInk, kLine);
    draw(img, intersect(guard, capsule(p(0.3f, 0.22f), p(0.31f, 0.8f), 0.035f)),
         shade(kCopperLight * tone, 0.2f));
    for (float y : {0.36f, 0.66f}) {
        // Growing the guard by half a line lets the straps run over its inked edge, as if wrapped
        // around it.
        draw(img, intersect(grow(guard, kLine * 0.5f), rounded_box(p(0.3f, y), {0.3f, 0.04f}, 0)),
             solid(glm::vec4(glm::vec3(0.36f, 0.2f, 0.1f) * tone, 1)));
        rivet(img, p(0.3f, y), 0.022f);
    }
}

Image bracers() {
    Image img = canvas();
    // The darker right-hand guard goes first; the two meet at x 0.5, where the left one ends up on
    // top.
    bracer(img, true, 0.75f);
    bracer(img, false, 1.0f);
    return img;
}

Image backpack() {
    Image img = canvas();
    const glm::vec3 leather(0.66f, 0.44f, 0.24f), dark(0.48f, 0.3f, 0.15f);
    // A disc with its middle removed. The ring reaches down to y 0.32, and the body and flap drawn
    // later hide its lower part.
    const Sdf handle = subtract(circle({0.5f, 0.2f}, 0.12f), circle({0.5f, 0.2f}, 0.065f));
    draw_outlined(img, handle, shade(dark), kInk, kLine);
    // The inner edges, at x 0.24 and 0.76, lie under the body, which spans 0.2 to 0.8.
    const Sdf pockets = unite(rounded_box({0.17f, 0.66f}, {0.07f, 0.16f}, 0.05f),
                              rounded_box({0.83f, 0.66f}, {0.07f, 0.16f}, 0.05f));
    draw_outlined(img, pockets, shade(dark), kInk, kLine);
    const Sdf body = rounded_box({0.5f, 0.6f}, {0.3f, 0.3f}, 0.12f);
    draw_outlined(img, body, shade(leather), kInk, kLine);
    const Sdf front = rounded_box({0.5f, 0.72f}, {0.18f, 0.12f}, 0.06f);
    draw_outlined(img, front, shade(dark, 0.25f), kInk, kLine * 0.7f);
    const Sdf flap = rounded_box({0.5f, 0.38f}, {0.31f, 0.13f}, 0.1f);
    draw_outlined(img, flap, shade(dark), kInk, kLine);
    // The buckle spans y 0.45 to 0.55, across the flap's lower edge at 0.51, so it seems to hold
    // the flap shut.
    draw_outlined(img, rounded_box({0.5f, 0.5f}, {0.06f, 0.05f}, 0.015f),
                  shade({0.98f, 0.8f, 0.3f}, 0.3f), kInk, kLine * 0.6f);
    return img;
}

Image chest_button() {
    Image img = canvas();
    // The character's own armour: a steel cuirass with a blue emblem.
    cuirass(img, {0.78f, 0.8f, 0.84f}, {0.52f, 0.55f, 0.6f}, {0.95f, 0.96f, 1.0f});
    draw_outlined(img, polygon({{0.5f, 0.42f}, {0.6f, 0.5f}, {0.5f, 0.66f}, {0.4f, 0.5f}}),
                  shade({0.25f, 0.45f, 0.85f}, 0.3f), kInk, kLine * 0.6f);
    return img;
}

} // namespace

std::vector<std::string> gui_icon_names() {
    return {"BackPack", "Chest"};
}

// A name added here also needs a branch in paint_icon; without one it yields an empty image.
std::vector<std::string> item_icon_names() {
    return {"Bread",
            "GoldCoin",
            "Sword_Wood_01",
            "Helmet_Copper_01",
            "Chest_Copper_01",
            "Legs_Copper_01",
            "Boots_Copper_01",
            "Gloves_Copper_01",
            "Bracers_Copper_01"};
}

// Names must match exactly, including case: "Chest" and "Chest_Copper_01" are different pictures.
// An unknown name returns before the downsampling step.
Image paint_icon(const std::string& name) {
    Image big;
    if (name == "Bread")
        big = bread();
    else if (name == "GoldCoin")
        big = gold_coin();
    else if (name == "Sword_Wood_01")
        big = sword();
    else if (name == "Helmet_Copper_01")
        big = helmet();
    else if (name == "Chest_Copper_01")
        big = chest_armor();
    else if (name == "Legs_Copper_01")
        big = legs();
    else if (name == "Boots_Copper_01")
        big = boots();
    else if (name == "Gloves_Copper_01")
        big = gloves();
    else if (name == "Bracers_Copper_01")
        big = bracers();
    else if (name == "BackPack")
        big = backpack();
    else if (name == "Chest")
        big = chest_button();
    else
        return {};
    return downsample(big, kSuper);
}

} // namespace assetgen
