// Prepares the data files that are compiled into the application from assets/sensitive.

#include "providers/packaged_data/sensitive_asset_service.h"
#include "usfm_sections.h"
#include "utils/files.h"
#include "utils/json.h"
#include "utils/literals.h"
#include "utils/text.h"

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
)";

QString readText(const QString& path) {
    auto text = decodeUtf8(readFile(path));
    if (!text) {
        throw FileError(path, u"The file is not UTF-8"_s);
    }
    return std::move(*text);
}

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
    if (std::ranges::all_of(sections, &QString::isEmpty, &UsfmSection::title)) {
        throw std::runtime_error("The files have no section headings");
    }
    writeFileDurably(outputPath,
                     toJsonBytes(passageListOf(sections, idPrefix), JsonStyle::twoSpaces));
}

int run(const QStringList& arguments) {
    const QString command = arguments.value(1);
    if (command == u"pack" && arguments.size() > 3) {
        pack(arguments[2], arguments.sliced(3));
    } else if (command == u"passages" && arguments.size() > 4) {
        listPassages(arguments[2], arguments[3], arguments.sliced(4));
    } else {
        std::cerr << usage;
        return 2;
    }
    return 0;
}

} // namespace
} // namespace orvel

int main(int argc, char** argv) {
    const QCoreApplication application(argc, argv);
    try {
        return orvel::run(QCoreApplication::arguments());
    } catch (const std::exception& error) {
        std::cerr << error.what() << '\n';
        return 1;
    }
}
