#pragma once

#include "bench/harness/benchmark.h"

#include <QString>

namespace orvel::test {
class TestInstall;
} // namespace orvel::test

namespace orvel::bench {

/// The longest pauses while the work that a large project's takes and media make runs beside a
/// hash of `largeFile`, each on a project of thousands of takes or a take of hundreds of MB.
struct TakeWorkPauses {
    /// Deleting one take of thousands, whose file goes once the links among them are found.
    Milliseconds linkSearch;
    /// Copying a long take into a take of one's own.
    Milliseconds takeCopy;
    /// Opening a long take in the audio editor, which works on a copy.
    Milliseconds editorCopy;
    /// The start's sweep of thousands of recording sessions, and its look for a take to recover.
    Milliseconds sessionScans;
    /// Merging the lists of two media caches of thousands of files, as a move of the content
    /// folder ends.
    Milliseconds cacheMerge;
    /// Emptying a media cache of thousands of files.
    Milliseconds cacheRemoval;
};

/// `install` holds the thousands of takes already.
[[nodiscard]] TakeWorkPauses takeWorkPauses(test::TestInstall& install, const QString& largeFile);

} // namespace orvel::bench
