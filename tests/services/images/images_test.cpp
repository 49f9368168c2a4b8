#include "services/images/image_attachment_service.h"
#include "services/images/image_codec.h"
#include "services/images/unsent_image_journal.h"
#include "support/heap_peak.h"
#include "support/images/photos.h"
#include "support/platform/scripted_file_dialogs.h"
#include "support/platform/temp_profile.h"
#include "support/waiting.h"
#include "utils/async.h"
#include "utils/files.h"
#include "utils/literals.h"

#include <QBuffer>
#include <QDataStream>
#include <QImageWriter>
#include <gtest/gtest.h>

#include <latch>
#include <thread>
#include <vector>

namespace orvel {
namespace {

QByteArray png(QSize size) {
    return test::encodePicture(test::twoColorPicture(size), "png");
}

TEST(SanitizeImage, TurnsAPhotoUprightShrinksItAndDropsItsMetadata) {
    const QByteArray photo = test::rotatedPhoto({4000, 3000});
    ASSERT_TRUE(photo.contains("Exif") && photo.contains("secret"));

    const SanitizedImage clean = sanitizeImage(photo);
    const QImage stored = QImage::fromData(clean.jpeg, "jpeg");
    EXPECT_EQ(stored.size(), QSize(1200, 1600));
    EXPECT_EQ(QSize(clean.width, clean.height), stored.size());
    EXPECT_TRUE(test::isRed(stored.pixelColor(600, 100)));
    EXPECT_TRUE(test::isBlue(stored.pixelColor(600, 1500)));
    EXPECT_FALSE(clean.jpeg.contains("Exif"));
    EXPECT_FALSE(clean.jpeg.contains("secret"));
}

TEST(SanitizeImage, ShrinksOnlyWhatIsTooLarge) {
    const std::pair<QSize, QSize> cases[] = {
        {{1600, 900}, {1600, 900}}, {{2000, 1000}, {1600, 800}}, {{1, 5000}, {1, 1600}}};
    for (const auto& [size, expected] : cases) {
        const SanitizedImage clean = sanitizeImage(png(size));
        EXPECT_EQ(QSize(clean.width, clean.height), expected) << size.width();
    }
}

TEST(DecodeImage, ReadsALargeGreyOrPalettePictureAtTheSizeItIsShown) {
    // Such pictures are decoded whole before they are scaled, in more memory than the image
    // library allows by itself: maps are often drawn so.
    QImage grey(6000, 6000, QImage::Format_Grayscale8);
    grey.fill(128);
    QImage palette(7000, 5000, QImage::Format_Indexed8);
    palette.setColorTable({qRgb(200, 0, 0), qRgb(0, 0, 200)});
    palette.fill(1);
    for (const QImage& picture : {grey, palette}) {
        const QImage shown = decodeImage(test::encodePicture(picture, "png"), 1000);
        EXPECT_EQ(std::max(shown.width(), shown.height()), 1000) << picture.format();
    }
}

/// Decodes `file` on a few threads at once, and fails unless that takes about the memory of one.
void expectLargePicturesTakenOneAtATime(const QByteArray& file) {
    // The heap is sampled, and a busy machine may let one decode's peak pass between two samples:
    // the most of a few decodes is the peak of one.
    qint64 one = 0;
    for (int decode = 0; decode < 3; ++decode) {
        one = std::max(one, test::peakHeapDuring([&] { std::ignore = decodeImage(file, 96); }));
    }
    constexpr int pictures = 3;
    const qint64 several = test::peakHeapDuring([&] {
        std::latch start(pictures);
        std::vector<std::jthread> decoders;
        for (int picture = 0; picture < pictures; ++picture) {
            decoders.emplace_back([&] {
                start.arrive_and_wait();
                EXPECT_FALSE(decodeImage(file, 96).isNull());
            });
        }
    });
    EXPECT_LT(several, one * 3 / 2) << one;
}

TEST(DecodeImage, TakesTheMemoryOfOneLargePictureAtATime) {
    // A small file may declare a picture of the largest size; a comment's few such pictures are
    // shown as thumbnails at once.
    QImage grey(6000, 6000, QImage::Format_Grayscale8);
    grey.fill(128);
    const QByteArray file = test::encodePicture(grey, "png");
    grey = {};
    expectLargePicturesTakenOneAtATime(file);
}

TEST(SanitizeImage, PutsTransparencyOnWhite) {
    QImage clear(8, 8, QImage::Format_ARGB32);
    clear.fill(Qt::transparent);
    const QByteArray jpeg = sanitizeImage(test::encodePicture(clear, "png")).jpeg;
    EXPECT_EQ(QImage::fromData(jpeg).pixelColor(4, 4), QColor(Qt::white));
}

TEST(SanitizeImage, RefusesJunkDrawingsAndHugePictures) {
    QByteArray huge = test::encodePicture(test::twoColorPicture({8, 8}), "jpeg");
    huge.replace(huge.indexOf("\xff\xc0") + 5, 4, "\xea\x60\xea\x60");
    const QByteArray svg = R"(<svg xmlns="http://www.w3.org/2000/svg" width="8" height="8"/>)";
    for (const QByteArray& bytes : {QByteArray(), QByteArray("text"), svg, huge}) {
        EXPECT_THROW(std::ignore = sanitizeImage(bytes), ImageFormatException);
    }
}

/// A GIF file of 24 × 16 pixels, red above blue, with an extension before its picture.
QByteArray smallGif() {
    return QByteArray::fromHex(
        "47494638396118001000f00000ff00000000ff21f90400000000002c00000000180010"
        "0000021a848fa9cbed0fa39cb4da6b82debcfb0f86e24896e689a6eaaa15003b");
}

/// A BMP file of 24 × 16 pixels coded in runs of bytes: blue rows under red ones.
QByteArray runCodedBmp() {
    QByteArray runs;
    for (int row = 0; row < 16; ++row) {
        // The bottom row comes first; each ends with its own code.
        runs += QByteArray::fromHex(row < 8 ? "18010000" : "18000000");
    }
    runs += QByteArray::fromHex("0001");
    QByteArray file;
    QDataStream out(&file, QIODevice::WriteOnly);
    out.setByteOrder(QDataStream::LittleEndian);
    const quint32 pixelsAt = 14 + 40 + 8;
    out.writeRawData("BM", 2);
    out << quint32(pixelsAt + runs.size()) << quint32(0) << pixelsAt;
    out << quint32(40) << qint32(24) << qint32(16) << quint16(1) << quint16(8) << quint32(1)
        << quint32(runs.size()) << quint32(0) << quint32(0) << quint32(2) << quint32(0);
    // Red, then blue, each as blue, green, red and a spare byte.
    out << quint32(0x00FF0000) << quint32(0x000000FF);
    return file + runs;
}

TEST(SanitizeImage, RefusesAPictureThatIsCutShort) {
    // Decoders of several formats fill the missing part with black and call that a success.
    QList<std::pair<const char*, QByteArray>> pictures{{"gif", smallGif()},
                                                       {"coded bmp", runCodedBmp()}};
    for (const char* format : {"jpeg", "png", "bmp"}) {
        pictures.append({format, test::encodePicture(test::twoColorPicture({300, 200}), format)});
    }
    // Runs that fill their last row leave nothing out, though no code ends them.
    EXPECT_NO_THROW(std::ignore = sanitizeImage(runCodedBmp().chopped(4)));
    for (const auto& [format, whole] : pictures) {
        const SanitizedImage clean = sanitizeImage(whole + "trailing");
        EXPECT_TRUE(test::isBlue(
            QImage::fromData(clean.jpeg).pixelColor(clean.width * 3 / 4, clean.height - 2)))
            << format;
        for (const qsizetype cut : {whole.size() / 3, whole.size() * 2 / 3}) {
            EXPECT_THROW(std::ignore = sanitizeImage(whole.left(cut)), ImageFormatException)
                << format << " " << cut;
        }
    }
}

TEST(SanitizeImage, RefusesAJpegOfEndlessScans) {
    // The decoder warns of a scan that codes again what one before it coded, and decodes it all
    // the same, over the whole picture each time.
    QByteArray progressive;
    QBuffer buffer(&progressive);
    buffer.open(QIODevice::WriteOnly);
    QImageWriter writer(&buffer, "jpeg");
    writer.setProgressiveScanWrite(true);
    ASSERT_TRUE(writer.write(test::twoColorPicture({400, 300})));
    const qsizetype lastScan = progressive.lastIndexOf("\xFF\xDA");
    const qsizetype end = progressive.lastIndexOf("\xFF\xD9");
    const QByteArray scan = progressive.sliced(lastScan, end - lastScan);
    const auto withScansAgain = [&](int times) {
        return progressive.first(end) + scan.repeated(times) + progressive.sliced(end);
    };

    EXPECT_EQ(sanitizeImage(withScansAgain(20)).width, 400);
    EXPECT_THROW(std::ignore = sanitizeImage(withScansAgain(200)), ImageFormatException);
}

// A GIF's picture takes the size of its screen, whatever size the reader first tells.
// Its frame is small, but the picture is made as large as the screen that the header gives.
TEST(DecodeImage, TakesTheMemoryOfOneGifOfALargeScreenAtATime) {
    QByteArray gif = smallGif();
    gif.replace(6, 4, QByteArray::fromHex("70177017"));
    expectLargePicturesTakenOneAtATime(gif);
}

TEST(SanitizeImage, ShrinksAGifThatIsTallerThanItSays) {
    QByteArray gif = smallGif();
    gif[8] = char(0x0E);
    gif[9] = char(0x2C);
    const SanitizedImage clean = sanitizeImage(gif);
    EXPECT_EQ(QSize(clean.width, clean.height), QSize(3, 1600));
}

// Rows of runs may end early or move past pixels, which the file then leaves unset: they are the
// first colour of the palette, and never what the memory held.
TEST(SanitizeImage, GivesThePixelsThatRunsPassOverTheFirstColour) {
    QByteArray bmp = runCodedBmp();
    const qsizetype pixelsAt = bmp.size() - 16 * 4 - 2;
    // The upper rows end at once; the lowest one moves five pixels right before its run.
    for (int row = 8; row < 16; ++row) {
        bmp[pixelsAt + row * 4] = 0;
        bmp[pixelsAt + row * 4 + 1] = 0;
    }
    bmp.replace(pixelsAt, 4,
                QByteArray::fromHex("00020500"
                                    "13010000"));
    const QImage image = decodeImage(bmp, 100);
    EXPECT_TRUE(test::isRed(image.pixelColor(12, 3)));
    EXPECT_TRUE(test::isRed(image.pixelColor(2, 15)));
    EXPECT_TRUE(test::isBlue(image.pixelColor(8, 15)));
    EXPECT_TRUE(test::isBlue(image.pixelColor(12, 14)));
}

// Phones append a short video or other data after a photo's end, and those bytes may be any,
// among them the two that begin a scan.
TEST(SanitizeImage, KeepsAPhotoWithDataAfterItsEnd) {
    const QByteArray photo = test::rotatedPhoto({400, 300});
    const QByteArray video = QByteArray("\x00\x00\x00\x18"
                                        "ftypmp42",
                                        12) +
                             QByteArray("\xFF\xDA\x00\x08", 4) + QByteArray(4096, '\x55');
    const SanitizedImage clean = sanitizeImage(photo + video);
    EXPECT_EQ(QSize(clean.width, clean.height), QSize(300, 400));
    EXPECT_THROW(std::ignore = sanitizeImage(photo.left(photo.size() - 200) + video),
                 ImageFormatException);
}

TEST(CropImage, CutsFromTheUprightPicture) {
    const QImage part =
        QImage::fromData(cropImage(test::rotatedPhoto({400, 300}), {0, 0.6, 1, 0.4}));
    EXPECT_EQ(part.size(), QSize(300, 160));
    EXPECT_TRUE(test::isBlue(part.pixelColor(10, 10)));
}

class ImageAttachment : public testing::Test {
protected:
    QString file(const QString& name, const QByteArray& bytes) {
        return test::makeFile(profile.outsidePath(name), bytes);
    }
    QList<ImageAsset> pick(const QStringList& paths, const ImageAttachmentService::Cropper& crop) {
        dialogs.filesToPick = {paths};
        return test::await(service.pickAndImport(
            crop, [this] { notOnDevice = true; }, [this] { ++toldUnusable; }));
    }

