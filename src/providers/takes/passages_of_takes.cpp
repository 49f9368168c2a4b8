#include "providers/takes/passages_of_takes.h"

#include "models/passages/project_pericope_id.h"
#include "scripture/book_names.h"
#include "scripture/index_reference.h"
#include "scripture/reference_format.h"
#include "utils/text.h"

#include <QSet>

#include <map>

namespace orvel {
namespace {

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

    [[nodiscard]] Pericope passage(int place, const QString& uiLanguage) const {
        const QString& text = range(place);
        const qint64 book = parseInt64(text.section(u'-', 0, 0)).value_or(0) / verseKeyBookUnit;
        const QString bookName = book >= 1 && book <= bookCount
                                     ? localizedBookName(static_cast<int>(book), uiLanguage)
                                     : QString();
        const auto formatted = formatIndexReference(text, uiLanguage);
        return {.id = id(place),
                .book = bookName,
                .reference = formatted && !bookName.isEmpty()
                                 ? trim(formatted->mid(bookName.size()))
                                 : QString(),
                .title = _take.label.value_or(formatted.value_or(text)),
                .indexReference = _take.indexReference};
    }

private:
    const TranslationRecording& _take;
    QStringList _ranges;
};

} // namespace

QList<Pericope> passagesOfTakes(const std::vector<const TranslationRecording*>& takes,
                                const QString& uiLanguage) {
    std::map<std::tuple<bool, QString, QString>, Pericope> ordered;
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
            const QString id = passages.id(place);
            if (!seen.contains(id)) {
                seen.insert(id);
                const QString& range = passages.range(place);
                ordered.emplace(std::tuple(range.isEmpty(), range, id),
                                passages.passage(place, uiLanguage));
            }
        }
    }
    QList<Pericope> passages;
    passages.reserve(std::ssize(ordered));
    for (auto& [key, passage] : ordered) {
        passages.append(std::move(passage));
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
    QList<RecentRecording> recent;
    recent.reserve(std::ssize(latestFirst));
    for (const auto& [key, take] : latestFirst) {
        if (const TakePassages passages(*take); passages.count() > 0) {
            recent.append({*take, passages.passage(0, uiLanguage)});
        }
    }
    return recent;
}

} // namespace orvel
