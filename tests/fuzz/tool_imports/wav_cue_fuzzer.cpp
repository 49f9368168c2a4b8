// A take's WAV file comes from another tool's export, so both readers get any bytes. They must
// never read past them, and what they give must keep the promises that the import relies on.

#include "models/tool_imports/wav_cue_markers.h"

#include <cstdint>
#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const QByteArrayView bytes(data, static_cast<qsizetype>(size));
    const QList<orvel::WavCueMarker> markers = orvel::parseWavCueMarkers(bytes);
    for (qsizetype index = 0; index < markers.size(); ++index) {
        const auto& marker = markers[index];
        if (marker.verse < 1 || marker.positionMs < 0 ||
            (index > 0 && marker.positionMs < markers[index - 1].positionMs)) {
            std::abort();
        }
    }
    if (const auto pcm = orvel::readWavPcm16(bytes)) {
        if (pcm->sampleRate < 1 || pcm->samples.size() * 2 > bytes.size()) {
            std::abort();
        }
    }
    return 0;
}
