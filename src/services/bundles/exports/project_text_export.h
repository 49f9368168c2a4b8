#pragma once

#include "models/passages/pericope.h"
#include "models/projects/project.h"
#include "models/takes/translation_recording.h"

#include <QHash>
#include <QSet>

#include <memory>

// The typed texts of a project's takes, out to files that other tools and other installs read.
// A text type is "back_translation" or "transcription".

namespace orvel {

inline constexpr QStringView backTranslationTextType = u"back_translation";
inline constexpr QStringView transcriptionTextType = u"transcription";

enum class ProjectTextExportFormat { plainText, usfm };
enum class ProjectTextFilesMode { oneFile, onePerBook };

/// What to export. The service recognises a request by its identity, so that the preview and the
/// write of one export build it once: make a new one for every change.
struct ProjectTextExportRequest {
    Project project;
    /// The passages that may be drawn on, in display order.
    QList<Pericope> pericopes;
    /// The takes of the current project scope.
    QList<TranslationRecording> recordings;
    /// Passage id to the id of its published take.
    QHash<QString, QString> publishedRecordings;
    QSet<QString> selectedPassageIds;
    QSet<QString> textTypes;
    ProjectTextExportFormat format = ProjectTextExportFormat::plainText;
    ProjectTextFilesMode filesMode = ProjectTextFilesMode::oneFile;
    /// The names of the types in file names; a type without one is named by itself.
    QHash<QString, QString> typeLabels;
    Timestamp exportedAt;
    /// Only a coordinator's export takes in takes that carry no project id.
    bool isCoordinator = false;

    [[nodiscard]] std::shared_ptr<const ProjectTextExportRequest>
    withExportedAt(Timestamp time) const;
};

using ProjectTextExportRequestPtr = std::shared_ptr<const ProjectTextExportRequest>;

struct ProjectTextExportSummary {
    /// The chosen passages among the request's passages.
    int passageCount = 0;
    /// The distinct chapters and books written.
    int chapterCount = 0;
    int bookCount = 0;
    /// Verses lost to a take of higher precedence.
    int conflictCount = 0;
    /// Distinct takes left out because they name no verses.
    int skippedTakeCount = 0;

    bool operator==(const ProjectTextExportSummary&) const = default;
};

struct ProjectTextExportPlan {
    /// The types that have text in any of the request's passages, chosen or not.
    QSet<QString> textTypesWithText;
    ProjectTextExportSummary summary;
    bool hasFiles = false;
};

struct ProjectTextExportResult {
    QString path;
};

/// One file of an export: its name when written alone, and its path inside an archive.
struct TextExportFile {
    QString fileName;
    QString zipPath;
    QString content;

    bool operator==(const TextExportFile&) const = default;
};

struct TextExportBuild {
    ProjectTextExportSummary summary;
    /// In the order they were produced.
    QList<TextExportFile> files;
};

/// Where a marker stands, read by the magnitude of its values: a whole verse key, chapter × 1000 +
/// verse, or a verse of the take's first chapter; a bare end verse is in the chapter of its start.
struct TextExportMarkerPosition {
    std::optional<int> book;
    int chapter = 0;
    int verse = 0;
    std::optional<int> endChapter;
    std::optional<int> endVerse;

    [[nodiscard]] bool isSameChapterBridge() const {
        return endVerse && *endVerse != verse && endChapter == chapter;
    }
};

[[nodiscard]] TextExportMarkerPosition decodeTextExportMarker(const TranslationVerseMarker& marker,
                                                              int startChapter);

/// Pure: the files that the request gives, and what they hold.
[[nodiscard]] TextExportBuild buildProjectTextExport(const ProjectTextExportRequest& request);
[[nodiscard]] QSet<QString> textTypesWithText(const ProjectTextExportRequest& request);
/// The chosen types that have text, or every type that has when none of the chosen has.
[[nodiscard]] QSet<QString> exportedTextTypes(const QSet<QString>& chosen,
                                              const QSet<QString>& withText);
/// The request's passages, in order, whose chosen take of either type has text of that type.
[[nodiscard]] QList<Pericope> passagesWithText(const ProjectTextExportRequest& request);

} // namespace orvel
