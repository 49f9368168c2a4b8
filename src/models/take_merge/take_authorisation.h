#pragma once

#include "models/bundles/bundle_type.h"
#include "models/takes/translation_recording.h"

namespace orvel {

/// Who sent a take, and how. The default is for the exports of other recording tools.
struct TakeSender {
    /// The verified signer of the bundle; empty when there is none.
    QString signerFingerprint{};
    std::optional<BundleType> bundleType{};
    /// The signer is trusted to pass on edits that the take's own author made.
    bool acceptPerTakeAuthors = false;
};

/// `incoming` with the local values wherever it holds an edit that its sender may not make. Only
/// the author changes a take's label, reference, markers, texts and audio; a back translator also
/// its markers and texts; anyone its status and term marks.
[[nodiscard]] TranslationRecording withoutUnauthorizedTakeEdits(const TranslationRecording& local,
                                                                TranslationRecording incoming,
                                                                const TakeSender& sender);

} // namespace orvel
