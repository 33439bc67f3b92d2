// assetgen rig and clip builder: joint nodes, the skin, and clips sampled from pose functions.
//
// What it does: a Rig lists bones by their bind-pose head position (model space, no rotation)
// and an optional resting rotation (a posture such as a hunch). add_rig appends the joint
// nodes and the skin to a model; sample_clip turns a pose function of time into keyframes
// for every bone, so switching clips never leaves a bone in a stale pose.
// What it does not: no IK, no blending between clips.
// How to use: build a Rig, add_rig(model, rig), then model.animations.push_back(sample_clip(...)).
#pragma once

#include "model.hpp"

#include <functional>
#include <string>
#include <vector>

namespace assetgen {

struct BoneDef {
    std::string name;
    int parent = -1;
    glm::vec3 head{0.0f};                   // joint position in the bind pose
    glm::quat rest{1.0f, 0.0f, 0.0f, 0.0f}; // resting rotation (posture) of the node
};

struct Rig {
    std::vector<BoneDef> bones;
    std::vector<int> nodes; // node index of each bone once added to a model
};

// Adds a bone to the rig; returns its index (the joint index used for skinning).
int add_bone(Rig& rig, const std::string& name, int parent, glm::vec3 head);

// Appends the joint nodes and the skin; returns the skin index. Bone 0 must be the root.
int add_rig(ModelDesc& model, Rig& rig);

// One pose: per bone an extra rotation on top of its rest rotation, and a root offset.
struct Pose {
    std::vector<glm::quat> rotations;
    glm::vec3 root_offset{0.0f};
};

// Rotation from angles in radians: yaw about y, then pitch about x, then roll about z.
glm::quat euler(float pitch, float yaw = 0.0f, float roll = 0.0f);

// A pose with every bone at rest.
Pose rest_pose(const Rig& rig);

// Samples pose(t) at keys + 1 even steps from 0 to duration into a clip keying every bone.
AnimationDesc sample_clip(const std::string& name, const Rig& rig,
                          const std::function<Pose(float)>& pose, float duration, int keys);

} // namespace assetgen
