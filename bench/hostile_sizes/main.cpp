// What hostile sizes cost on two processors, each against a tenth of the size: restoring the
// backup states of thousands of projects, grouping tens of thousands of translator's notes,
// placing the blocks of a long note, finding and marking the blocks of a note on the window's
// thread, cutting a long paragraph of many runs into its sentences, relating the shown and the
// spoken text of a note full of verse ranges, moving tens of thousands of markers over as many
// segments of a take, finding a key term's thousands of passages among a whole Bible's takes and
// showing them, a strip of thousands of verse chips, the chips of a reference that names whole
// books thousands of times, and a row of thousands of article chips.
// Restoring, placing, cutting, relating, moving, finding and the chips must grow with the size at
// most.

#include "bench/harness/benchmark.h"
#include "models/content_text/html_text.h"
#include "models/coverage/local_reference.h"
#include "models/notes/otn_records.h"
#include "models/recording/timeline_map.h"
#include "models/spoken_text/sentences.h"
#include "scripture/versification.h"
#include "services/backup/backup_state_service.h"
#include "services/backup/recovery_package_service.h"
#include "services/speech/tts_service.h"
#include "support/manual_clock.h"
#include "support/platform/temp_profile.h"
#include "support/ui/test_window.h"
#include "views/content_views/notes_html_blocks.h"
#include "views/content_views/otn_rich_content.h"
#include "views/key_terms/term_occurrence_group.h"
#include "views/kit/controls/chip.h"
#include "views/kit/layout/fades.h"
#include "views/kit/layout/flex_layout.h"
#include "views/speech/sentence_spans.h"
#include "views/waveform/verse_chip_strip.h"

#include <QCoreApplication>

#include <stdexcept>

