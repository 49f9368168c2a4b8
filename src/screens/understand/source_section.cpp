/*
 * Shows the sources of a passage: a column of players, the passage's pictures and rows for deleted
 * sources. SourceSection::update() takes the whole content each time, and keyed columns match it
 * by id to the widgets already there. One function builds the options for new and existing
 * players, and an existing player gets them only if something that counts has changed. The frame
 * holds what is folded, pinned or in focus, so callbacks change it or the store, and the section
 * reads the result at its next update. Audio engines are kept apart from the cards and pruned to
 * the sources still present.
 */
#include "screens/understand/source_section.h"

#include "l10n/display_text.h"
#include "models/references/reference_audio.h"
#include "models/takes/translation_recording.h"
#include "providers/orvel_app_state.h"
#include "providers/projects/project_store.h"
#include "providers/selection/reference_audio_store.h"
#include "providers/takes/take_store.h"
#include "screens/understand/understand_context.h"
#include "services/translate/take_sharing.h"
#include "services/understand/source_engines.h"
#include "services/understand/understand_frame.h"
#include "utils/async.h"
#include "views/file_delivery/sheet_delivery_view.h"
#include "views/images/user_image_strip.h"
#include "views/kit/controls/accessibility.h"
#include "views/kit/controls/label.h"
#include "views/kit/controls/section_header.h"
#include "views/kit/input/long_press.h"
#include "views/kit/lists/keyed_column.h"
#include "views/kit/overlays/action_sheet.h"
#include "views/kit/overlays/layer_stack.h"
#include "views/kit/overlays/snack_bar.h"
#include "views/reference_player/reference_audio_player.h"
#include "views/takes/deleted_take_box.h"

#include <QContextMenuEvent>

namespace orvel {
namespace {

constexpr int cardShadowRoom = 11;
/// How much of a source's text shows before it scrolls.
constexpr int sourceTextHeight = 240;

/// Opens the source actions on a right click over any part of the card.
class SourcePlayerMenu : public QObject {
public:
    // Being a child of the card, this object goes when the card does, so its maker need not keep
    // the pointer. The long press opens the same actions where there is no right button.
    SourcePlayerMenu(QWidget* card, std::function<void()> open)
        : QObject(card), _open(std::move(open)) {
        card->installEventFilter(this);
        auto* longPress = new LongPressRecognizer(card);
        connect(longPress, &LongPressRecognizer::longPressed, this, [this] { _open(); });
    }

protected:
    // Qt passes a context menu event that a child ignores on to its parent, so one filter on the
    // card also hears clicks on its parts. Returning true keeps the card from handling the event
    // itself.
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (event->type() == QEvent::ContextMenu) {
            _open();
            return true;
        }
        return QObject::eventFilter(watched, event);
    }

private:
    std::function<void()> _open;
};

// The action runs long after this function has returned, so it holds its own copy of the take.
// `app` is held by reference and has to outlive the sheet.
void showSourceActions(const UnderstandContext& app, QWidget* owner,
                       const TranslationRecording& take) {
    launch(showActionSheet(
        app.ui, owner,
        {{.icon = Icon::Share, .label = app.l10n().shareRecording(), .action = [&app, owner, take] {
              launch(shareSourceRecording(app, owner, take));
          }}}));
}

ReferenceAudioPlayerOptions sourcePlayerOptions(const UnderstandContext& app,
                                                UnderstandFrame& frame, SourceEngines& engines,
                                                const ReferenceAudio& reference, bool focused,
                                                QWidget* owner) {
    // The reference must carry a recording, as its fields are read from here on.
    const TranslationRecording& take = *reference.recording;
    const bool hasFile = !take.filePath.isEmpty();
    ReferenceAudioPlayerOptions options{
        .player = {.reference = reference,
                   .savedStateNamespace = take.pericopeId,
                   .hostTabIndex = frame.options().hostTab,
                   .engine = &engines.engineFor(take.id),
                   .focused = focused},
        .maxTextHeight = sourceTextHeight,
        .fillsAvailableHeight = focused,
        .isPinned = frame.isReferencePinned(reference),
        .onTogglePin =
            [&app, reference] { app.state.referenceAudio().togglePinReferenceAudio(reference); },
    };
    // Without a file there is nothing to share. Without an owner there is no widget to hang the
    // sheet on, which is the case while the player is still being constructed.
    if (hasFile && owner) {
        options.onMoreActions = [&app, owner, take] { showSourceActions(app, owner, take); };
    }
    // A focused player is already the immersive view, so it gets no way to open it. The key made
    // here is the one that focusedSourceId() takes apart again.
    if (!focused) {
        options.onOpenImmersive = [&frame, id = take.id] {
            frame.enterFocus(referenceKey(ReferenceKind::source, id));
        };
    }
    return options;
}

} // namespace

