#pragma once

#include "models/comments/refine_comment.h"
#include "models/comments/user_image_reference.h"
#include "models/passages/custom_passage.h"
#include "models/projects/project.h"
#include "models/takes/translation_recording.h"
#include "utils/json.h"
#include "utils/task.h"

#include <QObject>

namespace orvel {

class BundleService;
class OrvelAppState;
class PreferenceStore;
struct BundleImportResult;

enum class StarterImportMode {
    /// A new project that belongs to this install.
    create,
    /// Adds to the existing copy whose id is given.
    update,
};

/// The answer of the sheet that offers to update a copy that is already here.
enum class StarterExistingCopyChoice { copy, update };

struct StarterImportResult {
    /// Takes created.
    int recordingsImported = 0;
    bool updatedExisting = false;

    bool operator==(const StarterImportResult&) const = default;
};

/// What an import reads of "starter.json": the keys it uses, read on the worker that parsed the
/// file, so that a large gift is never held, nor freed, on the window's thread.
struct StarterGift {
    QString format;
    QString name;
    QStringList bookCodes;
    QString projectType;
    QString starterOriginId;
    std::optional<TranslationBrief> translationBrief;
    QList<BriefVersion> briefVersions;
    QString briefLanguage;
};

/// Hands a whole project to another install as a starting point of its own: an open bundle with
/// the extension "orvel-starter" and a "starter.json" that carries what the manifest does not. A
/// copy keeps the origin id of the project it came from, so that a later starter of the same
/// project can update it with what it lacks. Failures are `BundleException`s.
class StarterBundleService : public QObject {
public:
    StarterBundleService(BundleService& bundles, OrvelAppState& state,
                         PreferenceStore& preferences);

    /// The path of the starter file, which the caller delivers and deletes. Gives the project an
    /// origin id first, when it has none.
    [[nodiscard]] QCoro::Task<QString>
    exportStarter(QList<RefineComment> comments, QList<CustomPassage> customPassages,
                  QList<UserImageReference> imageReferences, Project project,
                  QHash<QString, QString> takePaths, QList<TranslationRecording> takes);

    /// What "starter.json" holds for a project.
    [[nodiscard]] static Json starterGiftPayload(const Project& project);
    /// None for a file that is no archive, holds no "starter.json", or one that is no object.
    [[nodiscard]] static QCoro::Task<std::optional<StarterGift>> readStarterGift(QString path);
    /// The first created of the live projects with the origin id.
    [[nodiscard]] static std::optional<Project> liveProjectForOrigin(const OrvelAppState& state,
                                                                     const QString& originId);

    /// Extracts into `extractDir` and applies. What no record adopted is deleted either way.
    [[nodiscard]] QCoro::Task<StarterImportResult>
    importStarter(std::optional<QString> targetProjectId, QString extractDir, QString path,
                  StarterImportMode mode);

private:
    class Apply;

    QCoro::Task<QString> ensureStarterOriginId(Project project);

    BundleService& _bundles;
    OrvelAppState& _state;
    PreferenceStore& _preferences;
};

} // namespace orvel
