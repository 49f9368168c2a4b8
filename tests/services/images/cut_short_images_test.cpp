/*
 * Builds small GIF and BMP files byte by byte, adds some from Qt's own writer, and uses them to
 * test how decodeImage() treats a file that ends too soon. Every picture shows the same four
 * quarters, so one expected image serves nearly all layouts. Each file is first decoded by Qt
 * directly, which proves that it was made correctly. It must then pass decodeImage() whole, and is
 * finally cut at every length, where a cut that Qt would turn into a different picture has to be
 * refused.
 */
#include "services/images/image_codec.h"
#include "support/images/photos.h"

#include <QBuffer>
#include <QDataStream>
#include <QImageReader>
#include <gtest/gtest.h>

namespace orvel {
namespace {

// Pictures of four colours in quarters, made by hand in each layout that writers use, so that a
// check of a file's end is tried against every one. The width is odd, so that rows are padded.
constexpr int width = 21;
constexpr int height = 14;
// The position in this array is the colour index used in all the palettes below. Index 0 is red
// and not black, so pixels that were never written can be told from the first colour once decoded.
const QRgb colours[] = {qRgb(255, 0, 0), qRgb(0, 255, 0), qRgb(0, 0, 255), qRgb(255, 255, 255)};

// Adds 2 for the lower half and 1 for the right one. With a width of 21 the left half has columns
// 0 to 9 and the right one 10 to 20, so (15, 10) gives 2 + 1 = 3. A count of 2 folds this to 1,
// which leaves a left and a right half only.
int colourAt(int x, int y, int count = 4) {
    return ((y < height / 2 ? 0 : 2) + (x < width / 2 ? 0 : 1)) % count;
}

QImage quarters(int count = 4) {
    QImage image(width, height, QImage::Format_RGB32);
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x) {
            image.setPixel(x, y, colours[colourAt(x, y, count)]);
        }
    }
    return image;
}

// Collects bytes with the lowest first, as GIF and BMP both store numbers. Each writing call
// returns the object itself, so the fields of a header can be chained in their order in the file.
class LittleEndian {
public:
    LittleEndian& u8(int value) { return bytes(QByteArray(1, char(value))); }
    LittleEndian& u16(int value) { return u8(value & 0xFF).u8((value >> 8) & 0xFF); }
    // Negative values come out in two's complement, which the height of a top-down BMP relies on:
    // -14 is written as F2 FF FF FF.
    LittleEndian& u32(qint64 value) { return u16(int(value & 0xFFFF)).u16(int(value >> 16)); }
    LittleEndian& bytes(const QByteArray& more) {
        _out += more;
        return *this;
    }
    // A reference into the object, so the result of a temporary one has to be used up or copied
    // within the same statement, as the callers do.
    [[nodiscard]] const QByteArray& out() const { return _out; }

private:
    QByteArray _out;
};

// ---- GIF

struct Gif {
    bool localTable = false;
    bool interlaced = false;
    // The code size that the frame states; 2 bits are enough for four colours. The codes
    // themselves are one bit wider, to make room for the clear and end codes.
    int codeSize = 2;
    bool extensions = false;
    bool secondFrame = false;
};

/// Codes of one bit width each, the table cleared before it would grow.
QByteArray lzw(const QList<int>& pixels, int codeSize) {
    // With a code size of 2 the clear code is 4, the end code 5 and the first free table entry 6.
    // A second literal fills entry 6 and a third would fill 7, after which codes grow to 4 bits.
    // Clearing after every 2 literals keeps them at 3.
    const int clear = 1 << codeSize;
    const int literalsPerClear = clear - 2;
    QByteArray packed;
    quint32 bits = 0;
    int bitCount = 0;
    // Codes fill each byte from its lowest bit. At most 7 bits are left over before a code of at
    // most 9 comes in, so the 32 bits of the buffer are plenty.
    const auto put = [&](int code) {
        bits |= quint32(code) << bitCount;
        bitCount += codeSize + 1;
        while (bitCount >= 8) {
            packed += char(bits & 0xFF);
            bits >>= 8;
            bitCount -= 8;
        }
    };
    for (qsizetype i = 0; i < pixels.size(); ++i) {
        // True for the first pixel as well, so the stream opens with a clear code.
        if (i % literalsPerClear == 0) {
            put(clear);
        }
        put(pixels[i]);
    }
    put(clear + 1);
    // The last bits go out in a byte of their own, with zeros above them; without it the end code
    // could be lost.
    if (bitCount > 0) {
        packed += char(bits & 0xFF);
    }
    return packed;
}

