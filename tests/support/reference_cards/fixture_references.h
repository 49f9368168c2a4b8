#pragma once

#include "models/references/reference_audio.h"
#include "services/reference_playback/reference_audio_sources.h"

namespace orvel {

class AppFolders;
class EndUserTermsStore;
class PreferenceStore;

namespace test {

/// One reference of each kind, read from the installed fixture content as the study tab reads it:
/// Mark 1:1–8 with its chapter audio, the app-only John 1:1–5 without audio, two steps of the
/// guide to Mark 1:1–8 (the first recorded), its first translator's note, a take with verse texts,
/// a source take and a plain recording.
struct FixtureReferences {
    ReferenceAudio scripture;
    ReferenceAudio appOnlyScripture;
    ReferenceAudio recordedStep;
    ReferenceAudio readStep;
    ReferenceAudio note;
    ReferenceAudio take;
    ReferenceAudio source;
    ReferenceAudio audioOnly;
};

/// Installs the fixture Bibles, guide and notes into `bundlesFolder` and reads them. The terms of
/// the app-only edition are accepted. The takes play the first chapter's file.
[[nodiscard]] FixtureReferences installFixtureReferences(PreferenceStore& preferences,
                                                         const AppFolders& folders,
                                                         EndUserTermsStore& terms,
                                                         const QString& bundlesFolder);

/// The chapter audio of the fixture Bible as installed: its remote addresses stand for the files
/// in the bundle, as a content cache would have them.
[[nodiscard]] QString installedChapterAudio(const QString& bundlesFolder, const QString& address);

/// Plays every address from the installed bundles, and a path as the file it names.
class LocalReferenceSources final : public ReferenceAudioSources {
public:
    explicit LocalReferenceSources(QString bundlesFolder) : _bundles(std::move(bundlesFolder)) {}

    [[nodiscard]] bool isCached(const QString&) const override { return true; }
    [[nodiscard]] AudioSource audioSource(const QString& address) override {
        return AudioSource::file(installedChapterAudio(_bundles, address));
    }

private:
    QString _bundles;
};

} // namespace test
} // namespace orvel
