#include "app/app_navigator.h"
#include "providers/projects/collection_store.h"
#include "screens/key_terms/glossary_rows.h"
#include "screens/key_terms/project_key_terms_header_button.h"
#include "support/app/test_app.h"
#include "support/key_terms/term_builders.h"
#include "views/context/navigator.h"
#include "views/kit/controls/text_field.h"
#include "views/kit/layout/flex_layout.h"

namespace orvel {
namespace {

TEST(GlossaryRows, HeadOnlyTheGroupsThatHaveAMatch) {
    ProjectKeyTerm faith = test::makeTerm(u"Faith"_s);
    faith.remark.text = u"Ask the elders"_s;
    const QList terms{faith, test::makeTerm(u"Grace"_s, u"Neema"_s)};
    const std::pair<QString, QStringList> cases[] = {
        {{}, {u"Not yet translated"_s, u"Faith"_s, u"Translated"_s, u"Neema"_s}},
        {u" GRA"_s, {u"Translated"_s, u"Neema"_s}},
        {u"elders"_s, {u"Not yet translated"_s, u"Faith"_s}},
        {u"zzz"_s, {}}};
    for (const auto& [filter, titles] : cases) {
        QStringList shown;
        for (const TermListRow& row : glossaryRows(terms, filter, {})) {
            shown.append(row.title);
        }
        EXPECT_EQ(shown, titles) << filter.toStdString();
    }
}

/// It is drawn as a crossed-out microphone, and screen readers need a word for it.
TEST(GlossaryRows, NameATermKnownOnlyByItsRecording) {
    ProjectKeyTerm spoken = test::makeTerm({});
    spoken.id = u"spoken"_s;
    spoken.translation.audioPath = u"/support/project_key_terms/a.m4a"_s;
    const QList<TermListRow> rows = glossaryRows({spoken}, {}, {});
    ASSERT_EQ(rows.size(), 2);
    EXPECT_TRUE(rows[1].title.isEmpty());
    EXPECT_EQ(rows[1].name(), u"Translated"_s);
}

TEST(KeyTermsScreen, ASharedProjectCanBeReadButNotChanged) {
    test::TestApp app;
    test::addTerms(app.state(), {test::makeTerm(u"Grace"_s, u"Neema"_s)});
    app.context().navigator.showProjectKeyTerms();
    ASSERT_TRUE(app->waitFor(app.l10n().projectKeyTermAdd()));

    test::makeActiveProjectReadOnly(app.state());
    EXPECT_TRUE(app->waitFor(app.l10n().projectKeyTermsReadOnly()));
    EXPECT_FALSE(app->shows(app.l10n().projectKeyTermAdd()));
    app->click(u"Neema"_s);
    ASSERT_TRUE(app->waitFor(u"Grace"_s));
    EXPECT_TRUE(app->all<TextField>().isEmpty());
    EXPECT_FALSE(app->shows(app.l10n().recordVoiceNote()));
    EXPECT_FALSE(app->shows(app.l10n().saveButton()));
    app->click(app.l10n().doneButton());
    EXPECT_TRUE(app->waitFor(u"Translated 1 of 1"_s));
}

TEST(KeyTermsScreen, ACollectionHasNone) {
    test::TestApp app;
    auto* button = new ProjectKeyTermsHeaderButton(app.context());
    app.show(boxed(column({button})));
    app->click(*button);
    EXPECT_TRUE(app->waitFor(app.l10n().projectKeyTermsEmpty()));
    app->goBack();

    app.state().collections().createCollection({.id = u"all"_s, .projectIds = {u"project-1"_s}});
    app.navigator().enterCollectionView(u"all"_s);
    EXPECT_TRUE(app->waitForGone(u"projectKeyTermsHeader"_s));
    app.context().navigator.showProjectKeyTerms();
    app->settle();
    EXPECT_FALSE(app->shows(app.l10n().projectKeyTermsEmpty()));
}

} // namespace
} // namespace orvel
