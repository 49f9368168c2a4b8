/*
 * Checks how a link inside an article becomes the article it points to. The parser turns a span's
 * attribute text into an optional id and an optional type, a content type tells which resource
 * type its sheet expects, and the resolver combines these with the current article to find the
 * target. It searches through lookup functions handed to it, which here run over a plain list. An
 * empty result is the normal answer for a link that leads nowhere.
 */
#include "models/resource_references/resource_reference.h"

#include "utils/literals.h"

#include <gtest/gtest.h>

namespace orvel {
namespace {

TEST(ResourceReferenceSpan, ReadsTheDoubleQuotedDataAttributes) {
    // No value means that the text is no resource reference, while an empty span means a reference
    // without a usable id. Attributes may come in any order, but names are case sensitive and
    // values need double quotes with no space around the equals sign. The id must fit in 64 bits,
    // which twenty nines do not. A negative id is still read here; the resolver refuses it.
    const std::pair<QString, std::optional<ResourceReferenceSpan>> cases[] = {
        {uR"( class="ref" data-bnType="resourceReference" data-resourceId="42" data-resourceType="VendralBibleDictionary")"_s,
         ResourceReferenceSpan{.resourceId = 42, .resourceType = u"VendralBibleDictionary"_s}},
        {uR"(data-resourceType="FIAKeyTerms" data-resourceId="-7" data-bnType="resourceReference")"_s,
         ResourceReferenceSpan{.resourceId = -7, .resourceType = u"FIAKeyTerms"_s}},
        {uR"(data-bnType="resourceReference" data-resourceId="+8")"_s,
         ResourceReferenceSpan{.resourceId = 8}},
        // An id that is not a whole number is absent; the span is still a reference.
        {uR"(data-bnType="resourceReference" data-resourceId="abc")"_s, ResourceReferenceSpan{}},
        {uR"(data-bnType="resourceReference" data-resourceId="")"_s, ResourceReferenceSpan{}},
        {uR"(data-bnType="resourceReference" data-resourceId="4.5")"_s, ResourceReferenceSpan{}},
        {uR"(data-bnType="resourceReference" data-resourceId="99999999999999999999")"_s,
         ResourceReferenceSpan{}},
        {uR"(data-bnType="resourceReference")"_s, ResourceReferenceSpan{}},
        // The first of two values counts.
        {uR"(data-bnType="resourceReference" data-resourceId="3" data-resourceId="4")"_s,
         ResourceReferenceSpan{.resourceId = 3}},
        // Not a resource reference.
        {uR"(data-bnType='resourceReference' data-resourceId="3")"_s, std::nullopt},
        {uR"(data-bnType=resourceReference data-resourceId="3")"_s, std::nullopt},
        {uR"(data-bntype="resourceReference" data-resourceId="3")"_s, std::nullopt},
        {uR"(data-bnType="passageReference" data-resourceId="3")"_s, std::nullopt},
        {uR"(data-bnType = "resourceReference")"_s, std::nullopt},
        {u""_s, std::nullopt},
    };
    for (const auto& [attributes, span] : cases) {
        EXPECT_EQ(parseResourceReferenceAttrs(attributes), span) << attributes.toStdString();
    }
}

TEST(ResourceReferenceSpan, ArticleSheetsExpectTheirOwnKind) {
    EXPECT_EQ(expectedResourceType(ContentType::translationWords), u"QVTranslationWords"_s);
    EXPECT_EQ(expectedResourceType(ContentType::dictionary), u"VendralBibleDictionary"_s);
    // A content type without a resource type of its own gives no expectation, which lets the
    // resolver accept either article type.
    EXPECT_EQ(expectedResourceType(ContentType::studyGuide), std::nullopt);
}

DictionaryEntry article(qint64 contentId, qint64 referenceId, const QString& language,
                        const QString& content = u"<p>text</p>"_s) {
    // The content is filled in by default because the resolver refuses an article without text; a
    // case that needs one passes an empty string.
    return {.contentId = contentId,
            .referenceId = referenceId,
            .title = u"Article %1"_s.arg(contentId),
            .language = language,
            .content = content};
}

/// Looks up as the readers do: the first article, in load order, whose id matches, in the
/// language when one is given.
ArticleLookup lookupIn(const QList<DictionaryEntry>& articles, qint64 DictionaryEntry::* field) {
    // The list is captured by reference, so it must outlive the returned function. The member
    // pointer is copied and decides whether the id is compared with the content id or the
    // reference id.
    return [&articles,
            field](qint64 id,
                   const std::optional<QString>& language) -> std::optional<DictionaryEntry> {
        for (const DictionaryEntry& entry : articles) {
            if (entry.*field == id && (!language || entry.language == *language)) {
                return entry;
            }
        }
        return std::nullopt;
    };
}

TEST(ResolveArticleResourceReference, FindsTheTargetInTheSameReaderAndLanguageFirst) {
    // The current article is content 10, reference 11, in French.
    const QList<DictionaryEntry> articles{
        article(10, 11, u"fr"_s),  article(20, 21, u"en"_s),  article(22, 500, u"en"_s),
        article(30, 500, u"fr"_s), article(500, 31, u"fr"_s), article(40, 41, u"en"_s, QString()),
        article(60, 61, u"en"_s),  article(60, 62, u"fr"_s),
    };
    const auto byContentId = lookupIn(articles, &DictionaryEntry::contentId);
    const auto byReferenceId = lookupIn(articles, &DictionaryEntry::referenceId);
    // An empty expected type is passed on as no expectation, and a refused link comes back as an
    // empty string, so the table can use plain strings for both.
    const auto resolve = [&](const ResourceReferenceSpan& span, const QString& expected) {
        const auto found = resolveArticleResourceReference(
            10, 11, expected.isEmpty() ? std::nullopt : std::optional(expected), u"fr"_s,
            byContentId, byReferenceId, span);
        return found ? u"%1 %2"_s.arg(found->contentId).arg(found->language) : QString();
    };
    const QString dictionary = u"VendralBibleDictionary"_s;
    const QString words = u"QVTranslationWords"_s;
    // Id 500 is the reference id of 22 in English and 30 in French, and the content id of another
    // French article. The answer is 30: the current language beats load order, and the reference
    // id beats the content id. Id 60 is no reference id, so it is tried as a content id, again
    // French first. Id 21 exists only in English and is found without regard to language. With its
    // type given as FIAKeyTerms the same id is refused, so the type decides before any article is
    // accepted.
    const std::tuple<ResourceReferenceSpan, QString, QString, const char*> cases[] = {
        {{.resourceId = 21, .resourceType = dictionary},
         dictionary,
         u"20 en"_s,
         "another language"},
        {{.resourceId = 21, .resourceType = u"vendralBIBLEdictionary"_s},
         dictionary,
         u"20 en"_s,
         "any case"},
        {{.resourceId = 21, .resourceType = dictionary}, words, QString(), "the other kind"},
        {{.resourceId = 21}, words, u"20 en"_s, "no kind: either sheet"},
        {{.resourceId = 21}, dictionary, u"20 en"_s, "no kind: either sheet"},
        {{.resourceId = 21, .resourceType = dictionary},
         {},
         u"20 en"_s,
         "a sheet that expects none"},
        {{.resourceId = 21, .resourceType = u"FIAKeyTerms"_s}, {}, QString(), "not an article"},
        {{.resourceId = 500}, {}, u"30 fr"_s, "the reference id in this language first"},
        {{.resourceId = 60}, {}, u"60 fr"_s, "this language's article"},
        {{.resourceId = 11}, {}, QString(), "the current article's own reference id"},
        {{.resourceId = 10}, {}, QString(), "the current article's own content id"},
        {{.resourceId = 41}, {}, QString(), "an article without text"},
        {{.resourceId = 0}, {}, QString(), "zero"},
        {{.resourceId = -21}, {}, QString(), "negative"},
        {{}, {}, QString(), "no id"},
        {{.resourceId = 99}, {}, QString(), "nothing there"},
    };
    for (const auto& [span, expected, found, what] : cases) {
        EXPECT_EQ(resolve(span, expected), found) << what;
    }
}

TEST(ResolveArticleResourceReference, RefusesAnArticleThatIsTheCurrentOneAgain) {
    // Another reference id leads back to the current content.
    const QList<DictionaryEntry> articles{article(10, 11, u"en"_s), article(10, 12, u"fr"_s)};
    // Id 12 differs from both ids of the current article, so comparing the link alone would let it
    // through. No English article has reference id 12, so the search falls back to the French one,
    // whose content id is 10. The article found must therefore be compared with the current one as
    // well.
    const auto found = resolveArticleResourceReference(
        10, 11, std::nullopt, u"en"_s, lookupIn(articles, &DictionaryEntry::contentId),
        lookupIn(articles, &DictionaryEntry::referenceId), {.resourceId = 12});
    EXPECT_FALSE(found);
}

} // namespace
} // namespace orvel
