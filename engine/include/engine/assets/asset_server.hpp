#pragma once
// The asset server: loads files by path relative to the asset root, off the main thread.
//
// `load*` returns a handle at once; a worker thread reads and parses the file, and
// `apply_loaded` (called once per frame on the main thread) moves finished results into the
// stores. Loading the same path again (with the same image settings, or the same label) gives
// the same handle. Paths may carry a glTF label: "models/x.glb#Scene0", "models/x.glb#Animation3".
// A missing or broken file logs one error line and leaves its handles without an asset;
// nothing else is affected. Paths that are absolute or climb out of the root with ".." are refused.
// Not thread-safe itself: call it from the main thread only. Not here: hot reloading, unloading.
//
//   auto& server = world.resource_mut<AssetServer>();          // put there by AssetPlugin
//   Handle<Scene> hero = server.load<Scene>("models/player.glb#Scene0");
//   Handle<Image> water = server.load_with_settings("textures/water.png", repeat_nearest);
//   // later frames: world.resource<Assets<Scene>>().get(hero) once loaded
#include "engine/assets/asset_stores.hpp"
#include <condition_variable>
#include <deque>
#include <filesystem>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <string_view>
#include <thread>
#include <unordered_map>
#include <variant>

namespace engine {

enum class LoadState : std::uint8_t { NotLoaded, Loading, Loaded, Failed };

class AssetServer {
public:
    // Serves files under `root`; handles come from the id counters of `stores`.
    AssetServer(std::filesystem::path root, const AssetStores& stores);
    ~AssetServer();
    AssetServer(const AssetServer&) = delete;
    AssetServer& operator=(const AssetServer&) = delete;
    // Movable so that it can live as a world resource; the worker moves along.
    AssetServer(AssetServer&&) noexcept = default;
    AssetServer& operator=(AssetServer&& other) noexcept;

    const std::filesystem::path& root() const { return root_; }

    // An image with the loader's default sampler (clamp to edge, linear filtering).
    Handle<Image> load_image(std::string_view path) {
        return load_with_settings(path, ImageSampler{});
    }
    // An image drawn with `sampler` in place of the default.
    Handle<Image> load_with_settings(std::string_view path, const ImageSampler& sampler);
    // A whole glTF/GLB file.
    Handle<Gltf> load_gltf(std::string_view path);
    // Scene `index` of a glTF file.
    Handle<Scene> load_scene(std::string_view path, std::uint32_t index);
    // Animation `index` of a glTF file.
    Handle<AnimationClip> load_animation(std::string_view path, std::uint32_t index);

    // Typed load; a label in the path picks a sub-asset ("#Scene0", "#Animation1").
    template <class T>
    Handle<T> load(std::string_view path);

    // Moves finished loads into `stores` and logs failures; returns the number of files handled.
    std::size_t apply_loaded(const AssetStores& stores);

    template <class T>
    LoadState load_state(Handle<T> h) const {
        auto it = states_.find(key<T>(h));
        return it == states_.end() ? LoadState::NotLoaded : it->second;
    }
    template <class T>
    bool is_loaded(Handle<T> h) const {
        return load_state(h) == LoadState::Loaded;
    }
    // Files queued or being parsed, and results not yet applied.
    std::size_t pending() const { return pending_; }

private:
    enum class Kind : std::uint8_t { Image, Gltf, Scene, Clip };
    struct Job;
    struct Done;
    struct GltfEntry {
        Handle<Gltf> gltf;
        std::map<std::uint32_t, Handle<Scene>> scenes;
        std::map<std::uint32_t, Handle<AnimationClip>> clips;
        LoadState state = LoadState::Loading;
    };
    struct ImageEntry {
        ImageSampler sampler;
        Handle<Image> handle;
    };
    struct Queue; // shared with the worker

    template <class T>
    static std::uint64_t key(Handle<T> h);
    GltfEntry& gltf_entry(const std::string& path);
    bool path_allowed(const std::string& path) const;
    void shutdown();
    void set_state(Kind kind, std::uint32_t id, LoadState state) {
        states_[(std::uint64_t(kind) << 32) | id] = state;
    }

    std::filesystem::path root_;
    std::shared_ptr<std::atomic<std::uint32_t>> image_ids_, gltf_ids_, scene_ids_, clip_ids_;
    std::map<std::string, std::vector<ImageEntry>> images_;
    std::map<std::string, GltfEntry> gltfs_;
    std::unordered_map<std::uint64_t, LoadState> states_;
    std::size_t pending_ = 0;
    std::shared_ptr<Queue> queue_;
    std::thread worker_;
};

template <>
inline std::uint64_t AssetServer::key(Handle<Image> h) {
    return (std::uint64_t(Kind::Image) << 32) | h.id;
}
template <>
inline std::uint64_t AssetServer::key(Handle<Gltf> h) {
    return (std::uint64_t(Kind::Gltf) << 32) | h.id;
}
template <>
inline std::uint64_t AssetServer::key(Handle<Scene> h) {
    return (std::uint64_t(Kind::Scene) << 32) | h.id;
}
template <>
inline std::uint64_t AssetServer::key(Handle<AnimationClip> h) {
    return (std::uint64_t(Kind::Clip) << 32) | h.id;
}

template <>
Handle<Image> AssetServer::load<Image>(std::string_view path);
template <>
Handle<Gltf> AssetServer::load<Gltf>(std::string_view path);
template <>
Handle<Scene> AssetServer::load<Scene>(std::string_view path);
template <>
Handle<AnimationClip> AssetServer::load<AnimationClip>(std::string_view path);

// Splits "file#Label" into the file path and the label ("" when there is none).
std::pair<std::string, std::string> split_label(std::string_view path);

} // namespace engine
