/*
 * Shows a notice strip about importing exported USFM and speaks a longer explanation on request.
 * set() keeps a qualifying request and drops the rest, and the strip's visibility follows that
 * choice. A tap on the listen button reads the kept request at that moment to pick between two
 * spoken texts. The button itself appears and vanishes with the available voices, checked again on
 * every language or voice change.
 */
#include "screens/share/text_export_usfm_notice.h"

#include "models/passages/project_pericope_id.h"
#include "scripture/index_reference.h"
#include "services/speech/tts_service.h"
#include "utils/literals.h"
#include "views/kit/controls/button.h"
#include "views/kit/controls/icon_view.h"
#include "views/kit/controls/label.h"
#include "views/kit/layout/surface.h"

namespace orvel {

// Passages that aren't selected or have no reference count for nothing, so an empty selection
// gives false. A selected passage touching chapters 1 and 2 gives true, one touching 3 and 4 gives
// false.
bool exportIncludesChapterOne(const ProjectTextExportRequest& request) {
    return std::ranges::any_of(request.pericopes, [&request](const Pericope& passage) {
        if (!request.selectedPassageIds.contains(passage.id) || passage.indexReference.isEmpty()) {
            return false;
        }
        const auto chapters =
            chaptersTouchedByIndexReference(indexReferenceForExportChapterExpansion(passage));
        return std::ranges::any_of(chapters,
                                   [](BookChapter chapter) { return chapter.chapter == 1; });
    });
}

TextExportUsfmNotice::TextExportUsfmNotice(const Ui& ui, TtsService& tts,
                                           PlaybackCoordinator& coordinator,
                                           std::function<SpeechPreferences()> preferences)
    : _ui(ui),
      _tts(tts),
      _prompt(tts, coordinator, u"shareTextExportUsfmNotice"_s),
      _preferences(std::move(preferences)),
      _text(label({}, type::bodyMedium)),
      _listen(new IconButton({.icon = Icon::Campaign, .color = colors::onSecondaryContainer})) {
    setObjectName(u"share-text-usfm-notice"_s);
    _listen->setOnTap([this] {
        // set() leaves this null for exports that don't qualify, and the request is dereferenced
        // below.
        if (!_request) {
            return;
        }
        const AppLocalizations& l10n = _ui.l10n();
        _prompt.speak(exportIncludesChapterOne(*_request)
                          ? l10n.exportTextImportDetailWithChapter1()
                          : l10n.exportTextImportDetail(),
                      _preferences());
    });
    auto* panel = new Surface(
        {.color = colors::secondaryContainer, .radius = 12},
        row({.padding = {12, 8}, .spacing = 12},
            {new IconView({.icon = Icon::InfoOutlined, .color = colors::onSecondaryContainer}),
             expanded(_text), _listen}));
    setLayout(column({panel}));
    _ui.onLanguage(this, [this](const AppLocalizations& l10n) {
        _text->setText(l10n.exportTextImportReplacesChapters());
        _listen->setTooltip(l10n.welcomeHearAgain());
        refreshVoice();
    });
    connect(&tts, &TtsService::voicesChanged, this, &TextExportUsfmNotice::refreshVoice);
    sharedMegaphonePrimeTtsIfIdle(tts, _preferences().uiLanguage);
    hide();
}

void TextExportUsfmNotice::refreshVoice() {
    _listen->setVisible(phoneLimitsHasVoiceFor(_tts, _preferences().uiLanguage));
}

void TextExportUsfmNotice::set(const ProjectTextExportRequestPtr& request, bool hasFiles) {
    // The null test must come first, since the later conditions read through the pointer.
    const bool qualifies = request && hasFiles &&
                           request->project.projectType == ProjectType::ancient &&
                           request->format == ProjectTextExportFormat::usfm;
    _request = qualifies ? request : nullptr;
    if (!qualifies) {
        // Speech already running would otherwise go on after the strip is hidden.
        _prompt.stop();
    }
    setVisible(qualifies);
}

} // namespace orvel
