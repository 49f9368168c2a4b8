#include "views/trust/qr_code_view.h"

#include "models/identity/recovery_payload.h"
#include "support/platform/temp_profile.h"
#include "utils/literals.h"

#include <QAccessible>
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

/// How many pixels a module takes in `image`: the top edge of the first finder pattern is the
/// first dark run and seven modules long.
int modulePixels(const QImage& image) {
    for (int y = 0; y < image.height(); ++y) {
        for (int x = 0; x < image.width(); ++x) {
            if (qGray(image.pixel(x, y)) < 128) {
                int end = x;
                while (end < image.width() && qGray(image.pixel(end, y)) < 128) {
                    ++end;
                }
                return (end - x) / 7;
            }
        }
    }
    return 0;
}

TEST(QrCodeView, GrowsSoThatALongTextKeepsModulesACameraCanRead) {
    // As long as the recovery code of a name of 200 Lao letters.
    const QString text = u"orvel-recovery:"_s + QString(892, u'A');
    QrCodeView view(220);
    view.setText(text);
    ASSERT_GT(view.moduleCount(), 100);
    view.resize(view.sizeHint());
    const QImage image = drawn(view, 1.0);
    EXPECT_GE(modulePixels(image), 3);
    EXPECT_EQ(decoded(image), text);

    // In less room it stays square and as large as the room allows.
    ASSERT_TRUE(view.hasHeightForWidth());
    EXPECT_EQ(view.heightForWidth(300), 300);
    EXPECT_EQ(view.heightForWidth(2000), view.sizeHint().height());

    // A short text keeps the size it was given.
    view.setText(u"orvel-recovery:short"_s);
    EXPECT_EQ(view.sizeHint(), QSize(220, 220));
}

// A reader meets the code as a picture named by its holder, and never hears the text it holds.
TEST(QrCodeView, IsAPictureToAReaderNamedOnlyByItsHolder) {
    QrCodeView view;
    view.setText(u"orvel-recovery:secret"_s);
    view.setAccessibleName(u"Show my QR"_s);
    const QAccessibleInterface& node = *QAccessible::queryAccessibleInterface(&view);
    EXPECT_EQ(node.role(), QAccessible::Graphic);
    EXPECT_EQ(node.text(QAccessible::Name), u"Show my QR"_s);
    EXPECT_FALSE(node.text(QAccessible::Description).contains(u"secret"_s));
}

// From the shortest recovery code to that of the longest name, as a window 360 pixels wide
// leaves room for it.
TEST(QrCodeView, IsReadBackInANarrowWindowForEveryLengthOfARecoveryCode) {
    QrCodeView view(220);
    for (const qsizetype letters : {0, 40, 80, 120, 160, 200}) {
        const QString code = encodeRecoveryCode({.signingSeed = QByteArray(32, 's'),
                                                 .exchangeSeed = QByteArray(32, 'x'),
                                                 .displayName = QString(letters, QChar(0x0E81))});
        view.setText(code);
        ASSERT_GT(view.moduleCount(), 0) << letters;
        const int side = view.heightForWidth(312);
        view.resize(side, side);
        for (const double scale : {1.0, 2.0}) {
            EXPECT_EQ(decoded(drawn(view, scale)), code) << letters << " at " << scale;
        }
    }
}

} // namespace
} // namespace orvel
