#pragma once

// UI node style: the flexbox properties the layout reads.
//
// Defaults (a value-initialised Style): display flex, position relative, flex direction row, no
// wrap, align items stretch, align self auto, align content stretch, justify content start, flex
// grow 0, flex shrink 1, basis auto, every size auto, insets auto, margin/padding/border/gaps 0.
// Percentages resolve against the parent's content box (the window for a top-level node; an
// absolute node's insets and sizes against its parent's padding box). Auto margins count as 0.

#include <optional>

namespace engine::ui {

enum class ValKind : unsigned char { Auto, Px, Percent };

// A length: automatic, logical pixels or a percentage (0..100) of a reference length.
struct Val {
    ValKind kind = ValKind::Auto;
    float value = 0.0f;

    static constexpr Val auto_() { return {}; }
    static constexpr Val px(float v) { return {ValKind::Px, v}; }
    static constexpr Val percent(float v) { return {ValKind::Percent, v}; }

    // The length in px, or none when auto or a percentage of an unknown reference.
    constexpr std::optional<float> resolve(std::optional<float> reference) const {
        switch (kind) {
        case ValKind::Px:
            return value;
        case ValKind::Percent:
            if (reference) return *reference * value / 100.0f;
            return std::nullopt;
        case ValKind::Auto:
            break;
        }
        return std::nullopt;
    }
    // The length in px, treating auto and unresolvable percentages as 0.
    constexpr float resolve_or_zero(std::optional<float> reference) const {
        return resolve(reference).value_or(0.0f);
    }

    friend bool operator==(const Val&, const Val&) = default;
};

// Four lengths, one per side.
struct UiRect {
    Val left = Val::px(0);
    Val right = Val::px(0);
    Val top = Val::px(0);
    Val bottom = Val::px(0);

    static constexpr UiRect all(Val v) { return {v, v, v, v}; }
    static constexpr UiRect px(float l, float r, float t, float b) {
        return {Val::px(l), Val::px(r), Val::px(t), Val::px(b)};
    }
    // Horizontal sides h, vertical sides v.
    static constexpr UiRect axes(Val h, Val v) { return {h, h, v, v}; }

    friend bool operator==(const UiRect&, const UiRect&) = default;
};

enum class Display : unsigned char { Flex, None };
enum class PositionType : unsigned char { Relative, Absolute };
enum class FlexDirection : unsigned char { Row, Column, RowReverse, ColumnReverse };
enum class FlexWrap : unsigned char { NoWrap, Wrap, WrapReverse };
enum class JustifyContent : unsigned char {
    Start,
    End,
    Center,
    SpaceBetween,
    SpaceAround,
    SpaceEvenly
};
enum class AlignItems : unsigned char { Stretch, Start, End, Center };
enum class AlignSelf : unsigned char { Auto, Stretch, Start, End, Center };
enum class AlignContent : unsigned char { Stretch, Start, End, Center, SpaceBetween, SpaceAround };

struct Style {
    Display display = Display::Flex;
    PositionType position_type = PositionType::Relative;
    // Insets: offsets for a relative node, placement inside the parent for an absolute one.
    Val left{};
    Val right{};
    Val top{};
    Val bottom{};

    FlexDirection flex_direction = FlexDirection::Row;
    FlexWrap flex_wrap = FlexWrap::NoWrap;
    JustifyContent justify_content = JustifyContent::Start;
    AlignItems align_items = AlignItems::Stretch;
    AlignSelf align_self = AlignSelf::Auto;
    AlignContent align_content = AlignContent::Stretch;
    float flex_grow = 0.0f;
    float flex_shrink = 1.0f;
    Val flex_basis{};

    Val width{};
    Val height{};
    Val min_width{};
    Val min_height{};
    Val max_width{};
    Val max_height{};

    UiRect margin{};
    UiRect padding{};
    UiRect border{};
    Val row_gap = Val::px(0);
    Val column_gap = Val::px(0);

    friend bool operator==(const Style&, const Style&) = default;
};

/// Sets to's insets (left, right, top, bottom) to from's.
inline void copy_insets(Style& to, const Style& from) {
    to.left = from.left;
    to.right = from.right;
    to.top = from.top;
    to.bottom = from.bottom;
}

} // namespace engine::ui
