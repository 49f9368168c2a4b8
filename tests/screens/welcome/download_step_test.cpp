#include "screens/welcome/download_step.h"

#include "app/app_scope.h"
#include "app/main_window.h"
#include "l10n/ui_locale.h"
#include "models/projects/project_type.h"
#include "screens/welcome/welcome_walk.h"
#include "services/welcome/starter_download.h"
#include "services/welcome/welcome_flow.h"
#include "services/welcome/welcome_services.h"
#include "support/app/test_app.h"
#include "support/network/scripted_https_server.h"
#include "support/readers/installed_readers.h"
#include "support/ui/accessible_controls.h"
#include "support/waiting.h"
#include "utils/hash.h"
#include "views/kit/controls/button.h"
#include "views/kit/controls/icon_view.h"

#include <QApplication>
#include <QDir>
#include <gtest/gtest.h>

namespace orvel {
namespace {

using test::ReceivedRequest;
using test::ScriptedHttpsServer;
using test::ScriptedResponse;

/// A guide to one book whose step audio `server` serves.
void writeGuide(const test::TestApp& app, const ScriptedHttpsServer& server, int number,
                const QString& name, int steps) {
    QStringList audio;
    for (int step = 1; step <= steps; ++step) {
        audio.append(u"\""_s + server.url(u"/%1/%2.mp3"_s.arg(number).arg(step)).toString() +
                     u"\""_s);
    }
    const QString folder =
        QDir(app.profile.supportPath()).filePath(u"content_bundles/ofxguide/eng/%1"_s.arg(number));
    test::makeFile(folder + u"/manifest.json"_s,
                   R"({"contentType":"study_guide","publisher":"ofxguide","version":"1"})");
    test::makeFile(folder + u"/book.json"_s,
                   uR"({"book_number": %1, "book_name": "%2", "pericopes": [{"id": "p%1",
                       "title": "%2 1:1-8", "index_reference": "%3",
                       "audio_mp3": [%4]}]})"_s.arg(number)
                       .arg(name)
                       .arg(u"%1001001-%1001008"_s.arg(number, 2, 10, QChar(u'0')))
                       .arg(audio.join(u','))
                       .toUtf8());
}

/// The download step offering Mark and John, and the book of `otherBook` where given, in the
/// interface language given.
struct StarterStep {
    explicit StarterStep(const QString& language, QString otherBook = {})
        : otherBook(std::move(otherBook)),
          app({.language = language, .trustsTestServers = true}),
          flow(services, Locale(language)) {
        test::await(flow.confirmLanguage());
        EXPECT_TRUE(test::await(flow.starterDownload().prepare(flow.uiLanguage())));
        app.show(createDownloadStep(app.context().ui, flow));
    }

    [[nodiscard]] WelcomeServices offering() {
        writeGuide(app, server, 41, u"Mark"_s, 3);
        writeGuide(app, server, 43, u"John"_s, 2);
        if (!otherBook.isEmpty()) {
            writeGuide(app, server, 19, otherBook, 1);
        }
        WelcomeServices welcome = app.context().welcome.services;
        welcome.starterDownload = {&app.context().contentCache, &readers.bible, &readers.guides,
                                   &app.network};
        return welcome;
    }

    const QString otherBook;
    ScriptedHttpsServer server{[](const ReceivedRequest& request) {
        return ScriptedResponse{.body = "audio of " + request.path};
    }};
    test::TestApp app;
    test::InstalledReaders readers{app.context().preferences, app.context().folders,
                                   app.context().resourceStorage,
                                   app.context().contentTerms.endUserTerms};
    const WelcomeServices services = offering();
    WelcomeFlow flow;
};

