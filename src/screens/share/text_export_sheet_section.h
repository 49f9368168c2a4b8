#pragma once

#include "models/passages/pericope.h"
#include "services/bundles/exports/project_text_export.h"
#include "utils/task.h"
#include "views/kit/controls/label.h"
#include "views/kit/ui.h"

#include <QObject>
#include <QPointer>
#include <QSet>

#include <functional>
#include <optional>

namespace orvel {

class FlexLayout;
class SegmentedButton;
class ProjectTextExportService;

/// What the text export section of the export options works from.
struct TextExportSectionDeps {
    /// The text export of the project that the options are for, for the chosen types, format and
    /// files; null unless that project is the active one.
    std::function<ProjectTextExportRequestPtr(QSet<QString> types, ProjectTextExportFormat,
                                              ProjectTextFilesMode)>
        textRequest;
    /// Whether that project is the active one; asked at every change of the options, so it is
    /// quick, where a request holds all the project's takes.
    std::function<bool()> isProjectActive;
    ProjectTextExportService& textExports;
    /// Whether the active project is of the ancient type, whose text goes out by chapter.
    bool ancientProject = false;
    /// The passages that a text export takes, chosen among those offered; none when cancelled.
    std::function<QCoro::Task<std::optional<QSet<QString>>>(QSet<QString> selected,
                                                            QList<Pericope> offered)>
        pickPassages;
};

/// The text export in the export options: which typed texts go out, for an ancient project as
/// USFM or plain text in one file or one per book, and which passages; what that would contain,
/// and what conflicts or is left out. The sheet adds its rows at every rebuild, rebuilds on
/// `changed`, and enables its button once the plan says there are files to write.
class TextExportSheetSection final : public QObject {
    Q_OBJECT

public:
    TextExportSheetSection(const Ui& ui, TextExportSectionDeps deps, QObject* parent = nullptr);

    /// Text can be exported only from an active project.
    [[nodiscard]] bool hasActiveProject() const;
    /// The request that the export writes; null without an active project.
    [[nodiscard]] const ProjectTextExportRequestPtr& request() const { return _request; }
    /// The request is planned and writes at least one file.
    [[nodiscard]] bool hasFiles() const { return _request && _plan && _plan->hasFiles; }

    /// Builds the request for the choices as they stand, and plans it. What has text is worked out
    /// on a worker: the request and `changed` follow.
    void refreshPlan();
    void addTo(FlexLayout& body);

signals:
    /// A choice changed, or what has text is known: the sheet rebuilds.
    void changed();
    /// The plan of the request came.
    void planned();

private:
    [[nodiscard]] QCoro::Task<> surveyThenPlan(ProjectTextExportRequestPtr base, int generation);
    [[nodiscard]] QCoro::Task<> plan(ProjectTextExportRequestPtr request, int generation);
    [[nodiscard]] QCoro::Task<> choosePassages();
    void showSummary();
    /// Back translation, transcription or both, among the types that have text.
    void addTypeChoice(FlexLayout& body, const QSet<QString>& available);
    /// USFM or plain text, one file per book or one file: an ancient project's choices.
    void addFormatChoices(FlexLayout& body);
    /// Two segments, of which `choose` hears whether the first was chosen; the plan follows.
    [[nodiscard]] SegmentedButton* twoWayChoice(const QString& first, const QString& second,
                                                bool firstChosen,
                                                std::function<void(bool first)> choose);
    void addSummaryCard(FlexLayout& body);

    Ui _ui;
    TextExportSectionDeps _deps;
    QSet<QString> _textTypes;
    ProjectTextExportFormat _format = ProjectTextExportFormat::usfm;
    ProjectTextFilesMode _filesMode = ProjectTextFilesMode::onePerBook;
    ProjectTextExportRequestPtr _request;
    /// Of the passages with text; all of them until the user chooses.
    std::optional<QSet<QString>> _selection;
    QList<Pericope> _passagesWithText;
    /// Of the two types of text, those that some passage has.
    QSet<QString> _typesWithText;
    std::optional<ProjectTextExportPlan> _plan;
    int _planGeneration = 0;
    QPointer<Label> _summary;
    QPointer<Label> _warning;
};

} // namespace orvel
