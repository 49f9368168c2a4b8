// The brief's versions, their import, export, copy and deletion, its button and its sections.

#include "app/app_navigator.h"
#include "l10n/display_text.h"
#include "models/assist/brief_file.h"
#include "providers/projects/collection_store.h"
#include "screens/brief/brief_rigs.h"
#include "screens/brief/brief_version_screens.h"
#include "screens/brief/translation_brief_button.h"
#include "support/busy_pool.h"
#include "support/key_terms/term_builders.h"
#include "support/waiting.h"
#include "support/window_beat.h"
#include "utils/files.h"
#include "utils/text.h"
#include "views/brief/brief_sections.h"
#include "views/brief/brief_unlock_card.h"
#include "views/content_views/rich_blocks.h"
#include "views/kit/controls/button.h"
#include "views/kit/controls/label.h"
#include "views/kit/layout/flex_layout.h"
#include "views/kit/layout/scroll_column.h"
#include "views/kit/lists/list_view.h"
#include "views/kit/lists/listing_tail.h"
#include "views/kit/overlays/snack_bar.h"
#include "views/speech/auto_scroll_into_view.h"
#include "views/speech/sentence_text.h"

#include <QAccessible>
#include <QClipboard>
#include <QGuiApplication>
#include <QScrollBar>
#include <QTest>

#include <gtest/gtest.h>