    test::TempProfile profile;
    test::ScriptedFileDialogs dialogs;
    ImageAttachmentService service{dialogs, profile.folders(), profile.preferences()};
    bool notOnDevice = false;
    int toldUnusable = 0;
};

TEST_F(ImageAttachment, StoresTheUsableOnesOfSeveralWithoutCropping) {
    const auto assets =
        pick({file(u"junk.png"_s, "junk"), file(u" well .png"_s, png({40, 20}))},
             [](const QByteArray&) { return readyTask(std::optional<QByteArray>()); });
    ASSERT_EQ(assets.size(), 1);
    EXPECT_EQ(assets[0].label, u"well"_s);
    EXPECT_EQ(assets[0].path, profile.supportPath(u"comment_images/%1.jpg"_s.arg(assets[0].id)));
    EXPECT_EQ(assets[0].byteSize, readFile(assets[0].path).size());
}

TEST_F(ImageAttachment, APictureThatNoRecordCameToNameGoesAtTheNextStart) {
    // A kill right after the pictures were stored, before the caller listed any of them.
    const auto assets =
        pick({file(u"a.png"_s, png({40, 20})), file(u"b.png"_s, png({20, 40}))},
             [](const QByteArray&) { return readyTask(std::optional<QByteArray>()); });
    ASSERT_EQ(assets.size(), 2);
    const QString listed = assets[0].path;
    profile.reopenPreferences();

    UnsentImageJournal(
        WorkJournal(profile.preferences(), unsentImageJournalKey),
        [&] { return profile.supportPath(u"comment_images"_s); }, u"next run"_s)
        .sweep([&](const QString& path) { return path == listed; }, {});
    EXPECT_TRUE(QFile::exists(listed));
    EXPECT_FALSE(QFile::exists(assets[1].path));
}

TEST_F(ImageAttachment, ItsSweepKeepsWhatItStoredAndTheNextStartDeletesIt) {
    const auto assets = pick({file(u"a.png"_s, png({40, 20}))}, [](const QByteArray& bytes) {
        return readyTask(std::optional(bytes));
    });
    ASSERT_EQ(assets.size(), 1);
    // Another install in the same process begins a run of its own, and leaves this one's alone.
    test::TempProfile otherProfile;
    ImageAttachmentService other{dialogs, otherProfile.folders(), otherProfile.preferences()};
    service.unsentImages().sweep([](const QString&) { return false; }, {});
    EXPECT_TRUE(QFile::exists(assets[0].path));

    ImageAttachmentService nextStart{dialogs, profile.folders(), profile.preferences()};
    nextStart.unsentImages().sweep([](const QString&) { return false; }, {});
    EXPECT_FALSE(QFile::exists(assets[0].path));
}

TEST_F(ImageAttachment, LabelsAPictureOnOneLineWhateverItsFileIsCalled) {
    const auto assets =
        pick({file(u"well\nside.png"_s, png({40, 20})), file(u"\u0007side\t.png"_s, png({40, 20}))},
             [](const QByteArray&) { return readyTask(std::optional<QByteArray>()); });
    ASSERT_EQ(assets.size(), 2);
    EXPECT_EQ(assets[0].label, u"well side"_s);
    EXPECT_EQ(assets[1].label, u"side"_s);
}

TEST_F(ImageAttachment, SaysOnceThatSomePickedFilesHeldNoPicture) {
    const auto keep = [](const QByteArray& bytes) { return readyTask(std::optional(bytes)); };
    const auto cancel = [](const QByteArray&) { return readyTask(std::optional<QByteArray>()); };
    const QString good = file(u"good.png"_s, png({40, 20}));
    const QString junk = file(u"junk.png"_s, "GIF89a");
    const QString gone = profile.outsidePath(u"gone.png"_s);
    const std::tuple<QStringList, ImageAttachmentService::Cropper, int, int> cases[] = {
        {{junk, gone, good}, keep, 1, 1},
        {{good, good}, keep, 2, 0},
        {{junk}, keep, 0, 1},
        {{good}, cancel, 0, 0}};
    for (const auto& [files, crop, stored, told] : cases) {
        toldUnusable = 0;
        EXPECT_EQ(pick(files, crop).size(), stored) << files.join(u' ').toStdString();
        EXPECT_EQ(toldUnusable, told) << files.join(u' ').toStdString();
    }
}

TEST_F(ImageAttachment, ASinglePictureGoesThroughTheCropper) {
    using Answer = QCoro::Task<std::optional<QByteArray>>;
    const QStringList one{file(u"a.png"_s, png({40, 20}))};
    EXPECT_TRUE(pick(one, [](auto) { return readyTask(std::optional<QByteArray>()); }).isEmpty());
    EXPECT_EQ(pick(one, [](auto) { return readyTask(std::optional(png({10, 10}))); }).at(0).width,
              10);
    EXPECT_EQ(pick(one, [](auto) -> Answer { throw ImageFormatException(); }).at(0).width, 40);
    EXPECT_FALSE(notOnDevice);
    EXPECT_TRUE(pick({}, {}).isEmpty());
    EXPECT_TRUE(notOnDevice);
}

} // namespace
} // namespace orvel
