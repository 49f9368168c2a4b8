/*
 * Checks whose name and fingerprint are attached to work that arrives from elsewhere. The helpers
 * build authors from a repeated key byte, so two authors with the same byte share a key, and the
 * tests then bend one field at a time to see which claims survive. The later tests cover whether
 * details of single takes are kept, and whether a take was stamped with the local author although
 * its source id names someone else.
 */
#include "models/authorship/author_binding.h"
#include "models/authorship/restamped_takes.h"
#include "models/identity/fingerprint_words.h"
#include "support/records/builders.h"
#include "utils/base64.h"

#include <gtest/gtest.h>

namespace orvel {
namespace {

using namespace std::chrono_literals;

// The language changes only the words of the fingerprint, not the key, so one key can have a
// French and an English fingerprint.
BundleAuthor authorWithKey(char fill, QStringView language = u"fr") {
    const QByteArray key(32, fill);
    return {u"Amina"_s, encodeBase64(key), deriveFingerprint(key, language), u"exchange"_s};
}

BundleAuthor nameless(BundleAuthor author) {
    author.displayName.clear();
    return author;
}

BundleEnvelopeSender senderOf(const BundleAuthor& author) {
    return {author.publicKey, author.fingerprint, author.publicExchangeKey};
}

TEST(AuthorBinding, WorkCarriesAClaimOnlyWhenItsKeyProvesIt) {
    const BundleAuthor author = authorWithKey('a');
    const QString& claim = author.fingerprint;
    EXPECT_EQ(boundAuthorFingerprintToStamp(claim, true, author.publicKey), claim);
    // The claim does not belong to this key, so the key's own fingerprint is stamped instead, in
    // English words.
    EXPECT_EQ(boundAuthorFingerprintToStamp(claim, true, authorWithKey('b').publicKey),
              authorWithKey('b', u"en").fingerprint);
    // Without the confirming flag even a matching claim is dropped.
    EXPECT_EQ(boundAuthorFingerprintToStamp(claim, false, author.publicKey), u"unattributed");
    EXPECT_EQ(boundAuthorFingerprintToStamp(claim, true, u"not base64"_s), u"unattributed");
    // An empty key is no proof, even when the claim is exactly what an empty key derives to.
    EXPECT_EQ(boundAuthorFingerprintToStamp(deriveFingerprint({}), true, {}), u"unattributed");
}

TEST(AuthorBinding, ANameIsShownOnlyForTheSignerOrAnOpenBundle) {
    const BundleAuthor honest = authorWithKey('a');
    const BundleAuthor byKey = nameless(authorWithKey('a', u"en"));
    const BundleAuthor other = authorWithKey('b');
    BundleAuthor impostor = honest;
    // Key of one author, fingerprint of another: the claim that the key must disprove.
    impostor.fingerprint = other.fingerprint;
    BundleAuthor swappedExchangeKey = honest;
    swappedExchangeKey.publicExchangeKey = u"another"_s;

    // With no sender and the flag off, the author is shown as claimed. Otherwise the name survives
    // only if key, fingerprint and exchange key all agree with the sender, or, with no sender, if
    // the key proves the fingerprint. When the author differs from a confirmed sender, the sender
    // is shown without a name; when the proof itself fails, what remains is the fingerprint
    // derived from the key.
    const std::pair<BundleOrigin, std::optional<BundleAuthor>> cases[] = {
        {{{}, {}, true}, {}},
        {{impostor, {}, false}, impostor},
        {{impostor, {}, true}, byKey},
        {{honest, {}, true}, honest},
        {{honest, senderOf(honest), true}, honest},
        {{honest, senderOf(honest), false}, byKey},
        {{{}, senderOf(impostor), true}, byKey},
        {{other, senderOf(honest), true}, nameless(honest)},
        {{swappedExchangeKey, senderOf(honest), true}, nameless(honest)},
    };
    for (int row = 0; const auto& [origin, shown] : cases) {
        EXPECT_EQ(boundDisplayAuthor(origin), shown) << "row " << row;
        ++row;
    }

    // Accepts everybody, so the false in the second result can come only from the origin's own
    // flag.
    const auto trustAll = [](const BundleAuthor&) { return true; };
    EXPECT_EQ(importSheetAuthor({honest, {}, true}, trustAll), (ImportSheetAuthor{honest, true}));
    EXPECT_EQ(importSheetAuthor({honest, {}, false}, trustAll), (ImportSheetAuthor{honest, false}));
    EXPECT_FALSE(importSheetAuthor({BundleAuthor{u" "_s}, {}, false}, trustAll));
}

TEST(AuthorBinding, AFullStateIsOurOwnOnlyWhenEncryptedAndVerified) {
    const DeviceIdentity me = {
        .publicSigningKey = "sign", .publicExchangeKey = "exchange", .fingerprint = u"Me"_s};
    // The identity holds raw key bytes while a sender carries them in Base64, so the comparison
    // has to bridge the two forms.
    const BundleEnvelopeSender signer = {encodeBase64("sign"), u"Me"_s, encodeBase64("exchange")};
    EXPECT_TRUE(ownFullStateSignerIsLocal(signer, true, true, me));
    EXPECT_FALSE(ownFullStateSignerIsLocal(signer, false, true, me));
    EXPECT_FALSE(ownFullStateSignerIsLocal(signer, true, false, me));
    EXPECT_FALSE(ownFullStateSignerIsLocal(senderOf(authorWithKey('a')), true, true, me));
}

TEST(AuthorBinding, NobodyElseBringsTakesThatClaimToBeOurs) {
    // "Identity" and "Local" both stand for this side, and a take by either is normally not
    // believed.
    const auto keeps = [](bool trusted, QStringView author, bool ownFullState) {
        return keepPerTakeFieldsForTake(
            {trusted, author.toString(), u"Identity"_s, u"Local"_s, ownFullState});
    };
    EXPECT_TRUE(keeps(true, u"Other", false));
    // A full state of our own is the exception for "Local", but it does not make up for missing
    // trust, as the last check shows.
    EXPECT_TRUE(keeps(true, u"Local", true));
    EXPECT_FALSE(keeps(true, u"Local", false));
    EXPECT_FALSE(keeps(true, u"Identity", false));
    EXPECT_FALSE(keeps(false, u"Other", true));
}

TEST(RestampedTakes, TheSourceIdStartsWithThreeWordsOfOneLanguage) {
    const QStringList& french = wordListForLanguage(u"fr");
    // One of the words contains hyphens itself, so the id cannot simply be split at them; the
    // words have to be matched against a list.
    const QString words = u"%1-Arc-en-ciel-%2"_s.arg(french[0], french[1]);
    EXPECT_EQ(sourceRecordingAuthorFingerprint(words + u"-rec_1"_s), words);
    // What follows the three words may itself start with a hyphen.
    EXPECT_EQ(sourceRecordingAuthorFingerprint(words + u"--a-b"_s), words);
    // Refused are an empty id, words with nothing after them, and words drawn from more than one
    // language.
    for (const QString& id : {QString(), words, words + u'-', u"Eagle-Arc-en-ciel-Hawk-rec_1"_s}) {
        EXPECT_FALSE(sourceRecordingAuthorFingerprint(id)) << qPrintable(id);
    }
}

TEST(RestampedTakes, AreGivenBackUnlessWorkedOnHere) {
    const QString me = authorWithKey('a').fingerprint;
    auto take = test::makeTake();
    take.authorFingerprint = me;
    // Neither our own words nor another author's words with the ending rec_2 count as restamped;
    // the same foreign words with rec_1 do.
    for (const QString& id : {me + u"-rec_1"_s, u"Eagle-Falcon-Hawk-rec_2"_s}) {
        take.sourceRecordingId = id;
        EXPECT_FALSE(recordingAuthorWasRestamped(take, me));
    }
    take.sourceRecordingId = u"Eagle-Falcon-Hawk-rec_1"_s;
    EXPECT_TRUE(recordingAuthorWasRestamped(take, me));

    // Our name on the back translation is not enough: the times set here lie at or before the
    // creation of the take. A label time counts as local work even when it is earlier than that.
    take.btUpdatedBy = me;
    take.btUpdatedAt = take.verseMarkersUpdatedAt = take.createdAt - 1s;
    take.txUpdatedAt = take.createdAt;
    EXPECT_FALSE(recordingHasLocalWorkAfterRestamp(take, me));
    take.labelUpdatedAt = take.createdAt - 1s;
    EXPECT_TRUE(recordingHasLocalWorkAfterRestamp(take, me));
}

} // namespace
} // namespace orvel
