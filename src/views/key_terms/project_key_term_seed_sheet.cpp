#include "views/key_terms/project_key_term_seed_sheet.h"

#include "l10n/app_localizations.h"
#include "l10n/display_text.h"
#include "models/content/get_content_link.h"
#include "providers/key_terms/key_term_store.h"
#include "providers/orvel_app_state.h"
#include "providers/projects/project_store.h"
#include "providers/selection/selection_store.h"
#include "services/content/labels/bundle_label.h"
#include "services/key_terms/active_glossary.h"
#include "services/key_terms/key_term_seeding.h"
#include "services/key_terms/resource_seeding.h"
#include "services/system/work_before_quit.h"
#include "utils/async.h"
#include "utils/clock.h"
#include "utils/literals.h"
#include "views/context/app_lifecycle.h"
#include "views/context/navigator.h"
#include "views/context/state_refresher.h"
#include "views/key_terms/project_key_term_sheet.h"
#include "views/key_terms/shown_text.h"
#include "views/kit/controls/button.h"
#include "views/kit/controls/progress.h"
#include "views/kit/controls/text_field.h"
#include "views/kit/lists/list_view.h"
#include "views/kit/lists/row_list_model.h"
#include "views/kit/overlays/sheet.h"
#include "views/kit/overlays/snack_bar.h"
#include "views/kit/theme/icon.h"
#include "views/kit/theme/text_block.h"

#include <QHash>
#include <QPointer>
#include <QSet>

#include <variant>

#include <algorithm>

namespace orvel {
namespace {

/// Of the top corners.
constexpr int seedSheetRadius = 16;

constexpr int sidePadding = 16;
constexpr int iconSize = 24;
constexpr int iconGap = 16;
constexpr int rowHeight = 72;
constexpr int shortRowHeight = 56;
constexpr int verticalPadding = 12;
constexpr int subtitleLines = 3;

/// Asks the opener to open the editor for a new term.
struct AddByHand {};
/// How the sheet closed, other than by being dismissed: by hand, or with the summary of what it
/// added.
using SeedSheetResult = std::variant<AddByHand, QString>;

struct SeedRow {
    enum class Kind { addTerm, heading, glossary, noMatches, candidate };
    Kind kind = Kind::candidate;
    QString key;
    QString title;
    QString subtitle;
    /// Between the title and the subtitle in what a screen reader says: the language's own comma.
    QString separator;
    Icon icon = Icon::None;
    QColor iconColor;
    /// The place in the candidate list, or in the glossary list.
    int index = -1;
    bool ticked = false;
    bool enabled = true;

    /// What a screen reader says; rows of one word and kind read alike, as they look alike.
    [[nodiscard]] QString name() const {
        return subtitle.isEmpty() ? title : title + separator + subtitle;
    }
    [[nodiscard]] bool isTappable() const {
        return enabled && kind != Kind::heading && kind != Kind::noMatches;
    }
    [[nodiscard]] std::optional<bool> isTicked() const {
        return kind == Kind::candidate ? std::optional(ticked) : std::nullopt;
    }
    bool operator==(const SeedRow&) const = default;
};

constexpr TextStyle subtitleStyle = type::bodyMedium.muted();

/// What the row's icons leave for its texts.
int textWidth(const SeedRow& row, int width) {
    const int icons = row.kind == SeedRow::Kind::glossary ? 1 : 2;
    return width - 2 * sidePadding - icons * (iconSize + iconGap);
}

class SeedRowDelegate final : public ListDelegate {
public:
    [[nodiscard]] int rowHeight(const QModelIndex& index, int width) const override {
        const SeedRow& row = RowListModel<SeedRow>::rowAt(index);
        if (row.subtitle.isEmpty()) {
            return shortRowHeight;
        }
        const int texts = type::bodyLarge.lineHeight() + subtitleHeight(row, textWidth(row, width));
        return std::max(::orvel::rowHeight, texts + 2 * verticalPadding);
    }

