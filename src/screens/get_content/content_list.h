#pragma once

#include "screens/get_content/content_rows.h"
#include "views/kit/controls/progress.h"
#include "views/kit/theme/motion.h"

#include <QWidget>

#include <memory>

namespace orvel {

class ListView;

/// Where a row of the resource list takes a tap.
enum class ContentRowZone { text = 1, audio = 2, more = 3 };

/// The resource list: section headers and the books of open sections as painted rows of one model,
/// so that thousands of entries cost only the rows in view. A change repaints only the rows whose
/// values changed.
class ContentList : public QWidget {
    Q_OBJECT

public:
    ContentList();

    void setRows(std::shared_ptr<const ContentRowBuilder> builder);
    /// Every row, worked out.
    [[nodiscard]] const QList<ContentRow>& rows() const;
    [[nodiscard]] ListView& view() const { return *_view; }
    /// Scrolls, eased, so that the row sits a little below the top.
    void scrollToRow(const QString& key);

signals:
    /// A header's tap.
    void headerTapped(const ContentRow& row);
    void zoneTapped(const ContentRow& row, ContentRowZone zone);
    /// A long press, right click or menu key.
    void menuRequested(const ContentRow& row);

private:
    class Model;
    class Delegate;

    void followSpinners();
    void repaintSpinners();

    Model* _model;
    ListView* _view;
    SpinnerClock _spinner;
    Tween _scroll;
};

} // namespace orvel
