#pragma once

#include "utils/task.h"

#include <QHash>
#include <QObject>

#include <optional>

namespace orvel {

class SensitiveAssetService;

/// The packaged titles of BSB sections, read when they are first asked for.
class BsbTitles : public QObject {
public:
    explicit BsbTitles(SensitiveAssetService& assets);

    /// The formatted reference where the language has no title; nothing for an unknown section.
    [[nodiscard]] QCoro::Task<std::optional<QString>> localizedTitle(QString indexReference,
                                                                     QString language);

private:
    using Titles = QHash<QString, QString>;

    /// Empty when the file is missing or damaged.
    QCoro::Task<Titles> read(QString name, Titles (*parse)(const QString& text));

    SensitiveAssetService& _assets;
    /// Index reference to English title.
    Titles _baseTitles;
    /// For each language, English title to translated title.
    QHash<QString, Titles> _translatedTitles;
};

} // namespace orvel
