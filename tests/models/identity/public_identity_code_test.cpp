/*
 * Checks the code by which a device hands over its public identity: JSON for a QR code, or text
 * behind the prefix orvel:, parsed back into a trust member. The tests start from the shared
 * identity() or from hand-made payloads that payloadWith and textCodeOf wrap. Parsing is lenient
 * about how the text travelled but strict about the payload: its version, the size of its keys,
 * and a fingerprint that the signing key itself produces. Recognising the shape of a code is a
 * separate and much looser check.
 */
#include "models/identity/fingerprint_words.h"
#include "models/identity/public_identity_code.h"
#include "utils/base64.h"
#include "utils/literals.h"

#include <gtest/gtest.h>

#include <string>

namespace orvel {
namespace {

const Timestamp now = Timestamp::fromMilliseconds(1'740'816'900'000, Timestamp::Zone::local);

QByteArray keyOf(char fill, qsizetype size = 32) {
    return QByteArray(size, fill);
}

// The fingerprint is derived from the same signing key that the identity carries, because parsing
// refuses a claim that the key does not produce.
DeviceIdentity identity() {
    const QByteArray signing = keyOf('s');
    return {
        .displayName = u"Amina Yusuf"_s,
        .publicSigningKey = signing,
        .publicExchangeKey = keyOf('x'),
        .fingerprint = deriveFingerprint(signing, u"fr"),
        .fingerprintLanguage = u"fr"_s,
    };
}

// The members go straight between the version and the closing brace, so they must not be empty or
// bring a leading comma or braces of their own.
QString payloadWith(const QString& members) {
    return u"{\"v\":1,"_s + members + u'}';
}

QString textCodeOf(const QString& payload) {
    return u"orvel:"_s + encodeBase64Url(payload.toUtf8());
}

TEST(PublicIdentityCode, PayloadIsCompactInItsKeyOrder) {
    const DeviceIdentity own = identity();
    EXPECT_EQ(buildPublicIdentityQrPayload(own),
              u"{\"v\":1,\"n\":\"Amina Yusuf\",\"s\":\""_s + encodeBase64(own.publicSigningKey) +
                  u"\",\"x\":\""_s + encodeBase64(own.publicExchangeKey) + u"\",\"f\":\""_s +
                  own.fingerprint + u"\",\"l\":\"fr\"}"_s);
}

TEST(PublicIdentityCode, ReadsBackWhateverWayItTravelled) {
    const DeviceIdentity own = identity();
    const QString code = buildPublicIdentityTextCode(own);
    ASSERT_TRUE(code.startsWith(u"orvel:"));
    // The prefix orvel: is six characters long; only what follows it is base64 and can change
    // alphabet.
    QString standardAlphabet = code.mid(6);
    standardAlphabet.replace(u'-', u'+').replace(u'_', u'/');
    QString percentEscaped = code;
    percentEscaped.replace(u"="_s, u"%3D"_s);
    QString unpadded = code;
    while (unpadded.endsWith(u'=')) {
        unpadded.chop(1);
    }
    const QString forms[] = {
        code,
        u"  ORVEL:"_s + code.mid(6) + u"\n"_s,
        unpadded,
        u"orvel:"_s + standardAlphabet,
        percentEscaped,
        buildPublicIdentityQrPayload(own),
        // As messaging apps hand it on in a right-to-left conversation, or a file gives it.
        u"\u200F"_s + code + u"\u200F"_s,
        u"\u2067"_s + code + u"\u2069\u200E "_s,
        u"\u202B"_s + buildPublicIdentityQrPayload(own) + u"\u202C"_s,
        u"\uFEFF"_s + code,
        // The message that a share of the code sends, copied whole.
        own.displayName + u"\n"_s + code,
        own.displayName + u"\n\n"_s + code,
        u"\u200F"_s + own.displayName + u"\u200F\r\n\u200F"_s + code + u"\u200F\n"_s,
    };
    for (const QString& form : forms) {
        const auto member = parsePublicIdentityCode(form, now);
        ASSERT_TRUE(member) << form.toStdString();
        EXPECT_EQ(member->displayName, own.displayName);
        EXPECT_EQ(member->publicSigningKey, encodeBase64(own.publicSigningKey));
        EXPECT_EQ(member->publicExchangeKey, encodeBase64(own.publicExchangeKey));
        EXPECT_EQ(member->fingerprint, own.fingerprint);
        // The payload has no member for a role or a time, so the new member starts as translator
        // and takes the time passed in.
        EXPECT_EQ(member->role, TrustRole::translator);
        EXPECT_EQ(member->addedAt, now);
        EXPECT_TRUE(looksLikePublicIdentityCode(form)) << form.toStdString();
    }
}

// The exchange refuses a text longer than the longest code without reading it, so a name ten times
// longer than any that a person gives must still fit, in whichever form its code travels.
TEST(PublicIdentityCode, TheLongestCodeHoldsAnyNameInAnyForm) {
    // What counts is the size in bytes: 2000 Latin letters are 2000 bytes, 1000 letters of three
    // bytes are 3000, and 500 characters of four bytes are 2000, each also taking two UTF-16
    // units. The 3000 bytes alone make 4000 characters of base64 and, once every one is escaped,
    // 12000.
    const std::pair<const char*, QString> names[] = {
        {"Latin", QString(2000, u'W')},
        {"three UTF-8 bytes a letter", QString(1000, QChar(0x0915))},
        {"four UTF-8 bytes a letter",
         QString::fromUcs4(std::u32string(500, U'\U0001F600').data(), 500)},
    };
    for (const auto& [script, name] : names) {
        // The fingerprint travels in the code too, and its words differ in length and script from
        // language to language, so the bound has to hold for each of them.
        for (const FingerprintLanguage& language : orderedSupportedLanguages()) {
            DeviceIdentity own = identity();
            own.displayName = name;
            own.fingerprint = deriveFingerprint(own.publicSigningKey, language.code);
            own.fingerprintLanguage = language.code;
            const QString code = buildPublicIdentityTextCode(own);
            // The longest way to escape a code: each character after the prefix becomes three, as
            // W becomes %57. The prefix itself stays readable.
            QString escaped = code.left(6);
            for (const QChar unit : code.mid(6)) {
                escaped += u'%' + QString::number(unit.unicode(), 16).rightJustified(2, u'0');
            }
            for (const QString& form : {code, escaped, buildPublicIdentityQrPayload(own)}) {
                EXPECT_LE(form.size(), longestPublicIdentityCode) << script;
                const auto member = parsePublicIdentityCode(form, now);
                ASSERT_TRUE(member) << script << ", " << language.code.toStdString();
                EXPECT_EQ(member->displayName, name) << script;
            }
        }
    }
}

TEST(PublicIdentityCode, KeepsTheCaseOfTheBase64) {
    const QString code = buildPublicIdentityTextCode(identity());
    // The case of the prefix is free, but in base64 a capital and a small letter stand for
    // different values, so a parser must not fold the case of the whole code.
    EXPECT_FALSE(parsePublicIdentityCode(u"orvel:"_s + code.mid(6).toLower(), now));
    EXPECT_FALSE(parsePublicIdentityCode(u"orvel:"_s + code.mid(6).toUpper(), now));
}

TEST(PublicIdentityCode, ResolvesTheFingerprintFromTheKey) {
    const QByteArray signing = keyOf('s');
    // Holds both keys, so that the cases below differ only in the claim f and the language l.
    const QString s =
        u"\"s\":\""_s + encodeBase64(signing) + u"\",\"x\":\""_s + encodeBase64(keyOf('x')) + u'"';
    // Without f the words are derived in the language l, which must then be present and supported.
    // An f that the key produces is kept even where l names another language. An f made from
    // another key fails the whole payload; it is not quietly replaced by the right words.
    const std::pair<QString, std::optional<QString>> cases[] = {
        {s + u",\"l\":\"en\""_s, deriveFingerprint(signing, u"en")},
        {s + u",\"f\":\""_s + deriveFingerprint(signing, u"fr") + u"\",\"l\":\"en\""_s,
         deriveFingerprint(signing, u"fr")},
        {s + u",\"f\":\""_s + deriveFingerprint(keyOf('t'), u"en") + u"\",\"l\":\"en\""_s, {}},
        {s, {}},
        {s + u",\"l\":\"xx\""_s, {}},
    };
    for (const auto& [members, fingerprint] : cases) {
        const auto member = parsePublicIdentityPayload(payloadWith(members), now);
        // A refused payload turns into nullopt here, which is what the cases with {} expect.
        EXPECT_EQ(member ? std::make_optional(member->fingerprint) : std::nullopt, fingerprint)
            << members.toStdString();
    }
}

TEST(PublicIdentityCode, RefusesAnythingItCannotProve) {
    const QString s = encodeBase64(keyOf('s'));
    const QString x = encodeBase64(keyOf('x'));
    const auto keys = [](const QString& signing, const QString& exchange) {
        return u"\"s\":\""_s + signing + u"\",\"x\":\""_s + exchange + u"\",\"l\":\"en\""_s;
    };
    // A key of 32 bytes is 44 characters of base64 ending in one =, so this drops the padding and
    // no data. The text code around the payload may lose its padding, but a key inside it may not.
    QString missingPadding = s;
    missingPadding.chop(1);
    const QString payloads[] = {
        u"{\"v\":2,"_s + keys(s, x) + u'}',
        u"{\"v\":\"1\","_s + keys(s, x) + u'}',
        u"{"_s + keys(s, x) + u'}',
        payloadWith(keys(encodeBase64(keyOf('s', 31)), x)),
        payloadWith(keys(encodeBase64(keyOf('s', 33)), x)),
        payloadWith(keys(s, encodeBase64(keyOf('x', 31)))),
        payloadWith(keys(missingPadding, x)),
        payloadWith(keys(s, u""_s)),
        payloadWith(u"\"s\":null,\"x\":\""_s + x + u"\",\"l\":\"en\""_s),
        payloadWith(keys(s, x) + u",\"n\":5"_s),
        payloadWith(keys(s, x) + u",\"f\":[]"_s),
        u"[1]"_s,
        u"not json"_s,
    };
    // Each payload is tried bare and wrapped as a text code, so that both ways in refuse the same
    // things.
    for (const QString& payload : payloads) {
        EXPECT_FALSE(parsePublicIdentityPayload(payload, now)) << payload.toStdString();
        EXPECT_FALSE(parsePublicIdentityCode(textCodeOf(payload), now)) << payload.toStdString();
    }
    // Shows that these keys and this wrapping are accepted, so the codes below fail for what was
    // done to the text.
    const QString good = textCodeOf(payloadWith(keys(s, x)));
    ASSERT_TRUE(parsePublicIdentityCode(good, now));
    // Percent escapes are undone, but a cut one is an error, and a space inside the base64 is
    // refused whether it is plain or escaped. A line with a name may come before the code, as in a
    // shared message, but not after it.
    const QString codes[] = {
        u"orvel:"_s,
        good + u"%"_s,
        good.left(10) + u"%2"_s,
        good.left(10) + u"%20"_s + good.mid(10),
        good.left(10) + u" "_s + good.mid(10),
        u"orvel:"_s + encodeBase64Url("\xff\xfe{}"),
        u"orvel;"_s + good.mid(6),
        good + u"\nAmina"_s,
        u"Amina\norvel:"_s,
        // Two shared messages copied together name no one code.
        u"Amina\n"_s + good + u"\n\nBello\n"_s + good,
    };
    for (const QString& code : codes) {
        EXPECT_FALSE(parsePublicIdentityCode(code, now)) << code.toStdString();
    }
}

TEST(PublicIdentityCode, RecognisesTheShapeOfACode) {
    // Only the outline counts: garbage behind the prefix passes, and so does an object that has v,
    // s and x, whatever their values. A missing x, an array of the same names or a prefix later in
    // the text does not. A true result therefore doesn't mean that parsing will succeed.
    const std::pair<QString, bool> cases[] = {
        {u" Orvel:garbage"_s, true},     {u"{\"v\":9,\"s\":1,\"x\":2}"_s, true},
        {u"{\"v\":1,\"s\":1}"_s, false}, {u"[\"v\",\"s\",\"x\"]"_s, false},
        {u"see you at orvel:"_s, false}, {u"\u200F orvel:garbage\u200F"_s, true},
    };
    for (const auto& [text, looks] : cases) {
        EXPECT_EQ(looksLikePublicIdentityCode(text), looks) << text.toStdString();
    }
}

TEST(PublicIdentityCode, AUsableKeyIsStandardBase64OfThirtyTwoBytes) {
    // Three bytes of 0xFB are +/v7 in standard base64 and -_v7 in the URL alphabet, so the two
    // encodings of this key differ. Its length is right, which leaves the alphabet as the only
    // reason to refuse it.
    QByteArray urlOnly(32, '\xfb');
    const std::pair<QString, bool> cases[] = {
        {encodeBase64(keyOf('x')), true},  {u""_s, false},
        {u"not base64!"_s, false},         {encodeBase64(keyOf('x', 31)), false},
        {encodeBase64Url(urlOnly), false},
    };
    for (const auto& [key, usable] : cases) {
        EXPECT_EQ(isUsablePublicKey(key), usable) << key.toStdString();
    }
}

} // namespace
} // namespace orvel
