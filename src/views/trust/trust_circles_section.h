#pragma once

#include "models/identity/trust_circle.h"
#include "views/kit/theme/icon.h"
#include "views/kit/ui.h"

#include <QWidget>

#include <functional>

namespace orvel {

class FlexLayout;

struct TrustCirclesSectionOptions {
    /// Runs when the user asks to add someone.
    std::function<void()> onAdd;
    /// Runs after the user confirmed the removal.
    std::function<void(const TrustCircle&, const TrustMember&)> onRemoveMember;
    /// Runs after the user confirmed the deletion.
    std::function<void(const TrustCircle&)> onDeleteCircle;
};

/// What the section says in place of the circles when it has none to show.
enum class NoCirclesNotice {
    /// That no one was added yet.
    none,
    /// That the people were not in the backup just restored, and need adding again.
    rePair,
    /// That the stored circles could not be read: saying "no one" would be wrong.
    unreadable,
};

/// The people the user sends to: each trust circle with its members other than the user, their
/// fingerprints and dates added, and a warning for those who cannot receive. It changes nothing
/// itself; the host carries out the removals and hands the circles in again.
class TrustCirclesSection : public QWidget {
public:
    using Options = TrustCirclesSectionOptions;

    TrustCirclesSection(const Ui& ui, Options options);

    /// An empty own fingerprint leaves out the buttons and the members. `notice` is what shows
    /// when there is no circle.
    void setCircles(const QList<TrustCircle>& circles, const QString& ownFingerprint,
                    NoCirclesNotice notice = NoCirclesNotice::none);

private:
    void rebuild();
    void requestAdd() const;
    [[nodiscard]] QWidget* emptyState() const;
    [[nodiscard]] QWidget* circleCard(const TrustCircle& circle) const;
    [[nodiscard]] QWidget* memberRow(const TrustCircle& circle, const TrustMember& member) const;

    Ui _ui;
    Options _options;
    QList<TrustCircle> _circles;
    QString _ownFingerprint;
    NoCirclesNotice _notice = NoCirclesNotice::none;
    FlexLayout* _content;
};

/// The heading of a section of the share screens: small bold capitals in the primary colour.
[[nodiscard]] QWidget* shareSectionLabel(const QString& text);

} // namespace orvel
