#include "soak/first_screen.h"

#include "app/main_window.h"
#include "providers/orvel_app_state.h"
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

void auditFirstScreen(const MainWindow& window, bool everyBookHasTakes) {
    const OrvelAppState& state = window.context().state;
    require(waitUntil([&] { return window.phase() == StartupPhase::tabs; }, 2min), "the tabs");
    const DivisionType division = state.selection().divisionType();
    // Mine may be empty, and the EWE list may be missing from a build.
    const bool coversTheBible = division == DivisionType::chapter ||
                                division == DivisionType::bsb ||
                                (division == DivisionType::project && everyBookHasTakes);
    if (state.settings().currentTabIndex() != tabIndex::choose ||
        !(coversTheBible || division == DivisionType::fia || division == DivisionType::project)) {
        return;
    }
    const PassageListModel* rows = nullptr;
    require(waitUntil(
                [&] {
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
    require(rows->isHeader(0), "the first screen's passages under their books");
    if (coversTheBible) {
        require(rows->bookAt(0) == localizedBookName(1, state.settings().uiLanguage()) &&
                    books == 66,
                "the first screen's books");
    }
}

} // namespace orvel::test
