#include "screens/refine/comment_bubble.h"

#include "l10n/display_text.h"
#include "models/formats/time_format.h"
#include "providers/comments/comment_store.h"
#include "providers/identities/identity_store.h"
#include "providers/orvel_app_state.h"
#include "providers/takes/take_store.h"
#include "screens/refine/reaction_picker.h"
#include "screens/refine/refine_context.h"
#include "screens/refine/shown_text.h"
#include "screens/refine/voice_note_bar.h"
#include "utils/async.h"
#include "utils/literals.h"
#include "utils/text.h"
#include "views/identity/author_swatch.h"
#include "views/identity/identity_label.h"
#include "views/images/image_thumbnail.h"
#include "views/images/image_viewer.h"
#include "views/kit/controls/button.h"
#include "views/kit/controls/icon_view.h"
#include "views/kit/controls/label.h"
#include "views/kit/controls/pressable.h"
#include "views/kit/input/focus_handing.h"
#include "views/kit/layout/adaptive_control_row.h"
#include "views/kit/layout/flow_layout.h"
#include "views/kit/overlays/action_sheet.h"

#include <QPainter>
#include <QPainterPath>

#include <ranges>

namespace orvel {

namespace {

constexpr double cornerRadius = 12;
constexpr double tailRadius = 4;
constexpr QSize singleImageSize{240, 220};
constexpr QSize tiledImageSize{76, 76};
constexpr TextStyle footerStyle = type::labelSmall.colored(colors::outline);
/// The picker offers six reactions, so a comment shows all that were chosen for it. A longer list
/// came from elsewhere, and a chip for each of its entries would hold the window.
constexpr qsizetype mostReactionsShown = 24;
/// In UTF-16 units: a reaction is one emoji, which takes a few at most. A key from elsewhere may
/// be of any length, and laying out all of it in each chip would hold the window.
constexpr qsizetype longestReactionShown = 32;

IconButton* footerButton(Icon icon, const QString& tooltip, Callback onTap) {
    return new IconButton({.icon = icon,
                           .tooltip = tooltip,
                           .color = colors::outline,
                           .iconSize = 18,
                           .size = 40,
                           .onTap = std::move(onTap)});
}

/// Hidden without a text.
Label* optionalLabel(const QString& text, const TextStyle& style) {
    Label* view = label({}, style, 1);
    view->setTextOrHide(text);
    return view;
}

/// A verse label from another install on one line, and no longer than a name shows.
QString shownVerseLabel(const QString& label) {
    return printableName(cutWithEllipsis(label, longestShownName));
}

RefineComment withoutReactions(RefineComment comment) {
    comment.reactions = {};
    return comment;
}

} // namespace

CommentBubble::CommentBubble(const RefineContext& app, BubbleActions actions)
    : Tappable({}),
      _app(app),
      _actions(std::move(actions)),
      _voiceNote(app.playback),
      _content(column({.spacing = 4}, {})),
      _footer(flow({.spacing = 4, .runSpacing = 0}, {})),
      _contentView(boxed(_content)) {
    setLayout(column({.padding = {10, 8, 10, 2}}, {_contentView, _footer}));
    // The group of its comment's buttons, so that a reader tells its reply from the next one's,
    // also when the long press that removes it makes it a stop of its own.
    setAccessibleRole(QAccessible::Grouping);
}

CommentBubble::~CommentBubble() {
    // It shows the player, which would otherwise go first.
    delete _contentView;
}

void CommentBubble::setComment(const RefineComment& comment, bool isReadOnly) {
    const bool isTimed = !comment.createdAt.isSameInstant(unknownTimestamp);
    const auto take = _app.state.takes().recordingById(comment.recordingId);
    const Shown shown{
        .comment = comment,
        .authorship = authorshipOf(comment, _app.state.identities().localFingerprint()),
        .isReadOnly = isReadOnly,
        .time =
            isTimed ? formatTimestamp(comment.createdAt, _app.clock.now(), _app.l10n()) : QString(),
        .language = _app.l10n().localeName(),
        .takeDurationMs = take ? take->durationMs : 0};
    const Shown before = std::exchange(_shown, shown);
    if (before == shown) {
        return;
    }
    if (withoutReactions(before.comment) != withoutReactions(comment) ||
        before.language != shown.language || before.takeDurationMs != shown.takeDurationMs) {
        showContent();
    }
    showFooter();

    const bool isRemovable = isMine() && !isReadOnly;
    setOnMenu(isRemovable ? Callback([this] { showRemoveSheet(); }) : Callback());
    setInteractive(isRemovable);
    unsetCursor();
}

void CommentBubble::showContent() {
    const RefineComment& comment = _shown.comment;
    _content->clear();
    _voiceNote.setNote(comment.audioPath.value_or(QString()), comment.audioDurationMs);
    if (comment.audioReferenceMs) {
        _content->add(aligned(Align::Start, createReferenceChip()));
    }
    if (comment.isAudio()) {
        _content->add(new VoiceNoteBar(_app.ui, _voiceNote, VoiceNoteBar::Place::Bubble));
    }
    if (comment.hasTextReference()) {
        _content->add(createQuoteBlock());
    }
    if (comment.hasImages()) {
        _content->add(createImages());
    }
    // A comment from another install may hold anything.
    const QString text = comment.isText() ? printableLines(shownText(comment.text)) : QString();
    if (comment.isText()) {
        _content->add<Label>({.text = text, .direction = contentTextDirection({}, text)});
    }
    // Named by what it says, not by the first text inside it, which may be its chip's times or
    // its voice note's length.
    setAccessibleName(comment.isText() || !comment.isAudio() ? text : _app.l10n().voiceMessage());
}

QWidget* CommentBubble::createReferenceChip() {
    const RefineComment& comment = _shown.comment;
    constexpr TextStyle style = type::labelMedium.colored(colors::onPrimaryContainer);
    const AudioReference reference =
        comment.audioReference().value_or(AudioReference()).within(_shown.takeDurationMs);
    const QString times = audioReferenceChipLabel(_app.l10n(), reference.startMs, reference.endMs);
    // A comment from another install may carry any verse label, of any length: the start of it on
    // one line that draws as it reads.
    const QString said = shownVerseLabel(comment.audioReferenceVerseLabel.value_or(QString()));
    const QString verses = withReferencesIsolated(said);
    auto* chip = new Tappable(
        {.decoration = {.color = colors::primaryContainer, .radius = 12},
         .minHeight = 32,
         .onTap = [this] { _actions.playReference(_shown.comment); }},
        row({.padding = {8, 4, 10, 4}, .spacing = 4},
            {iconView(reference.endMs ? Icon::PlayCircleOutline : Icon::Schedule, 16, style.color),
             optionalLabel(verses, style.bold()), label(times, style, 1)}));
    // Read out as it is seen: the verses, then the times.
    chip->setAccessibleName(said.isEmpty() ? times : said + u' ' + times);
    return chip;
}

QWidget* CommentBubble::createQuoteBlock() {
    const RefineComment& comment = _shown.comment;
    constexpr TextStyle style = type::bodySmall.colored(colors::onTertiaryContainer);
    const QString words = printableLines(shownText(*comment.textReference));
    const QString prefix = comment.textReferenceVerseLabel
                               ? _app.l10n().versePrefix(withReferencesIsolated(
                                     shownVerseLabel(*comment.textReferenceVerseLabel)))
                               : QString();
    auto* block =
        new Tappable({.decoration = {.color = faded(colors::tertiaryContainer, 100 / 255.0),
                                     .radius = 8,
                                     .accent = colors::tertiary},
                      .onTap = [this] { _actions.openQuote(_shown.comment); }},
                     row({.padding = {10, 6, 8, 6}, .spacing = 4, .align = Align::Start},
                         {padded({0, 2, 0, 0}, iconView(Icon::FormatQuote, 14, colors::tertiary)),
                          optionalLabel(prefix, style.bold()),
                          new Label({.text = words,
                                     .style = style.italic(),
                                     .maxLines = 3,
                                     .direction = contentTextDirection({}, words)})}));
    block->setAccessibleName(prefix.isEmpty() ? words : prefix + u' ' + words);
    return block;
}

QWidget* CommentBubble::createImages() const {
    const QList<ImageAsset>& images = _shown.comment.images;
    const bool isSingle = images.size() == 1;
    FlowLayout* tiles = flow({.spacing = 4, .runSpacing = 4}, {});
    for (int index = 0; index < images.size(); ++index) {
        tiles->addWidget(new ImageThumbnail(
            {.path = images[index].path,
             .size = isSingle ? singleImageSize : tiledImageSize,
             .radius = isSingle ? 8.0 : 6.0,
             .tooltip = _app.l10n().openImage(),
             .onTap = [ui = _app.ui, images, index] { showImageViewer(ui, images, index); }}));
    }
    return boxed(tiles);
}

void CommentBubble::showFooter() {
    // A reaction chosen by keyboard makes the footer anew, and the keyboard stays where it was.
    rebuildKeepingFocus(*this, [this] { fillFooter(); });
}

void CommentBubble::fillFooter() {
    const AppLocalizations& l10n = _app.l10n();
    const QString time = _shown.time.isEmpty() ? QString() : u"  ·  "_s + _shown.time;
    _footer->clear();
    // The time is short and tells the comments apart: a long name or fingerprint gives way first.
    _footer->addWidget(boxed(
        new TrailingHugRow(createAuthorLabel(), optionalLabel(time, footerStyle.weighted(400)))));
    for (const auto& [emoji, count] :
         _shown.comment.reactions | std::views::take(mostReactionsShown)) {
        _footer->addWidget(createReactionChip(emoji));
    }
    IconButton* reply =
        footerButton(Icon::Reply, l10n.replyTooltip(), [this] { _actions.reply(_shown.comment); });
    reply->setEnabled(!_shown.isReadOnly);
    _footer->addWidget(
        boxed(row({reply, footerButton(Icon::AddReactionOutlined, l10n.addReactionTooltip(),
                                       [this] { launch(pickReaction()); })})));
    // A removed reaction's chip goes, and the next one moves in under the pointer.
    for (int index = 0; index < _footer->count(); ++index) {
        takeSinglePresses(*_footer->itemAt(index)->widget());
    }
}

QWidget* CommentBubble::createAuthorLabel() const {
    const RefineComment& comment = _shown.comment;
    const AppLocalizations& l10n = _app.l10n();
    if (isMine()) {
        return label(l10n.contributorYou(), footerStyle.bold(), 1);
    }
    if (!comment.authorFingerprint.isEmpty()) {
        return IdentityLabel::forComment(_app, authorSwatch(comment.authorFingerprint), comment);
    }
    Label* author = label(l10n.unknownAuthor(), footerStyle.bold(), 1);
    // A name brought from another tool may hold anything, such as a change of direction that
    // would turn the words after it around, or megabytes that would be laid out with each bubble.
    if (const QString name = plainName(comment.authorName); hasVisibleText(name)) {
        author->setSpans({{name, footerStyle.bold()},
                          {"  "_L1 + l10n.unknownAuthor(),
                           footerStyle.sized(10).colored(faded(colors::outline, 0.7))}});
    }
    return author;
}

QWidget* CommentBubble::createReactionChip(const QString& emoji) {
    // A reaction from another install may be any text, an override that turns it around too.
    const QString shown = printableName(truncateText(emoji, longestReactionShown));
    auto* chip = new Tappable(
        {.decoration = {.color = faded(colors::primaryContainer, 120 / 255.0), .radius = 12},
         .onTap = [this, emoji] { toggleReaction(emoji); }},
        centered(label(shown, type::bodyLarge, 1)));
    chip->setMinimumSize(40, 36);
    chip->setAccessibleName(shown);
    chip->setInteractive(!_shown.isReadOnly);
    return chip;
}

void CommentBubble::showRemoveSheet() {
    showActionSheet(_app.ui, this,
                    {{.icon = Icon::DeleteOutline,
                      .label = _app.l10n().removeAction(),
                      .color = colors::error,
                      .action = [this] {
                          const RefineComment comment = _shown.comment;
                          launch(_voiceNote.stop());
                          _app.state.comments().deleteRefineComment(comment);
                      }}});
}

QCoro::Task<> CommentBubble::pickReaction() {
    if (const auto emoji = co_await guarded(this, showReactionPicker(_app.ui))) {
        toggleReaction(*emoji);
    }
}

void CommentBubble::toggleReaction(const QString& emoji) {
    if (!_shown.isReadOnly) {
        const RefineComment comment = _shown.comment;
        _app.state.comments().toggleReaction(comment, emoji);
    }
}

void CommentBubble::paintEvent(QPaintEvent*) {
    // The tighter corner points at the author's side of the thread.
    const bool tailAtRight = isMine() != isRightToLeft();
    constexpr double tailSide = 2 * cornerRadius;
    QPainterPath shape;
    shape.setFillRule(Qt::WindingFill);
    shape.addRoundedRect(rect(), cornerRadius, cornerRadius);
    shape.addRoundedRect(tailAtRight ? width() - tailSide : 0, height() - tailSide, tailSide,
                         tailSide, tailRadius, tailRadius);
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.fillPath(shape, isMine() ? colors::ownComment
                                     : faded(colors::surfaceContainerHighest, 180 / 255.0));
    if (showsFocus()) {
        drawFocusRing(painter, rect(), cornerRadius);
    }
}

} // namespace orvel
