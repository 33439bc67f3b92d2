// assetgen characters: the player, the vendor and the four mob kinds as skinned models.
//
// What it does: one humanoid rig (hips, chest, head, three bones per arm and per leg) sized
// per design, body parts skinned rigidly or blended at the joints, and the clips the game
// addresses by index: player attack, idle, sit, walk; mobs attack, idle, walk; vendor idle.
// What it does not: no facial rigs, no cloth, no per-vertex colours.
// How to use: build_character(CharacterKind::Orc) gives the model ready for write_glb.
#pragma once

#include "model.hpp"

#include <string>

namespace assetgen {

enum class CharacterKind { Player, Skeleton, Goblin, Orc, Ghoul, Vendor };

// File stem of a character's model ("player", "orc", ...).
std::string character_name(CharacterKind kind);

// The full model of one character: scene 0 with the skinned mesh and its rig, and its clips.
ModelDesc build_character(CharacterKind kind);

} // namespace assetgen