std::optional<QString> focusedSourceId(const std::optional<QString>& focusKey) {
    return focusKey ? sourceIdOfKey(ReferenceKind::source, *focusKey) : std::nullopt;
}

// Made in two steps, since a player cannot be the owner in its own constructor options. The first
// options have no onMoreActions; the update then finds it on one side only and sets the full
// options. For a take without a file both sides lack it, and the update changes nothing.
ReferenceAudioPlayer* makeSourcePlayer(const UnderstandContext& app, UnderstandFrame& frame,
                                       SourceEngines& engines, const ReferenceAudio& reference,
                                       bool focused) {
    auto* player = new ReferenceAudioPlayer(
        app.ui, app.clock, app.referencePlayer,
        sourcePlayerOptions(app, frame, engines, reference, focused, nullptr), &app.contentCache);
    updateSourcePlayer(*player, app, frame, engines, reference, focused);
    if (!reference.recording->filePath.isEmpty()) {
        new SourcePlayerMenu(player, [&app, player] {
            // The take is read when the menu opens and not when the player is made, so the menu
            // acts on the take of the latest update.
            if (const auto& take = player->options().player.reference.recording) {
                // Opened on the card itself, the menu is named after the card's title.
                LayerStack::actFor(player->heading(),
                                   [&] { showSourceActions(app, player, *take); });
            }
        });
    }
    return player;
}

void updateSourcePlayer(ReferenceAudioPlayer& player, const UnderstandContext& app,
                        UnderstandFrame& frame, SourceEngines& engines,
                        const ReferenceAudio& reference, bool focused) {
    ReferenceAudioPlayerOptions options =
        sourcePlayerOptions(app, frame, engines, reference, focused, &player);
    // Functions cannot be compared, so for onMoreActions only its presence counts. Any further
    // option that can change while a card lives has to join this condition, or the card keeps the
    // old value.
    if (!(options.player.reference == player.options().player.reference) ||
        options.isPinned != player.options().isPinned ||
        bool(options.onMoreActions) != bool(player.options().onMoreActions)) {
        player.setOptions(std::move(options));
    }
}

// The take comes by value because the caller may have moved on while this waits; a reference to it
// could dangle. `app` has to outlive the wait.
QCoro::Task<> shareSourceRecording(const UnderstandContext& app, QObject* owner,
                                   TranslationRecording take) {
    if (!co_await guarded(owner, shareTakeAudio(app.fileDelivery, app.state.projects(),
                                                deliveryViewFor(app.ui, owner), std::move(take)))) {
        app.ui.snackBars.show(app.l10n().exportFailed());
    }
}

// `_name` has to be initialised before `_box`, which is given the label. The label starts without
// text and is filled by setTake().
DeletedSourceRow::DeletedSourceRow(const UnderstandContext& app, QString takeId)
    : _app(app),
      _name(label({}, type::bodySmall.italic(), 1)),
      _box(new DeletedTakeBox(app, std::move(takeId), _name)) {
    // In line with the cards, whose shadow takes this much room at their sides.
    setLayout(column({padded({cardShadowRoom, 3}, _box)}));
    makeGroup(*this);
}

// A take with no name of its own goes by its project's. showDeleted() uses this as well, so takes
// are compared by the very names that the rows show.
QString DeletedSourceRow::shownName(const UnderstandContext& app,
                                    const TranslationRecording& take) {
    const QString label = shownTakeName(take).value_or(QString());
    return label.isEmpty() ? isolatedName(app.state.projects().resolveProjectName(take.projectId))
                           : label;
}

