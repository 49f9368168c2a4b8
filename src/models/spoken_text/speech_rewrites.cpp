/*
 * Makes the spoken form of a text and records each change as a span of source and result offsets,
 * which lets positions be mapped back later. Two rewrites hand a pattern and a replacement to
 * mapRegexRewrites, while applyOrderedSubstitutions builds its text and spans by hand in one
 * forward pass.
 */
#include "models/spoken_text/speech_rewrites.h"

#include "l10n/app_localizations.h"
#include "scripture/speech_rewrite.h"
#include "utils/literals.h"

namespace orvel {

QString rangeConnectorFor(const std::optional<QString>& bookNameLanguage) {
    return l10nForUiLanguage(bookNameLanguage.value_or(u"en"_s)).spokenRangeConnector();
}

SpeechRewriteResult expandNumericDashRanges(const QString& text, const QString& connector) {
    // The whitespace class leaves out the newline, so numbers on separate lines are not joined
    // into a range.
    static const Pattern numericDashRangePattern(uR"((\d)[^\S\n]*[\u2013\u2014][^\S\n]*(\d))");
    return mapRegexRewrites(text, numericDashRangePattern, [&](const Pattern::Match& match) {
        return u"%1 %2 %3"_s.arg(match.captured(1), connector, match.captured(2));
    });
}

SpeechRewriteResult speechSafeReferencesMapped(const QString& text) {
    // ASCII, both Arabic-Indic forms, Devanagari, Thai and Lao.
    static const QString digit =
        uR"([0-9\u0660-\u0669\u06F0-\u06F9\u0966-\u096F\u0E50-\u0E59\u0ED0-\u0ED9])"_s;
    // The second digit is looked at but not consumed, so it can open the next match: "1:2:3"
    // becomes "1 2 3".
    static const Pattern referenceColon(u"(%1):(?=%1)"_s.arg(digit));
    return mapRegexRewrites(text, referenceColon, [](const Pattern::Match& match) -> QString {
        return match.captured(1) + u' ';
    });
}

SpeechRewriteResult textForEngineMapped(const QString& text, bool normalizeReferences) {
    return normalizeReferences ? speechSafeReferencesMapped(text)
                               : SpeechRewriteResult::identity(text);
}

std::optional<SpeechRewriteResult>
applyOrderedSubstitutions(const QString& text, const QList<SpeechSubstitution>& substitutions) {
    SpeechRewriteResult result;
    qsizetype cursor = 0;
    for (const auto& [from, to] : substitutions) {
        if (from.isEmpty()) {
            // An empty from would match right at the cursor and insert its to there.
            continue;
        }
        // Searching from the cursor keeps the spans ascending and apart, and makes a repeated from
        // find its next occurrence.
        const qsizetype found = text.indexOf(from, cursor);
        if (found < 0) {
            return std::nullopt;
        }
        result.text += QStringView(text).sliced(cursor, found - cursor);
        cursor = found + from.size();
        // An unchanged piece still moves the cursor but needs no span.
        if (from != to) {
            // Must run before to is appended, as the result's size is the span's start there: "b"
            // to "xyz" in "a b" gives 2..3 and 2..5.
            result.spans.append({static_cast<int>(found), static_cast<int>(cursor),
                                 static_cast<int>(result.text.size()),
                                 static_cast<int>(result.text.size() + to.size())});
        }
        result.text += to;
    }
    result.text += QStringView(text).sliced(cursor);
    return result;
}

} // namespace orvel
