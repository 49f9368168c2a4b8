#pragma once

#include "providers/passages/custom_passage_service.h"
#include "providers/store/topics.h"
#include "services/passages/division_passages.h"
#include "services/passages/division_rules.h"
#include "services/passages/recent_rows.h"
#include "utils/task.h"

#include <QObject>
#include <QSet>

#include <map>

namespace orvel {

class DivisionPassageService;
class OrvelAppState;
class PreferenceStore;
enum class ProjectType;

/// The passages that can be chosen in the active project or the viewed collection, by division.
/// It reloads when that scope or the language changes, and keeps the application in a division
/// that the scope offers.
class PassageCatalog : public QObject {
    Q_OBJECT

public:
    enum class Status { loading, loaded, failed };

    PassageCatalog(OrvelAppState& state, PreferenceStore& preferences,
                   DivisionPassageService& divisionPassages);

    [[nodiscard]] Status status() const { return _status; }
    [[nodiscard]] DivisionFacts facts() const;
    /// None for Recent, which lists takes.
    [[nodiscard]] QList<Pericope> passagesOf(DivisionType division) const;
    [[nodiscard]] const RecentRows& recentRecordings() const;

    /// Starts making the packaged lists that a catalogue of the current scope shows, so that one
    /// made once they are ready shows them without waiting. Call it once the first screen's
    /// records are read.
    static void prepareDivisions(const OrvelAppState& state,
                                 DivisionPassageService& divisionPassages);

    /// The custom passages of one project, read once and kept: whoever changes them does it here,
    /// so that neither the change nor the catalogue's refresh reads the whole list again.
    [[nodiscard]] CustomPassageService& customPassagesOf(const QString& projectId) const;

    void reload();
    /// After the custom passages were edited. `edited` is their new list when the edit has made it
    /// already.
    void refreshCustomPassages(std::optional<QList<Pericope>> edited = std::nullopt);
    /// The same, for an edit that a change of the active project's record follows at once: that
    /// change tells the screens.
    void takeEditedCustomPassages(std::optional<QList<Pericope>> edited = std::nullopt);
    /// Brings the current division up to date with the takes. Call it just before showing it:
    /// the Project list reads them all.
    void catchUp();

signals:
    void changed();
    /// Another project or collection is being loaded, or newly imported content.
    void scopeChanged();
    /// The lists are being loaded again in another interface language.
    void relocalized();

private:
    using DivisionLoads = std::map<DivisionType, QCoro::Task<QList<Pericope>>>;

    /// The passages of the takes, as they were at a revision of the takes.
    struct TakesRead {
        quint64 revision = 0;
        QList<Pericope> passages;
    };

    struct Scope {
        QString projectId;
        ProjectType projectType;
        QString collectionId;
        QSet<QString> collectionProjectIds;
        int contentImportCount = 0;

        bool operator==(const Scope&) const = default;
    };

    [[nodiscard]] Scope currentScope() const;
    [[nodiscard]] bool isScripture() const;
    void follow(Topics topics);
    void startLoad();
    /// `heard` when a notification of the state started the load.
    QCoro::Task<> load(bool heard);
    /// The lists come from workers, which start on them at once.
    [[nodiscard]] DivisionLoads startScriptureDivisions();
    void finishLoad(TakesRead takes);
    [[nodiscard]] QList<CustomPassage> storedCustomPassages() const;
    void restampProgressFlags();
    void readCustomPassages();
    [[nodiscard]] bool needsFreshProjectList() const;
    void readProjectPassages();
    void fileProjectPassages(QList<Pericope> passagesOfTakes);
    [[nodiscard]] OwnPassageNames ownPassageNames() const;
    void leaveUnavailableDivision();

    OrvelAppState& _state;
    PreferenceStore& _preferences;
    DivisionPassageService& _divisionPassages;
    mutable CustomPassageService _customPassages;
    Scope _scope;
    QString _language;
    Status _status = Status::loading;
    int _generation = 0;
    std::map<DivisionType, QList<Pericope>> _lists;
    bool _projectListIsStale = true;
    mutable std::optional<RecentRows> _recent;
};

} // namespace orvel
