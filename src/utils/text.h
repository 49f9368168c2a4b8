#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>

#include <optional>

namespace orvel {

/// Unicode white space, and the byte order mark.
[[nodiscard]] bool isWhitespace(QChar character);
/// Empty, or only white space.
[[nodiscard]] bool isBlank(QStringView text);
/// Whether any of it would show: white space, control and format characters alone (direction
/// marks, zero-width spaces and joiners), as a name pasted from elsewhere may hold, show nothing.
[[nodiscard]] bool hasVisibleText(QStringView text);

[[nodiscard]] QString trim(QStringView text);
/// The same without a copy, for comparing thousands of texts.
[[nodiscard]] QStringView trimmedView(QStringView text);
[[nodiscard]] QString trimStart(QStringView text);
[[nodiscard]] QString trimEnd(QStringView text);

/// The runs of characters between white space.
[[nodiscard]] QStringList splitWords(QStringView text);
/// Trims, and turns each run of white space into one space.
[[nodiscard]] QString collapseWhitespace(QStringView text);
/// The text on one line with no control character, which a font draws as a box: a line break, a
/// line or paragraph separator or a tab becomes a space, and any other control character goes.
[[nodiscard]] QString printableLine(QStringView text);
/// A text of several lines, such as a comment from elsewhere, as it is shown: each line as
/// `printableName` gives it, joined by line feeds, so that no control character draws as a box and
/// no override turns a line around ("\u202Ereversed" as "desrever").
[[nodiscard]] QString printableLines(QStringView text);
/// The start of `printableLine`'s line with each run of white space one space, as
/// `collapseWhitespace` gives it, read only until it holds more than `enough` units: enough of a
/// text that may run to megabytes to cut it shorter.
[[nodiscard]] QString printableLead(QStringView text, qsizetype enough);
/// Whether `unit` embeds, overrides or isolates a direction, or ends such a span: in a name from
/// elsewhere, one could turn the text around it.
[[nodiscard]] bool isDirectionalFormatting(QChar unit);
/// `isDirectionalFormatting`, or one of the marks that set the direction of the text beside them
/// (left-to-right, right-to-left and Arabic letter marks).
[[nodiscard]] bool isDirectionMark(QChar unit);
/// The text without the embeddings, overrides and isolates that only steer how a screen lays it
/// out: what a file or a screen reader is given of a text that shows them.
[[nodiscard]] QString withoutDirectionalFormatting(QString text);
/// A text that shows as a screen reader is given it: the spaced dots that join its parts ("Grace ·
/// 2 passages") become the pause that the language puts between the items of a list, so that no
/// reader spells them out. A dot within a word stays.
[[nodiscard]] QString withJoinsAsPauses(QString text, QStringView pause);
/// A name from elsewhere as shown beside other text: `printableLine` without the embeddings,
/// overrides and isolates by which it could draw as another name ("gnp.exe" as "exe.png") or turn
/// the text that follows it around. Its marks of direction stay, so that a name typed right to left
/// reads as typed.
[[nodiscard]] QString printableName(QStringView text);
/// Splits at LF, CR LF and CR. A final line break starts no further line.
[[nodiscard]] QStringList splitLines(QStringView text);
/// The first line that shows anything, trimmed and as `printableLine` gives it: what tells a long
/// text from others like it in a few words. A long line is cut as `shortenedLine` cuts it.
[[nodiscard]] QString firstShownLine(QStringView text);
/// The line as it stands while it has at most `mostShown` units; else cut after a word, unless the
/// words are too long to keep half of it, and then between letters, and ended in "…".
[[nodiscard]] QString shortenedLine(QStringView line, qsizetype mostShown);

/// At most `maxUnits` UTF-16 units, one fewer where the cut would split a surrogate pair.
[[nodiscard]] QString truncateText(QStringView text, qsizetype maxUnits);
/// The text, or its start of at most `maxUnits` UTF-16 units and an ellipsis, cut between two
/// letters: a letter keeps its marks, as a vowel sign or a stress, and a character both its halves.
[[nodiscard]] QString cutWithEllipsis(QStringView text, qsizetype maxUnits);
/// The longest start of the text, cut between whole characters, whose UTF-8 form has at most
/// `maxBytes` bytes.
[[nodiscard]] QString truncateUtf8(QStringView text, qsizetype maxBytes);
/// Puts U+FFFD in the place of each half of a surrogate pair that stands alone.
[[nodiscard]] QString replaceLoneSurrogates(QString text);

/// Nothing when the bytes are not well-formed UTF-8. A leading byte order mark is dropped.
[[nodiscard]] std::optional<QString> decodeUtf8(QByteArrayView bytes);
/// The bytes of a text file, as `decodeUtf8` gives them; nothing too when they hold a null byte.
/// That is valid UTF-8, but no text file holds one: it is some other kind of file, or text in
/// UTF-16, whose letters outside ASCII would come in as other letters.
[[nodiscard]] std::optional<QString> decodeUtf8Text(QByteArrayView bytes);

/// ASCII digits with an optional sign and white space around them; nothing when out of range.
[[nodiscard]] std::optional<qint64> parseInt64(QStringView text);
[[nodiscard]] std::optional<int> parseInt(QStringView text);
/// The decimal digits of every script as ASCII digits, so that a number typed on a keyboard that
/// writes Arabic-Indic, Devanagari or Lao digits reads as the same number.
[[nodiscard]] QString withAsciiDigits(QStringView text);
/// Lower case, with `withAsciiDigits` and without marks of direction: the form in which a search
/// holds a query against a text, so that a chapter or verse typed in the digits of the user's
/// script finds the same passages, also where a label sets its reference apart.
[[nodiscard]] QString foldedForSearch(QStringView text);
/// A finite decimal number with a point, whatever the locale.
[[nodiscard]] std::optional<double> parseDouble(QStringView text);

/// `value` in ASCII digits, with zeros after its sign up to `width` characters in all.
[[nodiscard]] QString zeroPadded(qint64 value, int width);

/// The parts that are not empty, in their order, with a middle dot between them.
[[nodiscard]] QString joinPresent(const QStringList& parts);

/// Where a text stands among those equal to it in a list, counting from one, and how many they are.
struct PlaceAmongAlike {
    int number = 1;
    int count = 1;

    bool operator==(const PlaceAmongAlike&) const = default;
};
/// The place of each of `texts` among those equal to it.
[[nodiscard]] QList<PlaceAmongAlike> placesAmongAlike(const QStringList& texts);

} // namespace orvel
