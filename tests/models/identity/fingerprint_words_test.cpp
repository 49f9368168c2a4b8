/*
 * Pins the word lists behind the three-word fingerprints and the rules for making and accepting
 * them. The lists are frozen by digest, then known SHA-256 prefixes are spelled out with
 * deriveFingerprint, and resolveReceivedFingerprint is given claims and languages that it must
 * keep, fill in or refuse. The last test fixes the order in which languages are offered.
 */
#include "models/identity/fingerprint_words.h"
#include "utils/hash.h"
#include "utils/literals.h"

#include <QSet>
#include <gtest/gtest.h>

namespace orvel {
namespace {

// Do not update a digest to make this pass: a changed word renames identities that are in use.
TEST(FingerprintWords, NeverChange) {
    const std::pair<QStringView, QStringView> digests[] = {
        {u"en", u"48057fd1b66b0984cec335194f245bee3e688dc817587b022b4a20a001b4dbe8"},
        {u"ar", u"ca406d476ec52f6017d2d99272abd89e8b37189f01da3ae1038bd2876a3b2c62"},
        {u"es", u"5b9d2b2e0669a795186f507fd8d784452ca5e4a77378ebb253c9792e3f27fc5a"},
        {u"fr", u"fa364c499b98ddc0e6d0b3dfc5def24f2660bdb3520fd7a486bfc7b4ce70dbd8"},
        {u"ha", u"086da1212c6a3dfea207ad737324d4c9176da6d14c05e2678ebbaf20c2e31940"},
        {u"bi", u"cd7075427a504e03e0eb44b304da7bdf3a9aa374fe1d93db94fe3329a92eee16"},
        {u"hi", u"22789c60e2197b0fbcfe910b09292230488d2b45096acb797d4852622f6f8e55"},
        {u"id", u"65eb88160a6869e7e3678dee071d0476edf0eafe84738cc67126afca6569677b"},
        {u"lo", u"dc8f735799c81414ee90940d488559c003197079e7cf2f1c36226c99ab641461"},
        {u"pt", u"8a5871609475460226f27b62f48f30f690636ebb7af99b7396cbe02ab67e6f8f"},
        {u"zh", u"e688e5ac18392bc44724f5cff1c17adb3e02b631adfa4b50b4217e3f2f8d04c3"},
        {u"zh_Hant", u"54aa065719b7912b4a0363b8ff368a275ce87c4464ce0a9e4a6e138cadbd905a"},
    };
    for (const auto& [language, digest] : digests) {
        const QStringList& words = wordListForLanguage(language);
        // One word for each value of a byte: with 256 distinct words, two different bytes need
        // never share one.
        EXPECT_EQ(QSet(words.begin(), words.end()).size(), 256) << language.toString();
        // Bundles that name a longer author are refused.
        for (const QString& word : words) {
            EXPECT_LE(word.size(), longestFingerprintWord) << word.toStdString();
        }
        // Joining the list makes the digest cover its order as well as its spelling, so two
        // swapped words fail here although the checks above still pass.
        EXPECT_EQ(sha256Hex(words.join(u'\n')), digest.toString()) << language.toString();
    }
}

// The SHA-256 of "abc" starts with the bytes 186, 120 and 22.
TEST(FingerprintWords, SpellTheFirstThreeBytesOfTheDigest) {
    EXPECT_EQ(deriveFingerprint("abc"), u"Storm-Gorge-Gazelle"_s);
    EXPECT_EQ(deriveFingerprint("abc", u"fr"), u"Tempête-Gorge-Gazelle"_s);
    // There is no list for ru, so deriving falls back to English. Resolving a received fingerprint
    // is stricter and gives nothing for the same language.
    EXPECT_EQ(deriveFingerprint("abc", u"ru"), u"Storm-Gorge-Gazelle"_s);
}

// The French claim holds although the language given is es, so the claim decides the language. It
// must match exactly and within one language: a small first letter, or one French word among
// English ones, is refused. Without a claim the words are derived, but only for a supported
// language that was given.
TEST(FingerprintWords, KeepAClaimOnlyWhenTheKeyProducesIt) {
    // The SHA-256 of nothing starts with 227, 176 and 196.
    EXPECT_EQ(resolveReceivedFingerprint({}, u"Opale-Tonnerre-Étincelle", u"es"),
              u"Opale-Tonnerre-Étincelle"_s);
    EXPECT_EQ(resolveReceivedFingerprint({}, u"opal-Thunder-Spark", u"en"), std::nullopt);
    EXPECT_EQ(resolveReceivedFingerprint({}, u"Opale-Thunder-Spark"), std::nullopt);
    EXPECT_EQ(resolveReceivedFingerprint({}, {}, u"en"), u"Opal-Thunder-Spark"_s);
    EXPECT_EQ(resolveReceivedFingerprint({}, {}, u"ru"), std::nullopt);
    EXPECT_EQ(resolveReceivedFingerprint({}, {}), std::nullopt);

    // This French word contains the hyphen that also separates the words, so a claim cannot simply
    // be split at hyphens into three. The loop lengthens the key until such a fingerprint turns
    // up.
    QByteArray key;
    while (!deriveFingerprint(key, u"fr").contains(u"Arc-en-ciel")) {
        key += 'x';
    }
    EXPECT_TRUE(resolveReceivedFingerprint(key, deriveFingerprint(key, u"fr")));
}

TEST(FingerprintWords, OfferEnglishFirstAndMatchCodesExactly) {
    QStringList codes;
    for (const auto& language : orderedSupportedLanguages()) {
        codes.append(fingerprintLanguageForUiLanguage(language.code));
    }
    EXPECT_EQ(codes.join(u' '), u"en id bi es fr ha pt ar hi lo zh zh_Hant"_s);
    // A regional code is not cut back to its base language: pt_BR gives English although pt is
    // listed.
    EXPECT_EQ(fingerprintLanguageForUiLanguage(u"pt_BR"), u"en"_s);
}

} // namespace
} // namespace orvel
