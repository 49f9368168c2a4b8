#include "app/main_window.h"
#include "l10n/ui_locale.h"
#include "models/identity/fingerprint_words.h"
#include "models/identity/public_identity_code.h"
#include "platform/preferences/preference_store.h"
#include "providers/projects/project_store.h"
#include "providers/settings/settings_store.h"
#include "screens/welcome/welcome_walk.h"
#include "services/security/identity_service.h"
#include "services/welcome/welcome_flow.h"
#include "support/app/test_app.h"
#include "support/ui/accessible_controls.h"
#include "utils/hash.h"
#include "views/kit/controls/pressable.h"
#include "views/kit/controls/text_field.h"
#include "views/kit/theme/colors.h"

#include <QAccessible>
#include <QApplication>
#include <QClipboard>

#include <gtest/gtest.h>

#include <algorithm>

namespace orvel {
namespace {

/// What a screen reader calls the control that has the keyboard.
using test::enterProject;
using test::focusedName;
using test::goToProjectStep;
using test::Install;
using test::TestApp;

const QString setupError = u"Couldn't set up this device. Please try again."_s;

bool reachesTabs(const TestApp& app) {
    return test::waitUntil([&] { return app.window().phase() == StartupPhase::tabs; });
}

TEST(Welcome, StartsInTheComputersLanguage) {
    TestApp app({.install = Install::empty});
    const std::pair<QString, QString> cases[] = {{u"pt-BR"_s, u"pt"_s},
                                                 {u"zh_HK"_s, u"zh_Hant"_s},
                                                 {u"zh_CN"_s, u"zh"_s},
                                                 {u"in"_s, u"id"_s},
                                                 {u"de_DE"_s, u"en"_s}};
    for (const auto& [locale, language] : cases) {
        app.state().settings().setUiLanguage(u"en"_s);
        EXPECT_EQ(
            WelcomeFlow(app.context().welcome.services, Locale::fromName(locale)).uiLanguage(),
            language);
    }

    // A language that an earlier run chose stays; a stored code that is none is not kept.
    const std::pair<QString, QString> stored[] = {
        {u"ha"_s, u"ha"_s}, {u"xx"_s, u"fr"_s}, {u""_s, u"fr"_s}, {u"FR"_s, u"fr"_s}};
    for (const auto& [code, language] : stored) {
        app.state().settings().setUiLanguage(code);
        EXPECT_EQ(WelcomeFlow(app.context().welcome.services, Locale(u"fr"_s)).uiLanguage(),
                  language)
            << code.toStdString();
    }
}

// By the keyboard alone: the sheet opens on the language in use, as a group of choices does, and
// the arrows move through the others without leaving the list.
TEST(Welcome, TheLanguageSheetIsWalkedWithTheArrowKeys) {
    TestApp app;
    const QList<FingerprintLanguage> languages = orderedSupportedLanguages();
    app->click(app.l10n().changeLanguageTooltip());
    ASSERT_TRUE(test::waitUntil([&] { return focusedName() == languages.first().nativeName; }))
        << focusedName().toStdString();

    // The language in use is marked by a check that a screen reader cannot see.
    const auto focusedIsSelected = [] {
        return QAccessible::queryAccessibleInterface(QApplication::focusWidget())->state().selected;
    };
    EXPECT_TRUE(focusedIsSelected());

    app->press(Qt::Key_Up);
    EXPECT_EQ(focusedName(), languages.first().nativeName) << "the first stays";
    for (int step = 1; step <= 2; ++step) {
        app->press(Qt::Key_Down);
        EXPECT_EQ(focusedName(), languages.at(step).nativeName);
        EXPECT_FALSE(focusedIsSelected());
    }
    app->press(Qt::Key_Up);
    app->press(Qt::Key_Return);
    EXPECT_TRUE(test::waitUntil(
        [&] { return app.state().settings().uiLanguage() == languages.at(1).code; }));
}

// The languages of the first step stand side by side in lines: the arrows move along them as
// well as Tab, and Enter chooses.
TEST(Welcome, TheArrowsMoveAlongTheLanguageChips) {
    TestApp app({.install = Install::empty});
    const QList<FingerprintLanguage> languages = orderedSupportedLanguages();
    app->find(languages.first().nativeName).setFocus(Qt::TabFocusReason);
    ASSERT_EQ(focusedName(), languages.first().nativeName);
    for (const auto& [key, expected] :
         {std::pair(Qt::Key_Left, 0), std::pair(Qt::Key_Right, 1), std::pair(Qt::Key_Right, 2),
          std::pair(Qt::Key_Down, 3), std::pair(Qt::Key_Left, 2),
          std::pair(Qt::Key_End, int(languages.size()) - 1), std::pair(Qt::Key_Home, 0),
          std::pair(Qt::Key_Right, 1)}) {
        app->press(key);
        EXPECT_EQ(focusedName(), languages.at(expected).nativeName) << expected;
    }
    app->press(Qt::Key_Return);
    EXPECT_TRUE(test::waitUntil(
        [&] { return app.state().settings().uiLanguage() == languages.at(1).code; }));
}

// The chosen language has a border of its own; the keyboard's ring shows beside it, not in its
// place.
TEST(Welcome, TheChosenLanguageShowsTheKeyboardsRingBesideItsBorder) {
    TestApp app({.install = Install::empty});
    QWidget& chip = app->find(orderedSupportedLanguages().first().nativeName);
    const auto edgeOf = [&chip] {
        const QImage picture = chip.grab().toImage();
        QList<QColor> edge;
        for (int x = 0; x < 6; ++x) {
            edge.append(picture.pixelColor(x, picture.height() / 2));
        }
        return edge;
    };
    const auto shows = [](const QList<QColor>& edge, const QColor& color) {
        return std::ranges::any_of(edge, [&color](const QColor& pixel) {
            return std::abs(pixel.red() - color.red()) + std::abs(pixel.green() - color.green()) +
                       std::abs(pixel.blue() - color.blue()) <
                   24;
        });
    };
    ASSERT_TRUE(shows(edgeOf(), colors::primary));
    // Tab comes into the languages at the one in use.
    app->find(app.l10n().continueButton()).setFocus(Qt::TabFocusReason);
    app->press(Qt::Key_Backtab, Qt::ShiftModifier);
    ASSERT_TRUE(chip.hasFocus());
    const QList<QColor> focused = edgeOf();
    EXPECT_TRUE(shows(focused, colors::onSurface));
    EXPECT_TRUE(shows(focused, colors::primary));
}

// The languages are one group of choices, as radio buttons are: Tab comes into them at the one in
// use from either side, so that Enter there keeps it, and leaves them from any of them.
TEST(Welcome, TabComesIntoTheLanguagesAtTheOneInUseAndLeavesThem) {
    TestApp app({.install = Install::empty, .language = u"fr"_s});
    QWidget& confirm = app->find(app.l10n().continueButton());
    for (const auto& [key, modifiers] :
         {std::pair(Qt::Key_Tab, Qt::NoModifier), std::pair(Qt::Key_Backtab, Qt::ShiftModifier)}) {
        confirm.setFocus(Qt::TabFocusReason);
        app->press(key, modifiers);
        EXPECT_EQ(focusedName(), u"Français"_s) << (modifiers ? "backwards" : "forwards");
    }
    app->press(Qt::Key_Tab);
    EXPECT_EQ(focusedName(), app.l10n().continueButton()) << "from the one in use";
    app->press(Qt::Key_Backtab, Qt::ShiftModifier);
    app->press(Qt::Key_Right);
    ASSERT_EQ(focusedName(), u"Hausa"_s);
    app->press(Qt::Key_Tab);
    EXPECT_EQ(focusedName(), app.l10n().continueButton()) << "from one the arrows reached";
}

// The project's types are a group of choices too.
TEST(Welcome, TheArrowsMoveAlongTheProjectTypes) {
    TestApp app({.install = Install::empty});
    goToProjectStep(app);
    app->find(localizedLabel(ProjectType::tradition, app.l10n())).setFocus(Qt::TabFocusReason);
    for (const auto& [key, expected] : {std::pair(Qt::Key_Right, ProjectType::health),
                                        std::pair(Qt::Key_Left, ProjectType::tradition)}) {
        app->press(key);
        EXPECT_EQ(focusedName(), localizedLabel(expected, app.l10n()));
    }

    // Tab leaves the group for the name, and Shift+Tab comes back at the chosen type.
    app->press(Qt::Key_Right);
    app->press(Qt::Key_Tab);
    EXPECT_EQ(focusedName(), app.l10n().projectName());
    app->click(localizedLabel(ProjectType::media, app.l10n()));
    app->find(app.l10n().projectName()).setFocus(Qt::TabFocusReason);
    app->press(Qt::Key_Backtab, Qt::ShiftModifier);
    EXPECT_EQ(focusedName(), localizedLabel(ProjectType::media, app.l10n()));
}

// Back brings the keyboard to the control that led on from the step, not to the step's first, so
// that Enter there goes the same way again.
TEST(Welcome, BackReturnsTheKeyboardToWhatLedOn) {
    TestApp app({.install = Install::empty});
    const auto leaveBy = [&app](const QString& control) {
        app->find(control).setFocus(Qt::TabFocusReason);
        app->press(Qt::Key_Return);
    };
    const auto comesBackTo = [&app](const QString& control) {
        app->goBack();
        return test::waitUntil([&] { return focusedName() == control; });
    };
    const QString restore = app.l10n().welcomeRestoreBackupButton();
    const QString newSetup = app.l10n().welcomeStartNewButton();
    const QString next = app.l10n().continueButton();

    leaveBy(next);
    ASSERT_TRUE(test::waitUntil([&] { return app->shows(newSetup); }));
    EXPECT_TRUE(comesBackTo(next)) << focusedName().toStdString();
    leaveBy(next);
    ASSERT_TRUE(test::waitUntil([&] { return app->shows(restore); }));
    leaveBy(restore);
    EXPECT_TRUE(comesBackTo(restore)) << focusedName().toStdString();

    // Going on afresh starts the next step at its first control again.
    leaveBy(newSetup);
    app->type(u"Ana"_s);
    leaveBy(next);
    ASSERT_TRUE(test::waitUntil([&] { return app->shows(app.l10n().projectName()); }));
    EXPECT_TRUE(comesBackTo(next)) << focusedName().toStdString();
    EXPECT_TRUE(comesBackTo(newSetup)) << focusedName().toStdString();
}

// The step asks first for the type, above the name: the keyboard starts there, at the chosen type
// once there is one.
TEST(Welcome, TheProjectStepStartsAtTheTypes) {
    TestApp app({.install = Install::empty});
    goToProjectStep(app);
    const auto first = *std::ranges::find_if(
        allProjectTypes, [](ProjectType type) { return type != ProjectType::resource; });
    EXPECT_TRUE(test::waitUntil([&] { return focusedName() == localizedLabel(first, app.l10n()); }))
        << focusedName().toStdString();

    app->click(localizedLabel(ProjectType::health, app.l10n()));
    app->goBack();
    app->click(u"Continue"_s);
    EXPECT_TRUE(test::waitUntil([&] {
        return focusedName() == localizedLabel(ProjectType::health, app.l10n());
    })) << focusedName().toStdString();
}

TEST(Welcome, AsksForWhatIsMissingAndKeepsEntriesOnTheWayBack) {
    TestApp app({.install = Install::empty});
    app->click(u"Continue"_s);
    app->click(u"New setup"_s);
    app->type(u"  "_s);
    EXPECT_FALSE(app->find(u"Continue"_s).isEnabled());
    app->type(u"Ana"_s);
    app->press(Qt::Key_Return);
    EXPECT_FALSE(app->shows(u"What kind of project?"_s));
    app->click(u"Continue"_s);

    EXPECT_TRUE(app->shows(u"Choose a type and enter a name"_s));
    EXPECT_FALSE(app->shows(localizedLabel(ProjectType::resource, app.l10n())));
    app->fill(app->find(app.l10n().projectName()), u"Stories"_s);
    EXPECT_TRUE(app->shows(u"Choose a project type"_s));
    EXPECT_FALSE(app->find(u"Continue"_s).isEnabled());
    app->click(localizedLabel(ProjectType::media, app.l10n()));

    app->goBack();
    EXPECT_TRUE(app->shows(u"  Ana"_s));
    app->click(u"Continue"_s);
    EXPECT_TRUE(app->shows(u"Stories"_s));
    EXPECT_TRUE(app->find(u"Continue"_s).isEnabled());
}

// Enter goes on to Continue only once there is something to go on with; until then the focus stays
// in the field, where it shows.
TEST(Welcome, EnterInAnEmptyNameKeepsTheFocusInTheField) {
    TestApp app({.install = Install::empty});
    app->click(u"Continue"_s);
    app->click(u"New setup"_s);
    QWidget* const field = QApplication::focusWidget();
    ASSERT_TRUE(field);
    app->press(Qt::Key_Return);
    EXPECT_EQ(QApplication::focusWidget(), field);

    app->type(u"Ana"_s);
    app->press(Qt::Key_Return);
    EXPECT_EQ(QApplication::focusWidget(), &app->find(u"Continue"_s));
}

TEST(Welcome, SpeaksOnlyOfTheStepThatTheUserStaysOn) {
    TestApp app({.install = Install::empty, .language = u"fr"_s});
    WelcomeFlow flow(app.context().welcome.services, Locale(u"en"_s));
    test::await(flow.confirmLanguage());
    flow.goToNameStep();
    flow.setName(u"Ana"_s);
    flow.goToProjectStep();
    const QStringList& spoken = app.speech.speech.spoken;
    ASSERT_TRUE(test::waitUntil([&] { return !spoken.isEmpty(); }));
    EXPECT_EQ(spoken, QStringList{app.l10n().welcomeProjectPromptTts()});

    flow.goBack();
    flow.speakPrompt();
    EXPECT_TRUE(
        test::waitUntil([&] { return spoken.back() == app.l10n().welcomeNamePromptTts(); }));
}

TEST(Welcome, StaysOnTheLanguageWhileItCannotBeSaved) {
    TestApp app({.install = Install::empty});
    app.profile.disk().setFailing(true);
    app->click(u"Continue"_s);
    EXPECT_TRUE(test::waitUntil([&] { return app.snackBarText() == setupError; }));
    EXPECT_TRUE(app->shows(u"English"_s));

    // While it is being saved there is nothing to go on to yet.
    app.profile.disk().setFailing(false);
    app.profile.disk().setStalled(true);
    // The failed save may still be giving the button back when its message shows.
    app->clickWhenReady(u"Continue"_s);
    EXPECT_FALSE(dynamic_cast<Pressable&>(app->find(u"Continue"_s)).isAvailable());
    const FingerprintLanguage other = orderedSupportedLanguages().at(1);
    EXPECT_FALSE(dynamic_cast<Pressable&>(app->find(other.nativeName)).isAvailable());
    app->click(other.nativeName);
    EXPECT_EQ(app.state().settings().uiLanguage(), u"en"_s);
    app.profile.disk().setStalled(false);
    EXPECT_TRUE(app->waitFor(u"New setup"_s));
}

TEST(Welcome, LeavesNothingBehindWhenTheProjectCannotBeSaved) {
    TestApp app({.install = Install::empty});
    enterProject(app);
    app.profile.disk().setFailing(true);
    app->click(u"Continue"_s);
    ASSERT_TRUE(test::waitUntil([&] { return app.snackBarText() == setupError; }));
    EXPECT_FALSE(test::await(app.context().identity.hasPersistedIdentity()));
    EXPECT_TRUE(app.state().projects().projects().isEmpty());

    app.profile.disk().setFailing(false);
    app->click(u"Continue"_s);
    ASSERT_TRUE(reachesTabs(app));
    EXPECT_EQ(app.state().projects().allProjectsIncludingDeleted().size(), 1);
}

// A first run cut short between the identity and its project starts again from the beginning at
// the next start, rather than in the tabs without a project.
TEST(Welcome, TakesBackAnIdentityThatNoProjectFollowed) {
    TestApp app({.install = Install::empty});
    enterProject(app);
    // Once the identity is written nothing more is kept, nor is the identity removed again: all
    // that a run stopped at that moment leaves.
    app.secrets.onCall = [&app] {
        if (app.secrets.calls.back() == u"write device_identity"_s) {
            app.profile.disk().setFailing(true);
        }
    };
    app.secrets.failingCalls = {u"remove"_s};
    app->click(u"Continue"_s);
    ASSERT_TRUE(test::waitUntil([&] { return app.snackBarText() == setupError; }));
    ASSERT_TRUE(test::await(app.context().identity.hasPersistedIdentity()));

    app.secrets.onCall = {};
    app.secrets.failingCalls.clear();
    app.profile.disk().setFailing(false);
    app.restart();
    ASSERT_TRUE(test::waitUntil([&] { return app.window().phase() == StartupPhase::welcome; }));
    EXPECT_FALSE(test::await(app.context().identity.hasPersistedIdentity()));
    enterProject(app);
    app->click(u"Continue"_s);
    ASSERT_TRUE(reachesTabs(app));

    // Once the project is kept, the identity stays whatever a start finds.
    app.restart();
    ASSERT_TRUE(reachesTabs(app));
    EXPECT_FALSE(app.context().preferences.containsKey(unconfirmedIdentityKey));
}

TEST(Welcome, NeverReplacesAnIdentityThatItDidNotCreate) {
    TestApp app({.install = Install::empty});
    enterProject(app);
    const DeviceIdentity stored =
        test::await(IdentityService(app.secrets, app.context().clock).createIdentity(u"Bo"_s, {}));
    const auto sound = app.secrets.entries;

    app.secrets.entries[u"device_identity"_s] = u"{damaged"_s;
    app.secrets.entries[u"signing_seed"_s] = u"damaged too"_s;
    const auto damaged = app.secrets.entries;
    app->click(u"Continue"_s);
    ASSERT_TRUE(test::waitUntil([&] { return app.snackBarText() == setupError; }));
    EXPECT_TRUE(app.secrets.entries == damaged);

    app.secrets.entries = sound;
    app->click(u"Continue"_s);
    ASSERT_TRUE(reachesTabs(app));
    EXPECT_TRUE(app.secrets.entries == sound);
    EXPECT_EQ(app.state().projects().activeProject()->creatorFingerprint, stored.fingerprint);
}

// The name travels in the identity's public code and its recovery code: one pasted by mistake,
// however long, still makes codes that other installs and a recovery read.
TEST(Welcome, TakesANameThatItsCodesCanCarry) {
    TestApp app({.install = Install::empty});
    app->click(u"Continue"_s);
    app->click(u"New setup"_s);
    const QString pasted = QString(u"Ана "_s).repeated(1'000);
    app->fill(app->find(app.l10n().welcomeNameHint()), pasted);
    app->click(u"Continue"_s);
    app->fill(app->find(app.l10n().projectName()), u"Stories"_s);
    app->click(localizedLabel(ProjectType::media, app.l10n()));
    app->click(u"Continue"_s);
    ASSERT_TRUE(reachesTabs(app));

    const DeviceIdentity identity = app.context().identity.identity().value();
    EXPECT_EQ(identity.displayName, pasted.left(longestDisplayName).trimmed());
    const QString code = buildPublicIdentityTextCode(identity);
    EXPECT_LE(code.size(), longestPublicIdentityCode);
    EXPECT_TRUE(parsePublicIdentityCode(code, app.context().clock.now()));
    EXPECT_EQ(test::await(app.context().identity.exportSeed()).displayName, identity.displayName);

    // Nor is a letter of two units cut in two.
    WelcomeFlow flow(app.context().welcome.services, Locale(u"en"_s));
    flow.setName(QString(longestDisplayName - 1, u'a') + u"😀"_s);
    EXPECT_EQ(flow.name(), QString(longestDisplayName - 1, u'a'));
}

// A name or project name that others would see nothing of is no name.
TEST(Welcome, TakesOnlyNamesThatCanBeSeen) {
    TestApp app({.install = Install::empty});
    WelcomeFlow flow(app.context().welcome.services, Locale(u"en"_s));
    const struct {
        QString text;
        bool seen;
    } cases[] = {
        {u"   "_s, false},
        {u"\u0001\u0007\u001b"_s, false},
        {u"\u200b\u200e\u2066\u2069"_s, false},
        {u"\t\u00a0\ufeff"_s, false},
        {u" Ana "_s, true},
        {u"\u200fمريم"_s, true},
    };
    for (const auto& [text, seen] : cases) {
        SCOPED_TRACE(text.toStdString());
        flow.setName(text);
        flow.setProjectName(text);
        EXPECT_EQ(flow.hasName(), seen);
        EXPECT_EQ(flow.hasProjectName(), seen);
    }
}

TEST(Welcome, KeepsAPastedProjectNameAsOnePrintableLine) {
    TestApp app({.install = Install::empty});
    goToProjectStep(app);
    app->click(app.l10n().projectName());
    QGuiApplication::clipboard()->setText(u" Lake\tside\u0007 Stories "_s);
    app->press(Qt::Key_V, Qt::ControlModifier);
    app->click(localizedLabel(ProjectType::media, app.l10n()));
    app->click(u"Continue"_s);
    ASSERT_TRUE(reachesTabs(app));
    EXPECT_EQ(app.state().projects().activeProject()->name, u"Lake side Stories"_s);
}

// The name that others see is pasted as the project's is, and the field's limit, which a long
// paste meets, cuts no letter in two.
TEST(Welcome, KeepsAPastedNameAsOnePrintableLineOfWholeLetters) {
    TestApp app({.install = Install::empty});
    app->click(u"Continue"_s);
    app->click(u"New setup"_s);
    const QString letters(longestDisplayName - 1, u'a');
    QGuiApplication::clipboard()->setText(letters + u"😀 and more"_s);
    app->press(Qt::Key_V, Qt::ControlModifier);
    EXPECT_EQ(app->find<TextField>().text(), letters);

    app->press(Qt::Key_A, Qt::ControlModifier);
    QGuiApplication::clipboard()->setText(u" Ana\n\u0007Maria\t"_s);
    app->press(Qt::Key_V, Qt::ControlModifier);
    app->click(u"Continue"_s);
    app->fill(app->find(app.l10n().projectName()), u"Stories"_s);
    app->click(localizedLabel(ProjectType::media, app.l10n()));
    app->click(u"Continue"_s);
    ASSERT_TRUE(reachesTabs(app));
    EXPECT_EQ(app.context().identity.identity().value().displayName, u"Ana Maria"_s);
}

TEST(Welcome, CannotBeLeftWhileItSetsUp) {
    TestApp app({.install = Install::empty});
    enterProject(app);
    app.secrets.hanging = true;
    app->click(u"Continue"_s);
    app->goBack();
    EXPECT_TRUE(app->shows(u"Setting up…"_s));
    EXPECT_FALSE(app->find(u"Back"_s).isEnabled());
    EXPECT_FALSE(app->find(u"Setting up…"_s).isEnabled());
}

TEST(Welcome, TriesTheProjectsNameAsTheUnlockPhrase) {
    TestApp app({.install = Install::empty, .unlockDigests = {sha256Hex("stories")}});
    enterProject(app);
    app->click(u"Continue"_s);
    ASSERT_TRUE(reachesTabs(app));
    EXPECT_TRUE(app.state().settings().bibleModeUnlocked());
}

TEST(Welcome, EndsAtOnceWhenTheHiddenModeFindsNoStarterAudio) {
    TestApp app({.install = Install::empty, .unlockDigests = {sha256Hex("stories")}});
    goToProjectStep(app);
    app->fill(app->find(app.l10n().projectName()), u"Stories"_s);
    app->click(localizedLabel(ProjectType::ancient, app.l10n()));
    app->click(u"Continue"_s);
    ASSERT_TRUE(reachesTabs(app));
    EXPECT_TRUE(app.state().settings().bibleModeUnlocked());
}

} // namespace
} // namespace orvel
