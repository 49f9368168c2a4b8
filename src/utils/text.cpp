#include "utils/text.h"

#include <QHash>
#include <QTextBoundaryFinder>

#include <algorithm>
#include <utility>

namespace orvel {
namespace {

QStringView withoutLeadingSpace(QStringView text) {
    return {std::find_if_not(text.begin(), text.end(), isWhitespace), text.end()};
}

QStringView withoutTrailingSpace(QStringView text) {
    return {text.begin(), std::find_if_not(text.rbegin(), text.rend(), isWhitespace).base()};
}

QStringView withoutOuterSpace(QStringView text) {
    return withoutTrailingSpace(withoutLeadingSpace(text));
}

bool consistsOf(QStringView text, QStringView alphabet) {
    return std::ranges::all_of(text, [alphabet](QChar c) { return alphabet.contains(c); });
}

char32_t codePointAt(QStringView text, qsizetype at) {
    const bool paired =
        at + 1 < text.size() && text[at].isHighSurrogate() && text[at + 1].isLowSurrogate();
    return paired ? QChar::surrogateToUcs4(text[at], text[at + 1]) : text[at].unicode();
}

bool isRegionalIndicator(char32_t point) {
    return point >= 0x1F1E6 && point <= 0x1F1FF;
}

bool isPictograph(char32_t point) {
    return (point >= 0x2190 && point <= 0x2BFF) ||
           (point >= 0x1F000 && !isRegionalIndicator(point));
}

/// Whether `at` holds a joiner after a pictograph, which joins it to the pictograph after it, as a
/// family's faces, also where the first is coloured or toned.
bool joinsPictographs(QStringView text, qsizetype at) {
    if (at < 1 || text[at] != QChar(0x200D)) {
        return false;
    }
    const QChar before = text[at - 1];
    return before.isLowSurrogate() || before == QChar(0xFE0F) || isPictograph(before.unicode());
}

/// Whether the character at `at` belongs to the letter before it. Where a run mixes scripts, the
/// finder may take one script's rules for all of the run and part a pair of surrogates, an emoji
/// from its modifier or a mark from its letter; this holds them together as the general rules do.
bool joinsLetterBefore(QStringView text, qsizetype at) {
    if (text[at].isLowSurrogate() && text[at - 1].isHighSurrogate()) {
        return true;
    }
    const char32_t point = codePointAt(text, at);
    const bool extends = QChar::isMark(point) || point == 0x200D ||
                         (point >= 0x1F3FB && point <= 0x1F3FF) ||
                         (point >= 0xE0020 && point <= 0xE007F);
    if (extends || (isPictograph(point) && joinsPictographs(text, at - 1))) {
        return true;
    }
    // A flag is a pair of regional indicators: one at an odd place in their run ends none.
    qsizetype before = 0;
    while (isRegionalIndicator(point) && at - 2 * (before + 1) >= 0 &&
           isRegionalIndicator(codePointAt(text, at - 2 * (before + 1)))) {
        ++before;
    }
    return before % 2 == 1;
}

/// The longest start of `text` of at most `maxUnits` units that ends between two letters.
QStringView lettersWithin(QStringView text, qsizetype maxUnits) {
    if (text.size() <= maxUnits) {
        return text;
    }
    // Whether a letter ends at the cut depends only on what comes before it and on the character
    // there, whole: the finder reads no further, as it would otherwise read a long text through.
    const QStringView near = text.first(std::min(text.size(), maxUnits + 2));
    QTextBoundaryFinder letters(QTextBoundaryFinder::Grapheme, near.constData(), near.size());
    letters.setPosition(std::max<qsizetype>(maxUnits, 0));
    if (!letters.isAtBoundary()) {
        letters.toPreviousBoundary();
    }
    qsizetype cut = std::max<qsizetype>(letters.position(), 0);
    while (cut > 0 && joinsLetterBefore(text, cut)) {
        cut -= cut > 1 && text[cut - 1].isLowSurrogate() && text[cut - 2].isHighSurrogate() ? 2 : 1;
    }
    return text.first(cut);
}

/// Appends `character` as `printableLine` gives it: as it is, as a space, or not at all.
void appendPrintable(QString& line, QChar character) {
    // The line and paragraph separators are no control characters, but a layout breaks at them.
    switch (character.category()) {
    case QChar::Other_Control:
    case QChar::Separator_Line:
    case QChar::Separator_Paragraph:
        if (character.isSpace()) {
            line.append(u' ');
        }
        return;
    default:
        line.append(character);
    }
}

} // namespace

bool isWhitespace(QChar character) {
    return character.isSpace() || character == QChar::ByteOrderMark;
}

bool isBlank(QStringView text) {
    return std::ranges::all_of(text, isWhitespace);
}

bool hasVisibleText(QStringView text) {
    return std::ranges::any_of(text, [](QChar character) {
        const QChar::Category category = character.category();
        return !isWhitespace(character) && category != QChar::Other_Control &&
               category != QChar::Other_Format;
    });
}

QString trim(QStringView text) {
    return withoutOuterSpace(text).toString();
}

QStringView trimmedView(QStringView text) {
    return withoutOuterSpace(text);
}

QString trimStart(QStringView text) {
    return withoutLeadingSpace(text).toString();
}

QString trimEnd(QStringView text) {
    return withoutTrailingSpace(text).toString();
}

QStringList splitWords(QStringView text) {
    QStringList words;
    for (text = withoutLeadingSpace(text); !text.isEmpty(); text = withoutLeadingSpace(text)) {
        const qsizetype length = std::ranges::find_if(text, isWhitespace) - text.begin();
        words.append(text.first(length).toString());
        text = text.sliced(length);
    }
    return words;
}

QString collapseWhitespace(QStringView text) {
    return splitWords(text).join(u' ');
}

QString printableLead(QStringView text, qsizetype enough) {
    QString lead;
    bool spaced = false;
    for (const QChar character : text) {
        if (lead.size() > enough) {
            break;
        }
        if (isWhitespace(character)) {
            spaced = !lead.isEmpty();
        } else if (character.category() != QChar::Other_Control) {
            if (std::exchange(spaced, false)) {
                lead.append(u' ');
            }
            lead.append(character);
        }
    }
    return lead;
}

QString printableLine(QStringView text) {
    QString line;
    line.reserve(text.size());
    for (const QChar character : text) {
        appendPrintable(line, character);
    }
    return line;
}

QString printableLines(QStringView text) {
    QStringList lines = splitLines(text);
    for (QString& line : lines) {
        line = printableName(line);
    }
    return lines.join(u'\n');
}

bool isDirectionalFormatting(QChar unit) {
    switch (unit.direction()) {
    case QChar::DirLRE:
    case QChar::DirLRO:
    case QChar::DirRLE:
    case QChar::DirRLO:
    case QChar::DirPDF:
    case QChar::DirLRI:
    case QChar::DirRLI:
    case QChar::DirFSI:
    case QChar::DirPDI:
        return true;
    default:
        return false;
    }
}

bool isDirectionMark(QChar unit) {
    return unit == u'\u200E' || unit == u'\u200F' || unit == u'\u061C' ||
           isDirectionalFormatting(unit);
}

QString withoutDirectionalFormatting(QString text) {
    text.removeIf(isDirectionalFormatting);
    return text;
}

QString withJoinsAsPauses(QString text, QStringView pause) {
    constexpr QChar joiningDot(0x00B7);
    if (!text.contains(joiningDot)) {
        return text;
    }
    QStringList parts;
    qsizetype start = 0;
    for (qsizetype at = text.indexOf(joiningDot); at >= 0; at = text.indexOf(joiningDot, at + 1)) {
        const bool spacedBefore = at == 0 || text.at(at - 1).isSpace();
        const bool spacedAfter = at + 1 == text.size() || text.at(at + 1).isSpace();
        if (spacedBefore && spacedAfter) {
            parts.append(text.sliced(start, at - start).trimmed());
            start = at + 1;
        }
    }
    if (start == 0) {
        return text;
    }
    parts.append(text.sliced(start).trimmed());
    parts.removeAll(QString());
    return parts.join(pause);
}

QString printableName(QStringView text) {
    return withoutDirectionalFormatting(printableLine(text));
}

QStringList splitLines(QStringView text) {
    const auto isBreak = [](QChar c) { return c == u'\n' || c == u'\r'; };
    QStringList lines;
    while (!text.isEmpty()) {
        const qsizetype length = std::ranges::find_if(text, isBreak) - text.begin();
        lines.append(text.first(length).toString());
        text = text.sliced(length);
        text = text.mid(text.startsWith(u"\r\n") ? 2 : 1);
    }
    return lines;
}

QString firstShownLine(QStringView text) {
    // Enough to tell one text from the next: a whole paragraph would be heard again with each
    // control that it describes.
    constexpr qsizetype mostShown = 80;
    // A message may run to megabytes on one line, and the cut reads only the units that it keeps
    // and the two after them: the line is read once, and no further than that.
    constexpr qsizetype cutReads = mostShown + 2;
    // The line being read, printable, from its first character that is no white space on; its
    // first `kept` units run to the last such character so far, where a trim would end it.
    QString line;
    qsizetype kept = 0;
    bool begun = false;
    bool shows = false;
    for (const QChar character : text) {
        if (character == u'\n' || character == u'\r') {
            if (shows) {
                break;
            }
            line.clear();
            kept = 0;
            begun = false;
            continue;
        }
        const bool space = isWhitespace(character);
        begun = begun || !space;
        if (begun && line.size() < cutReads) {
            appendPrintable(line, character);
        }
        if (!space) {
            kept = line.size();
            shows = shows || hasVisibleText({&character, 1});
            if (shows && kept >= cutReads) {
                break;
            }
        }
    }
    if (!shows) {
        return {};
    }
    line.truncate(kept);
    return shortenedLine(line, mostShown);
}

QString shortenedLine(QStringView line, qsizetype mostShown) {
    if (line.size() <= mostShown) {
        return line.toString();
    }
    QString shown = lettersWithin(line, mostShown).toString();
    if (const qsizetype space = shown.lastIndexOf(u' '); space > mostShown / 2) {
        shown.truncate(space);
    }
    return trimEnd(shown) + u'\u2026';
}

QString truncateText(QStringView text, qsizetype maxUnits) {
    if (text.size() <= maxUnits) {
        return text.toString();
    }
    if (maxUnits <= 0) {
        return {};
    }
    const bool splitsPair = text[maxUnits - 1].isHighSurrogate() && text[maxUnits].isLowSurrogate();
    return text.first(splitsPair ? maxUnits - 1 : maxUnits).toString();
}

QString cutWithEllipsis(QStringView text, qsizetype maxUnits) {
    return text.size() <= maxUnits ? text.toString()
                                   : lettersWithin(text, maxUnits).toString() + u'\u2026';
}

QString truncateUtf8(QStringView text, qsizetype maxBytes) {
    qsizetype bytes = 0;
    qsizetype units = 0;
    while (units < text.size()) {
        const char32_t unit = text[units].unicode();
        const bool pair = QChar::isHighSurrogate(unit) && units + 1 < text.size() &&
                          text[units + 1].isLowSurrogate();
        // A lone surrogate counts as the three bytes that a replacement character may take.
        const qsizetype size = pair ? 4 : unit < 0x80 ? 1 : unit < 0x800 ? 2 : 3;
        if (bytes + size > maxBytes) {
            break;
        }
        bytes += size;
        units += pair ? 2 : 1;
    }
    return text.first(units).toString();
}

QString replaceLoneSurrogates(QString text) {
    if (text.isValidUtf16()) {
        return text;
    }
    for (qsizetype i = 0; i < text.size(); ++i) {
        if (text[i].isHighSurrogate() && i + 1 < text.size() && text[i + 1].isLowSurrogate()) {
            ++i;
        } else if (text[i].isSurrogate()) {
            text[i] = QChar::ReplacementCharacter;
        }
    }
    return text;
}

std::optional<QString> decodeUtf8(QByteArrayView bytes) {
    if (!bytes.isValidUtf8()) {
        return std::nullopt;
    }
    return QString::fromUtf8(bytes);
}

std::optional<QString> decodeUtf8Text(QByteArrayView bytes) {
    if (bytes.contains('\0')) {
        return std::nullopt;
    }
    return decodeUtf8(bytes);
}

std::optional<qint64> parseInt64(QStringView text) {
    text = withoutOuterSpace(text);
    // Thousands of verse keys and ranges are read at every start, nearly all of them bare digits,
    // and so few that they cannot overflow: those need no locale's rules.
    constexpr qsizetype digitsThatCannotOverflow = 18;
    if (!text.isEmpty() && text.size() <= digitsThatCannotOverflow) {
        qint64 value = 0;
        bool digits = true;
        for (qsizetype at = 0; digits && at < text.size(); ++at) {
            const char16_t unit = text[at].unicode();
            digits = unit >= u'0' && unit <= u'9';
            value = value * 10 + (unit - u'0');
        }
        if (digits) {
            return value;
        }
    }
    bool ok = false;
    const qint64 value = text.toLongLong(&ok);
    return ok && consistsOf(text, u"0123456789+-") ? std::make_optional(value) : std::nullopt;
}

std::optional<int> parseInt(QStringView text) {
    const auto value = parseInt64(text);
    return value && std::in_range<int>(*value) ? std::make_optional(int(*value)) : std::nullopt;
}

QString withAsciiDigits(QStringView text) {
    QString folded = text.toString();
    for (QChar& unit : folded) {
        if (unit.category() == QChar::Number_DecimalDigit) {
            unit = QChar(u'0' + unit.digitValue());
        }
    }
    return folded;
}

QString foldedForSearch(QStringView text) {
    QString folded = withAsciiDigits(text.toString().toLower());
    folded.removeIf(isDirectionMark);
    return folded;
}

std::optional<double> parseDouble(QStringView text) {
    text = withoutOuterSpace(text);
    bool ok = false;
    const double value = text.toDouble(&ok);
    return ok && consistsOf(text, u"0123456789+-.eE") ? std::make_optional(value) : std::nullopt;
}

QString zeroPadded(qint64 value, int width) {
    // Not through a format: the packaged passage lists make thousands of these as a start reads.
    QString text = QString::number(value);
    if (const qsizetype missing = width - text.size(); missing > 0) {
        text.insert(value < 0 ? 1 : 0, QString(missing, u'0'));
    }
    return text;
}

QString joinPresent(const QStringList& parts) {
    QStringList present;
    for (const QString& part : parts) {
        if (!part.isEmpty()) {
            present.append(part);
        }
    }
    return present.join(u" · ");
}

QList<PlaceAmongAlike> placesAmongAlike(const QStringList& texts) {
    QHash<QString, int> counts;
    for (const QString& text : texts) {
        ++counts[text];
    }
    QHash<QString, int> placed;
    QList<PlaceAmongAlike> places;
    places.reserve(texts.size());
    for (const QString& text : texts) {
        places.append({.number = ++placed[text], .count = counts.value(text)});
    }
    return places;
}

} // namespace orvel
