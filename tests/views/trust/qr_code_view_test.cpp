#include "views/trust/qr_code_view.h"

#include "support/platform/temp_profile.h"
#include "utils/literals.h"

#include <QPainter>
#include <QProcess>
#include <QSet>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace orvel {
namespace {

/// The text that a real reader finds in the picture.
QString decoded(const QImage& image) {
    const QTemporaryDir folder;
    const QString path = folder.filePath(u"code.png"_s);
    image.save(path);
    QProcess reader;
    reader.start(u"zbarimg"_s, {u"--raw"_s, u"-q"_s, u"-Sbinary"_s, path});
    reader.waitForFinished();
    return QString::fromUtf8(reader.readAllStandardOutput()).trimmed();
}

QImage drawn(QrCodeView& view, double scale) {
    QImage image(view.size() * scale, QImage::Format_ARGB32);
    image.setDevicePixelRatio(scale);
    image.fill(Qt::white);
    view.render(&image);
    return image;
}

TEST(QrCodeView, IsReadBackAndSharpAtEveryScale) {
    const QString payload =
        uR"({"v":1,"n":"Amina Yusuf","s":"c3NzcnNzc3Nzc3Nzc3Nzc3Nzc3Nzc3Nzc3Nzc3Nzc3M=","x":"eHh4eHh4eHh4eHh4eHh4eHh4eHh4eHh4eHh4eHh4eHg=","f":"Tempête-Gorge-Gazelle","l":"fr"})"_s;
    QrCodeView view;
    view.resize(view.sizeHint());
    view.setText(payload);
    ASSERT_GT(view.moduleCount(), 20);
    // What it encodes may be a secret, which a screen reader would read out.
    EXPECT_EQ(view.accessibleName(), QString());
    for (const double scale : {1.0, 1.5, 2.0}) {
        const QImage image = drawn(view, scale);
        EXPECT_EQ(decoded(image), payload) << scale;
        // Inside the panel's round corners only the two colours of the modules may appear.
        QSet<QRgb> colours;
        const int inset = int(24 * scale);
        for (int y = inset; y < image.height() - inset; ++y) {
            for (int x = inset; x < image.width() - inset; ++x) {
                colours.insert(image.pixel(x, y));
            }
        }
        EXPECT_EQ(colours.size(), 2) << scale;
    }
}

} // namespace
} // namespace orvel
