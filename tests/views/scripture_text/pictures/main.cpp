// scripture_text_pictures FOLDER: pictures the scripture text view, wide and narrow, in English and
// in Arabic: a chapter of the fixture Bible with a selection, text written right to left, and a
// long poem with the keyboard's ring on a word.

#include "services/content/end_user_terms.h"
#include "services/resource_root/resource_storage_state.h"
#include "support/content/fixture_content.h"
#include "support/platform/temp_profile.h"
#include "support/readers/installed_readers.h"
#include "support/scripture_text/long_chapter.h"
#include "support/test_environment.h"
#include "support/ui/test_window.h"
#include "support/waiting.h"
#include "utils/files.h"
#include "utils/literals.h"
#include "utils/zip/zip_reader.h"
#include "views/kit/layout/scroll_column.h"
#include "views/kit/layout/surface.h"
#include "views/scripture_text/usfm_widget.h"

#include <QApplication>
#include <QDir>

#include <iostream>

using namespace orvel;

namespace {

// Unpacks the fixture Bible into a temporary profile, reads it through the same readers that serve
// installed content, and takes chapter 1 of book 41.
QList<UsfmLine> fixtureChapter() {
    test::TempProfile profile;
    const QString folder = profile.supportPath(u"content_bundles/ofxbible/eng/41"_s);
    ZipReader reader(test::fixtureBundle(u"ofxbible-eng-41"_s));
    for (const ZipEntry& entry : reader.entries()) {
        // Folder entries hold no data and are skipped; the files are written by their full path
        // below the target folder.
        if (entry.isFile) {
            test::makeFile(folder + u'/' + entry.name, reader.read(entry, entry.size));
        }
    }
    ResourceStorageState storage;
    const EndUserTermsStore terms{profile.preferences()};
    test::InstalledReaders readers(profile.preferences(), profile.folders(), storage, terms);
    // The reload has to finish before a chapter is asked for, as the files were put in place
    // without telling the readers.
    test::await(readers.bible.reload());
    const auto chapter = readers.bible.getChapter(u"ofxbible"_s, 41, 1);
    std::ignore = readers.walksEnded();
    if (!chapter) {
        // Stops the program instead of saving pictures of an empty page, which could pass for good
        // ones.
        throw std::runtime_error("The fixture Bible has no Mark 1");
    }
    return usfmLinesFrom(chapter->usfmLines);
}

/// Our own sentences, for text that runs from right to left.
QList<UsfmLine> arabicPassage() {
    // Verse keys are book, chapter and verse in groups of three digits: 41'001'000 + 3 is book 41,
    // chapter 1, verse 3. The heading gets no key, as it belongs to no verse.
    const int chapter = 41'001'000;
    return {
        {.text = u"الرسول في البرية"_s, .format = ParagraphFormat::fromJson(u"s1")},
        {.verseKey = chapter + 1,
         .text = u"هذه هي بداية الخبر السار."_s,
         .format = ParagraphFormat::fromJson(u"p")},
        {.verseKey = chapter + 2,
         .text = u"وعد صوت منذ زمن بعيد أن يهيئ الطريق."_s,
         .format = ParagraphFormat::fromJson(u"v")},
        {.verseKey = chapter + 3,
         .text = u"الصوت ينادي في الأرض الخالية: أعدوا الطريق واجعلوا السبل مستقيمة."_s,
         .format = ParagraphFormat::fromJson(u"q1")},
        {.verseKey = chapter + 4,
         .text = u"جاء رجل إلى النهر وتكلم عن بداية جديدة، وجاء الناس من المدن ليسمعوه."_s,
         .format = ParagraphFormat::fromJson(u"p")},
        {.verseKey = chapter + 5,
         .text = u"كان يلبس ثيابا خشنة ويأكل مما تعطيه الأرض."_s,
         .format = ParagraphFormat::fromJson(u"v")},
    };
}

// What one picture shows. Fields left empty are skipped: no selection is made, no key is pressed,
// and the widget gets no direction of its own.
struct Shot {
    QString name;
    QList<UsfmLine> lines;
    std::optional<Qt::LayoutDirection> direction;
    /// The first and last word to select, by their place in the text.
    std::optional<std::pair<int, int>> selection;
    /// Tabs into the text and moves the keyboard's ring so many words on.
    std::optional<int> ringAt;
};

void picture(const Shot& shot, const QString& language, const QDir& folder) {
    test::TestWindow window;
    // Set before the widget is made, so that it is built in the right language from the start.
    window.localization.setLanguage(language);
    ScriptureSelectionController controller;
    auto* text = new UsfmWidget(
        controller, {.onWordTap = [&](ScriptureWordId id) { controller.selectWord(id); },
                     .selectionColor = faded(argb(0xFF2E7D32), 0.15),
                     .direction = shot.direction});
    // Comes before the selection, which looks its words up in the controller by their place in
    // these lines.
    text->setLines(shot.lines);
    auto* page = new ScrollColumn({.padding = 16, .maxWidth = readingWidth}, {card(text)});
    window.show(page);
    if (shot.selection) {
        const auto& words = controller.words();
        // The places are not checked, so the text needs enough words: a selection of {12, 30}
        // takes at least 31.
        controller.selectRange(words[shot.selection->first].id, words[shot.selection->second].id);
    }
    if (shot.ringAt) {
        // Keys need a shown window. With ringAt at 5, Tab is followed by five presses of Shift and
        // Right; with 0 there would be Tab alone.
        window.press(Qt::Key_Tab);
        for (int step = 0; step < *shot.ringAt; ++step) {
            window.press(Qt::Key_Right, Qt::ShiftModifier);
        }
    }
    // One window is resized for both shapes, so the selection or the ring set above appears in
    // each.
    for (const auto& [shape, width, height] :
         {std::tuple{u"narrow"_s, 360, 560}, std::tuple{u"wide"_s, 1100, 760}}) {
        window.resize(width, height);
        // Names look like scripture-poem-ar-wide.png, so no two pictures of a run overwrite each
        // other.
        window.saveScreenshot(folder.filePath(u"%1-%2-%3.png"_s.arg(shot.name, language, shape)));
    }
}

} // namespace

int main(int argc, char** argv) {
    // Made before the application, because Qt reads its environment while QApplication is being
    // constructed.
    const test::TestEnvironment environment(argc, argv);
    const QApplication application(argc, argv);
    // The program's own name counts as the first argument, so two means exactly one folder.
    if (QApplication::arguments().size() != 2) {
        std::cerr << "usage: scripture_text_pictures FOLDER\n";
        return 2;
    }
    const QDir folder(QApplication::arguments()[1]);
    ensureFolder(folder.path());
    const QList<Shot> shots{
        {.name = u"scripture-chapter"_s, .lines = fixtureChapter(), .selection = {{12, 30}}},
        {.name = u"scripture-right-to-left"_s,
         .lines = arabicPassage(),
         .direction = Qt::RightToLeft,
         .selection = {{3, 9}}},
        {.name = u"scripture-poem"_s, .lines = test::longPoemChapter(), .ringAt = 5},
    };
    // Three shots in two languages and two shapes give twelve pictures. The language changes the
    // interface around the text, not the text itself.
    for (const Shot& shot : shots) {
        for (const QString& language : {u"en"_s, u"ar"_s}) {
            picture(shot, language, folder);
        }
    }
    return 0;
}
