#pragma once

#include <QStringList>

#include <optional>

// A fingerprint is the speakable name of a public signing key, such as "Eagle-Falcon-Hawk". Stored
// identities and other installs depend on every word in assets/fingerprint_words: none may change.

namespace orvel {

inline constexpr qsizetype wordsPerFingerprint = 3;
/// No word of any list is longer, and none may be added that is.
inline constexpr qsizetype longestFingerprintWord = 32;
/// The longest text that can be a fingerprint: its words and the hyphens between them. Whatever
/// another install claims to be one is no longer than this.
inline constexpr qsizetype longestFingerprint =
    wordsPerFingerprint * longestFingerprintWord + wordsPerFingerprint - 1;

struct FingerprintLanguage {
    QString code;
    QString nativeName;

    bool operator==(const FingerprintLanguage&) const = default;
};

/// The 256 words of a language; the English ones when it has no list.
[[nodiscard]] const QStringList& wordListForLanguage(QStringView language);

[[nodiscard]] QString deriveFingerprint(QByteArrayView publicSigningKey,
                                        QStringView language = u"en");

/// The fingerprint to keep for a key from another install: `claim` when the key produces it in some
/// language; without a claim, the key's fingerprint in `language` when that has a list.
[[nodiscard]] std::optional<QString> resolveReceivedFingerprint(QByteArrayView publicSigningKey,
                                                                QStringView claim,
                                                                QStringView language = {});

/// `uiLanguage` when exactly that code has a list, else "en".
[[nodiscard]] QString fingerprintLanguageForUiLanguage(QStringView uiLanguage);

/// As pickers show them: English, then the others by native name.
[[nodiscard]] QList<FingerprintLanguage> orderedSupportedLanguages();

} // namespace orvel
