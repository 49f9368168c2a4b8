/*
 * Supplies short passage lists in the packaged, encrypted form, and scripture projects and chapter
 * takes to go with them. packageSampleLists() writes the lists into the profile's bundle folder,
 * while the two makers start from the general builders and set only what scripture needs.
 */
#include "support/passages/sample_passages.h"

#include "providers/packaged_data/sensitive_asset_format.h"
#include "providers/packaged_data/sensitive_asset_service.h"
#include "scripture/index_reference.h"
#include "scripture/versification.h"
#include "support/platform/temp_profile.h"
#include "support/records/builders.h"
#include "utils/text.h"

namespace orvel::test {
namespace {

// An index key holds the book in two digits, then chapter and verse in three each: 01002003 is
// Genesis 2:3. The three ranges follow each other without a gap.
const auto fiaList = uR"([
  {"id": "fia-1", "book": "Genesis", "reference": "1:1-2:3", "title": "God makes the world",
   "indexReference": "01001001-01002003"},
  {"id": "fia-2", "book": "Genesis", "reference": "2:4-25", "title": "Genesis 2:4-25",
   "indexReference": "01002004-01002025"},
  {"id": "fia-3", "book": "Genesis", "reference": "3:1-24", "indexReference": "01003001-01003024",
   "title": "The man and the woman listen to the snake, and must leave the garden for good"}
])"_s;

// John stands before Genesis, so the order of this list is not that of the books. Each id repeats
// its range.
const auto bsbList = uR"([
  {"id": "bsb-43003001-43003021", "book": "John", "reference": "3:1-21",
   "title": "A visit by night", "indexReference": "43003001-43003021"},
  {"id": "bsb-01001001-01001002", "book": "Genesis", "reference": "1:1-2",
   "title": "The beginning", "indexReference": "01001001-01001002"},
  {"id": "bsb-01001003-01001005", "book": "Genesis", "reference": "1:3-5",
   "title": "Light on the first day", "indexReference": "01001003-01001005"}
])"_s;

// This entry has a null title and no "reference", which leaves its range to describe it: Ruth
// 1:1-5.
const auto eweList = uR"([
  {"id": "ewe-1", "book": "Ruth", "title": null, "indexReference": "08001001-08001005"}
])"_s;

} // namespace

void packageSampleLists(const TempProfile& profile) {
    const std::pair<QString, QString> files[] = {
        {u"assets/fia_pericopes.json"_s, fiaList},
        {u"assets/bsb_pericopes.json"_s, bsbList},
        {u"assets/ewe_pericopes.json"_s, eweList},
        {u"assets/bsb_titles_es.json"_s, uR"({"The beginning": "El principio"})"_s},
    };
    // The names are those of the plain assets; encryptedAssetPath() turns each into the path that
    // the packaged file has.
    for (const auto& [name, text] : files) {
        makeFile(
            profile.outsidePath(u"bundle/"_s + SensitiveAssetService::encryptedAssetPath(name)),
            encryptSensitiveAsset(text));
    }
}

Project makeScriptureProject(const QString& id) {
    Project project = makeProject(id);
    project.projectType = ProjectType::ancient;
    return project;
}

TranslationRecording makeChapterTake(const QString& id, int book, int chapter,
                                     const QString& projectId) {
    // Book 8, chapter 1 is filed under "chapter-08001".
    TranslationRecording take =
        makeTake(id, u"chapter-"_s + zeroPadded(book, 2) + zeroPadded(chapter, 3), projectId);
    // Runs from verse 1 to the last verse that the versification gives the chapter; for one of 22
    // verses, from 1 to 22.
    take.indexReference =
        IndexRange{VerseAddress{book, chapter, 1}.key(),
                   VerseAddress{book, chapter, staticVerseCount(book, chapter)}.key()}
            .indexReference();
    return take;
}

} // namespace orvel::test
