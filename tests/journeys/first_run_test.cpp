#include "app/main_window.h"
#include "providers/projects/project_store.h"
#include "providers/settings/settings_store.h"
#include "services/security/identity_service.h"
#include "support/app/test_app.h"

#include <gtest/gtest.h>

namespace orvel {
namespace {

TEST(FirstRun, LeadsFromTheLanguageToTheTabsAndIsNotRepeated) {
    test::TestApp app({.install = test::Install::empty});
    app->click(u"Français"_s);
    EXPECT_TRUE(app->shows(u"Continuer"_s));
    app->click(u"العربية"_s);
    EXPECT_TRUE(app.window().isRightToLeft());

    app->click(app.l10n().continueButton());
    app->click(app.l10n().welcomeStartNewButton());
    app->type(u" Ana "_s);
    app->click(app.l10n().continueButton());
    app->fill(app->find(app.l10n().projectName()), u" Stories "_s);
    app->click(localizedLabel(ProjectType::health, app.l10n()));
    app->click(app.l10n().continueButton());
    ASSERT_TRUE(test::waitUntil([&] { return app.window().phase() == StartupPhase::tabs; }));
    const Project project = *app.state().projects().activeProject();
    app->click(app.l10n().navTranslate());
    ASSERT_EQ(app.state().settings().currentTabIndex(), tabIndex::translate);
    app.save();

    app.restart();
    EXPECT_EQ(app.window().phase(), StartupPhase::tabs);
    EXPECT_TRUE(app.window().isRightToLeft());
    EXPECT_EQ(app.state().settings().currentTabIndex(), tabIndex::translate);
    EXPECT_EQ(app.state().projects().activeProjectId(), project.id);
    EXPECT_EQ(project.name, u"Stories"_s);
    EXPECT_EQ(project.projectType, ProjectType::health);

    const DeviceIdentity identity = app.context().identity.identity().value();
    EXPECT_EQ(identity.displayName, u"Ana"_s);
    EXPECT_EQ(project.creatorFingerprint, identity.fingerprint);
    const QStringList words = identity.fingerprint.split(u'-');
    ASSERT_EQ(words.size(), 3);
    app->click(app.l10n().infoTooltip());
    for (const QString& word : words) {
        EXPECT_TRUE(app->visibleTexts().join(u' ').contains(word));
    }
}

TEST(LanguagePicker, SwitchesTheWholeWindowForGood) {
    test::TestApp app;
    app->click(u"Change language"_s);
    app->click(u"Français"_s);
    EXPECT_FALSE(app->shows(u"Français"_s));
    EXPECT_FALSE(app->shows(u"Change language"_s));
    app.save();
    app.restart();
    EXPECT_EQ(app.l10n().continueButton(), u"Continuer"_s);
}

// The sheet opens where the chosen language is, though the list runs past the sheet's height.
TEST(LanguagePicker, OpensAtTheLanguageChosen) {
    test::TestApp app;
    app.state().settings().setUiLanguage(u"zh_Hant"_s);
    app->settle();
    app->click(app.l10n().changeLanguageTooltip());
    QWidget& chosen = app->find(u"繁體中文"_s);
    app->settle();
    const QWidget& first = app->find(u"English"_s);
    EXPECT_LT(first.visibleRegion().boundingRect().height(), first.height())
        << "the list is longer than the sheet";
    EXPECT_EQ(chosen.visibleRegion().boundingRect().height(), chosen.height());
}

} // namespace
} // namespace orvel
