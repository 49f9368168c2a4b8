/*
 * Builds catalogue JSON and sets up a CatalogService that works on a temporary profile and talks
 * to a local scripted server. A test changes `_response`, `_version` or `_idleTimeout`, or writes
 * files and preferences, and then calls makeCatalog(). Catalogues made in one test share the
 * profile, so a second one stands for a restart of the application. They refer to the fixture's
 * members and must not outlive it.
 */
#pragma once

#include "platform/network/http_client.h"
#include "platform/preferences/preference_store.h"
#include "providers/packaged_data/sensitive_asset_format.h"
#include "providers/packaged_data/sensitive_asset_service.h"
#include "services/content/catalog/catalog_copy_memo.h"
#include "services/content/catalog/catalog_service.h"
#include "services/resource_root/resource_storage_state.h"
#include "support/network/scripted_https_server.h"
#include "support/network/test_authority.h"
#include "support/platform/temp_profile.h"
#include "utils/files.h"
#include "utils/literals.h"

#include <QTemporaryDir>

#include <chrono>
#include <memory>

#include <gtest/gtest.h>

namespace orvel::test {

/// A catalogue of the given bundles, with a release for Windows when `windows` names one.
inline QByteArray catalogJson(const QString& bundles, const QString& windows = {}) {
    QString text = u"{\"version\": 1, \"bundles\": ["_s + bundles + u"]"_s;
    if (!windows.isEmpty()) {
        text += u", \"appReleases\": {\"windows\": {\"latestVersion\": \"%1\", "
                u"\"url\": \"https://example.org/get\"}}"_s.arg(windows);
    }
    return (text + u"}"_s).toUtf8();
}

// The first arg() fills the id in both of its places along with the version, which leaves %3 for
// the book number.
inline QString bundleJson(const QString& id, const QString& version, int book = 1) {
    return u"{\"id\": \"%1\", \"version\": \"%2\", \"contentType\": \"study_guide\", "
           u"\"publisher\": \"pub\", \"languageCode\": \"eng\", \"bookNumber\": %3, "
           u"\"projectTypes\": [\"ancient\"], \"url\": \"https://x/%1.zip\"}"_s.arg(id, version)
               .arg(book);
}

/// A catalogue service on a profile of its own, answered by a scripted server, and the ways of
/// filling its copies that its tests share.
class CatalogServiceTest : public testing::Test {
protected:
    // The response is read at each request, so a test can change the answer after the server has
    // started.
    CatalogServiceTest() : _server([this](const ReceivedRequest&) { return _response; }) {}

    // A null host stands for the scripted server; an empty one that is not null is passed on and
    // means no host. Without a client of its own the catalogue gets `_http`.
    std::unique_ptr<CatalogService> makeCatalog(QString host = {}, HttpClient* http = nullptr,
                                                CatalogCopyMemo* memo = nullptr) {
        return std::make_unique<CatalogService>(CatalogServiceDependencies{
            .preferences = _profile.preferences(),
            .folders = _profile.folders(),
            .storage = _storage,
            .packagedData = _assets,
            .http = http ? *http : _http,
            .catalogHost = host.isNull() ? u"127.0.0.1:%1"_s.arg(_server.port()) : host,
            .runningVersion = [this] { return _version; },
            .idleTimeout = _idleTimeout,
            .copyMemo = memo});
    }

    QString root(const QString& relative = {}) const { return _profile.supportPath(relative); }

    // Lays out version 3 of the bundle that the ledger knows as pub-eng-1: publisher, language and
    // book number are also the folders.
    void installBundleFolder() {
        test::makeFile(root(u"content_bundles/pub/eng/1/manifest.json"_s),
                       R"({"publisher": "pub", "languageCode": "eng", "bookNumber": 1,
                           "version": "3"})");
        test::makeFile(root(u"content_bundles/pub/eng/1/book.json"_s), "{}");
    }

    // Encrypts as the service does for its own copy. The name is free, so a staged or final copy
    // can be laid down.
    void writeCache(const QString& name, const QByteArray& json) {
        writeFileDurably(root(name), encryptSensitiveAsset(QString::fromUtf8(json)));
    }

    test::TempProfile _profile;
    ResourceStorageState _storage;
    QTemporaryDir _assetFolder;
    // Takes the folder's path when it is constructed, so `_assetFolder` has to be declared before
    // it.
    SensitiveAssetService _assets{_assetFolder.path()};
    // Trusts the test authority in addition, without which the scripted server's certificate is
    // refused.
    HttpClient _http{{.extraAuthorities = {test::TestAuthority::shared().certificate()}}};
    ScriptedResponse _response{.body = catalogJson(bundleJson(u"a"_s, u"1"_s))};
    ScriptedHttpsServer _server;
    QString _version = u"1.4.0"_s;
    /// Short, for the tests that wait for an answer that never comes.
    std::chrono::milliseconds _idleTimeout = std::chrono::milliseconds(400);
};

} // namespace orvel::test
