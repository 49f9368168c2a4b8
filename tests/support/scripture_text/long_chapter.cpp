/*
 * Generates chapters from two lists of eight half-verses, choosing entries by position and verse
 * number, so the same arguments give the same lines. Every verse line carries a key of book,
 * chapter and verse added together, while headings set none. The poem gives two lines per verse
 * under the same key, and prose gives one.
 */
#include "support/scripture_text/long_chapter.h"

#include "scripture/verse_key.h"
#include "utils/literals.h"

namespace orvel::test {

namespace {

const QStringList stanzaNames{
    u"Aleph"_s, u"Beth"_s,   u"Gimel"_s, u"Daleth"_s, u"He"_s,   u"Waw"_s, u"Zayin"_s,  u"Heth"_s,
    u"Teth"_s,  u"Yodh"_s,   u"Kaph"_s,  u"Lamedh"_s, u"Mem"_s,  u"Nun"_s, u"Samekh"_s, u"Ayin"_s,
    u"Pe"_s,    u"Tsadhe"_s, u"Qoph"_s,  u"Resh"_s,   u"Shin"_s, u"Taw"_s};

const QStringList firstLines{
    u"Glad are those who walk the straight road,"_s,
    u"I keep your words close to me like bread for the journey;"_s,
    u"Open my eyes, so that I see what your teaching holds,"_s,
    u"My heart was low in the dust of the evening,"_s,
    u"Teach me the way of your wise sayings,"_s,
    u"Let your kindness come to me in the morning,"_s,
    u"Remember the promise that you gave to your servant,"_s,
    u"You are my share, the field that I was given;"_s,
};

const QStringList secondLines{
    u"who listen and keep what they have heard."_s,
    u"I will not forget them when the day is long."_s,
    u"and my steps will not slip on the stony path."_s,
    u"and you lifted me up when I called to you."_s,
    u"and I will hold to it until the end."_s,
    u"and I will answer those who mock me."_s,
    u"for it gave me hope in the time of trouble."_s,
    u"I will keep your words with all my heart."_s,
};

} // namespace

// Verse numbers run on across the stanzas: 22 headings with 8 verses each end at verse 176 and
// give 22 + 2 × 176 = 374 lines.
QList<UsfmLine> longPoemChapter(int book, int chapter) {
    QList<UsfmLine> lines;
    const int chapterKey = book * verseKeyBookUnit + chapter * verseKeyChapterUnit;
    int verse = 0;
    for (const QString& name : stanzaNames) {
        lines.append({.text = name, .format = {.marker = ParagraphFormat::Marker::qa}});
        for (qsizetype line = 0; line < firstLines.size(); ++line) {
            ++verse;
            // In verses 1 to 5 the index is 1, 3, 5, 7 and then 1 again, while the second line's
            // index is 2, 5, 0, 3 and 6, so verses 1 and 5 open alike but end differently.
            lines.append({.verseKey = chapterKey + verse,
                          .text = firstLines[(line + verse) % firstLines.size()],
                          .format = {.marker = ParagraphFormat::Marker::q, .level = 1}});
            lines.append({.verseKey = chapterKey + verse,
                          .text = secondLines[(line + 2 * verse) % secondLines.size()],
                          .format = {.marker = ParagraphFormat::Marker::q, .level = 2}});
        }
    }
    return lines;
}

QList<UsfmLine> proseChapter(int book, int chapter, int verses, int versesPerParagraph) {
    const int chapterKey = book * verseKeyBookUnit + chapter * verseKeyChapterUnit;
    QList<UsfmLine> lines{
        {.text = u"A story by the water"_s, .format = {.marker = ParagraphFormat::Marker::s}}};
    for (int verse = 1; verse <= verses; ++verse) {
        // With 4 verses to a paragraph, verses 1, 5 and 9 open one. `versesPerParagraph` must not
        // be 0, as it divides here.
        const bool opens = (verse - 1) % versesPerParagraph == 0;
        // Both halves use the same index, so the text repeats after eight verses.
        lines.append({.verseKey = chapterKey + verse,
                      .text = firstLines[verse % firstLines.size()] + u' ' +
                              secondLines[verse % secondLines.size()],
                      .format = {.marker = opens ? ParagraphFormat::Marker::p
                                                 : ParagraphFormat::Marker::v}});
    }
    return lines;
}

} // namespace orvel::test