// Splits data into blocks of at most 255 bytes, each behind its length, and closes with an empty
// block. So 600 bytes become blocks of 255, 255 and 90 and a zero, and empty data becomes the zero
// alone.
QByteArray subBlocks(const QByteArray& data) {
    QByteArray out;
    for (qsizetype at = 0; at < data.size(); at += 255) {
        const QByteArray block = data.mid(at, 255);
        out += char(block.size()) + block;
    }
    return out + '\0';
}

QList<int> gifRows(bool interlaced) {
    QList<int> rows;
    if (!interlaced) {
        for (int y = 0; y < height; ++y) {
            rows.append(y);
        }
        return rows;
    }
    // The four passes of an interlaced GIF. For 14 rows they give 0, 8, then 4, 12, then 2, 6, 10,
    // then the odd rows from 1 to 13, so each row comes exactly once.
    for (const auto& [start, step] : {std::pair{0, 8}, {4, 8}, {2, 4}, {1, 2}}) {
        for (int y = start; y < height; y += step) {
            rows.append(y);
        }
    }
    return rows;
}

QByteArray gifFile(const Gif& gif) {
    QByteArray table;
    for (int i = 0; i < 4; ++i) {
        table += char(qRed(colours[i])) + QByteArray(1, char(qGreen(colours[i]))) +
                 char(qBlue(colours[i]));
    }
    LittleEndian out;
    // In 0x81 the top bit announces a table and the low bits, 1, give its size as 2 to the power
    // of 1 + 1, four colours. With a local table the flag is 0 here, and the same value goes into
    // the flags of the frame.
    out.bytes("GIF89a").u16(width).u16(height).u8(gif.localTable ? 0x00 : 0x81).u8(0).u8(0);
    if (!gif.localTable) {
        out.bytes(table);
    }
    if (gif.extensions) {
        // A comment of several full sub-blocks, an empty extension and a loop of the animation.
        out.u8(0x21).u8(0xFE).bytes(subBlocks(QByteArray(600, ';')));
        out.u8(0x21).u8(0xFE).u8(0);
        out.u8(0x21).u8(0xFF).u8(11).bytes("NETSCAPE2.0").u8(3).u8(1).u16(0).u8(0);
        out.u8(0x21).u8(0xF9).u8(4).u8(0).u16(10).u8(0).u8(0);
    }
    QList<int> pixels;
    for (const int y : gifRows(gif.interlaced)) {
        for (int x = 0; x < width; ++x) {
            pixels.append(colourAt(x, y));
        }
    }
    const int flags = (gif.localTable ? 0x81 : 0) | (gif.interlaced ? 0x40 : 0);
    out.u8(0x2C).u16(0).u16(0).u16(width).u16(height).u8(flags);
    if (gif.localTable) {
        out.bytes(table);
    }
    out.u8(gif.codeSize).bytes(subBlocks(lzw(pixels, gif.codeSize)));
    if (gif.secondFrame) {
        // This frame has no table of its own and depends on the global one, so secondFrame must
        // not be combined with localTable. It is all white, so a decoder that gave back the last
        // frame would be noticed.
        out.u8(0x2C).u16(0).u16(0).u16(width).u16(height).u8(0);
        out.u8(gif.codeSize).bytes(subBlocks(lzw(QList<int>(width * height, 3), gif.codeSize)));
    }
    return out.u8(0x3B).out();
}

// ---- BMP

enum class Coding { plain, runsOfBytes, runsOfNibbles, bitfields };

struct Bmp {
    // Chooses the layout of the header: 12 for core, 40 for the common one, 108 for v4 and 124 for
    // v5.
    int headerSize = 40;
    int bits = 24;
    Coding coding = Coding::plain;
    bool topDown = false;
    /// Colours in the palette; 0 for all that the depth can tell apart.
    int paletteSize = 0;
    /// Bytes between the palette and the pixels.
    int gap = 0;
};

