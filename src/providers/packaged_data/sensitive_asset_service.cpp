#include "providers/packaged_data/sensitive_asset_service.h"

#include "utils/async.h"
#include "utils/files.h"
#include "utils/literals.h"

#include <QDir>
#include <QFileInfo>

namespace orvel {

SensitiveAssetService::SensitiveAssetService() : SensitiveAssetService(u":/"_s) {}

SensitiveAssetService::SensitiveAssetService(QString bundleRoot)
    : _bundleRoot(std::move(bundleRoot)) {}

QCoro::Task<QString> SensitiveAssetService::loadString(QString name) {
    if (_texts.contains(name)) {
        co_return _texts.value(name);
    }
    const QString path = QDir(_bundleRoot).filePath(encryptedAssetPath(name));
    const QString text =
        co_await guarded(this, offThread([path] { return decryptSensitiveAsset(readFile(path)); }));
    _texts.insert(name, text);
    co_return text;
}

QString SensitiveAssetService::encryptedAssetPath(const QString& name) {
    return u"assets/sensitive/%1.enc"_s.arg(QFileInfo(name).completeBaseName());
}

QCoro::Task<QByteArray> SensitiveAssetService::encryptStringForCache(QString text) {
    return offThread([text = std::move(text)] { return encryptSensitiveAsset(text); });
}

QCoro::Task<QString> SensitiveAssetService::decryptCacheBytes(QByteArray bytes) {
    return offThread([bytes = std::move(bytes)] { return decryptSensitiveAsset(bytes); });
}

} // namespace orvel
