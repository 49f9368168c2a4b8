/*
 * Checks ZipWriter against the unzip tool and ZipReader against archives made by the zip tool, so
 * that a mistake shared by the two classes does not go unseen. The fixture gives a test its own
 * folder, the path of one archive in it, and a long text to pack. Other tests forge a directory
 * record, cancel a write or open what is no archive, and then look at the error and at the files
 * left behind.
 */
#include "support/waiting.h"
#include "utils/child_process.h"
#include "utils/files.h"
#include "utils/literals.h"
#include "utils/zip/zip_reader.h"
#include "utils/zip/zip_writer.h"

#include <QDir>
#include <QTemporaryDir>
#include <QtEndian>
#include <gmock/gmock.h>

namespace orvel {
namespace {

using testing::ThrowsMessage;

class Zip : public testing::Test {
protected:
    // Runs a script in the test's folder and returns its output. The folder goes in as $0, so its
    // path needs no quoting within the script. With -e the script stops at the first command that
    // fails, which the expectation then reports along with the error output.
    [[nodiscard]] QByteArray shell(const QString& script) const {
        const auto result =
            test::await(runProcess(u"sh"_s, {u"-ec"_s, u"cd \"$0\"; "_s + script, folder.path()}));
        EXPECT_TRUE(result.succeeded()) << result.errorOutput;
        return result.output;
    }

    /// An archive of one entry, with one field of its directory record overwritten.
    [[nodiscard]] ZipReader forged(qsizetype field, quint32 value) const {
        ZipWriter writer(path);
        writer.addBytes(u"a"_s, verses);
        writer.finish();
        QByteArray bytes = readFile(path);
        // PK\x01\x02 opens a record of the archive's directory, and with one entry the last such
        // mark is its record. Four bytes are overwritten in little-endian order, the field being
        // counted from the mark. The header ahead of the data keeps its true values.
        qToLittleEndian(value, bytes.data() + bytes.lastIndexOf("PK\x01\x02") + field);
        return ZipReader::fromBytes(bytes);
    }

