/*
 * Starts a test app with one take and gives tests short ways to work the sheet as a user would. A
 * test sets what it needs on the take, calls open() to hand it to the app and show the sheet, and
 * then reads the outcome from the store or from the message shown.
 */
#pragma once

// A sheet of a take's section texts, opened in a test app over a take of its own.

#include "providers/projects/project_store.h"
#include "providers/takes/take_store.h"
#include "support/app/test_app.h"
#include "support/records/builders.h"
#include "support/waiting.h"
#include "utils/files.h"
#include "utils/literals.h"
#include "views/kit/controls/text_field.h"
#include "views/kit/overlays/sheet.h"
#include "views/kit/overlays/snack_bar.h"
#include "views/section_text/verse_text_sheet.h"

#include <gtest/gtest.h>

#include <functional>

namespace orvel {

using Markers = QList<TranslationVerseMarker>;

class VerseTextSheetTest : public testing::Test {
protected:
    void open(const Markers& markers, VerseTextSheetOptions options = {}) {
        take.verseMarkers = markers;
        showVerseTextSheet(app.context().translate.sectionTexts, app.addTake(take),
                           std::move(options));
        // A failed wait ends only this function, not the test that called it.
        ASSERT_TRUE(app->waitFor(u"Play all"_s));
    }
    void changeProject(const std::function<void(Project&)>& change) {
        Project project = *app.state().projects().activeProject();
        change(project);
        app.state().projects().updateProject(project);
    }
    // Looked up anew on each call: the index counts the fields that exist at that moment.
    TextField& field(int index) { return *app->all<TextField>().at(index); }
    // Read from the store by id, so it shows what was saved and not what `take` holds.
    TranslationRecording stored() { return *app.state().takes().recordingById(take.id); }
    bool isClosed() {
        return test::waitUntil([this] { return !app.context().ui.sheets.isShowing(); });
    }
    /// Gives the message that follows.
    QString choose(const QStringList& menuPath) {
        // A message left from before would end the wait below at once and be returned as the new
        // one.
        app.context().ui.snackBars.clear();
        app->click(u"More"_s);
        for (const QString& name : menuPath) {
            app->click(name);
        }
        EXPECT_TRUE(test::waitUntil([this] { return !app.snackBarText().isEmpty(); }));
        return app.snackBarText();
    }
    /// Imports a file of that name and those bytes, and gives the message that follows.
    QString importFile(const char* name, QByteArrayView bytes) {
        const QString path = app.profile.outsidePath(QString::fromLatin1(name));
        writeFileDurably(path, bytes);
        // The dialog's answer is set before the menu item that asks for it is clicked.
        app.fileDialogs.filesToPick = {{path}};
        return choose({u"Import text"_s, u"From file"_s});
    }

    test::TestApp app;
    TranslationRecording take = test::makeTake();
};

} // namespace orvel
