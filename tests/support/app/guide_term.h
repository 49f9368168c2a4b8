#pragma once

#include "app/app_scope.h"
#include "services/content/install/content_bundle_service.h"
#include "support/app/test_app.h"
#include "support/content/fixture_content.h"
#include "support/key_terms/term_builders.h"
#include "support/waiting.h"
#include "utils/literals.h"

#include <optional>

namespace orvel::test {

/// Installs the English study guide and gives the project the term "Repent", whose source is the
/// guide's article of that name. None when the guide did not install.
[[nodiscard]] inline std::optional<ProjectKeyTerm> addTermSourcedInTheGuide(TestApp& app) {
    if (!await(app.context().keyTerms.makeBundles()->importContentBundle(
            fixtureBundle(u"ofxguide-eng-41"_s)))) {
        return std::nullopt;
    }
    ProjectKeyTerm repent = makeTerm(u"Repent"_s);
    repent.sources = {TermSourcePointer(FiaTermSource{.language = u"eng"_s, .name = u"repent"_s})};
    addTerms(app.state(), {repent});
    return repent;
}

} // namespace orvel::test
