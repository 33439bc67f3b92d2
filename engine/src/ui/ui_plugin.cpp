#include "engine/ui/ui_plugin.hpp"

#include "engine/log/log.hpp"
#include "engine/platform/button_input.hpp"
#include "engine/platform/frame_runner.hpp"
#include "engine/platform/key_code.hpp"
#include "engine/platform/utf8_path.hpp"
#include "engine/platform/window.hpp"
#include "engine/platform/window_plugin.hpp"
#include "engine/render/gpu_images.hpp"
#include "engine/render/render_plugin.hpp"
#include "engine/ui/ui_renderer.hpp"

#include <epoxy/gl.h>

#include <algorithm>
#include <cstddef>
#include <cstring>
#include <filesystem>
#include <span>
#include <utility>

namespace engine::ui {

namespace {

// GPU side of the UI, created on the first draw (a GL context exists only then).
struct UiRenderContext {
    std::unique_ptr<UiRenderer> renderer{};
    struct Uploaded {
        unsigned gl_name = 0;
        const void* pixels = nullptr; // the image's pixel buffer when uploaded
        std::uint32_t width = 0, height = 0;
    };
    std::unordered_map<std::uint32_t, Uploaded> textures{}; // image id -> GL texture
    UiDrawList list{};
    UiGeometry geometry{};
    bool failed = false;

    UiRenderContext() = default;
    UiRenderContext(UiRenderContext&&) = default;
    UiRenderContext& operator=(UiRenderContext&&) = default;
    // GL objects die with the context; freeing them here could run after it is gone.
    ~UiRenderContext() { (void)renderer.release(); }
};

UiNodeDesc describe(const World& w, Entity e, const Node& node) {
    UiNodeDesc d;
    d.style = node;
    if (const auto* bg = w.get<BackgroundColor>(e)) d.background = bg->color;
    if (const auto* bc = w.get<BorderColor>(e))
        d.border_colors = {bc->left, bc->top, bc->right, bc->bottom};
    if (const auto* br = w.get<BorderRadius>(e))
        d.radius = {br->top_left, br->top_right, br->bottom_right, br->bottom_left};
    if (const auto* t = w.get<Text>(e)) {
        UiText text;
        text.text = t->text;
        if (const auto* f = w.get<TextFont>(e)) {
            text.size = f->size;
            text.font = f->font;
        }
        if (const auto* c = w.get<TextColor>(e)) text.color = c->color;
        if (const auto* s = w.get<TextShadow>(e)) text.shadow = *s;
        d.text = std::move(text);
    }
    if (const auto* img = w.get<ImageNode>(e)) {
        d.image = UiTexture{};
        d.image_tint = img->color;
        if (const auto* store = w.try_resource<Assets<Image>>())
            if (const Image* im = store->get(img->image))
                d.image_size = {static_cast<float>(im->width), static_cast<float>(im->height)};
    }
    if (const auto* z = w.get<GlobalZIndex>(e)) d.global_z = z->value;
    if (const auto* i = w.get<Interaction>(e)) {
        d.has_interaction = true;
        d.interaction = *i;
    }
    d.pick = w.has<Button>(e) ? PickMode::Block : PickMode::Pass;
    if (const auto* fp = w.get<FocusPolicy>(e))
        d.pick = *fp == FocusPolicy::Block ? PickMode::Block : PickMode::Pass;
    if (w.has<IgnorePicking>(e)) d.pick = PickMode::Ignore;
    return d;
}

std::optional<UiTexture> upload_image(UiRenderContext& ctx, const World& w, Handle<Image> h) {
    const auto* store = w.try_resource<Assets<Image>>();
    const Image* im = store ? store->get(h) : nullptr;
    auto it = ctx.textures.find(h.id);
    if (it != ctx.textures.end()) {
        // A replaced image brings a new pixel buffer: upload again.
        const auto& up = it->second;
        if (!im ||
            (up.pixels == im->data.data() && up.width == im->width && up.height == im->height))
            return UiTexture{up.gl_name, false};
    }
    if (!im || im->data.size() < std::size_t{im->width} * im->height * 4) return std::nullopt;
    GLenum format = GL_RGBA;
    if (im->format == ImageFormat::Bgra8Srgb) format = GL_BGRA;
    if (im->format == ImageFormat::R8Unorm) return std::nullopt;
    unsigned tex = it != ctx.textures.end() ? it->second.gl_name : 0;
    if (!tex) glGenTextures(1, &tex);
    glBindTexture(GL_TEXTURE_2D, tex);
    glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
    // Raw sRGB bytes in a plain RGBA8 texture: samples come back as the sRGB values we blend.
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, static_cast<GLsizei>(im->width),
                 static_cast<GLsizei>(im->height), 0, format, GL_UNSIGNED_BYTE, im->data.data());
    glPixelStorei(GL_UNPACK_ALIGNMENT, 4);
    const GLint filter = im->sampler.mag_filter == FilterMode::Nearest ? GL_NEAREST : GL_LINEAR;
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, filter);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, filter);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
    ctx.textures.insert_or_assign(
        h.id, UiRenderContext::Uploaded{tex, im->data.data(), im->width, im->height});
    return UiTexture{tex, false};
}

} // namespace

