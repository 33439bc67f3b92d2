/*
 * Loads images and glTF files in the background while giving out handles at once. A load call
 * takes an id from the store's shared counter, queues a job and returns; one worker thread reads
 * and decodes the file and files the result as done. apply_loaded() then moves results into the
 * stores and settles the load states. Just the Queue is shared with the worker, under its mutex.
 * The caches, states and pending count have no lock, so loads and apply_loaded() must not run at
 * the same time.
 */
#include "engine/assets/asset_server.hpp"
#include "engine/assets/gltf_loader.hpp"
#include "engine/assets/image_loader.hpp"
#include "engine/log/log.hpp"
#include "engine/platform/files.hpp"
#include "engine/platform/utf8_path.hpp"
#include <charconv>

namespace engine {
namespace {

void log_failure(const std::string& path, const std::string& why) {
    log::error("assets", path + ": " + why);
}

// The file's bytes; anything that is not a readable regular file (a folder, a pipe) fails here.
LoadResult<std::vector<std::uint8_t>> read_asset(const std::filesystem::path& file) {
    FileRead read = read_file(file);
    if (!read) return LoadResult<std::vector<std::uint8_t>>::fail(std::move(read.error));
    return LoadResult<std::vector<std::uint8_t>>::ok(
        std::vector<std::uint8_t>(read.value->begin(), read.value->end()));
}

// "Scene3" with prefix "Scene" gives 3.
std::optional<std::uint32_t> label_index(std::string_view label, std::string_view prefix) {
    // The rest after the prefix must be a whole number that fits 32 bits: "Scene", "Scene3x" and
    // "Scene-1" all give nothing.
    if (label.substr(0, prefix.size()) != prefix) return std::nullopt;
    auto digits = label.substr(prefix.size());
    std::uint32_t n = 0;
    auto [end, ec] = std::from_chars(digits.data(), digits.data() + digits.size(), n);
    if (digits.empty() || ec != std::errc() || end != digits.data() + digits.size())
        return std::nullopt;
    return n;
}

} // namespace

// One file to read. The sampler and image handle matter for images only; a glTF job finds its
// handles again through its path.
struct AssetServer::Job {
    Kind kind = Kind::Image; // Image or Gltf: labelled loads ride on their file's job
    std::string path;
    ImageSampler sampler;
    Handle<Image> image;
};

// The variant's alternative always agrees with job.kind, which apply_loaded relies on when it
// picks one.
struct AssetServer::Done {
    Job job;
    std::variant<LoadResult<Image>, LoadResult<ParsedGltf>> result;
};

// Held by shared pointer from both the server and its worker, so its address stays the same when
// the server object is moved.
struct AssetServer::Queue {
    std::mutex mutex;
    std::condition_variable wake;
    std::deque<Job> jobs;
    std::vector<Done> done;
    bool stop = false;
};

// Splits at the last '#': "a.gltf#Scene1" gives "a.gltf" and "Scene1". Without one, the label is
// empty.
std::pair<std::string, std::string> split_label(std::string_view path) {
    auto hash = path.rfind('#');
    if (hash == std::string_view::npos) return {std::string(path), {}};
    return {std::string(path.substr(0, hash)), std::string(path.substr(hash + 1))};
}

AssetServer::AssetServer(std::filesystem::path root, const AssetStores& stores)
    : root_(std::move(root)), image_ids_(stores.images->id_source()),
      gltf_ids_(stores.gltfs->id_source()), scene_ids_(stores.scenes->id_source()),
      clip_ids_(stores.clips->id_source()), queue_(std::make_shared<Queue>()) {
    // The thread captures the queue and a copy of the root, not this, so moving the server does
    // not disturb a running worker.
    worker_ = std::thread([q = queue_, root = root_] {
        for (;;) {
            Job job;
            {
                std::unique_lock lock(q->mutex);
                q->wake.wait(lock, [&] { return q->stop || !q->jobs.empty(); });
                // Stop takes precedence over waiting jobs, which are then dropped.
                if (q->stop) return;
                job = std::move(q->jobs.front());
                q->jobs.pop_front();
            }
            // Reading and decoding happen without the lock, so callers can queue more work
            // meanwhile.
            std::filesystem::path file = root / path_from_utf8(job.path);
            // The failed image is a mere placeholder, because the variant needs some value until
            // the real result replaces it.
            Done done{job, LoadResult<Image>::fail("")};
            auto bytes = read_asset(file);
            if (job.kind == Kind::Image)
                done.result = bytes ? decode_image(*bytes.value, job.sampler)
                                    : LoadResult<Image>::fail(bytes.error);
            else
                done.result = bytes ? parse_gltf(*bytes.value, file.parent_path())
                                    : LoadResult<ParsedGltf>::fail(bytes.error);
            std::lock_guard lock(q->mutex);
            q->done.push_back(std::move(done));
        }
    });
}

AssetServer::~AssetServer() {
    shutdown();
}

AssetServer& AssetServer::operator=(AssetServer&& other) noexcept {
    if (this == &other) return *this;
    // The old worker must be joined first: assigning to a std::thread that is still joinable
    // terminates the program.
    shutdown();
    root_ = std::move(other.root_);
    image_ids_ = std::move(other.image_ids_);
    gltf_ids_ = std::move(other.gltf_ids_);
    scene_ids_ = std::move(other.scene_ids_);
    clip_ids_ = std::move(other.clip_ids_);
    images_ = std::move(other.images_);
    gltfs_ = std::move(other.gltfs_);
    states_ = std::move(other.states_);
    // The count moves along with the queue it describes, leaving the source at zero.
    pending_ = std::exchange(other.pending_, 0);
    queue_ = std::move(other.queue_);
    worker_ = std::move(other.worker_);
    return *this;
}

// Stops the worker and waits for the file it is busy with. Results not yet applied are discarded
// with the queue. Repeated calls do nothing.
void AssetServer::shutdown() {
    if (!queue_) return; // moved from
    {
        std::lock_guard lock(queue_->mutex);
        queue_->stop = true;
    }
    queue_->wake.notify_all();
    if (worker_.joinable()) worker_.join();
    queue_.reset();
}

// Accepts relative paths without a ".." part. Parts are compared whole, so "a..b.png" passes,
// while "a/../b.png" is refused although it would stay inside the root.
bool AssetServer::path_allowed(const std::string& path) const {
    std::filesystem::path p(path);
    if (path.empty() || p.is_absolute() || p.has_root_name() || p.has_root_directory())
        return false;
    for (const auto& part : p)
        if (part == "..") return false;
    return true;
}

// Images are cached by path and sampler together: the same file with two samplers is decoded twice
// and has two handles.
Handle<Image> AssetServer::load_with_settings(std::string_view path_view,
                                              const ImageSampler& sampler) {
    std::string path(path_view);
    auto& list = images_[path];
    for (const auto& e : list)
        if (e.sampler == sampler) return e.handle;
    Handle<Image> h{image_ids_->fetch_add(1)};
    // Stored before the path check, so a refused path is logged once and later calls get the same
    // failed handle.
    list.push_back({sampler, h});
    if (!path_allowed(path)) {
        log_failure(path, "path outside the asset root");
        set_state(Kind::Image, h.id, LoadState::Failed);
        return h;
    }
    set_state(Kind::Image, h.id, LoadState::Loading);
    {
        std::lock_guard lock(queue_->mutex);
        queue_->jobs.push_back({Kind::Image, path, sampler, h});
    }
    queue_->wake.notify_one();
    // Counts jobs queued but not yet taken by apply_loaded, which lowers it for failures as well.
    ++pending_;
    return h;
}

// Finds or creates the single entry for a file. Only the first request queues a job, so scenes,
// clips and the glTF itself share one read, and a failed file is not tried again.
AssetServer::GltfEntry& AssetServer::gltf_entry(const std::string& path) {
    auto [it, inserted] = gltfs_.try_emplace(path);
    if (!inserted) return it->second;
    GltfEntry& e = it->second;
    e.gltf = Handle<Gltf>{gltf_ids_->fetch_add(1)};
    if (!path_allowed(path)) {
        log_failure(path, "path outside the asset root");
        e.state = LoadState::Failed;
    } else {
        {
            std::lock_guard lock(queue_->mutex);
            queue_->jobs.push_back({Kind::Gltf, path, {}, {}});
        }
        queue_->wake.notify_one();
        ++pending_;
    }
    set_state(Kind::Gltf, e.gltf.id, e.state);
    return e;
}

Handle<Gltf> AssetServer::load_gltf(std::string_view path) {
    return gltf_entry(std::string(path)).gltf;
}

// Gives a handle even before the file is parsed. While it is loading, the index is only noted in
// the entry and apply_loaded settles it; if the file has already failed, the new handle takes over
// that state.
Handle<Scene> AssetServer::load_scene(std::string_view path_view, std::uint32_t index) {
    std::string path(path_view);
    GltfEntry& e = gltf_entry(path);
    auto it = e.scenes.find(index);
    if (it != e.scenes.end()) return it->second;
    Handle<Scene> h{scene_ids_->fetch_add(1)};
    LoadState state = e.state;
    if (e.state == LoadState::Loaded) { // loaded without this index: the file has no such scene
        log_failure(path, "no scene " + std::to_string(index));
        state = LoadState::Failed;
    }
    e.scenes.emplace(index, h);
    set_state(Kind::Scene, h.id, state);
    return h;
}

Handle<AnimationClip> AssetServer::load_animation(std::string_view path_view, std::uint32_t index) {
    std::string path(path_view);
    GltfEntry& e = gltf_entry(path);
    auto it = e.clips.find(index);
    if (it != e.clips.end()) return it->second;
    Handle<AnimationClip> h{clip_ids_->fetch_add(1)};
    LoadState state = e.state;
    // Once a file is loaded, its entry lists all of its clips, so an index not found above does
    // not exist.
    if (e.state == LoadState::Loaded) {
        log_failure(path, "no animation " + std::to_string(index));
        state = LoadState::Failed;
    }
    e.clips.emplace(index, h);
    set_state(Kind::Clip, h.id, state);
    return h;
}

template <>
Handle<Image> AssetServer::load<Image>(std::string_view path) {
    return load_image(path);
}

// A label is cut off here, so "a.gltf#Scene1" loads the same glTF as "a.gltf".
template <>
Handle<Gltf> AssetServer::load<Gltf>(std::string_view path) {
    return load_gltf(split_label(path).first);
}

template <>
Handle<Scene> AssetServer::load<Scene>(std::string_view path) {
    auto [file, label] = split_label(path);
    // A path without a label means scene 0.
    auto index = label.empty() ? std::optional<std::uint32_t>(0) : label_index(label, "Scene");
    if (!index) {
        log_failure(std::string(path), "unknown scene label");
        // The caller still gets a unique handle, but no file is queued for it.
        return Handle<Scene>{scene_ids_->fetch_add(1)};
    }
    return load_scene(file, *index);
}

template <>
Handle<AnimationClip> AssetServer::load<AnimationClip>(std::string_view path) {
    auto [file, label] = split_label(path);
    // Unlike scenes, clips have no default: a path without a label is refused.
    auto index = label_index(label, "Animation");
    if (!index) {
        log_failure(std::string(path), "unknown animation label");
        return Handle<AnimationClip>{clip_ids_->fetch_add(1)};
    }
    return load_animation(file, *index);
}

// Takes over finished jobs and returns how many there were, failed ones included.
std::size_t AssetServer::apply_loaded(const AssetStores& stores) {
    std::vector<Done> done;
    {
        std::lock_guard lock(queue_->mutex);
        // Swapping empties the shared list in one short step, so the worker is not held up while
        // assets are stored.
        done.swap(queue_->done);
    }
    for (auto& d : done) {
        --pending_;
        if (d.job.kind == Kind::Image) {
            auto& r = std::get<LoadResult<Image>>(d.result);
            if (!r) {
                log_failure(d.job.path, r.error);
                set_state(Kind::Image, d.job.image.id, LoadState::Failed);
                continue;
            }
            stores.images->insert(d.job.image, std::move(*r.value));
            set_state(Kind::Image, d.job.image.id, LoadState::Loaded);
            continue;
        }
        // The entry was created by gltf_entry when the job was queued, and holds the handles
        // requested since.
        GltfEntry& e = gltfs_[d.job.path];
        auto& r = std::get<LoadResult<ParsedGltf>>(d.result);
        if (!r) {
            log_failure(d.job.path, r.error);
            e.state = LoadState::Failed;
            set_state(Kind::Gltf, e.gltf.id, LoadState::Failed);
            // Handles waiting on this file fail with it, as nothing else would ever settle them.
            for (auto& [i, h] : e.scenes)
                set_state(Kind::Scene, h.id, LoadState::Failed);
            for (auto& [i, h] : e.clips)
                set_state(Kind::Clip, h.id, LoadState::Failed);
            continue;
        }
        // Read now, because the parsed data is moved away by commit_gltf below.
        std::size_t scene_count = r.value->scenes.size(), clip_count = r.value->animations.size();
        // Indices requested before the file was known are checked now: with 2 scenes, a request
        // for index 5 fails.
        for (auto& [i, h] : e.scenes)
            if (i >= scene_count) {
                log_failure(d.job.path, "no scene " + std::to_string(i));
                set_state(Kind::Scene, h.id, LoadState::Failed);
            }
        for (auto& [i, h] : e.clips)
            if (i >= clip_count) {
                log_failure(d.job.path, "no animation " + std::to_string(i));
                set_state(Kind::Clip, h.id, LoadState::Failed);
            }
        Gltf g = commit_gltf(std::move(*r.value), stores, e.scenes, e.clips);
        // Records all scenes of the file, requested or not, so that later load_scene calls find
        // them without another job.
        for (std::uint32_t i = 0; i < g.scenes.size(); ++i) {
            e.scenes[i] = g.scenes[i];
            set_state(Kind::Scene, g.scenes[i].id, LoadState::Loaded);
        }
        for (std::uint32_t i = 0; i < g.animations.size(); ++i) {
            e.clips[i] = g.animations[i];
            set_state(Kind::Clip, g.animations[i].id, LoadState::Loaded);
        }
        e.state = LoadState::Loaded;
        set_state(Kind::Gltf, e.gltf.id, LoadState::Loaded);
        // Comes last because g is moved from here, and the loops above still read its handles.
        stores.gltfs->insert(e.gltf, std::move(g));
    }
    return done.size();
}

} // namespace engine