namespace orvel::bench {
namespace {

constexpr int rounds = 5;

Milliseconds restoreStates(int projects) {
    const QString mine = QStringLiteral("apple-river-stone");
    RecoveryPackageImportResult result;
    QStringList chosen;
    for (int index = 0; index < projects; ++index) {
        const QString id = QStringLiteral("p%1").arg(index);
        result.contents.index.projects.append(
            {.id = id,
             .creatorFingerprint = mine,
             .ownedByCurrentIdentity = true,
             .cloudBackupState = CloudBackupState{.projectId = QStringLiteral("b%1").arg(index),
                                                  .orgId = QStringLiteral("org"),
                                                  .creatorFingerprint = mine,
                                                  .enabled = true}});
        chosen.append(id);
    }
    return median(rounds, [&] {
        test::TempProfile profile;
        test::ManualClock clock;
        ManagedCloudBackupStateService states(profile.preferences(), clock);
        states.initialize();
        return timeOf([&] { restoreRecoveredCloudBackupStates(result, mine, chosen, states); });
    });
}

Milliseconds groupNotes(int count) {
    QList<OtnNote> notes;
    for (int index = 0; index < count; ++index) {
        const int section = index / 7;
        notes.append({.title = QStringLiteral("Mark 1:%1").arg(index),
                      .indexReference = QString::number(41001001 + index),
                      .language = QStringLiteral("eng"),
                      .content = QStringLiteral("<div data-bnType=\"OpenTranslatorsNotesSection\" "
                                                "data-startVerseId=\"%1\" data-endVerseId=\"%2\">"
                                                "<h2>Heading</h2></div><p>Note %3, said plainly."
                                                "</p>")
                                     .arg(section)
                                     .arg(section + 1)
                                     .arg(index)});
    }
    return median(rounds,
                  [&] { return timeOf([&] { std::ignore = groupOtnNotesBySection(notes); }); });
}

Milliseconds placeBlocks(int blocks) {
    QString html;
    for (int index = 0; index < blocks; ++index) {
        html += QStringLiteral("<p>Paragraph %1 says one thing. Then it says another.</p>\n")
                    .arg(index);
    }
    return median(
        3, [&] { return timeOf([&] { std::ignore = notesBlockDisplayStarts(html, true); }); });
}

/// A long note of short paragraphs, about 36 characters each.
QString paragraphs(int count) {
    QString html;
    for (int index = 0; index < count; ++index) {
        html += QStringLiteral("<p>Note %1 says one thing.</p>\n").arg(index);
    }
    return html;
}

/// What the window's thread does when a note arrives: finding its blocks, and marking them.
Milliseconds findNoteBlocks(int count) {
    const QString html = paragraphs(count);
    return median(3, [&] { return timeOf([&] { std::ignore = notesBlocks(html, {}); }); });
}

Milliseconds markNoteBlocks(int count) {
    const QString html = paragraphs(count);
    const OtnRichContentOptions options{.html = html, .spokenText = htmlToPlainText(html)};
    const QList<NotesBlock> blocks = notesBlocks(options.html, {});
    const QList<std::optional<int>> starts = notesBlockDisplayStarts(options.html, false);
    return median(3, [&] {
        return timeOf([&] { std::ignore = otnRichBlocks(options, blocks, starts, TtsReading()); });
    });
}

Milliseconds cutIntoSentences(int sentences) {
    QList<SentenceRichPart> parts;
    for (int index = 0; index < sentences; ++index) {
        parts.append(
            SentenceTextPart{QStringLiteral("Word %1 ").arg(index), type::bodyMedium.bold()});
        parts.append(SentenceTextPart{QStringLiteral("ends. ")});
    }
    const QList<SentenceRange> ranges = computeSentences(sentenceRichPlainText(parts));
    return median(rounds, [&] {
        return timeOf([&] {
            std::ignore = buildSentenceAwareSpans(type::bodyMedium, parts, ranges,
                                                  {.activeSentenceIndex = 1, .dimInactive = true});
        });
    });
}

/// What a note or step does on every rebuild: relating its shown text to its spoken one, where
/// each "1–2" is spoken "1 to 2" and so looks like a word between two numbers.
Milliseconds relateSpokenText(int ranges) {
    QString html = QStringLiteral("<p>");
    for (int index = 0; index < ranges; ++index) {
        html += QStringLiteral("1–2, ");
    }
    html += QStringLiteral("</p>");
    const QString display = htmlToPlainText(html, {.forSpeech = false});
    const QString spoken = htmlToPlainText(html);
    return median(3, [&] {
        return timeOf([&] {
            if (!htmlToSpokenRewriteMap(QString(), display, html, spoken)) {
                throw std::runtime_error(
                    "The spoken text of the note is not related to its shown text");
            }
        });
    });
}

/// What the recovery of a take and its scan on a worker do: moving its markers onto the timeline
/// of its segments as they were kept, each segment a little shorter.
Milliseconds moveMarkers(int segments, int markers) {
    using std::chrono::microseconds;
    TimelineMap timeline;
    for (int index = 0; index < segments; ++index) {
        timeline.addSegment(microseconds(2'000'000), microseconds(1'900'000));
    }
    struct Marker {
        qint64 positionMs = 0;
    };
    QList<Marker> marks;
    const qint64 lengthMs = qint64(segments) * 2'000;
    for (int index = 0; index < markers; ++index) {
        marks.append({.positionMs = lengthMs * index / markers});
    }
    return median(rounds, [&] { return timeOf([&] { std::ignore = timeline.mapAll(marks); }); });
}

Milliseconds fillChipRow(int chips) {
    return median(rounds, [&] {
        FadingChipRow row;
        row.resize(800, 48);
        row.show();
        QCoreApplication::processEvents();
        const Milliseconds took = timeOf([&] {
            row.setChips(chips, [](int index) -> QWidget* {
                return new Chip({.text = QStringLiteral("word %1").arg(index)});
            });
            QCoreApplication::processEvents();
        });
        return took;
    });
}

/// What the passages of a key term cost when all are listed: each is looked up among the project's
/// takes, here of a passage of ten verses each, spread over the books, while the term's passages
/// lie in a few of those books.
Milliseconds resolveOccurrences(int takes, int references) {
    QList<TranslationRecording> recorded;
    for (int index = 0; index < takes; ++index) {
        const int book = 1 + index % 66;
        const int chapter = 1 + (index / 66) % 50;
        const int first = book * 1'000'000 + chapter * 1'000 + 1;
        recorded.append({.indexReference = QStringLiteral("%1-%2")
                                               .arg(first, 8, 10, QChar(u'0'))
                                               .arg(first + 9, 8, 10, QChar(u'0'))});
    }
    const LocalReferenceResolver resolver({}, recorded);
    QStringList wanted;
    for (int index = 0; index < references; ++index) {
        const int verse =
            1'001'001 + (index % 4) * 1'000'000 + (index / 4) % 50 * 1'000 + index % 9;
        wanted.append(QStringLiteral("%1-%1").arg(verse, 8, 10, QChar(u'0')));
    }
    return median(rounds, [&] {
        return timeOf([&] {
            for (const QString& reference : wanted) {
                std::ignore = resolver.resolve(reference);
            }
        });
    });
}

/// A passage of so many verses and as many markers, its chip strip filled, laid out and drawn in a
/// window of an ordinary width, and then one verse marked more.
Milliseconds fillVerseStrip(int verses) {
    VerseChipStripState state;
    for (int verse = 1; verse <= verses; ++verse) {
        state.layout.verses.append(verse);
        state.markers.append({.verseStart = verse, .positionMs = verse * 1'000});
    }
    return median(rounds, [&] {
        test::TestWindow window;
        auto* strip = new VerseChipStrip(window.ui());
        window.show(boxed(column({strip})));
        return timeOf([&] {
            strip->setState(state);
            QCoreApplication::processEvents();
            strip->repaint();
            VerseChipStripState marked = state;
            marked.selectedVerse = 1;
            strip->setState(marked);
            QCoreApplication::processEvents();
            strip->repaint();
        });
    });
}

/// A peer's reference of so many whole books, one after another and round again, its verse chips
/// laid out for the recorder's strip, filled, laid out and drawn in a window of an ordinary width.
Milliseconds layOutWholeBooks(int ranges) {
    QStringList pieces;
    for (int index = 0; index < ranges; ++index) {
        const int book = 1 + index % 66;
        const int chapters = staticChapterCount(book);
        pieces.append(
            QStringLiteral("%1-%2")
                .arg(book * 1'000'000 + 1'001, 8, 10, QChar(u'0'))
                .arg(book * 1'000'000 + chapters * 1'000 + staticVerseCount(book, chapters), 8, 10,
                     QChar(u'0')));
    }
    const QString reference = pieces.join(u';');
    return median(3, [&] {
        test::TestWindow window;
        auto* strip = new VerseChipStrip(window.ui());
        window.show(boxed(column({strip})));
        return timeOf([&] {
            strip->setState(
                {.layout = VerseChipLayout::forPassage(reference),
                 .bookAbbreviations = VerseChipLayout::bookAbbreviations(reference, u"en")});
            QCoreApplication::processEvents();
            strip->repaint();
        });
    });
}

/// The window's turn in which a key term's passages, each with its verses, are all asked for: a
/// common term occurs in thousands, and the rows past the first batch are made in later turns.
Milliseconds showAllOccurrences(int references) {
    QStringList wanted;
    for (int index = 0; index < references; ++index) {
        const int verse =
            1'001'001 + (index % 60) * 1'000'000 + (index / 60) % 50 * 1'000 + index % 9;
        wanted.append(QStringLiteral("%1-%1").arg(verse, 8, 10, QChar(u'0')));
    }
    const auto verses = [](const QString&) -> std::optional<QString> {
        return QStringLiteral("In the beginning the elders told the story of the village, and the "
                              "children listened until the fire burned low.");
    };
    return median(3, [&] {
        test::TestWindow window;
        window.show(
            new TermOccurrenceGroup(window.ui(), {.references = wanted,
                                                  .resolver = LocalReferenceResolver({}, {}),
                                                  .verseText = verses,
                                                  .fillsHeight = true}));
        window.click(QStringLiteral("%1 passages").arg(references));
        window.settle();
        return longestPause(500, [&] { window.click(QStringLiteral("Show all")); });
    });
}

void run(Report& report) {
    report(growth(QStringLiteral("restore 4,000 backup states"), restoreStates, 4000, 400, 15));
    report(growth(QStringLiteral("group 49,000 notes"), groupNotes, 49'000, 4'900, std::nullopt));
    report(growth(QStringLiteral("place 1,600 blocks, on a worker"), placeBlocks, 1600, 160, 15));
    report(growth(QStringLiteral("find the blocks of a note of 2,500 paragraphs"), findNoteBlocks,
                  2500, 250, std::nullopt));
    report(growth(QStringLiteral("mark the blocks of a note of 2,500 paragraphs"), markNoteBlocks,
                  2500, 250, std::nullopt));
    report(growth(QStringLiteral("a paragraph of 20,000 sentences in 40,000 runs cut"),
                  cutIntoSentences, 20'000, 2'000, 20));
    report(growth(QStringLiteral("the spoken text of a note of 20,000 ranges related"),
                  relateSpokenText, 20'000, 2'000, 15));
    // Five markers for every three segments, and four passages of a term for every five takes.
    report(growth(
        QStringLiteral("50,000 markers moved over 30,000 segments"),
        [](int segments) { return moveMarkers(segments, segments / 3 * 5); }, 30'000, 3'000, 15));
    report(growth(
        QStringLiteral("4,000 passages of a term found among 5,000 takes"),
        [](int takes) { return resolveOccurrences(takes, takes / 5 * 4); }, 5'000, 500, 15));
    report(growth(QStringLiteral("4,000 passages of a term shown"), showAllOccurrences, 4'000, 400,
                  3));
    report(growth(QStringLiteral("a strip of 1,500 verse chips, each marked"), fillVerseStrip,
                  1'500, 150, 2));
    report(growth(QStringLiteral("the verse chips of a reference of 10,000 whole books"),
                  layOutWholeBooks, 10'000, 1'000, 4));
    report(growth(QStringLiteral("a row of 3,001 chips"), fillChipRow, 3001, 300, 2));
}

} // namespace
} // namespace orvel::bench

int main(int argc, char** argv) {
    return orvel::bench::runBenchmark(argc, argv, {.onALaptop = "hostile_sizes", .widgets = true},
                                      orvel::bench::run);
}
