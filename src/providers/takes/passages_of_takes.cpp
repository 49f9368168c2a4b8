#include "providers/takes/passages_of_takes.h"

#include "l10n/app_localizations.h"
#include "models/passages/project_pericope_id.h"
#include "scripture/book_names.h"
#include "scripture/index_reference.h"
#include "scripture/reference_format.h"
#include "utils/text.h"

#include <QSet>

#include <array>
#include <map>
#include <optional>
#include <vector>

namespace orvel {
namespace {

/// The names of the books in one language, each looked up once: a whole Bible lists thousands of
/// passages.
class BookNames {
public:
    explicit BookNames(const QString& uiLanguage)
        : _language(uiLanguage),
          _untitled(l10nForUiLanguage(uiLanguage).customPassageFallbackTitle()) {}

    /// The name of a passage that has neither a label nor verses, such as someone else's own
    /// passage that came without its title.
    [[nodiscard]] const QString& untitled() const { return _untitled; }

    /// Empty for a number that is no book's.
    [[nodiscard]] const QString& of(qint64 book) {
        if (book < 1 || book > bookCount) {
            return _none;
        }
        std::optional<QString>& name = _names[book - 1];
        if (!name) {
            name = localizedBookName(static_cast<int>(book), _language);
        }
        return *name;
    }

    /// As `formatIndexReference`.
    [[nodiscard]] std::optional<QString> format(QStringView range) {
        const auto bounds = parsePaddedIndexRange(range);
        const auto reference = referenceOnlyFromIndexReference(range, _language);
        if (!bounds || !reference) {
            return std::nullopt;
        }
        return bookWithReference(of(bounds->book()), *reference);
    }

private:
    const QString& _language;
    const QString _untitled;
    std::array<std::optional<QString>, bookCount> _names;
    const QString _none;
};

/// The passages of a take, as the ranges of its reference.
class TakePassages {
public:
    explicit TakePassages(const TranslationRecording& take)
        : _take(take), _ranges(splitIndexReferences(take.indexReference)) {
        if (take.indexReference.isEmpty() && !take.pericopeId.isEmpty()) {
            _ranges.append(QString());
        }
    }

    [[nodiscard]] int count() const { return static_cast<int>(_ranges.size()); }
    /// Empty for a take without a reference.
    [[nodiscard]] const QString& range(int place) const { return _ranges[place]; }

    [[nodiscard]] QString id(int place) const {
        if (_take.indexReference.isEmpty()) {
            return _take.pericopeId;
        }
        return buildProjectPericopeId(_take.indexReference,
                                      count() > 1 ? std::make_optional(place) : std::nullopt);
    }

    [[nodiscard]] Pericope passage(int place, BookNames& names) const {
        return passage(place, id(place), names);
    }

    [[nodiscard]] Pericope passage(int place, QString id, BookNames& names) const {
        const QString& text = range(place);
        const QStringView firstBound = QStringView(text).left(text.indexOf(u'-'));
        const QString& bookName = names.of(parseInt64(firstBound).value_or(0) / verseKeyBookUnit);
        const auto formatted = names.format(text);
        return {.id = std::move(id),
                .book = bookName,
                .reference = formatted && !bookName.isEmpty()
                                 ? trim(formatted->mid(bookName.size()))
                                 : QString(),
                .title = titleOf(formatted.value_or(text), names),
                .indexReference = _take.indexReference};
    }

private:
    [[nodiscard]] QString titleOf(const QString& verses, const BookNames& names) const {
        const QString title = ownTakeName(_take).value_or(verses);
        return title.isEmpty() && _take.indexReference.isEmpty() ? names.untitled() : title;
    }

    const TranslationRecording& _take;
    QStringList _ranges;
};

/// A passage with the place that it takes in the list.
struct PlacedPassage {
    std::tuple<bool, QString, QString> place;
    Pericope passage;
};

} // namespace

QList<Pericope> passagesOfTakes(const std::vector<const TranslationRecording*>& takes,
                                const QString& uiLanguage) {
    BookNames names(uiLanguage);
    std::vector<PlacedPassage> placed;
    QSet<QString> seen;
    // A reference names the same passages in every take, and a whole Bible has a few takes of
    // each: only the first is taken apart.
    QSet<QString> seenReferences;
    for (const TranslationRecording* take : takes) {
        if (!take->indexReference.isEmpty()) {
            const qsizetype known = seenReferences.size();
            seenReferences.insert(take->indexReference);
            if (seenReferences.size() == known) {
                continue;
            }
        }
        const TakePassages passages(*take);
        for (int place = 0; place < passages.count(); ++place) {
            QString id = passages.id(place);
            const qsizetype known = seen.size();
            seen.insert(id);
            if (seen.size() != known) {
                const QString& range = passages.range(place);
                placed.push_back({std::tuple(range.isEmpty(), range, id),
                                  passages.passage(place, std::move(id), names)});
            }
        }
    }
    // No two places are equal, since no two ids are.
    std::ranges::sort(placed, {}, &PlacedPassage::place);
    QList<Pericope> passages;
    passages.reserve(std::ssize(placed));
    for (PlacedPassage& each : placed) {
        passages.append(std::move(each.passage));
    }
    return passages;
}

QList<RecentRecording> recentRecordingsOf(const std::vector<const TranslationRecording*>& takes,
                                          const QString& uiLanguage) {
    using SortKey = std::pair<qint64, QString>;
    std::map<SortKey, const TranslationRecording*> latestFirst;
    for (const TranslationRecording* take : takes) {
        latestFirst.emplace(SortKey(-lastActivityOf(*take).microsecondsSinceEpoch(), take->id),
                            take);
    }
    BookNames names(uiLanguage);
    QList<RecentRecording> recent;
    recent.reserve(std::ssize(latestFirst));
    for (const auto& [key, take] : latestFirst) {
        if (const TakePassages passages(*take); passages.count() > 0) {
            recent.append({*take, passages.passage(0, names)});
        }
    }
    return recent;
}

} // namespace orvel