// The accessible name comes last, as it is built from the text just put in the label and by the
// box that has just been given the take.
void DeletedSourceRow::setTake(const TranslationRecording& take, PlaceAmongAlike place) {
    _name->setTextOrHide(shownName(_app, take));
    _box->setTake(take);
    setAccessibleName(_box->readerName(_name->text(), place));
}

SourceSection::SourceSection(const UnderstandContext& app, UnderstandFrame& frame,
                             SourceEngines& engines)
    : _app(app),
      _frame(frame),
      _engines(engines),
      _header(new SectionHeader(
          {.icon = Icon::FolderShared, .onToggle = [&frame] { frame.toggleSourcesCollapsed(); }})),
      _players(new KeyedColumn({.spacing = 8})),
      _images(new UserImageStrip(app, UserImageStrip::Access::readOnly)),
      _deleted(new KeyedColumn()) {
    setLayout(column({.spacing = 4}, {_header, _players, _images, _deleted}));
}

void SourceSection::update(const UnderstandPassageContent& content) {
    // Folding counts only where the header shows, as nothing else here could unfold the section.
    // With `ancient` false and the frame folded, this is false and the cards stay in view.
    const bool collapsed = content.ancient && _frame.sourcesCollapsed();
    _header->setTitle(_app.l10n().sourceBadge());
    _header->setCollapsed(_frame.sourcesCollapsed());
    setShown(*_header, content.ancient);

    QList<ReferenceAudio> shown = collapsed ? QList<ReferenceAudio>() : content.sourceReferences;
    // An empty list while folded takes the cards away. Otherwise a source found again by its id
    // has its card updated, not rebuilt.
    _players->sync(
        shown, [](const ReferenceAudio& reference) { return reference.sourceId; },
        [this](const ReferenceAudio& reference) {
            return makeSourcePlayer(_app, _frame, _engines, reference);
        },
        [this](ReferenceAudioPlayer& player, const ReferenceAudio& reference) {
            updateSourcePlayer(player, _app, _frame, _engines, reference);
        });
    setShown(*_players, !shown.isEmpty());
    // A folded section keeps its sources' engines, as their cards come back when it opens.
    QSet<QString> live;
    for (const ReferenceAudio& reference : content.sourceReferences) {
        live.insert(reference.sourceId);
    }
    // The focused source is named separately, since it need not be among the references of this
    // passage.
    _engines.prune(live, focusedSourceId(_frame.focusKey()));

    // Set even while the strip is hidden, so that it already has the right passage when the
    // section opens.
    _images->setPassage(content.indexReference, content.pericope.id);
    setShown(*_images, !collapsed && content.showImages && !content.sources.isEmpty());

    // When the rows are not wanted an empty list is passed on, so old ones are removed instead of
    // being left in a hidden column.
    showDeleted(collapsed || _frame.options().pinnedOnly ? TakeList() : content.deletedSources);
}

void SourceSection::showDeleted(const TakeList& deleted) {
    // Those that their names and lengths leave alike are told apart by their place.
    QStringList heard;
    for (const TranslationRecording& take : deleted) {
        // The line break keeps name and length apart: "Take1" with "2:05" and "Take" with "12:05"
        // would otherwise both read "Take12:05" and count as alike.
        heard.append(DeletedSourceRow::shownName(_app, take) + u'\n' + take.durationFormatted());
    }
    QHash<QString, PlaceAmongAlike> places;
    // Relies on getting one place for each entry of `heard`, in the same order, as `index` steps
    // through `deleted` alongside.
    for (qsizetype index = 0; const PlaceAmongAlike place : placesAmongAlike(heard)) {
        places.insert(deleted[index++].id, place);
    }
    // Rows that stay are given their place again too, since it can change when a similar take
    // comes or goes. `places` is caught by reference, so the callback is good only during this
    // call.
    _deleted->sync(
        deleted, [](const TranslationRecording& take) { return take.id; },
        [this](const TranslationRecording& take) { return new DeletedSourceRow(_app, take.id); },
        [&places](DeletedSourceRow& row, const TranslationRecording& take) {
            row.setTake(take, places.value(take.id));
        });
    setShown(*_deleted, !deleted.isEmpty());
}

} // namespace orvel
