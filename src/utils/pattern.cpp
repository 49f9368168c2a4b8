/*
 * Runs patterns written in ECMAScript syntax on `QRegularExpression`. The constructor translates
 * the source once; ignoring case becomes an engine option, while `dotAll` and `multiline` are
 * worked into the translated text. Searches run on the subject that `subjectOf` prepares, yet
 * replacing and splitting cut the caller's own text at the offsets found, so that preparation has
 * to keep every character's place.
 */
#include "utils/pattern.h"

#include "utils/literals.h"
#include "utils/text.h"

#include <stdexcept>

namespace orvel {
namespace {

// The contents of character classes, in the engine's syntax. The last two end in a range so that
// a hyphen after them stays a hyphen.
constexpr QStringView lineBreaks = uR"(\n\r\x{2028}\x{2029})";
// The range from \t to \r takes in line feed, vertical tab and form feed as well.
constexpr QStringView spaces = uR"(\t-\r \x{A0}\x{1680}\x{2000}-\x{200A}\x{2028}\x{2029})"
                               uR"(\x{202F}\x{205F}\x{3000}\x{FEFF}-\x{FEFF})";
// The exact complement of `spaces`, spelled out so that it can stand beside other members, as in
// [\S,]. A change to one set needs the matching change in the other.
constexpr QStringView nonSpaces =
    uR"(\x00-\x08\x0E-\x1F!-\x{9F}\x{A1}-\x{167F}\x{1681}-\x{1FFF}\x{200B}-\x{2027})"
    uR"(\x{202A}-\x{202E}\x{2030}-\x{205E}\x{2060}-\x{2FFF}\x{3001}-\x{FEFE}\x{FF00}-\x{10FFFF})";

/// Rewrites the places where ECMAScript and the engine's syntax differ.
class Translator {
public:
    Translator(QStringView source, PatternOptions options) : _rest(source), _options(options) {}

    // Moves the result out, so a translator serves for one call. Each pass must consume at least
    // one character, or the loop would not end.
    [[nodiscard]] QString translate() && {
        while (!_rest.isEmpty()) {
            // Escapes come first, so that an escaped bracket neither opens nor closes a class.
            if (skip(u"\\")) {
                translateEscape();
            } else if (_inClass) {
                translateInClass();
            } else {
                translateOutsideClass();
            }
        }
        return std::move(_result);
    }

private:
    bool skip(QStringView prefix) {
        const bool found = _rest.startsWith(prefix);
        if (found) {
            take(prefix.size());
        }
        return found;
    }

    QStringView take(qsizetype count) {
        // `left` stops at the end of the text, so asking for more than remains gives a shorter
        // piece.
        const QStringView taken = _rest.left(count);
        _rest = _rest.sliced(taken.size());
        return taken;
    }

    void appendSet(QStringView members) {
        // Inside a class the members join those already there; outside they need brackets of their
        // own.
        _result += _inClass ? members.toString() : u"[%1]"_s.arg(members);
    }

    char32_t takeCodePoint() {
        if (skip(u"{")) {
            const char32_t codePoint = take(_rest.indexOf(u'}')).toUInt(nullptr, 16);
            skip(u"}");
            return codePoint;
        }
        const char16_t unit = take(4).toUShort(nullptr, 16);
        if (QChar::isHighSurrogate(unit) && skip(u"\\u")) {
            return QChar::surrogateToUcs4(unit, take(4).toUShort(nullptr, 16));
        }
        return unit;
    }

    void translateEscape() {
        if (skip(u"s")) {
            appendSet(spaces);
        } else if (skip(u"S")) {
            appendSet(nonSpaces);
        } else if (skip(u"v")) {
            // The engine's own \v stands for any vertical white space, while ECMAScript means the
            // one character.
            _result += u"\\x0B";
        } else if (skip(u"u")) {
            _result += QString::asprintf("\\x{%X}", unsigned(takeCodePoint()));
        } else {
            _result += u'\\';
            _result += take(1);
        }
    }

    void translateInClass() {
        // A bracket within a class is an ordinary character in ECMAScript, but the engine could
        // read [: as the start of a POSIX class name.
        if (_rest.startsWith(u'[')) {
            _result += u'\\';
        }
        _inClass = !_rest.startsWith(u']');
        _result += take(1);
    }

