/*
 * Describes the stage tabs and decides which one to show when the wanted one cannot be. Each entry
 * carries a function that builds its tab from the AppScope, so making the list builds no widget.
 */
#include "app/stage_tabs.h"

#include "app/app_scope.h"
#include "app/share_stage.h"
#include "providers/settings/settings_store.h"
#include "screens/choose/choose_screen.h"
#include "screens/refine/refine_screen.h"
#include "screens/translate/translate_screen.h"
#include "screens/understand/understand_screen.h"

namespace orvel {
namespace {

// The context is a template argument, so each use is a plain function without captures, and the
// member is read from app only when the tab is built.
template <typename Screen, auto context>
StageTab* create(const AppScope& app) {
    return new Screen(app.*context);
}

} // namespace

QList<StageTabSpec> stageTabs() {
    return {
        {.index = tabIndex::choose,
         .icon = Icon::LibraryBooksOutlined,
         .selectedIcon = Icon::LibraryBooks,
         .label = &AppLocalizations::navChoose,
         .offersKeyTerms = false,
         .create = create<ChooseScreen, &AppScope::choose>},
        {.index = tabIndex::understand,
         .icon = Icon::FavoriteBorder,
         .selectedIcon = Icon::Favorite,
         .label = &AppLocalizations::navUnderstand,
         .inBackTranslationProjects = false,
         .create = create<UnderstandScreen, &AppScope::understand>},
        {.index = tabIndex::translate,
         .icon = Icon::MicNone,
         .selectedIcon = Icon::Mic,
         .label = &AppLocalizations::navTranslate,
         .create = create<TranslateScreen, &AppScope::translate>},
        {.index = tabIndex::refine,
         .icon = Icon::AutoFixHighOutlined,
         .selectedIcon = Icon::AutoFixHigh,
         .label = &AppLocalizations::navRefine,
         .inBackTranslationProjects = false,
         .create = create<RefineScreen, &AppScope::refine>},
        {.index = tabIndex::share,
         .icon = Icon::ShareOutlined,
         .selectedIcon = Icon::Share,
         .label = &AppLocalizations::navShare,
         .offersKeyTerms = false,
         .create = [](const AppScope& app) -> StageTab* { return new ShareStage(app); }},
    };
}

std::optional<int> resolveTab(int wanted, std::optional<int> shown, const QList<int>& existing,
                              const QList<int>& visible) {
    // If understand is wanted but does not exist, translate takes its place, whatever was shown.
    // If refine is missing while share is shown, share stays; with nothing shown, refine is kept
    // and left to the check below.
    if (!existing.contains(wanted)) {
        // Without a stage for studying a passage, the next thing to do is to translate it.
        wanted = wanted == tabIndex::understand ? tabIndex::translate : shown.value_or(wanted);
    }
    if (visible.contains(wanted)) {
        return wanted;
    }
    // A tab that exists but is hidden also ends here and gives way to the first visible one, not
    // to the one shown before.
    return visible.isEmpty() ? std::nullopt : std::optional(visible.front());
}

} // namespace orvel
