#pragma once

#include "models/takes/translation_recording.h"
#include "utils/task.h"

#include <memory>

namespace orvel {

class DeliveryView;
class FileDelivery;
class ProjectStore;

/// Hands a take's audio to the user through `view`, named for when and where it was recorded and
/// for its project. Answers false when the copy could not be written.
[[nodiscard]] QCoro::Task<bool> shareTakeAudio(FileDelivery& delivery, const ProjectStore& projects,
                                               std::shared_ptr<DeliveryView> view,
                                               TranslationRecording take);

} // namespace orvel
