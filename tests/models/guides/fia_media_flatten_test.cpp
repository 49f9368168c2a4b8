/*
 * Checks how the media and key terms of several passages are merged into flat lists without
 * repeats, and how passages are grouped by language. Each test builds its passages in a list that
 * outlives the call, since the functions work on pointers to them. Where entries repeat, the first
 * one met is kept.
 */
#include "models/guides/fia_media_flatten.h"
#include "utils/literals.h"

#include <gtest/gtest.h>

namespace orvel {
namespace {

// The result points into the given list, so the list must outlive it and stay unchanged. A
// temporary list would leave the pointers dangling.
FiaPericopeRefs refs(const QList<FiaPericope>& pericopes) {
    FiaPericopeRefs result;
    for (const FiaPericope& pericope : pericopes) {
        result.append(&pericope);
    }
    return result;
}

FiaMediaItem picture(const QString& title, const QString& address) {
    return {.title = title, .imageUrl = address};
}

// Maps of all passages are taken before any picture, and the trimmed address tells entries apart.
// So the well is kept as the map of the second passage, not as the picture of the first, and a
// blank address is dropped.
TEST(FiaMediaFlatten, MapsComeFirstAndEachPictureOnce) {
    const QList<FiaPericope> pericopes{
        {.language = u"eng"_s,
         .maps = {picture(u"Road"_s, u" https://m.example/road.png "_s)},
         .images = {picture(u"Well"_s, u"https://m.example/well.png"_s),
                    picture(u"Blank"_s, u"  "_s)}},
        {.language = u"eng"_s,
         .maps = {picture(u"Well as a map"_s, u"https://m.example/well.png"_s)},
         .images = {picture(u"Road again"_s, u"https://m.example/road.png"_s),
                    picture(u"Sea"_s, u"https://m.example/sea.png"_s)}},
    };
    const QList<FiaPreviewItem> expected{
        {.isMap = true, .item = picture(u"Road"_s, u"https://m.example/road.png"_s)},
        {.isMap = true, .item = picture(u"Well as a map"_s, u"https://m.example/well.png"_s)},
        {.isMap = false, .item = picture(u"Sea"_s, u"https://m.example/sea.png"_s)},
    };
    EXPECT_EQ(flattenFiaPreviewItems(refs(pericopes)), expected);
}

// The later video with the same address adds nothing: title, thumbnail and duration stay those of
// the first. A video without an address is dropped even if it has a title.
TEST(FiaMediaFlatten, VideosAreTrimmedAndKeptOnce) {
    const QList<FiaPericope> pericopes{
        {.videos = {{.title = u"A"_s,
                     .thumbnailUrl = u" https://v.example/a.jpg "_s,
                     .videoUrl = u"https://v.example/a.mp4 "_s,
                     .durationSeconds = 40},
                    {.title = u"Nothing"_s, .videoUrl = u" "_s}}},
        {.videos = {{.title = u"A again"_s, .videoUrl = u"https://v.example/a.mp4"_s}}},
    };
    const QList<FiaVideoItem> expected{{.title = u"A"_s,
                                        .thumbnailUrl = u"https://v.example/a.jpg"_s,
                                        .videoUrl = u"https://v.example/a.mp4"_s,
                                        .durationSeconds = 40}};
    EXPECT_EQ(flattenFiaVideos(refs(pericopes)), expected);
}

// Language and term are both compared without regard to case, so "grace" in "ENG" repeats " Grace
// " in "eng". The first spelling is kept, trimmed, and an empty term is dropped. The French
// "Grace" is an entry of its own.
TEST(FiaMediaFlatten, KeyTermsAreOnePerLanguageWhateverTheirCase) {
    const QList<FiaPericope> pericopes{
        {.language = u"eng"_s, .keyTerms = {u" Grace "_s, u""_s, u"Faith"_s}},
        {.language = u"ENG"_s, .keyTerms = {u"grace"_s}},
        {.language = u"fra"_s, .keyTerms = {u"Grace"_s}},
    };
    const QList<FiaKeyTermEntry> expected{
        {u"eng"_s, u"Grace"_s}, {u"eng"_s, u"Faith"_s}, {u"fra"_s, u"Grace"_s}};
    EXPECT_EQ(flattenFiaKeyTerms(refs(pericopes)), expected);
}

// Unlike key terms, languages are told apart by case here, so "ENG" forms its own group. Passage 3
// joins the group that passage 1 opened, ahead of English.
TEST(FiaMediaFlatten, PassagesGoByLanguageInOrderOfFirstAppearance) {
    const QList<FiaPericope> pericopes{{.id = u"1"_s, .language = u"fra"_s},
                                       {.id = u"2"_s, .language = u"eng"_s},
                                       {.id = u"3"_s, .language = u"fra"_s},
                                       {.id = u"4"_s, .language = u"ENG"_s}};
    QStringList shown;
    for (const auto& [language, passages] : fiaPericopesByLanguage(pericopes)) {
        QStringList ids;
        for (const FiaPericope* pericope : passages) {
            ids.append(pericope->id);
        }
        shown.append(language + u' ' + ids.join(u','));
    }
    EXPECT_EQ(shown, (QStringList{u"fra 1,3"_s, u"eng 2"_s, u"ENG 4"_s}));
}

} // namespace
} // namespace orvel
