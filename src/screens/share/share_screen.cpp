/*
 * Puts the Share tab together and keeps its widgets in step with two flows, ShareImports and
 * ShareExports, which run the work and call back into the screen for each dialog and message. The
 * constructor builds the widgets once; from then on a change in a flow, the language or the app
 * state leads to refresh(), refreshIdentity() or refreshLastImport(), which work out what to show
 * from the current state. A tap on a card notes the card where needed and launches a task of one
 * flow, and each flow is told whether the other is busy. The trust circles are read in the
 * background at the start, and pending imports wait until that read has ended, well or badly.
 */
#include "screens/share/share_screen.h"

#include "l10n/display_text.h"
#include "models/identity/trust_recipients.h"
#include "platform/desktop/file_dialogs.h"
#include "providers/identities/identity_store.h"
#include "providers/orvel_app_state.h"
#include "providers/passages/custom_passage_service.h"
#include "providers/projects/project_store.h"
#include "providers/selection/selection_store.h"
#include "providers/settings/settings_store.h"
#include "providers/takes/take_store.h"
#include "screens/share/action_card.h"
#include "screens/share/export_options_sheet.h"
#include "screens/share/import_sheets.h"
#include "screens/share/text_export_passage_picker.h"
#include "screens/share/text_export_usfm_notice.h"
#include "services/file_delivery/file_delivery.h"
#include "services/playback/playback_services.h"
#include "services/security/identity_service.h"
#include "services/share/re_pair_notice.h"
#include "services/speech/speech_services.h"
#include "utils/async.h"
#include "utils/literals.h"
#include "views/context/navigator.h"
#include "views/context/state_refresher.h"
#include "views/end_user_terms/end_user_terms_context.h"
#include "views/end_user_terms/end_user_terms_dialog.h"
#include "views/file_delivery/sheet_delivery_view.h"
#include "views/import_failure/import_failure.h"
#include "views/kit/controls/button.h"
#include "views/kit/controls/icon_view.h"
#include "views/kit/controls/label.h"
#include "views/kit/controls/progress.h"
#include "views/kit/input/focus_handing.h"
#include "views/kit/layout/scroll_column.h"
#include "views/kit/layout/surface.h"
#include "views/kit/overlays/sheet.h"
#include "views/kit/overlays/snack_bar.h"
#include "views/projects/starter_copy_sheet.h"
#include "views/trust/names_in_text.h"
#include "views/trust/trust_circles_section.h"
#include "views/trust/trust_exchange_sheet.h"

#include <QApplication>
#include <QPointer>

