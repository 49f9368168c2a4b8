#pragma once

#include "services/images/image_attachment_service.h"
#include "services/readers/refresh/installed_content.h"
#include "services/reference_playback/reference_audio_player_controller.h"
#include "services/translate/translate_references.h"
#include "views/end_user_terms/end_user_terms_context.h"
#include "views/key_terms/key_terms_context.h"
#include "views/recorder/recorder_context.h"
#include "views/section_text/section_text_context.h"

namespace orvel {

/// What the Translate tab uses.
struct TranslateContext : ViewContext {
    const Clock& clock;
    PlaybackServices& playback;
    const RecordingServices& recording;
    FileDialogs& fileDialogs;
    /// Stores the pictures imported for a passage.
    ImageAttachmentService& images;
    FileDelivery& fileDelivery;
    RecorderContext recorder;
    SectionTextContext sectionTexts;
    /// The glossary's sheets, as every screen that opens them shares them.
    const KeyTermsContext& keyTerms;
    /// The player of what to listen to above the recorder, and what it is made from.
    ReferencePlayerServices referencePlayer;
    TranslateReferenceReaders referenceReaders;
    const EndUserTermsContext& contentTerms;
    /// The guides, notes and Bible text that the tab offers as references.
    const InstalledContent& content;
};

} // namespace orvel