    // The folder has to be declared before the path, which is made from it.
    const QTemporaryDir folder;
    const QString path = folder.filePath(u"a.zip"_s);
    // 18 bytes repeated 40'000 times make 720'000, a size that the limits and forged values below
    // are chosen around.
    const QByteArray verses = "In the beginning. "_ba.repeated(40'000);
};

TEST_F(Zip, WritesWhatUnzipReads) {
    writeFileDurably(folder.filePath(u"source"_s), verses);
    ZipWriter writer(path);
    writer.addFile(u"text/génesis.txt"_s, folder.filePath(u"source"_s));
    writer.addBytes(u"empty"_s, {});
    writer.addBytes(u"end"_s, "Amen");
    // A second entry of the same name is refused at once. The writer stays usable, and the first
    // content remains: the output ends in "Amen".
    EXPECT_THROW(writer.addBytes(u"end"_s, "again"), ZipError);
    writer.finish();

    // A plain comparison in EXPECT_TRUE keeps 720'000 bytes out of the message if it fails.
    EXPECT_TRUE(shell(u"unzip -tqq a.zip; unzip -p a.zip"_s) == verses + "Amen");
    EXPECT_LT(QFileInfo(path).size(), verses.size() / 10);
    // Nothing but the archive and its source may be left, so a file used while writing has to be
    // gone by now.
    EXPECT_EQ(shell(u"ls"_s), "a.zip\nsource\n"_ba);
    EXPECT_NE(ZipReader(path).find(u"text/génesis.txt"), nullptr);
}

TEST_F(Zip, WritesZip64WhenTheCountNeedsIt) {
    ZipWriter writer(path, ZipCompression::store);
    // The ordinary end record counts entries in 16 bits, at most 65'535, so one more needs the
    // Zip64 records.
    for (int i = 0; i < 65'536; ++i) {
        writer.addBytes(QString::number(i), {});
    }
    writer.finish();
    EXPECT_EQ(shell(u"unzip -Z1 a.zip | wc -l"_s), "65536\n"_ba);
}

TEST_F(Zip, ReadsWhatZipWrites) {
    writeFileDurably(folder.filePath(u"media/take"_s), verses);
    // Three layouts of the same content: compressed, stored with Zip64 fields forced, and written
    // to a pipe. In a pipe zip can't go back to fill in the sizes, so they follow the data.
    for (const QString& command : {u"zip -qr a.zip media"_s, u"zip -qr0 -fz a.zip media"_s,
                                   u"zip -qr - media | cat > a.zip"_s}) {
        std::ignore = shell(u"rm -rf a.zip out; "_s + command);
        ZipReader reader(path);
        ASSERT_EQ(reader.entries().size(), 2) << command;
        EXPECT_FALSE(reader.entries().first().isFile);
        const ZipEntry* take = reader.find(u"media/take");
        ASSERT_NE(take, nullptr);
        writeArchiveEntryToFile(reader, *take, folder.filePath(u"out/take"_s));
        EXPECT_TRUE(readFile(folder.filePath(u"out/take"_s)) == verses) << command;
        EXPECT_THROW(std::ignore = reader.read(*take, verses.size() - 1), ZipError);

        // The limits are inclusive: the two entries, folder and file, and exactly 720'000 bytes
        // pass. One less of either is refused with its own message.
        validateToolExportBounds(reader, {2, verses.size()});
        EXPECT_THROW(ZipReader(path, 1), ArchiveBoundsError);
        EXPECT_THAT([&] { validateToolExportBounds(reader, {1, verses.size()}); },
                    ThrowsMessage<ZipError>("The archive has too many entries."));
        EXPECT_THAT([&] { validateToolExportBounds(reader, {2, verses.size() - 1}); },
                    ThrowsMessage<ZipError>("The archive is too large."));
    }
}

TEST_F(Zip, RefusesAnEntryThatIsNotWhatItDeclares) {
    constexpr qsizetype crcField = 16;
    constexpr qsizetype sizeField = 24;
    // The content is 720'000 bytes, so the declared size is none, too small or too large in turn.
    // The last row leaves the size right and falsifies the checksum, which can be judged only once
    // the data has been read.
    const std::pair<qsizetype, quint32> forgeries[] = {
        {sizeField, 0}, {sizeField, 300'000}, {sizeField, 900'000}, {crcField, 1}};
    for (const auto& [field, value] : forgeries) {
        ZipReader reader = forged(field, value);
        const ZipEntry& entry = reader.entries().first();
        // Chunks may arrive before the error does, though no more bytes than declared. A receiver
        // can rely on them only after stream has returned.
        qint64 delivered = 0;
        EXPECT_THROW(reader.stream(entry, [&](QByteArrayView chunk) { delivered += chunk.size(); }),
                     ZipError);
        EXPECT_LE(delivered, entry.size);
        EXPECT_THROW(writeArchiveEntryToFile(reader, entry, folder.filePath(u"out"_s)), ZipError);
        // The archive is the only file left, so a failed extraction leaves no partial "out"
        // behind.
        EXPECT_EQ(QDir(folder.path()).entryList(QDir::Files), QStringList{u"a.zip"_s});
    }
}

TEST_F(Zip, FindsNoFileInALinkOfItsName) {
    // With -y zip stores the link itself instead of the file it points to. A second file has the
    // same name within a folder, where it must be found by its whole path.
    std::ignore = shell(u"ln -s /etc/hostname index.json; mkdir m; echo '{}' > m/index.json; "
                        "zip -qy a.zip index.json m/index.json"_s);
    ZipReader reader(path);
    const ZipEntry* link = reader.find(u"index.json");
    ASSERT_NE(link, nullptr);
    EXPECT_TRUE(link->isLink);
    EXPECT_EQ(reader.findFile(u"index.json"), nullptr) << "a link's content is a path";
    const ZipEntry* file = reader.findFile(u"m/index.json");
    ASSERT_NE(file, nullptr);
    EXPECT_EQ(reader.read(*file, 10), "{}\n");
}

TEST_F(Zip, TellsAnEmptyArchiveFromNoArchive) {
    // No file exists at the path yet. An empty file and one of plain text follow, and they fail
    // from disk and from memory alike.
    EXPECT_THROW(ZipReader{path}, ZipError);
    for (const QByteArray& bytes : {QByteArray(), verses}) {
        writeFileDurably(path, bytes);
        EXPECT_THROW(ZipReader{path}, ZipError);
        EXPECT_THROW(std::ignore = ZipReader::fromBytes(bytes), ZipError);
    }
    // The path still holds the plain text from the loop, which finish replaces. An archive without
    // entries is valid and opens with an empty list.
    ZipWriter(path).finish();
    EXPECT_TRUE(ZipReader(path).entries().isEmpty());
}

TEST(PosixEntryName, NormalisesSeparatorsAndDots) {
    // A ".." takes away the part before it. In "a/../../../b" the first one uses up "a" and two
    // are left over, so they stay in front; after a leading slash there is nothing above, and they
    // are dropped. A name that cancels out entirely becomes ".".
    const std::pair<QString, QString> cases[] = {
        {u"media\\take.mp3"_s, u"media/take.mp3"_s},
        {u"a/./b//c/"_s, u"a/b/c"_s},
        {u"a/../../../b"_s, u"../../b"_s},
        {u"/../a"_s, u"/a"_s},
        {u"a/.."_s, u"."_s},
    };
    for (const auto& [name, normalised] : cases) {
        EXPECT_EQ(posixEntryName(name), normalised);
    }
}

TEST_F(Zip, ReportsProgressAndStopsWhenCancelled) {
    writeFileDurably(folder.filePath(u"source"_s), verses);
    // Four files give the work enough steps for progress to be seen between its start and its end.
    const auto writerOfFour = [&] {
        auto writer = std::make_unique<ZipWriter>(path);
        for (int i = 0; i < 4; ++i) {
            writer->addFile(QString::number(i), folder.filePath(u"source"_s));
        }
        return writer;
    };

    auto writer = writerOfFour();
    QList<double> seen;
    writer->setProgressObserver([&seen](double done) { seen.append(done); });
    writer->finish();
    // An ASSERT, because the last value is read below and an empty list has none.
    ASSERT_FALSE(seen.isEmpty());
    EXPECT_TRUE(std::ranges::is_sorted(seen));
    EXPECT_DOUBLE_EQ(seen.last(), 1.0);
    EXPECT_TRUE(std::ranges::any_of(seen, [](double done) { return done > 0 && done < 1; }));

    // Without this the archive of the first run would still be listed below, and the check could
    // not tell what the cancelled run left.
    QFile::remove(path);
    writer = writerOfFour();
    writer->setCancelCheck([] { return true; });
    EXPECT_THROW(writer->finish(), ZipError);
    EXPECT_EQ(shell(u"ls"_s), "source\n"_ba);
}

} // namespace
} // namespace orvel
