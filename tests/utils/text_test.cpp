/*
 * Checks how text is trimmed, put on printable lines, cut to a length, decoded and parsed, and how
 * base64 and regular expressions are read. A typical test walks a table of inputs with the results
 * expected of them, and many stream the input into the failure message, since the rows share one
 * assertion. Input that a parser or decoder refuses comes back as std::nullopt, while a malformed
 * pattern throws. The tests share no state, so they need no order.
 */
#include "utils/base64.h"
#include "utils/literals.h"
#include "utils/pattern.h"
#include "utils/text.h"

#include <gtest/gtest.h>

#include <limits>
#include <tuple>

namespace orvel {
namespace {

// Beyond ASCII blanks, the byte order mark U+FEFF, the no-break space, the em space and the
// ideographic space count as white space.
TEST(Text, KnowsUnicodeWhiteSpaceAndLineBreaks) {
    EXPECT_EQ(trim(u"\ufeff\u00a0 a b\u3000\n"), u"a b"_s);
    EXPECT_EQ(collapseWhitespace(u" a\t\u2003b\r\nc "), u"a b c"_s);
    // "\r\n" is one break, not two: the text gives "a", an empty line, "b" and "c". The line feed
    // at the end closes the line of "c" and opens no further one.
    EXPECT_EQ(splitLines(u"a\r\n\nb\rc\n").join(u'|'), u"a||b|c"_s);
}

// A font draws a control character as a box; the marks that join letters or set a direction stay.
TEST(Text, PutsTextOnOnePrintableLine) {
    // Line feed, tab and carriage return turn into a blank so that words stay apart, while U+0007
    // and the escape vanish without a trace. Blanks are neither merged nor trimmed here:
    // "two\nlines\ttabbed\r" keeps its last one.
    const std::pair<QString, QString> cases[] = {
        {u"Take\u0007 one"_s, u"Take one"_s},
        {u"two\nlines\ttabbed\r"_s, u"two lines tabbed "_s},
        {u"\u001b[31mred\u007f\u0085"_s, u"[31mred "_s},
        {u"\u0000"_s, QString()},
        {u"\u0645\u200d\u2067\u0648"_s, u"\u0645\u200d\u2067\u0648"_s},
        // Separators that a text layout breaks the line at, as it does at a line feed.
        {u"one\u2028line\u2029end"_s, u"one line end"_s},
    };
    for (const auto& [text, line] : cases) {
        EXPECT_EQ(printableLine(text), line) << text.toStdString();
        // Unlike printableLine, printableLead trims and merges white space, so its result is
        // derived from the expected line by collapsing that. The limit of 100 is longer than any
        // row, so nothing is cut here.
        EXPECT_EQ(printableLead(u"\n "_s + text + u" \t"_s, 100), collapseWhitespace(line))
            << text.toStdString();
    }
    // The start of a text of megabytes, as much of it as a cut needs.
    EXPECT_EQ(printableLead(u"\u0007word\n "_s.repeated(200'000), 10), u"word word w"_s);
}

TEST(Text, KeepsTheLinesOfATextAndDropsItsOtherControlCharactersAndOverrides) {
    // The three ways to end a line come back as "\n", and just one break at the end is dropped, so
    // "\n\n" still leaves "\n". The separator U+2028 becomes a blank within its line instead of a
    // break.
    const std::pair<QString, QString> cases[] = {
        {u"one\u0007\r\ntwo\rthree\n"_s, u"one\ntwo\nthree"_s},
        {u"\u001b[1mbold\ttab\u2028next"_s, u"[1mbold tab next"_s},
        {u"\n\n"_s, u"\n"_s},
        // An override from elsewhere would turn its line around; a mark typed with a right-to-left
        // line stays, so that the line reads as typed.
        {u"\u202Eesrever\u202C\r\n\u2067\u0645\u2069\u200F"_s, u"esrever\n\u0645\u200F"_s},
    };
    for (const auto& [text, lines] : cases) {
        EXPECT_EQ(printableLines(text), lines) << text.toStdString();
    }
}

// What tells a message from the next is its opening words, not the whole of a long first line.
TEST(Text, OpensATextWithItsFirstShownLineInAFewWords) {
    // The sentence has 43 characters with its last blank. In the second round "of the" ends at 43
    // + 36 = 79, and "verse" would begin after the 80th character, so the cut falls behind "the"
    // and the ellipsis follows.
    const QString words = u"The rendering keeps the sense of the verse "_s.repeated(20);
    // The limit is 80 UTF-16 units before the ellipsis, and what a reader sees as one character is
    // kept or dropped whole. After 78 letters a flag of 4 units would reach 82 and goes; after 74
    // the first flag ends at 78 and stays, while the second would reach 82. Blanks alone after the
    // 80th unit bring no ellipsis, but a "y" behind 3000 of them does.
    const std::pair<QString, QString> cases[] = {
        {u"\n \u200e\n  Who will listen?\r\nAnd where?"_s, u"Who will listen?"_s},
        {words,
         u"The rendering keeps the sense of the verse The rendering keeps the sense of the\u2026"_s},
        {u"x"_s.repeated(200), u"x"_s.repeated(80) + u'\u2026'},
        // A word too long to keep is cut between letters, its last letter's marks with it.
        {u"x"_s.repeated(79) + u"\u0628\u064E\u0651"_s.repeated(3),
         u"x"_s.repeated(79) + u'\u2026'},
        {u"x"_s.repeated(78) + u"\U0001F1EF\U0001F1F4"_s, u"x"_s.repeated(78) + u'\u2026'},
        // Also amid a script with rules of its own for its letters.
        {u"\u0938"_s.repeated(77) + u"\U0001F44D\U0001F3FD\u0938\u0924\u094D\u092F"_s,
         u"\u0938"_s.repeated(77) + u'\u2026'},
        {u"\u0E01"_s.repeated(79) + u"\U0001F1F8\U0001F1F3\u0E01\u0E33"_s,
         u"\u0E01"_s.repeated(79) + u'\u2026'},
        {u"\u0E01"_s.repeated(74) + u"\U0001F1F8\U0001F1F3\U0001F1EB\U0001F1F7\u0E01"_s,
         u"\u0E01"_s.repeated(74) + u"\U0001F1F8\U0001F1F3\u2026"_s},
        {u"\n\t\n"_s, QString()},
        {u"\u0007\u200b\r\n\u00a0Who\u0007 will\t\u2028 "_s, u"Who will"_s},
        // Read only as far as the cut needs, also where that is far into the line.
        {u"\u0007"_s.repeated(3000) + words,
         u"The rendering keeps the sense of the verse The rendering keeps the sense of the\u2026"_s},
        {u"x"_s.repeated(80) + u" "_s.repeated(3000) + u"\nnext"_s, u"x"_s.repeated(80)},
        {u"x"_s.repeated(80) + u"\u00a0"_s.repeated(3000) + u"y"_s,
         u"x"_s.repeated(80) + u'\u2026'},
    };
    // Only the start of the text goes into the message, as some rows run to thousands of
    // characters.
    for (const auto& [text, opening] : cases) {
        EXPECT_EQ(firstShownLine(text), opening) << text.left(20).toStdString();
    }
}

// A dot joins parts only where blanks or the ends of the text surround it, so the one inside
// "Col·lecció" stays. A join with nothing before it leaves no pause: " · Refined" is read as
// "Refined". A text without a join comes back as it was, its outer blanks included.
TEST(Text, GivesReadersTheDotsThatJoinPartsAsPauses) {
    const std::pair<QString, QString> cases[] = {
        {u"Grace \u00B7 2 passages"_s, u"Grace, 2 passages"_s},
        {u"\u2068Recording 1\u2069  \u00B7  Elder \u00B7 1:15"_s,
         u"\u2068Recording 1\u2069, Elder, 1:15"_s},
        {u"\u00B7"_s, u""_s},
        {u" \u00B7 Refined"_s, u"Refined"_s},
        {u"Col\u00B7lecci\u00F3"_s, u"Col\u00B7lecci\u00F3"_s},
        {u" plain "_s, u" plain "_s}};
    for (const auto& [shown, spoken] : cases) {
        EXPECT_EQ(withJoinsAsPauses(shown, u", "), spoken) << shown.toStdString();
    }
    // The caller passes the pause, since an Arabic text needs its own comma.
    EXPECT_EQ(withJoinsAsPauses(u"نعمة · مقطعان"_s, u"، "), u"نعمة، مقطعان"_s);
}

TEST(Text, NeverCutsASurrogatePair) {
    // The emoji takes two UTF-16 units, so a limit of 2 falls inside it and the cut steps back to
    // "a". A limit of 3 ends right behind it.
    EXPECT_EQ(truncateText(u"a😀b", 2), u"a"_s);
    EXPECT_EQ(truncateText(u"a😀b", 3), u"a😀"_s);
    EXPECT_EQ(truncateText(u"a", 0), QString());
}

TEST(Text, CutsToABudgetOfUtf8BytesBetweenWholeCharacters) {
    // The characters take 1, 2, 4 and 2 bytes, so a cut can fall at 0, 1, 3, 7 or 9. A budget of 6
    // therefore goes back to 3, and one of 8 to 7.
    const std::pair<qsizetype, QString> cases[] = {{0, u""_s},     {1, u"a"_s},    {2, u"a"_s},
                                                   {3, u"aé"_s},   {6, u"aé"_s},   {7, u"aé😀"_s},
                                                   {8, u"aé😀"_s}, {9, u"aé😀م"_s}};
    for (const auto& [bytes, cut] : cases) {
        EXPECT_EQ(truncateUtf8(u"aé😀م", bytes), cut) << bytes;
    }
}

TEST(Text, DecodesOnlyWellFormedUtf8) {
    EXPECT_EQ(decodeUtf8("\xEF\xBB\xBFé😀"), u"é😀"_s);
    // In order: an overlong form, a sequence that ends early, an encoded surrogate, a code point
    // above U+10FFFF and a continuation byte on its own. One bad sequence refuses the whole text;
    // no replacement character stands in for it.
    for (const char* bytes :
         {"\xC0\xAF", "a\xE2\x82", "\xED\xA0\x80", "\xF4\x90\x80\x80", "\x80"}) {
        EXPECT_EQ(decodeUtf8(bytes), std::nullopt);
    }
}

// The array with null bytes is given its length of 4, because a null byte would otherwise end it
// after "a".
TEST(Text, DecodesAsATextFileOnlyUtf8WithoutNullBytes) {
    // "ab" in UTF-16 is well-formed UTF-8, but no text file's.
    const std::pair<QByteArray, std::optional<QString>> cases[] = {
        {"\xEF\xBB\xBF\\v 1 é", u"\\v 1 é"_s},
        {QByteArray("a\0b\0", 4), std::nullopt},
        {"\xC0\xAF", std::nullopt},
    };
    for (const auto& [bytes, text] : cases) {
        EXPECT_EQ(decodeUtf8Text(bytes), text) << bytes.toHex().toStdString();
    }
}

// Blanks around the number, a plus sign and leading zeros are accepted, so " +007 " is 7. Group
// separators, fractions, inner blanks and digits of other scripts are not.
TEST(Text, ParsesPlainNumbersOnly) {
    EXPECT_EQ(parseInt(u" +007 "), 7);
    EXPECT_EQ(parseInt64(u"-3000000000"), -3'000'000'000);
    EXPECT_EQ(parseInt(u"40001017"), 40'001'017);
    EXPECT_EQ(parseInt64(u"999999999999999999"), 999'999'999'999'999'999);
    EXPECT_EQ(parseInt64(u"9223372036854775807"), std::numeric_limits<qint64>::max());
    EXPECT_EQ(parseInt64(u"9223372036854775808"), std::nullopt);
    // 3000000000 is refused for its size alone: it is above 2147483647, the most that a 32-bit int
    // holds, while parseInt64 reads its negative above.
    for (const char16_t* text : {u"", u"-", u"1,000", u"1.0", u"٣", u"3000000000", u"1 2"}) {
        EXPECT_EQ(parseInt(text), std::nullopt);
    }
    EXPECT_EQ(parseDouble(u"1.5e1"), 15.0);
    // The decimal point is a dot, whatever a locale writes. 1e999 is too large for a double and is
    // refused rather than read as infinity.
    for (const char16_t* text : {u"nan", u"inf", u"1,5", u"1e999"}) {
        EXPECT_EQ(parseDouble(text), std::nullopt);
    }
}

TEST(Text, PadsNumbersWithZerosAfterTheirSign) {
    // The width counts the sign, so -5 in a width of 3 has room for one zero: "-05". A number
    // longer than its width is written in full. The lowest qint64 has a row because its positive
    // counterpart does not fit into the type.
    const std::tuple<qint64, int, QString> cases[] = {
        {7, 3, u"007"_s},     {0, 2, u"00"_s},
        {1234, 2, u"1234"_s}, {-5, 3, u"-05"_s},
        {-5, 1, u"-5"_s},     {std::numeric_limits<qint64>::min(), 3, u"-9223372036854775808"_s},
    };
    for (const auto& [value, width, text] : cases) {
        EXPECT_EQ(zeroPadded(value, width), text) << value << " " << width;
    }
}

TEST(Base64, TakesBothAlphabetsAndNothingElse) {
    EXPECT_EQ(decodeBase64(u"+/8="), "\xFB\xFF"_ba);
    EXPECT_EQ(decodeBase64(encodeBase64Url("\xFB\xFF")), "\xFB\xFF"_ba);
    EXPECT_EQ(decodeBase64Unpadded(u"-_8"), "\xFB\xFF"_ba);
    // decodeBase64 wants exact padding, so "QQ" and "QQ=" fail. "QR==" fails because R is 010001
    // and its last four bits, which belong to no byte, are not zero.
    for (const char16_t* text : {u"QQ", u"QQ=", u"QR==", u"Q Q==", u"QQ==QQ==", u"QQ==\n", u"é"}) {
        EXPECT_EQ(decodeBase64(text), std::nullopt);
    }
}

TEST(Pattern, HasEcmaScriptMeaning) {
    // Several rows differ from what Perl does by default: "$" does not match ahead of a final line
    // feed, and a dot does not match a carriage return. \d, \w and \b know ASCII only, which puts
    // a word end between "f" and "é", whereas \s takes Unicode blanks.
    const struct {
        QStringView source;
        QString text;
        bool matches;
        PatternOptions options = {};
    } cases[] = {
        {uR"(^a$)", u"a\n"_s, false},
        {uR"(^a$)", u"b\ra\u2028"_s, true, {.multiline = true}},
        {uR"(\d)", u"٣"_s, false},
        {uR"(\w)", u"é"_s, false},
        {uR"(caf\b)", u"café"_s, true},
        {uR"(^\s+$)", u"\u00a0\ufeff\u3000"_s, true},
        {uR"(\S)", u"\u00a0"_s, false},
        {uR"(^[\s\S]+$)", u"a\n😀"_s, true},
        {uR"(^[\s-x]+$)", u"- x"_s, true},
        {uR"([^\S\n])", u"a\n"_s, false},
        {uR"(a.b)", u"a\rb"_s, false},
        {uR"(a.b)", u"a\nb"_s, true, {.dotAll = true}},
        {uR"(^[.$[]+\$\\$)", u".$[$\\"_s, true},
        {u"^\\u00e9\\u{1F600}\\uD83D\\uDE00\\p{L}$", u"é😀😀ب"_s, true},
        {u"É", u"é"_s, true, {.ignoreCase = true}},
        {u"b", QChar(0xD83D) + u"b"_s, true},
    };
    for (const auto& [source, text, matches, options] : cases) {
        EXPECT_EQ(Pattern(source, options).hasMatch(text), matches) << source.toString();
    }
    // The escaped text holds a dot, a dollar sign and an open bracket, which unescaped would
    // change the pattern or make it malformed.
    EXPECT_TRUE(Pattern(Pattern::escape(u"a.é$ [😀")).hasMatch(u"a.é$ [😀"_s));
    EXPECT_THROW(Pattern(u"("), std::invalid_argument);
}

TEST(Pattern, ReplacesLiterallyAndSplits) {
    // A replacement is no template: "\1" goes in as these two characters, not as the captured "a".
    EXPECT_EQ(Pattern(u"(a)").replaceAll(u"banana"_s, u"\\1"), u"b\\1n\\1n\\1"_s);
    // Empty parts are kept at both ends and between neighbouring commas. The lookahead below
    // matches no characters, so the split there loses none.
    EXPECT_EQ(Pattern(u",").split(u",a,,b,"_s).join(u'|'), u"|a||b|"_s);
    EXPECT_EQ(Pattern(u"(?=[A-Z])").split(u"OneTwo"_s).join(u'|'), u"One|Two"_s);
}

} // namespace
} // namespace orvel