void UiPlugin::build(App& app) const {
    UiFonts fonts{FontSystem::create()};
    if (fonts.fonts) {
        const std::filesystem::path asset_font =
            path_from_utf8(asset_root) / "fonts" / "DejaVuSans.ttf";
        if (!fonts.fonts->load_font(path_to_utf8(asset_font)) &&
            !fonts.fonts->load_font(BRIMLOW_SYSTEM_FONT))
            log::error("ui", "no default font (" + path_to_utf8(asset_font) + ")");
    }
    app.insert_resource(std::move(fonts));
    app.init_resource<UiViewport>();
    app.init_resource<UiPointer>();
    app.init_resource<UiState>();
    app.add_systems(Update, ui_window_sync_system, ui_interaction_system)
        .chain()
        .label("ui_interaction");
    app.add_systems(Last, ui_layout_system).label("ui_layout");
    add_render_hook(app, [](World& world) {
        const auto window = primary_window(world);
        const Window* w = window ? world.get<Window>(*window) : nullptr;
        if (!w) return;
        render_ui(world, {static_cast<int>(w->resolution.physical_width),
                          static_cast<int>(w->resolution.physical_height)});
    });
}

void ui_window_sync_system(World& world) {
    const auto window = primary_window(world);
    const Window* w = window ? world.get<Window>(*window) : nullptr;
    if (!w) return;
    const UiViewport vp{{w->width(), w->height()}, w->scale_factor()};
    const UiViewport& old = world.resource<UiViewport>();
    if (old.logical_size != vp.logical_size || old.scale != vp.scale)
        world.insert_resource(UiViewport{vp});
    UiPointer p;
    p.cursor = w->cursor_position();
    if (const auto* mouse = world.try_resource<ButtonInput<MouseButton>>()) {
        p.left_just_pressed = mouse->just_pressed(MouseButton::Left);
        p.left_held = mouse->pressed(MouseButton::Left);
    }
    world.insert_resource(UiPointer{p});
}

