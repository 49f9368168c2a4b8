#pragma once

#include "utils/task.h"
#include "views/kit/controls/pressable.h"

#include <QImage>

#include <optional>

namespace orvel {

struct ImageThumbnailOptions {
    QString path;
    QSize size{64, 64};
    double radius = 8;
    QString tooltip;
    /// Without it the thumbnail is only a picture.
    Callback onTap;
};

/// The middle of a picture file, filling a rounded box. It is read on a worker when it is first
/// drawn, and only as many pixels are kept as are shown.
class ImageThumbnail : public Pressable {
    Q_OBJECT

public:
    using Options = ImageThumbnailOptions;
    explicit ImageThumbnail(const Options& options);

    /// The file could not be read.
    [[nodiscard]] bool isBroken() const { return _image && _image->isNull(); }
    [[nodiscard]] QSize sizeHint() const override { return minimumSize(); }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QCoro::Task<> load(QSize pixels);

    QString _path;
    double _radius;
    QSize _requestedPixels;
    std::optional<QImage> _image;
};

} // namespace orvel
