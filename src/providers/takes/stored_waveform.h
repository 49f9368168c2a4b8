#pragma once

#include "models/takes/waveform.h"
#include "platform/preferences/side_value.h"

// A take's waveform is far larger than the rest of its record and rarely needed, so it is stored
// beside the take's row.

namespace orvel {

/// Reads nothing until the samples are asked for.
[[nodiscard]] Waveform waveformFromSideValue(const SideValue& side);
/// For a waveform that came from a side value, that same value.
[[nodiscard]] SideValue sideValueFromWaveform(const Waveform& waveform);

} // namespace orvel