// By the keyboard alone: ticking a book leaves the keyboard on it, so that the next book is one
// Tab away, and what the ticks add up to follows at once.
TEST(WelcomeDownloadStep, KeepsTheKeyboardOnTheBookThatItTicks) {
    StarterStep step(u"en"_s);
    test::TestApp& app = step.app;
    WelcomeFlow& flow = step.flow;
    // Sizes stand apart from the words around them, so that they read left to right in any script.
    const auto shows = [&app](const QString& text) {
        return app->visibleTexts()
            .join(u'|')
            .remove(QChar(0x2068))
            .remove(QChar(0x2069))
            .contains(text);
    };
    EXPECT_TRUE(shows(u"~10 MB · 5 files"_s));

    QWidget& mark = app->find(u"Mark"_s);
    mark.setFocus(Qt::TabFocusReason);
    app->press(Qt::Key_Space);
    EXPECT_FALSE(flow.starterDownload().isSelected(u"Mark"_s));
    EXPECT_EQ(QApplication::focusWidget(), &app->find(u"Mark"_s));
    EXPECT_TRUE(shows(u"~4 MB · 2 files"_s));
    EXPECT_TRUE(app->shows(u"Download 1 book"_s));
    // One book icon a row, muted on the book that is not to come.
    const QList<IconView*> icons = app->find(u"Mark"_s).findChildren<IconView*>();
    ASSERT_EQ(std::ranges::count_if(icons, [](const IconView* icon) { return icon->isVisible(); }),
              1);

    app->press(Qt::Key_Tab);
    app->press(Qt::Key_Space);
    EXPECT_FALSE(flow.starterDownload().isSelected(u"John"_s));
    EXPECT_EQ(QApplication::focusWidget(), &app->find(u"John"_s));
    EXPECT_FALSE(app->find(u"Select books to download"_s).isEnabled());
    EXPECT_TRUE(app->shows(u"Select all"_s));

    // Hear again gives the offer as it now stands.
    app->click(app.l10n().welcomeHearAgain());
    EXPECT_TRUE(test::waitUntil([&] {
        return app.speech.speech.spoken.contains(
            app.l10n().welcomeDownloadOnlineTts(2, QString::number(estimateStarterSizeMb(0))));
    }));
}

// By the keyboard alone: the download started there leaves the keyboard on what the step shows
// next, so that Enter goes on from the outcome.
TEST(WelcomeDownloadStep, KeepsTheKeyboardInTheStepAsTheDownloadGoesOn) {
    StarterStep step(u"en"_s);
    test::TestApp& app = step.app;
    app->find(app.l10n().welcomeDownloadNBooks(2)).setFocus(Qt::TabFocusReason);
    app->press(Qt::Key_Space);
    ASSERT_TRUE(app->waitFor(app.l10n().getStarted()));
    EXPECT_EQ(QApplication::focusWidget(), &app->find(app.l10n().getStarted()));
    app->press(Qt::Key_Return);
    EXPECT_TRUE(step.flow.hasFinished());
}

// A cancel on a slow line is taken at once, though the files on their way still come in: the button
// says so meanwhile, and keeps the keyboard for the outcome.
TEST(WelcomeDownloadStep, ShowsThatACancelWasTakenWhileTheFilesOnTheirWayComeIn) {
    StarterStep step(u"en"_s);
    test::TestApp& app = step.app;
    step.server.setScript([](const ReceivedRequest& request) {
        return ScriptedResponse{
            .body = "audio of " + request.path, .cutAfter = 1, .stallAtCut = true};
    });
    app->find(app.l10n().welcomeDownloadNBooks(2)).setFocus(Qt::TabFocusReason);
    app->press(Qt::Key_Space);
    ASSERT_TRUE(app->waitFor(app.l10n().cancelButton()));
    auto* cancel = qobject_cast<Button*>(&app->find(app.l10n().cancelButton()));
    ASSERT_TRUE(cancel);
    ASSERT_TRUE(test::waitUntil([&] { return step.server.requests().size() >= 3; }));
    EXPECT_FALSE(cancel->isBusy());

    app->press(Qt::Key_Space);
    EXPECT_TRUE(cancel->isBusy());
    EXPECT_EQ(QApplication::focusWidget(), cancel);
    EXPECT_TRUE(step.flow.starterDownload().isDownloading());

    step.server.releaseStalled();
    ASSERT_TRUE(app->waitFor(app.l10n().getStarted()));
    EXPECT_EQ(QApplication::focusWidget(), &app->find(app.l10n().getStarted()));
    EXPECT_EQ(step.flow.starterDownload().downloadedCount(), 3);
}

/// On Wi-Fi, and notes whether the screen was kept awake each time it was asked.
class WatchedNetwork final : public NetworkMonitor {
public:
    explicit WatchedNetwork(const test::ScriptedWakeLock& lock) : _lock(lock) {}

    [[nodiscard]] QList<ConnectionKind> currentKinds() override {
        keptAwake.append(_lock.isEnabled());
        return {ConnectionKind::wifi};
    }

    QList<bool> keptAwake;

private:
    const test::ScriptedWakeLock& _lock;
};

