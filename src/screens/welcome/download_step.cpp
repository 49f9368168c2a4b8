/*
 * Lets the user pick books of starter audio, downloads them and reports the result, all in one
 * column that is filled anew for each phase. StarterDownload holds the books, the ticks and the
 * progress; the step keeps only the phase it last laid out and pointers to that phase's controls.
 * Each change signal reaches refresh(), which updates the controls in place while the phase stays
 * at selecting or downloading, and otherwise calls rebuild(). Taps go to StarterDownload or, to
 * leave the step, to the flow.
 */
#include "screens/welcome/download_step.h"

#include "l10n/display_text.h"
#include "scripture/book_names.h"
#include "services/welcome/starter_download.h"
#include "services/welcome/welcome_flow.h"
#include "utils/async.h"
#include "utils/literals.h"
#include "utils/text.h"
#include "views/kit/controls/button.h"
#include "views/kit/controls/icon_view.h"
#include "views/kit/controls/label.h"
#include "views/kit/controls/progress.h"
#include "views/kit/controls/toggles.h"
#include "views/kit/layout/flex_layout.h"
#include "views/kit/layout/scroll_column.h"

#include <QApplication>

namespace orvel {
namespace {

constexpr int headerIconSize = 64;
constexpr int resultIconSize = 48;
constexpr int ringSize = 100;
constexpr double ringStroke = 6;
constexpr int actionHeight = 56;

// What the step can look like. It is worked out from StarterDownload by phase() and never set by a
// tap.
enum class Phase { preparing, selecting, downloading, finished };

class DownloadStep final : public WelcomeStepView {
public:
    // The callbacks and the kept reference use StarterDownload for the whole life of the step, so
    // it must outlive it. Most texts are set as the controls are made, which is why a change of
    // language lays everything out again and does not go through refresh(), whose shortcuts would
    // leave old words standing.
    DownloadStep(const Ui& ui, WelcomeFlow& welcome)
        : WelcomeStepView(ui, welcome),
          _starter(welcome.starterDownload()),
          _column(column({.justify = Align::Center}, {})) {
        setLayout(_column);
        connect(&_starter, &StarterDownload::changed, this, [this] { refresh(); });
        ui.onLanguage(this, [this](const AppLocalizations&) { rebuild(); });
    }

    /// A whole Bible offers 66 books, and the button that downloads them is not to be found only
    /// below them all.
    [[nodiscard]] bool scrollsWithin() const override { return true; }

private:
    // The order of the tests decides where several hold: preparing goes before downloading, and
    // downloading before finished. Choosing books is what remains when none of them holds.
    [[nodiscard]] Phase phase() const {
        if (_starter.isPreparing()) {
            return Phase::preparing;
        }
        if (_starter.isDownloading()) {
            return Phase::downloading;
        }
        return _starter.isFinished() ? Phase::finished : Phase::selecting;
    }

    void refresh() override {
        // Progress only moves the ring, and a tick only the selection, so that the keyboard stays
        // where it is; anything else lays the step out again.
        if (_controls.ring && phase() == Phase::downloading && _shown == Phase::downloading) {
            // The ring exists only after addProgress() has run, so showProgress() may count on the
            // percentage and the cancel button as well.
            showProgress();
            return;
        }
        // The rows are kept only while there is one for each book. If 27 rows stand and the list
        // now has 66 books, the counts differ and the step is laid out again.
        if (phase() == Phase::selecting && _shown == Phase::selecting &&
            _controls.bookRows.size() == _starter.books().size()) {
            showSelection();
            return;
        }
        rebuild();
    }

