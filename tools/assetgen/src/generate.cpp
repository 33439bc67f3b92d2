/*
 * Turns fixed lists of asset names into files under a root directory: models as .glb, terrain
 * textures and icons as .png. The name lists drive both the path listing and the writing, but each
 * builds its relative paths separately, so a change to a folder or extension must be made in both.
 * Writing stops at the first failure and leaves earlier files in place.
 */
#include "generate.hpp"

#include "characters.hpp"
#include "icons.hpp"
#include "props.hpp"
#include "textures.hpp"

#include <filesystem>

namespace assetgen {

namespace fs = std::filesystem;

std::vector<std::string> model_names() {
    return {"player", "skeleton", "goblin", "orc", "ghoul", "vendor", "tree", "rock"};
}

// Character names are matched through character_name, so they must agree with the strings in
// model_names. An unknown name yields a value-initialised ModelDesc, not an error.
ModelDesc build_model(const std::string& name) {
    for (CharacterKind k : {CharacterKind::Player, CharacterKind::Skeleton, CharacterKind::Goblin,
                            CharacterKind::Orc, CharacterKind::Ghoul, CharacterKind::Vendor})
        if (character_name(k) == name) return build_character(k);
    if (name == "tree") return build_tree();
    if (name == "rock") return build_rock();
    return {};
}

std::vector<std::string> asset_paths() {
    std::vector<std::string> out;
    for (const std::string& m : model_names())
        out.push_back("models/" + m + ".glb");
    for (const std::string& t : terrain_texture_names())
        out.push_back("textures/" + t + ".png");
    for (const std::string& g : gui_icon_names())
        out.push_back("textures/gui/" + g + ".png");
    for (const std::string& i : item_icon_names())
        out.push_back("textures/items/" + i + ".png");
    return out;
}

Status generate_all(const std::string& root) {
    std::error_code ec;
    // Creating "textures/gui" also creates "textures", which the terrain images need. Directories
    // that already exist are not an error, so reruns work.
    for (const char* dir : {"models", "textures/gui", "textures/items"}) {
        fs::create_directories(fs::path(root) / dir, ec);
        if (ec)
            return {false,
                    "cannot create " + (fs::path(root) / dir).string() + ": " + ec.message()};
    }
    for (const std::string& m : model_names()) {
        Status s = write_glb(build_model(m), (fs::path(root) / "models" / (m + ".glb")).string());
        if (!s.ok) return s;
    }
    // Takes a path relative to root, and turns save_png's bool into a Status naming the full path.
    auto png = [&root](const Image& img, const std::string& rel) -> Status {
        const std::string path = (fs::path(root) / rel).string();
        if (!save_png(img, path)) return {false, "could not write " + path};
        return {};
    };
    for (const std::string& t : terrain_texture_names())
        if (Status s = png(paint_terrain(t), "textures/" + t + ".png"); !s.ok) return s;
    for (const std::string& g : gui_icon_names())
        if (Status s = png(paint_icon(g), "textures/gui/" + g + ".png"); !s.ok) return s;
    for (const std::string& i : item_icon_names())
        if (Status s = png(paint_icon(i), "textures/items/" + i + ".png"); !s.ok) return s;
    return {};
}

} // namespace assetgen
