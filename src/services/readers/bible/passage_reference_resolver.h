#pragma once

#include "models/content_text/passage_reference.h"
#include "models/coverage/local_reference.h"

#include <functional>
#include <optional>

namespace orvel {

class BibleService;

/// A passage that content cites, and whether the team's own take of it decides that it can be
/// opened.
struct ResolvedPassageReference {
    QString indexReference;
    bool ownRecording = false;

    bool operator==(const ResolvedPassageReference&) const = default;
};

/// Reads the passage of a link target or of chapter-and-verse text (the grammar is that of
/// `parsePassageReference`) and keeps it when there is something to open: an own recording, or
/// an installed Bible that may serve it.
class PassageReferenceResolver {
public:
    using OwnRecordingTest = std::function<bool(const QString& indexReference)>;

    PassageReferenceResolver(const BibleService& bible, OwnRecordingTest hasOwnRecording,
                             QString shortLinkHost = configuredShortLinkHost());

    [[nodiscard]] std::optional<ResolvedPassageReference> resolve(const QString& text) const;

private:
    const BibleService& _bible;
    OwnRecordingTest _hasOwnRecording;
    QString _shortLinkHost;
};

/// Where the cited passage can be heard or read: the local resolver's hit when it finds one, else
/// an own recording or a Bible edition as the passage resolver found it; none when the text cites
/// nothing that can be opened.
[[nodiscard]] std::optional<LocalReferenceHit>
hitFromPassageSpec(const LocalReferenceResolver& local, const PassageReferenceResolver& passages,
                   const QString& passageText);

} // namespace orvel
