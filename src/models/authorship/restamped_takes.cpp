/*
 * Reads the author of a take from its source id and decides whether a take under the local
 * fingerprint is really someone else's. The id is split at hyphens and matched against one
 * language's words at a time, using a lexicon built on the first call and then shared. The check
 * for later local work uses only the take's edit stamps.
 */
#include "models/authorship/restamped_takes.h"

#include "models/identity/fingerprint_words.h"
#include "models/takes/translation_recording.h"

#include <QSet>

#include <algorithm>

namespace orvel {
namespace {

constexpr int wordsPerFingerprint = 3;

/// Words may hold hyphens themselves ("Arc-en-ciel"), so a word is one or more tokens.
struct FingerprintLexicon {
    QList<QSet<QString>> languages;
    // The most tokens one word takes in any language; "Arc-en-ciel" takes 3.
    qsizetype maxTokens = 1;
};

FingerprintLexicon buildLexicon() {
    FingerprintLexicon lexicon;
    for (const FingerprintLanguage& language : orderedSupportedLanguages()) {
        const QStringList& words = wordListForLanguage(language.code);
        lexicon.languages.append(QSet<QString>(words.begin(), words.end()));
        for (const QString& word : words) {
            lexicon.maxTokens = std::max(lexicon.maxTokens, word.count(u'-') + 1);
        }
    }
    return lexicon;
}

const FingerprintLexicon& shippedFingerprintLexicon() {
    static const FingerprintLexicon lexicon = buildLexicon();
    return lexicon;
}

/// Every place in `tokens` where a run of three words from the start can end.
QSet<qsizetype> fingerprintEnds(const QStringList& tokens, const QSet<QString>& words,
                                qsizetype maxTokens) {
    QSet<qsizetype> ends = {0};
    for (int word = 0; word < wordsPerFingerprint; ++word) {
        // Takes the old ends out and leaves the set empty, so each round starts only where the
        // word before it stopped.
        for (const qsizetype start : std::exchange(ends, {})) {
            const qsizetype longest = std::min(maxTokens, tokens.size() - start);
            for (qsizetype length = 1; length <= longest; ++length) {
                if (words.contains(tokens.sliced(start, length).join(u'-'))) {
                    ends.insert(start + length);
                }
            }
        }
    }
    return ends;
}

} // namespace

std::optional<QString>
sourceRecordingAuthorFingerprint(const std::optional<QString>& sourceRecordingId) {
    if (!sourceRecordingId) {
        return std::nullopt;
    }
    const QStringList tokens = sourceRecordingId->split(u'-');
    const FingerprintLexicon& lexicon = shippedFingerprintLexicon();
    QSet<QString> readings;
    for (const QSet<QString>& words : lexicon.languages) {
        for (const qsizetype end : fingerprintEnds(tokens, words, lexicon.maxTokens)) {
            // Something must follow the three words: if a, b and c are words, "a-b-c-7" gives
            // "a-b-c", but "a-b-c" and "a-b-c-" give nothing.
            if (!std::all_of(tokens.begin() + end, tokens.end(), std::mem_fn(&QString::isEmpty))) {
                readings.insert(tokens.first(end).join(u'-'));
            }
        }
    }
    // The same text found in two languages is one reading; two different texts leave the author
    // undecided.
    return readings.size() == 1 ? std::optional(*readings.cbegin()) : std::nullopt;
}

bool recordingAuthorWasRestamped(const TranslationRecording& take,
                                 const QString& localFingerprint) {
    if (localFingerprint.isEmpty() || take.authorFingerprint != localFingerprint) {
        return false;
    }
    const auto sourceAuthor = sourceRecordingAuthorFingerprint(take.sourceRecordingId);
    // The source id must be exactly the author plus this take's own id, so a take that names a
    // source with another id does not match.
    return sourceAuthor && *sourceAuthor != localFingerprint &&
           *take.sourceRecordingId == *sourceAuthor + u'-' + take.id;
}

bool recordingHasLocalWorkAfterRestamp(const TranslationRecording& take,
                                       const QString& localFingerprint) {
    if (localFingerprint.isEmpty()) {
        return false;
    }
    const auto sinceArrival = [&take](const std::optional<Timestamp>& edit) {
        return edit && *edit >= take.createdAt;
    };
    // A status change by the local user or any label edit counts whatever its time; the other
    // edits count only from the take's creation on.
    return take.statusChangedBy == localFingerprint ||
           (take.btUpdatedBy == localFingerprint && sinceArrival(take.btUpdatedAt)) ||
           (take.txUpdatedBy == localFingerprint && sinceArrival(take.txUpdatedAt)) ||
           take.labelUpdatedAt || sinceArrival(take.verseMarkersUpdatedAt);
}

} // namespace orvel
