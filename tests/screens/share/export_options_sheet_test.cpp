#include "l10n/interface_language.h"
#include "providers/settings/settings_store.h"
#include "screens/share/export_options_sheet.h"
#include "screens/share/export_take_row.h"
#include "screens/share/import_sheets.h"
#include "services/bundles/exports/project_text_export_service.h"
#include "services/security/secure_store_keys.h"
#include "services/security/trust_circle_service.h"
#include "support/manual_clock.h"
#include "support/platform/scripted_secure_store.h"
#include "support/platform/temp_profile.h"
#include "support/records/builders.h"
#include "support/refine/refine_stage.h"
#include "support/thread_clock.h"
#include "support/ui/accessible_controls.h"
#include "support/ui/test_window.h"
#include "support/waiting.h"
#include "support/window_beat.h"
#include "views/kit/controls/choice_bar.h"
#include "views/kit/controls/pressable.h"
#include "views/kit/input/focus_order.h"
#include "views/kit/layout/scroll_column.h"
#include "views/kit/overlays/sheet.h"

#include <QAccessible>
#include <QApplication>
#include <gmock/gmock.h>

namespace orvel::test {
namespace {

/// The export options of a project whose takes are all the user's own, shown in a window.
struct ExportOptionsOfOwnTakes {
    void show(const QList<TranslationRecording>& takes,
              std::function<ProjectTextExportRequestPtr(QSet<QString>, ProjectTextExportFormat,
                                                        ProjectTextFilesMode)>
                  textRequest) {
        window.ui().sheets.show(new ExportOptionsSheet(
            window.ui(),
            {.projectId = u"project-1"_s,
             .currentTakes = takes,
             .projectTakes = takes,
             .customPassages = customPassages},
            {.circles = circles,
             .isOwnRecording = [](const TranslationRecording&) { return true; },
             .text = {.textRequest = std::move(textRequest),
                      .isProjectActive = [] { return true; },
                      .textExports = texts}}));
    }

