#include "scripture/usfm_markers.h"

#include "utils/text.h"

#include <QHash>
#include <QStringTokenizer>

#include <algorithm>
#include <optional>

namespace orvel {
namespace {

const QHash<QStringView, UsfmMarkerKind>& markerKinds() {
    static const auto table = [] {
        using enum UsfmMarkerKind;
        const std::pair<UsfmMarkerKind, QStringView> groups[] = {
            {book, u"id"},
            {chapter, u"c"},
            {verse, u"v"},
            {publishedVerse, u"vp"},
            {paragraph,
             u"p m po pr cls pmo pm pmc pmr pi mi nb pc ph b pb q qr qc qm qd lh li lf lim "
             u"tr th thr thc tc tcr tcc"},
            {heading,
             u"usfm ide sts rem restore periph h toc toca mt mte ms mr s sr r d sp sd cl cp cd "
             u"qa lit imt imte is ip ipi im imi ipq imq ipr iq ib ili iot io iex ie"},
            {aside, u"f fe ef x ex fig va ca rq cat fm esb"},
        };
        QHash<QStringView, UsfmMarkerKind> kinds;
        for (const auto& [kind, names] : groups) {
            for (const auto name : qTokenize(names, u' ')) {
                kinds.insert(name, kind);
            }
        }
        return kinds;
    }();
    return table;
}

bool isNameLetter(QChar c) {
    return c >= u'a' && c <= u'z';
}

bool isDigit(QChar c) {
    return c >= u'0' && c <= u'9';
}

/// Removes and returns the characters at the front of `text` that pass the test.
template <typename Test>
QStringView takeWhile(QStringView& text, Test test) {
    const auto taken = text.first(std::ranges::find_if_not(text, test) - text.begin());
    text = text.sliced(taken.size());
    return taken;
}

bool take(QStringView& text, QStringView start) {
    const bool found = text.startsWith(start);
    if (found) {
        text = text.sliced(start.size());
    }
    return found;
}

/// `piece` is what stands between one backslash and the next.
UsfmToken readToken(QStringView piece) {
    take(piece, u"+");
    UsfmToken token{.name = takeWhile(piece, isNameLetter)};
    // In "\v1" the digits are the number; elsewhere they are a level, as in "\q1" or "\tc1-2".
    if (token.name != u"v" && token.name != u"c") {
        takeWhile(piece, isDigit);
        if (take(piece, u"-")) {
            takeWhile(piece, [](QChar c) { return isNameLetter(c) || isDigit(c); });
        }
    }
    token.closes = take(piece, u"*");
    if (token.name == u"esbe") {
        return {u"esb", true, piece};
    }
    // The blank after an opening marker belongs to the marker.
    if (!token.closes && !take(piece, u"\r\n") && !piece.isEmpty() && isWhitespace(piece.front())) {
        piece = piece.sliced(1);
    }
    token.text = piece;
    return token;
}

} // namespace

UsfmMarkerKind UsfmToken::kind() const {
    return markerKinds().value(name, UsfmMarkerKind::style);
}

void forEachUsfmToken(QStringView usfm, const std::function<bool(const UsfmToken&)>& read) {
    const auto firstMarker = usfm.indexOf(u'\\');
    if (firstMarker < 0) {
        return;
    }
    // A marker is handed on once the next is known, as a closing one cuts its attributes.
    std::optional<UsfmToken> pending;
    for (const auto piece : qTokenize(usfm.sliced(firstMarker + 1), u'\\')) {
        const auto token = readToken(piece);
        if (pending) {
            // Attributes run from a bar to the closing marker: \w grace|strong="G5485"\w*
            if (token.closes) {
                pending->text = pending->text.left(pending->text.indexOf(u'|'));
            }
            if (!read(*pending)) {
                return;
            }
        }
        pending = token;
    }
    if (pending) {
        read(*pending);
    }
}

QList<UsfmToken> tokenizeUsfm(QStringView usfm) {
    QList<UsfmToken> tokens;
    forEachUsfmToken(usfm, [&tokens](const UsfmToken& token) {
        tokens.append(token);
        return true;
    });
    return tokens;
}

} // namespace orvel