// The check of the connection and the gathering of the offer end the set-up, which keeps the
// screen awake.
TEST(WelcomeDownloadStep, IsPreparedWithTheScreenKeptAwake) {
    const ScriptedHttpsServer server{[](const ReceivedRequest& request) {
        return ScriptedResponse{.body = "audio of " + request.path};
    }};
    test::TestApp app({.unlockDigests = {sha256Hex("stories")}, .trustsTestServers = true});
    writeGuide(app, server, 41, u"Mark"_s, 2);
    test::InstalledReaders readers{app.context().preferences, app.context().folders,
                                   app.context().resourceStorage,
                                   app.context().contentTerms.endUserTerms};
    WatchedNetwork network(app.wakeLock);
    WelcomeServices services = app.context().welcome.services;
    services.starterDownload = {&app.context().contentCache, &readers.bible, &readers.guides,
                                &network};
    WelcomeFlow flow(services, Locale(u"en"_s));
    test::await(flow.confirmLanguage());
    flow.goToNameStep();
    flow.setName(u"Ana"_s);
    flow.goToProjectStep();
    flow.setProjectName(u"Stories"_s);
    flow.setProjectType(ProjectType::ancient);
    test::await(flow.submitProject());
    ASSERT_EQ(flow.step(), WelcomeStep::download);
    EXPECT_FALSE(flow.starterDownload().books().isEmpty());
    EXPECT_EQ(network.keptAwake, QList<bool>{true});
}

// A whole Bible offers 66 books. In a low window only they scroll: the question above them and the
// button below them stay in view, and the keyboard's way through the books shows each in turn.
TEST(WelcomeDownloadStep, KeepsItsQuestionAndButtonInViewBesideManyBooks) {
    const ScriptedHttpsServer server{[](const ReceivedRequest& request) {
        return ScriptedResponse{.body = "audio of " + request.path};
    }};
    test::TestApp app({.install = test::Install::empty,
                       .unlockDigests = {sha256Hex("stories")},
                       .trustsTestServers = true});
    for (int book = 1; book <= 66; ++book) {
        writeGuide(app, server, book, u"Book %1"_s.arg(book), 1);
    }
    app->resize(400, 640);
    test::enterProject(app, ProjectType::ancient);
    app->click(u"Continue"_s);
    ASSERT_TRUE(app->waitFor(app.l10n().welcomeDownloadNBooks(66)));

    const auto wholeInView = [&app](const QString& name) {
        const QWidget& widget = app->find(name);
        return widget.visibleRegion().boundingRect() == widget.rect();
    };
    EXPECT_TRUE(wholeInView(app.l10n().welcomeDownloadForOffline()));
    EXPECT_TRUE(wholeInView(app.l10n().welcomeDownloadNBooks(66)));
    EXPECT_TRUE(wholeInView(app.l10n().skipForNow()));
    EXPECT_TRUE(wholeInView(u"Book 1"_s));
    EXPECT_TRUE(app->find(u"Book 66"_s).visibleRegion().isEmpty());
    // A reader names every book and the keyboard reaches each, in order, through the list.
    const test::AccessibleReading found = test::readAccessibly(app.window());
    EXPECT_EQ(found.faults + test::tabbingFaults(app.driver(), app.window(), found.reachable),
              QStringList());

    app->find(u"Book 65"_s).setFocus(Qt::TabFocusReason);
    app->press(Qt::Key_Tab);
    ASSERT_EQ(QApplication::focusWidget(), &app->find(u"Book 66"_s));
    EXPECT_TRUE(wholeInView(u"Book 66"_s));
    EXPECT_TRUE(wholeInView(app.l10n().welcomeDownloadNBooks(66)));
    EXPECT_TRUE(wholeInView(app.l10n().welcomeDownloadForOffline()));
}

TEST(WelcomeDownloadStep, NamesTheBooksInTheInterfaceLanguage) {
    StarterStep step(u"fr"_s);
    EXPECT_TRUE(step.app->shows(u"Marc"_s));
    EXPECT_TRUE(step.app->shows(u"Jean"_s));
    EXPECT_FALSE(step.app->tryFind(u"Mark"_s));
    // The choice is still of the book, whatever the name it shows.
    step.app->click(u"Marc"_s);
    EXPECT_FALSE(step.flow.starterDownload().isSelected(u"Mark"_s));
}

// A book that no language names is shown by the name that its bundle gives, which neither turns
// around nor draws a box.
TEST(WelcomeDownloadStep, ShowsABundlesOwnBookNameWithoutItsControls) {
    // The bell is written as JSON escapes it.
    StarterStep step(u"en"_s, u"Book\u202E of\\u0007 songs"_s);
    EXPECT_TRUE(step.app->shows(u"Book of songs"_s))
        << step.app->visibleTexts().join(u'|').toStdString();
}

} // namespace
} // namespace orvel
