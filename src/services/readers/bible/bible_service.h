#pragma once

#include "models/passages/pericope.h"
#include "models/passages/scripture_passage.h"
#include "models/references/bible_translation_info.h"
#include "services/content/install/content_bundle_fingerprint.h"
#include "services/readers/bible/bible_library.h"
#include "services/readers/loading/content_load_record.h"
#include "services/readers/loading/joined_loads.h"

#include <QObject>

#include <functional>
#include <optional>

namespace orvel {

class AppFolders;
class EndUserTermsStore;
class PreferenceStore;
class ResourceStorageState;

struct BibleServiceDependencies {
    const PreferenceStore& preferences;
    const AppFolders& folders;
    ResourceStorageState& storage;
    ContentBundleFingerprints& fingerprints;
    const EndUserTermsStore& terms;
    /// The content languages in the user's order; translations of earlier ones come first.
    std::function<QStringList()> contentLanguages;
};

/// What a load publishes, made ready on the worker.
struct PreparedBibles {
    BibleScan scan;
    /// Of the translations that are not app-only, and of all.
    QList<Pericope> openSections;
    QList<Pericope> allSections;
};

/// The installed Bible text, for composing passages with their chapter audio. Loads read the
/// bundles on a worker and publish in one step; a newer load supersedes an older one, whose result
/// is dropped. Queries answer at once from what was last published, as if nothing were installed
/// before the first load. Translations restricted to the application serve only once the content
/// terms are accepted.
class BibleService : public QObject, public ContentLoadRecord {
public:
    explicit BibleService(BibleServiceDependencies dependencies);

    /// Starts, or joins, the first load; ends at once when loaded. Fails when the load fails.
    [[nodiscard]] QCoro::Task<> initialize();
    /// Joins the load under way, else starts one. Load errors are logged and absorbed.
    [[nodiscard]] QCoro::Task<> refresh();
    /// Forgets the load under way and starts a fresh one.
    [[nodiscard]] QCoro::Task<> reload();

    /// The ids of the installed translations that may be shown, in translation order.
    [[nodiscard]] QStringList presentableTranslations() const;
    [[nodiscard]] std::optional<BibleTranslationInfo>
    translationInfo(const QString& translationId) const;

    /// From the first translation that may serve the reference.
    [[nodiscard]] std::optional<ScripturePassage> findPassage(const QString& indexReference) const;
    /// From every translation that may serve the reference, in translation order.
    [[nodiscard]] QList<ScripturePassage>
    findAllPassages(const QString& indexReference,
                    const QString& uiLanguage = QStringLiteral("en")) const;
    /// Verses 1 to 999 of one chapter.
    [[nodiscard]] std::optional<ScripturePassage> getChapter(const QString& translationId,
                                                             int bookNumber, int chapter) const;
    /// Sorted; empty when the translation has no verse of the book.
    [[nodiscard]] QList<int> chaptersInBook(const QString& translationId, int bookNumber) const;
    /// The text of the reference in the first translation of that content language that may
    /// serve it.
    [[nodiscard]] std::optional<QString> verseTextForLanguage(const QString& indexReference,
                                                              const QString& language) const;
    /// True while the terms are not accepted and an app-only translation could serve the
    /// reference.
    [[nodiscard]] bool withholdsAppOnlyPassage(const QString& indexReference) const;
    /// The texts of the passages whose translation may leave the device, joined by blank lines.
    [[nodiscard]] QString openLicensedPassageText(const QList<ScripturePassage>& passages) const;
    /// The sections of the installed translations that may serve, in book and verse order, each
    /// once.
    [[nodiscard]] const QList<Pericope>& bsbPericopes() const;

    /// How many bundle folders the loads have read so far, rather than kept from the load before.
    [[nodiscard]] qint64 bundlesRead() const { return _bundlesRead; }

private:
    [[nodiscard]] QCoro::Task<> startLoad();
    [[nodiscard]] QCoro::Task<> load();
    void publish(PreparedBibles prepared);

    [[nodiscard]] const QStringList& order() const;
    [[nodiscard]] bool mayServe(const BibleTranslation& translation) const;
    [[nodiscard]] const BibleTranslation* translation(const QString& id) const;

    BibleServiceDependencies _dependencies;
    QMap<QString, BibleTranslation> _translations;
    /// What the last load read, so that the next one reads only the folders that changed.
    BibleBundleCache _bundles;
    /// Ids in translation order, for the content languages it was made for.
    mutable QStringList _order;
    mutable std::optional<QStringList> _orderLanguages;
    /// Of the translations that are not app-only, and of all.
    QList<Pericope> _openSections;
    QList<Pericope> _allSections;
    JoinedLoads _loads{*this};
    qint64 _loadToken = 0;
    qint64 _bundlesRead = 0;
};

} // namespace orvel
