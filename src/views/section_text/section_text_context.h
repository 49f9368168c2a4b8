#pragma once

#include "services/section_text/section_text_editor.h"
#include "views/speech/read_aloud_context.h"

namespace orvel {

class AppLifecycle;
class Clock;

/// What the sheet of a take's section texts uses.
struct SectionTextContext : ViewContext {
    const Clock& clock;
    AppLifecycle& lifecycle;
    const ReadAloudContext& readAloud;
    /// What the sheet's editor of a take's texts works with.
    SectionTextEditor::Services editing;
};

} // namespace orvel