namespace {

constexpr std::uint32_t no_node = 0xFFFFFFFFu;

// Structure versions of every pool describe() reads: a component added or removed anywhere
// means a full layout.
UiPoolVersions ui_versions(const World& w) {
    return {w.structure_version<Node>(),        w.structure_version<BackgroundColor>(),
            w.structure_version<BorderColor>(), w.structure_version<BorderRadius>(),
            w.structure_version<Text>(),        w.structure_version<TextFont>(),
            w.structure_version<TextColor>(),   w.structure_version<TextShadow>(),
            w.structure_version<ImageNode>(),   w.structure_version<GlobalZIndex>(),
            w.structure_version<Interaction>(), w.structure_version<Button>(),
            w.structure_version<FocusPolicy>(), w.structure_version<IgnorePicking>()};
}

glm::vec2 image_size_of(const World& w, Handle<Image> h) {
    if (const auto* store = w.try_resource<Assets<Image>>())
        if (const Image* im = store->get(h))
            return {static_cast<float>(im->width), static_cast<float>(im->height)};
    return {1.0f, 1.0f};
}

std::uint32_t node_of(const UiState& st, Entity e) {
    if (e.index >= st.node_of.size()) return no_node;
    const std::uint32_t n = st.node_of[e.index];
    return n != no_node && st.entities[n] == e ? n : no_node;
}

// True when the UI nodes' parent/child links are still those of the tree.
bool links_unchanged(const World& w, const UiState& st) {
    std::vector<std::uint8_t> is_root(st.tree.nodes.size(), 0);
    for (std::uint32_t r : st.tree.roots)
        is_root[r] = 1;
    std::vector<std::uint32_t> kids;
    for (std::uint32_t i = 0; i < st.tree.nodes.size(); ++i) {
        const Entity e = st.entities[i];
        kids.clear();
        for (Entity c : w.children(e))
            if (const std::uint32_t k = node_of(st, c); k != no_node) kids.push_back(k);
        if (kids != st.tree.nodes[i].children) return false;
        const auto parent = w.parent(e);
        const bool root = !parent || node_of(st, *parent) == no_node;
        if (root != static_cast<bool>(is_root[i])) return false;
    }
    return true;
}

// Writes node n's laid-out rectangle to its entity (marked changed only when it differs).
void write_computed(World& world, const UiState& st, std::uint32_t n, float scale) {
    const ComputedNode cn{st.computed.rects[n], scale};
    if (Mut<ComputedNode> m = world.get_tracked<ComputedNode>(st.entities[n]))
        m.set_if_neq(cn);
    else
        world.insert(st.entities[n], cn);
}

// Notes where each node's ComputedNode sits, for write_computed_at.
void note_computed_slots(World& world, UiState& st) {
    const detail::Pool<ComputedNode>* pool = world.storage<ComputedNode>();
    st.computed_slots.resize(st.entities.size());
    for (std::uint32_t n = 0; n < st.entities.size(); ++n)
        st.computed_slots[n] = pool ? pool->find(st.entities[n].index) : detail::npos;
    st.computed_version = pool ? pool->structure_version() : 0;
}

// write_computed for the nodes of an incremental pass (every tree entity alive): through the
// noted slots while the pool keeps its structure, sparing a lookup per node.
void write_computed_at(World& world, UiState& st, std::span<const std::uint32_t> nodes,
                       float scale) {
    detail::Pool<ComputedNode>* pool = world.storage<ComputedNode>();
    if (!pool || pool->structure_version() != st.computed_version) note_computed_slots(world, st);
    const std::uint64_t now = world.change_tick();
    for (std::uint32_t n : nodes) {
        const std::uint32_t slot = st.computed_slots[n];
        if (slot == detail::npos) {
            // Appending moves no other component: the other slots stay right.
            write_computed(world, st, n, scale);
            pool = world.storage<ComputedNode>();
            st.computed_slots[n] = pool->find(st.entities[n].index);
            st.computed_version = pool->structure_version();
            continue;
        }
        Mut<ComputedNode>(&pool->at(slot), pool->tick_ptr(slot), now)
            .set_if_neq(ComputedNode{st.computed.rects[n], scale});
    }
}

// Notes what picking needs of a new tree: each node's parent, and the nodes that take a
// pointer state or may block (a focus policy can change without a new tree).
void note_pickers(const World& world, UiState& st) {
    const std::size_t count = st.tree.nodes.size();
    st.parents.assign(count, no_node);
    st.is_picker.assign(count, 0);
    st.pick_at.assign(count, -1);
    st.interactive.clear();
    for (std::uint32_t n = 0; n < count; ++n) {
        const UiNodeDesc& d = st.tree.nodes[n];
        for (std::uint32_t c : d.children)
            st.parents[c] = n;
        const Entity e = st.entities[n];
        if (d.has_interaction) st.interactive.push_back(n);
        st.is_picker[n] = d.has_interaction || d.pick == PickMode::Block ||
                          world.has<FocusPolicy>(e) || world.has<Button>(e);
    }
}

// Rebuilds the tree from every node and lays all of it out.
void full_layout(World& world, UiState& st, FontSystem& fonts, const UiViewport& vp) {
    st.tree.nodes.clear();
    st.tree.roots.clear();
    st.entities.clear();
    st.images.clear();
    st.image_tints.clear();
    for (std::uint32_t& n : st.node_of)
        n = no_node;
    world.query<Entity, const Node>().each([&](Entity e, const Node& node) {
        if (e.index >= st.node_of.size()) st.node_of.resize(e.index + 1, no_node);
        st.node_of[e.index] = static_cast<std::uint32_t>(st.tree.nodes.size());
        st.entities.push_back(e);
        st.tree.nodes.push_back(describe(world, e, node));
        const ImageNode* img = world.get<ImageNode>(e);
        st.images.push_back(img ? img->image : Handle<Image>{});
        st.image_tints.push_back(img ? img->color : Color::white());
    });
    for (std::size_t i = 0; i < st.entities.size(); ++i) {
        const Entity e = st.entities[i];
        for (Entity c : world.children(e))
            if (const std::uint32_t k = node_of(st, c); k != no_node)
                st.tree.nodes[i].children.push_back(k);
        const auto parent = world.parent(e);
        if (!parent || node_of(st, *parent) == no_node) {
            if (!st.root_order.contains(e)) st.root_order.emplace(e, st.next_root++);
            st.tree.roots.push_back(static_cast<std::uint32_t>(i));
        }
    }
    std::erase_if(st.root_order, [&](const auto& kv) { return node_of(st, kv.first) == no_node; });
    note_pickers(world, st);
    std::sort(st.tree.roots.begin(), st.tree.roots.end(), [&](std::uint32_t a, std::uint32_t b) {
        return st.root_order[st.entities[a]] < st.root_order[st.entities[b]];
    });
    st.plain_styles.resize(st.tree.nodes.size());
    for (std::size_t i = 0; i < st.tree.nodes.size(); ++i)
        st.plain_styles[i] = st.tree.nodes[i].style == st.tree.nodes[i].style;
    st.layout.full(st.tree, fonts, vp.logical_size, vp.scale, st.computed, &st.text_cache);
    for (std::uint32_t i = 0; i < st.entities.size(); ++i)
        write_computed(world, st, i, vp.scale);
    note_computed_slots(world, st);
    ++st.full_passes;
}

// False when an inset's length is NaN (a style with one never equals itself).
bool plain_insets(const Style& s) {
    return (s.left.value == s.left.value) & (s.top.value == s.top.value) &
           (s.right.value == s.right.value) & (s.bottom.value == s.bottom.value);
}

// True when a and b hold the same bytes outside their insets, padding included: then, when
// neither holds a NaN, they compare equal but for the insets. Padding that differs only sends
// the caller to the field-by-field comparison.
bool same_bytes_but_insets(const Style& a, const Style& b) {
    constexpr std::size_t insets_begin = offsetof(Style, left);
    constexpr std::size_t insets_end = offsetof(Style, bottom) + sizeof(Val);
    static_assert(offsetof(Style, right) == insets_begin + sizeof(Val) &&
                      offsetof(Style, top) == insets_begin + 2 * sizeof(Val) &&
                      insets_end == insets_begin + 4 * sizeof(Val),
                  "the insets lie side by side");
    const auto* pa = reinterpret_cast<const unsigned char*>(&a);
    const auto* pb = reinterpret_cast<const unsigned char*>(&b);
    return std::memcmp(pa, pb, insets_begin) == 0 &&
           std::memcmp(pa + insets_end, pb + insets_end, sizeof(Style) - insets_end) == 0;
}

// Calls f(node, value) for every UI node whose T was written since the last layout. Walks the
// pool's change ticks itself: only called while the tree matches the world, when every tree
// entity is alive, so an owner's index alone names its node.
template <class T, class F>
void each_changed(World& world, const UiState& st, F&& f) {
    detail::Pool<T>* pool = world.storage<T>();
    if (!pool) return;
    const std::uint64_t last = world.last_run_tick();
    const std::uint64_t* ticks = pool->tick_data();
    const std::uint32_t* owners = pool->index_data();
    const std::uint32_t size = pool->size();
    for (std::uint32_t s = 0; s < size; ++s) {
        if (ticks[s] <= last) continue;
        const std::uint32_t i = owners[s];
        if (i >= st.node_of.size()) continue;
        const std::uint32_t n = st.node_of[i];
        if (n != no_node && st.entities[n].index == i) f(n, std::as_const(pool->at(s)));
    }
}

// Carries the values written since the last layout into the tree and tells the layout what they
// touch. False when the tree no longer matches (a full layout is needed).
bool apply_edits(World& world, UiState& st) {
    UiLayout& layout = st.layout;
    bool ok = true;
    each_changed<Node>(world, st, [&](std::uint32_t n, const Node& node) {
        Style& old = st.tree.nodes[n].style;
        // A label that follows its entity changes nothing but its place.
        const bool moved = old.left != node.left || old.top != node.top ||
                           old.right != node.right || old.bottom != node.bottom;
        if (st.plain_styles[n] && plain_insets(node) && same_bytes_but_insets(old, node)) {
            // What the comparison below would find, without comparing field by field.
            if (moved) {
                copy_insets(old, node);
                layout.place_moved(st.tree, n, st.computed);
            }
            return;
        }
        const bool order = old.display != node.display;
        copy_insets(old, node);
        if (old == node) {
            if (moved) layout.place_moved(st.tree, n, st.computed);
        } else {
            old = node;
            if (order)
                layout.order_changed(n);
            else
                layout.layout_changed(n);
        }
        st.plain_styles[n] = old == old;
    });
    each_changed<Text>(world, st, [&](std::uint32_t n, const Text& t) {
        auto& text = st.tree.nodes[n].text;
        if (!text) {
            ok = false;
        } else if (text->text != t.text) {
            text->text = t.text;
            layout.text_changed(n);
        }
    });
    each_changed<TextFont>(world, st, [&](std::uint32_t n, const TextFont& f) {
        auto& text = st.tree.nodes[n].text;
        if (!text) return;
        if (text->size != f.size || !(text->font == f.font)) {
            text->size = f.size;
            text->font = f.font;
            layout.text_changed(n);
        }
    });
    each_changed<TextColor>(world, st, [&](std::uint32_t n, const TextColor& c) {
        if (auto& text = st.tree.nodes[n].text) text->color = c.color;
    });
    each_changed<TextShadow>(world, st, [&](std::uint32_t n, const TextShadow& sh) {
        if (auto& text = st.tree.nodes[n].text) text->shadow = sh;
    });
    each_changed<BackgroundColor>(world, st, [&](std::uint32_t n, const BackgroundColor& bg) {
        st.tree.nodes[n].background = bg.color;
    });
    each_changed<BorderColor>(world, st, [&](std::uint32_t n, const BorderColor& bc) {
        st.tree.nodes[n].border_colors = {bc.left, bc.top, bc.right, bc.bottom};
    });
    each_changed<BorderRadius>(world, st, [&](std::uint32_t n, const BorderRadius& br) {
        st.tree.nodes[n].radius = {br.top_left, br.top_right, br.bottom_right, br.bottom_left};
    });
    each_changed<ImageNode>(world, st, [&](std::uint32_t n, const ImageNode& img) {
        st.images[n] = img.image;
        st.image_tints[n] = img.color;
        st.tree.nodes[n].image_tint = img.color;
        const glm::vec2 size = image_size_of(world, img.image);
        if (st.tree.nodes[n].image_size != size) {
            st.tree.nodes[n].image_size = size;
            layout.layout_changed(n);
        }
    });
    each_changed<GlobalZIndex>(world, st, [&](std::uint32_t n, const GlobalZIndex& z) {
        if (st.tree.nodes[n].global_z != z.value) {
            st.tree.nodes[n].global_z = z.value;
            layout.order_changed(n);
        }
    });
    each_changed<Interaction>(world, st, [&](std::uint32_t n, const Interaction& i) {
        st.tree.nodes[n].interaction = i;
    });
    each_changed<FocusPolicy>(world, st, [&](std::uint32_t n, const FocusPolicy&) {
        const Entity e = st.entities[n];
        st.tree.nodes[n].pick = describe(world, e, *world.get<Node>(e)).pick;
    });
    // Images that finished loading give their nodes a natural size.
    if (world.resource_changed<Assets<Image>>()) {
        for (std::uint32_t n = 0; n < st.tree.nodes.size(); ++n) {
            if (!st.tree.nodes[n].image || !st.images[n].is_set()) continue;
            const glm::vec2 size = image_size_of(world, st.images[n]);
            if (st.tree.nodes[n].image_size != size) {
                st.tree.nodes[n].image_size = size;
                layout.layout_changed(n);
            }
        }
    }
    return ok;
}

} // namespace