    void paintRow(QPainter& painter, const QRect& rect, const QModelIndex& index) const override {
        const SeedRow& row = RowListModel<SeedRow>::rowAt(index);
        RowCursor cursor(rect.adjusted(sidePadding, 0, -sidePadding, 0), directionOf(painter));
        painter.setOpacity(row.enabled || row.kind == SeedRow::Kind::heading ? 1 : 0.38);
        switch (row.kind) {
        case SeedRow::Kind::heading:
            drawText(painter, cursor.rest(), row.title, type::titleSmall.colored(colors::primary));
            return;
        case SeedRow::Kind::noMatches:
            drawText(painter, cursor.rest(), row.title, type::bodyMedium.muted(),
                     {.align = TextAlign::Center});
            return;
        case SeedRow::Kind::candidate:
            drawIcon(painter, cursor.takeStart(iconSize, iconGap),
                     row.ticked ? Icon::CheckBox : Icon::CheckBoxOutlineBlank,
                     row.ticked ? colors::primary : colors::onSurfaceVariant, iconSize);
            drawIcon(painter, cursor.takeEnd(iconSize, iconGap), row.icon, row.iconColor, iconSize);
            break;
        case SeedRow::Kind::addTerm:
            drawIcon(painter, cursor.takeStart(iconSize, iconGap), Icon::Add, colors::primary,
                     iconSize);
            drawIcon(painter, cursor.takeEnd(iconSize, iconGap), Icon::ChevronRight,
                     colors::onSurfaceVariant, iconSize);
            break;
        case SeedRow::Kind::glossary:
            drawIcon(painter, cursor.takeStart(iconSize, iconGap), Icon::Bookmarks,
                     colors::onSurfaceVariant, iconSize);
            break;
        }
        const QRect texts = cursor.rest();
        if (row.subtitle.isEmpty()) {
            drawText(painter, texts, row.title, type::bodyLarge, {.maxLines = 2});
            return;
        }
        const int upper = type::bodyLarge.lineHeight();
        const int lower = subtitleHeight(row, texts.width());
        const int top = texts.y() + (texts.height() - upper - lower) / 2;
        drawText(painter, QRect(texts.x(), top, texts.width(), upper), row.title, type::bodyLarge,
                 {.maxLines = 1});
        drawText(painter, QRect(texts.x(), top + upper, texts.width(), lower), row.subtitle,
                 subtitleStyle, {.maxLines = lower / subtitleStyle.lineHeight()});
    }

private:
    /// The most subtitles whose heights are kept: the rows of thousands of candidates share a
    /// few, and every tick asks the height of every row again.
    static constexpr qsizetype keptHeights = 1'024;

    /// A subtitle says what adding would do, so it wraps rather than losing its end.
    [[nodiscard]] int subtitleHeight(const SeedRow& row, int width) const {
        const std::pair key{row.subtitle, width};
        if (const auto found = _subtitleHeights.constFind(key); found != _subtitleHeights.cend()) {
            return *found;
        }
        if (_subtitleHeights.size() >= keptHeights) {
            _subtitleHeights.clear();
        }
        const int height = rowTextHeight(row.subtitle, subtitleStyle, width, subtitleLines);
        _subtitleHeights.insert(key, height);
        return height;
    }

