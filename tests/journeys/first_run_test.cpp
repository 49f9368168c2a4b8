/*
 * Walks through the first start, from the choice of language to the tabs, and checks the language
 * picker that is used later. The first test starts on an empty install, answers each page in turn,
 * restarts, and expects the tabs with the same project, language and tab. The picker's tests check
 * that a new language takes hold at once and is kept, and that the sheet opens with the chosen row
 * in view and focused, across combinations of motion, input, window size and language.
 */
#include "app/main_window.h"
#include "providers/projects/project_store.h"
#include "providers/settings/settings_store.h"
#include "services/security/identity_service.h"
#include "support/app/test_app.h"
#include "support/waiting.h"
#include "views/kit/layout/scroll_column.h"
#include "views/kit/overlays/layer_stack.h"
#include "views/kit/overlays/sheet.h"
#include "views/kit/theme/motion.h"

#include <gtest/gtest.h>

namespace orvel {
namespace {

TEST(FirstRun, LeadsFromTheLanguageToTheTabsAndIsNotRepeated) {
    test::TestApp app({.install = test::Install::empty});
    // Each language applies on the click, before going on: French changes the button's label,
    // Arabic the direction. The labels after this are therefore read from l10n().
    app->click(u"Français"_s);
    EXPECT_TRUE(app->shows(u"Continuer"_s));
    app->click(u"العربية"_s);
    EXPECT_TRUE(app.window().isRightToLeft());

    app->click(app.l10n().continueButton());
    app->click(app.l10n().welcomeStartNewButton());
    // The spaces around this name and the project's must be gone from what is stored: "Ana" and
    // "Stories" are expected below.
    app->type(u" Ana "_s);
    app->click(app.l10n().continueButton());
    app->fill(app->find(app.l10n().projectName()), u" Stories "_s);
    app->click(localizedLabel(ProjectType::health, app.l10n()));
    app->click(app.l10n().continueButton());
    ASSERT_TRUE(test::waitUntil([&] { return app.window().phase() == StartupPhase::tabs; }));
    // A copy, so that it can still be compared once the restart has replaced the stores.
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
        // The visible texts are joined first, so the three words may stand in one label or in
        // several.
        EXPECT_TRUE(app->visibleTexts().join(u' ').contains(word));
    }
}

TEST(LanguagePicker, SwitchesTheWholeWindowForGood) {
    test::TestApp app;
    app->click(u"Change language"_s);
    app->click(u"Français"_s);
    // Neither the picker's row nor the English tooltip may remain: the sheet has closed and the
    // window has changed language.
    EXPECT_FALSE(app->shows(u"Français"_s));
    EXPECT_FALSE(app->shows(u"Change language"_s));
    app.save();
    app.restart();
    EXPECT_EQ(app.l10n().continueButton(), u"Continuer"_s);
}

// One way of opening the picker: code is the language set beforehand, name the row expected to be
// in view.
struct PickerOpening {
    bool motion;
    bool keyboardUsed;
    QSize size;
    QString code;
    QString name;
};

void expectOpensAtTheLanguageChosen(const PickerOpening& opening) {
    test::TestApp app;
    app->resize(opening.size.width(), opening.size.height());
    // Motion and language are set before the sheet opens, as they decide how it rises and which
    // row it must show.
    setMotionEnabled(app.window(), opening.motion);
    app.state().settings().setUiLanguage(opening.code);
    app->settle();
    if (opening.keyboardUsed) {
        // Any key will do here: it makes the keyboard the last input used before the click.
        app->press(Qt::Key_Tab);
    }
    app->click(app.l10n().changeLanguageTooltip());
    QWidget& chosen = app->find(opening.name);
    auto& sheet = *qobject_cast<Sheet*>(app.window().layers().top());
    ASSERT_TRUE(test::waitUntil([&] {
        // At rest the panel's lower part is as high as what is shown: in a sheet 800 high that
        // shows 600, the panel stands at 200. Measuring the rows earlier would catch them on the
        // move.
        return sheet.panel().y() == sheet.height() - sheet.shownHeight();
    })) << "the sheet comes to rest";
    app->settle();
    const QWidget& first = app->find(u"English"_s);
    // English is expected to be cut off or out of sight at the top, which shows that the list was
    // scrolled.
    EXPECT_LT(first.visibleRegion().boundingRect().height(), first.height())
        << "the list is longer than the sheet";
    EXPECT_EQ(chosen.visibleRegion().boundingRect().height(), chosen.height());
    EXPECT_TRUE(chosen.hasFocus());
    // Centred where the list goes on below it, not merely brought to an edge.
    const ScrollColumn& rows = *sheet.scroller();
    // At the very end of the list there is nothing left to scroll, so a last row can't be centred
    // and is only checked to be wholly visible.
    if (rows.verticalScrollBar()->value() < rows.verticalScrollBar()->maximum()) {
        const int centre = chosen.mapTo(rows.viewport(), chosen.rect().center()).y();
        // Half a row of tolerance: a row 48 high may be up to 24 pixels off the middle.
        EXPECT_NEAR(centre, rows.viewport()->height() / 2, chosen.height() / 2);
    }
}

// The sheet opens where the chosen language is, though the list runs past the sheet's height:
// rising or not, narrow and wide, by a click after the keyboard was used or not, for a row part
// way down and for the last.
TEST(LanguagePicker, OpensAtTheLanguageChosen) {
    for (const bool motion : {false, true}) {
        for (const bool keyboardUsed : {false, true}) {
            for (const QSize size : {QSize(1280, 800), QSize(360, 640)}) {
                for (const auto& [code, name] :
                     {std::pair(u"ar"_s, u"العربية"_s), std::pair(u"zh_Hant"_s, u"繁體中文"_s)}) {
                    SCOPED_TRACE(testing::Message()
                                 << "motion " << motion << ", keyboard " << keyboardUsed << ", "
                                 << size.width() << " wide, " << code.toStdString());
                    // Sixteen openings in all, each in an application of its own, so that no
                    // scroll position or focus carries over.
                    expectOpensAtTheLanguageChosen({motion, keyboardUsed, size, code, name});
                }
            }
        }
    }
}

} // namespace
} // namespace orvel
