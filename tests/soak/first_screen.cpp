/*
 * Waits for the window's tabs, goes to the Choose tab if asked, and then holds the passage list to
 * one of two standards, chosen by the division in the window's state. The custom division must
 * show as many rows as the stored passages of the active project; the other divisions that are
 * held must show rows under book headers. Any other tab or division is only printed and passes.
 */
#include "soak/first_screen.h"

#include "app/app_scope.h"
#include "app/main_window.h"
#include "providers/orvel_app_state.h"
#include "providers/passages/custom_passage_service.h"
#include "providers/projects/project_store.h"
#include "providers/selection/selection_store.h"
#include "providers/settings/settings_store.h"
#include "screens/choose/passage_list.h"
#include "screens/choose/passage_list_model.h"
#include "scripture/book_names.h"
#include "soak/steward_window.h"
#include "support/waiting.h"

#include <iostream>

namespace orvel::test {

using namespace std::chrono_literals;

void auditFirstScreen(const MainWindow& window, bool everyBookHasTakes, bool opensChoose) {
    OrvelAppState& state = window.context().state;
    require(waitUntil([&] { return window.phase() == StartupPhase::tabs; }, 2min), "the tabs");
    // The switch comes before the current tab is read below, so a start on another tab is then
    // held like one on Choose.
    if (opensChoose) {
        state.settings().setTabIndex(tabIndex::choose);
    }
    const DivisionType division = state.selection().divisionType();
    // The EWE list may be missing from a build, and a project of another kind may have no takes.
    const bool coversTheBible = division == DivisionType::chapter ||
                                division == DivisionType::bsb ||
                                (division == DivisionType::project && everyBookHasTakes);
    if (division == DivisionType::custom &&
        state.settings().currentTabIndex() == tabIndex::choose) {
        // A service of its own, loaded from the same preferences, gives the expected count without
        // asking the list that is being checked.
        CustomPassageService stored(window.context().preferences);
        stored.load(state.projects().activeProjectId());
        const qsizetype expected = stored.passages().size();
        const PassageListModel* rows = nullptr;
        const bool listed = waitUntil(
            [&] {
                const auto* list = window.findChild<PassageList*>();
                rows = list && list->isVisible()
                           ? dynamic_cast<const PassageListModel*>(list->model())
                           : nullptr;
                // With nothing stored the wait ends at once, even without a visible list, so
                // `rows` may still be null when the count is printed.
                return expected == 0 || (rows && rows->rowCount() == expected);
            },
            1min);
        std::cout << "FIRST SCREEN " << (rows ? rows->rowCount() : 0) << " of " << expected
                  << " own passages" << std::endl;
        require(listed, "the first screen's own passages");
        return;
    }
    // A project division without takes in every book passes this test too, but is then held only
    // to having headers, not to the 66 books.
    if (state.settings().currentTabIndex() != tabIndex::choose ||
        !(coversTheBible || division == DivisionType::fia || division == DivisionType::project)) {
        std::cout << "FIRST SCREEN not held, on tab " << state.settings().currentTabIndex()
                  << " in division " << static_cast<int>(division) << std::endl;
        return;
    }
    const PassageListModel* rows = nullptr;
    require(waitUntil(
                [&] {
                    // The list is looked up anew at each poll, so `rows` holds what the last,
                    // successful poll found.
                    const auto* list = window.findChild<PassageList*>();
                    rows = list && list->isVisible()
                               ? dynamic_cast<const PassageListModel*>(list->model())
                               : nullptr;
                    return rows && rows->rowCount() > 0;
                },
                1min),
            "the first screen's passages");
    int books = 0;
    for (int row = 0; row < rows->rowCount(); ++row) {
        books += rows->isHeader(row) ? 1 : 0;
    }
    std::cout << "FIRST SCREEN " << rows->rowCount() << " rows in " << books << " books, division "
              << static_cast<int>(division) << std::endl;
    // Row 0 exists here, as the wait above ends well only with at least one row.
    require(rows->isHeader(0), "the first screen's passages under their books");
    if (coversTheBible) {
        require(rows->bookAt(0) == localizedBookName(1, state.settings().uiLanguage()) &&
                    books == 66,
                "the first screen's books");
    }
}

} // namespace orvel::test