// One row without compression, padded to four bytes. Depths up to 8 store palette indices, the
// others the colour itself, with blue first.
QByteArray plainRow(const Bmp& bmp, int y) {
    QByteArray row;
    quint32 acc = 0;
    int accBits = 0;
    for (int x = 0; x < width; ++x) {
        const int index = colourAt(x, y, bmp.bits == 1 ? 2 : 4);
        const QRgb rgb = colours[index];
        if (bmp.bits <= 8) {
            // Indices fill a byte from its highest bit down: at 4 bits, indices 0 and 1 make 0x01.
            acc = (acc << bmp.bits) | quint32(index);
            accBits += bmp.bits;
            if (accBits == 8) {
                row += char(acc);
                acc = accBits = 0;
            }
        } else if (bmp.bits == 16) {
            // Bit fields give green six bits and move red up by one, which has to agree with the
            // masks that bmpFile() writes for 16 bits. Without them each colour has five.
            const bool sixBitGreen = bmp.coding == Coding::bitfields;
            const int value =
                sixBitGreen ? (qRed(rgb) >> 3) << 11 | (qGreen(rgb) >> 2) << 5 | qBlue(rgb) >> 3
                            : (qRed(rgb) >> 3) << 10 | (qGreen(rgb) >> 3) << 5 | qBlue(rgb) >> 3;
            row += LittleEndian().u16(value).out();
        } else {
            row += LittleEndian().u8(qBlue(rgb)).u8(qGreen(rgb)).u8(qRed(rgb)).out();
            if (bmp.bits == 32) {
                row += '\0';
            }
        }
    }
    // An odd width leaves a byte half filled: at one bit, 21 pixels leave 5 bits over, which are
    // shifted up by 3 to start at the top.
    if (accBits > 0) {
        row += char(acc << (8 - accBits));
    }
    // A row of 24 bits has 63 bytes and gets 1 more. The outer remainder keeps a row that already
    // fits from getting 4.
    return row + QByteArray((4 - row.size() % 4) % 4, '\0');
}

/// Each row in another way: taken as it is, as two runs, or with a move right over its start.
QByteArray runRow(bool nibbles, int y) {
    const int left = colourAt(0, y);
    const int right = colourAt(width - 1, y);
    // A run of nibbles repeats the two halves of its byte in turn, so one colour must stand in
    // both: index 1 becomes 0x11.
    const auto twice = [nibbles](int index) { return nibbles ? index << 4 | index : index; };
    LittleEndian out;
    if (y % 3 == 0) {
        QByteArray taken;
        for (int x = 0; x < width; x += nibbles ? 2 : 1) {
            const int next = x + 1 < width ? colourAt(x + 1, y) : 0;
            taken += char(nibbles ? colourAt(x, y) << 4 | next : colourAt(x, y));
        }
        // Pixels taken as they are follow a zero and their count, and must fill an even number of
        // bytes: 21 bytes, or 11 for nibbles, get one more.
        out.u8(0).u8(width).bytes(taken + QByteArray(taken.size() % 2, '\0'));
    } else {
        // Pixels that a move passes over keep what the picture held before, index 0 after
        // clearing. The move is therefore used only where the left colour is 0.
        const int skipped = y % 3 == 2 && left == 0 ? 3 : 0;
        if (skipped > 0) {
            out.u8(0).u8(2).u8(skipped).u8(0);
        }
        // The parts always add up to the width: 10 and 11 without a move, and 3 passed over, then
        // 7 and 11, with one.
        out.u8(width / 2 - skipped).u8(twice(left)).u8(width - width / 2).u8(twice(right));
    }
    return out.out();
}

