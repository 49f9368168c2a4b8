/*
 * Places the cited verses of a text in a passage and gives them its chip values. `fit` completes a
 * citation through `locate`, refuses what lies outside the passage's chapters, and falls back to
 * plain part numbers when the reference yields no chapters. Each accepted verse is kept in
 * `_previous`, from which the next incomplete citation is resolved, so calls must follow the order
 * of the text and each text needs its own fitter.
 */
#include "scripture/passage_fitter.h"

#include "scripture/versification.h"

namespace orvel {
namespace {

bool fitsKey(int chapterOrVerse) {
    return chapterOrVerse >= 1 && chapterOrVerse < verseKeyChapterUnit;
}

} // namespace

PassageFitter::PassageFitter(QStringView indexReference)
    : _numbering(indexReference), _chapters(chaptersTouchedByIndexReference(indexReference)) {}

std::optional<VerseText> PassageFitter::fit(const CitedVerses& cited, QString text) {
    if (_chapters.empty()) {
        return fitToParts(cited, std::move(text));
    }
    if (!fitsKey(cited.verse) || !fitsKey(cited.chapter.value_or(1))) {
        return std::nullopt;
    }
    const auto start = locate(cited);
    if (!fitsKey(start.chapter) || !_chapters.contains(start.bookChapter())) {
        return std::nullopt;
    }
    // Moved only once the verse is accepted, so a refused citation does not shift the search for
    // the next one.
    _previous = start;

    VerseText verse{.verseStart = _numbering.chipValue(start), .text = std::move(text)};
    const VerseAddress end{start.book, cited.endChapter.value_or(start.chapter),
                           cited.endVerse.value_or(0)};
    // A missing end verse was set to 0, which `fitsKey` refuses. An end that is not after the
    // start, or lies outside the passage, is dropped and the start is kept alone.
    if (fitsKey(end.verse) && end > start && _chapters.contains(end.bookChapter())) {
        verse.verseEnd = _numbering.chipValue(end);
    }
    return verse;
}

// A passage without a reference has only numbered parts. It takes the text's first chapter.
std::optional<VerseText> PassageFitter::fitToParts(const CitedVerses& cited, QString text) {
    const VerseAddress start{cited.book.value_or(_previous.book),
                             cited.chapter.value_or(_previous.chapter), cited.verse};
    // The first verse taken may be in any chapter. After 3:1 and 3:2, a 4:1 is refused.
    const bool inAnotherChapter =
        _previous.verse > 0 && start.bookChapter() != _previous.bookChapter();
    if (cited.verse < 1 || inAnotherChapter) {
        return std::nullopt;
    }
    _previous = start;
    const bool isBridge =
        cited.endVerse > cited.verse && cited.endChapter.value_or(start.chapter) == start.chapter;
    return VerseText{cited.verse, isBridge ? cited.endVerse : std::nullopt, std::move(text)};
}

VerseAddress PassageFitter::locate(const CitedVerses& cited) const {
    if (!cited.chapter) {
        return locateBareVerse(cited);
    }
    if (cited.book) {
        return {*cited.book, *cited.chapter, cited.verse};
    }
    // Book 0 stands for a book left out: 3:16 is passed as 3016 and the numbering supplies the
    // address.
    return _numbering.address(VerseAddress{0, *cited.chapter, cited.verse}.key());
}

// The next verse of the passage with that number, so that "35, 36, 1, 2" walks into a new chapter.
VerseAddress PassageFitter::locateBareVerse(const CitedVerses& cited) const {
    for (auto it = _chapters.lower_bound(_previous.bookChapter()); it != _chapters.end(); ++it) {
        const VerseAddress candidate{it->book, it->chapter, cited.verse};
        // After John 3:36 a bare 1 fails in chapter 3, since 3:1 lies before 3:36, and is found as
        // 4:1 if the passage holds it. An equal address passes, so a repeated number stays on its
        // verse.
        if (cited.book.value_or(it->book) == it->book && candidate >= _previous &&
            cited.verse <= staticVerseCount(it->book, it->chapter) &&
            _numbering.contains(candidate)) {
            return candidate;
        }
    }
    // Nothing follows with that number. `fit` still checks the chapter of this address against the
    // passage.
    auto address = _numbering.address(cited.verse);
    address.book = cited.book.value_or(address.book);
    return address;
}

} // namespace orvel
