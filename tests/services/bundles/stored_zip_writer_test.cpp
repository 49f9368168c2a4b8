/*
 * Writes archives into temporary folders and checks them three ways: by raw header bytes, through
 * ZipReader, and with the unzip program. A writer is opened on a path, takes entries by bytes, by
 * file or by a reserved place that is filled later, and is then finished or aborted. The archive
 * is read back after finish(), since the end record that readers look for comes last. Names that
 * are refused must throw and leave the writer fit for further entries.
 */
#include "services/bundles/stored_zip_writer.h"

#include "bundle_fixture.h"
#include "utils/files.h"
#include "utils/literals.h"
#include "utils/zip/zip_reader.h"

#include <QDateTime>
#include <QProcess>
#include <QtEndian>

#include <gtest/gtest.h>

namespace orvel::test {
namespace {

// ZIP numbers are little-endian and may lie at odd offsets, so they are read from the raw pointer.
// Nothing checks the range: four bytes must follow `at`.
quint32 u32At(const QByteArray& bytes, qsizetype at) {
    return qFromLittleEndian<quint32>(bytes.constData() + at);
}

quint16 u16At(const QByteArray& bytes, qsizetype at) {
    return qFromLittleEndian<quint16>(bytes.constData() + at);
}

TEST(StoredZipWriter, AnEmptyArchiveIsTheEndRecordAlone) {
    QTemporaryDir folder;
    const QString path = folder.filePath(u"empty.zip"_s);
    StoredZipWriter::open(path)->finish();
    const QByteArray bytes = readFile(path);
    // The end record is 22 bytes: a signature of 4, then 18 of counts, sizes, offset and comment
    // length, all zero here.
    ASSERT_EQ(bytes.size(), 22);
    EXPECT_EQ(u32At(bytes, 0), 0x06054B50u);
    EXPECT_EQ(bytes.sliced(4), QByteArray(18, '\0'));
}

TEST(StoredZipWriter, WritesEntriesThatOtherToolsRead) {
    QTemporaryDir folder;
    const QString source = makeFile(folder.filePath(u"source.bin"_s), QByteArray(3'000'000, 'a'));
    const QString path = folder.filePath(u"out/archive.zip"_s);
    const auto writer = StoredZipWriter::open(path);
    // Exactly as many bytes as "hello" has. The place is filled after three later entries are
    // written, so its data and checksum must be put in behind them.
    const auto reserved = writer->reserve(u"first.json"_s, 5);
    writer->addBytes(u"empty"_s, {});
    writer->addBytes(u"Łódź/ünïcode.txt"_s, "text");
    QByteArray observed;
    writer->addFile(u"audio/big.bin"_s, source, [&](QByteArrayView chunk) { observed += chunk; });
    writer->fill(reserved, "hello");
    writer->finish();
    // A second finish() must change nothing; the checks below read the file as it stands after
    // both.
    writer->finish();

    EXPECT_EQ(observed.size(), 3'000'000);
    QProcess unzip;
    unzip.start(u"unzip"_s, {u"-tq"_s, path});
    // Asserted, because the exit code means nothing if the program did not start or did not end.
    ASSERT_TRUE(unzip.waitForFinished());
    EXPECT_EQ(unzip.exitCode(), 0) << unzip.readAll().toStdString();

    ZipReader archive(path);
    ASSERT_EQ(archive.entries().size(), 4);
    EXPECT_EQ(archive.entries()[0].name, u"first.json"_s);
    EXPECT_EQ(archive.read(archive.entries()[0], 100), "hello");
    EXPECT_EQ(archive.entries()[1].crc32, 0u);
    EXPECT_EQ(archive.entries()[2].name, u"Łódź/ünïcode.txt"_s);
    EXPECT_EQ(archive.read(archive.entries()[3], anyFileSize), readFile(source));

    // Stored, with UTF-8 names, and the name's length in bytes.
    const QByteArray bytes = readFile(path);
    // The first local header starts at byte 0: signature 4 and version 2 put the flags at 6 and
    // the method at 8. Bit 11, 0x0800, marks UTF-8 names.
    EXPECT_EQ(u16At(bytes, 6), 0x0800);
    EXPECT_EQ(u16At(bytes, 8), 0);
}

TEST(StoredZipWriter, RefusesANameLongerThanItsHeaderField) {
    QTemporaryDir folder;
    const QString path = folder.filePath(u"names.zip"_s);
    const auto writer = StoredZipWriter::open(path);
    // The name's length has 16 bits, so 65,535 one-byte letters just fit and one more does not.
    writer->addBytes(QString(65'535, u'a'), "fits");
    EXPECT_THROW(writer->addBytes(QString(65'535, u'a') + u'b', "overflows"), std::runtime_error);
    writer->finish();
    const ZipReader archive(path);
    ASSERT_EQ(archive.entries().size(), 1);
    EXPECT_EQ(archive.entries()[0].name.size(), 65'535);
}

TEST(StoredZipWriter, RefusesANameThatUnpacksElsewhereThanItSays) {
    QTemporaryDir folder;
    const QString path = folder.filePath(u"names.zip"_s);
    const auto writer = StoredZipWriter::open(path);
    // Among these are a step to the parent, an absolute path, a drive letter, backslashes, an
    // empty segment, a dot segment and a zero character inside a name.
    for (const QString& name :
         {u"projects/../../x.orvel"_s, u"/tmp/x"_s, u"C:x"_s, u"projects\\..\\x"_s, u"a//b"_s,
          u"./a"_s, u""_s, u"audio/a"_s + QChar(0) + u"b.m4a"_s}) {
        EXPECT_THROW(writer->addBytes(name, "escapes"), std::runtime_error) << name.toStdString();
        EXPECT_THROW((void)writer->reserve(name, 1), std::runtime_error) << name.toStdString();
    }
    writer->addBytes(u"projects/p-1.orvel"_s, "stays");
    writer->finish();
    const ZipReader archive(path);
    ASSERT_EQ(archive.entries().size(), 1);
    EXPECT_EQ(archive.entries()[0].name, u"projects/p-1.orvel"_s);
}

TEST(StoredZipWriter, AddsZip64RecordsOnlyBeyondTheClassicCounts) {
    QTemporaryDir folder;
    // 65,535 is the largest count that 16 bits hold, and it still has to be written the classic
    // way. One entry more needs the Zip64 records.
    for (const int count : {65'535, 65'536}) {
        const QString path = folder.filePath(u"%1.zip"_s.arg(count));
        const auto writer = StoredZipWriter::open(path);
        for (int index = 0; index < count; ++index) {
            writer->addBytes(QString::number(index), "x");
        }
        writer->finish();
        const QByteArray bytes = readFile(path);
        const QByteArray end = bytes.last(22);
        ASSERT_EQ(u32At(end, 0), 0x06054B50u);
        if (count == 65'535) {
            EXPECT_EQ(u16At(end, 10), 65'535);
            // A Zip64 locator would take the 20 bytes before the end record; the 56 bytes before
            // the locator are the Zip64 end record.
            EXPECT_NE(u32At(bytes, bytes.size() - 22 - 20), 0x07064B50u);
        } else {
            EXPECT_EQ(u16At(end, 10), 0xFFFF);
            EXPECT_EQ(u32At(end, 16), 0xFFFFFFFFu);
            EXPECT_EQ(u32At(bytes, bytes.size() - 22 - 20), 0x07064B50u);
            EXPECT_EQ(u32At(bytes, bytes.size() - 22 - 20 - 56), 0x06064B50u);
        }
        EXPECT_EQ(ZipReader(path).entries().size(), count);
    }
}

TEST(StoredZipWriter, DatesEntriesTheWayOlderSystemsDid) {
    const QDateTime local(QDate(2024, 3, 5), QTime(14, 7, 9));
    // Hours shift by 11, minutes by 5, and seconds count in twos: 14 * 2048 + 7 * 32 + 9 / 2 =
    // 28672 + 224 + 4 = 28900.
    EXPECT_EQ(StoredZipWriter::dosTime(local), 28900);
    // Years count from 1980: 44 * 512 + 3 * 32 + 5 = 22528 + 96 + 5 = 22629.
    EXPECT_EQ(StoredZipWriter::dosDate(local), 22629);
}

TEST(StoredZipWriter, AbortDeletesTheArchiveEvenWhenFinished) {
    QTemporaryDir folder;
    const QString path = folder.filePath(u"a.zip"_s);
    const auto writer = StoredZipWriter::open(path);
    writer->addBytes(u"x"_s, "y");
    writer->finish();
    ASSERT_TRUE(QFile::exists(path));
    writer->abort();
    EXPECT_FALSE(QFile::exists(path));
    EXPECT_THROW(writer->addBytes(u"z"_s, "z"), std::runtime_error);
}

} // namespace
} // namespace orvel::test