    mutable QHash<std::pair<QString, int>, int> _subtitleHeights;
};

void addCounts(SeedBatch& into, const SeedBatch& from) {
    into.added += from.added;
    into.attached += from.attached;
    into.updated += from.updated;
}

QColor feedColor(ProjectKeyTermFeed feed) {
    switch (feed) {
    case ProjectKeyTermFeed::fiaKeyTerms:
        return colors::tertiary;
    case ProjectKeyTermFeed::dictionary:
        return colors::teal;
    case ProjectKeyTermFeed::translationWords:
        return colors::brown;
    }
    return colors::onSurfaceVariant;
}

QString glossaryLabel(const CatalogEntry& entry, const AppLocalizations& l10n) {
    const QString name = shownWord(entry.translationName);
    QString language = shownWord(entry.languageName);
    if (language.isEmpty()) {
        language = shownWord(entry.languageCode);
    }
    if (!name.isEmpty() && !language.isEmpty()) {
        // Isolated, so that a name of the other direction, or one that overrides the direction,
        // keeps the language after it.
        return isolated(name) + u" · "_s + isolated(language);
    }
    if (!name.isEmpty() || !language.isEmpty()) {
        return name.isEmpty() ? language : name;
    }
    return bundleTypeName(ContentType::glossary, l10n);
}

/// The sheet itself; `showProjectKeyTermSeedSheet` acts on how it closes.
class ProjectKeyTermSeedSheet final : public Sheet {
public:
    ProjectKeyTermSeedSheet(const KeyTermsContext& app, ProjectKeyTermSeedSheetOptions options)
        : Sheet(app.ui, SheetOptions{.title = app.l10n().projectKeyTermSeedTitle(),
                                     .icon = Icon::Bookmarks,
                                     .maxHeight = 0.8,
                                     .fillsHeight = true,
                                     .scrolls = false,
                                     .radius = seedSheetRadius}),
          _app(app),
          _options(std::move(options)),
          _rows(new RowListModel<SeedRow>),
          _list(new ListView(_rows, new SeedRowDelegate)),
          _filter(searchField(app.l10n().projectKeyTermSeedFilterHint(),
                              [this](const QString&) { showRows(); })),
          _empty(new Label({.text = app.l10n().projectKeyTermSeedNoResources(),
                            .style = type::bodyMedium.muted(),
                            .align = TextAlign::Center})),
          _loading(new ProgressRing),
          _add(new Button({.text = {},
                           .icon = Icon::Add,
                           .kind = ButtonKind::Filled,
                           .fullWidth = true,
                           .onTap = [this] { launch(apply()); }})),
          _download(new Button({.text = app.l10n().getContent(),
                                .icon = Icon::Download,
                                .kind = ButtonKind::Tonal,
                                .fullWidth = true,
                                .onTap = [this] { openDownload(); }})) {
        _rows->setParent(this);
        _list->setObjectName(u"projectKeyTermSeedList"_s);
        // A reader entering the list hears what its rows are for, as the title above says.
        _list->setAccessibleName(app.l10n().projectKeyTermSeedTitle());
        _download->setObjectName(u"projectKeyTermDownloadResources"_s);
        // While it loads or has nothing to list, the list holds only the add row, under the title.
        add(_filter);
        add(expanded(_list));
        _loadingPlace = boxed(centered(_loading));
        add(expanded(_loadingPlace));
        _emptyPlace = boxed(centered(_empty));
        add(expanded(_emptyPlace));
        add(_add);
        add(_download);
        _add->setMinimumHeight(48);
        connect(_list, &ListView::rowTapped, this,
                [this](const QModelIndex& index) { tap(RowListModel<SeedRow>::rowAt(index)); });
        // Whether the add row shows depends on whose the project is, and so on the identities.
        onStateChange(app, this, Topic::keyTerms | Topic::projects | Topic::identities,
                      [this] { refresh(); });
        onCloseRequest([this] {
            if (!_applying && !_applyingGlossary) {
                dismiss();
            }
        });
        app.lifecycle.onExitRequest(this, [this] {
            return _adding.holdExit(_app.quitBarrier) ? ExitAnswer::cancel : ExitAnswer::exit;
        });
        launch(load());
    }

private:
    [[nodiscard]] bool mayEdit() const { return mayEditActiveGlossary(_app.state); }

    [[nodiscard]] QList<int> visible() const {
        const QString filter = _filter->text().trimmed().toLower();
        QList<int> shown;
        for (int index = 0; index < _candidates.size(); ++index) {
            if (filter.isEmpty() || _candidates[index].sortKey().contains(filter)) {
                shown.append(index);
            }
        }
        return shown;
    }