    void translateOutsideClass() {
        // Both empty classes must be caught before a bracket opens a class, since the engine takes
        // a ] right after the opening as a member. The first matches any character, the second
        // nothing.
        if (skip(u"[^]")) {
            _result += u"(?s:.)";
        } else if (skip(u"[]")) {
            _result += u"(?!)";
        } else if (skip(u".")) {
            _result += _options.dotAll ? u"(?s:.)"_s : u"[^%1]"_s.arg(lineBreaks);
        } else if (skip(u"$")) {
            // The engine's plain $ would also match before a final line feed, hence \z. The
            // multiline form says that no character other than a line break follows, which holds
            // at the end of the text too.
            _result += _options.multiline ? u"(?![^%1])"_s.arg(lineBreaks) : u"\\z"_s;
        } else if (_options.multiline && skip(u"^")) {
            // The mirror image of $: true at the start and after a line break. Without
            // `multiline`, ^ is copied as it stands.
            _result += u"(?<![^%1])"_s.arg(lineBreaks);
        } else {
            _inClass = _rest.startsWith(u'[');
            _result += take(1);
        }
    }

    QStringView _rest;
    PatternOptions _options;
    QString _result;
    bool _inClass = false;
};

/// The engine finds nothing at all in a text that holds half a surrogate pair.
QString subjectOf(const QString& text) {
    return replaceLoneSurrogates(text);
}

std::optional<Pattern::Match> ifFound(Pattern::Match match) {
    return match.hasMatch() ? std::make_optional(std::move(match)) : std::nullopt;
}

} // namespace

Pattern::Pattern(QStringView source, PatternOptions options)
    : _expression(Translator(source, options).translate(),
                  options.ignoreCase ? QRegularExpression::CaseInsensitiveOption
                                     : QRegularExpression::NoPatternOption) {
    // Checked here, so that a constructed pattern always holds a valid expression.
    if (!_expression.isValid()) {
        throw std::invalid_argument("Malformed pattern " + source.toString().toStdString() + ": " +
                                    _expression.errorString().toStdString());
    }
}

QString Pattern::escape(QStringView text) {
    // Lone surrogates are replaced as in the subject, so that an escaped text still finds itself.
    return QRegularExpression::escape(replaceLoneSurrogates(text.toString()));
}

bool Pattern::hasMatch(const QString& text) const {
    return firstMatch(text).has_value();
}

std::optional<Pattern::Match> Pattern::firstMatch(const QString& text, qsizetype from) const {
    return ifFound(_expression.match(subjectOf(text), from));
}

QList<Pattern::Match> Pattern::allMatches(const QString& text) const {
    QList<Match> matches;
    for (auto found = _expression.globalMatch(subjectOf(text)); found.hasNext();) {
        matches.append(found.next());
    }
    return matches;
}

QString Pattern::replaceFirst(const QString& text, QStringView replacement) const {
    const auto match = firstMatch(text);
    if (!match) {
        return text;
    }
    // The replacement goes in literally; a $1 in it has no special meaning.
    return QString(text).replace(match->capturedStart(), match->capturedLength(),
                                 replacement.toString());
}

QString Pattern::replaceAll(const QString& text, QStringView replacement) const {
    return replaceAll(text, [literal = replacement.toString()](const Match&) { return literal; });
}

QString Pattern::replaceAll(const QString& text,
                            const std::function<QString(const Match&)>& replacement) const {
    QString result;
    // The end of what has been dealt with so far. Replacing \d by # in "a1b2" copies "a", moves to
    // 2, copies "b" and moves to 4, giving "a#b#".
    qsizetype copied = 0;
    for (auto found = _expression.globalMatch(subjectOf(text)); found.hasNext();) {
        const Match match = found.next();
        result += QStringView(text).sliced(copied, match.capturedStart() - copied);
        result += replacement(match);
        copied = match.capturedEnd();
    }
    result += QStringView(text).sliced(copied);
    return result;
}

QStringList Pattern::split(const QString& text, Qt::SplitBehavior behavior) const {
    QStringList pieces;
    qsizetype start = 0;
    for (const Match& match : allMatches(text)) {
        // Skips an empty match where the current piece starts, and any match at the end of the
        // text. An empty pattern thus splits "abc" into a, b and c, without empty pieces around
        // them.
        if (match.capturedEnd() == start || match.capturedStart() == text.size()) {
            continue;
        }
        pieces.append(text.sliced(start, match.capturedStart() - start));
        start = match.capturedEnd();
    }
    // The rest is always a piece, so "a," split at the comma gives "a" and an empty text.
    pieces.append(text.sliced(start));
    if (behavior == Qt::SkipEmptyParts) {
        pieces.removeAll(QString());
    }
    return pieces;
}

} // namespace orvel