    // Empties the column and fills it for the current phase. The order matters: the keyboard is
    // looked up before its control goes, and the pointers are reset together with the controls
    // they point to, before the add methods set those of the new phase.
    void rebuild() {
        // The controls go with the phase, and the keyboard is not to go with them.
        const bool keyboardWasHere = hasFocus() || isAncestorOf(QApplication::focusWidget());
        _column->clear();
        _controls = {};
        // Stored once, so that the whole layout below follows a single phase, and so that the next
        // refresh() can tell whether that phase still holds.
        _shown = phase();
        const AppLocalizations& l10n = this->l10n();
        const bool preparing = _shown == Phase::preparing;
        auto* icon =
            new IconView({.icon = preparing ? Icon::WifiFind : Icon::CloudDownload,
                          .size = headerIconSize,
                          .color = preparing ? colors::onSurfaceVariant : colors::primary});
        auto* title = new Label({.text = preparing ? l10n.welcomeCheckingConnection()
                                                   : l10n.welcomeDownloadForOffline(),
                                 .style = type::titleLarge.bold(),
                                 .align = TextAlign::Center});
        _column->add(aligned(Align::Center, icon));
        _column->add(gap(12));
        _column->add(title);
        // The prompt can be heard again only where the user has something to decide; while
        // connecting or downloading the button is left out.
        if (_shown == Phase::selecting || _shown == Phase::finished) {
            _column->add(gap(8));
            _column->add(
                aligned(Align::Center, hearAgainButton([this] { _starter.replayPrompt(); })));
        }
        if (!preparing) {
            _column->add(gap(8));
            _column->add(new Label({.text = l10n.welcomeChooseBooks(),
                                    .style = type::bodyMedium.muted(),
                                    .align = TextAlign::Center}));
        }
        _column->add(gap(16));
        switch (_shown) {
        case Phase::preparing:
            _column->add(aligned(Align::Center, new ProgressRing()));
            break;
        case Phase::downloading:
            addProgress();
            break;
        case Phase::finished:
            addResult();
            break;
        case Phase::selecting:
            // These three go in this order: showSelection() writes to the toggle and the estimate
            // that addSelector() makes and to the download button that addActions() makes, without
            // testing them for null.
            addSelector();
            addActions();
            showSelection();
            break;
        }
        // Preparing has no lead control, and the download button is disabled while nothing is
        // ticked. In both cases the step itself takes the focus, which the next rebuild() then
        // finds through hasFocus() and can pass on to a control.
        if (keyboardWasHere) {
            (_controls.lead && _controls.lead->isEnabled() ? _controls.lead : this)
                ->setFocus(Qt::TabFocusReason);
        }
    }

    void addSelector() {
        // The toggle and the estimate are made without text, since both depend on the ticks and
        // showSelection() fills them in.
        _controls.toggle =
            new Button({.kind = ButtonKind::Text, .onTap = [this] { _starter.toggleAll(); }});
        _controls.estimate =
            new Label({.style = type::bodyMedium.semiBold().colored(colors::primary),
                       .align = TextAlign::End});
        // The button keeps its whole text, which in a script without spaces cannot wrap.
        _column->add(
            row({.align = Align::Center}, {_controls.toggle, expanded(_controls.estimate)}));
        // The list keeps the height of its books where they fit, so that a few of them stand
        // centred with the rest of the step, and gives way to the head and the actions where not.
        auto* books = new ScrollColumn();
        books->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Preferred);
        _column->add(books);
        const QString language = uiLanguage();
        for (const QString& book : _starter.books()) {
            // The size under a name is estimated from this book's own file count; the total beside
            // the toggle is estimated from all selected files together.
            const int files = _starter.fileCount(book);
            auto* choice = new CheckRow(
                // A name that a bundle gives is shown without the controls that could draw it as
                // another or as boxes.
                {.title = printableName(localizeBookName(book, language)),
                 .subtitle = localizedFileCountSummaryForUiLanguage(
                     language, files, isolated(u"~%1 MB"_s.arg(estimateStarterSizeMb(files)))),
                 .icon = Icon::MenuBook,
                 .padding = {0, 4},
                 .onChanged = [this, book](bool checked) { _starter.setSelected(book, checked); }});
            // The book as StarterDownload names it is the key, not the localized title, so that
            // showSelection() can ask for its tick whatever the language.
            _controls.bookRows.insert(book, choice);
            books->content().add(choice);
        }
    }

