#pragma once

#include "models/passages/scripture_passage.h"
#include "utils/literals.h"

namespace orvel::test {

/// The verses of Mark 1:1–4 and where each begins.
inline const QList<VerseMarker> markOne = {
    {1, 0, u"1 The beginning of the good news."_s, {}},
    {2, 2000, u"2 As it is written in the prophets."_s, {}},
    {3, 4000, u"3 A voice of one calling in the wilderness."_s, {}},
    {4, 5500, u"4 And so John came, baptizing."_s, {}},
};

/// Mark 1:1–4 over two chapter files of the content installed under `root`: 10–14 s of the first,
/// then 0–3 s of the second, or of `second` when given.
[[nodiscard]] inline ScripturePassage markPassage(const QString& root, const QString& second = {}) {
    ScripturePassage mark;
    mark.translation = u"BSB"_s;
    mark.reference = u"MRK 1:1-4"_s;
    mark.text = u"1 The beginning.\n2 As it is written.\n3 A voice.\n4 John came."_s;
    mark.audioSegments = {
        {root + u"/bibles/bsb/mrk_001.mp3"_s, 10.0, 14.0},
        {second.isEmpty() ? root + u"/bibles/bsb/mrk_002.mp3"_s : second, 0.0, 3.0}};
    mark.verseMarkers = markOne;
    return mark;
}

/// The same passage without audio, so that it is read aloud.
[[nodiscard]] inline ScripturePassage spokenMarkPassage(const QString& root,
                                                        QList<VerseMarker> markers = markOne) {
    ScripturePassage mark = markPassage(root);
    mark.audioSegments.clear();
    mark.verseMarkers = std::move(markers);
    return mark;
}

} // namespace orvel::test
