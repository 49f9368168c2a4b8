/*
 * Opens a project term's detail sheet with the key term context of Translate and then of Refine,
 * follows its source row to the guide's own sheet, and closes both before the next round.
 */
#include "app/app_scope.h"
#include "support/app/guide_term.h"
#include "support/app/test_app.h"
#include "support/waiting.h"
#include "views/key_terms/project_key_term_detail_sheet.h"
#include "views/key_terms/term_sources_section.h"
#include "views/kit/controls/pressable.h"
#include "views/understand_terms/key_term_sheet.h"

namespace orvel {
namespace {

// The term sheets of every tab share the glossary's context, with the one opener of sources that
// the scope makes last of all.
TEST(AppScope, ATermSheetOnTranslateOrRefineOpensTheTermsSource) {
    test::TestApp app;
    const std::optional<ProjectKeyTerm> term = test::addTermSourcedInTheGuide(app);
    ASSERT_TRUE(term);
    const ProjectKeyTerm& repent = *term;

    const std::pair<const char*, const KeyTermsContext*> stages[] = {
        {"Translate", &app.context().translate.keyTerms},
        {"Refine", &app.context().refine.keyTerms},
    };
    for (const auto& [stage, keyTerms] : stages) {
        // The task is kept, not awaited, because the clicks below have to happen while the sheet
        // is open.
        QCoro::Task<> details = showProjectKeyTermDetailSheet(*keyTerms, repent, {});
        // Searches anew at each call and gives null until a section with a tappable child exists.
        const auto sourceRow = [&]() -> Tappable* {
            const QList<TermSourcesSection*> sections = app->all<TermSourcesSection>();
            return sections.isEmpty() ? nullptr : sections.front()->findChild<Tappable*>();
        };
        ASSERT_TRUE(test::waitUntil([&] { return sourceRow() != nullptr; })) << stage;
        app->click(*sourceRow());
        ASSERT_TRUE(test::waitUntil([&] { return !app->all<FiaKeyTermSheet>().isEmpty(); }))
            << stage;
        // The upper sheet has to be gone before going back, so that the step back closes the
        // detail sheet and lets its task end.
        app->all<FiaKeyTermSheet>().front()->dismiss();
        ASSERT_TRUE(test::waitUntil([&] { return app->all<FiaKeyTermSheet>().isEmpty(); }));
        app->goBack();
        test::await(std::move(details));
    }
}

} // namespace
} // namespace orvel