QByteArray bmpFile(const Bmp& bmp) {
    const bool indexed = bmp.bits <= 8;
    const int paletteSize = indexed ? (bmp.paletteSize > 0 ? bmp.paletteSize : 1 << bmp.bits) : 0;
    const bool core = bmp.headerSize == 12;
    // A header of 40 bytes has no room for the masks, so they follow it; longer headers hold them
    // as fields of their own.
    const bool masksAfterHeader = bmp.coding == Coding::bitfields && bmp.headerSize == 40;
    QByteArray pixels;
    for (int row = 0; row < height; ++row) {
        // BMP rows run from the bottom up unless the height is negative, so the last row of the
        // picture is normally written first.
        const int y = bmp.topDown ? row : height - 1 - row;
        if (bmp.coding == Coding::runsOfBytes || bmp.coding == Coding::runsOfNibbles) {
            pixels += runRow(bmp.coding == Coding::runsOfNibbles, y);
            // Each row of runs closes with 00 00, the end of a line, and the last with 00 01, the
            // end of the bitmap.
            pixels += row + 1 < height ? QByteArray(2, '\0') : QByteArray::fromHex("0001");
        } else {
            pixels += plainRow(bmp, y);
        }
    }
    const int compression = bmp.coding == Coding::runsOfBytes     ? 1
                            : bmp.coding == Coding::runsOfNibbles ? 2
                            : bmp.coding == Coding::bitfields     ? 3
                                                                  : 0;
    LittleEndian masks;
    if (bmp.bits == 16) {
        masks.u32(0xF800).u32(0x07E0).u32(0x001F);
    } else {
        masks.u32(0xFF0000).u32(0xFF00).u32(0xFF);
    }
    LittleEndian header;
    if (core) {
        // A core header has 16-bit sizes and no field for compression or palette size, so it can
        // go only with plain coding and a full palette.
        header.u32(12).u16(width).u16(height).u16(1).u16(bmp.bits);
    } else {
        header.u32(bmp.headerSize).u32(width).u32(bmp.topDown ? -height : height).u16(1);
        header.u16(bmp.bits).u32(compression).u32(pixels.size()).u32(2835).u32(2835);
        // The number of colours is stated only for a shortened palette; 0 stands for all that the
        // depth allows.
        header.u32(indexed && bmp.paletteSize > 0 ? paletteSize : 0).u32(0);
        if (bmp.headerSize > 40) {
            // The masks fill bytes 40 to 51 of a longer header, as zeros where they are not used.
            // The remainder up to headerSize, 56 bytes for v4, is zero.
            header.bytes(compression == 3 ? masks.out() : QByteArray(12, '\0'));
            header.bytes(QByteArray(bmp.headerSize - 52, '\0'));
        }
    }
    QByteArray palette;
    for (int i = 0; i < paletteSize; ++i) {
        // The four colours repeat through a longer palette, so entries that no pixel uses are
        // filled too.
        const QRgb rgb = colours[i % 4];
        palette += LittleEndian().u8(qBlue(rgb)).u8(qGreen(rgb)).u8(qRed(rgb)).out();
        if (!core) {
            palette += '\0';
        }
    }
    const QByteArray beforePixels = header.out() + (masksAfterHeader ? masks.out() : QByteArray()) +
                                    palette + QByteArray(bmp.gap, '\x7F');
    // The file header takes 14 bytes, so a plain file of 24 bits has its pixels at 14 + 40 = 54.
    // Palette, masks and gap move them further back, and the decoder finds them by this number.
    const qint64 pixelsAt = 14 + beforePixels.size();
    return LittleEndian().bytes("BM").u32(pixelsAt + pixels.size()).u32(0).u32(pixelsAt).out() +
           beforePixels + pixels;
}

QByteArray written(const QImage& image, const char* format) {
    QBuffer buffer;
    buffer.open(QIODevice::WriteOnly);
    EXPECT_TRUE(image.save(&buffer, format)) << format;
    return buffer.data();
}

/// As the decoder gives it, read into a cleared picture, where what runs pass over has the first
/// colour.
QImage decodedAsItIs(const QByteArray& bytes) {
    QBuffer buffer;
    buffer.setData(bytes);
    QImageReader reader(&buffer);
    // With the reader's own size and format the picture can be decoded into in place, so pixels
    // that the file never sets keep the 0 filled in below.
    QImage image(reader.size(), reader.imageFormat());
    image.fill(0);
    return reader.read(&image) ? image.convertToFormat(QImage::Format_RGB32) : QImage();
}

/// Alike but for the bits that a depth of 16 drops.
bool alike(const QImage& one, const QImage& other) {
    // Pixels are compared only for equal sizes, as other.pixel() would otherwise be asked for
    // points outside. Five bits turn 255 into as little as 248, a difference of 7, which the limit
    // of 8 lets pass.
    if (one.size() != other.size()) {
        return false;
    }
    for (int y = 0; y < one.height(); ++y) {
        for (int x = 0; x < one.width(); ++x) {
            const QRgb a = one.pixel(x, y);
            const QRgb b = other.pixel(x, y);
            if (std::abs(qRed(a) - qRed(b)) > 8 || std::abs(qGreen(a) - qGreen(b)) > 8 ||
                std::abs(qBlue(a) - qBlue(b)) > 8) {
                return false;
            }
        }
    }
    return true;
}

struct Picture {
    const char* name;
    QByteArray bytes;
    QImage expected;
};

