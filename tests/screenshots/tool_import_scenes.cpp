/*
 * Walks through importing other tools' exports, once from the first-run welcome and once from the
 * Share tab. Both scenes write sample files outside the profile, queue a path for the file dialog
 * before the click that opens it, and wait for a widget, message or startup phase before taking a
 * picture. The Share scene is one continuous run: its later steps count on what the earlier
 * imports left in the app, so their order matters.
 */
#include "app/app_navigator.h"
#include "app/main_window.h"
#include "providers/settings/settings_store.h"
#include "screenshots/scene.h"
#include "scripture/verse_text.h"
#include "services/security/identity_service.h"
#include "support/tool_exports/sample_exports.h"
#include "support/waiting.h"
#include "utils/zip/zip_writer.h"
#include "views/kit/overlays/snack_bar.h"

#include <QDir>
#include <QFile>

namespace orvel::test {
namespace {

// `mkpath` with `.` creates the folder itself, which has to exist before the exports are written
// into it.
QDir writtenSamples(TestApp& app) {
    QDir samples(app.profile.outsidePath(u"samples"_s));
    samples.mkpath(u"."_s);
    writeSampleApmExport(samples);
    writeSampleAvttExport(samples);
    return samples;
}

const Scene welcomeImport(
    "welcome-import",
    [](TestApp& app, const Shoot& shoot) {
        const AppLocalizations& l10n = app.l10n();
        const QDir samples = writtenSamples(app);
        app->click(l10n.continueButton());
        std::ignore = app->find(l10n.welcomeImportRecordingsButton());
        // Each queued entry is the list of files for one opening of the dialog, so a single file
        // is still wrapped in a list.
        app.fileDialogs.filesToPick.append({samples.filePath(u"apm_two_passages.ptf"_s)});
        app->click(l10n.welcomeImportRecordingsButton());
        // The recognised text carries the count 2, so this wait ends when the file has been read
        // and both passages are found.
        std::ignore = app->waitFor(l10n.welcomeImportRecognized(2));
        // No field is named here, so the typing relies on the keyboard focus being in the name
        // field already.
        app->type(app.state().settings().uiLanguage() == u"ar" ? u"أمينة"_s : u"Amina"_s);
        app->settle();
        shoot(u"welcome-import-name"_s);
        app->click(l10n.continueButton());
        std::ignore = app->waitFor(l10n.welcomeSettingUp());
        shoot(u"welcome-import-running"_s);
        // The import is to end while the install it writes into lives.
        std::ignore = waitUntil([&] { return app.window().phase() == StartupPhase::tabs; });
    },
    {.install = Install::empty});

const Scene shareToolImport("share-tool-import", [](TestApp& app, const Shoot& shoot) {
    const AppScope& context = app.context();
    const AppLocalizations& l10n = app.l10n();
    const QDir samples = writtenSamples(app);
    app.navigator().showTab(tabIndex::share);
    std::ignore = app->waitFor(u"share-identity-card"_s);

    app.fileDialogs.filesToPick.append({samples.filePath(u"apm_two_passages.ptf"_s)});
    app->click(u"share-import"_s);
    std::ignore = app->waitFor(u"share-import-target"_s);
    app->click(l10n.importTargetNewProject());
    app->settle();
    shoot(u"share-import-target"_s);
    app->click(l10n.importLabel());
    std::ignore = app->waitFor(u"share-tool-import-progress"_s);
    app->settle();
    shoot(u"share-tool-import-progress"_s);
    std::ignore = app->waitForGone(u"share-tool-import-progress"_s);
    // The progress going away and the closing message arriving are separate events, so each is
    // waited for before the result is pictured.
    std::ignore = waitUntil([&] { return !app.snackBarText().isEmpty(); });
    app->settle();
    shoot(u"share-tool-imported"_s);
    context.ui.snackBars.clear();

    // The same export again, into a new project: its takes are here already.
    app.fileDialogs.filesToPick.append(
        {samples.filePath(u"AVTT-My-Project_2024_05_01T10_20_30Z.zip"_s)});
    app->click(u"share-import"_s);
    std::ignore = app->waitFor(u"share-import-target"_s);
    app->click(l10n.importLabel());
    std::ignore = app->waitForGone(u"share-tool-import-progress"_s);
    // This import leads to an offer to bring in texts as well, and the next steps start from that
    // open offer.
    std::ignore = app->waitFor(u"share-text-import-offer"_s);
    app->settle();
    shoot(u"share-text-import-offer"_s);

    // A text export with a verse longer than a field takes is refused whole, and the offer stays.
    const QString tooLong = samples.filePath(u"texts_too_long.zip"_s);
    ZipWriter zip(tooLong);
    // The verse is one letter longer than the limit, the shortest text that must be refused. The
    // rest is the least USFM that places it: book MRK, chapter 1, verse 1.
    zip.addBytes(u"backTranslation/MRK.usfm"_s,
                 "\\id MRK\n\\c 1\n\\v 1 " + QByteArray(maxImportedVerseTextLength + 1, 'x'));
    // A zip's directory is written last, so the archive has to be finished before the app opens
    // it.
    zip.finish();
    context.ui.snackBars.clear();
    app.fileDialogs.filesToPick.append({tooLong});
    app->click(l10n.backTranslationLabel());
    // Waits for the exact failure text, not for just any message.
    std::ignore = waitUntil([&] { return app.snackBarText() == l10n.avttImportFailed(); });
    app->settle();
    shoot(u"share-text-import-refused"_s);
    app->click(l10n.cancelButton());
    context.ui.snackBars.clear();
    app.fileDialogs.filesToPick.append(
        {samples.filePath(u"AVTT-My-Project_2024_05_01T10_20_30Z.zip"_s)});
    app->click(u"share-import"_s);
    // This archive was imported earlier in the scene, so the app now asks before going on.
    // Continuing leads to the same offer of texts, which is then cancelled.
    std::ignore = app->waitFor(u"share-already-imported"_s);
    app->settle();
    shoot(u"share-already-imported"_s);
    app->click(l10n.continueButton());
    std::ignore = app->waitFor(u"share-text-import-offer"_s);
    app->click(l10n.cancelButton());

    // A cut-short archive cannot be read; a whole one that holds nothing known is not recognised.
    const QString damaged = samples.filePath(u"damaged.zip"_s);
    QFile cut(damaged);
    std::ignore = cut.open(QIODevice::WriteOnly);
    // The four leading bytes are the signature of a zip entry, but no entry or directory follows
    // them.
    cut.write("PK\x03\x04 cut short");
    cut.close();
    const QString foreign = samples.filePath(u"holiday.zip"_s);
    ZipWriter holiday(foreign);
    holiday.addBytes(u"photos/beach.txt"_s, "sand");
    holiday.finish();
    for (const auto& [file, shot] : {std::pair{damaged, u"share-import-damaged"_s},
                                     std::pair{foreign, u"share-import-unrecognized"_s}}) {
        // Without this, the message left by the file before would end the wait below at once, and
        // the picture would show the wrong answer.
        context.ui.snackBars.clear();
        app.fileDialogs.filesToPick.append({file});
        app->click(u"share-import"_s);
        std::ignore = waitUntil([&] { return !app.snackBarText().isEmpty(); });
        app->settle();
        shoot(shot);
    }
});

} // namespace
} // namespace orvel::test
