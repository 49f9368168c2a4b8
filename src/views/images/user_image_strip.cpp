/*
 * Shows a passage's pictures as a row of chips that open a preview and, where editing is allowed,
 * a menu to rename or delete. Changes go to the image store, and the chips follow through
 * refresh(), which runs on a change of the store's topics or of the passage. `_images` and
 * `_shown` run in parallel: the same index means the same picture in both. Chips are rebuilt only
 * when the ids or their order change.
 */
#include "views/images/user_image_strip.h"

#include "providers/images/image_store.h"
#include "providers/orvel_app_state.h"
#include "utils/async.h"
#include "views/context/view_context.h"
#include "views/images/image_viewer.h"
#include "views/kit/controls/chip.h"
#include "views/kit/controls/label.h"
#include "views/kit/layout/fades.h"
#include "views/kit/overlays/action_sheet.h"
#include "views/kit/overlays/layer_stack.h"
#include "views/kit/overlays/rename_sheet.h"

namespace orvel {

namespace {

constexpr QColor imageChipTint = colors::teal700;
/// Smaller than a chip's usual icon, beside the small label.
constexpr int imageChipIconSize = 16;

/// A picture's chip: a faint wash of teal, so that it reads apart from the passage's other chips.
class ImageChip : public Chip {
public:
    using Chip::Chip;

protected:
    [[nodiscard]] Look look() const override {
        Look look = Chip::look();
        look.box.color = faded(imageChipTint, 0.1);
        look.box.border = colors::transparent;
        return look;
    }
};

} // namespace

UserImageStrip::UserImageStrip(const ViewContext& app, Access access, Padding padding)
    : _app(app),
      _access(access),
      _chips(new FadingChipRow({}, {.padding = padding, .spacing = 8})),
      _refresher(app, this, Topic::images | Topic::activeProject, [this] { refresh(); }) {
    setLayout(column({.maxWidth = readingWidth}, {_chips}));
    // Stays hidden until refresh() finds pictures.
    _chips->hide();
}

void UserImageStrip::setPassage(const QString& indexReference, const QString& passageId) {
    // Both are taken even when the first differs: a passage id left behind would later show
    // another passage's pictures.
    const bool otherReference = std::exchange(_indexReference, indexReference) != indexReference;
    const bool otherPassage = std::exchange(_passageId, passageId) != passageId;
    if (otherReference || otherPassage) {
        _refresher.request();
    }
}

void UserImageStrip::refresh() {
    QList<ImageAsset> images;
    for (const auto& reference :
         _app.state.images().imageReferencesForPassage(_indexReference, _passageId)) {
        images.append(reference.image);
    }
    const auto idsOf = [](const QList<ImageAsset>& list) {
        QStringList ids;
        for (const ImageAsset& image : list) {
            ids.append(image.id);
        }
        return ids;
    };
    // Compared before `_images` is replaced. Labels are left out, so a rename does not count as a
    // change.
    const bool sameImages = idsOf(images) == idsOf(_images);
    _images = images;
    // A renamed picture keeps its chip, and the keyboard that was on it.
    if (sameImages) {
        for (qsizetype index = 0; index < _images.size(); ++index) {
            _shown[index]->setText(imageDisplayLabel(_app.l10n(), _images[index]));
        }
    } else {
        makeChips();
    }
    // Serves one refresh only, so that a later rebuild does not pull the keyboard to this chip.
    _focusHeir.clear();
    setShown(*_chips, !_images.isEmpty());
}

void UserImageStrip::makeChips() {
    _chips->content().clear();
    _shown.clear();
    for (int index = 0; index < _images.size(); ++index) {
        // The handlers hold the index, not the picture, and so see the label as it is at the tap.
        // The index stays right because a change of ids makes new chips.
        auto* chip = _chips->content().add<ImageChip>(
            {.text = imageDisplayLabel(_app.l10n(), _images[index]),
             .icon = Icon::Image,
             .iconSize = imageChipIconSize,
             .color = imageChipTint,
             .style = type::labelMedium,
             .onTap = [this, index] { showImagePreview(_app.ui, _images, index); }});
        if (_access == Access::editable) {
            chip->setOnMenu([this, index] { showMenu(index); });
        }
        _shown.append(chip);
        if (_images[index].id == _focusHeir) {
            LayerStack::focusOrKeep(*chip, Qt::OtherFocusReason);
        }
    }
}

void UserImageStrip::showMenu(qsizetype index) {
    const ImageAsset& image = _images[index];
    // The keyboard goes on to the next chip, or the one before, with none left after it.
    const QString heir = _shown[index]->hasFocus()
                             ? _images.value(index + 1, _images.value(index - 1)).id
                             : QString();
    // The actions run later, when a refresh may have replaced `_images`, so they hold copies of
    // the picture or its id rather than the reference.
    launch(showActionSheet(_app.ui, this,
                           {{.icon = Icon::Edit,
                             .label = _app.l10n().editName(),
                             .action = [this, image] { launch(rename(image)); }},
                            {.icon = Icon::Delete,
                             .label = _app.l10n().removeAction(),
                             .color = colors::error,
                             .action = [this, id = image.id, heir] {
                                 // Set before the deletion, since the refresh that follows looks
                                 // for it while making the new chips.
                                 _focusHeir = heir;
                                 _app.state.images().deleteImageReference(id);
                             }}}));
}

// Takes the picture by value: the coroutine needs it after the wait, when the caller's copy may be
// gone. Without an answer from the sheet the label stays. The chip's text is not touched here but
// in refresh().
QCoro::Task<> UserImageStrip::rename(ImageAsset image) {
    if (const auto name = co_await guarded(
            this, showRenameSheet(_app.ui, image.label, _app.l10n().imageLabel()))) {
        _app.state.images().updateImageReferenceLabel(image.id, *name);
    }
}

} // namespace orvel
