// How long the window's thread is held on two processors by content far larger than a passage
// has: a study guide of 16,000 steps listed and shown, and the details of a key term whose label
// is a megabyte, each within what a user takes for a window that still answers; and a take's card
// opened on the texts of 1,000 verses, against laying those texts out once, which it cannot do
// without but need not do many times over; and a take's section texts opened where a stored text of
// one section runs to two million characters, without a break or in words; and a note of 16,000
// paragraphs and a study step of a megabyte in short paragraphs shown, which must answer as well.

#include "bench/harness/benchmark.h"
#include "models/content_text/html_text.h"
#include "screens/translate/take_card_texts.h"
#include "services/speech/speech_services.h"
#include "support/app/test_app.h"
#include "support/key_terms/term_builders.h"
#include "support/records/builders.h"
#include "support/reference_cards/unpressed_section_actions.h"
#include "support/waiting.h"
#include "utils/async.h"
#include "views/audio_cards/card_colors.h"
#include "views/audio_cards/verse_text_view.h"
#include "views/content_views/expanded_content.h"
#include "views/content_views/otn_rich_content.h"
#include "views/key_terms/project_key_term_detail_sheet.h"
#include "views/kit/layout/scroll_column.h"
#include "views/kit/overlays/page.h"
#include "views/kit/overlays/sheet.h"
#include "views/section_text/verse_text_sheet.h"
#include "views/understand/study_guide_section.h"

#include <QCoreApplication>