    QCoro::Task<> load() {
        _isLoading = true;
        refresh();
        QList<ProjectKeyTermSeedCandidate> candidates;
        try {
            candidates = co_await guarded(this, loadSeedCandidates(_app.content));
        } catch (const std::exception&) {
            candidates.clear();
        }
        QList<CatalogEntry> glossaries;
        try {
            if (_options.listInstalledEntries) {
                for (const CatalogEntry& entry :
                     co_await guarded(this, _options.listInstalledEntries())) {
                    if (entry.contentType == ContentType::glossary) {
                        glossaries.append(entry);
                    }
                }
            }
        } catch (const std::exception&) {
            glossaries.clear();
        }
        _candidates = std::move(candidates);
        _glossaries = std::move(glossaries);
        _isLoading = false;
        refresh();
    }

    /// Everything that the rows show may have changed.
    void refresh() {
        _candidateRows.clear();
        showRows();
    }

    /// The rows for the filter's text. Each candidate's row is made once for the glossary as it
    /// stands, not again for each key typed into the filter.
    void showRows() {
        if (_candidateRows.size() != _candidates.size()) {
            const TermsByWord live(activeKeyTerms(_app.state));
            _candidateRows.clear();
            _candidateRows.reserve(_candidates.size());
            for (int index = 0; index < _candidates.size(); ++index) {
                const bool canAdd =
                    seedProjectKeyTerm(_candidates[index], live, {}, _app.clock.nowUtc()).action !=
                    ProjectKeyTermSeedAction::unchanged;
                // A candidate that another way added meanwhile has nothing left to add: its tick
                // goes with its check box. Ticks stay while adding, and where a press could not
                // write what it added, so that the next press writes it.
                if (!canAdd && !_applying && !_unwritten.contains(index)) {
                    _selection.remove(index);
                }
                _candidateRows.append(candidateRow(index, live, canAdd));
            }
        }
        _rows->setRows(seedRows());
        showState();
    }

    /// The add row, the installed glossaries under their heading, and the candidates that the
    /// filter lets through.
    [[nodiscard]] QList<SeedRow> seedRows() const {
        const AppLocalizations& l10n = _app.l10n();
        QList<SeedRow> rows;
        if (mayEdit()) {
            rows.append({.kind = SeedRow::Kind::addTerm,
                         .key = u"projectKeyTermAddRow"_s,
                         .title = l10n.projectKeyTermAdd(),
                         .enabled = !_applying && !_applyingGlossary});
        }
        if (!_isLoading && !_glossaries.isEmpty()) {
            rows.append({.kind = SeedRow::Kind::heading,
                         .key = u"glossaryHeading"_s,
                         .title = l10n.glossaryAddFromInstalled()});
            for (int index = 0; index < _glossaries.size(); ++index) {
                rows.append({.kind = SeedRow::Kind::glossary,
                             .key = u"installed-glossary-"_s + _glossaries[index].id,
                             .title = glossaryLabel(_glossaries[index], l10n),
                             .index = index,
                             .enabled = !_applying && !_applyingGlossary});
            }
        }
        const QList<int> shown = visible();
        if (!_isLoading && !_candidates.isEmpty() && shown.isEmpty()) {
            rows.append({.kind = SeedRow::Kind::noMatches,
                         .key = u"noMatches"_s,
                         .title = l10n.projectKeyTermSeedNoMatches()});
        }
        for (const int index : shown) {
            rows.append(_candidateRows.at(index));
        }
        return rows;
    }

    [[nodiscard]] SeedRow candidateRow(int index, const TermsByWord& live, bool canAdd) const {
        const ProjectKeyTermSeedCandidate& candidate = _candidates[index];
        const bool exists = live.find(candidate.label()) != nullptr;
        return {.kind = SeedRow::Kind::candidate,
                .key = QString::number(index),
                .title = shownWord(candidate.label()),
                .subtitle = candidateSubtitle(candidate, canAdd, exists),
                .separator = _app.l10n().listSeparator(),
                .icon = candidate.feed() == ProjectKeyTermFeed::fiaKeyTerms ? Icon::Key
                                                                            : Icon::Bookmarks,
                .iconColor = feedColor(candidate.feed()),
                .index = index,
                .ticked = _selection.contains(index),
                .enabled = canAdd && !_applying};
    }