namespace orvel {
namespace {

using test::firstBrief;
using test::makeAssistUsable;
using test::secondBrief;

QString writeFile(const test::TestApp& app, const QString& name, const QString& text) {
    const QString path = app.profile.outsidePath(name);
    writeFileDurably(path, text.toUtf8());
    return path;
}

// A configured backend is one of the conditions for the brief's button to show. This one points at
// the local machine and is there to be configured, not to answer.
const test::TestAppOptions withBackend = {
    .cloudBackup =
        ManagedCloudBackupCloudConfig::fromSettings(u"https://127.0.0.1:9"_s, {}, u"key"_s)};

TEST(BriefScreens, AnImportedFileBecomesTheNextVersionAndComparesWithTheOneBefore) {
    test::TestApp app;
    AssistStore& assist = app.state().assist();
    // Version 1 keeps an interview and version 2 only a reason. Further down, that difference
    // decides whether a version's page offers its interview.
    assist.finalizeBriefVersion(firstBrief, {{BriefTurnRole::assistant, u"Who reads it?"_s}});
    assist.finalizeBriefVersion(secondBrief(), {}, u"New readers"_s);
    TranslationBrief imported = secondBrief();
    // The import differs from version 2 in this one field, whose word is wrapped in a
    // right-to-left override and the mark that ends it.
    imported.styleRegister = u"\u202ESpoken\u202C"_s;
    // The upper-case extension is deliberate: the import has to accept it in either case, while
    // the same content under `.txt` is refused in a later test.
    app.fileDialogs.filesToPick = {
        {writeFile(app, u"brief.JSON"_s, encodeBriefForExport(imported))}};

    BriefViewScreen::push(app.context().brief);
    ASSERT_TRUE(app->waitFor(u"Version 2 · 67% complete"_s));
    app->click(app.l10n().moreActions());
    app->click(app.l10n().briefImportButton());
    // The 67 is `completenessScore` of `firstBrief`, which `secondBrief` copies and the exported
    // file carries along.
    ASSERT_TRUE(app->waitFor(u"Version 3 · 67% complete"_s));
    // It is said once the version is on the disk, which may be after it shows.
    EXPECT_TRUE(
        test::waitUntil([&] { return app.snackBarText() == app.l10n().briefImportedMessage(); }));
    const QList<BriefVersion> versions = assist.activeBriefVersions();
    // Fatal, since the checks below index the third version.
    ASSERT_EQ(versions.size(), 3);
    EXPECT_EQ(versions[2].reason, u"Imported");
    // Equality here includes the override characters: the import stores the field as it was
    // written, and only the display leaves them out.
    EXPECT_EQ(versions[2].brief, imported);
    EXPECT_TRUE(versions[2].history.isEmpty());

    app->click(app.l10n().moreActions());
    app->click(app.l10n().briefVersionHistoryButton());
    app->click(u"Version 3"_s);
    ASSERT_TRUE(app->waitFor(u"Compare with version 2"_s));
    EXPECT_FALSE(app->shows(app.l10n().briefViewInterview()));
    // The file's override is kept, but shows as nothing that turns the word around.
    EXPECT_TRUE(app->shows(u"Spoken"_s));
    app->click(u"Compare with version 2"_s);
    ASSERT_TRUE(app->waitFor(u"v2 → v3"_s));
    EXPECT_TRUE(app->shows(u"Spoken"_s));
    // Once for the comparison and once for version 3's page, which leads back to the history.
    app->goBack();
    app->goBack();
    app->click(u"Version 2"_s);
    app->click(u"Compare with version 1"_s);
    ASSERT_TRUE(app->waitFor(u"v1 → v2"_s));
    // Version 1 has the terms grace and faith, version 2 faith and mercy. So faith stays, mercy is
    // added and grace is removed.
    EXPECT_TRUE(app->shows(u"+ mercy"_s));
    EXPECT_TRUE(app->shows(u"\u2212 grace"_s));
    EXPECT_TRUE(app->shows(u"Young readers"_s));
    // One run, so that in Arabic its full stop does not leap to the other end of the words.
    EXPECT_TRUE(app->shows(isolated(u"Meaning first"_s) + u" (unchanged)"_s));
    // The order is that of the sections, audience before key terms. A removed list item is struck
    // through together with its sign, and the added and unchanged words must not appear here at
    // all.
    EXPECT_EQ(test::struckOutRuns(app.driver()),
              (QStringList{u"Village readers"_s, u"\u2212 grace"_s}));

    // The language changes while the comparison is open. Both this page and the one beneath it
    // have to take the new words, which is why the second is checked after going back.
    app.state().settings().setUiLanguage(u"fr"_s);
    EXPECT_TRUE(app->waitFor(app.l10n().briefSectionCulturalAdaptations()));
    app->goBack();
    EXPECT_TRUE(app->waitFor(app.l10n().briefCompareWithVersion(1)));
    // The labels clicked next are written out in English, so the language has to be back before
    // them.
    app.state().settings().setUiLanguage(u"en"_s);
    app->goBack();
    app->click(u"Version 1"_s);
    ASSERT_TRUE(app->waitFor(app.l10n().briefViewInterview()));
    // The first version has nothing before it to be compared with.
    EXPECT_FALSE(app->shows(u"Compare with version 0"_s));
    app->click(app.l10n().briefViewInterview());
    EXPECT_TRUE(app->waitFor(u"Who reads it?"_s));
    EXPECT_FALSE(app->shows(app.l10n().briefReadAloudTooltip()));
}

// A brief from a file may hold any number of key terms, and a project thousands of versions: each
// page shows them at once, without a widget for each, and goes again as fast.
TEST(BriefScreens, ThousandsOfVersionsAndTermsShowWithoutAWidgetEach) {
    constexpr int versionCount = 3000;
    constexpr int termCount = 20'000;
    // Far below both 3,000 and 20,000, so a page that made a label for each version or term would
    // exceed it at once, while its headings and buttons leave room to spare.
    constexpr qsizetype fewLabels = 40;
    test::TestApp app;
    Project project = *app.state().projects().activeProject();
    TranslationBrief older = firstBrief;
    TranslationBrief newer = firstBrief;
    // Both briefs start with the two terms of `firstBrief` and then differ in all 20,000 that
    // follow, so the comparison has as many removals as additions.
    for (int term = 0; term < termCount; ++term) {
        older.keyTerms.append(u"old "_s + QString::number(term));
        newer.keyTerms.append(u"new "_s + QString::number(term));
    }
    for (int number = 1; number <= versionCount; ++number) {
        project.briefVersions.append(
            {.versionNumber = number, .brief = number == versionCount ? newer : firstBrief});
    }
    // Index 2,998 holds version 2,999, since version 1 is at index 0. The two newest versions are
    // thus the ones with the long lists, and they are compared below.
    project.briefVersions[versionCount - 2].brief = older;
    project.briefVersions[versionCount - 2].reason = u"Many terms"_s;
    app.state().projects().updateProject(project);
    // Counts both kinds of text widget, and only visible ones, so texts held by a page hidden
    // beneath the current one do not add to it.
    const auto visibleLabels = [&app] {
        const auto shows = [](const QWidget* widget) { return widget->isVisible(); };
        return std::ranges::count_if(app->all<Label>(), shows) +
               std::ranges::count_if(app->all<SentenceText>(), shows);
    };

    app.context().ui.pages.push(new BriefVersionHistoryScreen(app.context().brief));
    ASSERT_TRUE(app->waitFor(app.l10n().briefVersionLabel(versionCount)));
    const auto* list = app->all<ListView>().first();
    ASSERT_EQ(list->model()->rowCount(), versionCount);
    // The model lists the newest first: row 0 is version 3,000 and row 2,999 is version 1.
    EXPECT_EQ(list->model()->index(0, 0).data().toString(),
              app.l10n().briefVersionLabel(versionCount));
    EXPECT_EQ(list->model()->index(versionCount - 1, 0).data().toString(),
              app.l10n().briefVersionLabel(1));
    // Row 1 is version 2,999, the one given a reason above.
    EXPECT_TRUE(list->model()
                    ->index(1, 0)
                    .data(Qt::AccessibleDescriptionRole)
                    .toString()
                    .endsWith(u"Many terms"_s));
    EXPECT_LT(visibleLabels(), fewLabels);
    // The cards are measured a batch at a time; the keyboard reaches the last all the same.
    auto* rows = app->all<ListView>().first();
    rows->setFocus(Qt::TabFocusReason);
    app->press(Qt::Key_End);
    const QModelIndex oldest = rows->model()->index(versionCount - 1, 0);
    // Being current is not enough: the row must also have been scrolled into view, which can take
    // a while as the heights of the rows above it become known.
    EXPECT_TRUE(test::waitUntil([&] {
        return rows->currentIndex() == oldest &&
               rows->viewport()->rect().contains(rows->rowRect(oldest));
    }));
    // Brings the newest version back into view for the click that follows.
    app->press(Qt::Key_Home);

    app->click(app.l10n().briefVersionLabel(versionCount));
    ASSERT_TRUE(app->waitFor(app.l10n().briefCompareWithVersion(versionCount - 1)));
    EXPECT_LT(visibleLabels(), fewLabels);
    app->click(app.l10n().briefCompareWithVersion(versionCount - 1));
    ASSERT_TRUE(app->waitFor(app.l10n().briefDiffTitle(versionCount - 1, versionCount)));
    EXPECT_LT(visibleLabels(), fewLabels);
    // Gives the first shown run with this beginning, or an empty string while there is none, which
    // is what the wait below relies on.
    const auto shownText = [&app](const QString& start) {
        for (const auto& [text, struck] : test::shownRuns(app.driver())) {
            if (text.startsWith(start)) {
                return text;
            }
        }
        return QString();
    };
    // Lists so long are compared on a worker.
    ASSERT_TRUE(test::waitUntil([&] { return !shownText(u"+ new 0"_s).isEmpty(); }));
    // The added terms make one run with a line for each, so 20,000 terms are parted by 19,999 line
    // breaks. A run that held only part of the list would have fewer.
    EXPECT_EQ(shownText(u"+ new 0"_s).count(u'\n'), termCount - 1);
    // The terms are numbered from 0, so 19999 is the last of the removed ones.
    EXPECT_TRUE(shownText(u"\u2212 old 0"_s).endsWith(u"\u2212 old 19999"_s));
    app->goBack();
    app->goBack();
    app->click(app.l10n().briefVersionLabel(1));
    ASSERT_TRUE(app->waitFor(app.l10n().briefVersionLabel(1)));
    EXPECT_FALSE(app->shows(app.l10n().briefCompareWithVersion(0)));
}

// A version may keep an interview of thousands of turns: its transcript shows its first turns at
// once, and the others as the user scrolls down to them.
TEST(BriefScreens, ALongInterviewsTranscriptMakesItsTurnsAsTheyScrollIntoView) {
    // Three batches' worth, so that there is something left to make after the first batch is
    // shown.
    constexpr int turnCount = rowsListedPerTurn * 3;
    test::TestApp app;
    BriefVersion version{.versionNumber = 1, .brief = firstBrief};
    // Even turns are the assistant's and odd ones the user's, so the interview opens with a
    // question.
    for (int turn = 0; turn < turnCount; ++turn) {
        version.history.append({turn % 2 ? BriefTurnRole::user : BriefTurnRole::assistant,
                                u"Turn "_s + QString::number(turn)});
    }

    app.context().ui.pages.push(new BriefTranscriptScreen(app.context().brief, version));
    ASSERT_TRUE(app->waitFor(u"Turn 0"_s));
    // Gives a page that went on making turns by itself the time to do so, which the exact count
    // below would then catch.
    app->settle();
    EXPECT_EQ(app->all<BriefTurnBubble>().size(), rowsListedPerTurn);
    ScrollColumn& scroll = *scrollColumnAround(app->find<BriefTurnBubble>());
    // A jump without animation. Reaching the end once has to be enough to bring both remaining
    // batches, as the test does not scroll again.
    scroll.scrollTo(scroll.verticalScrollBar()->maximum(), std::chrono::milliseconds(0));
    EXPECT_TRUE(test::waitUntil([&] { return app->all<BriefTurnBubble>().size() == turnCount; }));
    EXPECT_TRUE(app->waitFor(u"Turn %1"_s.arg(turnCount - 1)));
}

// A peer's project may bring words by the megabyte, and lists of tens of thousands of items: the
// comparison and the version's own page make and lay them out while the window goes on.
TEST(BriefScreens, VersionsOfLongWordsShowWhileTheWindowGoesOn) {
    constexpr qsizetype length = 300'000;
    constexpr int itemCount = 60'000;
    test::TestApp app;
    Project project = *app.state().projects().activeProject();
    TranslationBrief older = firstBrief;
    older.targetAudience = test::manyWords(u"older"_s, length);
    older.translationPhilosophy = test::manyWords(u"way"_s, length);
    // Copied after both long texts are set, so the approach is the same in both versions while the
    // audience is replaced. The comparison thus lays out a long removed, a long added and a long
    // unchanged text, as well as the long list.
    TranslationBrief newer = older;
    newer.targetAudience = test::manyWords(u"newer"_s, length);
    for (int item = 0; item < itemCount; ++item) {
        newer.culturalAdaptations.append(u"Custom "_s + QString::number(item));
    }
    // The reason is long too, since the version's own page shows it along with the brief.
    project.briefVersions = {
        {.versionNumber = 1, .brief = older},
        {.versionNumber = 2, .reason = test::manyWords(u"why"_s, length), .brief = newer}};
    app.state().projects().updateProject(project);
    // Functions rather than finished pages: each page is built only when its turn comes, inside
    // the time that is measured. The name tells in a failure which of the two it was.
    const std::pair<const char*, std::function<Page*()>> pages[] = {
        {"the comparison",
         [&] {
             return new BriefVersionDiffScreen(app.context().brief, project.briefVersions[0],
                                               project.briefVersions[1]);
         }},
        {"the version",
         [&] {
             return new BriefVersionDetailScreen(app.context().brief, project.briefVersions[1],
                                                 project.briefVersions[0]);
         }},
    };
    // Looks at the end of a run because the list's items share one text, so its last item being
    // there means that the whole list has come.
    const auto showsTheLastItem = [&app] {
        return std::ranges::any_of(test::shownRuns(app.driver()), [](const auto& run) {
            return run.first.endsWith(u"Custom %1"_s.arg(itemCount - 1));
        });
    };
    for (const auto& [what, page] : pages) {
        // Starts before the page is constructed, so that time spent in the constructor counts as a
        // pause as well.
        test::WindowBeat beat;
        Page& pushed = app.context().ui.pages.push(page());
        // The long list's rows are made on a worker: the window's thread has not made them yet.
        EXPECT_TRUE(std::ranges::none_of(pushed.findChildren<SentenceText*>(), [](auto* text) {
            return text->laidOutText().contains(u"Custom %1"_s.arg(itemCount - 1));
        })) << what;
        // Both conditions are needed: the list may have its words while one of the long paragraphs
        // is still being laid out.
        ASSERT_TRUE(test::waitUntil([&] {
            return showsTheLastItem() && test::allLaidOut(app.driver());
        })) << what;
        app->settle();
        // Stopped before the figures are read and before the page is left, so neither the checks
        // nor the page's removal count.
        beat.stop();
        // The limit is relative, so that a slow machine does not fail by itself: if showing the
        // page took 4 seconds, the window may not have stood still for 2 of them at a stretch.
        EXPECT_LT(beat.longestPause(), beat.elapsed() / 2) << what << ", of " << beat.elapsed();
        EXPECT_TRUE(app->shows(newer.targetAudience)) << what;
        app->goBack();
    }
}

TEST(BriefScreens, AnImportChangesNothingUnlessTheFileIsAUsableBrief) {
    test::TestApp app;
    // Has an audience and a key term but no approach, so it can be read and is still too little to
    // become a version.
    const QString lacksApproach =
        encodeBriefForExport({.targetAudience = u"Village readers"_s, .keyTerms = {u"grace"_s}});
    // Three ways to fail: a good brief under the wrong extension, the right extension with JSON
    // that breaks off, and a readable brief that lacks a required answer.
    const std::pair<QString, QString> cases[] = {
        {writeFile(app, u"brief.txt"_s, encodeBriefForExport(firstBrief)),
         app.l10n().briefImportInvalidMessage()},
        {writeFile(app, u"broken.json"_s, u"{\"type\":"_s), app.l10n().briefImportInvalidMessage()},
        {writeFile(app, u"thin.json"_s, lacksApproach), app.l10n().briefImportBelowFloorMessage()},
    };
    BriefViewScreen::push(app.context().brief);
    ASSERT_TRUE(app->waitFor(app.l10n().briefEmptyState()));
    // With no brief yet, the page offers the import directly. That is why the menu is not opened
    // first, as it is where a brief exists.
    for (const auto& [path, message] : cases) {
        app.fileDialogs.filesToPick = {{path}};
        app->click(app.l10n().briefImportButton());
        EXPECT_TRUE(app->waitFor(message)) << path.toStdString();
        // The first two cases expect the same message, so one left standing would let the second
        // pass without having been shown again.
        app.context().ui.snackBars.clear();
        app->settle();
    }
    // This pick brings no file that could be read, which has a message of its own rather than that
    // of an invalid brief.
    app.fileDialogs.filesToPick = {{}};
    app->click(app.l10n().briefImportButton());
    EXPECT_TRUE(app->waitFor(app.l10n().importFileNotOnDevice()));
    // None of the four attempts may have left a version, and without one the page has no menu
    // either.
    EXPECT_FALSE(app.state().assist().activeBrief());
    EXPECT_FALSE(app->shows(app.l10n().moreActions()));
}

// "Brief imported" is said once the version is on the disk; of one that the disk refuses, the
// window says that the latest changes are not saved yet, and it is saved once the disk takes it.
TEST(BriefScreens, AnImportIsSaidToBeDoneOnlyOnceItIsOnTheDisk) {
    test::TestApp app;
    BriefViewScreen::push(app.context().brief);
    app.fileDialogs.filesToPick = {
        {writeFile(app, u"brief.json"_s, encodeBriefForExport(firstBrief))}};
    // Set before the click, so that the commit caused by the import is the one that is held.
    app.profile.disk().setStalled(true);
    app->click(app.l10n().briefImportButton());
    ASSERT_TRUE(test::waitUntil([&] { return app.profile.disk().isHoldingCommit(); }));
    // Lets anything already on its way reach the window. Without this, a message shown too early
    // might be missed by the check below.
    app->settle();
    EXPECT_NE(app.snackBarText(), app.l10n().briefImportedMessage());
    app.profile.disk().setStalled(false);
    ASSERT_TRUE(
        test::waitUntil([&] { return app.snackBarText() == app.l10n().briefImportedMessage(); }));

    // Clears the first import's message, which would otherwise be mistaken for the second's
    // further down.
    app.context().ui.snackBars.clear();
    app.fileDialogs.filesToPick = {
        {writeFile(app, u"again.json"_s, encodeBriefForExport(secondBrief()))}};
    app.profile.disk().setFailing(true);
    app->click(app.l10n().moreActions());
    app->click(app.l10n().briefImportButton());
    EXPECT_TRUE(app->waitFor(app.l10n().savingFailingNotice()));
    EXPECT_NE(app.snackBarText(), app.l10n().briefImportedMessage());
    app.profile.disk().setFailing(false);
    app.save();
    // The refused version was kept and is counted once: retrying the save must not add another.
    EXPECT_EQ(app.state().assist().activeBriefVersions().size(), 2);
}

TEST(BriefScreens, CopyAndDeleteActOnTheWholeBrief) {
    test::TestApp app;
    app.state().assist().finalizeBriefVersion(firstBrief);
    BriefViewScreen::push(app.context().brief);
    app->click(app.l10n().moreActions());
    app->click(app.l10n().briefCopyButton());
    EXPECT_TRUE(app->waitFor(app.l10n().briefCopiedMessage()));
    // Only sections with content are copied, each as its heading and its words with a blank line
    // between, while the items of a list stand on lines of their own. The completeness score is
    // not among them.
    EXPECT_EQ(app.desktop.clipboard,
              u"Team and stakeholders\n\nElders\n\nAudience\n\nVillage readers\n\n"
              u"Translation approach\n\nMeaning first\n\nKey terms\n\ngrace\nfaith"_s);
    app.context().ui.snackBars.clear();

    app->click(app.l10n().moreActions());
    // The same label twice: first the entry in the menu, then the button that confirms it.
    app->click(app.l10n().briefDeleteButton());
    app->click(app.l10n().briefDeleteButton());
    ASSERT_TRUE(app->waitFor(app.l10n().briefEmptyState()));
    EXPECT_EQ(app.snackBarText(), app.l10n().briefDeletedMessage());
    // Deleting takes the whole history along, not just the newest version.
    EXPECT_TRUE(app.state().assist().activeBriefVersions().isEmpty());
}

TEST(BriefScreens, AnExportedFileReadsBackAndLeavesNoCopyBehind) {
    test::TestApp app;
    app.state().assist().finalizeBriefVersion(firstBrief);
    const QString target = app.profile.outsidePath(u"brief.json"_s);
    app.fileDialogs.saveTargets = {target};
    BriefViewScreen::push(app.context().brief);
    app->click(app.l10n().moreActions());
    app->click(app.l10n().briefExportButton());
    app->click(app.l10n().exportDestinationSaveButton());
    ASSERT_TRUE(test::waitUntil([&] { return QFile::exists(target); }));
    // Compared as text with what the encoder gives, so a change in encoding or layout on the way
    // to the file would show, not only a change in the brief's fields.
    EXPECT_EQ(decodeUtf8(readFile(target)), encodeBriefForExport(firstBrief));
    const QDir temp(app.profile.folders().orvelTempDirectory());
    // The file was staged in a folder of its own, which goes with it.
    EXPECT_TRUE(test::waitUntil([&] { return temp.isEmpty(); }))
        << temp.entryList().join(u' ').toStdString();
}

TEST(BriefScreens, AnExportThatCannotBeDeliveredSaysSo) {
    test::TestApp app;
    app.state().assist().finalizeBriefVersion(firstBrief);
    // A file stands where the folder would have to be.
    app.fileDialogs.saveTargets = {writeFile(app, u"taken"_s, {}) + u"/brief.json"_s};
    BriefViewScreen::push(app.context().brief);
    app->click(app.l10n().moreActions());
    app->click(app.l10n().briefExportButton());
    app->click(app.l10n().exportDestinationSaveButton());
    EXPECT_TRUE(app->waitFor(app.l10n().exportFailed()));
    // The name was suggested before the delivery failed, so it can be checked here whatever became
    // of the file.
    ASSERT_EQ(app.fileDialogs.suggestedNames.size(), 1);
    const QString name = app.fileDialogs.suggestedNames[0];
    EXPECT_TRUE(name.contains(u"_brief_"_s) && name.endsWith(u".json"_s)) << name.toStdString();
}

TEST(BriefScreens, AReaderMayNotImportOrDelete) {
    test::TestApp app;
    app.state().assist().finalizeBriefVersion(firstBrief);
    test::makeActiveProjectReadOnly(app.state());
    BriefViewScreen::push(app.context().brief);
    app->click(app.l10n().moreActions());
    // Waits for an entry that a reader does have. Only once the menu is open do the two missing
    // entries below prove anything.
    ASSERT_TRUE(app->waitFor(app.l10n().briefCopyButton()));
    EXPECT_TRUE(app->shows(app.l10n().briefVersionHistoryButton()));
    EXPECT_FALSE(app->shows(app.l10n().briefImportButton()));
    EXPECT_FALSE(app->shows(app.l10n().briefDeleteButton()));
}

// Takes the conditions one at a time: an assistant in use but no backend, then a backend but no
// assistant in use, then both. The unlock card is checked alongside, as it depends on the brief
// and on the right to edit as well.
TEST(BriefButton, ShowsOnlyWhileTheAssistantIsOffered) {
    {
        // In a scope of its own, so that this application is gone before the second one is made.
        test::TestApp app;
        makeAssistUsable(app);
        auto* button = new TranslationBriefButton(app.context().brief);
        app.show(boxed(column({button})));
        app->settle();
        EXPECT_FALSE(button->isVisible());
        EXPECT_FALSE(shouldShowBriefUnlock(app.state().assist(), false));
    }
    test::TestApp app(withBackend);
    auto* button = new TranslationBriefButton(app.context().brief);
    app.show(boxed(column({button})));
    app->settle();
    EXPECT_FALSE(button->isVisible());
    makeAssistUsable(app);
    // The same button must appear by itself after the change, without being built again.
    app->settle();
    EXPECT_TRUE(button->isVisible());
    EXPECT_TRUE(shouldShowBriefUnlock(app.state().assist(), true));

    // An audience and an approach are enough to make the unlock card unnecessary.
    app.state().assist().finalizeBriefVersion(
        {.targetAudience = u"Village readers"_s, .translationPhilosophy = u"Meaning first"_s});
    EXPECT_FALSE(shouldShowBriefUnlock(app.state().assist(), true));
    // Deleted first, so that it is the read-only project that keeps the card away here and not a
    // brief that exists.
    app.state().assist().deleteBrief();
    test::makeActiveProjectReadOnly(app.state());
    EXPECT_FALSE(shouldShowBriefUnlock(app.state().assist(), true));

    app.state().collections().createCollection({.id = u"all"_s, .projectIds = {u"project-1"_s}});
    app.navigator().enterCollectionView(u"all"_s);
    app->settle();
    EXPECT_FALSE(button->isVisible());
}

TEST(BriefDisplay, LeavesOutEmptyFieldsAndReadsAloudOnlyWhenAsked) {
    test::TestApp app;
    auto* page = boxed(column({}));
    // Only the audience has words. The headings of the key terms and of the style must then be
    // missing, rather than stand over nothing.
    addBriefSections(*static_cast<FlexLayout*>(page->layout()),
                     {.targetAudience = u"Village readers"_s, .keyTerms = {}}, app.l10n());
    int spoken = 0;
    auto* layout = static_cast<FlexLayout*>(page->layout());
    // A bubble has the button that reads aloud only if it is given something to call, so of these
    // two the click below can reach just the first.
    layout->add(new BriefTurnBubble({BriefTurnRole::user, u"Children"_s}, app.l10n(),
                                    [&spoken] { ++spoken; }));
    layout->add(new BriefTurnBubble({BriefTurnRole::assistant, u"Who else?"_s}, app.l10n()));
    app.show(page);
    EXPECT_TRUE(app->waitFor(u"Village readers"_s));
    EXPECT_FALSE(app->shows(app.l10n().briefSectionKeyTerms()));
    EXPECT_FALSE(app->shows(app.l10n().briefSectionStyle()));
    app->click(app.l10n().briefReadAloudTooltip());
    EXPECT_EQ(spoken, 1);
}

// A brief from a file or from the assistant may hold overrides: shown, "\u202Ereversed" would read
// "desrever".
TEST(BriefDisplay, ShowsItsWordsWithoutTheOverridesThatWouldTurnThemAround) {
    test::TestApp app;
    auto* page = boxed(column({}));
    auto* layout = static_cast<FlexLayout*>(page->layout());
    // The audience closes its override, while the term's override and the message's isolate are
    // left open, so the display cannot count on finding pairs.
    addBriefSections(*layout,
                     {.targetAudience = u"\u202Ereaders\u202C"_s, .keyTerms = {u"\u202Dgrace"_s}},
                     app.l10n());
    layout->add(new BriefTurnBubble({BriefTurnRole::assistant, u"\u2067Who else?"_s}, app.l10n()));
    app.show(page);
    ASSERT_TRUE(app->waitFor(app.l10n().briefSectionKeyTerms()));
    QStringList shown;
    // Reads the spans that are to be drawn, not the fields they came from, since the fields may
    // well keep their marks.
    for (const RichBlockColumn* words : page->findChildren<RichBlockColumn*>()) {
        if (!words->isVisibleTo(page)) {
            continue;
        }
        for (const RichBlock& block : words->blocks()) {
            for (const SentenceSpan& span : block.spans) {
                shown.append(span.text);
            }
        }
    }
    // One text each for the audience, the key term and the message; the section headings are not
    // held in these columns.
    ASSERT_EQ(shown.size(), 3);
    EXPECT_EQ(shown[0], u"readers"_s);
    EXPECT_EQ(shown[1], u"• grace"_s);
    EXPECT_EQ(shown[2], u"Who else?"_s);
}

/// Whether each `sign` in `text` stands at the start of its line, one under the other, on the side
/// where the interface starts its lines.
bool standsOnTheInterfacesSide(const SentenceText& text, QChar sign, bool rightToLeft) {
    const QString laidOut = text.laidOutText();
    // The distance from the edge where the interface starts its lines, so that one comparison
    // serves both directions. In a text 400 wide, a mark whose right edge is at 384 is 16 away
    // when read from the right.
    const auto side = [&](qsizetype at) {
        const QRect mark = text.characterRect(static_cast<int>(at));
        return rightToLeft ? text.width() - mark.right() : mark.left();
    };
    const int first = side(laidOut.indexOf(sign));
    // Expects the sign to occur at least once, as the first one is what the others are measured
    // against.
    for (qsizetype at = laidOut.indexOf(sign); at >= 0; at = laidOut.indexOf(sign, at + 1)) {
        // One pixel further in than the first sign is allowed, and every sign must lie within the
        // first quarter. With a width of 400 and the first sign at 16, one at 17 passes and one at
        // 18 does not.
        if (side(at) > first + 1 || side(at) >= text.width() / 4) {
            return false;
        }
    }
    return true;
}

// Climbs from the text itself through its parents. There has to be a column above it, as nothing
// else ends the climb.
RichBlockColumn& columnAround(QWidget& text) {
    QWidget* widget = &text;
    while (!qobject_cast<RichBlockColumn*>(widget)) {
        widget = widget->parentWidget();
    }
    return *qobject_cast<RichBlockColumn*>(widget);
}

// The bullets of a list, and the signs of a comparison of lists, stand one under the other on the
// interface's side, also when the items are written the other way, and what is copied of them reads
// as the team wrote it, without the marks that stood them there.
TEST(BriefDisplay, ListsItemsOfEitherDirectionUnderBulletsOnTheInterfacesSide) {
    // Two items run from left to right and one from right to left. The second ends in a full stop,
    // which has no direction of its own and would change sides in an Arabic line if nothing held
    // it.
    const QStringList items = {u"Pastor Daniel and the village elders"_s, u"Amina, who reads."_s,
                               u"شيوخ القرية"_s};
    // The lines as the team would expect to copy them: sign, space and item, without any marks.
    const auto linesOf = [&items](const QString& sign) {
        QStringList lines;
        for (const QString& item : items) {
            lines.append(sign + u' ' + item);
        }
        return lines.join(u'\n');
    };
    const auto version = [](int number, const QStringList& keyTerms) {
        return BriefVersion{.versionNumber = number, .brief = {.keyTerms = keyTerms}};
    };
    for (const QString& language : {u"ar"_s, u"en"_s}) {
        test::TestApp app({.language = language});
        // The same items in three forms: as a plain list, as terms added to a version that had
        // none, and as terms removed by one that has none. The sign tells which lines to look for.
        const std::pair<QChar, std::function<QWidget*()>> shapes[] = {
            {u'•',
             [&] {
                 return boxed(column({.padding = 16}, {new BriefListSection(u"Team"_s, items)}));
             }},
            {u'+',
             [&] {
                 return new BriefVersionDiffScreen(app.context().brief, version(1, {}),
                                                   version(2, items));
             }},
            {QChar(0x2212),
             [&] {
                 return new BriefVersionDiffScreen(app.context().brief, version(1, items),
                                                   version(2, {}));
             }},
        };
        for (const auto& [sign, make] : shapes) {
            const std::string what = language.toStdString() + ' ' + QString(sign).toStdString();
            QWidget& shown = app.show(make());
            const QString expected = linesOf(sign);
            SentenceText* text = nullptr;
            // A page holds several texts, so the right one is known by its words once the list
            // marks are taken out. It must also be laid out, since the check that follows measures
            // where its characters stand.
            ASSERT_TRUE(test::waitUntil([&] {
                for (SentenceText* each : shown.findChildren<SentenceText*>()) {
                    const QString all = each->plainText(0, int(each->laidOutText().size()));
                    if (each->isLaidOut() && withoutListLineMarks(all) == expected) {
                        text = each;
                    }
                }
                return text != nullptr;
            })) << what;
            EXPECT_TRUE(standsOnTheInterfacesSide(*text, sign, language == u"ar"_s)) << what;
            RichBlockColumn& blocks = columnAround(*text);
            // The selection and the copying belong to the column, not to the single text in it, so
            // the keys are sent there.
            blocks.selectAll();
            QTest::keyClick(&blocks, Qt::Key_C, Qt::ControlModifier);
            EXPECT_EQ(QGuiApplication::clipboard()->text(), expected) << what;
        }
    }
}

// The window's painting hands its large fills to the shared workers and waits for them, so a long
// list's lines, which the page does not wait for, are made beside those workers: while all of them
// are busy, the lines still come.
TEST(BriefDisplay, ALongListsLinesComeWhileTheSharedWorkersAreBusy) {
    constexpr int itemCount = 5'000;
    QStringList items;
    for (int item = 0; item < itemCount; ++item) {
        items.append(u"Custom "_s + QString::number(item));
    }
    // Occupies the shared workers before the section is made and until the test ends, so the lines
    // cannot be made by one that happens to be free.
    const test::BusyPool busy;
    const BriefListSection section(u"Team"_s, items);
    const auto* lines = section.findChild<RichBlockColumn*>();
    ASSERT_NE(lines, nullptr);
    EXPECT_TRUE(test::waitUntil([lines] {
        // There are no blocks until the lines have come, so this is checked before the first one
        // is read. All items share the first span, which therefore ends with "Custom 4999".
        return !lines->blocks().isEmpty() &&
               lines->blocks().constFirst().spans.constFirst().text.endsWith(
                   u"Custom %1"_s.arg(itemCount - 1));
    }));
}

// A selection may start or end anywhere in a line, and still what is copied holds every mark that
// the team wrote into an item, and none of those that stood the line on the interface's side.
TEST(BriefDisplay, CopiesAnyPartOfAListLineAsTheTeamWroteIt) {
    // Three of the items hold marks written by the team: one at the start, one pair around the
    // first word and one pair in the middle. They are of the same kind as the marks a list line
    // may add, which must be told apart from them.
    const QString items[] = {u"Amina, who reads."_s, u"\u200F\u0634\u064A\u0648\u062E village"_s,
                             u"\u2068\u0634\u064A\u0648\u062E\u2069 and elders"_s,
                             u"the \u2067\u0642\u0631\u064A\u0629\u2069 well"_s};
    for (const Qt::LayoutDirection direction : {Qt::LeftToRight, Qt::RightToLeft}) {
        for (const QString& item : items) {
            // Both directions are tried with every item, so lines that need marks and lines that
            // do not are both covered.
            const QString line = briefListLine(u"\u2212 "_s, item, direction);
            const QString plain = u"\u2212 "_s + item;
            // Where each place in the shown line falls in the plain one: a line that needs them
            // has a mark before the sign and an isolate around the item.
            const bool isMarked = line.size() > plain.size();
            // A marked line has its own mark at 0, the sign and a space at 1 and 2, the start of
            // the isolate at 3, then the item, and the end of the isolate last.
            const QList<qsizetype> added = {0, 3, line.size() - 1};
            // Entry n tells how many characters of the plain line come before place n of the shown
            // one. For a marked line it begins 0, 0, 1, 2, 2, 3, standing still wherever a mark
            // was added.
            QList<qsizetype> plainAt{0};
            for (qsizetype at = 0; at < line.size(); ++at) {
                plainAt.append(plainAt.last() + (isMarked && added.contains(at) ? 0 : 1));
            }
            // Checks the map itself before it is used: a ten-letter item makes a plain line of 12
            // and a marked one of 15, and the three added places must account for the difference.
            ASSERT_EQ(plainAt.last(), plain.size()) << item.toStdString();
            // Cuts the line at every place and checks both halves. A cut at 4, for instance, parts
            // the line's isolate from its end, and the lone end must still be recognised as added
            // and dropped.
            for (qsizetype at = 0; at < line.size(); ++at) {
                EXPECT_EQ(withoutListLineMarks(line.sliced(at)), plain.sliced(plainAt[at]))
                    << item.toStdString() << " from " << at;
                EXPECT_EQ(withoutListLineMarks(line.first(at)), plain.first(plainAt[at]))
                    << item.toStdString() << " to " << at;
            }
        }
    }
}

// Every message has a button that reads it aloud, and a reader going from one to the next hears
// which message each reads.
TEST(BriefDisplay, TellsTheReadAloudButtonOfEachMessageByItsFirstLine) {
    const AppLocalizations l10n;
    // The second message opens with an empty line and spaces, so its description has to come from
    // the first line that has words, trimmed at both ends.
    const std::pair<BriefTurn, QString> cases[] = {
        {{BriefTurnRole::assistant, u"Who will listen?\nAnd where?"_s}, u"Who will listen?"_s},
        {{BriefTurnRole::user, u"\n  Families along the river. "_s},
         u"Families along the river."_s},
    };
    for (const auto& [turn, opening] : cases) {
        // The function does nothing, but without one the bubble would have no button to ask about.
        const BriefTurnBubble bubble(turn, l10n, [] {});
        const QAccessibleInterface& node =
            *QAccessible::queryAccessibleInterface(bubble.findChild<IconButton*>());
        EXPECT_EQ(node.text(QAccessible::Description), opening);
    }
}

TEST(BriefDisplay, TheUnlockCardOffersDismissalOnlyWhenGivenAWay) {
    test::TestApp app;
    int quickStarts = 0;
    // Qualified because the variable takes the function's name and hides it from here on.
    auto* column = orvel::column({});
    column->add(new BriefUnlockCard(
        {.message = app.l10n().briefUnlockAssistTitle(), .onQuickStart = [&] { ++quickStarts; }}));
    app.show(boxed(column));
    app->click(app.l10n().briefQuickStartButton());
    EXPECT_EQ(quickStarts, 1);
    EXPECT_FALSE(app->shows(app.l10n().dismissTooltip()));

    bool dismissed = false;
    // Added to the page that already shows. It is the only card with a way to dismiss it, so the
    // click below cannot reach the first.
    column->add(new BriefUnlockCard({.message = app.l10n().briefUnlockProgressTitle(),
                                     .onQuickStart = [] {},
                                     .onDismiss = [&] { dismissed = true; }}));
    app->click(app.l10n().dismissTooltip());
    EXPECT_TRUE(dismissed);
}

TEST(BriefVersionTime, IsLocalToTheMinute) {
    // Made from a local date and time and expected back as the same local time, so the result does
    // not depend on the machine's time zone. The 42 seconds are dropped rather than rounded up to
    // 09:06, and single digits are padded.
    const QDateTime local(QDate(2025, 3, 7), QTime(9, 5, 42));
    EXPECT_EQ(formatBriefVersionTime(Timestamp::fromDateTime(local)), u"2025-03-07 09:05");
}

} // namespace
} // namespace orvel