    QList<CustomPassage> customPassages;
    TestWindow window;
    const TempProfile profile;
    ScriptedSecureStore secrets;
    ManualClock clock;
    TrustCircleService circles{secrets, clock};
    ProjectTextExportService texts{profile.folders()};
};

// A language's name comes from the installed content: no override in it turns its row around, and
// a manifest's megabytes of it, which the row would lay out whole, show only as a name's start.
TEST(ExportLanguageSheet, NamesEachLanguageWithoutItsOverrides) {
    test::TestApp app;
    const QString huge = u"Hausa "_s.repeated(600'000);
    auto chosen = showExportLanguageSheet(
        app.context().ui,
        {{.languageCode = u"eng"_s, .languageName = u"\u202Ehsilgne\u202C  (US)"_s},
         {.languageCode = u"fra"_s, .languageName = u"\u202E"_s},
         {.languageCode = u"hau"_s, .languageName = huge}});
    ASSERT_TRUE(app->waitFor(u"hsilgne (US)"_s));
    EXPECT_TRUE(app->shows(u"fra"_s));
    const QStringList titles = app->visibleTexts().filter(u"Hausa"_s);
    ASSERT_EQ(titles.size(), 1);
    EXPECT_TRUE(titles.front().startsWith(u"Hausa Hausa"_s));
    EXPECT_LT(titles.front().size(), 1'000);
    app->click(u"hsilgne (US)"_s);
    EXPECT_EQ(test::await(std::move(chosen)), u"eng"_s);
}

// A text export holds every take of the project: the options make one only for the text format,
// and not at each choice of a bundle's takes.
TEST(ExportOptionsSheet, MakesNoTextExportWhileABundlesTakesAreChosen) {
    ExportOptionsOfOwnTakes options;
    TestWindow& window = options.window;
    const QList<TranslationRecording> takes{makeTakeWithVerses(), makeTakeWithVerses(u"rec_2"_s)};
    int requests = 0;
    options.show(takes, [&requests](QSet<QString>, ProjectTextExportFormat, ProjectTextFilesMode) {
        ++requests;
        return ProjectTextExportRequestPtr();
    });
    window.click(u"share-bundle-type-0"_s);
    window.click(exportTakeTitle(window.ui().l10n(), takes.first()));
    window.settle();
    EXPECT_EQ(requests, 0);
    EXPECT_TRUE(window.find(window.ui().l10n().exportFormatText()).isEnabled());
}

// A reader enters each row of segments as a group, and hears what it chooses before its choices.
// The passages to send have no heading, and their segments say it themselves.
TEST(ExportOptionsSheet, NamesEachRowOfSegmentsByTheHeadingAboveIt) {
    ExportOptionsOfOwnTakes options;
    TestWindow& window = options.window;
    options.show({makeTakeWithVerses()}, {});
    window.click(u"share-bundle-type-0"_s);
    window.settle();
    QStringList names;
    for (SegmentedButton* bar : window.window.findChildren<SegmentedButton*>()) {
        if (bar->isVisible() && bar->objectName() != u"share-export-scope"_s) {
            names.append(QAccessible::queryAccessibleInterface(bar)->text(QAccessible::Name));
        }
    }
    const AppLocalizations& l10n = window.l10n();
    EXPECT_EQ(names, (QStringList{l10n.exportFormatLabel(), l10n.securityLevelLabel()}));
}

// A column that shows lays itself out again at each row added to it: the takes of a large project
// held the window for minutes as their rows went in one by one.
TEST(ExportOptionsSheet, LaysTheTakesOutOnceWhenTheyShow) {
    ExportOptionsOfOwnTakes options;
    TestWindow& window = options.window;
    QList<TranslationRecording> takes;
    for (int index = 0; index < 400; ++index) {
        takes.append(makeTakeWithVerses(u"rec_%1"_s.arg(index)));
    }
    options.show(takes, [](QSet<QString>, ProjectTextExportFormat, ProjectTextFilesMode) {
        return ProjectTextExportRequestPtr();
    });
    window.settle();
    // Against the rebuild that a change of scope makes, which lays the rows out once: the same
    // work.
    const test::ThreadClock first;
    window.click(u"share-bundle-type-0"_s);
    window.settle();
    const qint64 firstShown = first.elapsed();
    const test::ThreadClock again;
    window.click(window.ui().l10n().exportAllPassages());
    window.settle();
    const qint64 shownAgain = again.elapsed();
    window.find<ExportOptionsSheet>().scroller()->scrollToEnd();
    EXPECT_TRUE(window.find(exportTakeTitle(window.ui().l10n(), takes.last())).isVisible());
    EXPECT_LT(firstShown, 3 * shownAgain) << firstShown << " ms, then " << shownAgain << " ms";
}

/// Takes "Take 1" to "Take N" of the user's own.
QList<TranslationRecording> numberedTakes(int count) {
    QList<TranslationRecording> takes;
    for (int index = 0; index < count; ++index) {
        TranslationRecording take = makeTakeWithVerses(u"rec_%1"_s.arg(index));
        take.label = u"Take %1"_s.arg(index + 1);
        takes.append(take);
    }
    return takes;
}

ProjectTextExportRequestPtr noTextExport(QSet<QString>, ProjectTextExportFormat,
                                         ProjectTextFilesMode) {
    return {};
}

// In the narrowest window, each row of segments says its choices in words in every interface
// language: a word too long beside its icon left only the icon, and "Criptografado" was a lock.
TEST(ExportOptionsSheet, ShowsEverySegmentsWordsInANarrowWindowInEveryLanguage) {
    for (const InterfaceLanguage& language : interfaceLanguages()) {
        ExportOptionsOfOwnTakes options;
        TestWindow& window = options.window;
        window.localization.setLanguage(language.tag.toString());
        window.resize(360, 560);
        options.show({makeTakeWithVerses()}, noTextExport);
        window.click(u"share-bundle-type-0"_s);
        window.settle();
        QStringList hidden;
        for (const SegmentedButton* bar : window.window.findChildren<SegmentedButton*>()) {
            for (const Pressable* segment : bar->findChildren<Pressable*>()) {
                if (segment->isVisible() && !segment->toolTip().isEmpty()) {
                    hidden.append(segment->text());
                }
            }
        }
        EXPECT_TRUE(hidden.isEmpty())
            << language.tag.toString().toStdString() << ": " << hidden.join(u", "_s).toStdString();
    }
}

// Its rows and its export button keep 16 from the sheet's sides, as list rows do, in either
// direction.
TEST(ExportOptionsSheet, KeepsItsRowsAndButtonSixteenFromTheSides) {
    for (const QString& language : {u"en"_s, u"ar"_s}) {
        SCOPED_TRACE(language.toStdString());
        ExportOptionsOfOwnTakes options;
        TestWindow& window = options.window;
        window.localization.setLanguage(language);
        window.resize(360, 560);
        options.show({makeTakeWithVerses()}, noTextExport);
        window.settle();
        const auto* sheet = window.window.findChild<Sheet*>(u"share-export-options"_s);
        ASSERT_NE(sheet, nullptr);
        const QWidget& panel = sheet->panel();
        const QList<const QWidget*> parts{window.window.findChild<SegmentedButton*>(),
                                          &window.find(u"share-export-button"_s)};
        for (const QWidget* part : parts) {
            ASSERT_NE(part, nullptr);
            const QRect place(part->mapTo(&panel, QPoint()), part->size());
            EXPECT_EQ(place.left(), 16) << part->metaObject()->className();
            EXPECT_EQ(panel.width() - 1 - place.right(), 16) << part->metaObject()->className();
        }
    }
}

// A tick rebuilt the whole sheet: seconds with a few thousand takes.
TEST(ExportOptionsSheet, ATickChangesOnlyItsRowTheCountAndTheButtons) {
    ExportOptionsOfOwnTakes options;
    TestWindow& window = options.window;
    const AppLocalizations& l10n = window.l10n();
    options.show(numberedTakes(3), noTextExport);
    window.click(u"share-bundle-type-0"_s);
    const QPointer<QWidget> ticked = &window.find(u"Take 1"_s);
    const QPointer<QWidget> other = &window.find(u"Take 2"_s);
    ticked->setFocus(Qt::TabFocusReason);
    window.press(Qt::Key_Space);
    window.settle();
    ASSERT_TRUE(ticked && other) << "the rows were made again";
    EXPECT_FALSE(qobject_cast<QAbstractButton*>(ticked.data())->isChecked());
    EXPECT_EQ(QApplication::focusWidget(), ticked.data());
    EXPECT_TRUE(window.shows(l10n.recordingsCount(2, 3)));
    EXPECT_TRUE(window.shows(l10n.allButton()));
    EXPECT_TRUE(window.shows(l10n.exportNRecordings(2)));
}

// Every take's row was made as the sheet opened, and a large project's held it for seconds.
TEST(ExportOptionsSheet, MakesTheRowsAsTheyComeIntoViewAndChoosesAllOrNoneOfThemAll) {
    ExportOptionsOfOwnTakes options;
    TestWindow& window = options.window;
    const AppLocalizations& l10n = window.l10n();
    const QList<TranslationRecording> takes = numberedTakes(200);
    options.show(takes, noTextExport);
    window.click(u"share-bundle-type-0"_s);
    EXPECT_LT(window.all<ExportTakeRow>().size(), takes.size());
    window.click(l10n.noneButton());
    EXPECT_TRUE(window.shows(l10n.recordingsCount(0, 200)));
    window.find<ExportOptionsSheet>().scroller()->scrollToEnd();
    auto& last = static_cast<QAbstractButton&>(window.find(u"Take 200"_s));
    EXPECT_FALSE(last.isChecked());
    window.click(l10n.allButton());
    EXPECT_TRUE(last.isChecked());
    EXPECT_TRUE(window.shows(l10n.exportNRecordings(200)));
}

// A kind chosen by keyboard leads on to its scope; Change, which goes with the rows it sits in,
// hands the keyboard to the first kind to choose again rather than to nothing.
TEST(ExportOptionsSheet, TheKeyboardGoesOnFromAKindAndBackToTheKindsFromChange) {
    ExportOptionsOfOwnTakes options;
    TestWindow& window = options.window;
    options.show({makeTakeWithVerses()}, noTextExport);
    focusStop(window.find(u"share-bundle-type-0"_s), Qt::TabFocusReason);
    window.press(Qt::Key_Space);
    window.settle();
    const auto focusedName = [] {
        const QWidget* focused = QApplication::focusWidget();
        return focused ? focused->objectName() : QString();
    };
    ASSERT_TRUE(window.find(u"share-export-scope"_s).isAncestorOf(QApplication::focusWidget()));

    window.press(Qt::Key_Backtab);
    ASSERT_EQ(QApplication::focusWidget(), &window.find(window.l10n().changeButton()));
    window.press(Qt::Key_Space);
    window.settle();
    EXPECT_EQ(focusedName(), u"share-bundle-type-0"_s);
    window.press(Qt::Key_Tab);
    EXPECT_EQ(focusedName(), u"share-bundle-type-%1"_s.arg(int(BundleType::backTranslation)));
}

// Why an encrypted bundle cannot be made is an alert, as a field's error is, and the tile it stands
// in says it once, in its description.
TEST(ExportOptionsSheet, SaysWhyAKindCannotBeChosenAsAnAlert) {
    ExportOptionsOfOwnTakes options;
    TestWindow& window = options.window;
    options.show({makeTakeWithVerses()}, noTextExport);
    const QString why = window.l10n().bundleNeedsIdentity();
    QWidget& tile = window.find(u"share-bundle-type-%1"_s.arg(int(BundleType::sync)));
    EXPECT_EQ(alertsShown(tile), QStringList{why});
    QAccessibleInterface& node = *QAccessible::queryAccessibleInterface(&tile);
    EXPECT_TRUE(node.text(QAccessible::Description).endsWith(why));
    QStringList heard;
    for (int index = 0; index < node.childCount(); ++index) {
        heard.append(node.child(index)->text(QAccessible::Name));
    }
    EXPECT_FALSE(heard.contains(why)) << heard.join(u" | ").toStdString();
}

// A passage to hand over, ticked below takes whose rows had been made as they scrolled by, made
// the whole sheet again, and the keyboard came back to another control.
TEST(ExportOptionsSheet, ATickOfAPassageToHandOverKeepsTheKeyboardOnIt) {
    ExportOptionsOfOwnTakes options;
    options.customPassages = {{.id = u"custom-1"_s, .title = u"Harvest"_s},
                              {.id = u"custom-2"_s, .title = u"Rain"_s}};
    TestWindow& window = options.window;
    const AppLocalizations& l10n = window.l10n();
    options.show(numberedTakes(100), noTextExport);
    window.click(u"share-bundle-type-%1"_s.arg(int(BundleType::contribute)));
    window.find<ExportOptionsSheet>().scroller()->scrollToEnd();
    const QPointer<QWidget> passage = &window.find(u"Harvest"_s);
    focusStop(*passage, Qt::TabFocusReason);
    window.press(Qt::Key_Space);
    window.settle();
    ASSERT_TRUE(passage) << "the sheet was made again";
    EXPECT_EQ(QApplication::focusWidget(), passage.data());
    EXPECT_TRUE(window.shows(l10n.passagesToAssignCount(1, 2)));
    window.click(l10n.allButton());
    EXPECT_TRUE(window.shows(l10n.passagesToAssignCount(2, 2)));
    EXPECT_TRUE(qobject_cast<QAbstractButton*>(passage.data())->isChecked());
}

TEST(ExportOptionsSheet, TabReachesTheRowsThatAreNotMadeYet) {
    ExportOptionsOfOwnTakes options;
    TestWindow& window = options.window;
    options.show(numberedTakes(130), noTextExport);
    window.click(u"share-bundle-type-0"_s);
    const auto focusedText = [] {
        const QWidget* focused = QApplication::focusWidget();
        return focused ? focused->property("text").toString() : QString();
    };
    // The rows go in groups of 32: the next group, and at the end the one before the last two.
    focusStop(window.find(u"Take 32"_s), Qt::TabFocusReason);
    window.press(Qt::Key_Tab);
    EXPECT_EQ(focusedText(), u"Take 33"_s);
    window.find<ExportOptionsSheet>().scroller()->scrollToEnd();
    // Not scrolled to, which would show the row before it and make its group.
    window.find(u"Take 97"_s).setFocus(Qt::TabFocusReason);
    ASSERT_FALSE(window.shows(u"Take 96"_s));
    window.press(Qt::Key_Backtab);
    EXPECT_EQ(focusedText(), u"Take 96"_s);
}

// Which passages and types have text is worked out from every take of every passage: thousands
// in a project of a whole Bible.
TEST(ExportOptionsSheet, WorksOutWhatHasTextWhileTheWindowGoesOn) {
    ExportOptionsOfOwnTakes options;
    TestWindow& window = options.window;
    const PassagesWithText psalms = psalmsWithText(1200, 4);
    options.show({makeTakeWithVerses()},
                 [&psalms](QSet<QString> types, ProjectTextExportFormat, ProjectTextFilesMode) {
                     return std::make_shared<const ProjectTextExportRequest>(
                         ProjectTextExportRequest{.project = makeProject(),
                                                  .pericopes = psalms.passages,
                                                  .recordings = psalms.takes,
                                                  .textTypes = std::move(types)});
                 });
    WindowBeat beat;
    window.click(window.ui().l10n().exportFormatText());
    EXPECT_TRUE(window.waitFor(window.ui().l10n().exportTextAllWithText(1200)));
    EXPECT_TRUE(waitUntil([&] { return window.find(u"share-export-button"_s).isEnabled(); }));
    window.settle();
    beat.stop();
    EXPECT_LT(beat.longestPause(), beat.elapsed() / 10) << "of " << beat.elapsed() << " ms";
}

TEST(ExportOptionsSheet, KeepsAPassageTitlesOverrideAwayFromTheTakesLength) {
    TranslationRecording take = makeTakeWithVerses();
    take.durationMs = 3000;
    EXPECT_EQ(exportTakeSubtitle(take, u"\u202E1 kraM"_s, true), u"\u20681 kraM\u2069 · 0:03"_s);
    // Closed again, the override would still draw the title as another, as the take's name.
    EXPECT_EQ(exportTakeSubtitle(take, u"\u202E1 kraM\u202C"_s, true),
              u"\u20681 kraM\u2069 · 0:03"_s);
    EXPECT_EQ(exportTakeSubtitle(take, QString(), false), u"0:03"_s);
    // The reference keeps the isolate that holds its numbers in order after a right-to-left name,
    // and one typed without it gets one.
    EXPECT_EQ(exportTakeSubtitle(take, u"يوحنا \u20681:1–3\u2069"_s, true),
              u"\u2068يوحنا \u20681:1–3\u2069\u2069 · 0:03"_s);
    EXPECT_EQ(exportTakeSubtitle(take, u"التكوين 1:1–31"_s, true),
              u"\u2068التكوين \u20681:1–31\u2069\u2069 · 0:03"_s);
    // One line, whatever the title or, without one, the passage id holds.
    EXPECT_EQ(exportTakeSubtitle(take, u"Psalm\n23\u0007"_s, true),
              u"\u2068Psalm 23\u2069 · 0:03"_s);
    take.pericopeId = u"p\r\n1"_s;
    EXPECT_EQ(exportTakeSubtitle(take, QString(), true), u"\u2068p  1\u2069 · 0:03"_s);
}

// A label from another install may hold control characters, which a font draws as boxes, and an
// override that would turn it around.
TEST(ExportOptionsSheet, ShowsAReceivedLabelWithoutItsControlCharacters) {
    TestWindow window;
    TranslationRecording take = makeTakeWithVerses();
    take.label = u"\u202Egnp.exe"_s;
    EXPECT_EQ(exportTakeTitle(window.l10n(), take), u"gnp.exe"_s);
    take.label = u"Psalm\u0007 23\n"_s;
    EXPECT_EQ(exportTakeTitle(window.l10n(), take), u"Psalm 23"_s);
    BundleImportResult result;
    BundleRecording received{.id = take.id};
    received.label = take.label;
    result.manifest.recordings.append(received);
    result.manifest.project.name = u"North\u0007 team"_s;
    const ImportSheetAuthor author{
        .author = {.displayName = u"Amina\u001b"_s, .fingerprint = u"F1"_s}};
    showImportResult(window.ui(), result, 1, author, {}, [] {});
    EXPECT_TRUE(window.waitFor(u"Psalm 23"_s));
    EXPECT_TRUE(window.waitFor(u"North team"_s));
    EXPECT_TRUE(window.waitFor(u"Amina"_s));
}

} // namespace
} // namespace orvel::test
