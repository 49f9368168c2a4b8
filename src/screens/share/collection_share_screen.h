#pragma once

#include "screens/share/share_context.h"
#include "services/bundles/exports/recordings_zip_export_service.h"
#include "services/bundles/exports/tracking_export_service.h"
#include "services/share/collection_share_exports.h"
#include "services/share/collection_share_filter.h"
#include "views/context/stage_tab.h"
#include "views/context/state_refresher.h"

#include <functional>
#include <optional>

namespace orvel {

class Button;
class EmptyState;
class IconButton;
class ListRow;
class PassageMultiSelectList;
class ProgressBar;
class SegmentedButton;
class FlexLayout;
class Label;

/// The Share tab while a collection is viewed: the takes of all its projects, filtered and picked
/// by passage, go out as one recordings archive, and its progress as workbooks.
class CollectionShareScreen : public StageTab, private CollectionShareExportView {
    Q_OBJECT

public:
    explicit CollectionShareScreen(const ShareContext& app);

private:
    enum class Mode { recordings, data };

    void resizeEvent(QResizeEvent* event) override;
    [[nodiscard]] QWidget* modeButtons(const QString& suffix);
    void setMode(Mode mode);
    void build();
    /// The chips and the choice of folders over the list of passages.
    [[nodiscard]] QWidget* listHeader();
    /// The export button under it.
    [[nodiscard]] QWidget* listFooter();
    /// The two workbooks.
    [[nodiscard]] QWidget* buildData();
    void refresh();
    /// Whether a selected passage has takes to export.
    bool refreshList(const QList<Pericope>& all);
    void refreshModes();
    void refreshActions(bool somethingToExport);
    void refreshChips();
    void fillChips();
    void addStatusChips(QLayout& layout);
    /// The chip of a stage, or with none of the takes without one.
    [[nodiscard]] QWidget* stageChip(const QString& text, const QColor& color,
                                     std::optional<int> stage,
                                     const CollectionShareFilter& current);
    [[nodiscard]] CollectionShareFilter filter();
    [[nodiscard]] QList<Pericope> passages() const;
    [[nodiscard]] QList<TranslationRecording> selectedTakes();

    // CollectionShareExportView
    std::shared_ptr<DeliveryView> deliveryView() override;
    void replaceMessages(const QString& text) override;

    const ShareContext& _app;
    std::unique_ptr<CollectionShareServices> _services;
    CollectionShareExports _exports;
    /// A refresh walks every take of the collection, so it waits while the screen is not seen.
    StateRefresher _refresher;
    Mode _mode = Mode::recordings;
    bool _byProject = false;
    QSet<QString> _selectedIds;
    QString _search;
    QSet<RecordingStatus> _statuses{RecordingStatus::draft, RecordingStatus::refined,
                                    RecordingStatus::affirmed};
    StageChipMemory _stageMemory;
    bool _compact = false;
    QList<IconButton*> _modeButtons;
    QWidget* _listModes = nullptr;
    QWidget* _dataModes = nullptr;

    EmptyState* _empty = nullptr;
    QWidget* _body = nullptr;
    SegmentedButton* _modeToggle = nullptr;
    PassageMultiSelectList* _list = nullptr;
    QWidget* _chips = nullptr;
    SegmentedButton* _organize = nullptr;
    Label* _organizeHint = nullptr;
    ProgressBar* _progress = nullptr;
    Button* _exportButton = nullptr;
    QWidget* _data = nullptr;
    ListRow* _perRecording = nullptr;
    ListRow* _perChapter = nullptr;
    ProgressBar* _dataProgress = nullptr;
};

} // namespace orvel
