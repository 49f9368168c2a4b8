#include "services/reference_playback/passage_position.h"

#include "services/reference_playback/mark_passage.h"

#include <gtest/gtest.h>

namespace orvel::test {
namespace {

using Kind = PassagePositionStep::Kind;

// Mark 1:1–4 plays 10–14 s of its first file as 0–4 s of the passage, then 0–3 s of its second
// as 4–7 s.
TEST(PassagePositionStep, MovesThePlayheadOrHandsOnAtTheEndOfAFile) {
    const PassageTimeline timeline(markPassage(u"/content"_s));
    const VerseWindow firstVerse{0, 0, 2000};
    const struct {
        int segment;
        qint64 fileMs;
        std::optional<VerseWindow> preview;
        PassagePositionStep step;
    } cases[] = {
        {0, 11'000, std::nullopt, {Kind::show, 1000}},
        {1, 1500, std::nullopt, {Kind::show, 5500}},
        // Close before the start of the file, as an engine reports while it seeks.
        {0, 9900, std::nullopt, {Kind::show, 0}},
        // A position of another file, such as the one that played before.
        {0, 2000, std::nullopt, {}},
        {0, 14'000, std::nullopt, {Kind::nextFile, 4000}},
        {1, 3000, std::nullopt, {Kind::end, 7000}},
        {0, 11'900, firstVerse, {Kind::show, 1900}},
        {0, 12'000, firstVerse, {Kind::finishPreview, 2000}},
        // A segment past the last is the last.
        {5, 1000, std::nullopt, {Kind::show, 5000}},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(passagePositionStep(timeline, c.segment, c.fileMs, c.preview), c.step)
            << "segment " << c.segment << " at " << c.fileMs;
    }
}

TEST(PassagePositionStep, AFileOfUnknownLengthEndsOnlyWithTheEngine) {
    ScripturePassage whole;
    whole.audioSegments = {{u"/content/a.mp3"_s, 0.0, 0.0}};
    EXPECT_EQ(passagePositionStep(PassageTimeline(whole), 0, 40, std::nullopt),
              (PassagePositionStep{Kind::show, 40}));
}

TEST(PassagePositionStep, APassageWithoutFilesIgnoresEveryPosition) {
    EXPECT_EQ(passagePositionStep(PassageTimeline(), 0, 1000, std::nullopt), PassagePositionStep{});
}

} // namespace
} // namespace orvel::test