// All of these expect the four quarters, except the one-bit BMP, which can show two colours and
// expects the left and right halves.
QList<Picture> wholePictures() {
    QList<Picture> pictures{
        {"gif", gifFile({}), quarters()},
        {"gif of codes of 8 bits", gifFile({.codeSize = 8}), quarters()},
        {"interlaced gif", gifFile({.interlaced = true}), quarters()},
        {"gif with a local table", gifFile({.localTable = true}), quarters()},
        {"gif with extensions", gifFile({.extensions = true}), quarters()},
        {"animated gif", gifFile({.extensions = true, .secondFrame = true}), quarters()},
        {"bmp of one bit", bmpFile({.bits = 1}), quarters(2)},
        {"bmp of four bits", bmpFile({.bits = 4}), quarters()},
        {"bmp of eight bits", bmpFile({.bits = 8}), quarters()},
        {"bmp of a short palette", bmpFile({.bits = 8, .paletteSize = 4}), quarters()},
        {"bmp of 16 bits", bmpFile({.bits = 16}), quarters()},
        {"bmp of 24 bits", bmpFile({}), quarters()},
        {"bmp of 32 bits", bmpFile({.bits = 32}), quarters()},
        {"bmp of 16-bit fields", bmpFile({.bits = 16, .coding = Coding::bitfields}), quarters()},
        {"bmp of 32-bit fields", bmpFile({.bits = 32, .coding = Coding::bitfields}), quarters()},
        {"top-down bmp", bmpFile({.topDown = true}), quarters()},
        {"core bmp", bmpFile({.headerSize = 12}), quarters()},
        {"core bmp of 8 bits", bmpFile({.headerSize = 12, .bits = 8}), quarters()},
        {"bmp with a gap", bmpFile({.bits = 8, .gap = 6}), quarters()},
        {"v4 bmp", bmpFile({.headerSize = 108, .bits = 32, .coding = Coding::bitfields}),
         quarters()},
        {"v5 bmp", bmpFile({.headerSize = 124}), quarters()},
        {"bmp of runs of bytes",
         bmpFile({.bits = 8, .coding = Coding::runsOfBytes, .paletteSize = 4}), quarters()},
        {"bmp of runs of nibbles", bmpFile({.bits = 4, .coding = Coding::runsOfNibbles}),
         quarters()},
    };
    const QImage image = quarters();
    for (const QImage::Format format : {QImage::Format_RGB32, QImage::Format_ARGB32,
                                        QImage::Format_Indexed8, QImage::Format_Mono}) {
        const QImage converted = image.convertToFormat(format);
        // Converting to fewer colours may change the picture, so the file is compared with the
        // converted image and not with quarters().
        pictures.append({"bmp from the writer", written(converted, "bmp"),
                         converted.convertToFormat(QImage::Format_RGB32)});
    }
    return pictures;
}

// A check of the end must let every whole picture through, and must stop every cut one that the
// decoder would give back otherwise than whole.
TEST(SanitizeImage, TakesEveryWholePictureAndNoneCutShort) {
    for (const auto& [name, bytes, expected] : wholePictures()) {
        // Tests the test's own files against Qt first, so that a failure further down is one of
        // decodeImage() and not of a file made wrongly.
        ASSERT_TRUE(alike(decodedAsItIs(bytes), expected))
            << name << ": the picture is made wrongly";
        // Bytes after the end do not make a file cut short, so the picture must pass with them as
        // well.
        for (const QByteArray& whole : {bytes, bytes + QByteArray(7, '\0') + "trailing"}) {
            try {
                EXPECT_TRUE(alike(decodeImage(whole, 100), expected)) << name;
                // Scaled to a longest side of 7, 21 by 14 becomes 7 by 4.67, rounded to 5. The
                // limit of 100 above leaves the size as it is.
                EXPECT_EQ(decodeImage(whole, 7).size(), QSize(7, 5)) << name;
            } catch (const ImageFormatException&) {
                ADD_FAILURE() << name << " was refused";
            }
        }
        for (qsizetype cut = 1; cut < bytes.size(); ++cut) {
            const QByteArray part = bytes.left(cut);
            const QImage decoded = decodedAsItIs(part);
            // Cuts that Qt cannot decode, or still decodes in full, are left open: decodeImage()
            // may take or refuse them. What it must not do is give back a picture that is partly
            // missing.
            if (!decoded.isNull() && !alike(decoded, expected)) {
                EXPECT_THROW(std::ignore = decodeImage(part, 100), ImageFormatException)
                    << name << " cut to " << cut << " of " << bytes.size();
            }
        }
    }
}

} // namespace
} // namespace orvel
