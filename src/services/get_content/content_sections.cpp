/*
 * Turns a flat list of indexed entries into the ordered sections of the resource list, and narrows
 * finished sections for a search. Building hands the entries to a fixed table of categories in one
 * pass, groups each category by language and, where its row asks for it, by source, then makes one
 * section of each group. On the way each group gets a flag that tells whether dropping entries
 * could change its label or place; narrowing reads those flags first and refuses the whole list
 * when one is unset. Sections hold plain pointers, so the indexed entries must outlive them.
 */
#include "services/get_content/content_sections.h"

#include "l10n/app_localizations.h"
#include "l10n/display_text.h"
#include "services/content/labels/bundle_label.h"
#include "utils/literals.h"

#include <QSet>

#include <algorithm>

namespace orvel {
namespace {

// One row of the table below. The title opens the section's label unless `preferSingleSourceLabel`
// lets a lone source label replace it, and a row without an `anchor` can never be the one the page
// was opened on.
struct Category {
    QString key;
    QList<ContentType> types;
    QString title;
    bool preferSingleSourceLabel = false;
    bool splitBySource = false;
    std::optional<ContentType> anchor;
};

// A name that is blank after trimming leaves the type word alone, with no space before it.
QString prefixed(const char* publisher, const QString& type) {
    const QString name = QString::fromUtf8(publisher).trimmed();
    return name.isEmpty() ? type : name + u' ' + type;
}

QList<Category> categories(const AppLocalizations& l10n) {
    using enum ContentType;
    // The order of the rows is the order of the categories on the page, and each key starts the
    // ids of its sections. Rows that stop after the title get no source label, no split by source
    // and no anchor. A content type belongs in one row only: `sortIntoCategories` would give a
    // repeated one to the later row.
    return {
        {u"bibles"_s, {bibleText, sourceRecordings}, l10n.referenceBibles(), true, true, {}},
        {u"fia"_s, {studyGuide}, prefixed(ORVEL_STUDY_GUIDE_SHORT_NAME, l10n.studyGuideType())},
        {u"keyterms"_s,
         {keyTerms},
         prefixed(ORVEL_STUDY_GUIDE_SHORT_NAME, l10n.keyTermsType()),
         false,
         false,
         keyTerms},
        {u"images"_s,
         {images},
         prefixed(ORVEL_STUDY_GUIDE_SHORT_NAME, l10n.imagesType()),
         false,
         false,
         images},
        {u"videos"_s,
         {videos},
         prefixed(ORVEL_STUDY_GUIDE_SHORT_NAME, l10n.videosType()),
         false,
         false,
         videos},
        {u"otn"_s, {translatorNotes}, prefixed(ORVEL_NOTES_SHORT_NAME, l10n.translatorNotesType())},
        {u"qvtn"_s,
         {translationNotes},
         prefixed(ORVEL_TRANSLATION_NOTES_INITIALS, l10n.translationNotesType())},
        {u"translationwords"_s,
         {translationWords},
         prefixed(ORVEL_TRANSLATION_NOTES_INITIALS, l10n.translationWordsType())},
        {u"dictionary"_s,
         {dictionary},
         prefixed(ORVEL_DICTIONARY_SHORT_NAME, l10n.dictionaryType())},
        {u"glossary"_s, {glossary}, l10n.glossaryType(), false, false, glossary},
    };
}

/// The entries of one language, or of one language and source.
struct Group {
    QString language;
    QString key;
    // Holds at least one entry once built, since a group is added just before its first entry; the
    // sorting and labelling code calls `first()` on that ground.
    QList<const IndexedEntry*> entries;
};

QList<Group> groupByLanguage(const QList<const IndexedEntry*>& entries,
                             const QString& contentLanguage) {
    // Groups are collected in the order their languages first appear, and the entries inside each
    // keep the order given. `places` maps a language to its index in `groups`.
    QList<Group> groups;
    QHash<QString, qsizetype> places;
    // Entries of one language mostly come together: the last one's group is tried first.
    qsizetype last = -1;
    for (const IndexedEntry* entry : entries) {
        const QString& language = entry->entry.languageCode;
        // The test for -1 must come first, as there is no group to compare with before the first
        // entry.
        if (last < 0 || groups.at(last).language != language) {
            auto place = places.find(language);
            if (place == places.end()) {
                // The size is read before the append, so it is the index of the group about to be
                // added.
                place = places.insert(language, groups.size());
                groups.append({language, language, {}});
            }
            last = *place;
        }
        groups[last].entries.append(entry);
    }
    // The content language comes first and the others follow by code: with `fra` chosen, `deu`,
    // `eng`, `fra` become `fra`, `deu`, `eng`. Sorting makes the indexes in `places` stale, so it
    // has to wait until every entry is placed.
    std::stable_sort(groups.begin(), groups.end(), [&](const Group& a, const Group& b) {
        const bool aFirst = a.language == contentLanguage;
        const bool bFirst = b.language == contentLanguage;
        return aFirst != bFirst ? aFirst : a.language < b.language;
    });
    return groups;
}

QList<Group> splitBySource(const Group& language) {
    QList<Group> groups;
    QHash<QString, qsizetype> places;
    qsizetype last = -1;
    // Kept beside `last` because a group's key holds the language and source joined, not the bare
    // source.
    QString lastSource;
    for (const IndexedEntry* entry : language.entries) {
        const QString& source = entry->sourceGroupKey;
        if (last < 0 || lastSource != source) {
            auto place = places.find(source);
            if (place == places.end()) {
                place = places.insert(source, groups.size());
                // Language `eng` with source `abbr:xyz` gives the key `eng_abbr:xyz`, so the same
                // source in two languages still yields two section ids.
                groups.append({language.language, language.language + u'_' + source, {}});
            }
            last = *place;
            lastSource = source;
        }
        groups[last].entries.append(entry);
    }
    // Ordered by the label shown, not by the source key. Sources with equal labels stay in the
    // order of their first entries, which is why `groupsOf` does not let such groups be narrowed
    // in place.
    std::stable_sort(groups.begin(), groups.end(), [](const Group& a, const Group& b) {
        return a.entries.first()->sourceLabel < b.entries.first()->sourceLabel;
    });
    return groups;
}

/// Whether every entry of the group has the same source label, so that no subset of them could
/// label the group differently.
bool hasOneSourceLabel(const Group& group) {
    return std::all_of(group.entries.begin(), group.entries.end(), [&](const IndexedEntry* entry) {
        return entry->sourceLabel == group.entries.first()->sourceLabel;
    });
}

QString sectionLabel(const Category& category, const Group& group) {
    QString title = category.title;
    if (category.preferSingleSourceLabel) {
        QString single;
        bool several = false;
        // Looks for exactly one distinct label. Labels "", "A" and "A" give "A" as the title,
        // while "A" and "B" stop the loop and leave the category's own title.
        for (const IndexedEntry* entry : group.entries) {
            const QString source = entry->sourceLabel.trimmed();
            if (source.isEmpty() || source == single) {
                continue;
            }
            if (!single.isEmpty()) {
                several = true;
                break;
            }
            single = source;
        }
        if (!single.isEmpty() && !several) {
            title = single;
        }
    }
    // Each part keeps its own direction, so that an English title before an Arabic language
    // name reads in order in either interface.
    return isolated(title) + u" · "_s + isolated(contentLanguageLabel(group.language));
}

} // namespace

bool isListedContentType(ContentType type) {
    // Filled once, at the first call, from the same table that builds the sections, so the two
    // cannot disagree. Only the types are read from it, so default localizations will do and the
    // titles are thrown away.
    static const QSet<ContentType> listed = [] {
        QSet<ContentType> types;
        for (const Category& category : categories(AppLocalizations())) {
            for (const ContentType taken : category.types) {
                types.insert(taken);
            }
        }
        return types;
    }();
    return listed.contains(type);
}

namespace {

/// One pass hands every entry to its category, in the order of the categories.
QList<QList<const IndexedEntry*>> sortIntoCategories(const QList<Category>& all,
                                                     const QList<const IndexedEntry*>& entries) {
    QHash<ContentType, qsizetype> categoryOf;
    for (qsizetype at = 0; at < all.size(); ++at) {
        for (const ContentType type : all.at(at).types) {
            categoryOf.insert(type, at);
        }
    }
    // One list for each category, empty ones included, so that an index here is also an index into
    // `all`.
    QList<QList<const IndexedEntry*>> byCategory(all.size());
    for (const IndexedEntry* entry : entries) {
        // An entry whose type stands in no row is dropped here and reaches no section.
        if (const auto found = categoryOf.constFind(entry->entry.contentType);
            found != categoryOf.cend()) {
            byCategory[*found].append(entry);
        }
    }
    return byCategory;
}

/// A category's groups, each with whether a search keeps its shape.
struct ShapedGroups {
    QList<Group> groups;
    QList<bool> keepsShape;
};

// Both lists of the result grow in step: the flag at an index belongs to the group at that index.
ShapedGroups groupsOf(const Category& category, const QList<const IndexedEntry*>& taken,
                      const QString& contentLanguage) {
    ShapedGroups shaped;
    for (const Group& language : groupByLanguage(taken, contentLanguage)) {
        if (!category.splitBySource) {
            shaped.groups << language;
            // With a fixed title, no subset of the entries can change the label. Otherwise the
            // labels must agree: a group of "A" and "B" shows the category's title, but a search
            // that leaves only "A" would have to show "A".
            shaped.keepsShape << (!category.preferSingleSourceLabel || hasOneSourceLabel(language));
            continue;
        }
        // A language's sources are ordered by the label of each one's first entry: a search
        // keeps that order when each source has one label and no two sources share one.
        const QList<Group> sources = splitBySource(language);
        QSet<QString> labels;
        // One flag for all sources of the language, because a single source that moves changes its
        // neighbours' places too. If a source's entries are labelled "B" and "D" and another's
        // "C", dropping the "B" entry would move the first source behind the second.
        bool ordered = true;
        for (const Group& source : sources) {
            const QString& label = source.entries.first()->sourceLabel;
            ordered = ordered && hasOneSourceLabel(source) && !labels.contains(label);
            labels.insert(label);
        }
        shaped.groups << sources;
        for (qsizetype at = 0; at < sources.size(); ++at) {
            shaped.keepsShape << ordered;
        }
    }
    return shaped;
}

/// The group's section, with its entries of a book in the order of the books.
ContentSection sectionOf(const Category& category, Group group, bool isAnchor,
                         bool keepsShapeWhenNarrowed) {
    // Members are initialized in the order written, so the label is worked out from the group's
    // entries before they are moved away. Moving `.entries` ahead of `.label` would leave
    // `sectionLabel` an empty list.
    ContentSection section{.id = category.key + u'_' + group.key,
                           .categoryKey = category.key,
                           .label = sectionLabel(category, group),
                           .entries = std::move(group.entries),
                           .isAnchor = isAnchor,
                           .keepsShapeWhenNarrowed = keepsShapeWhenNarrowed};
    for (const IndexedEntry* entry : section.entries) {
        // Entries with a book number of zero or less appear in `entries` only; a section made of
        // nothing else cannot be expanded.
        if (entry->entry.bookNumber > 0) {
            section.books.append(entry);
        }
    }
    // Entries of the same book keep the order they were given in, so that filtering this list
    // later gives the same result as sorting the filtered entries.
    std::stable_sort(section.books.begin(), section.books.end(),
                     [](const IndexedEntry* a, const IndexedEntry* b) {
                         return a->entry.bookNumber < b->entry.bookNumber;
                     });
    return section;
}

} // namespace

QString bundleSourceGroupKey(const CatalogEntry& entry) {
    // The first field that is not blank wins. Its prefix keeps different fields apart: a name
    // "XYZ" gives `name:xyz` and an abbreviation "XYZ" gives `abbr:xyz`, which do not group
    // together. Trimming and lower case make " Xyz" and "XYZ" one source.
    const std::pair<QStringView, const QString*> keys[] = {
        {u"name:", &entry.translationName},
        {u"local:", &entry.translationNameLocal},
        {u"abbr:", &entry.translationAbbreviation},
        {u"publisher:", &entry.publisher}};
    for (const auto& [prefix, value] : keys) {
        if (const QString text = value->trimmed().toLower(); !text.isEmpty()) {
            return prefix.toString() + text;
        }
    }
    // With all four fields blank, the entry groups only with entries of the same id, compared
    // without regard to case.
    return entry.id.toLower();
}

QList<ContentSection> buildContentSections(const QList<const IndexedEntry*>& entries,
                                           const AppLocalizations& l10n,
                                           const ContentSectionOptions& options) {
    const QList<Category> all = categories(l10n);
    const QList<QList<const IndexedEntry*>> byCategory = sortIntoCategories(all, entries);
    QList<ContentSection> sections;
    for (qsizetype at = 0; at < all.size(); ++at) {
        const Category& category = all.at(at);
        const QList<const IndexedEntry*>& taken = byCategory.at(at);
        if (taken.isEmpty()) {
            continue;
        }
        ShapedGroups shaped = groupsOf(category, taken, options.contentLanguage);
        // The category's anchor is tested for a value first: two empty optionals compare equal,
        // and without that test a page opened on no category would anchor the first one that has
        // no anchor type.
        bool anchored = category.anchor && category.anchor == options.anchorCategory;
        for (qsizetype place = 0; place < shaped.groups.size(); ++place) {
            // `std::exchange` hands out the flag once, so only the first section of the category
            // is the anchor.
            sections.append(sectionOf(category, std::move(shaped.groups[place]),
                                      std::exchange(anchored, false), shaped.keepsShape.at(place)));
        }
    }
    return sections;
}

std::optional<QList<ContentSection>>
narrowContentSections(const QList<ContentSection>& sections,
                      const std::function<bool(const IndexedEntry&)>& keep) {
    QString anchorCategory;
    // All sections are checked before any is narrowed, so a refusal costs no calls of `keep`. The
    // anchor's category is noted in the same pass, as its anchored section may be left empty.
    for (const ContentSection& section : sections) {
        if (!section.keepsShapeWhenNarrowed) {
            return std::nullopt;
        }
        if (section.isAnchor) {
            anchorCategory = section.categoryKey;
        }
    }
    QList<ContentSection> narrowed;
    narrowed.reserve(sections.size());
    for (const ContentSection& section : sections) {
        // The label is copied, not worked out again, which is right only because the flag was
        // checked above. `isAnchor` starts false and is settled further down.
        ContentSection kept{.id = section.id,
                            .categoryKey = section.categoryKey,
                            .label = section.label,
                            .keepsShapeWhenNarrowed = true};
        kept.entries.reserve(section.entries.size());
        // `keep` is asked here and again for the entry's place in `books`, so it must give the
        // same answer both times.
        for (const IndexedEntry* entry : section.entries) {
            if (keep(*entry)) {
                kept.entries.append(entry);
            }
        }
        if (kept.entries.isEmpty()) {
            continue;
        }
        // A stable order stays the same for any part of what it ordered.
        for (const IndexedEntry* entry : section.books) {
            if (keep(*entry)) {
                kept.books.append(entry);
            }
        }
        // The category's first section that remains takes its anchor.
        if (!anchorCategory.isEmpty() && kept.categoryKey == anchorCategory) {
            // If the anchored `fra` section was emptied and `eng` of the same category remains,
            // `eng` becomes the anchor. Clearing the key keeps later sections from taking it too;
            // when the whole category is gone, no section is anchored.
            kept.isAnchor = true;
            anchorCategory.clear();
        }
        narrowed.append(std::move(kept));
    }
    return narrowed;
}

} // namespace orvel
