// Prepares the data files that are compiled into the application from assets/sensitive, and packs
// USFM books into Bible text bundles.

#include "bible_bundle.h"
#include "providers/packaged_data/sensitive_asset_service.h"
#include "scripture/book_codes.h"
#include "usfm_sections.h"
#include "utils/files.h"
#include "utils/json.h"
#include "utils/json_record.h"
#include "utils/literals.h"
#include "utils/text.h"
#include "utils/zip/zip_writer.h"

#include <QCoreApplication>
#include <QDir>

#include <iostream>

namespace orvel {
namespace {

constexpr auto usage = R"(Usage:
  pack_data pack ROOT FILE.json...
      Encrypts each file into ROOT/assets/sensitive, under the key of this build.
  pack_data passages ID_PREFIX OUTPUT.json FILE.usfm...
      Makes a passage list from the section headings of a USFM Bible.
  pack_data bible MANIFEST.json BOOK.usfm OUTPUT.zip [AUDIO_FOLDER AUDIO_URL]
      Packs one USFM book into a Bible text bundle. MANIFEST.json holds the translation's keys
      ("publisher", "languageCode", "translationName", "license", ...). Chapter N's recording is
      AUDIO_FOLDER/CODE_NNN.m4a, published under AUDIO_URL/CODE_NNN.m4a, with its verses timed by
      the label track CODE_NNN.txt beside it when there is one.
)";

// The last chapter number looked for in the audio folder; a recording numbered higher is not
// found.
constexpr int maxChapters = 150;

QString readText(const QString& path) {
    auto text = decodeUtf8(readFile(path));
    if (!text) {
        throw FileError(path, u"The file is not UTF-8"_s);
    }
    // `*text` is not a plain local variable, so without the move the string would be copied.
    return std::move(*text);
}

// Files are checked and written one after the other, so a bad file stops the run but leaves the
// output of those before it in place. Parsing only tests the file: what is encrypted is the text
// as read, with its own spacing and key order.
void pack(const QDir& root, const QStringList& paths) {
    for (const QString& path : paths) {
        const QString text = readText(path);
        if (!tryParseJson(text)) {
            throw FileError(path, u"The file is not JSON"_s);
        }
        writeFileDurably(root.filePath(SensitiveAssetService::encryptedAssetPath(path)),
                         encryptSensitiveAsset(text));
    }
}

void listPassages(const QString& idPrefix, const QString& outputPath, const QStringList& paths) {
    QList<UsfmSection> sections;
    for (const QString& path : paths) {
        sections += readUsfmSections(readText(path));
    }
    // Verses that come before a book's first heading form a section without a title, so a list
    // with entries can still have no headings. The test is also true for an empty list.
    if (std::ranges::all_of(sections, &QString::isEmpty, &UsfmSection::title)) {
        throw std::runtime_error("The files have no section headings");
    }
    writeFileDurably(outputPath,
                     toJsonBytes(passageListOf(sections, idPrefix), JsonStyle::twoSpaces));
}

// Pads the chapter to three digits, as in "ISA_003". The audio files, their published addresses
// and the archive entries all use this stem, so a change here affects all three.
QString chapterStem(int book, int chapter) {
    return usfmBookCode(book) + u'_' + u"%1"_s.arg(chapter, 3, 10, QChar(u'0'));
}

// The manifest, the text and the label tracks are read and converted before the archive is opened,
// so an error in them leaves the output path untouched.
void packBible(const QString& manifestPath, const QString& usfmPath, const QString& outputPath,
               const std::optional<std::pair<QString, QString>>& audio) {
    Json manifest = parseJson(readText(manifestPath));
    if (!manifest.is_object()) {
        throw FileError(manifestPath, u"The manifest is no JSON object"_s);
    }
    // The keys are checked in this order, and the first one missing is the one reported.
    for (const char* key : {"publisher", "languageCode", "translationName", "license"}) {
        if (!JsonReader(manifest).has(key)) {
            throw FileError(manifestPath,
                            u"The manifest has no \"%1\""_s.arg(QLatin1StringView(key)));
        }
    }
    const QString usfm = readText(usfmPath);
    const int book = canonicalUsfmBook(usfm);
    // Both tables get the same chapter numbers: `recordings` goes into the JSON, and `audioFiles`
    // says which files to put in the archive.
    QHash<int, ChapterRecording> recordings;
    QHash<int, QString> audioFiles;
    if (audio) {
        const QDir folder(audio->first);
        for (int chapter = 1; chapter <= maxChapters; ++chapter) {
            const QString stem = chapterStem(book, chapter);
            const QString file = folder.filePath(stem + u".m4a"_s);
            // A gap is no error, so a folder may hold only some of the chapters. A label track
            // without its recording is not looked at.
            if (!QFileInfo::exists(file)) {
                continue;
            }
            const QString labels = folder.filePath(stem + u".txt"_s);
            recordings.insert(chapter,
                              {.url = audio->second + u'/' + stem + u".m4a"_s,
                               .labels = QFileInfo::exists(labels) ? std::optional(readText(labels))
                                                                   : std::nullopt});
            audioFiles.insert(chapter, file);
        }
    }
    const auto [bookJson, closedAsides] = bibleBookFromUsfm(usfm, recordings);
    // Notes that had to be closed are only reported; the bundle is still written.
    for (const QString& closed : closedAsides) {
        std::cerr << usfmPath.toStdString() << ": " << closed.toStdString() << '\n';
    }
    // These four values replace whatever the manifest says under the same keys, while "version" is
    // filled in only when absent.
    manifest["contentType"] = "bible_text";
    manifest["bookNumber"] = book;
    manifest["bookCode"] = usfmBookCode(book).toStdString();
    // Taken from the packed book, so that the manifest and "book.json" show the same name.
    manifest["bookName"] = JsonReader(bookJson).require<QString>("book_name").toStdString();
    if (!manifest.contains("version")) {
        manifest["version"] = "1.0.0";
    }
    ZipWriter zip(outputPath);
    zip.addBytes(u"manifest.json"_s, toJsonBytes(manifest, JsonStyle::twoSpaces));
    zip.addBytes(u"book.json"_s, toJsonBytes(bookJson, JsonStyle::twoSpaces));
    // The hash has no fixed order, which does no harm because each entry's name comes from its own
    // chapter number. All recordings found are added, even for a chapter that "book.json" leaves
    // out for lack of verses.
    for (auto file = audioFiles.cbegin(); file != audioFiles.cend(); ++file) {
        zip.addFile(u"audio/"_s + chapterStem(book, file.key()) + u".m4a"_s, file.value());
    }
    zip.finish();
}

int run(const QStringList& arguments) {
    // Index 0 is the program itself. `value` gives an empty string when there is no command, which
    // then falls through to the usage text.
    const QString command = arguments.value(1);
    if (command == u"pack" && arguments.size() > 3) {
        pack(arguments[2], arguments.sliced(3));
    } else if (command == u"passages" && arguments.size() > 4) {
        listPassages(arguments[2], arguments[3], arguments.sliced(4));
    } else if (command == u"bible" && (arguments.size() == 5 || arguments.size() == 7)) {
        packBible(arguments[2], arguments[3], arguments[4],
                  arguments.size() == 7 ? std::optional(std::pair(arguments[5], arguments[6]))
                                        : std::nullopt);
    } else {
        std::cerr << usage;
        // Wrong usage returns 2, which tells it apart from the 1 that `main` returns for a
        // failure.
        return 2;
    }
    return 0;
}

} // namespace
} // namespace orvel

int main(int argc, char** argv) {
    // `QCoreApplication::arguments` needs an application object, so this comes first.
    const QCoreApplication application(argc, argv);
    try {
        return orvel::run(QCoreApplication::arguments());
    } catch (const std::exception& error) {
        std::cerr << error.what() << '\n';
        return 1;
    }
}
