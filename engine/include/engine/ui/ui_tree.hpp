#pragma once

// A whole UI as plain data: nodes with style, look, text, image, z-order and picking flags, and
// the per-frame passes over it (layout with text measurement, drawing order, draw list, pointer
// interaction). The ECS plugin copies its components into a UiTree each frame and runs these;
// tests and tools can use them directly.
//
// Drawing order: each top-level node and each node with a global z-order opens a layer; layers
// are drawn by ascending z (top-level nodes without one count as 0), equal z in tree order
// (depth-first, parents before children, earlier top-level nodes first); inside a layer nodes are
// drawn in tree order. Picking tests that order from the top down. Text is drawn at the node's
// content-box origin and wrapped at its content width.

#include "engine/core/color.hpp"
#include "engine/ui/draw_list.hpp"
#include "engine/ui/font_system.hpp"
#include "engine/ui/interaction.hpp"
#include "engine/ui/layout.hpp"
#include "engine/ui/rect.hpp"
#include "engine/ui/style.hpp"
#include "engine/ui/text_layout.hpp"

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include <glm/vec2.hpp>

namespace engine::ui {

// Default text: 20 logical px, white, the default font, no shadow.
struct UiText {
    std::string text{};
    float size = 20.0f;
    Color color = Color::white();
    std::optional<TextShadow> shadow{};
    FontId font{};
};

struct UiNodeDesc {
    Style style{};
    Color background = Color::none();
    std::array<Color, 4> border_colors{Color::none(), Color::none(), Color::none(),
                                       Color::none()}; // left, top, right, bottom
    std::array<float, 4> radius{}; // top-left, top-right, bottom-right, bottom-left
    std::optional<UiText> text{};
    std::optional<UiTexture> image{}; // set for image nodes; gl_name 0 = the default image
    glm::vec2 image_size{1.0f, 1.0f}; // natural size of an image node without a set size
    Color image_tint = Color::white();
    std::optional<int> global_z{};
    PickMode pick = PickMode::Pass;
    bool has_interaction = false;
    Interaction interaction = Interaction::None;
    std::vector<std::uint32_t> children{};
};

struct UiTree {
    std::vector<UiNodeDesc> nodes{};
    std::vector<std::uint32_t> roots{};
};

struct UiComputed {
    std::vector<Rect> rects{};               // per node, logical px
    std::vector<TextLayout> texts{};         // per node (empty for nodes without text)
    std::vector<std::uint32_t> draw_order{}; // visible nodes, bottom first
};

// Lays out the tree in a viewport (logical px) and lays out each text at the scale factor; with
// a cache, unchanged text is not laid out again (its frame is ended here).
void compute_ui(const UiTree& tree, FontSystem& fonts, glm::vec2 viewport, float scale,
                UiComputed& out, TextLayoutCache* cache = nullptr);

// A tree kept laid out from frame to frame, redoing only what changed; the results always equal
// those of compute_ui on the tree as it stands.
//
// full() lays out everything. Afterwards the caller may edit nodes of the same tree in place
// (style, text, colours, image size; not the node list, the children or the roots) and report
// each edit that can move or resize something; update() then lays out again only the top-level
// trees holding such a node, lays out again only the texts whose string, font or width
// changed, and sorts the drawing order again only after a display or z-order change. Edits of
// colours, picking or interaction need no report. A text's natural size is remembered, so an
// absolutely placed label that only moves costs a few comparisons, not a text layout.
class UiLayout {
public:
    // Lays out everything, as compute_ui.
    void full(const UiTree& tree, FontSystem& fonts, glm::vec2 viewport, float scale,
              UiComputed& out, TextLayoutCache* cache = nullptr);
    // Node n's style or image size changed.
    void layout_changed(std::uint32_t n);
    // Node n's style changed in its insets (left, top, right, bottom) only. Inline: a crowd of
    // moving labels reports one each per frame.
    void moved(std::uint32_t n) {
        if (n >= root_of_.size()) return;
        if (moved_[n] == 0) {
            edited_.push_back(n);
            moved_[n] = 2;
        }
        dirty(n);
    }
    // As moved(n), for a caller that has the tree at hand: a top-level text leaf that keeps its
    // size (a label) is placed in out at once, sparing update() a visit; update() still lists it.
    void place_moved(const UiTree& tree, std::uint32_t n, UiComputed& out);
    // Node n's text string, size or font changed.
    void text_changed(std::uint32_t n);
    // Node n's display or z-order changed (its style changed too).
    void order_changed(std::uint32_t n);
    // True when update() has something to do.
    bool pending() const { return !dirty_roots_.empty() || order_dirty_ || !placed_.empty(); }
    // Lays out what the reported edits touch; returns the nodes whose rectangles were rewritten.
    const std::vector<std::uint32_t>& update(const UiTree& tree, FontSystem& fonts, UiComputed& out,
                                             TextLayoutCache* cache = nullptr);
    // The viewport and scale of the last full().
    glm::vec2 viewport() const { return viewport_; }
    float scale() const { return scale_; }

private:
    struct Memo {
        bool valid = false;
        bool fits = false; // the text at a width of its natural size does not wrap
        glm::vec2 natural{0.0f, 0.0f};
    };
    glm::vec2 measure(std::uint32_t n, std::optional<float> max_width);
    // Places top-level text leaf n, whose style differs from the kept one in its insets only,
    // in out at once; false when it may change size and must be laid out.
    bool place_leaf(const UiTree& tree, std::uint32_t n, UiComputed& out);
    // Marks the top-level tree of node n for the next update.
    void dirty(std::uint32_t n) {
        const std::uint32_t r = root_of_[n];
        if (!root_dirty_[r]) {
            root_dirty_[r] = 1;
            dirty_roots_.push_back(r);
        }
    }
    void lay_out_texts(const UiTree& tree, std::uint32_t root, UiComputed& out);
    void begin(const UiTree& tree, FontSystem& fonts, TextLayoutCache* cache);

    LayoutTree layout_;
    LayoutScratch scratch_;
    std::vector<Memo> memos_;
    std::vector<std::uint32_t> root_of_;
    std::vector<float> text_width_; // content width each text was laid out at (NaN: none)
    std::vector<std::uint8_t> text_dirty_;
    std::vector<std::uint8_t> root_dirty_;
    std::vector<std::uint32_t> dirty_roots_;
    std::vector<std::uint32_t> edited_;
    std::vector<std::uint32_t> touched_;
    std::vector<std::uint32_t> placed_;   // placed by place_moved since the last update()
    std::vector<std::uint8_t> text_leaf_; // per node: a text node without children
    std::vector<std::uint32_t> relaid_;
    // Per node edited in this pass: 0 not, 1 changed, 2 only its insets moved.
    std::vector<std::uint8_t> moved_;
    // Per node: what moving it as a top-level leaf takes from its style, once worked out.
    std::vector<std::optional<LeafFrame>> frames_;
    std::vector<std::pair<std::uint32_t, bool>> walk_;
    bool order_dirty_ = false;
    glm::vec2 viewport_{0.0f, 0.0f};
    float scale_ = 1.0f;
    // Set for the duration of a pass (the measures call back into this object).
    const UiTree* tree_ = nullptr;
    FontSystem* fonts_ = nullptr;
    TextLayoutCache* cache_ = nullptr;
};

// Appends every visible node's quads in drawing order.
void build_draw_list(const UiTree& tree, const UiComputed& computed, UiDrawList& list);

// New interaction state per node (None for nodes without one) for the pointer.
void pick_ui(const UiTree& tree, const UiComputed& computed, const PointerInput& pointer,
             std::vector<Interaction>& next);

} // namespace engine::ui
