#pragma once

#include "views/context/content_readers.h"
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
    FileDelivery& fileDelivery;
    RecorderContext recorder;
    SectionTextContext sectionTexts;
    KeyTermsContext keyTerms;
    /// The guides, notes and Bible text that the tab offers as references.
    const ContentReaders& content;
};

} // namespace orvel
