/*
 * Checks the recovery payload, which packs two seeds, a display name and a language into bytes,
 * and the text code that carries it. The byte form is held to an exact layout and throws
 * RecoveryFormatException on what does not fit, whereas tryDecodeRecoveryCode answers bad text
 * with nullopt. The tests share one sample and alter copies of it.
 */
#include "models/identity/recovery_payload.h"
#include "utils/literals.h"
#include <gmock/gmock.h>

namespace orvel {
namespace {

using testing::StrEq;
using testing::ThrowsMessage;

// The sample packs into 74 bytes, which leaves one = of padding, and its high bytes bring _ into
// the URL alphabet. The test of copied codes needs both.
const RecoveryPayload sample{.signingSeed = QByteArray(32, '\xFB'),
                             .exchangeSeed = QByteArray(32, '\xFF'),
                             .displayName = u"é😀"_s,
                             .fingerprintLanguage = u"pt"_s};

TEST(RecoveryPayload, HasItsFixedLayout) {
    // After the version and two seeds of 32 bytes come the language at offset 65, the length of
    // the name in two bytes, high byte first, and the name in UTF-8: 2 bytes for é and 4 for the
    // emoji make 0006. The language byte is not the place in orderedSupportedLanguages, where pt
    // has index 6.
    QByteArray bytes = '\1' + sample.signingSeed + sample.exchangeSeed +
                       QByteArray::fromHex("05 0006 c3a9 f09f9880");
    EXPECT_EQ(sample.toBytes(), bytes);
    EXPECT_EQ(RecoveryPayload::fromBytes(bytes), sample);

    // Decoding keeps a version other than 1 as it was read, and an unknown language byte becomes
    // English; neither is an error.
    bytes[0] = 7;
    bytes[65] = '\xC8';
    EXPECT_EQ(RecoveryPayload::fromBytes(bytes).version, 7);
    EXPECT_EQ(RecoveryPayload::fromBytes(bytes).fingerprintLanguage, u"en"_s);

    auto longest = sample;
    // The two length bytes reach 65535, so one more letter can't be written.
    longest.displayName = QString(65535, u'a');
    EXPECT_TRUE(RecoveryPayload::fromBytes(longest.toBytes()) == longest);
    longest.displayName += u'a';
    EXPECT_THROW((void)longest.toBytes(), RecoveryFormatException);
}

TEST(RecoveryPayload, RefusesWhatDoesNotFit) {
    const auto failsWith = [](const char* message) {
        return ThrowsMessage<RecoveryFormatException>(StrEq(message));
    };
    const auto decoding = [](const QByteArray& bytes) {
        // The bytes are captured by value because the returned lambda outlives the argument.
        return [bytes] { (void)RecoveryPayload::fromBytes(bytes); };
    };
    EXPECT_THAT(decoding(QByteArray(67, 0)), failsWith("Recovery payload is too short"));
    // All zeros mean an empty name, so the payload should end after its fixed 1 + 32 + 32 + 1 + 2
    // = 68 bytes.
    EXPECT_THAT(decoding(QByteArray(69, 0)),
                failsWith("Recovery payload length mismatch: expected 68 bytes, got 69"));
    // Here the length is 1 and agrees with the size, but the byte 0xFF is not valid UTF-8.
    EXPECT_THROW(decoding(QByteArray(67, 0) + "\1\xFF")(), RecoveryFormatException);

    auto payload = sample;
    const auto encoding = [&] { (void)payload.toBytes(); };
    payload.fingerprintLanguage = u"PT"_s;
    EXPECT_THAT(encoding, failsWith("Unsupported recovery payload language: PT"));
    // The language is still wrong at this point, so the message also shows that the seeds are
    // checked before it.
    payload.exchangeSeed.chop(1);
    EXPECT_THAT(encoding, failsWith("Recovery payload exchange seed must be 32 bytes"));
}

TEST(RecoveryCode, IsReadHoweverItWasCopied) {
    const QString code = encodeRecoveryCode(sample);
    const QString bare = code.mid(15);
    ASSERT_TRUE(code.startsWith(u"orvel-recovery:"_s) && bare.contains(u'_') &&
                bare.endsWith(u'='));
    const QStringList good{code,
                           u" \n"_s + code + u'\n',
                           u"ORVEL-RECOVERY:"_s + bare,
                           bare,
                           QString(code).remove(u'='),
                           QString(code).replace(u'=', u"%3D"_s),
                           QString::fromLatin1(sample.toBytes().toBase64())};
    for (const auto& text : good) {
        EXPECT_EQ(tryDecodeRecoveryCode(text), sample) << text.toStdString();
    }
    // The last entry is sound base64 of 73 bytes, while its length field still promises 74.
    const QStringList bad{{},
                          code.left(15),
                          QString(code).insert(40, u' '),
                          QString::fromLatin1(sample.toBytes().chopped(1).toBase64())};
    for (const auto& text : bad) {
        EXPECT_EQ(tryDecodeRecoveryCode(text), std::nullopt) << text.toStdString();
    }
}

TEST(RecoveryCode, HoldsTheNameToTheLongestThatAnIdentityTakes) {
    // Letters of three bytes, and a character of two units across the bound.
    RecoveryPayload named = sample;
    // The bound is 200 UTF-16 units. The emoji takes the 200th and 201st, so it is dropped whole
    // and 199 letters remain; cutting at 200 would leave half a surrogate pair.
    named.displayName = QString(199, QChar(0x0E81)) + u"😀"_s + QString(4800, QChar(0x0E81));
    const auto read = tryDecodeRecoveryCode(encodeRecoveryCode(named));
    ASSERT_TRUE(read);
    EXPECT_EQ(read->displayName, QString(199, QChar(0x0E81)));
    // A code made elsewhere with the whole name is read with the name cut.
    const auto whole = tryDecodeRecoveryCode(QString::fromLatin1(named.toBytes().toBase64()));
    ASSERT_TRUE(whole);
    EXPECT_EQ(whole->displayName, read->displayName);
    EXPECT_EQ(whole->signingSeed, named.signingSeed);
}

} // namespace
} // namespace orvel
