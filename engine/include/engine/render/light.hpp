#pragma once
// Lights in physical units, and the shadow opt-out markers.
//
// A directional light shines along its entity's forward axis (local -z) with an illuminance in
// lux; only the first directional light is drawn. Its shadow map covers everything each camera
// sees (shadow_fit.hpp). Point lights take their intensity in lumens and fade to nothing at
// `range`; their shadow switch is kept but point lights draw no shadow maps. The ambient light is
// one global setting (a resource), colour times brightness in cd/m^2.
// Defaults: directional white, 10000 lux, shadows off, depth bias 0.02, normal bias 1.8 (in shadow
// map texels); point white, 1000000 lm, range 20, radius 0, shadows off; ambient white, 80.
#include "engine/core/color.hpp"

namespace engine {

struct DirectionalLight {
    Color color = Color::white();
    float illuminance = 10000.0f; // lux
    bool shadows_enabled = false;
    float shadow_depth_bias = 0.02f;
    float shadow_normal_bias = 1.8f;
};

struct PointLight {
    Color color = Color::white();
    float intensity = 1000000.0f; // lumens
    float range = 20.0f;
    float radius = 0.0f;
    bool shadows_enabled = false; // accepted; point lights cast no shadows here
};

struct AmbientLight {
    Color color = Color::white();
    float brightness = 80.0f; // cd/m^2
};

// Marker: the entity's mesh casts no shadow.
struct NotShadowCaster {};
// Marker: the entity's mesh receives no shadow.
struct NotShadowReceiver {};

} // namespace engine