namespace orvel::bench {
namespace {

constexpr int rounds = 3;
constexpr int manySteps = 16'000;
constexpr qsizetype hugeLabel = 1'000'000;
constexpr int manyVerses = 1'000;
constexpr qsizetype hugeSectionText = 2'000'000;
constexpr int manyParagraphs = 16'000;
constexpr qsizetype hugeStep = 1 << 20;
/// The longest that the window may stop answering, in milliseconds.
constexpr double answeringPause = 100;
/// After each change, so long for what it started to go on.
constexpr int afterMs = 300;
/// Opened, the texts are measured at the width that the card would like and laid out at the one
/// that it has, and not many times more.
constexpr double layoutsOfTheTexts = 3;

FiaPericope guide(int steps) {
    FiaPericope pericope{.id = QStringLiteral("long"),
                         .language = QStringLiteral("eng"),
                         .title = QStringLiteral("Genesis 1:1-31"),
                         .indexReference = QStringLiteral("01001001-01001031")};
    for (int step = 0; step < steps; ++step) {
        pericope.textSteps.append(
            {.title = QStringLiteral("Step %1").arg(step + 1),
             .html = QStringLiteral("<p>Listen to step %1. Then tell it.</p>").arg(step)});
    }
    return pericope;
}

/// `actions` outlive the page, which goes at the next turn of the event loop.
Milliseconds listSteps(test::TestApp& app, test::UnpressedSectionActions& actions, int steps) {
    auto* section =
        new StudyGuideSection(app.context().ui, app.context().speech.sharedRuntimeInstance(),
                              app.context().content.guides, {}, actions);
    section->setConditions({.uiLanguage = QStringLiteral("en")});
    auto* scroll = new ScrollColumn({}, {section});
    app.show(scroll);
    const FiaPericope pericope = guide(steps);
    const Milliseconds pause = longestPause(afterMs, [&] {
        section->setPericopes({pericope});
        QCoreApplication::processEvents();
    });
    const QString first = section->cardKeys().value(0);
    if (!test::waitUntil([&] { return section->cardFor(first) != nullptr; })) {
        throw std::runtime_error("The first step was never shown");
    }
    app.context().ui.pages.returnHome();
    app->settle();
    return pause;
}

Milliseconds showTermDetails(test::TestApp& app, qsizetype labelLength) {
    ProjectKeyTerm term = test::makeTerm(QStringLiteral("Grace"), QStringLiteral("Neema"));
    term.term.label = QStringLiteral("grace ").repeated(labelLength / 6);
    test::addTerms(app.state(), {term});
    const Milliseconds pause = longestPause(afterMs, [&] {
        launch(showProjectKeyTermDetailSheet(app.context().keyTerms, term, {}));
        QCoreApplication::processEvents();
    });
    app->press(Qt::Key_Escape);
    app->settle();
    return pause;
}

TranslationRecording takeWithTexts(int verses) {
    TranslationRecording take = test::makeTake();
    for (int verse = 0; verse < verses; ++verse) {
        take.verseMarkers.append(
            {.verseStart = verse + 1,
             .positionMs = verse * 4000,
             .backTranslation = QStringLiteral("In the beginning the word %1 was with the people "
                                               "of the village, and they told it again")
                                    .arg(verse),
             .transcription = QStringLiteral("Mwanzo neno %1 lilikuwa na watu").arg(verse)});
    }
    return take;
}

/// Laying the texts out once, at `width`.
Milliseconds layOutVerses(int verses, int width) {
    VerseTextView view(colors::scriptureAccent);
    view.setEntries(takeWithTexts(verses).verseMarkers);
    return timeOf([&] { std::ignore = view.heightForWidth(width); });
}

/// Also gives the width that the texts were shown at.
Milliseconds expandVerses(test::TestApp& app, int verses, int& shownWidth) {
    auto* texts = new TakeCardTexts;
    texts->setTake(takeWithTexts(verses));
    app.show(new ScrollColumn({}, {texts}));
    const Milliseconds pause = longestPause(afterMs, [&] {
        texts->setExpanded(true);
        QCoreApplication::processEvents();
    });
    shownWidth = texts->findChild<VerseTextView*>()->width();
    app.context().ui.pages.returnHome();
    app->settle();
    return pause;
}

Milliseconds openSectionTexts(test::TestApp& app, const QString& text) {
    TranslationRecording take = test::makeTake();
    take.verseMarkers = {{.verseStart = 16, .positionMs = 0, .backTranslation = text},
                         {.verseStart = 17, .positionMs = 3000}};
    const TranslationRecording added = app.addTake(take);
    const Milliseconds pause = longestPause(afterMs, [&] {
        showVerseTextSheet(app.context().translate.sectionTexts, added, {});
        QCoreApplication::processEvents();
    });
    app->press(Qt::Key_Escape);
    if (!test::waitUntil([&] { return !app.context().ui.sheets.isShowing(); })) {
        throw std::runtime_error("The section texts did not close.");
    }
    return pause;
}

/// Short paragraphs, as many as make `length` characters of HTML, or `count` of them.
QString shortParagraphs(int count, qsizetype length = 0) {
    QString html;
    for (int index = 0; index < count || html.size() < length; ++index) {
        html += QStringLiteral("<p>Paragraph %1 says one thing. Then another.</p>\n").arg(index);
    }
    return html;
}

/// The longest pause while the content that `make` makes is shown in a scrolling column, until
/// its blocks show and for a while after.
Milliseconds showContent(test::TestApp& app, const std::function<QWidget*()>& make) {
    const Milliseconds pause = longestPause(afterMs, [&] {
        QWidget* content = make();
        app.show(new ScrollColumn({}, {content}));
        const auto* blocks = content->findChild<RichBlockColumn*>();
        if (!test::waitUntil([&] { return blocks->blockCount() > 0; })) {
            throw std::runtime_error("The content's blocks were never shown");
        }
    });
    app.context().ui.pages.returnHome();
    app->settle();
    return pause;
}

void run(Report& report) {
    test::TestApp app;
    test::UnpressedSectionActions actions;
    const auto reportPause = [&](const QString& name, Milliseconds pause) {
        report({.name = name, .measured = pause.count(), .baseline = answeringPause, .limit = 1});
    };
    reportPause(QStringLiteral("16,000 study steps listed, longest pause"),
                median(rounds, [&] { return listSteps(app, actions, manySteps); }));
    reportPause(QStringLiteral("a key term of a 1 MB label shown, longest pause"),
                median(rounds, [&] { return showTermDetails(app, hugeLabel); }));
    int shownWidth = 0;
    const Milliseconds expanded =
        median(rounds, [&] { return expandVerses(app, manyVerses, shownWidth); });
    report(
        {.name = QStringLiteral("1,000 verse texts of a take expanded, against laying them out"),
         .measured = expanded.count(),
         .baseline = median(rounds, [&] { return layOutVerses(manyVerses, shownWidth); }).count(),
         .limit = layoutsOfTheTexts});
    reportPause(
        QStringLiteral("section texts of 2,000,000 characters without a break opened, "
                       "longest pause"),
        median(rounds, [&] { return openSectionTexts(app, QString(hugeSectionText, u'x')); }));
    reportPause(QStringLiteral("section texts of 2,000,000 characters in words opened, longest "
                               "pause"),
                median(rounds, [&] {
                    return openSectionTexts(app,
                                            QStringLiteral("word ").repeated(hugeSectionText / 5));
                }));
    const QString note = shortParagraphs(manyParagraphs);
    reportPause(
        QStringLiteral("a note of 16,000 paragraphs shown, longest pause"), median(rounds, [&] {
            return showContent(app, [&]() -> QWidget* {
                return new OtnRichContent(app.context().ui,
                                          app.context().speech.sharedRuntimeInstance(),
                                          {.html = note, .spokenText = htmlToPlainText(note)});
            });
        }));
    const QString step = shortParagraphs(0, hugeStep);
    reportPause(QStringLiteral("a study step of 1 MB in short paragraphs shown, longest pause"),
                median(rounds, [&] {
                    return showContent(app, [&]() -> QWidget* {
                        return new ExpandedContent(
                            app.context().ui,
                            {.step = {.title = QStringLiteral("Long"), .html = step},
                             .ttsService = &app.context().speech.sharedRuntimeInstance(),
                             .onSentenceTap = [](int) {}});
                    });
                }));
}

} // namespace
} // namespace orvel::bench

int main(int argc, char** argv) {
    return orvel::bench::runBenchmark(argc, argv, {.onALaptop = "large_content", .widgets = true},
                                      orvel::bench::run);
}