namespace orvel {
namespace {

using namespace std::chrono_literals;

// Also the corner radius of the avatar's box, whose side is twice this: 28 gives a 56 by 56 box
// with corners of 28, which is a circle. Change the two together.
constexpr int avatarRadius = 28;

QColor successColor() {
    return colors::green700;
}

} // namespace

// The two flows work with the services that _services owns, so it has to be declared before them
// in the class: members are made in the order of their declaration and destroyed in reverse. Both
// flows get the screen itself before build() has run, when its widgets do not exist yet.
ShareScreen::ShareScreen(const ShareContext& app)
    : _app(app),
      _services(app.makeServices.tab()),
      _imports(_services->imports, *this),
      _exports(_services->exports, *this) {
    setObjectName(u"share-screen"_s);
    build();
    // Neither signal says what changed: refresh() reads the state of both flows again, so the
    // order in which their signals arrive does not matter.
    connect(&_imports, &ShareImports::changed, this, &ShareScreen::refresh);
    // The status bar holds one text: a file's import takes the place of what an export left.
    connect(&_imports, &ShareImports::fileStarted, &_exports, &ShareExports::dropLeftoverStatus);
    connect(&_exports, &ShareExports::changed, this, &ShareScreen::refresh);
    // Texts set by the refresh functions are not tied to the language by themselves, so they are
    // written again here. The section titles, the cards' labels and the hint have their own
    // language callbacks.
    _app.ui.onLanguage(this, [this](const AppLocalizations&) {
        refresh();
        refreshIdentity();
        refreshLastImport();
    });
    // Looks for a waiting import again while the screen is already up; the first look is at the
    // end of initIdentity().
    onStateChange(_app, this, Topic::activity, [this] { checkPendingImport(); });
    // The settings matter to the identity part too: the notice shown in place of an empty list of
    // circles depends on one of them.
    onStateChange(_app, this,
                  Topic::projects | Topic::activeProject | Topic::identities | Topic::settings,
                  [this] {
                      refresh();
                      refreshIdentity();
                  });
    // Comes last because the task ends in refreshIdentity() and may get there without a pause if
    // the circles are read at once; the widgets must exist by then.
    launch(initIdentity());
}

// Defaulted out of line, so the code that deletes the owned services is compiled here, where their
// types have to be complete, and not in every file that includes the header.
ShareScreen::~ShareScreen() = default;

// Makes each lasting widget once and lays out the page. Parts whose content varies are empty
// holders at fixed places in the column, which the refresh functions fill and clear, so the layout
// itself is not rebuilt later.
void ShareScreen::build() {
    const AppLocalizations& l10n = _app.l10n();
    // The ring and the icon share one place at the start of the bar: refresh() shows exactly one
    // of them, the ring during work and the icon for a text that stays after it.
    _statusSpinner = new ProgressRing({.size = 20, .thickness = 2});
    _statusIcon = new IconView({.icon = Icon::ErrorOutline, .size = 20, .color = colors::error});
    _statusText = label({}, type::bodyMedium);
    _statusBar = new Surface({.color = colors::surfaceContainerHighest, .radius = 12},
                             row({.padding = {16, 12}, .spacing = 12},
                                 {_statusSpinner, _statusIcon, expanded(_statusText)}));
    _statusBar->setObjectName(u"share-status-bar"_s);

    // Holds either the loading ring, the identity card or nothing; refreshIdentity() relies on its
    // layout being the column given here.
    _identityHolder = boxed(column());
    _trustCircles = new TrustCirclesSection(
        _app.ui, {.onAdd = [this] { launch(openTrustExchange()); },
                  .onRemoveMember =
                      [this](const TrustCircle& circle, const TrustMember& member) {
                          // The section hands over references, but the task takes its circle and
                          // member by value. It needs them after its wait, when refreshIdentity()
                          // may already have given the section a new list.
                          launch(removeTrustMember(circle, member));
                      },
                  .onDeleteCircle =
                      [this](const TrustCircle& circle) { launch(deleteTrustCircle(circle)); }});
    // The space below the circles goes with them, so that without an identity the actions do not
    // drift down.
    _trustCirclesBlock = boxed(column({_trustCircles, gap(24)}));
    // Hidden until refreshIdentity() finds an identity, as the circles are compared with its
    // fingerprint.
    _trustCirclesBlock->hide();

    // The cards must exist before the rows below take them in and before the language callback
    // labels them.
    createActionCards();

    _lastImportHolder = boxed(column());
    auto* projectLabel = shareSectionLabel(l10n.shareProjectSection());
    auto* resourcesLabel = shareSectionLabel(l10n.shareResourcesSection());
    _app.ui.onLanguage(this, [this, projectLabel, resourcesLabel](const AppLocalizations& words) {
        // The text is a label inside the widget that shareSectionLabel() returns, so it is looked
        // up among that widget's children. The upper case is part of the text set here and has to
        // be applied again with each language.
        auto* projectText = projectLabel->findChild<Label*>();
        auto* resourcesText = resourcesLabel->findChild<Label*>();
        if (projectText && resourcesText) {
            projectText->setText(words.shareProjectSection().toUpper());
            resourcesText->setText(words.shareResourcesSection().toUpper());
        }
        labelActionCards(words);
    });

    auto* page = new ScrollColumn(
        {.padding = 16, .maxWidth = readingWidth},
        {_identityHolder, gap(24), _trustCirclesBlock, projectLabel, gap(8),
         row({.spacing = 8, .align = Align::Fill},
             {expanded(_exportCard), expanded(_importCard), expanded(_starterCard)}),
         gap(24), resourcesLabel, gap(8),
         row({.spacing = 12, .align = Align::Fill},
             {expanded(_resourceExportCard), expanded(_resourceImportCard)}),
         gap(16), importHint(), _lastImportHolder, gap(32)});
    // The status keeps to the cards' column, as wide as the page's padding leaves it.
    setLayout(column({column({.padding = {16, 16, 16, 0}, .maxWidth = readingWidth}, {_statusBar}),
                      expanded(page)}));
    // Gives the fresh widgets their first state. Without these calls the status bar and the cards
    // would keep their defaults until some signal arrived.
    refresh();
    refreshIdentity();
}

// Makes the five cards with the words of the current language; labelActionCards() replaces these
// later. Four of them pass themselves on when tapped, so that refresh() can tell which card
// started the work. The callbacks read the member at the tap, not now, when it is still being
// assigned.
void ShareScreen::createActionCards() {
    const AppLocalizations& l10n = _app.l10n();
    _exportCard = new ActionCard({.icon = Icon::Upload,
                                  .label = l10n.exportLabel(),
                                  .color = colors::primary,
                                  .onTap = [this] { startExportFrom(_exportCard); }});
    _exportCard->setObjectName(u"share-export"_s);
    _importCard = new ActionCard({.icon = Icon::Download,
                                  .label = l10n.importLabel(),
                                  .color = colors::green700,
                                  .onTap = [this] { startImportFrom(_importCard); }});
    _importCard->setObjectName(u"share-import"_s);
    _starterCard = new ActionCard({.icon = Icon::CopyAll,
                                   .label = l10n.starterLabel(),
                                   .color = colors::tertiary,
                                   .onTap = [this] { startExportFrom(_starterCard); }});
    _starterCard->setObjectName(u"share-starter"_s);
    // Calls its flow directly: resource exports have a running state of their own,
    // isResourceExportRunning(), and one card that starts them, so there is no origin to remember.
    _resourceExportCard = new ActionCard(
        {.icon = Icon::Upload,
         .label = l10n.exportLabel(),
         .color = colors::primary,
         .onTap = [this] { launch(_exports.exportResources(_imports.isImporting())); }});
    _resourceExportCard->setObjectName(u"share-resources-export"_s);
    _resourceImportCard =
        new ActionCard({.icon = Icon::Download,
                        .label = l10n.importLabel(),
                        .color = colors::green700,
                        .onTap = [this] { startImportFrom(_resourceImportCard); }});
    _resourceImportCard->setObjectName(u"share-resources-import"_s);
}

// Notes the card before the import starts, since both import cards lead to the same flow and
// refresh() has nothing else to tell them apart by. Once no import runs, refresh() sets the origin
// back to the project's import card.
void ShareScreen::startImportFrom(ActionCard* card) {
    _importingFrom = card;
    // No file comes in while a project export or a resource pack is being written.
    launch(_imports.startImport(_exports.isRunning() || _exports.isResourceExportRunning()));
}

// Serves the export and the starter card, which share one running state in the flow: the card
// chooses the kind of export here and the place of the spinner in refresh().
void ShareScreen::startExportFrom(ActionCard* card) {
    _exportingFrom = card;
    const bool importing = _imports.isImporting();
    launch(card == _starterCard ? _exports.startStarterExport(importing)
                                : _exports.startExport(importing));
}

// Sets the visible labels and, for the four cards whose label occurs twice, a spoken name that
// adds the section. The starter card has no namesake, so its label is enough. A new card in either
// row with a label already in use needs such a name as well.
void ShareScreen::labelActionCards(const AppLocalizations& words) {
    _exportCard->setLabel(words.exportLabel());
    _importCard->setLabel(words.importLabel());
    _starterCard->setLabel(words.starterLabel());
    _resourceExportCard->setLabel(words.exportLabel());
    _resourceImportCard->setLabel(words.importLabel());
    // Both rows hold an export and an import: a reader must hear which is which.
    const QString project = words.shareProjectSection();
    const QString resources = words.shareResourcesSection();
    _exportCard->setAccessibleName(words.shareCardName(words.exportLabel(), project));
    _importCard->setAccessibleName(words.shareCardName(words.importLabel(), project));
    _resourceExportCard->setAccessibleName(words.shareCardName(words.exportLabel(), resources));
    _resourceImportCard->setAccessibleName(words.shareCardName(words.importLabel(), resources));
}

// Derives the status bar and all the cards from the flows' current state and keeps nothing of its
// own but the two origins, so it can be called at any time and any number of times once build()
// has made the widgets.
void ShareScreen::refresh() {
    const bool importing = _imports.isImporting();
    const bool exporting = _exports.isRunning();
    const bool exportingResources = _exports.isResourceExportRunning();
    // A running import has the first say, but only with a text: while its text is empty, the text
    // of the exports shows, if there is one. When the chosen text is empty the whole bar is
    // hidden, whatever the ring and the icon are set to.
    const QString status = importing && !_imports.statusText().isEmpty() ? _imports.statusText()
                                                                         : _exports.statusText();
    _statusBar->setVisible(!status.isEmpty());
    _statusSpinner->setVisible(importing || exporting || exportingResources);
    _statusIcon->setVisible(!importing && !exporting && !exportingResources);
    _statusText->setText(status);

    // Only the card that started the work spins; the others of its kind are just unavailable. A
    // file handed over from outside shows on the project's import card.
    if (!importing) {
        _importingFrom = _importCard;
    }
    // Back to the default origin, so a later export that did not start from the starter card does
    // not spin there.
    if (!exporting) {
        _exportingFrom = _exportCard;
    }
    _exportCard->setBusy(exporting && _exportingFrom == _exportCard);
    // A project export and a resource export do not exclude each other, while an import excludes
    // both and is excluded by both. So during a resource export this card and the starter card
    // stay available, both import cards do not, and the resource export card spins.
    _exportCard->setAvailable(!exporting && !importing);
    _importCard->setBusy(importing && _importingFrom == _importCard);
    _importCard->setAvailable(!importing && !exporting && !exportingResources);
    _resourceExportCard->setBusy(exportingResources);
    _resourceExportCard->setAvailable(!exportingResources && !importing);
    _resourceImportCard->setBusy(importing && _importingFrom == _resourceImportCard);
    _resourceImportCard->setAvailable(!importing && !exporting && !exportingResources);
    _starterCard->setVisible(_exports.canOfferStarter());
    _starterCard->setBusy(exporting && _exportingFrom == _starterCard);
    _starterCard->setAvailable(!exporting && !importing);
    refreshLastImport();
}

// Builds the identity card anew and updates the circles below it. Called after each step that may
// change the identity or the circles, also after a failed one, so that the list shows what the
// service really holds.
void ShareScreen::refreshIdentity() {
    // It is made anew as a sheet that its own buttons opened closes: the keyboard stays there.
    rebuildKeepingFocus(*this, [this] {
        // The cast is unchecked: it holds because build() made the holder from a column(). Another
        // kind of layout there would break this line and the same one in fillLastImport().
        auto* holder = static_cast<FlexLayout*>(_identityHolder->layout());
        holder->clear();
        holder->add(identityCard());
        const auto& identity = _app.identity.identity();
        _trustCirclesBlock->setVisible(!_identityLoading && identity.has_value());
        if (!_identityLoading && identity) {
            const TrustCircleService& circles = *_services->circles;
            // The notice to pair again needs both the setting and an empty list: with even one
            // circle there is no empty place to explain.
            const bool rePair =
                _app.state.settings().rePairPeopleAfterBackup() && circles.circles().isEmpty();
            // An unreadable list goes before the notice to pair again. If the circles were not
            // read, an empty list does not mean that there are none, so with hasRead() false the
            // user is told of that even when rePair is true.
            _trustCircles->setCircles(circles.circles(), identity->fingerprint,
                                      !circles.hasRead() ? NoCirclesNotice::unreadable
                                      : rePair           ? NoCirclesNotice::rePair
                                                         : NoCirclesNotice::none);
        }
    });
}

// Gives a ring while the circles are still being read, null when there is no identity, and
// otherwise a new card. The loading case comes first, so an identity that is already known is not
// shown until the read has ended.
QWidget* ShareScreen::identityCard() {
    if (_identityLoading) {
        return boxed(centered(new ProgressRing()));
    }
    const auto& identity = _app.identity.identity();
    if (!identity) {
        return nullptr;
    }
    const AppLocalizations& l10n = _app.l10n();
    auto* avatar =
        new IconView({.icon = Icon::Person,
                      .size = 28,
                      .color = colors::onPrimaryContainer,
                      .boxSize = avatarRadius * 2,
                      .box = {.color = colors::primaryContainer, .radius = avatarRadius}});
    auto* names = column(
        {.spacing = 4},
        // The name may have come with a recovery code or package, as any other person's does.
        {label(shownName(identity->displayName), type::titleMedium.bold(), 1),
         row({.spacing = 6},
             {new IconView({.icon = Icon::Fingerprint, .size = 16, .color = colors::outline}),
              // The words are read aloud to be compared, so they wrap rather than lose one.
              expanded(label(identity->fingerprint, type::bodySmall.colored(colors::outline)))})});
    // The member that the exchange may return is of no use here; openTrustExchange() updates this
    // card and the circles itself.
    auto* exchange = new IconButton({.icon = Icon::QrCode,
                                     .tooltip = l10n.trustExchangeTitle(),
                                     .color = colors::primary,
                                     .iconSize = 28,
                                     .onTap = [this] { launch(openTrustExchange()); }});
    exchange->setObjectName(u"share-trust-exchange"_s);
    auto* verified = new IconView({.icon = Icon::Verified, .size = 24, .color = colors::green700});
    verified->setToolTip(l10n.verifiedIdentityTooltip());
    Surface* identityCard = card(
        row({.spacing = 16}, {avatar, expanded(names), row({.spacing = 4}, {exchange, verified})}),
        20);
    identityCard->setObjectName(u"share-identity-card"_s);
    return identityCard;
}

// Unlike the identity and the last import, the hint is made once and changes its own text, so the
// refresh functions leave it alone. File endings have to be isolated both at the start and in each
// new language, or the text would differ after a change.
QWidget* ShareScreen::importHint() {
    QColor fill = colors::surfaceContainerHighest;
    fill.setAlphaF(0.5);
    auto* text =
        label(withFileEndingsIsolated(_app.l10n().importBundleHint()), type::bodyMedium.muted());
    _app.ui.onLanguage(text, [text](const AppLocalizations& l10n) {
        text->setText(withFileEndingsIsolated(l10n.importBundleHint()));
    });
    auto* hint = new Surface(
        {.color = fill, .radius = 12},
        row({.padding = 16, .spacing = 12},
            {new IconView({.icon = Icon::InfoOutlined, .size = 22, .color = colors::primary}),
             expanded(text)}));
    hint->setObjectName(u"share-import-bundle-hint"_s);
    return hint;
}

// Whether the keyboard was in the card must be asked before the rebuild, which deletes the button
// that may have it. With no focused widget the answer is false, and the focus is then left alone.
void ShareScreen::refreshLastImport() {
    const bool hadFocus = _lastImportHolder->isAncestorOf(QApplication::focusWidget());
    // The card is made anew at every change of the screen: the keyboard stays on its button.
    rebuildKeepingFocus(*_lastImportHolder, [this] { fillLastImport(); });
    // Once the card is gone, the keyboard goes on from the control before it.
    if (hadFocus && !_imports.lastImport()) {
        _resourceImportCard->setFocus(Qt::OtherFocusReason);
    }
}

// Clears the holder before it looks for a result, so a dismissed or missing import leaves the
// place empty, without even the gap above the card.
void ShareScreen::fillLastImport() {
    auto* holder = static_cast<FlexLayout*>(_lastImportHolder->layout());
    holder->clear();
    const auto& result = _imports.lastImport();
    if (!result) {
        return;
    }
    const AppLocalizations& l10n = _app.l10n();
    const bool failed = result->signatureValid == false;
    const auto& author = _imports.lastImportAuthor();
    // False without an author, so an import whose author is unknown never gets the look of a
    // trusted one.
    const bool trusted = author && author->trusted;
    // As the sheet, the takes of the bundle that are here: also those that were here already.
    QString subtitle = l10n.importedRecordings(_imports.lastImportTakesHere());
    // A name that shownName() leaves empty counts as none: the subtitle is then the number of
    // takes alone, without a dangling dot.
    if (const QString name = author ? shownName(author->author.displayName) : QString();
        !name.isEmpty()) {
        subtitle += u" · "_s + isolated(name);
    }
    auto* icon = new IconView({.icon = trusted  ? Icon::Verified
                                       : failed ? Icon::GppBad
                                                : Icon::FolderOpen,
                               .size = 32,
                               .color = trusted  ? colors::green700
                                        : failed ? colors::red700
                                                 : colors::primary});
    // The button drops the result in the flow and does not touch the card, which it is itself a
    // part of; the card goes when the holder is next filled with no result to show.
    auto* close =
        new IconButton({.icon = Icon::Close, .tooltip = l10n.dismissTooltip(), .onTap = [this] {
                            _imports.dismissLastImport();
                        }});
    auto* summary = new Surface(
        {.color = failed    ? colors::red50
                  : trusted ? colors::green50
                            : colors::surfaceContainerHighest,
         .radius = 12},
        row({.padding = {16, 12, 4, 12}, .spacing = 16},
            {icon,
             expanded(column({.spacing = 2},
                             {label(localizedBundleTypeLabel(l10n, result->manifest.bundleType),
                                    type::titleMedium),
                              label(subtitle, type::bodySmall.muted())})),
             close}));
    summary->setObjectName(u"share-last-import"_s);
    // The gap belongs to the holder's content, so it comes and goes with the card.
    holder->add(gap(16));
    holder->add(summary);
}

// Reads the circles once, then lets everything go ahead that waited for them. A failed read takes
// the same way on: the identity card must still appear and a waiting file must still be imported.
QCoro::Task<> ShareScreen::initIdentity() {
    try {
        co_await guarded(this, _services->circles->initialize());
    } catch (const std::exception&) {
        // The screen goes on without the circles.
    }
    // Must come before the calls below: refreshIdentity() would show the ring again and
    // checkPendingImport() would do nothing while this is true.
    _identityLoading = false;
    refreshIdentity();
    clearRePairNoticeWhenPeersExist();
    checkPendingImport();
}

// A call that comes while the circles are still being read is ignored but not lost, since
// initIdentity() calls again at its end.
void ShareScreen::checkPendingImport() {
    if (!_identityLoading) {
        _imports.checkPendingImport();
    }
}

// Opens the exchange sheet and gives back the member added in it, if any. The buttons of this
// screen launch it and drop the result, while the export options sheet gets the task itself and
// can use the new member. The screen is brought up to date in both cases, and also when nobody was
// added.
QCoro::Task<std::optional<TrustMember>> ShareScreen::openTrustExchange() {
    const auto added =
        co_await guarded(this, showTrustExchangeSheet({.ui = _app.ui,
                                                       .identity = _app.identity,
                                                       .circles = *_services->circles,
                                                       .delivery = _app.fileDelivery,
                                                       .clock = _app.clock}));
    refreshIdentity();
    clearRePairNoticeWhenPeersExist();
    co_return added;
}

// Called where the circles may have gained people: after the first read and after an exchange.
// Removing a member or a circle cannot bring anyone in, so those tasks leave it out.
void ShareScreen::clearRePairNoticeWhenPeersExist() {
    clearRePairNoticeOncePeersExist(_app.state.settings(), _app.identity.identity(),
                                    _services->circles->circles());
}

// Takes the circle by value, as its name is needed for the message after the wait, when the list
// it came from may be gone. Success is reported after the list has been refreshed, so that the
// message and the list agree.
QCoro::Task<> ShareScreen::deleteTrustCircle(TrustCircle circle) {
    try {
        co_await guarded(this, _services->circles->deleteCircle(circle.id));
    } catch (const std::exception&) {
        showError(_app.l10n().trustCirclesChangeFailed(), 4s);
        refreshIdentity();
        co_return;
    }
    refreshIdentity();
    showSuccess(_app.l10n().trustCirclesCircleDeleted(nameInText(circle.name)), 2s);
}

// Works as deleteTrustCircle() does. The fingerprint, not the name, says which member of the
// circle goes; the name serves the message alone.
QCoro::Task<> ShareScreen::removeTrustMember(TrustCircle circle, TrustMember member) {
    try {
        co_await guarded(this, _services->circles->removeMember(circle.id, member.fingerprint));
    } catch (const std::exception&) {
        showError(_app.l10n().trustCirclesChangeFailed(), 4s);
        refreshIdentity();
        co_return;
    }
    refreshIdentity();
    showSuccess(_app.l10n().trustCirclesMemberRemoved(memberNameInText(member)), 2s);
}

// Fills in what the screen knows, the app state and the language at the time of the call.
// askExportOptions() binds the project id in advance, so its sheet gives only the types, the
// format and the files mode.
ProjectTextExportRequestPtr ShareScreen::textRequest(const QString& projectId, QSet<QString> types,
                                                     ProjectTextExportFormat format,
                                                     ProjectTextFilesMode filesMode) const {
    return projectTextRequest(_app.state, projectId, _app.l10n(), std::move(types), format,
                              filesMode);
}

void ShareScreen::showError(const QString& text, std::chrono::milliseconds duration) {
    _app.ui.snackBars.show(
        {.text = text, .icon = Icon::ErrorOutline, .duration = duration, .isError = true});
}

void ShareScreen::showSuccess(const QString& text, std::chrono::milliseconds duration) {
    _app.ui.snackBars.show(
        {.text = text, .icon = Icon::CheckCircle, .duration = duration, .color = successColor()});
}

void ShareScreen::showNotice(const QString& text) {
    _app.ui.snackBars.show(text);
}

void ShareScreen::clearMessages() {
    _app.ui.snackBars.clear();
}

// Which errors count as ordinary is decided in presentImportFailure(); those come back here as a
// text and show like the screen's other errors, for four seconds.
void ShareScreen::showImportFailure(std::exception_ptr error, const QString& fallback) {
    presentImportFailure(
        _app.ui, this, error, fallback,
        {.showOrdinaryError = [this](const QString& text) { showError(text, 4s); }});
}

// This and the other questions below that return a task take their arguments by value: the task
// holds them for as long as it lives, so the flow that asks need not keep its own.
QCoro::Task<bool> ShareScreen::confirmImport(BundleImportResult result,
                                             std::optional<ImportSheetAuthor> author) {
    co_return co_await showImportPreview(_app.ui, std::move(result), std::move(author));
}

// Collects what the sheet needs beside the result and says where its Done button leads: to the
// imported resources, or to the first passage with recordings.
void ShareScreen::showImportResult(const BundleImportResult& result,
                                   const std::optional<ImportSheetAuthor>& author) {
    const bool resources = result.manifest.bundleType == BundleType::resources;
    // Only the open project's passages: to read another project's list would hand it the passages
    // that belong to no project yet.
    QList<CustomPassage> knownPassages;
    // All three conditions must hold: a project is open, the bundle is not one of resources, and
    // its project is the open one. A bundle of project B opened while project A is active
    // therefore gets an empty list, and its takes are not named from A's passages.
    if (const auto* project = _app.state.projects().activeProject();
        project && !resources && project->id == result.manifest.project.id) {
        CustomPassageService passages(_services->imports.preferences);
        passages.load(project->id);
        knownPassages = passages.passages();
    }
    // The namespace is needed: inside the class the plain name means this method, which hides the
    // free function that opens the sheet.
    orvel::showImportResult(_app.ui, result, _imports.lastImportTakesHere(), author, knownPassages,
                            [state = &_app.state, navigator = &_app.navigator, resources,
                             guard = QPointer<ShareScreen>(this)] {
                                // The sheet can outlast the screen. The callback holds the state
                                // and the navigator directly and uses the screen only to see
                                // whether it still exists; if not, Done changes nothing.
                                if (!guard) {
                                    return;
                                }
                                // Lives to the end of the callback, so it spans the new division,
                                // the passage and the change of tab.
                                const auto batch = state->batch();
                                if (resources) {
                                    state->selection().setDivisionType(DivisionType::imported);
                                } else {
                                    state->selection().setDivisionType(DivisionType::project);
                                    const QList<Pericope> passages =
                                        state->takes().pericopesWithRecordings();
                                    // Without any recorded passage the selection stays as it is,
                                    // and first() is not called on an empty list, which Qt does
                                    // not allow.
                                    if (!passages.isEmpty()) {
                                        state->selection().selectPericope(passages.first());
                                    }
                                }
                                navigator->showTab(tabIndex::choose);
                            });
}

// Returns at once, without waiting for the answer. The button may hold a reference to the dialog
// because it is placed inside it and so does not outlive it.
void ShareScreen::showRecoveryNeedsNewInstall() {
    const AppLocalizations& l10n = _app.l10n();
    Sheet& dialog =
        _app.ui.sheets.openDialog({.title = l10n.backupRecoveryAlreadyHasIdentityTitle(),
                                   .message = l10n.backupRecoveryAlreadyHasIdentityBody(),
                                   .icon = Icon::PhonelinkLock,
                                   .iconSize = 40});
    dialog.setObjectName(u"recovery-already-has-identity"_s);
    auto* done = new Button(
        {.text = l10n.doneButton(), .icon = Icon::Check, .height = 48, .onTap = [&dialog] {
             dialog.dismiss();
         }});
    dialog.add(aligned(Align::Center, done));
    dialog.setPrimaryAction(done);
}

QCoro::Task<std::optional<StarterExistingCopyChoice>>
ShareScreen::askStarterExistingCopy(QString projectName) {
    co_return co_await showStarterExistingCopySheet(_app.ui, std::move(projectName));
}

QCoro::Task<std::optional<Project>> ShareScreen::chooseTextProject(QList<Project> projects,
                                                                   Project preselected) {
    co_return co_await showTextProjectDialog(_app.ui, std::move(projects), std::move(preselected));
}

// Offers the types in the fixed order of the list below, each only if it is in `offered`; a type
// that the list does not name gets no button even if it is offered. The answer is the type's own
// string, not the translated label on the button.
QCoro::Task<std::optional<QString>> ShareScreen::askTextImportType(QSet<QString> offered) {
    const AppLocalizations& l10n = _app.l10n();
    Sheet& dialog = _app.ui.sheets.openDialog(
        {.title = l10n.importTextOfferTitle(), .message = l10n.importTextOfferBody()});
    dialog.setObjectName(u"share-text-import-offer"_s);
    dialog.addCancelAction();
    const std::pair<QString, QString> types[] = {
        {backTranslationTextType.toString(), l10n.backTranslationLabel()},
        {transcriptionTextType.toString(), l10n.transcriptionLabel()}};
    for (const auto& [type, name] : types) {
        if (offered.contains(type)) {
            dialog.addAction(name, [&dialog, type] { dialog.finish(type); });
        }
    }
    co_return co_await dialog.result<QString>();
}

// Keeps the handle of the dialog in the member, where hideTextImportProgress() finds it.
QCoro::Task<> ShareScreen::showTextImportProgress() {
    _textImportProgress = co_await guarded(this, showTextImportProgressDialog(_app.ui));
}

// Not a coroutine itself: the handle is taken out of the member at the call, before anyone awaits
// the returned task. The member is empty from then on, so a second call does not close the same
// dialog twice.
QCoro::Task<> ShareScreen::hideTextImportProgress() {
    return BusyDialog::closeAndWait(std::exchange(_textImportProgress, {}));
}

QCoro::Task<std::optional<ImportTargetChoice>>
ShareScreen::chooseImportTarget(ImportTargetQuestion question) {
    co_return co_await showImportTargetDialog(_app.ui, std::move(question));
}

QCoro::Task<> ShareScreen::showAlreadyImported(QString text) {
    co_await showAlreadyImportedDialog(_app.ui, std::move(text));
}

// Can be called again with new numbers as the import goes on; the one member keeps the display
// between the calls until hideToolImportProgress().
void ShareScreen::showToolImportProgress(int done, int total) {
    _toolImportProgress.show(_app.ui, done, total);
}

void ShareScreen::hideToolImportProgress() {
    _toolImportProgress.hide();
}

QCoro::Task<std::optional<ExportConfig>> ShareScreen::askExportOptions(ExportChoices choices) {
    // The takes and the project id are copied out first because `choices` is moved into the sheet
    // below. The order in which the arguments of one call are evaluated is not fixed, so reading
    // `choices` there could find it already emptied.
    QList<TranslationRecording> takes = choices.projectTakes;
    takes += choices.currentTakes;
    const QString projectId = choices.projectId;
    // Null when no project has this id, for which the ancientProject option below checks.
    const Project* project = _app.state.projects().projectById(projectId);
    auto& sheet = _app.ui.sheets.show(new ExportOptionsSheet(
        _app.ui, std::move(choices),
        {.identity = _app.identity.identity(),
         .circles = *_services->circles,
         .passageLabels = _services->recordingsArchives->resolvePassageLabels(
             projectId, takes, _app.ui.localization.language()),
         .isOwnRecording =
             [state = &_app.state](const TranslationRecording& take) {
                 // This callback and the next one ask the stores at each call, so the sheet sees
                 // changes made while it is open.
                 return state->takes().isOwnRecording(take);
             },
         .stagesFor =
             [state = &_app.state](const TranslationRecording& take) {
                 return state->projects().stagesFor(take);
             },
         .addSomeone = [this] { return openTrustExchange(); },
         .text = {.textRequest = std::bind_front(&ShareScreen::textRequest, this, projectId),
                  .isProjectActive =
                      [state = &_app.state, projectId] {
                          // The test for an empty id is needed: with no project for the export and
                          // none open, both ids could be empty and would compare equal, and the
                          // sheet would take that for an active project.
                          return !projectId.isEmpty() &&
                                 state->projects().activeProjectId() == projectId;
                      },
                  .textExports = *_services->textExports,
                  .ancientProject = project && project->projectType == ProjectType::ancient,
                  .pickPassages =
                      [this](QSet<QString> selected, QList<Pericope> offered) {
                          return TextExportPassagePicker::choose(
                              _app.ui, _app.state, std::move(selected), std::move(offered));
                      }},
         .makeUsfmNotice =
             [this] {
                 return new TextExportUsfmNotice(
                     _app.ui, _app.speech.sharedRuntimeInstance(), _app.playback.coordinator(),
                     [this] {
                         // Read each time the notice asks, not when it is made, so a voice, rate
                         // or language changed in the meantime counts.
                         const SettingsStore& settings = _app.state.settings();
                         return SpeechPreferences{.uiLanguage = _app.ui.localization.language(),
                                                  .voiceName = settings.ttsVoiceName(),
                                                  .rate = settings.ttsSpeechRate()};
                     });
             }}));
    co_return co_await sheet.result<ExportConfig>();
}

QCoro::Task<bool> ShareScreen::askContentTerms() {
    co_return co_await requestEndUserTermsAcceptance(_app.contentTerms);
}

QCoro::Task<std::optional<QString>>
ShareScreen::pickExportLanguage(QList<ResourceLanguageGroup> groups) {
    co_return co_await showExportLanguageSheet(_app.ui, std::move(groups));
}

// Bound to this screen, so that the flows can deliver their files without knowing its widgets.
std::shared_ptr<DeliveryView> ShareScreen::deliveryView() {
    return deliveryViewFor(_app.ui, this);
}

} // namespace orvel
