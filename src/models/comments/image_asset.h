#pragma once

#include "utils/json_fwd.h"

#include <QString>

namespace orvel {

/// One stored image file. Its measures are 0 when unknown.
struct ImageAsset {
    QString id;
    QString path;
    QString label;
    int width = 0;
    int height = 0;
    qint64 byteSize = 0;

    [[nodiscard]] bool isSameImage(const ImageAsset& other) const { return id == other.id; }

    [[nodiscard]] Json toJson() const;
    /// An image without an id gets a new one.
    [[nodiscard]] static ImageAsset fromJson(const Json& json);

    bool operator==(const ImageAsset&) const = default;
};

} // namespace orvel
