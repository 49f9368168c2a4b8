/*
 * Names a signing key by its SHA-256 digest: each of the first three bytes picks one word from a
 * list of 256, and hyphens join them. The lists are loaded from the app's resources on first use
 * and shared by all lookups. A received claim is checked by spelling the digest in every list, so
 * the sender need not say which language it used.
 */
#include "models/identity/fingerprint_words.h"

#include "utils/files.h"
#include "utils/hash.h"
#include "utils/literals.h"
#include "utils/text.h"

#include <algorithm>

namespace orvel {
namespace {

/// Codes and native names, English first.
constexpr std::pair<QStringView, QStringView> languages[] = {
    {u"en", u"English"},  {u"ar", u"العربية"},
    {u"es", u"Español"},  {u"fr", u"Français"},
    {u"ha", u"Hausa"},    {u"bi", u"Bislama"},
    {u"hi", u"हिन्दी"},    {u"id", u"Bahasa Indonesia"},
    {u"lo", u"ລາວ"},      {u"pt", u"Português (Brasil)"},
    {u"zh", u"简体中文"}, {u"zh_Hant", u"繁體中文"},
};

struct WordList {
    QStringView language;
    QStringList words;
};

// The static is filled once and not changed afterwards, so the pointers and references that
// `findWords` and `wordListForLanguage` give out stay valid.
const QList<WordList>& wordLists() {
    static const QList<WordList> lists = [] {
        QList<WordList> loaded;
        for (const auto& [code, nativeName] : languages) {
            const QByteArray text = readFile(u":/assets/fingerprint_words/%1.txt"_s.arg(code));
            loaded.append({code, splitLines(QString::fromUtf8(text))});
        }
        return loaded;
    }();
    return lists;
}

// The code must match exactly, case included: "zh_Hant" is found, "zh_hant" gives null.
const QStringList* findWords(QStringView language) {
    const auto list = std::ranges::find(wordLists(), language, &WordList::language);
    return list == wordLists().end() ? nullptr : &list->words;
}

QString spell(const QByteArray& digest, const QStringList& words) {
    QStringList chosen;
    for (const char byte : digest.first(wordsPerFingerprint)) {
        // `char` may be signed, so without the cast the byte 0xF0 would index -16 instead of 240.
        // A digest that starts 02 00 FF picks words 2, 0 and 255.
        chosen.append(words[static_cast<quint8>(byte)]);
    }
    return chosen.join(u'-');
}

} // namespace

const QStringList& wordListForLanguage(QStringView language) {
    const QStringList* words = findWords(language);
    // The first list is English because `languages` starts with it.
    return words ? *words : wordLists().first().words;
}

QString deriveFingerprint(QByteArrayView publicSigningKey, QStringView language) {
    return spell(sha256(publicSigningKey), wordListForLanguage(language));
}

std::optional<QString> resolveReceivedFingerprint(QByteArrayView publicSigningKey,
                                                  QStringView claim, QStringView language) {
    const QByteArray digest = sha256(publicSigningKey);
    // Unlike `deriveFingerprint`, an unknown language does not fall back to English here but gives
    // none.
    if (claim.isEmpty()) {
        const QStringList* words = findWords(language);
        return words ? std::make_optional(spell(digest, *words)) : std::nullopt;
    }
    // Words may hold hyphens, so a claim cannot be split; it is compared whole.
    const bool belongsToKey = std::ranges::any_of(
        wordLists(), [&](const WordList& list) { return spell(digest, list.words) == claim; });
    return belongsToKey ? std::make_optional(claim.toString()) : std::nullopt;
}

QString fingerprintLanguageForUiLanguage(QStringView uiLanguage) {
    return findWords(uiLanguage) ? uiLanguage.toString() : u"en"_s;
}

QList<FingerprintLanguage> orderedSupportedLanguages() {
    QList<FingerprintLanguage> ordered;
    for (const auto& [code, nativeName] : languages) {
        ordered.append({code.toString(), nativeName.toString()});
    }
    // Sorting starts at the second entry to keep English first. The order is that of UTF-16 units,
    // so Latin names precede Arabic ones.
    std::sort(ordered.begin() + 1, ordered.end(),
              [](const auto& a, const auto& b) { return a.nativeName < b.nativeName; });
    return ordered;
}

} // namespace orvel