    void addActions() {
        _column->add(gap(16));
        // Made without a text or an enabled state: showSelection() sets both from the number of
        // ticked books.
        _controls.download = new Button({.icon = Icon::Download,
                                         .height = actionHeight,
                                         .iconSize = 28,
                                         .fullWidth = true,
                                         .onTap = [this] { launch(_starter.startDownload()); }});
        _column->add(_controls.download);
        // The keyboard goes to the download and not to the skip button below it, so that pressing
        // a key after a rebuild does not leave the step.
        _controls.lead = _controls.download;
        _column->add(gap(8));
        _column->add(new Button({.text = l10n().skipForNow(),
                                 .kind = ButtonKind::Text,
                                 .fullWidth = true,
                                 .onTap = [this] { welcome().finishFlow(); }}));
    }

    /// What the ticks are, and what they add up to.
    void showSelection() {
        const AppLocalizations& l10n = this->l10n();
        // Files and books are counted apart. With 3 books ticked that have 20 files between them,
        // the estimate is made for 20 files, while the download button speaks of 3 books.
        const QStringList selected = _starter.selectedUrls();
        const bool all = _starter.allSelected();
        _controls.toggle->setText(all ? l10n.deselectAll() : l10n.selectAll());
        _controls.toggle->setIcon(all ? Icon::Deselect : Icon::SelectAll);
        const int megabytes = estimateStarterSizeMb(selected.size());
        _controls.estimate->setText(
            selected.isEmpty()
                ? QString()
                : isolatedWithin(l10n.downloadSelectionEstimate(megabytes, selected.size()),
                                 u"~%1 MB"_s.arg(megabytes)));
        // Ticks are read back from StarterDownload for each row, so that a change made by the
        // toggle for all books shows as surely as a tap on one row. The hash has no fixed order,
        // which does not matter here as no row depends on another.
        for (const auto& [book, choice] : _controls.bookRows.asKeyValueRange()) {
            const bool on = _starter.isSelected(book);
            choice->setChecked(on);
            choice->setIconColor(on ? colors::primary : colors::onSurfaceVariant);
        }
        const int count = int(_starter.selectedBooks().size());
        _controls.download->setText(count > 0 ? l10n.welcomeDownloadNBooks(count)
                                              : l10n.welcomeSelectBooks());
        // With no book ticked the button asks for a choice and takes no tap, so a download is not
        // started from here with nothing selected.
        _controls.download->setEnabled(count > 0);
    }

    void addProgress() {
        const AppLocalizations& l10n = this->l10n();
        _controls.ring = new ProgressRing({.size = ringSize, .thickness = ringStroke});
        _controls.percent =
            new Label({.style = type::titleMedium.bold(), .align = TextAlign::Center});
        // A plain widget of fixed size holds the ring and the percentage on top of each other,
        // which the column could not do. The label becomes its child after the ring and is
        // therefore drawn above it.
        auto* ring = new QWidget;
        ring->setFixedSize(ringSize, ringSize);
        _controls.ring->setParent(ring);
        _controls.percent->setParent(ring);
        // The text's band is 24 high and as wide as the ring. With a ring of 100 it starts at (100
        // - 24) / 2 = 38 and ends at 62, which centres it on 50.
        _controls.percent->setGeometry(0, (ringSize - 24) / 2, ringSize, 24);
        _column->add(aligned(Align::Center, ring));
        _column->add(gap(12));
        _column->add(new Label({.text = l10n.welcomeDownloadingFiles(),
                                .style = type::bodyMedium.muted(),
                                .align = TextAlign::Center}));
        _column->add(gap(12));
        _controls.cancel = new Button({.text = l10n.cancelButton(),
                                       .icon = Icon::Close,
                                       .kind = ButtonKind::Outlined,
                                       .color = colors::error,
                                       .iconSize = 20,
                                       .onTap = [this] { _starter.cancelDownload(); }});
        // While downloading, the one thing to do is to cancel, so the keyboard waits there.
        _controls.lead = _controls.cancel;
        _column->add(aligned(Align::Center, _controls.cancel));
        // Fills in the state at once; otherwise the ring and the text would stay blank until the
        // next change signal.
        showProgress();
    }

