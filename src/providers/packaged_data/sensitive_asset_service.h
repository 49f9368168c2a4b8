#pragma once

#include "providers/packaged_data/sensitive_asset_format.h"
#include "utils/task.h"

#include <QHash>
#include <QObject>

namespace orvel {

/// Reads the data files that ship encrypted (passage lists, section titles, the catalogue
/// snapshot), and encrypts the catalogue cache in the same way.
class SensitiveAssetService final : public QObject {
public:
    /// Reads the files compiled into the program.
    SensitiveAssetService();
    /// Reads the files under "assets/sensitive" in the folder `bundleRoot`.
    explicit SensitiveAssetService(QString bundleRoot);

    /// The text of a logical name such as "assets/catalog.json", decrypted once and then
    /// remembered. Throws `FileError` when it is not packaged, else as `decryptSensitiveAsset`.
    [[nodiscard]] QCoro::Task<QString> loadString(QString name);

    [[nodiscard]] static QString encryptedAssetPath(const QString& name);

    [[nodiscard]] static QCoro::Task<QByteArray> encryptStringForCache(QString text);
    [[nodiscard]] static QCoro::Task<QString> decryptCacheBytes(QByteArray bytes);

private:
    QString _bundleRoot;
    QHash<QString, QString> _texts;
};

} // namespace orvel
