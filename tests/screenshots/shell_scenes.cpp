/*
 * Pictures what belongs to the application as a whole: its information sheet, small dialogs,
 * failures to save or start, files from outside, and quitting. Several states are brought about by
 * making the scripted disk or secret store fail, by restarting, or by holding a batch open, and
 * the window is left to react by itself. The startup failures at the end of their walk are shown
 * as views directly instead.
 */
#include "app/main_window.h"
#include "app/startup_failure_view.h"
#include "providers/orvel_app_state.h"
#include "providers/settings/settings_store.h"
#include "screenshots/scene.h"
#include "support/records/builders.h"
#include "views/context/navigator.h"
#include "views/file_delivery/sheet_delivery_view.h"
#include "views/identity/identity_label.h"

namespace orvel::test {
namespace {

const Scene appInfo("shell-info", [](TestApp& app, const Shoot& shoot) {
    app.context().navigator.showAppInfoSheet();
    shoot(u"app-info"_s);
    // The button is kept pressed until the delete action has appeared, and let go only then, since
    // the press has to last for it to come up.
    app->mouseDown(app->find(u"emergencyDeleteButton"_s));
    std::ignore = app->find(app.l10n().deleteAction());
    app->mouseUp();
    shoot(u"app-info-emergency"_s);
});

// Plays on a device profile of an Android phone with 4 GB of memory and 300 MB of free space, low
// enough for the banner about storage to show.
const Scene deviceLimits("shell-limits",
                         [](TestApp& app, const Shoot& shoot) {
                             shoot(u"shell-device-limits"_s);
                             app->click(app.l10n().phoneLimitsBannerStorage());
                             shoot(u"app-info-device-limits"_s);
                         },
                         {.deviceProfile = DeviceProfile{.isAndroid = true,
                                                         .totalMemBytes = 4'000'000'000,
                                                         .freeSpaceBytes = 300'000'000}});

const Scene smallSheets("shell-sheets", [](TestApp& app, const Shoot& shoot) {
    showIdentityDetail(app.context().ui, u"Amina"_s, u"river-lantern-meadow"_s);
    shoot(u"identity-detail"_s);
    app->goBack();
    const auto view = deliveryViewFor(app.context().ui, &app.state());
    // The answer comes once the sheet is closed, so it is kept, the sheet is pictured and
    // dismissed, and the await comes last.
    auto answer = view->pickDestination();
    shoot(u"export-destination"_s);
    app->goBack();
    await(std::move(answer));
});

const Scene failures("shell-failures", [](TestApp& app, const Shoot& shoot) {
    // The disk fails before the setting is changed. That change is then work that cannot be saved,
    // which brings up the notice and, on closing, the question about unsaved work.
    app.profile.disk().setFailing(true);
    app.state().settings().setPlaybackRate(1.5);
    std::ignore = app->find(app.l10n().savingFailingNotice());
    shoot(u"shell-saving-fails"_s);
    app.requestClose();
    std::ignore = app->find(app.l10n().quitUnsavedTitle());
    shoot(u"shell-quit-unsaved"_s);

    app.secrets.unreadable = true;
    // The secret store is read at the start, so the application is restarted to meet the
    // unreadable one.
    app.restart();
    shoot(u"shell-unreadable"_s);

    app.show(startupFailureView(app.context().ui, StartupFailure::noRoom, {}));
    shoot(u"shell-no-room"_s);

    app.show(startupFailureView(app.context().ui, StartupFailure::newerVersion, {}));
    shoot(u"shell-newer-version"_s);
});

const Scene incomingFile("shell-incoming", [](TestApp& app, const Shoot& shoot) {
    app.window().openFile(makeFile(app.profile.outsidePath(u"notes.txt"_s)));
    std::ignore = waitUntil([&app] { return !app.snackBarText().isEmpty(); });
    shoot(u"shell-unrecognized-file"_s);
});

const Scene orphanedWork("shell-orphaned-work", [](TestApp& app, const Shoot& shoot) {
    TranslationRecording take = makeTake();
    take.authorFingerprint = u"Old-Lost-Words"_s;
    app.addTake(take);
    // The take's author is not this install's identity. The offer to adopt such work comes up on
    // starting, hence the restart after the take is stored.
    app.restart();
    std::ignore = app->find(app.l10n().adoptWorkConfirm());
    shoot(u"shell-orphaned-work"_s);
});

const Scene quitWaits("shell-quit", [](TestApp& app, const Shoot& shoot) {
    // Stands for an import under way and has to be a named variable: it stays open until the walk
    // ends, and quitting waits as long as it does. A temporary would end at once, and the waiting
    // notice would not be there to picture.
    const StoreCore::Batch import = app.state().batch();
    app.state().settings().setPlaybackRate(1.5);
    app.requestClose();
    std::ignore = app->find(app.l10n().quitWaitingForImport());
    shoot(u"shell-quit-waiting"_s);
});

} // namespace
} // namespace orvel::test