    void showProgress() {
        // The files on their way still come in after a cancel, which on a slow line takes a
        // while: the button shows that it was heard, and keeps the keyboard for what follows.
        const bool cancelling = _starter.isCancelling();
        _controls.cancel->setBusy(cancelling);
        _controls.cancel->setAvailable(!cancelling);
        const std::optional<double> progress = _starter.progress();
        // No progress and a progress of zero are treated alike: the ring gets no value and the
        // text is empty, so that a download which has only begun does not stand at 0%.
        const bool known = progress && *progress > 0;
        _controls.ring->setValue(known ? progress : std::nullopt);
        // The conversion cuts off and does not round: 0.456 gives 45%, and 0.999 still gives 99%,
        // so 100% appears only once the progress has reached 1.
        _controls.percent->setText(known ? u"%1%"_s.arg(int(*progress * 100)) : QString());
    }

    void addResult() {
        const AppLocalizations& l10n = this->l10n();
        const int downloaded = _starter.downloadedCount();
        const int failed = _starter.failedCount();
        // One failed file is enough to lose the good result. With 10 files downloaded and 2
        // failed, the icon is the orange one and both counts are told below it.
        const bool good = failed == 0 && downloaded > 0;
        _column->add(
            aligned(Align::Center, new IconView({.icon = good ? Icon::CloudDone : Icon::CloudOff,
                                                 .size = resultIconSize,
                                                 .color = good ? colors::green : colors::orange})));
        _column->add(gap(12));
        if (downloaded > 0) {
            _column->add(new Label({.text = l10n.welcomeFilesDownloaded(downloaded),
                                    .style = type::bodyLarge,
                                    .align = TextAlign::Center}));
        }
        if (failed > 0) {
            _column->add(new Label({.text = l10n.welcomeFilesFailed(failed),
                                    // The darkest orange, as small text on the surface needs.
                                    .style = type::bodySmall.colored(colors::orange900),
                                    .align = TextAlign::Center}));
        }
        // Neither count says anything here, so this line keeps the result from standing without
        // words.
        if (downloaded == 0 && failed == 0) {
            _column->add(new Label({.text = l10n.welcomeAllDownloaded(),
                                    .style = type::bodyLarge,
                                    .align = TextAlign::Center}));
        }
        _column->add(gap(24));
        // Finishing the flow is offered whatever the result, so failed files do not hold the user
        // in this step.
        _controls.lead = new Button({.text = l10n.getStarted(),
                                     .icon = Icon::Check,
                                     .height = actionHeight,
                                     .fullWidth = true,
                                     .onTap = [this] { welcome().finishFlow(); }});
        _column->add(_controls.lead);
    }

    [[nodiscard]] QString uiLanguage() const { return welcome().uiLanguage(); }

    StarterDownload& _starter;
    FlexLayout* _column;
    // The phase that the column was last laid out for, which may lag behind phase() until
    // refresh() runs. The starting value matches neither shortcut in refresh(), so the first call
    // builds the step.
    Phase _shown = Phase::preparing;
    /// The controls of the phase shown, which go with it.
    struct PhaseControls {
        /// What the keyboard goes to.
        QWidget* lead = nullptr;
        ProgressRing* ring = nullptr;
        Label* percent = nullptr;
        Button* toggle = nullptr;
        Label* estimate = nullptr;
        Button* download = nullptr;
        Button* cancel = nullptr;
        QHash<QString, CheckRow*> bookRows;
    };
    // Pointers to controls that stand in the column, null where the phase has none. They are
    // replaced as a whole in rebuild(), so none may be kept elsewhere across a change of phase.
    PhaseControls _controls;
};

} // namespace

WelcomeStepView* createDownloadStep(const Ui& ui, WelcomeFlow& flow) {
    return new DownloadStep(ui, flow);
}

} // namespace orvel
