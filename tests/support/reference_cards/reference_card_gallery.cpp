/*
 * Builds players in a scrolling column: first all eight references in the step card layout, then
 * the take, the source and the plain recording again in the other. Each player's object name is
 * made from its reference's key and its layout, and `playerOf` finds the player by rebuilding that
 * name. The players use members of the gallery, so those must be set up before them and outlive
 * them.
 */
#include "support/reference_cards/reference_card_gallery.h"

#include "providers/settings/settings_store.h"
#include "utils/literals.h"
#include "views/end_user_terms/end_user_terms_context.h"
#include "views/kit/controls/section_header.h"
#include "views/kit/layout/scroll_column.h"
#include "views/reference_cards/copyright_sheet.h"

#include <QFileInfo>

namespace orvel::test {

ReferenceCardGallery::ReferenceCardGallery(Services services, const FixtureReferences& references)
    : _connectivity(services.network), _sources(services.bundlesFolder) {
    _connectivity.initialize();
    const EndUserTermsContext& terms = services.terms;
    auto* scroll = new ScrollColumn({.padding = {0, 12}, .spacing = 4, .maxWidth = readingWidth});
    const ReferencePlayerServices playerServices{
        .core = {.playback = terms.playback,
                 .tts = services.tts,
                 .state = terms.state,
                 .connectivity = _connectivity,
                 .sources = _sources,
                 .ffmpeg = _ffmpeg},
        .savedStates = _saved,
        .resourceRoot = [root = QFileInfo(services.bundlesFolder).path()] {
            // The parent of the bundles folder: for /data/bundles this is /data.
            return std::optional(root);
        }};
    const auto add = [&](const ReferenceAudio& reference, bool stepCardStyle) {
        auto* player = new ReferenceAudioPlayer(
            terms.ui, services.clock, playerServices,
            {.player = {.reference = reference, .hostTabIndex = tabIndex::understand},
             .onTogglePin = reference.isRecording() ? Callback([] {}) : Callback(),
             .useStepCardStyle = stepCardStyle,
             .openCopyright = [&terms](const BibleTranslationInfo& info) {
                 // Runs long after the constructor, so the terms context itself, which the caller
                 // owns, must outlive the gallery.
                 showCopyrightSheet(terms, info);
             }});
        player->setObjectName(reference.key() + (stepCardStyle ? QString() : u":legacy"_s));
        scroll->content().add(player);
        _players.append(player);
    };
    add(references.scripture, true);
    add(references.appOnlyScripture, true);
    add(references.recordedStep, true);
    add(references.readStep, true);
    add(references.note, true);
    add(references.take, true);
    add(references.source, true);
    add(references.audioOnly, true);
    add(references.take, false);
    add(references.source, false);
    add(references.audioOnly, false);
    _column = scroll;
    setLayout(column({expanded(scroll)}));
}

// A QWidget deletes its children in its base destructor, after this class's members are gone, so
// the column has to be deleted by hand here.
ReferenceCardGallery::~ReferenceCardGallery() {
    // The players lean on the services that this gallery holds.
    delete _column;
}

// The reference must be one that was added in that layout; with `stepCardStyle` false that means
// the take, the source or the plain recording.
ReferenceAudioPlayer& ReferenceCardGallery::playerOf(const ReferenceAudio& reference,
                                                     bool stepCardStyle) const {
    return *findChild<ReferenceAudioPlayer*>(reference.key() +
                                             (stepCardStyle ? QString() : u":legacy"_s));
}

} // namespace orvel::test
