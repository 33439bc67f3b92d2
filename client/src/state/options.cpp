#include "state/options.hpp"

#include "engine/platform/files.hpp"
#include "util/utf8.hpp"

#include <nlohmann/json.hpp>

#include <array>
#include <limits>
#include <optional>

namespace client::state {
namespace {

using json = nlohmann::json;

constexpr std::array<std::string_view, 5> keys = {"fullscreen", "vsync", "frame_limit",
                                                  "remember_name", "saved_name"};

// A frame limit: an integer literal (no fraction, no exponent) that fits 32 bits unsigned.
std::optional<std::uint32_t> as_frame_limit(const json& v) {
    if (v.is_number_unsigned()) {
        const auto u = v.get<std::uint64_t>();
        if (u <= std::numeric_limits<std::uint32_t>::max()) return static_cast<std::uint32_t>(u);
    } else if (v.is_number_integer()) {
        if (v.get<std::int64_t>() == 0) return 0; // "-0"
    }
    return std::nullopt;
}

// Reads the value of key `index` into `out`; false when its type is wrong.
bool read_field(std::size_t index, const json& v, Options& out) {
    switch (index) {
    case 0:
        if (!v.is_boolean()) return false;
        out.fullscreen = v.get<bool>();
        return true;
    case 1:
        if (!v.is_boolean()) return false;
        out.vsync = v.get<bool>();
        return true;
    case 2: {
        const auto limit = as_frame_limit(v);
        if (!limit) return false;
        out.frame_limit = *limit;
        return true;
    }
    case 3:
        if (!v.is_boolean()) return false;
        out.remember_name = v.get<bool>();
        return true;
    case 4:
        if (!v.is_string()) return false;
        out.saved_name = v.get<std::string>();
        return true;
    default:
        return false;
    }
}

std::optional<Options> from_object(const json& doc) {
    Options out;
    std::array<bool, keys.size()> seen{};
    for (std::size_t i = 0; i < keys.size(); ++i) {
        const auto it = doc.find(std::string(keys[i]));
        if (it == doc.end()) continue;
        if (!read_field(i, *it, out)) return std::nullopt;
        seen[i] = true;
    }
    if (!seen[0] || !seen[1] || !seen[2]) return std::nullopt;
    return out;
}

std::optional<Options> from_array(const json& doc) {
    if (doc.size() < 3 || doc.size() > keys.size()) return std::nullopt;
    Options out;
    for (std::size_t i = 0; i < doc.size(); ++i) {
        if (!read_field(i, doc[i], out)) return std::nullopt;
    }
    return out;
}

std::optional<Options> parse_strict(std::string_view text) {
    if (!util::is_valid_utf8(text)) return std::nullopt;
    // The JSON library would skip a byte-order mark; the file format does not allow one.
    if (text.starts_with("\xEF\xBB\xBF")) return std::nullopt;

    // The library keeps the last of repeated keys; a known key given twice must fail instead.
    bool duplicate = false;
    std::array<bool, keys.size()> seen{};
    const json::parser_callback_t watch_keys = [&](int depth, json::parse_event_t event,
                                                   json& parsed) {
        if (event == json::parse_event_t::key && depth == 1 && parsed.is_string()) {
            const auto& name = parsed.get_ref<const std::string&>();
            for (std::size_t i = 0; i < keys.size(); ++i) {
                if (name == keys[i]) {
                    duplicate = duplicate || seen[i];
                    seen[i] = true;
                }
            }
        }
        return true;
    };
    const json doc = json::parse(text.begin(), text.end(), watch_keys, /*allow_exceptions=*/false,
                                 /*ignore_comments=*/false);
    if (doc.is_discarded() || duplicate) return std::nullopt;
    if (doc.is_object()) return from_object(doc);
    if (doc.is_array()) return from_array(doc);
    return std::nullopt;
}

} // namespace

Options parse_options(std::string_view text) {
    return parse_strict(text).value_or(Options{});
}

std::string options_text(const Options& o) {
    const auto flag = [](bool b) { return b ? std::string("true") : std::string("false"); };
    const std::string name =
        json(o.saved_name).dump(-1, ' ', false, json::error_handler_t::replace);
    return "{\n  \"fullscreen\": " + flag(o.fullscreen) + ",\n  \"vsync\": " + flag(o.vsync) +
           ",\n  \"frame_limit\": " + std::to_string(o.frame_limit) +
           ",\n  \"remember_name\": " + flag(o.remember_name) + ",\n  \"saved_name\": " + name +
           "\n}";
}

Options Options::load(const std::filesystem::path& file) {
    // A folder, a pipe or an unreadable file reads as missing; nothing here can block.
    const engine::FileRead text = engine::read_file(file);
    return text ? parse_options(*text.value) : Options{};
}

bool Options::save(const std::filesystem::path& file) const {
    // Replaced whole through a fresh temporary file, so a crash never leaves half a file; a
    // symlinked file is written through, a read-only one is left alone.
    return engine::replace_file(file, options_text(*this)).ok;
}

} // namespace client::state
