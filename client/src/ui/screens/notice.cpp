/*
 * Mirrors Session::notice into the status text of the current screen. Screens only spawn the empty
 * text and write the session; the copy happens here, so neither side needs to know the other.
 */
#include "ui/screens/notice.hpp"

#include "bounds/shown_text.hpp"

#include "engine/ui/components.hpp"
#include "state/session.hpp"
#include "ui/widgets/palette.hpp"

namespace client::ui::screens {

void spawn_notice(engine::Commands& cmd, engine::Entity parent) {
    using namespace engine::ui;
    cmd.spawn_child(parent, Node{}, Text{}, TextFont{16.0f}, TextColor{widgets::notice_colour},
                    NoticeText{});
}

void update_notice(engine::World& world) {
    const auto* session = world.try_resource<state::Session>();
    if (!session) return;
    // The comparison below uses this converted form, because comparing with the raw notice could
    // rewrite the text every frame.
    const std::string shown = bounds::shown_text(session->notice);
    for (auto [text] : world.query<engine::ui::Text>(engine::With<NoticeText>{})) {
        // Written only on a change, so the text is re-laid out only then.
        if (text.get().text != shown) text->text = shown;
    }
}

} // namespace client::ui::screens
