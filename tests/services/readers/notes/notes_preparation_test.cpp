#include "services/readers/notes/notes_preparation.h"

#include "models/content_text/notes_text_cache.h"
#include "support/waiting.h"
#include "utils/literals.h"

#include <gtest/gtest.h>

namespace orvel {
namespace {

/// `count` notes on Mark 1:1, each of `markup` units, as either kind.
template <typename Note>
QList<Note> notesOfMarkOne(qsizetype count, qsizetype markup) {
    return QList<Note>(count, Note{.title = u"Mark 1:1"_s,
                                   .indexReference = u"41001001"_s,
                                   .language = u"eng"_s,
                                   .content = QString(markup, u'x')});
}

/// Few and small notes are grouped at once; many or large ones give no group until a worker has
/// grouped them, and then the group that the same notes give at once.
template <typename Note>
void expectGroupedInPlaceOrApart(qsizetype count, qsizetype markup, bool inPlace) {
    NotesTextCache texts;
    NotesPreparation preparation(texts);
    int prepared = 0;
    QObject::connect(&preparation, &NotesPreparation::prepared, [&prepared] { ++prepared; });
    const QList<Note> notes = notesOfMarkOne<Note>(count, markup);
    EXPECT_EQ(preparation.groups(notes).size(), inPlace ? 1 : 0);
    if (!inPlace) {
        // Asked again while the worker groups them, as every listing of the tab does.
        EXPECT_TRUE(preparation.groups(notes).isEmpty());
        ASSERT_TRUE(test::waitUntil([&] { return prepared > 0; }));
    }
    const QList<NoteGroup<Note>> groups = preparation.groups(notes);
    ASSERT_EQ(groups.size(), 1);
    EXPECT_EQ(groups[0].notes.size(), count);
    EXPECT_EQ(prepared, inPlace ? 0 : 1) << "the notes were grouped once";
}

TEST(NotesPreparation, ManyNotesOrMuchMarkupOfEitherKindAreGroupedApartFromTheWindow) {
    struct Case {
        qsizetype count;
        qsizetype markup;
        bool inPlace;
    };
    const Case cases[] = {
        {.count = 3, .markup = 10, .inPlace = true},
        {.count = mostNotesGroupedInPlace + 1, .markup = 1, .inPlace = false},
        {.count = 2, .markup = mostNoteMarkupGroupedInPlace / 2, .inPlace = true},
        {.count = 2, .markup = mostNoteMarkupGroupedInPlace / 2 + 1, .inPlace = false},
    };
    for (const auto& [count, markup, inPlace] : cases) {
        SCOPED_TRACE(testing::Message() << count << " of " << markup);
        expectGroupedInPlaceOrApart<OtnNote>(count, markup, inPlace);
        expectGroupedInPlaceOrApart<TranslationNote>(count, markup, inPlace);
    }
}

TEST(NotesPreparation, ALaterGroupingOvertakesAnEarlierOne) {
    NotesTextCache texts;
    NotesPreparation preparation(texts);
    int prepared = 0;
    QObject::connect(&preparation, &NotesPreparation::prepared, [&prepared] { ++prepared; });
    const auto first = notesOfMarkOne<TranslationNote>(mostNotesGroupedInPlace + 1, 1);
    const auto second = notesOfMarkOne<TranslationNote>(mostNotesGroupedInPlace + 2, 1);
    EXPECT_TRUE(preparation.groups(first).isEmpty());
    EXPECT_TRUE(preparation.groups(second).isEmpty());
    ASSERT_TRUE(test::waitUntil([&] { return prepared > 0; }));
    ASSERT_EQ(preparation.groups(second).size(), 1);
    EXPECT_EQ(preparation.groups(second)[0].notes.size(), second.size());
    EXPECT_EQ(prepared, 1) << "the earlier grouping was dropped";
}

} // namespace
} // namespace orvel