void ui_layout_system(World& world) {
    UiState& st = world.resource_mut<UiState>();
    const UiViewport vp = world.resource<UiViewport>();
    FontSystem* fonts = world.resource_mut<UiFonts>().fonts.get();
    if (!fonts) return;

    const UiPoolVersions versions = ui_versions(world);
    bool full = !st.built || versions != st.versions || st.layout.viewport() != vp.logical_size ||
                st.layout.scale() != vp.scale;
    if (!full && st.hierarchy != world.hierarchy_version()) full = !links_unchanged(world, st);
    if (!full) full = !apply_edits(world, st);
    st.hierarchy = world.hierarchy_version();
    if (full) {
        full_layout(world, st, *fonts, vp);
        // Inserting ComputedNode leaves the UI pools alone; the versions are those of now.
        st.versions = versions;
        st.built = true;
        ++st.layout_passes;
        return;
    }
    if (!st.layout.pending()) return;
    write_computed_at(world, st, st.layout.update(st.tree, *fonts, st.computed, &st.text_cache),
                      vp.scale);
    ++st.layout_passes;
}

void ui_interaction_system(World& world) {
    UiState& st = world.resource_mut<UiState>();
    const UiPointer& pointer = world.resource<UiPointer>();
    for (std::uint32_t n : st.interactive) {
        UiNodeDesc& d = st.tree.nodes[n];
        if (!d.has_interaction) continue;
        // States may have been reset by the game, and nodes despawned, since the layout.
        const Interaction* now = world.get<Interaction>(st.entities[n]);
        if (!now) {
            d.has_interaction = false;
            continue;
        }
        d.interaction = *now;
    }
    // Picking as pick_ui does it, over the nodes that can take a state or block only: a node
    // that does neither changes no one's state, so leaving it out (and linking each node to
    // its nearest listed ancestor) gives the same states.
    std::vector<PickTarget>& targets = st.pick_targets;
    std::vector<std::uint32_t>& listed = st.pick_nodes;
    targets.clear();
    listed.clear();
    const std::vector<std::uint32_t>& order = st.computed.draw_order;
    for (std::size_t k = order.size(); k-- > 0;) {
        const std::uint32_t n = order[k];
        if (!st.is_picker[n]) continue;
        const UiNodeDesc& d = st.tree.nodes[n];
        if (!d.has_interaction && d.pick != PickMode::Block) continue;
        st.pick_at[n] = static_cast<int>(targets.size());
        listed.push_back(n);
        targets.push_back({st.computed.rects[n], d.pick, d.has_interaction, d.interaction, -1});
    }
    for (std::size_t i = 0; i < targets.size(); ++i) {
        for (std::uint32_t a = st.parents[listed[i]]; a != no_node; a = st.parents[a]) {
            if (st.pick_at[a] >= 0) {
                targets[i].parent = st.pick_at[a];
                break;
            }
        }
    }
    std::vector<Interaction>& states = st.pick_states;
    update_interactions(targets, {pointer.cursor, pointer.left_just_pressed, pointer.left_held},
                        states);
    for (std::uint32_t n : st.interactive) {
        if (!st.tree.nodes[n].has_interaction) continue;
        // A node left out of the drawing (hidden) gets None.
        const int at = st.pick_at[n];
        const Interaction next = at >= 0 ? states[static_cast<std::size_t>(at)] : Interaction::None;
        if (Mut<Interaction> m = world.get_tracked<Interaction>(st.entities[n])) m.set_if_neq(next);
    }
    for (std::uint32_t n : listed)
        st.pick_at[n] = -1;
    // A node that got an Interaction after the last layout starts at its own value.
}

