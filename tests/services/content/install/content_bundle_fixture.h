#pragma once

#include "platform/folders/app_folders.h"
#include "platform/preferences/preference_store.h"
#include "services/content/install/content_bundle_service.h"
#include "services/resource_root/resource_storage_state.h"
#include "support/content/test_archive.h"
#include "support/platform/temp_profile.h"
#include "support/waiting.h"
#include "utils/async.h"
#include "utils/literals.h"

#include <memory>
#include <optional>

#include <gtest/gtest.h>

namespace orvel::test {

/// A study guide's manifest with the given fields besides its type.
inline QByteArray manifest(const QString& fields) {
    return (u"{\"contentType\":\"study_guide\","_s + fields + u'}').toUtf8();
}

inline const QByteArray guideManifest =
    manifest(uR"("publisher":"Qv","languageCode":"eng","bookNumber":40,"version":"2.1.0")"_s);

/// A content bundle service on a profile of its own, and the ways of installing into it that its
/// tests share.
class ContentBundleInstall : public testing::Test {
protected:
    ContentBundleService& service() {
        if (!_service) {
            _service = std::make_unique<ContentBundleService>(ContentBundleServiceDependencies{
                .preferences = profile.preferences(),
                .folders = profile.folders(),
                .storage = storage,
                .termsAccepted = [this] { return termsAccepted; },
                .migrateEmbeddedAudio =
                    [this](QString folder, std::optional<QString> root) {
                        migrations.append({folder, root.value_or(QString())});
                        return readyTask();
                    }});
        }
        return *_service;
    }

    std::optional<ContentBundleImportResult> install(const QList<test::ArchiveEntry>& entries) {
        const QString zip = test::writeArchive(profile.outsidePath(u"bundle.zip"_s), entries);
        return test::await(service().importContentBundle(zip));
    }

    /// The guide with an entry that inflates past the size that the archive declares for it.
    [[nodiscard]] QString forgedBundle() const {
        const QString zip = test::writeArchive(
            profile.outsidePath(u"forged.zip"_s),
            {{u"manifest.json"_s, guideManifest}, {u"a.bin"_s, QByteArray(100'000, 'a')}});
        test::declareEntrySize(zip, u"a.bin"_s, 10);
        return zip;
    }

    [[nodiscard]] QString bundles() const { return profile.supportPath(u"content_bundles"_s); }
    [[nodiscard]] QString guide() const { return bundles() + u"/qv/eng/40"_s; }

    test::TempProfile profile;
    ResourceStorageState storage;
    bool termsAccepted = false;
    QList<std::pair<QString, QString>> migrations;

private:
    std::unique_ptr<ContentBundleService> _service;
};

} // namespace orvel::test
