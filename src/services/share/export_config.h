#pragma once

#include "models/bundles/bundle_type.h"
#include "models/identity/trust_circle.h"
#include "models/passages/custom_passage.h"
#include "models/takes/translation_recording.h"
#include "services/bundles/exports/project_text_export.h"

namespace orvel {

enum class ExportFormat { bundle, zipFiles, text };

/// What the export options give the export runs.
struct ExportConfig {
    ExportFormat format = ExportFormat::bundle;
    /// The chosen takes, in the order of the list they were chosen from.
    QList<TranslationRecording> recordings;
    SecurityLevel security = SecurityLevel::open;
    /// The recipients' circle; only for a bundle at `trusted`.
    std::optional<TrustCircle> circle;
    /// Only for a bundle of type `contribute` or `sync`.
    QList<CustomPassage> customPassages;
    /// The takes were chosen from all passages of the project rather than the selected one.
    bool allPassages = false;
    /// Of a bundle.
    BundleType type = BundleType::refine;
    /// Of a text export.
    ProjectTextExportRequestPtr textRequest;
};

/// What the export options start from.
struct ExportChoices {
    /// The project that the options were opened for, and whose takes they offer; empty without an
    /// active project. The export is of this project even when another becomes active meanwhile.
    QString projectId;
    QList<TranslationRecording> currentTakes;
    QList<TranslationRecording> projectTakes;
    /// Not deleted.
    QList<CustomPassage> customPassages;
    bool hasPassageImages = false;
    bool hasProjectImages = false;
    bool backTranslationProject = false;
    bool refineProject = false;
};

} // namespace orvel
