#pragma once

#include "services/recorder/recorder_options.h"
#include "views/kit/ui.h"
#include "views/recorder/recorder_context.h"
#include "views/term_marks/take_rewrite_notice.h"

#include <QWidget>

namespace orvel {

class RecorderController;
class RecorderLanes;
class ScrollColumn;
struct RecorderNotice;

/// The take recorder and editor, for a new take or a stored one. While it shows it answers "back",
/// and for as long as it lives it saves its take before the application ends.
class RecordingPanel final : public QWidget {
    Q_OBJECT

public:
    RecordingPanel(const RecorderContext& app, RecorderOptions options, RecorderHost host);
    ~RecordingPanel() override;

    /// For when the glossary changes while the recorder is open.
    void setTermOptions(TermOptions options);

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void showEvent(QShowEvent* event) override;

private:
    [[nodiscard]] bool isCompact() const;
    void fitToRoom();
    void showNotice(const RecorderNotice& notice);
    [[nodiscard]] QCoro::Task<> goBack();

    Ui _ui;
    std::unique_ptr<RecorderController> _recorder;
    QWidget* _handle;
    RecorderLanes* _lanes;
    ScrollColumn* _body;
    TakeRewriteNotice _rewriteNotice;
    /// The way back is stopping the microphone before it asks whether to save.
    bool _stoppingToAsk = false;
};

} // namespace orvel
