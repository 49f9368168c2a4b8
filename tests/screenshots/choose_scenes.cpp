/*
 * Photographs the ways to choose a passage: by book and chapter, by project, recent work, a
 * collection, packaged lists and the user's own passages, followed by the views shared with other
 * screens. Scenes create a project, add recordings where tiles need marks, and then click through
 * localized labels, so they run in whichever language the interface has. `addWork` supplies the
 * recordings, and the tile looked up by `sevenDaysTile` exists once it has run. Two scenes pass
 * `shoot` a step that brings the list into its state for the picture.
 */
#include "app/app_navigator.h"
#include "l10n/pericope_labels.h"
#include "providers/comments/comment_store.h"
#include "providers/projects/collection_store.h"
#include "providers/projects/project_store.h"
#include "providers/selection/selection_store.h"
#include "providers/takes/take_store.h"
#include "screens/choose/passage_list.h"
#include "screens/choose/passage_list_model.h"
#include "screenshots/scene.h"
#include "screenshots/team_work.h"
#include "scripture/book_names.h"
#include "support/passages/sample_passages.h"
#include "support/records/builders.h"
#include "views/kit/controls/text_field.h"
#include "views/passages/no_passage_selected.h"
#include "views/passages/passage_multi_select_list.h"
#include "views/passages/recording_status_sheet.h"

#include <QScrollBar>

