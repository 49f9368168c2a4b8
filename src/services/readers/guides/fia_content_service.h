#pragma once

#include "services/readers/guides/fia_scan.h"
#include "services/readers/loading/content_bundle_reader.h"
#include <optional>

namespace orvel {

/// The study guides of every installed content language, for looking up by passage, book and key
/// term. Creating it loads nothing. Loads read the bundles on a worker and publish in one step; a
/// newer load supersedes an older one, whose results are dropped. Queries answer at once from
/// what was last published, as if nothing were installed before the first load.
class FiaContentService : public ContentBundleReader {
public:
    /// The content language of the latest load.
    using ContentBundleReader::language;

    explicit FiaContentService(ContentBundleReaderDependencies dependencies);

    /// The study-guide language for an interface language: "es" gives "spa", "zh_Hant" "zhs", and a
    /// language without guides "eng".
    [[nodiscard]] static QString fiaLanguageFor(const QString& interfaceLanguage);

    /// Ends when content of `language` is published; joins a load of it under way.
    [[nodiscard]] QCoro::Task<> initialize(QString language = u"eng"_s);
    /// Loads again: joins the load under way, else loads the chosen language.
    [[nodiscard]] QCoro::Task<> refresh(std::optional<QString> language = std::nullopt);
    /// Forgets the load under way and starts a fresh one of the chosen language.
    [[nodiscard]] QCoro::Task<> reload(std::optional<QString> language = std::nullopt);

    /// Every book of every language, by book number and then by language preference.
    [[nodiscard]] QList<FiaBookContent> books() const;
    [[nodiscard]] std::optional<FiaBookContent>
    getBook(qint64 bookNumber, const std::optional<QString>& language = std::nullopt) const;
    [[nodiscard]] QList<FiaPericope>
    getPericopesForBook(qint64 bookNumber,
                        const std::optional<QString>& language = std::nullopt) const;
    /// One passage per guide pericope, with ids "language:id".
    [[nodiscard]] const QList<Pericope>& allPericopes() const { return _published.allPericopes; }
    /// The languages with guides, the requested one first when it has any, then "eng".
    [[nodiscard]] const QStringList& loadedLanguages() const { return _published.loadedLanguages; }
    [[nodiscard]] bool hasKeyTermsBundle(const QString& language) const;
    /// By "language:id", else by plain id in the preferred language.
    [[nodiscard]] std::optional<FiaPericope> findFiaPericope(const QString& id) const;
    /// The guide for a passage of any division.
    [[nodiscard]] std::optional<FiaPericope> findForPericope(const Pericope& passage) const;
    /// The guides of every language whose range overlaps "start-end".
    [[nodiscard]] QList<FiaPericope> findOverlappingPericopes(const QString& indexReference) const;
    /// "language:id:step", the id of a step's recording.
    [[nodiscard]] static QString stepSourceId(const FiaPericope& pericope, qsizetype step);

    [[nodiscard]] QList<FiaKeyTerm> keyTermsForLanguage(const QString& language) const;
    [[nodiscard]] std::optional<FiaKeyTerm>
    lookupKeyTerm(const QString& name, const std::optional<QString>& language = std::nullopt) const;
    [[nodiscard]] std::optional<FiaKeyTerm>
    lookupKeyTermByTid(const QString& tid,
                       const std::optional<QString>& language = std::nullopt) const;
    /// "t12" from "#T12", "t12" or "12"; none for anything else.
    [[nodiscard]] static std::optional<QString> normalizeKeyTermTid(const QString& text);
    /// The padded ranges of the passages whose guides list the term.
    [[nodiscard]] QStringList
    occurrenceRefsForTerm(const QString& name,
                          const std::optional<QString>& language = std::nullopt) const;

    /// The local file of a guide's media, else the address itself when it is a web address, else
    /// empty.
    [[nodiscard]] QString resolveImageUrl(const QString& url) const;
    [[nodiscard]] QString resolveVideoUrl(const QString& url) const;

protected:
    [[nodiscard]] std::any publish(std::any built) override;

private:
    [[nodiscard]] QString chooseLanguage(const std::optional<QString>& language);
    [[nodiscard]] int languagePriority(const QString& language) const;
    template <typename T>
    [[nodiscard]] std::optional<T> preferredItem(const QList<T>& candidates,
                                                 const std::optional<QString>& preferred) const;

    FiaScan _published;
    bool _languageChosen = false;
};

} // namespace orvel
