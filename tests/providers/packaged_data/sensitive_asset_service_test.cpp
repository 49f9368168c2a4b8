/*
 * Drives a service that reads encrypted texts from a bundle folder, and its static calls that
 * encrypt and decrypt bytes for a cache. One asset goes from missing to damaged to good to
 * removed, in that order, on a single service, so its memory is tested too.
 */
#include "providers/packaged_data/sensitive_asset_service.h"
#include "support/waiting.h"
#include "utils/crypto/crypto_exception.h"
#include "utils/files.h"
#include "utils/literals.h"

#include <QTemporaryDir>
#include <gmock/gmock.h>

namespace orvel {
namespace {

using test::await;
using testing::ThrowsMessage;

TEST(SensitiveAssetService, RemembersATextButNeverAFailure) {
    const QTemporaryDir bundle;
    const QString path = bundle.filePath(u"assets/sensitive/x.y.enc"_s);
    SensitiveAssetService service(bundle.path());
    const auto load = [&service] { return await(service.loadString(u"data/x.y.json"_s)); };
    const QByteArray payload = encryptSensitiveAsset(u"[\"Création\"]");

    EXPECT_THROW(load(), FileError);
    // Flips the lowest bit of the last byte and keeps the length, so that authentication is what
    // fails.
    writeFileDurably(path, QByteArray(payload.chopped(1) + char(payload.back() ^ 1)));
    EXPECT_THROW(load(), AuthenticationError);
    writeFileDurably(path, payload);
    EXPECT_EQ(load(), u"[\"Création\"]"_s);
    // With the file gone, the last load can succeed only from what the service remembers.
    QFile::remove(path);
    EXPECT_EQ(load(), u"[\"Création\"]"_s);
}

TEST(SensitiveAssetService, ChecksLengthAndVersionOfACache) {
    const auto encrypt = [](const QString& text) {
        return await(SensitiveAssetService::encryptStringForCache(text));
    };
    const auto decrypt = [](const QByteArray& bytes) {
        return await(SensitiveAssetService::decryptCacheBytes(bytes));
    };
    const QByteArray shortest = encrypt(u"1"_s);
    EXPECT_EQ(shortest.size(), 30);
    EXPECT_NE(shortest, encrypt(u"1"_s));
    EXPECT_EQ(decrypt(shortest), u"1"_s);
    EXPECT_THAT([&] { decrypt(encrypt({})); },
                ThrowsMessage<SensitiveAssetError>("Sensitive asset payload is too short"));
    // The first byte is the version, reported unsigned: 0xC8 gives 200, not -56.
    EXPECT_THAT(
        [&] { decrypt('\xC8' + shortest.sliced(1)); },
        ThrowsMessage<SensitiveAssetError>("Unsupported sensitive asset format version: 200"));
}

} // namespace
} // namespace orvel
