#include "models/assist/brief_file.h"
#include "providers/assist/assist_store.h"
#include "screens/brief/brief_view_screen.h"
#include "screenshots/scene.h"

namespace orvel::test {
namespace {

TranslationBrief villageBrief() {
    return {.stakeholders = {u"Pastor Daniel and the village elders"_s, u"Amina, who reads"_s},
            .targetAudience = u"Families in the villages along the river, most of whom listen "
                              u"rather than read."_s,
            .translationPhilosophy = u"Meaning first, in the words people use at home."_s,
            .keyTerms = {u"grace — a gift nobody earned"_s, u"covenant — a binding promise"_s},
            .culturalAdaptations = {u"Bread becomes millet cake where the sense allows"_s},
            .completenessScore = 83};
}

const Scene brief("brief", [](TestApp& app, const Shoot& shoot) {
    BriefViewScreen::push(app.context().brief);
    shoot(u"brief-empty"_s);

    AssistStore& assist = app.state().assist();
    TranslationBrief first = villageBrief();
    first.keyTerms = {u"grace — a gift nobody earned"_s, u"faith"_s};
    first.targetAudience = u"Families in the villages along the river."_s;
    assist.finalizeBriefVersion(first, {{BriefTurnRole::assistant, u"Who will listen to it?"_s},
                                        {BriefTurnRole::user, u"Families along the river."_s}});
    assist.finalizeBriefVersion(villageBrief(), {}, u"The elders asked for listeners"_s);
    shoot(u"brief"_s);

    app->click(app.l10n().moreActions());
    shoot(u"brief-actions"_s);
    app->click(app.l10n().briefVersionHistoryButton());
    shoot(u"brief-history"_s);
    app->click(app.l10n().briefVersionLabel(2));
    shoot(u"brief-version"_s);
    app->click(app.l10n().briefCompareWithVersion(1));
    shoot(u"brief-diff"_s);
    app->goBack();
    app->goBack();
    app->click(app.l10n().briefVersionLabel(1));
    app->click(app.l10n().briefViewInterview());
    shoot(u"brief-interview"_s);
});

} // namespace
} // namespace orvel::test
