/*
 * Turns a bone list into glTF joints, a skin and sampled clips. Bones are added first, add_rig
 * then writes their node indices into the rig, and sample_clip relies on those indices to address
 * its channels. Bone order is shared by the nodes, the skin's joints and the rotations of a pose.
 */
#include "rig.hpp"

#include <glm/gtc/matrix_transform.hpp>

namespace assetgen {

int add_bone(Rig& rig, const std::string& name, int parent, glm::vec3 head) {
    rig.bones.push_back(BoneDef{name, parent, head, glm::quat(1, 0, 0, 0)});
    return static_cast<int>(rig.bones.size() - 1);
}

int add_rig(ModelDesc& model, Rig& rig) {
    // Drops indices from an earlier call, so the rig refers to the model it was added to last.
    rig.nodes.clear();
    for (const BoneDef& b : rig.bones) {
        NodeDesc n;
        n.name = b.name;
        // Heads are in model space but node translations are relative to the parent: a head at 1.5
        // under a parent at 1.0 gives 0.5.
        n.translation = b.parent < 0 ? b.head : b.head - rig.bones[b.parent].head;
        n.rotation = b.rest;
        model.nodes.push_back(n);
        rig.nodes.push_back(static_cast<int>(model.nodes.size() - 1));
    }
    SkinDesc skin;
    skin.name = "armature";
    for (std::size_t i = 0; i < rig.bones.size(); ++i) {
        const BoneDef& b = rig.bones[i];
        if (b.parent >= 0) model.nodes[rig.nodes[b.parent]].children.push_back(rig.nodes[i]);
        skin.joints.push_back(rig.nodes[i]);
        // The bind pose has no rotation, so each joint's inverse bind is a plain translation.
        skin.inverse_bind.push_back(glm::translate(glm::mat4(1.0f), -b.head));
    }
    // Needs at least one bone.
    skin.skeleton = rig.nodes[0];
    model.skins.push_back(skin);
    return static_cast<int>(model.skins.size() - 1);
}

glm::quat euler(float pitch, float yaw, float roll) {
    // The rightmost factor acts first on a vector: roll, then pitch, then yaw about the fixed
    // axes.
    return glm::angleAxis(yaw, glm::vec3(0, 1, 0)) * glm::angleAxis(pitch, glm::vec3(1, 0, 0)) *
           glm::angleAxis(roll, glm::vec3(0, 0, 1));
}

Pose rest_pose(const Rig& rig) {
    return Pose{std::vector<glm::quat>(rig.bones.size(), glm::quat(1, 0, 0, 0)), glm::vec3(0.0f)};
}

AnimationDesc sample_clip(const std::string& name, const Rig& rig,
                          const std::function<Pose(float)>& pose, float duration, int keys) {
    AnimationDesc anim;
    anim.name = name;
    std::vector<float> times;
    std::vector<Pose> poses;
    // Both ends are sampled, so keys must be at least 1; a duration of 1 with 4 keys gives 0,
    // 0.25, 0.5, 0.75 and 1.
    for (int k = 0; k <= keys; ++k) {
        const float t = duration * static_cast<float>(k) / static_cast<float>(keys);
        times.push_back(t);
        poses.push_back(pose(t));
    }
    ChannelDesc root;
    root.node = rig.nodes[0];
    root.path = ChannelPath::Translation;
    root.times = times;
    // The channel replaces the node's translation, so the head position has to be added to the
    // offset.
    for (const Pose& p : poses)
        root.translations.push_back(rig.bones[0].head + p.root_offset);
    anim.channels.push_back(root);
    for (std::size_t b = 0; b < rig.bones.size(); ++b) {
        ChannelDesc c;
        c.node = rig.nodes[b];
        c.path = ChannelPath::Rotation;
        c.times = times;
        // With rest on the left, the pose rotation acts within the rested frame; each pose needs a
        // rotation for every bone.
        for (const Pose& p : poses)
            c.rotations.push_back(rig.bones[b].rest * p.rotations[b]);
        anim.channels.push_back(c);
    }
    return anim;
}

} // namespace assetgen