    /// Where the term comes from, in how many passages, and what adding it would do.
    [[nodiscard]] QString candidateSubtitle(const ProjectKeyTermSeedCandidate& candidate,
                                            bool canAdd, bool exists) const {
        const AppLocalizations& l10n = _app.l10n();
        QStringList parts{bundleTypeName(contentTypeOf(candidate.feed()), l10n)};
        QString language;
        if (const auto* article = candidate.source().as<ArticleTermSource>()) {
            language = shownWord(article->language);
        } else if (const auto* term = candidate.source().as<FiaTermSource>()) {
            language = shownWord(term->language);
        }
        if (!language.isEmpty()) {
            parts.first() += u" · "_s + language;
        }
        if (!candidate.passageRefs().isEmpty()) {
            parts.append(l10n.projectKeyTermPassageCount(int(candidate.passageRefs().size())));
        }
        if (!canAdd) {
            parts.append(l10n.projectKeyTermSeedAlreadyAdded());
        } else if (exists) {
            parts.append(l10n.projectKeyTermSeedWillAttach());
        }
        return parts.join(u" · "_s);
    }

    /// Which pieces show, and what the add button says and allows.
    void showState() {
        const bool nothing = _isLoading || (_candidates.isEmpty() && _glossaries.isEmpty());
        setShown(*_loadingPlace, _isLoading);
        setShown(*_filter, !_isLoading && !_candidates.isEmpty());
        setShown(*_emptyPlace, !_isLoading && _candidates.isEmpty() && _glossaries.isEmpty());
        body().setFlex(_list, nothing ? 0 : 1);
        setShown(*_add, !_isLoading && !_candidates.isEmpty());
        _add->setText(_app.l10n().projectKeyTermSeedAdd(int(_selection.size())));
        _add->setBusy(_applying);
        _add->setEnabled(!_selection.isEmpty() && !_applying && !_applyingGlossary);
        setShown(*_download, !_isLoading && nothing && mayEdit());
        _download->setEnabled(!_applyingGlossary);
    }

    void tap(const SeedRow& row) {
        switch (row.kind) {
        case SeedRow::Kind::addTerm:
            finish(SeedSheetResult(AddByHand{}));
            break;
        case SeedRow::Kind::glossary:
            launch(applyGlossary(_glossaries.value(row.index)));
            break;
        case SeedRow::Kind::candidate:
            if (!_selection.remove(row.index)) {
                _selection.insert(row.index);
            }
            tickRow(row.index);
            break;
        case SeedRow::Kind::heading:
        case SeedRow::Kind::noMatches:
            break;
        }
    }

    /// A tick changes its own row and the add button: the rows of thousands of candidates are
    /// neither made nor matched again for it.
    void tickRow(int candidate) {
        SeedRow& ticked = _candidateRows[candidate];
        ticked.ticked = _selection.contains(candidate);
        const QList<SeedRow>& rows = _rows->rows();
        const auto found = std::ranges::find_if(rows, [candidate](const SeedRow& row) {
            return row.kind == SeedRow::Kind::candidate && row.index == candidate;
        });
        if (found != rows.end()) {
            _rows->setRow(found - rows.begin(), ticked);
        }
        showState();
    }

    [[nodiscard]] bool isSheetProject() const {
        return _app.state.projects().activeProjectId() == _options.projectId;
    }

