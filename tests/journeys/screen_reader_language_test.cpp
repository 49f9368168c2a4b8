#include "screen_reader.h"

#include "app/app_navigator.h"
#include "app/main_window.h"
#include "l10n/app_localizations.h"
#include "models/identity/fingerprint_words.h"
#include "providers/identities/identity_store.h"
#include "providers/projects/project_store.h"
#include "providers/settings/settings_store.h"
#include "support/app/test_app.h"
#include "support/refine/refine_stage.h"
#include "support/ui/accessible_controls.h"
#include "support/waiting.h"
#include "views/kit/overlays/layer_stack.h"
#include "views/kit/overlays/page.h"

#include <QAccessible>
#include <QRegularExpression>
#include <gtest/gtest.h>

#include <functional>

namespace orvel {
namespace {

/// The names and descriptions of what a reader meets on the layer on top, or in the whole window
/// when nothing covers it.
void hear(QAccessibleInterface& node, QStringList& heard) {
    for (const test::ShownNode& shown : test::shownNodesBelow(node)) {
        for (const QAccessible::Text kind : {QAccessible::Name, QAccessible::Description}) {
            heard += shown.node->text(kind).split(u'\n', Qt::SkipEmptyParts);
        }
    }
}

QStringList heardOnTop(test::TestApp& app) {
    app->settle();
    QWidget* top = layersOf(app).top();
    QAccessibleInterface& node =
        *QAccessible::queryAccessibleInterface(top ? top : static_cast<QWidget*>(&app.window()));
    QStringList heard{node.text(QAccessible::Name)};
    hear(node, heard);
    return heard;
}

/// What a reader heard in English and hears again in `heard`, leaving out what is not a word and
/// what people named themselves.
QStringList englishLeftIn(const QStringList& english, const QStringList& heard,
                          const QStringList& names) {
    static const QRegularExpression word(u"[A-Za-z]{3}"_s);
    QStringList left;
    for (const QString& text : heard) {
        if (english.contains(text) && text.contains(word) && !names.contains(text)) {
            left.append(text);
        }
    }
    left.removeDuplicates();
    return left;
}

/// The names that stay as they are in every language: the languages' own, the app's, the forms of
/// its codes, and words that French writes as English does.
QStringList ownNames(const test::TestApp& app) {
    QStringList names{u"Orvel"_s,
                      u"orvel:eyJ2IjoxLC..."_s,
                      u"orvel-recovery..."_s,
                      u"ZIP"_s,
                      u"AUDIO"_s,
                      u"Local"_s,
                      u"Cloud"_s,
                      u"Format"_s,
                      u"Tradition"_s};
    for (const FingerprintLanguage& language : orderedSupportedLanguages()) {
        names.append(language.nativeName);
    }
    const IdentityStore& identities = app.state().identities();
    names.append(identities.localFingerprint());
    names.append(identities.resolveDisplayName(identities.localFingerprint()));
    for (const Project& project : app.state().projects().projects()) {
        names.append(project.name);
    }
    return names;
}

void closeAll(test::TestApp& app) {
    for (int step = 0; step < 6 && layersOf(app).all().size() > 1; ++step) {
        app->goBack();
        app->settle();
    }
    app.context().ui.pages.returnHome();
    app->settle();
}

void press(test::TestApp& app, const QString& control) {
    app->find(control).setFocus(Qt::TabFocusReason);
    app->press(Qt::Key_Space);
    app->settle();
}

class ScreenReaderInALanguage : public testing::TestWithParam<QString> {};

// Each sheet and page of the Share tab, the information sheet and Get Content is heard in the
// interface's language, every control's name and description alike.
TEST_P(ScreenReaderInALanguage, HearsEverySheetInTheInterfacesLanguage) {
    test::TestApp app;
    app.addTake(test::makeTakeWithVerses());
    const auto shareAnd = [](const QString& control) {
        return [control](test::TestApp& on) {
            on.navigator().showTab(tabIndex::share);
            on->settle();
            press(on, control);
        };
    };
    const std::pair<std::string_view, std::function<void(test::TestApp&)>> openings[] = {
        {"information", [](test::TestApp& on) { on.navigator().showAppInfoSheet(); }},
        {"local backup",
         [](test::TestApp& on) {
             on.navigator().showBackupRecoverySheet(BackupRecoveryTab::local);
         }},
        {"cloud backup",
         [](test::TestApp& on) {
             on.navigator().showBackupRecoverySheet(BackupRecoveryTab::cloud);
         }},
        {"get content", [](test::TestApp& on) { on.navigator().showGetContent({}, {}); }},
        {"share tab", [](test::TestApp& on) { on.navigator().showTab(tabIndex::share); }},
        {"export", shareAnd(u"share-export"_s)},
        // The starter is made before the sheet that asks where it goes can show.
        {"starter",
         [shareAnd](test::TestApp& on) {
             shareAnd(u"share-starter"_s)(on);
             EXPECT_TRUE(on->waitFor(on.l10n().exportDestinationTitle()));
         }},
        {"trust exchange", shareAnd(u"share-trust-exchange"_s)},
        {"a code to enter",
         [shareAnd](test::TestApp& on) {
             shareAnd(u"share-trust-exchange"_s)(on);
             on->click(on.l10n().enterCode());
         }},
    };
    QList<QStringList> english;
    for (const auto& [name, open] : openings) {
        open(app);
        english.append(heardOnTop(app));
        closeAll(app);
    }
    app.state().settings().setUiLanguage(GetParam());
    app->settle();
    const QStringList names = ownNames(app);
    for (qsizetype at = 0; at < std::ssize(openings); ++at) {
        const auto& [name, open] = openings[at];
        open(app);
        EXPECT_EQ(englishLeftIn(english[at], heardOnTop(app), names), QStringList()) << name;
        closeAll(app);
    }
}

// The steps of the first run, from the choice of a language to the project.
TEST_P(ScreenReaderInALanguage, HearsTheWelcomeInTheInterfacesLanguage) {
    const auto walk = [](const QString& language) {
        test::TestApp app({.install = test::Install::empty, .language = language});
        const AppLocalizations& l10n = app.l10n();
        QList<QStringList> steps{heardOnTop(app)};
        app->click(l10n.continueButton());
        EXPECT_TRUE(app->waitFor(l10n.welcomeRestoreBackupButton()));
        steps.append(heardOnTop(app));
        app->click(l10n.welcomeRestoreBackupButton());
        steps.append(heardOnTop(app));
        app->click(l10n.welcomeRecoverQrButton());
        steps.append(heardOnTop(app));
        closeAll(app);
        app->goBack();
        app->click(l10n.welcomeStartNewButton());
        EXPECT_TRUE(app->waitFor(l10n.welcomeNameHint()));
        steps.append(heardOnTop(app));
        app->type(u"Ana"_s);
        app->click(l10n.continueButton());
        EXPECT_TRUE(app->waitFor(l10n.projectTypeLabel()));
        steps.append(heardOnTop(app));
        return std::pair(steps, ownNames(app) + QStringList{u"Ana"_s});
    };
    const auto [english, unused] = walk(u"en"_s);
    const auto [heard, names] = walk(GetParam());
    ASSERT_EQ(heard.size(), english.size());
    for (qsizetype step = 0; step < heard.size(); ++step) {
        EXPECT_EQ(englishLeftIn(english[step], heard[step], names), QStringList()) << step;
    }
}

INSTANTIATE_TEST_SUITE_P(, ScreenReaderInALanguage, testing::Values(u"fr"_s, u"ar"_s),
                         [](const auto& info) { return info.param.toStdString(); });

} // namespace
} // namespace orvel
