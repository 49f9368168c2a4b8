/*
 * Writes an identity's public half as compact JSON or as a prefixed base64 text code, and reads
 * either back into a `TrustMember`. Pasted text is trimmed, then taken as a text code, a bare
 * payload or a two-line shared message, in that order. Each of these ends in
 * `parsePublicIdentityPayload`, where version, key lengths and fingerprint are checked. Failures
 * at any step come out as an empty optional, which callers can only tell apart from ordinary text
 * with `looksLikePublicIdentityCode`.
 */
#include "models/identity/public_identity_code.h"

#include "models/identity/fingerprint_words.h"
#include "utils/base64.h"
#include "utils/json.h"
#include "utils/json_record.h"
#include "utils/literals.h"
#include "utils/text.h"

#include <QStringDecoder>

namespace orvel {
namespace {

constexpr auto codePrefix = "orvel:"_L1;
constexpr qsizetype publicKeyLength = 32;
constexpr int payloadVersion = 1;

/// Without the white space around it, nor the marks of direction and the byte order mark that a
/// messaging app puts around a code in a right-to-left conversation: none of them shows.
QString trimmedCode(QStringView text) {
    const auto isOuter = [](QChar unit) { return isWhitespace(unit) || isDirectionMark(unit); };
    while (!text.isEmpty() && isOuter(text.front())) {
        text = text.sliced(1);
    }
    while (!text.isEmpty() && isOuter(text.back())) {
        text.chop(1);
    }
    return text.toString();
}

// Expects text already trimmed, since one leading space would hide the prefix. "ORVEL:" counts as
// well.
bool hasCodePrefix(QStringView trimmed) {
    return trimmed.startsWith(codePrefix, Qt::CaseInsensitive);
}

// Padding is let through wherever it stands; judging its place is left to the decoder.
bool isBase64UrlUnit(char16_t unit) {
    return (unit >= u'A' && unit <= u'Z') || (unit >= u'a' && unit <= u'z') ||
           (unit >= u'0' && unit <= u'9') || unit == u'-' || unit == u'_' || unit == u'=';
}

int hexValue(QChar unit) {
    const char16_t c = unit.unicode();
    if (c >= u'0' && c <= u'9') {
        return c - u'0';
    }
    if (c >= u'a' && c <= u'f') {
        return c - u'a' + 10;
    }
    if (c >= u'A' && c <= u'F') {
        return c - u'A' + 10;
    }
    return -1;
}

// Codes pass through messaging apps, which may turn the alphabet back to the standard one, drop
// the padding or percent-escape characters.
std::optional<QString> normaliseBase64Url(QStringView text) {
    QString normalised;
    normalised.reserve(text.size());
    for (qsizetype index = 0; index < text.size(); ++index) {
        char16_t unit = text[index].unicode();
        if (unit == u'%') {
            // An escape needs two more units: in "%2B" the index 0 + 2 is still below the size 3,
            // while "%2" at the end is refused.
            if (index + 2 >= text.size()) {
                return std::nullopt;
            }
            const int high = hexValue(text[index + 1]);
            const int low = hexValue(text[index + 2]);
            if (high < 0 || low < 0) {
                return std::nullopt;
            }
            // "%2B" gives 2 * 16 + 11 = 43, which is '+', and the next step makes it '-'.
            // Unescaping therefore has to come before the change of alphabet. It happens once
            // only: "%252B" yields a '%', which is refused below.
            unit = static_cast<char16_t>(high * 16 + low);
            index += 2;
        }
        if (unit == u'+') {
            unit = u'-';
        } else if (unit == u'/') {
            unit = u'_';
        }
        if (!isBase64UrlUnit(unit)) {
            return std::nullopt;
        }
        normalised.append(QChar(unit));
    }
    return normalised;
}

std::optional<QByteArray> decodePublicKey(const QString& text) {
    auto key = decodeBase64(text);
    if (!key || key->size() != publicKeyLength) {
        return std::nullopt;
    }
    return key;
}

// Wrong JSON types throw `JsonError` out of here; `parsePublicIdentityPayload` catches it.
std::optional<TrustMember> readPayload(const Json& json, Timestamp now) {
    if (!json.is_object()) {
        return std::nullopt;
    }
    const JsonReader reader(json);
    const Json& version = reader.raw("v");
    // The type is tested first, so the text "1" gives none instead of an exception. Comparing as
    // double accepts 1.0 but not 1.5, which a conversion to int would cut to 1.
    if (!version.is_number() || version.get<double>() != payloadVersion) {
        return std::nullopt;
    }
    const auto signingText = reader.get<QString>("s");
    const auto exchangeText = reader.get<QString>("x");
    if (signingText.isEmpty() || exchangeText.isEmpty()) {
        return std::nullopt;
    }
    const auto signingKey = decodePublicKey(signingText);
    const auto exchangeKey = decodePublicKey(exchangeText);
    if (!signingKey || !exchangeKey) {
        return std::nullopt;
    }
    const auto claim = reader.get<QString>("f");
    const auto language = reader.get<QString>("l");
    // The words are checked against the signing key, so a payload cannot bring a key under a
    // fingerprint that the key does not produce. An empty claim is filled in from the language
    // "l", and gives none when that has no list.
    const auto fingerprint = resolveReceivedFingerprint(*signingKey, claim, language);
    if (!fingerprint) {
        return std::nullopt;
    }
    // The keys are encoded afresh from their bytes, so that a member holds one spelling of each;
    // `sameTrustKeys` compares them as text. The payload carries no role, so every member read
    // from a code starts as translator.
    return TrustMember{
        .displayName = reader.get<QString>("n"),
        .publicSigningKey = encodeBase64(*signingKey),
        .publicExchangeKey = encodeBase64(*exchangeKey),
        .fingerprint = *fingerprint,
        .role = TrustRole::translator,
        .addedAt = now.toLocal(),
    };
}

/// The code in a message that a share of the own code sends, as a copy of it gives it: the name,
/// and the code on the line after it. Text of more lines, such as several such messages copied
/// together, names no one code.
std::optional<QString> sharedCodeIn(const QString& trimmed) {
    // Blank lines, and lines of nothing but direction marks, do not count towards the two.
    QStringList shown;
    for (const QString& line : splitLines(trimmed)) {
        if (QString text = trimmedCode(line); !text.isEmpty()) {
            shown.append(std::move(text));
        }
    }
    // "Ana", an empty line and "orvel:..." gives the code; a third line with text gives none. The
    // size is tested first because `last` must not be called on an empty list.
    return shown.size() == 2 && hasCodePrefix(shown.last()) ? std::make_optional(shown.last())
                                                            : std::nullopt;
}

std::optional<TrustMember> parseTextCode(const QString& code, Timestamp now) {
    const auto payload = decodePublicIdentityTextCodePayload(code);
    return payload ? parsePublicIdentityPayload(*payload, now) : std::nullopt;
}

} // namespace

QString buildPublicIdentityQrPayload(const DeviceIdentity& identity) {
    return toJsonText(JsonWriter()
                          .set("v", payloadVersion)
                          .set("n", identity.displayName)
                          .set("s", encodeBase64(identity.publicSigningKey))
                          .set("x", encodeBase64(identity.publicExchangeKey))
                          .set("f", identity.fingerprint)
                          .set("l", identity.fingerprintLanguage)
                          .take());
}

QString buildPublicIdentityTextCode(const DeviceIdentity& identity) {
    return codePrefix + encodeBase64Url(buildPublicIdentityQrPayload(identity).toUtf8());
}

std::optional<TrustMember> parsePublicIdentityCode(const QString& text, Timestamp now) {
    const QString trimmed = trimmedCode(text);
    // The prefix settles the form: a damaged text code gives none at once and is not tried as
    // JSON.
    if (hasCodePrefix(trimmed)) {
        return parseTextCode(trimmed, now);
    }
    if (auto member = parsePublicIdentityPayload(trimmed, now)) {
        return member;
    }
    // Reached only by text that neither starts with the prefix nor is a valid payload, such as a
    // name with the code below it.
    const auto shared = sharedCodeIn(trimmed);
    return shared ? parseTextCode(*shared, now) : std::nullopt;
}

std::optional<QString> decodePublicIdentityTextCodePayload(const QString& text) {
    const QString trimmed = trimmedCode(text);
    if (!hasCodePrefix(trimmed)) {
        return std::nullopt;
    }
    const auto normalised = normaliseBase64Url(QStringView(trimmed).mid(codePrefix.size()));
    if (!normalised) {
        return std::nullopt;
    }
    // Padding may have been lost on the way, so the decoder that does without it is used.
    const auto bytes = decodeBase64Unpadded(*normalised);
    if (!bytes) {
        return std::nullopt;
    }
    // Stateless makes a UTF-8 sequence that is cut off at the end an error; otherwise the decoder
    // would hold it back for a next call and `hasError` would miss it.
    QStringDecoder decoder(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    QString payload = decoder.decode(*bytes);
    if (decoder.hasError()) {
        return std::nullopt;
    }
    return payload;
}

std::optional<TrustMember> parsePublicIdentityPayload(const QString& payload, Timestamp now) {
    const auto json = tryParseJson(payload);
    if (!json) {
        return std::nullopt;
    }
    try {
        return readPayload(*json, now);
    } catch (const JsonError&) {
        return std::nullopt;
    }
}

bool looksLikePublicIdentityCode(const QString& text) {
    const QString trimmed = trimmedCode(text);
    // Unlike the parser, this stops at the shape: a prefix with nonsense after it is still a code.
    if (hasCodePrefix(trimmed) || sharedCodeIn(trimmed)) {
        return true;
    }
    // The payload is not parsed, so JSON that was cut short still counts if the three quoted keys
    // are in it.
    return trimmed.startsWith(u'{') && trimmed.contains("\"v\""_L1) &&
           trimmed.contains("\"s\""_L1) && trimmed.contains("\"x\""_L1);
}

bool isUsablePublicKey(const QString& key) {
    // '-' and '_' belong to the URL alphabet and are refused here, whatever the decoder would make
    // of them.
    const bool standardAlphabet = !key.contains(u'-') && !key.contains(u'_');
    return !key.isEmpty() && standardAlphabet && decodePublicKey(key).has_value();
}

} // namespace orvel