    QCoro::Task<> apply() {
        if (_applying || _selection.isEmpty()) {
            co_return;
        }
        if (!isSheetProject()) {
            _app.ui.snackBars.show(_app.l10n().projectKeyTermSaveFailed());
            co_return;
        }
        _applying = true;
        const WorkBeforeQuit::Turn adding = _adding.begin();
        refresh();
        QList<int> ticked(_selection.begin(), _selection.end());
        std::ranges::sort(ticked);
        QList<ProjectKeyTermSeedCandidate> chosen;
        for (const int index : ticked) {
            chosen.append(_candidates[index]);
        }
        std::optional<SeedBatch> batch;
        bool saved = true;
        try {
            batch = co_await seedAndSaveKeyTerms(this, _app.state, _app.clock, std::move(chosen),
                                                 _options.projectId);
            // The summary says the terms were added only once they are on the disk, also those
            // that an earlier press left waiting for it.
            saved = batch && co_await guarded(this, _app.state.flush());
        } catch (const std::exception&) {
            saved = false;
        }
        if (!saved) {
            _unwritten.unite(_selection);
            if (batch) {
                // In the glossary already, so the next press finds nothing new in them: it says
                // what this one added once they reach the disk.
                addCounts(_unwrittenCounts, *batch);
            }
            _applying = false;
            refresh();
            _app.ui.snackBars.show(_app.l10n().projectKeyTermSaveFailed());
            co_return;
        }
        addCounts(*batch, std::exchange(_unwrittenCounts, {}));
        finish(SeedSheetResult(seedSummary(*batch, _app.l10n())));
    }

    QCoro::Task<> applyGlossary(CatalogEntry entry) {
        if (_applying || _applyingGlossary || !_options.applyGlossary) {
            co_return;
        }
        if (!isSheetProject()) {
            _app.ui.snackBars.show(_app.l10n().projectKeyTermSaveFailed());
            co_return;
        }
        _applyingGlossary = true;
        refresh();
        QPointer<ProjectKeyTermSeedSheet> self(this);
        std::optional<QString> message;
        try {
            message = co_await _options.applyGlossary(std::move(entry));
        } catch (...) {
            if (self) {
                _applyingGlossary = false;
                refresh();
            }
            throw;
        }
        if (!self) {
            co_return;
        }
        if (message && !message->isEmpty()) {
            _app.ui.snackBars.show(*message);
        }
        _applyingGlossary = false;
        refresh();
    }

    void openDownload() {
        const auto passage = _app.state.selection().selectedPericope();
        QPointer<ProjectKeyTermSeedSheet> self(this);
        _app.navigator.showGetContent(
            {.initialBook = bookNumberFromGetContentDeepLink(
                 passage ? std::make_optional(passage->indexReference) : std::nullopt)},
            [self] {
                if (self) {
                    self->_selection.clear();
                    self->_unwritten.clear();
                    launch(self->load());
                }
            });
    }

    const KeyTermsContext& _app;
    ProjectKeyTermSeedSheetOptions _options;
    QList<ProjectKeyTermSeedCandidate> _candidates;
    QList<CatalogEntry> _glossaries;
    /// By the candidate's place: the row that shows it while the filter lets it through.
    QList<SeedRow> _candidateRows;
    QSet<int> _selection;
    /// Ticked candidates that a press added but could not get onto the disk, and what that added.
    QSet<int> _unwritten;
    SeedBatch _unwrittenCounts;
    bool _isLoading = true;
    bool _applying = false;
    bool _applyingGlossary = false;
    /// The ticked terms being added, which an end waits for.
    WorkBeforeQuit _adding;

    RowListModel<SeedRow>* _rows;
    ListView* _list;
    TextField* _filter;
    Label* _empty;
    QWidget* _emptyPlace = nullptr;
    QWidget* _loadingPlace = nullptr;
    QWidget* _loading;
    Button* _add;
    Button* _download;
};

} // namespace

QCoro::Task<> showProjectKeyTermSeedSheet(const KeyTermsContext& app,
                                          ProjectKeyTermSeedSheetOptions options) {
    const std::optional<QString> passage = options.passageInView;
    const QString projectId = options.projectId;
    auto& sheet = app.ui.sheets.show(new ProjectKeyTermSeedSheet(app, std::move(options)));
    const std::optional<SeedSheetResult> result = co_await sheet.result<SeedSheetResult>();
    if (!result) {
        co_return;
    }
    if (std::holds_alternative<AddByHand>(*result)) {
        co_await showProjectKeyTermSheet(app, {.projectId = projectId, .passageInView = passage});
    } else if (const QString& summary = std::get<QString>(*result); !summary.isEmpty()) {
        app.ui.snackBars.show(summary);
    }
}

} // namespace orvel
