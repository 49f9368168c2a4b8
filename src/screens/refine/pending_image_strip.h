#pragma once

#include "models/comments/image_asset.h"
#include "views/kit/layout/fades.h"
#include "views/kit/ui.h"

namespace orvel {

/// The pictures that will go with the next comment. It hides while there are none.
class PendingImageStrip : public FadingChipRow {
    Q_OBJECT

public:
    explicit PendingImageStrip(const Ui& ui);

    void setImages(const QList<ImageAsset>& images);

signals:
    void removeRequested(const QString& imageId);

private:
    [[nodiscard]] QWidget* createTile(const ImageAsset& image);

    Ui _ui;
    QList<ImageAsset> _images;
};

} // namespace orvel