void release_ui_gpu(World& world) {
    auto* ctx = world.try_resource_mut<UiRenderContext>();
    if (!ctx) return;
    for (auto& [id, up] : ctx->textures)
        glDeleteTextures(1, &up.gl_name);
    ctx->textures.clear();
    ctx->renderer.reset();
}

void render_ui(World& world, glm::ivec2 framebuffer_size) {
    if (!world.has_resource<UiRenderContext>()) world.insert_resource(UiRenderContext{});
    UiRenderContext& ctx = world.resource_mut<UiRenderContext>();
    if (ctx.failed) return;
    if (!ctx.renderer) {
        ctx.renderer = UiRenderer::create();
        if (!ctx.renderer) {
            ctx.failed = true;
            log::error("ui", "renderer unavailable");
            return;
        }
    }
    UiState& st = world.resource_mut<UiState>();
    FontSystem* fonts = world.resource_mut<UiFonts>().fonts.get();
    if (!fonts) return;
    // Image textures come from the 3D renderer when it runs, else the UI uploads its own.
    GpuImages* gpu = gpu_images(world);
    for (std::size_t i = 0; i < st.tree.nodes.size(); ++i) {
        UiNodeDesc& d = st.tree.nodes[i];
        if (!d.image) continue;
        const Handle<Image> h = st.images[i];
        if (!h.is_set()) continue; // the default image
        std::optional<UiTexture> tex;
        if (gpu) {
            if (const std::uint32_t name = gpu->texture(h)) tex = UiTexture{name, gpu->is_srgb(h)};
        } else {
            tex = upload_image(ctx, world, h);
        }
        // An image still loading shows nothing rather than a white square.
        d.image_tint = tex ? st.image_tints[i] : Color::none();
        d.image = tex.value_or(UiTexture{});
    }
    ctx.list.quads.clear();
    build_draw_list(st.tree, st.computed, ctx.list);
    ctx.renderer->sync_atlas(fonts->atlas());
    const float scale = world.resource<UiViewport>().scale;
    build_batches(ctx.list, scale, {fonts->atlas().width(), fonts->atlas().height()}, ctx.geometry);
    ctx.renderer->draw(ctx.geometry, framebuffer_size);
}

} // namespace engine::ui
