/*
 * Opens a sheet with a row of six emoji and returns a task for the one that the user taps. Each
 * button finishes the sheet with its own emoji, and that value reaches the caller through the
 * sheet's typed result.
 */
#include "screens/refine/reaction_picker.h"

#include "utils/literals.h"
#include "views/kit/controls/label.h"
#include "views/kit/controls/pressable.h"
#include "views/kit/input/focus_order.h"
#include "views/kit/overlays/sheet.h"

namespace orvel {

QCoro::Task<std::optional<QString>> showReactionPicker(const Ui& ui) {
    Sheet& sheet = ui.sheets.open({.padding = {0, 16}});
    FlexLayout* choices = row({spacer()});
    for (const QString& emoji : {u"✅"_s, u"❓"_s, u"🔄"_s, u"👍"_s, u"👂"_s, u"❌"_s}) {
        // The tap comes long after the loop has moved on, so the handler keeps its own copy of the
        // emoji.
        auto* choice = new Tappable(
            {.decoration = {.color = colors::surfaceContainerHighest, .radius = fullyRound},
             .onTap = [&sheet, emoji] { sheet.finish(emoji); }},
            centered(label(emoji, type::bodyLarge.sized(26), 1)));
        choice->setFixedSize(52, 52);
        choice->setAccessibleName(emoji);
        choices->add(choice);
        choices->add(spacer());
    }
    QWidget* group = boxed(choices);
    // A group of choices, which the arrows move along as well as Tab.
    letArrowsMoveAcross(*group);
    sheet.add(group);
    return sheet.result<QString>();
}

} // namespace orvel
