/*
 * Models the player, the vendor and four monsters entirely from numbers and simple shapes, each
 * with a skeleton and sampled animation clips. A design picks a Body, from which place derives
 * joint positions; these feed both the rig and the mesh, so shape and bones line up. Its Motion
 * drives the clip functions, which return Angles for a time and are turned into poses when finish
 * samples them. The mesh builder holds a current material and binding that apply to the shapes
 * added next. finish comes last, since it takes the mesh out of the builder.
 */
#include "characters.hpp"

#include "mesh_builder.hpp"
#include "rig.hpp"

#include <algorithm>
#include <array>
#include <cmath>
#include <functional>
#include <vector>

namespace assetgen {

namespace {

constexpr float kPi = 3.14159265358979f;

// Joint indices of the humanoid rig; +x is the model's left (it faces +z).
enum Joint {
    // The order is relied on elsewhere: it indexes the name and parent tables, and each right-hand
    // joint sits exactly three places after its left twin, so UpperArmL + 3 is UpperArmR and FootL
    // + 3 is FootR. Parents also come before their children.
    Hips,
    Chest,
    Head,
    UpperArmL,
    ForearmL,
    HandL,
    UpperArmR,
    ForearmR,
    HandR,
    ThighL,
    ShinL,
    FootL,
    ThighR,
    ShinR,
    FootR,
    JointCount
};

// Proportions of one humanoid, in metres.
struct Body {
    float ankle = 0.08f, shin = 0.42f, thigh = 0.44f;
    float spine = 0.26f, chest_to_shoulder = 0.25f, neck = 0.06f;
    float shoulder_w = 0.2f, hip_w = 0.1f;
    float upper_arm = 0.28f, forearm = 0.25f;
    float head_r = 0.13f;
    glm::vec3 head_shape{1.0f, 1.08f, 1.0f};
    glm::vec3 chest_r{0.2f, 0.19f, 0.13f};
    glm::vec3 belly_r{0.17f, 0.14f, 0.12f};
    glm::vec3 pelvis_r{0.16f, 0.11f, 0.11f};
    float arm_r = 0.055f, wrist_r = 0.04f, hand_r = 0.05f;
    float thigh_r = 0.08f, ankle_r = 0.048f;
    glm::vec3 foot_half{0.055f, 0.04f, 0.11f};
    float hunch = 0.0f;        // forward bend of the chest at rest; the head looks up again
    float arms_forward = 0.0f; // resting forward reach of both arms
    float arms_out = 0.06f;    // resting sideways spread of the arms
};

// Bind-pose joint positions of a body.
struct Joints {
    std::array<glm::vec3, JointCount> at{};
};

// Stacks the segment lengths upwards from the ground at y = 0, then hangs the arms down from the
// shoulders. Hunch and arm spread are left out here; they enter as rest rotations in make_rig, so
// meshes are built around a straight figure. With the defaults the knee is at 0.5, the hip at
// 0.94, the shoulders at 1.45 and the wrists at 1.45 - 0.28 - 0.25 = 0.92.
Joints place(const Body& b) {
    Joints j;
    const float knee = b.ankle + b.shin, hip = knee + b.thigh;
    const float chest = hip + b.spine, shoulder = chest + b.chest_to_shoulder;
    j.at[Hips] = {0, hip, 0};
    j.at[Chest] = {0, chest, 0};
    j.at[Head] = {0, shoulder + b.neck, 0};
    for (int side = 0; side < 2; ++side) {
        const float sx = side == 0 ? 1.0f : -1.0f;
        const int o = side == 0 ? 0 : 3;
        j.at[UpperArmL + o] = {sx * b.shoulder_w, shoulder, 0};
        j.at[ForearmL + o] = {sx * (b.shoulder_w + 0.01f), shoulder - b.upper_arm, 0};
        j.at[HandL + o] = {sx * (b.shoulder_w + 0.015f), shoulder - b.upper_arm - b.forearm, 0};
        j.at[ThighL + o] = {sx * b.hip_w, hip - 0.02f, 0};
        j.at[ShinL + o] = {sx * b.hip_w, knee, 0.01f};
        j.at[FootL + o] = {sx * b.hip_w, b.ankle, 0};
    }
    return j;
}

Rig make_rig(const Body& b, const Joints& j) {
    static const char* names[JointCount] = {"hips",      "chest",   "head",        "upper_arm.L",
                                            "forearm.L", "hand.L",  "upper_arm.R", "forearm.R",
                                            "hand.R",    "thigh.L", "shin.L",      "foot.L",
                                            "thigh.R",   "shin.R",  "foot.R"};
    // One entry per Joint in enum order, -1 marking the root. Adding a joint means extending both
    // tables at the same position.
    static const int parents[JointCount] = {-1,       Hips,  Chest,     Chest,    UpperArmL,
                                            ForearmL, Chest, UpperArmR, ForearmR, Hips,
                                            ThighL,   ShinL, Hips,      ThighR,   ShinR};
    Rig rig;
    for (int i = 0; i < JointCount; ++i)
        add_bone(rig, names[i], parents[i], j.at[i]);
    // Rest rotations bend the figure without moving the bind positions. The head turns back by 85
    // percent of the chest's bend: the ghoul's 0.7 gives -0.595, which leaves the head tilted
    // 0.105 forward.
    rig.bones[Chest].rest = euler(b.hunch);
    rig.bones[Head].rest = euler(-b.hunch * 0.85f);
    // Negative pitch swings a limb forward. Roll has opposite signs left and right, so one
    // arms_out value spreads both arms away from the body.
    rig.bones[UpperArmL].rest = euler(-b.arms_forward, 0, b.arms_out);
    rig.bones[UpperArmR].rest = euler(-b.arms_forward, 0, -b.arms_out);
    rig.bones[ForearmL].rest = euler(-b.arms_forward * 0.3f);
    rig.bones[ForearmR].rest = euler(-b.arms_forward * 0.3f);
    return rig;
}

// Materials of one model, created on first use so no material goes unused.
class Palette {
public:
    explicit Palette(ModelDesc& m) : model_(m) {}
    // Index of the named material, created with this colour on first use.
    int operator()(const std::string& name, glm::vec3 srgb, float rough = 0.85f,
                   float metal = 0.0f) {
        // The name alone decides a match. Asking again for a known name returns the first material
        // and ignores the new colour, roughness and metalness; indices stay valid because the
        // palette only appends.
        for (std::size_t i = 0; i < model_.materials.size(); ++i)
            if (model_.materials[i].name == name) return static_cast<int>(i);
        model_.materials.push_back(MaterialDesc{name, glm::vec4(srgb, 1.0f), rough, metal, false});
        return static_cast<int>(model_.materials.size() - 1);
    }

private:
    ModelDesc& model_;
};

// Materials of the standard body parts.
struct Look {
    int skin = 0, torso = 0, pelvis = 0, upper_arm = 0, forearm = 0, hand = 0;
    int thigh = 0, shin = 0, foot = 0, eyes = 0;
};

// Centre of the fleshed head: above the neck joint, a little forward.
glm::vec3 head_centre(const Body& b, const Joints& j) {
    return j.at[Head] + glm::vec3(0, b.head_r * b.head_shape.y * 0.95f, 0.01f);
}

// Blended binding across a joint: parent bone fading into child bone around the joint.
Binding across(int parent, int child, glm::vec3 from, glm::vec3 joint) {
    return Binding{parent, child, from, joint, 0.82f, 1.12f};
}

// The fleshed humanoid shared by player, vendor, goblin, orc and ghoul.
void flesh_body(MeshBuilder& mb, const Body& b, const Joints& j, const Look& look) {
    // Shapes are placed around the bind positions in j, so b and j must belong together, as must
    // the rig made from them. The builder keeps state, which is why each part sets its material
    // and binding before its shapes.
    const glm::vec3 hips = j.at[Hips], chest = j.at[Chest], head = j.at[Head];
    // Torso: belly blends from hips into chest so the waist bends smoothly.
    mb.material(look.pelvis);
    mb.bind(Hips);
    mb.ellipsoid(hips + glm::vec3(0, 0.02f, 0), b.pelvis_r);
    mb.material(look.torso);
    mb.bind(Binding{Hips, Chest, hips, chest, 0.2f, 0.9f});
    mb.ellipsoid(glm::mix(hips, chest, 0.55f), b.belly_r);
    mb.bind(Chest);
    mb.ellipsoid(chest + glm::vec3(0, b.chest_to_shoulder * 0.45f, 0), b.chest_r);
    // Neck and head.
    mb.material(look.skin);
    mb.bind(Head);
    mb.limb(head - glm::vec3(0, 0.04f, 0), head + glm::vec3(0, 0.05f, 0), b.head_r * 0.42f,
            b.head_r * 0.4f, 8);
    const glm::vec3 hc = head_centre(b, j);
    mb.ellipsoid(hc, b.head_r * b.head_shape, glm::quat(1, 0, 0, 0), 8, 14);
    mb.material(look.eyes);
    for (float sx : {1.0f, -1.0f}) {
        // The eyes are centred just below the head's surface and poke out. With head_r 0.13 the
        // surface there is about 0.119 in front of the centre, while the eye reaches 0.112 + 0.013
        // = 0.125.
        const glm::vec3 e = hc + glm::vec3(sx * b.head_r * 0.38f, b.head_r * 0.12f,
                                           b.head_r * b.head_shape.z * 0.86f);
        mb.ellipsoid(e, glm::vec3(b.head_r * 0.16f, b.head_r * 0.2f, b.head_r * 0.1f),
                     glm::quat(1, 0, 0, 0), 4, 8);
    }
    // Arms.
    for (int side = 0; side < 2; ++side) {
        const int o = side * 3;
        const glm::vec3 sh = j.at[UpperArmL + o], el = j.at[ForearmL + o], wr = j.at[HandL + o];
        const Binding elbow = across(UpperArmL + o, ForearmL + o, sh, el);
        // This binding stays in force for the forearm too; only the material changes in between.
        // Vertices on both sides of the elbow then blend alike, so the two halves don't part when
        // the arm bends.
        mb.bind(elbow);
        mb.material(look.upper_arm);
        mb.limb(sh, el, b.arm_r, b.arm_r * 0.85f);
        mb.material(look.forearm);
        mb.limb(el, wr, b.arm_r * 0.85f, b.wrist_r);
        mb.material(look.hand);
        mb.bind(HandL + o);
        // The hand centre lies 0.9 * hand_r below the wrist. Weapon grips repeat this offset to
        // run through the palm, so change them together.
        mb.ellipsoid(wr + glm::vec3(0, -b.hand_r * 0.9f, 0.01f),
                     glm::vec3(b.hand_r * 0.75f, b.hand_r * 1.1f, b.hand_r), glm::quat(1, 0, 0, 0),
                     6, 8);
    }
    // Legs.
    for (int side = 0; side < 2; ++side) {
        const int o = side * 3;
        const glm::vec3 hp = j.at[ThighL + o], kn = j.at[ShinL + o], an = j.at[FootL + o];
        mb.bind(across(ThighL + o, ShinL + o, hp, kn));
        mb.material(look.thigh);
        mb.limb(hp, kn, b.thigh_r, b.thigh_r * 0.78f);
        mb.material(look.shin);
        mb.limb(kn, an, b.thigh_r * 0.75f, b.ankle_r);
        mb.material(look.foot);
        mb.bind(FootL + o);
        // Raising the centre by the half-height puts the sole exactly on y = 0. The box is also
        // pushed forward: with the default half-length 0.11 it runs from about 0.05 behind the
        // ankle to 0.17 in front of it.
        mb.box(glm::vec3(an.x, b.foot_half.y, b.foot_half.z * 0.55f), b.foot_half);
    }
}

// A sword in the right hand, blade along +z (forward) in the bind pose.
void sword(MeshBuilder& mb, const Joints& j, const Body& b, int grip_mat, int guard_mat,
           int blade_mat, float length) {
    const glm::vec3 h = j.at[HandR] + glm::vec3(0, -b.hand_r * 0.9f, 0.01f);
    mb.bind(HandR);
    mb.material(grip_mat);
    mb.limb(h - glm::vec3(0, 0, 0.09f), h + glm::vec3(0, 0, 0.07f), 0.02f, 0.02f, 6);
    mb.material(guard_mat);
    mb.box(h + glm::vec3(0, 0, 0.085f), {0.02f, 0.085f, 0.018f});
    mb.ellipsoid(h - glm::vec3(0, 0, 0.11f), glm::vec3(0.03f), glm::quat(1, 0, 0, 0), 4, 6);
    mb.material(blade_mat);
    // Distances are measured from the palm along +z. The player's length of 0.62 gives a flat
    // blade from 0.1 to 0.72, so the box is centred at 0.41 with half-length 0.31, and the tip
    // ends at 0.81.
    const float z0 = 0.1f, z1 = 0.1f + length;
    mb.box(h + glm::vec3(0, 0, (z0 + z1) * 0.5f), {0.009f, 0.04f, (z1 - z0) * 0.5f});
    mb.cone(h + glm::vec3(0, 0, z1), h + glm::vec3(0, 0, z1 + 0.09f), 0.04f, 4);
}

// ---- clips ---------------------------------------------------------------------------------

// Angles (pitch, yaw, roll) per joint plus a root offset; summed, then turned into a Pose.
struct Angles {
    std::array<glm::vec3, JointCount> a{};
    glm::vec3 root{0.0f};
};

Pose to_pose(const Angles& an) {
    Pose p;
    // Rotations go in by Joint order, the same order in which make_rig adds the bones, so position
    // i in the pose belongs to bone i.
    for (int i = 0; i < JointCount; ++i)
        p.rotations.push_back(euler(an.a[i].x, an.a[i].y, an.a[i].z));
    p.root_offset = an.root;
    return p;
}

// Smooth piecewise interpolation through (time, value) keys.
float track(const std::vector<std::pair<float, float>>& keys, float t) {
    // Needs at least one key, with times rising. Outside the keys the end values hold.
    if (t <= keys.front().first) return keys.front().second;
    for (std::size_t i = 0; i + 1 < keys.size(); ++i) {
        const auto [t0, v0] = keys[i];
        const auto [t1, v1] = keys[i + 1];
        if (t <= t1) {
            // s runs from 0 to 1 between two keys, and s * s * (3 - 2s) flattens the curve at both
            // ends, so a joint eases to rest at each key. Between (0, 0) and (0.3, -2.6) at t =
            // 0.15, s is 0.5 and the result -1.3.
            const float s = (t - t0) / (t1 - t0);
            return v0 + (v1 - v0) * s * s * (3.0f - 2.0f * s);
        }
    }
    return keys.back().second;
}

enum class AttackStyle { Sword, Stab, Smash, Claw };

// How one design moves.
struct Motion {
    // Periods are seconds and also the clip lengths, so the loops close. stride, knee and
    // arm_swing are peak angles; bob is how far the root sinks at each step.
    float walk_period = 0.8f;
    float stride = 0.5f;
    float knee = 0.75f;
    float arm_swing = 0.4f;
    float bob = 0.03f;
    float idle_period = 2.4f;
    bool holds_weapon = true; // right forearm carries the weapon raised
    AttackStyle attack = AttackStyle::Sword;
};

// Constant arm carriage of a design at rest.
Angles base(const Motion& m) {
    // The common starting point of the clips: elbows slightly bent, the right one more if it holds
    // a weapon. Clips then add to these angles with += or replace them with =, so check which one
    // a line uses before changing a value here.
    Angles an;
    an.a[ForearmL].x = -0.15f;
    an.a[ForearmR].x = m.holds_weapon ? -0.55f : -0.15f;
    return an;
}

// A breathing loop that starts at the bare carriage, since both sines are 0 at t = 0. One breath
// fills the period; the head pitches against the chest to stay steadier.
Angles idle(const Motion& m, float t) {
    Angles an = base(m);
    const float ph = 2 * kPi * t / m.idle_period;
    const float breath = std::sin(ph);
    an.a[Chest].x += 0.03f * breath;
    an.a[Head].x += -0.025f * breath;
    // Half the breathing rate still closes the loop: at the end of the period the argument is pi,
    // so the turn is back at 0 after one look to one side.
    an.a[Head].y += 0.06f * std::sin(ph * 0.5f);
    an.a[UpperArmL].z += 0.02f * breath;
    an.a[UpperArmR].z -= 0.02f * breath;
    an.a[ForearmL].x -= 0.04f * breath;
    an.root.y = -0.008f * (1.0f - std::cos(ph)) * 0.5f;
    return an;
}

// One period is two steps. Both legs follow the same sine with opposite signs, and each arm swings
// against the leg on its own side. Thigh, shin and foot angles are set outright because base
// leaves them at zero.
Angles walk(const Motion& m, float t) {
    Angles an = base(m);
    const float ph = 2 * kPi * t / m.walk_period;
    const float s = std::sin(ph), c = std::cos(ph);
    an.a[ThighL].x = -m.stride * s;
    an.a[ThighR].x = m.stride * s;
    // The cosine is positive exactly while the left thigh travels forward, so the knee folds
    // during the swing and stays nearly straight, at 0.08, while that leg moves back. The right
    // leg does the same half a period later.
    const float bend_l = m.knee * std::max(0.0f, c), bend_r = m.knee * std::max(0.0f, -c);
    an.a[ShinL].x = 0.08f + bend_l;
    an.a[ShinR].x = 0.08f + bend_r;
    an.a[FootL].x = -0.08f - 0.35f * bend_l + 0.2f * std::max(0.0f, s);
    an.a[FootR].x = -0.08f - 0.35f * bend_r + 0.2f * std::max(0.0f, -s);
    an.a[UpperArmL].x += m.arm_swing * s;
    an.a[UpperArmR].x -= (m.holds_weapon ? 0.5f : 1.0f) * m.arm_swing * s;
    an.a[ForearmL].x -= 0.15f + 0.15f * std::max(0.0f, -s);
    an.a[Hips].y = -0.07f * s;
    an.a[Chest].y = 0.12f * s;
    an.a[Chest].x += 0.05f;
    // Doubling the phase gives two dips per period, one per step. The root is at 0 when the legs
    // pass each other and lowest, at -bob, when they are furthest apart.
    an.root.y = m.bob * (0.5f * std::cos(2 * ph) - 0.5f);
    return an;
}

// Attack in the design's style over `duration` seconds; starts and ends at the idle carriage.
Angles attack(const Motion& m, float t, float duration) {
    Angles an = base(m);
    // Key times are fractions of the clip, not seconds: with a duration of 0.45, the key at 0.3
    // falls at 0.135 seconds. Each track starts and ends at value 0, which brings the joints back
    // to base and lets the clip join the start of idle without a jump.
    const float u = t / duration; // 0..1
    auto k = [u](std::vector<std::pair<float, float>> keys) { return track(keys, u); };
    switch (m.attack) {
    case AttackStyle::Sword:
        // Wind-up until 0.3, cut until 0.55, then recovery. The arm rises to -2.6 and comes down
        // to -0.7 while chest and wrist turn through in the same window, so shifting one key time
        // means shifting the matching ones.
        an.a[UpperArmR].x += k({{0, 0}, {0.3f, -2.6f}, {0.55f, -0.7f}, {0.75f, -0.5f}, {1, 0}});
        an.a[UpperArmR].z += k({{0, 0}, {0.3f, -0.35f}, {0.55f, 0.15f}, {1, 0}});
        an.a[ForearmR].x += k({{0, 0}, {0.3f, -0.5f}, {0.55f, 0.3f}, {1, 0}});
        an.a[HandR].x += k({{0, 0}, {0.3f, -0.4f}, {0.55f, 0.9f}, {0.75f, 1.0f}, {1, 0}});
        an.a[Chest].y += k({{0, 0}, {0.3f, -0.35f}, {0.55f, 0.35f}, {1, 0}});
        an.a[Chest].x += k({{0, 0}, {0.3f, -0.1f}, {0.55f, 0.25f}, {1, 0}});
        an.a[ThighL].x += k({{0, 0}, {0.5f, -0.35f}, {1, 0}});
        an.a[ShinL].x += k({{0, 0}, {0.5f, 0.35f}, {1, 0}});
        an.a[ThighR].x += k({{0, 0}, {0.5f, 0.2f}, {1, 0}});
        an.a[UpperArmL].x += k({{0, 0}, {0.3f, -0.4f}, {0.6f, 0.3f}, {1, 0}});
        an.root.y = k({{0, 0}, {0.55f, -0.02f}, {1, 0}});
        break;
    case AttackStyle::Stab:
        // The upper arm goes back by 0.5 while the elbow folds, then both reverse by 0.6: the
        // forearm ends at -0.55 + 0.4 = -0.15, nearly straight, as the arm drives forward.
        an.a[UpperArmR].x += k({{0, 0}, {0.35f, 0.5f}, {0.6f, -1.5f}, {0.8f, -1.2f}, {1, 0}});
        an.a[ForearmR].x += k({{0, 0}, {0.35f, -1.2f}, {0.6f, 0.4f}, {1, 0}});
        an.a[Chest].y += k({{0, 0}, {0.35f, -0.4f}, {0.6f, 0.4f}, {1, 0}});
        an.a[Chest].x += k({{0, 0}, {0.6f, 0.3f}, {1, 0}});
        an.a[ThighL].x += k({{0, 0}, {0.55f, -0.5f}, {1, 0}});
        an.a[ShinL].x += k({{0, 0}, {0.55f, 0.5f}, {1, 0}});
        an.root.y = k({{0, 0}, {0.6f, -0.02f}, {1, 0}});
        break;
    case AttackStyle::Smash:
        // Both arms share one track, as if the club were swung two-handed, though its mesh hangs
        // on the right hand alone.
        for (int arm : {UpperArmR, UpperArmL})
            an.a[arm].x += k({{0, 0}, {0.4f, -2.9f}, {0.65f, -0.5f}, {0.8f, -0.45f}, {1, 0}});
        an.a[UpperArmL].z += k({{0, 0}, {0.4f, -0.35f}, {0.65f, -0.3f}, {1, 0}});
        an.a[ForearmR].x += k({{0, 0}, {0.4f, -0.6f}, {0.65f, 0.3f}, {1, 0}});
        an.a[HandR].x += k({{0, 0}, {0.4f, -0.5f}, {0.65f, 0.8f}, {1, 0}});
        an.a[Chest].x += k({{0, 0}, {0.4f, -0.2f}, {0.65f, 0.45f}, {1, 0}});
        an.a[ThighL].x += k({{0, 0}, {0.6f, -0.4f}, {1, 0}});
        an.a[ShinL].x += k({{0, 0}, {0.6f, 0.45f}, {1, 0}});
        an.root.y = k({{0, 0}, {0.4f, 0.03f}, {0.65f, -0.03f}, {1, 0}});
        break;
    case AttackStyle::Claw:
        // The left arm repeats the right arm's swipe 0.15 to 0.2 of the clip later, with the roll
        // mirrored, so the claws strike one after the other.
        an.a[UpperArmR].x += k({{0, 0}, {0.3f, -1.6f}, {0.55f, 0.1f}, {1, 0}});
        an.a[UpperArmR].z += k({{0, 0}, {0.3f, -0.6f}, {0.55f, 0.4f}, {1, 0}});
        an.a[UpperArmL].x += k({{0, 0}, {0.45f, -1.6f}, {0.75f, 0.1f}, {1, 0}});
        an.a[UpperArmL].z += k({{0, 0}, {0.45f, 0.6f}, {0.75f, -0.4f}, {1, 0}});
        an.a[Chest].y += k({{0, 0}, {0.3f, -0.3f}, {0.55f, 0.3f}, {0.75f, -0.2f}, {1, 0}});
        an.a[Chest].x += k({{0, 0}, {0.5f, 0.3f}, {1, 0}});
        an.a[Head].x += k({{0, 0}, {0.5f, -0.3f}, {1, 0}});
        an.root.y = k({{0, 0}, {0.5f, -0.02f}, {1, 0}});
        break;
    }
    return an;
}

// Seated on the ground, legs forward, hands on the knees; a slow breathing loop.
Angles sit(const Motion& m, const Body& b, float t) {
    Angles an = base(m);
    // The 3 seconds of one breath must match the sit duration passed to finish, or the loop would
    // jump.
    const float breath = std::sin(2 * kPi * t / 3.0f);
    const float hip = b.ankle + b.shin + b.thigh;
    // Lowers the hips from standing height to just above the pelvis radius. For the default body
    // that is 0.11 + 0.01 - 0.94 = -0.82, which leaves the hip joint 0.12 above the ground.
    an.root.y = b.pelvis_r.y + 0.01f - hip;
    for (int o : {0, 3}) {
        an.a[ThighL + o].x = -1.72f;
        an.a[ShinL + o].x = 0.5f;
        an.a[FootL + o].x = -0.1f;
        an.a[UpperArmL + o].x = -0.45f;
        an.a[ForearmL + o].x = -0.7f;
    }
    an.a[ThighL].y = 0.12f;
    an.a[ThighR].y = -0.12f;
    an.a[Chest].x = -0.05f + 0.03f * breath;
    an.a[Head].x = 0.1f - 0.02f * breath;
    return an;
}

// ---- designs -------------------------------------------------------------------------------

// Finishes a character model: mesh node + rig as scene roots, then the clips in file order.
void finish(ModelDesc& m, Rig& rig, MeshBuilder& mb,
            const std::vector<std::pair<std::string, std::function<Angles(float)>>>& clips,
            const std::vector<float>& durations) {
    // Takes the geometry out of the builder, so all shapes have to be added before this call.
    MeshDesc mesh{m.name + "_body", mb.take(), true};
    m.meshes.push_back(std::move(mesh));
    NodeDesc body;
    body.name = m.name + "_mesh";
    // The fixed index 0 for mesh and node holds only because a design hands over a model without
    // meshes or nodes.
    body.mesh = 0;
    m.nodes.push_back(body);
    const int body_node = 0;
    // The skin index comes from this call, and rig.nodes[0], the hips, is read after it as a scene
    // root, so keep this order.
    const int skin = add_rig(m, rig);
    m.nodes[body_node].skin = skin;
    m.scene_roots = {body_node, rig.nodes[0]};
    for (std::size_t i = 0; i < clips.size(); ++i) {
        const auto& fn = clips[i].second;
        // clips and durations are matched by position and must be equally long; a missing duration
        // would be read past the end of the vector.
        const float d = durations[i];
        // About one key per 0.05 seconds but never fewer than 6: 0.45 gives 9, the player's
        // 2.4-second idle 48.
        const int keys = std::max(6, static_cast<int>(std::lround(d / 0.05f)));
        m.animations.push_back(sample_clip(
            clips[i].first, rig, [&fn](float t) { return to_pose(fn(t)); }, d, keys));
    }
}

// Finishes a monster model with its three clips: attack, idle and walk.
void finish_monster(ModelDesc& m, Rig& rig, MeshBuilder& mb, const Motion& mo) {
    // The attack length 0.45 appears twice and must agree: the function scales its keys by it and
    // the sampler takes it as the clip length. Idle and walk last exactly one period, so their
    // last pose equals their first.
    finish(m, rig, mb,
           {{"attack", [mo](float t) { return attack(mo, t, 0.45f); }},
            {"idle", [mo](float t) { return idle(mo, t); }},
            {"walk", [mo](float t) { return walk(mo, t); }}},
           {0.45f, mo.idle_period, mo.walk_period});
}

// Uses the default Body and Motion unchanged. Upper arms share the tunic's material and legs the
// trousers', while bare forearms and hands reuse skin. Unlike the monsters it calls finish itself,
// because it has a sit clip as well.
ModelDesc player() {
    Body b;
    Motion mo;
    ModelDesc m;
    m.name = "player";
    Palette pal(m);
    const Joints j = place(b);
    Rig rig = make_rig(b, j);
    MeshBuilder mb;
    Look look;
    look.skin = pal("skin", {0.93f, 0.76f, 0.62f});
    look.torso = pal("tunic", {0.22f, 0.42f, 0.72f});
    look.pelvis = pal("trousers", {0.42f, 0.3f, 0.2f});
    look.upper_arm = look.torso;
    look.forearm = look.skin;
    look.hand = look.skin;
    look.thigh = look.pelvis;
    look.shin = look.pelvis;
    look.foot = pal("boots", {0.28f, 0.18f, 0.11f});
    look.eyes = pal("eyes", {0.08f, 0.08f, 0.1f});
    flesh_body(mb, b, j, look);
    // Hair cap, belt and boot cuffs.
    const glm::vec3 hc = head_centre(b, j);
    mb.material(pal("hair", {0.45f, 0.28f, 0.14f}));
    mb.bind(Head);
    mb.ellipsoid(hc + glm::vec3(0, 0.035f, -0.02f), b.head_r * glm::vec3(1.06f, 0.95f, 1.04f));
    mb.material(pal("belt", {0.2f, 0.13f, 0.08f}));
    mb.bind(Hips);
    // Radius 0.172 is just over the belly's 0.17, so the belt shows all round, and the buckle's
    // front at 0.182 stands out from the belt.
    mb.cylinder(j.at[Hips] + glm::vec3(0, 0.06f, 0), j.at[Hips] + glm::vec3(0, 0.12f, 0), 0.172f,
                0.172f, 14);
    mb.material(pal("buckle", {0.85f, 0.7f, 0.3f}, 0.4f, 0.8f));
    mb.box(j.at[Hips] + glm::vec3(0, 0.09f, 0.17f), {0.035f, 0.028f, 0.012f});
    for (int o : {0, 3}) {
        mb.material(look.foot);
        mb.bind(ShinL + o);
        mb.cylinder(j.at[FootL + o] + glm::vec3(0, 0.02f, 0),
                    j.at[FootL + o] + glm::vec3(0, 0.16f, 0), 0.062f, 0.066f, 10);
    }
    const int grip = pal("grip", {0.4f, 0.25f, 0.12f});
    const int guard = pal("guard", {0.6f, 0.5f, 0.3f}, 0.5f, 0.6f);
    const int blade = pal("blade", {0.82f, 0.84f, 0.88f}, 0.3f, 0.9f);
    sword(mb, j, b, grip, guard, blade, 0.62f);
    finish(m, rig, mb,
           {{"attack", [mo](float t) { return attack(mo, t, 0.45f); }},
            {"idle", [mo](float t) { return idle(mo, t); }},
            {"sit", [mo, b](float t) { return sit(mo, b, t); }},
            {"walk", [mo](float t) { return walk(mo, t); }}},
           {0.45f, mo.idle_period, 3.0f, mo.walk_period});
    return m;
}

// A stouter default body: belly, chest and pelvis grow while the joints stay where they are. With
// holds_weapon off both forearms hang alike, and idle is the only clip.
ModelDesc vendor() {
    Body b;
    b.belly_r = {0.21f, 0.17f, 0.17f};
    b.chest_r = {0.21f, 0.19f, 0.15f};
    b.pelvis_r = {0.18f, 0.12f, 0.13f};
    Motion mo;
    mo.holds_weapon = false;
    ModelDesc m;
    m.name = "vendor";
    Palette pal(m);
    const Joints j = place(b);
    Rig rig = make_rig(b, j);
    MeshBuilder mb;
    Look look;
    look.skin = pal("skin", {0.86f, 0.66f, 0.5f});
    look.torso = pal("shirt", {0.55f, 0.16f, 0.16f});
    look.pelvis = pal("trousers", {0.25f, 0.22f, 0.2f});
    look.upper_arm = look.torso;
    look.forearm = look.torso;
    look.hand = look.skin;
    look.thigh = look.pelvis;
    look.shin = look.pelvis;
    look.foot = pal("shoes", {0.2f, 0.14f, 0.1f});
    look.eyes = pal("eyes", {0.08f, 0.08f, 0.1f});
    flesh_body(mb, b, j, look);
    const glm::vec3 hc = head_centre(b, j);
    // Moustache, apron and a wide-brimmed hat.
    mb.material(pal("beard", {0.35f, 0.25f, 0.18f}));
    mb.bind(Head);
    mb.ellipsoid(hc + glm::vec3(0, -0.055f, 0.115f), {0.07f, 0.02f, 0.025f});
    mb.material(pal("apron", {0.92f, 0.88f, 0.76f}));
    // The apron's upper part blends between hips and chest and bends with the waist; the lower
    // part follows the hips alone. They overlap by about 0.06 in height, so the apron looks like
    // one piece.
    mb.bind(Binding{Hips, Chest, j.at[Hips], j.at[Chest], 0.4f, 1.0f});
    mb.box(j.at[Hips] + glm::vec3(0, 0.12f, 0.185f), {0.16f, 0.24f, 0.015f}, euler(-0.08f));
    mb.bind(Hips);
    mb.box(j.at[Hips] + glm::vec3(0, -0.2f, 0.15f), {0.15f, 0.14f, 0.012f}, euler(0.12f));
    mb.material(pal("hat", {0.3f, 0.22f, 0.14f}));
    mb.bind(Head);
    mb.cylinder(hc + glm::vec3(0, 0.06f, 0), hc + glm::vec3(0, 0.085f, 0), 0.27f, 0.26f, 16);
    mb.cylinder(hc + glm::vec3(0, 0.08f, 0), hc + glm::vec3(0, 0.22f, 0), 0.135f, 0.12f, 14);
    mb.material(pal("hat_band", {0.75f, 0.6f, 0.2f}));
    mb.cylinder(hc + glm::vec3(0, 0.085f, 0), hc + glm::vec3(0, 0.12f, 0), 0.138f, 0.135f, 14);
    mb.material(pal("purse", {0.5f, 0.34f, 0.16f}));
    mb.bind(Hips);
    mb.ellipsoid(j.at[Hips] + glm::vec3(0.19f, -0.02f, 0.04f), {0.05f, 0.07f, 0.04f});
    finish(m, rig, mb, {{"idle", [mo](float t) { return idle(mo, t); }}}, {mo.idle_period});
    return m;
}

// Short legs put the hip at 0.07 + 0.27 + 0.27 = 0.61, and the head radius of 0.16 is larger than
// the player's 0.13 on a much smaller body. The short periods also shorten the clips, to 11 keys
// for walk and 32 for idle.
ModelDesc goblin() {
    Body b;
    b.ankle = 0.07f;
    b.shin = 0.27f;
    b.thigh = 0.27f;
    b.spine = 0.17f;
    b.chest_to_shoulder = 0.18f;
    b.neck = 0.035f;
    b.shoulder_w = 0.16f;
    b.hip_w = 0.085f;
    b.upper_arm = 0.23f;
    b.forearm = 0.22f;
    b.head_r = 0.16f;
    b.head_shape = {1.1f, 0.95f, 1.0f};
    b.chest_r = {0.16f, 0.15f, 0.115f};
    b.belly_r = {0.15f, 0.13f, 0.13f};
    b.pelvis_r = {0.14f, 0.09f, 0.1f};
    b.arm_r = 0.04f;
    b.wrist_r = 0.032f;
    b.hand_r = 0.045f;
    b.thigh_r = 0.058f;
    b.ankle_r = 0.036f;
    b.foot_half = {0.045f, 0.035f, 0.1f};
    b.hunch = 0.25f;
    b.arms_out = 0.12f;
    Motion mo;
    mo.walk_period = 0.55f;
    mo.stride = 0.6f;
    mo.arm_swing = 0.5f;
    mo.bob = 0.025f;
    mo.idle_period = 1.6f;
    mo.attack = AttackStyle::Stab;
    ModelDesc m;
    m.name = "goblin";
    Palette pal(m);
    const Joints j = place(b);
    Rig rig = make_rig(b, j);
    MeshBuilder mb;
    Look look;
    look.skin = pal("skin", {0.42f, 0.66f, 0.24f});
    look.torso = look.skin;
    look.pelvis = pal("loincloth", {0.45f, 0.3f, 0.16f});
    look.upper_arm = look.forearm = look.hand = look.thigh = look.shin = look.foot = look.skin;
    look.eyes = pal("eyes", {0.98f, 0.85f, 0.15f}, 0.4f);
    flesh_body(mb, b, j, look);
    const glm::vec3 hc = head_centre(b, j);
    mb.material(look.skin);
    mb.bind(Head);
    // Long ears swept out and up, and a big pointed nose.
    for (float sx : {1.0f, -1.0f})
        mb.cone(hc + glm::vec3(sx * 0.12f, 0.02f, -0.01f),
                hc + glm::vec3(sx * 0.34f, 0.12f, -0.06f), 0.045f, 6);
    mb.cone(hc + glm::vec3(0, -0.01f, 0.12f), hc + glm::vec3(0, -0.05f, 0.24f), 0.03f, 6);
    mb.material(pal("belt", {0.3f, 0.2f, 0.1f}));
    mb.bind(Hips);
    mb.box(j.at[Hips] + glm::vec3(0, -0.1f, 0.09f), {0.08f, 0.1f, 0.01f}, euler(0.1f));
    // A crude dagger.
    const glm::vec3 h = j.at[HandR] + glm::vec3(0, -b.hand_r * 0.9f, 0.01f);
    mb.bind(HandR);
    mb.material(pal("grip", {0.35f, 0.22f, 0.1f}));
    mb.limb(h - glm::vec3(0, 0, 0.06f), h + glm::vec3(0, 0, 0.05f), 0.016f, 0.016f, 6);
    mb.material(pal("blade", {0.6f, 0.58f, 0.55f}, 0.45f, 0.7f));
    mb.box(h + glm::vec3(0, 0, 0.16f), {0.007f, 0.03f, 0.1f});
    mb.cone(h + glm::vec3(0, 0, 0.26f), h + glm::vec3(0, 0, 0.32f), 0.03f, 4);
    finish_monster(m, rig, mb, mo);
    return m;
}

// Wide and heavy rather than tall: the shoulders are at 0.85 + 0.25 + 0.28 = 1.38, below the
// player's 1.45, but 0.33 out to each side instead of 0.2. The slow walk dips deeper, by 0.045.
ModelDesc orc() {
    Body b;
    b.ankle = 0.09f;
    b.shin = 0.38f;
    b.thigh = 0.38f;
    b.spine = 0.25f;
    b.chest_to_shoulder = 0.28f;
    b.neck = 0.02f;
    b.shoulder_w = 0.33f;
    b.hip_w = 0.15f;
    b.upper_arm = 0.34f;
    b.forearm = 0.31f;
    b.head_r = 0.15f;
    b.head_shape = {1.05f, 1.0f, 1.0f};
    b.chest_r = {0.33f, 0.26f, 0.2f};
    b.belly_r = {0.26f, 0.2f, 0.2f};
    b.pelvis_r = {0.22f, 0.13f, 0.15f};
    b.arm_r = 0.1f;
    b.wrist_r = 0.075f;
    b.hand_r = 0.075f;
    b.thigh_r = 0.12f;
    b.ankle_r = 0.075f;
    b.foot_half = {0.08f, 0.05f, 0.14f};
    b.hunch = 0.45f;
    b.arms_out = 0.1f;
    Motion mo;
    mo.walk_period = 1.0f;
    mo.stride = 0.42f;
    mo.knee = 0.6f;
    mo.arm_swing = 0.3f;
    mo.bob = 0.045f;
    mo.idle_period = 3.0f;
    mo.attack = AttackStyle::Smash;
    ModelDesc m;
    m.name = "orc";
    Palette pal(m);
    const Joints j = place(b);
    Rig rig = make_rig(b, j);
    MeshBuilder mb;
    Look look;
    look.skin = pal("skin", {0.3f, 0.45f, 0.2f});
    look.torso = pal("leather", {0.4f, 0.26f, 0.14f});
    look.pelvis = pal("kilt", {0.3f, 0.2f, 0.12f});
    look.upper_arm = look.forearm = look.hand = look.skin;
    look.thigh = look.pelvis;
    look.shin = look.skin;
    look.foot = pal("boots", {0.2f, 0.14f, 0.1f});
    look.eyes = pal("eyes", {0.85f, 0.15f, 0.1f}, 0.4f);
    flesh_body(mb, b, j, look);
    const glm::vec3 hc = head_centre(b, j);
    mb.bind(Head);
    // Heavy jaw with tusks, brow ridge.
    mb.material(look.skin);
    mb.ellipsoid(hc + glm::vec3(0, -0.08f, 0.06f), {0.13f, 0.075f, 0.1f});
    mb.ellipsoid(hc + glm::vec3(0, 0.06f, 0.1f), {0.13f, 0.035f, 0.06f});
    mb.material(pal("tusk", {0.95f, 0.92f, 0.8f}, 0.5f));
    for (float sx : {1.0f, -1.0f})
        mb.cone(hc + glm::vec3(sx * 0.075f, -0.07f, 0.14f),
                hc + glm::vec3(sx * 0.09f, 0.04f, 0.17f), 0.022f, 6);
    // Shoulder pads and a belt with a buckle.
    const int iron = pal("iron", {0.45f, 0.45f, 0.48f}, 0.45f, 0.8f);
    mb.material(iron);
    for (int o : {0, 3}) {
        const float sx = o == 0 ? 1.0f : -1.0f;
        mb.bind(UpperArmL + o);
        mb.ellipsoid(j.at[UpperArmL + o] + glm::vec3(sx * 0.03f, 0.05f, 0), {0.15f, 0.09f, 0.15f});
    }
    mb.bind(Hips);
    mb.material(pal("belt", {0.18f, 0.12f, 0.08f}));
    mb.cylinder(j.at[Hips] + glm::vec3(0, 0.08f, 0), j.at[Hips] + glm::vec3(0, 0.16f, 0), 0.24f,
                0.24f, 14);
    // A spiked club.
    const glm::vec3 h = j.at[HandR] + glm::vec3(0, -b.hand_r * 0.9f, 0.01f);
    mb.bind(HandR);
    mb.material(pal("club", {0.45f, 0.3f, 0.16f}));
    mb.limb(h - glm::vec3(0, 0, 0.12f), h + glm::vec3(0, 0, 0.6f), 0.035f, 0.085f, 8);
    mb.material(iron);
    for (int i = 0; i < 5; ++i) {
        // Five spikes, 72 degrees apart, ring the club at 0.5 from the palm. Their bases lie 0.07
        // from the axis, inside the club's radius of about 0.078 there, so no gap shows, and the
        // tips reach 0.14.
        const float a = 2 * kPi * static_cast<float>(i) / 5.0f;
        const glm::vec3 dir(std::cos(a), std::sin(a), 0);
        const glm::vec3 base = h + glm::vec3(0, 0, 0.5f) + dir * 0.07f;
        mb.cone(base, base + dir * 0.07f, 0.02f, 4);
    }
    finish_monster(m, rig, mb, mo);
    return m;
}

// Thin, with long arms: 0.32 + 0.32 hangs the wrists at 1.33 - 0.64 = 0.69 in the bind pose. The
// strong hunch and arms_forward act only through the rest rotations. Without a weapon both arms
// swing equally, though arm_swing is just 0.15.
ModelDesc ghoul() {
    Body b;
    b.ankle = 0.07f;
    b.shin = 0.4f;
    b.thigh = 0.4f;
    b.spine = 0.24f;
    b.chest_to_shoulder = 0.22f;
    b.neck = 0.05f;
    b.shoulder_w = 0.18f;
    b.hip_w = 0.09f;
    b.upper_arm = 0.32f;
    b.forearm = 0.32f;
    b.head_r = 0.12f;
    b.head_shape = {0.9f, 1.15f, 1.0f};
    b.chest_r = {0.17f, 0.17f, 0.11f};
    b.belly_r = {0.12f, 0.13f, 0.09f};
    b.pelvis_r = {0.13f, 0.09f, 0.1f};
    b.arm_r = 0.04f;
    b.wrist_r = 0.03f;
    b.hand_r = 0.055f;
    b.thigh_r = 0.055f;
    b.ankle_r = 0.035f;
    b.foot_half = {0.045f, 0.035f, 0.1f};
    b.hunch = 0.7f;
    b.arms_forward = 0.5f;
    b.arms_out = 0.15f;
    Motion mo;
    mo.walk_period = 1.1f;
    mo.stride = 0.35f;
    mo.knee = 0.5f;
    mo.arm_swing = 0.15f;
    mo.bob = 0.04f;
    mo.idle_period = 2.0f;
    mo.holds_weapon = false;
    mo.attack = AttackStyle::Claw;
    ModelDesc m;
    m.name = "ghoul";
    Palette pal(m);
    const Joints j = place(b);
    Rig rig = make_rig(b, j);
    MeshBuilder mb;
    Look look;
    look.skin = pal("skin", {0.55f, 0.63f, 0.72f});
    look.torso = look.skin;
    look.pelvis = pal("rags", {0.22f, 0.2f, 0.26f});
    look.upper_arm = look.forearm = look.hand = look.thigh = look.shin = look.foot = look.skin;
    look.eyes = pal("eyes", {0.75f, 1.0f, 0.85f}, 0.3f);
    flesh_body(mb, b, j, look);
    const glm::vec3 hc = head_centre(b, j);
    // Gaping jaw, claws and hanging rags.
    mb.bind(Head);
    mb.material(pal("mouth", {0.15f, 0.05f, 0.08f}));
    mb.ellipsoid(hc + glm::vec3(0, -0.07f, 0.095f), {0.05f, 0.035f, 0.02f});
    mb.material(pal("claw", {0.9f, 0.88f, 0.78f}, 0.5f));
    for (int o : {0, 3}) {
        mb.bind(HandL + o);
        const glm::vec3 w = j.at[HandL + o];
        for (int c = 0; c < 3; ++c) {
            // dx is -0.025, 0 and 0.025 for the three claws; the factor 1.4 at the tip spreads
            // them to 0.035.
            const float dx = (static_cast<float>(c) - 1.0f) * 0.025f;
            mb.cone(w + glm::vec3(dx, -0.09f, 0.02f), w + glm::vec3(dx * 1.4f, -0.2f, 0.06f),
                    0.012f, 4);
        }
    }
    mb.material(look.pelvis);
    mb.bind(Hips);
    mb.box(j.at[Hips] + glm::vec3(0.02f, -0.16f, 0.09f), {0.1f, 0.13f, 0.01f}, euler(0.15f));
    mb.box(j.at[Hips] + glm::vec3(-0.03f, -0.13f, -0.09f), {0.11f, 0.11f, 0.01f}, euler(-0.15f));
    finish_monster(m, rig, mb, mo);
    return m;
}

// The skeleton is bones only: thin limbs, knobbly joints, ribs and a skull.
ModelDesc skeleton() {
    // Does without flesh_body and Look; thin shapes go straight onto the joints from place. It
    // still shares the rig layout, so the common clips and the sword work unchanged.
    Body b;
    b.shin = 0.39f;
    b.spine = 0.24f;
    b.chest_to_shoulder = 0.23f;
    b.thigh = 0.41f;
    b.shoulder_w = 0.19f;
    b.hip_w = 0.1f;
    b.head_r = 0.12f;
    b.arms_out = 0.1f;
    b.hunch = 0.08f;
    Motion mo;
    mo.walk_period = 0.85f;
    mo.stride = 0.45f;
    mo.arm_swing = 0.35f;
    mo.idle_period = 2.0f;
    mo.attack = AttackStyle::Sword;
    ModelDesc m;
    m.name = "skeleton";
    Palette pal(m);
    const Joints j = place(b);
    Rig rig = make_rig(b, j);
    MeshBuilder mb;
    const int bone = pal("bone", {0.92f, 0.9f, 0.8f}, 0.7f);
    const int dark = pal("sockets", {0.06f, 0.05f, 0.05f});
    const glm::vec3 hips = j.at[Hips], chest = j.at[Chest];
    mb.material(bone);
    // Pelvis and spine.
    mb.bind(Hips);
    mb.ellipsoid(hips, {0.14f, 0.07f, 0.08f});
    mb.bind(Binding{Hips, Chest, hips, chest, 0.3f, 0.8f});
    mb.limb(hips, chest + glm::vec3(0, 0.25f, 0), 0.03f, 0.028f, 6);
    // Ribs: flattened rings narrowing downwards.
    mb.bind(Chest);
    for (int r = 0; r < 4; ++r) {
        const float y = chest.y + 0.06f + 0.055f * static_cast<float>(r);
        const float w = 0.12f + 0.012f * static_cast<float>(r);
        mb.ellipsoid({0, y, 0.01f}, {w, 0.018f, 0.09f}, glm::quat(1, 0, 0, 0), 3, 12);
    }
    mb.limb({-b.shoulder_w, chest.y + 0.25f, 0}, {b.shoulder_w, chest.y + 0.25f, 0}, 0.022f, 0.022f,
            6);
    // Skull with dark sockets and a jaw.
    mb.bind(Head);
    const glm::vec3 head = j.at[Head];
    mb.limb(head - glm::vec3(0, 0.04f, 0), head + glm::vec3(0, 0.06f, 0), 0.025f, 0.025f, 6);
    const glm::vec3 hc = head + glm::vec3(0, 0.15f, 0.01f);
    mb.ellipsoid(hc, {0.11f, 0.12f, 0.12f}, glm::quat(1, 0, 0, 0), 8, 14);
    mb.box(hc + glm::vec3(0, -0.1f, 0.04f), {0.065f, 0.03f, 0.065f});
    mb.material(dark);
    for (float sx : {1.0f, -1.0f})
        mb.ellipsoid(hc + glm::vec3(sx * 0.045f, 0.005f, 0.095f), {0.032f, 0.035f, 0.03f},
                     glm::quat(1, 0, 0, 0), 4, 8);
    mb.box(hc + glm::vec3(0, -0.05f, 0.112f), {0.012f, 0.02f, 0.01f});
    // Limbs with knobbly joints.
    mb.material(bone);
    for (int o : {0, 3}) {
        const glm::vec3 sh = j.at[UpperArmL + o], el = j.at[ForearmL + o], wr = j.at[HandL + o];
        // Each limb piece is tied to a single joint instead of blending across two, so it stays
        // rigid as a bone should; the knobs cover the places where pieces meet.
        mb.bind(UpperArmL + o);
        mb.limb(sh, el, 0.025f, 0.02f, 6);
        mb.ellipsoid(sh, glm::vec3(0.04f), glm::quat(1, 0, 0, 0), 4, 6);
        mb.bind(ForearmL + o);
        mb.limb(el, wr, 0.02f, 0.018f, 6);
        mb.ellipsoid(el, glm::vec3(0.03f), glm::quat(1, 0, 0, 0), 4, 6);
        mb.bind(HandL + o);
        mb.ellipsoid(wr + glm::vec3(0, -0.05f, 0.01f), {0.03f, 0.05f, 0.035f},
                     glm::quat(1, 0, 0, 0), 4, 6);
        const glm::vec3 hp = j.at[ThighL + o], kn = j.at[ShinL + o], an = j.at[FootL + o];
        mb.bind(ThighL + o);
        mb.limb(hp, kn, 0.032f, 0.026f, 6);
        mb.bind(ShinL + o);
        mb.limb(kn, an, 0.026f, 0.022f, 6);
        mb.ellipsoid(kn, glm::vec3(0.04f), glm::quat(1, 0, 0, 0), 4, 6);
        mb.bind(FootL + o);
        mb.box(glm::vec3(an.x, 0.03f, 0.05f), {0.04f, 0.03f, 0.1f});
    }
    const int grip = pal("grip", {0.25f, 0.18f, 0.12f});
    const int rust = pal("rust", {0.5f, 0.3f, 0.18f}, 0.8f, 0.4f);
    sword(mb, j, b, grip, rust, rust, 0.55f);
    finish_monster(m, rig, mb, mo);
    return m;
}

} // namespace

// These names equal the m.name each design sets, which also prefixes its mesh and node names;
// change both together.
std::string character_name(CharacterKind kind) {
    switch (kind) {
    case CharacterKind::Player:
        return "player";
    case CharacterKind::Skeleton:
        return "skeleton";
    case CharacterKind::Goblin:
        return "goblin";
    case CharacterKind::Orc:
        return "orc";
    case CharacterKind::Ghoul:
        return "ghoul";
    case CharacterKind::Vendor:
        return "vendor";
    }
    return "";
}

ModelDesc build_character(CharacterKind kind) {
    switch (kind) {
    case CharacterKind::Player:
        return player();
    case CharacterKind::Skeleton:
        return skeleton();
    case CharacterKind::Goblin:
        return goblin();
    case CharacterKind::Orc:
        return orc();
    case CharacterKind::Ghoul:
        return ghoul();
    case CharacterKind::Vendor:
        return vendor();
    }
    return {};
}

} // namespace assetgen
