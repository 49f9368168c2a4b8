/*
 * Reads the texts of the five stage tabs in English, switches the running app to Arabic and reads
 * them again. A text found in both readings counts as untranslated unless it is a known name. The
 * test repeats this for four starting views, with and without takes, and expects nothing left
 * over.
 */
#include "screen_reader.h"

#include "app/app_navigator.h"
#include "providers/identities/identity_store.h"
#include "providers/projects/project_store.h"
#include "providers/selection/selection_store.h"
#include "providers/settings/settings_store.h"
#include "support/app/test_app.h"
#include "support/hostile_texts.h"
#include "support/records/builders.h"
#include "support/refine/refine_stage.h"

#include <QRegularExpression>
#include <gtest/gtest.h>

#include <functional>

namespace orvel {
namespace {

/// The texts of each stage tab, as they are shown.
QStringList textsOfEveryTab(test::TestApp& app) {
    QStringList texts;
    for (const int tab : {tabIndex::choose, tabIndex::understand, tabIndex::translate,
                          tabIndex::refine, tabIndex::share}) {
        app.navigator().showTab(tab);
        app->settle();
        texts += app->visibleTexts();
    }
    return texts;
}

/// What the tabs showed in English and still show once the interface is in Arabic, leaving out
/// what is not a word (times, numbers, signs) and what the people themselves named.
QStringList englishLeftOver(test::TestApp& app, const QStringList& names) {
    // This reading must come before the switch, because it is the list that the Arabic texts are
    // compared with.
    const QStringList english = textsOfEveryTab(app);
    app.state().settings().setUiLanguage(u"ar"_s);
    QStringList left;
    static const QRegularExpression word(u"[A-Za-z]{3}"_s);
    for (const QString& text : textsOfEveryTab(app)) {
        // Texts are compared whole. "0:05" passes because it lacks three Latin letters in a row,
        // and "Lake" because it is in `names`; "Share" shown in both languages would be reported.
        if (english.contains(text) && text.contains(word) && !names.contains(text)) {
            left.append(text);
        }
    }
    // A text that stays on several tabs is reported once.
    left.removeDuplicates();
    return left;
}

TEST(LanguageChange, LeavesNoEnglishOnAnyTabOfAProjectOrACollection) {
    const std::pair<std::string_view, std::function<void(test::TestApp&)>> views[] = {
        {"a project with a take",
         [](test::TestApp& app) {
             const TranslationRecording take = app.addTake(test::makeTakeWithVerses());
             // The passage is built from the take's own id and reference, so the selection is the
             // one that the take belongs to.
             app.state().selection().selectPericope(
                 test::makePericope(take.pericopeId, take.indexReference));
         }},
        {"a project without takes", [](test::TestApp&) {}},
        {"a collection with takes", [](test::TestApp& app) { viewCollection(app, true); }},
        {"a collection without takes", [](test::TestApp& app) { viewCollection(app, false); }},
    };
    for (const auto& [name, open] : views) {
        test::TestApp app;
        open(app);
        const IdentityStore& identities = app.state().identities();
        // Since the match is on whole texts, a name needs an entry for its plain form and another
        // for its isolated form.
        QStringList names = {
            u"Lake"_s, test::isolatedRun(u"north"_s) + u", "_s + test::isolatedRun(u"south"_s),
            // The same names as a screen reader is given them.
            u"north, south"_s, test::makePericope().title,
            test::isolatedRun(test::makePericope().title), identities.localFingerprint(),
            identities.resolveDisplayName(identities.localFingerprint())};
        // Read after `open`, so that projects made by the view are included.
        for (const Project& project : app.state().projects().projects()) {
            names.append(project.name);
        }
        // Comparing with an empty list, and not just testing for emptiness, makes a failure print
        // the leftover texts.
        EXPECT_EQ(englishLeftOver(app, names), QStringList()) << name;
    }
}

} // namespace
} // namespace orvel
