#pragma once
// The standard physically based material. Defaults: white, no texture, perceptual roughness
// 0.5, metallic 0, reflectance 0.5, opaque, lit, back faces culled, fog on, identity uv transform.
#include "engine/assets/handle.hpp"
#include "engine/core/color.hpp"
#include "engine/render/image.hpp"
#include <glm/glm.hpp>
#include <optional>

namespace engine {

enum class AlphaMode : std::uint8_t { Opaque, Mask, Blend };

struct StandardMaterial {
    Color base_color = Color::white();
    std::optional<Handle<Image>> base_color_texture;
    Color emissive = Color::black();
    float perceptual_roughness = 0.5f;
    float metallic = 0.0f;
    float reflectance = 0.5f;
    AlphaMode alpha_mode = AlphaMode::Opaque;
    float alpha_cutoff = 0.5f; // for AlphaMode::Mask
    bool unlit = false;
    bool double_sided = false; // when set, back faces are drawn too
    bool fog_enabled = true;
    // 2D affine transform applied to uv0: uv' = uv_transform * vec3(uv, 1).
    glm::mat3 uv_transform{1.0f};
};

} // namespace engine