namespace orvel::test {
namespace {

QString bookName(const TestApp& app, int book) {
    return localizedBookName(book, app.l10n().localeName());
}

/// The tile of the first chapter of Genesis, renamed.
QString sevenDaysTile(const TestApp& app) {
    return formatPericopeBookReference(u"Genesis"_s, app.l10n(), u"1:1–31"_s) +
           u" · The seven days"_s;
}

void addWork(TestApp& app) {
    using namespace std::chrono_literals;
    for (int chapter = 1; chapter <= 5; ++chapter) {
        TranslationRecording take = makeChapterTake(u"rec_%1"_s.arg(chapter), 1, chapter);
        // The age grows with the square of the chapter: 5, 20, 45, 80 and 125 hours, so the takes
        // spread from today to more than five days back.
        take.createdAt = app.context().clock.now() - chapter * chapter * 5h;
        // Gives the status values 2, 1, 0, 0, 0 for chapters 1 to 5; `std::max` keeps the later
        // chapters from going below zero.
        take.status = static_cast<RecordingStatus>(std::max(0, 3 - chapter));
        if (chapter == 1) {
            take.label = u"The seven days"_s;
            take.verseMarkers = {
                {.verseStart = 1, .backTranslation = u"At first"_s, .transcription = u"Mwanzo"_s}};
        }
        app.addTake(take);
    }
    // The comment and the export mark go to other chapters than the renamed take, so that the
    // tiles show different marks.
    app.state().comments().addRefineComment(makeComment(u"comment-1"_s, u"rec_2"_s));
    app.state().takes().marks().markPericopesAsExported({u"chapter-01003"_s});
}

const Scene chapters("choose-chapters", [](TestApp& app, const Shoot& shoot) {
    app.state().projects().createProject(teamBible());
    app->click(app.l10n().divisionChapter());
    std::ignore = app->find(app.l10n().chapterDescription());
    shoot(u"choose-books"_s);
    // Added after the first picture, which therefore shows the books without any work.
    addWork(app);
    app.state().selection().selectPericope({.id = u"chapter-01002"_s});
    app->click(bookName(app, 1));
    shoot(u"choose-chapters"_s);
    app->click(app.l10n().divisionProject());
    app->click(bookName(app, 1));
    shoot(u"choose-project"_s);
    app->rightClick(sevenDaysTile(app));
    shoot(u"choose-corrections"_s);
    app->click(app.l10n().editName());
    shoot(u"choose-rename"_s);
    app->goBack();
    app->rightClick(sevenDaysTile(app));
    app->click(app.l10n().editReferenceTitle());
    shoot(u"choose-edit-reference"_s);
    // The tile covers 1:1–31. Chapter 2 up to verse 25 is a range that exists, and Return submits
    // it; the warning is shot and then left by going back.
    app->fill(app->find(app.l10n().chapterLabel()), u"2"_s);
    app->fill(app->find(app.l10n().endVerseLabel()), u"25"_s);
    app->press(Qt::Key_Return);
    shoot(u"choose-reference-warning"_s);
    app->goBack();
    app->click(app.l10n().divisionRecent());
    shoot(u"choose-recent"_s);

    app.state().projects().createProject(teamBible(u"other"_s, u"Hill Bible"_s));
    // A collection refers to its projects by id, so "other" has to match the id passed to
    // `teamBible` just above.
    app.state().collections().createCollection({.id = u"both"_s,
                                                .name = u"Lake dialects"_s,
                                                .projectIds = {u"bible"_s, u"other"_s},
                                                .projectType = ProjectType::ancient});
    app.navigator().enterCollectionView(u"both"_s);
    app->click(app.l10n().divisionChapter());
    shoot(u"choose-collection"_s);
});

const Scene keyboard("choose-keyboard", [](TestApp& app, const Shoot& shoot) {
    app.state().projects().createProject(teamBible());
    app->click(app.l10n().divisionChapter());
    // The second book's row must be there before the step below makes row 1 current.
    std::ignore = app->waitFor(bookName(app, 2));
    auto& list = app->find<PassageList>();
    shoot(u"choose-keyboard"_s, [&] {
        list.setFocus(Qt::TabFocusReason);
        list.setCurrentIndex(list.model()->index(1, 0));
        app->settle();
    });
});

const Scene openLow("choose-open-low", [](TestApp& app, const Shoot& shoot) {
    app.state().projects().createProject(teamBible());
    app->click(app.l10n().divisionChapter());
    const QString ruth = bookName(app, 8);
    std::ignore = app->waitFor(bookName(app, 1));
    auto& list = app->find<PassageList>();
    const auto& rows = static_cast<const PassageListModel&>(*list.model());
    // Looked up afresh at each use, because opening or closing a book moves rows. If the name is
    // not listed, the result is an invalid index.
    const auto header = [&] {
        return rows.match(rows.index(0), Qt::DisplayRole, ruth, 1, Qt::MatchExactly).value(0);
    };
    // Opened from the foot of the window, the book brings its chapters up into view.
    shoot(u"choose-open-low"_s, [&] {
        // A row below Ruth that is not a header is one of its chapters, so the book is open.
        // Closing it first lets this step run again with the same result.
        if (!rows.isHeader(header().row() + 1)) {
            app->click(*list.viewport(), list.rowRect(header()).center());
            app->settle();
        }
        QScrollBar& bar = *list.verticalScrollBar();
        // Puts the header's lower edge at the foot of the viewport. `bottom()` is the last pixel
        // inside the row, hence the 1: at scroll value 0, with bottom 899 and a height of 600, the
        // new value is 300.
        bar.setValue(bar.value() + list.rowRect(header()).bottom() + 1 - list.viewport()->height());
        app->click(*list.viewport(), list.rowRect(header()).center());
        app->settle();
    });
});

const Scene packaged("choose-packaged", [](TestApp& app, const Shoot& shoot) {
    // The lists are put into the profile before the project is created and a book opened.
    packageSampleLists(app.profile);
    app.state().projects().createProject(teamBible());
    app->click(bookName(app, 1));
    addWork(app);
    shoot(u"choose-fia"_s);
    app->click(app.l10n().divisionBsb());
    app->fill(app->find<TextField>(), u"ight"_s);
    shoot(u"choose-search"_s);
});

const Scene mine("choose-mine", [](TestApp& app, const Shoot& shoot) {
    const AppLocalizations& l10n = app.l10n();
    std::ignore = app->find(l10n.noCustomPassages());
    shoot(u"choose-mine-empty"_s);
    app->click(l10n.addPassage());
    shoot(u"choose-form-sections"_s);
    app->goBack();

    app.state().projects().createProject(teamBible());
    app->click(l10n.divisionMine());
    app->click(l10n.addPassage());
    app->fill(app->find(l10n.passageTitleLabel()), u"God's love"_s);
    // Two letters fit several book names, so the picture shows a list of suggestions; book 43,
    // John, is then picked from it.
    app->fill(app->find(l10n.bookLabel()), u"jo"_s);
    shoot(u"choose-form-books"_s);
    app->click(bookName(app, 43));
    // Typed without naming a field: choosing a book is expected to have moved the focus to the
    // chapter.
    app->type(u"3"_s);
    app->click(l10n.addRangeButton());
    app->fill(app->find(l10n.bookLabel()), u"gen"_s);
    app->press(Qt::Key_Return);
    // Genesis has 50 chapters, so saving with 51 keeps the form open for the picture. Chapter 5
    // then lets the same form be saved.
    app->type(u"51"_s);
    app->click(l10n.crossChapterTooltip());
    app->click(l10n.saveButton());
    shoot(u"choose-form-ranges"_s);
    app->fill(app->find(l10n.chapterLabel()), u"5"_s);
    app->click(l10n.saveButton());

    app->click(l10n.addPassage());
    app->fill(app->find(l10n.passageTitleLabel()), u"The shepherd"_s);
    app->fill(app->find(l10n.bookLabel()), u"psa"_s);
    app->press(Qt::Key_Return);
    app->type(u"23"_s);
    app->click(l10n.saveButton());
    std::ignore = app->find(l10n.organizePassages());
    shoot(u"choose-mine"_s);
    app->click(l10n.organizePassages());
    shoot(u"choose-organize"_s);
});

const Scene shared("choose-shared", [](TestApp& app, const Shoot& shoot) {
    app.show(new NoPassageSelected(app.context(), Icon::Mic, app.l10n().choosePassageFirstHint()));
    shoot(u"no-passage"_s);
    // The custom names read in their own direction, whatever the interface's.
    const ProjectStageList lists[] = {
        {.mode = StageListMode::none},
        {.mode = StageListMode::community},
        {.mode = StageListMode::custom,
         .count = 4,
         .names = {u"Team check"_s, u"مراجعة الأقران"_s, u"Elders"_s, u"בדיקה"_s}}};
    for (const ProjectStageList& stages : lists) {
        // The sheet's task is held while the sheet is open. Going back closes it, and awaiting the
        // task finishes it before the next sheet is shown.
        auto pick = showRecordingStatusSheet(app.context().ui, RecordingStatus::refined, 2, stages);
        shoot(u"status-sheet-"_s + codeOf(stages.mode));
        app->goBack();
        await(std::move(pick));
    }
    // The second argument picks out "a", so the picture has one chosen row and one that is not.
    app.show(new PassageMultiSelectList(app.context().ui, {}))
        .setItems({{u"a"_s, u"The flood"_s, {2, true, true}}, {u"b"_s, u"Harvest song"_s, {1}}},
                  {u"a"_s});
    shoot(u"passage-multi-select"_s);
});

} // namespace
} // namespace orvel::test
