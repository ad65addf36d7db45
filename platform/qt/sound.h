// Plays recordings: one voice, never blocking the GUI thread. A clip is a complete WAVE
// file in memory; its header is checked before anything is opened. A new clip cuts the
// one still playing. Once a clip has been heard its output is closed, so that nothing
// wakes while nothing plays.
//
// Two outputs stand behind this interface: one on PulseAudio's client library (Linux,
// where PipeWire desktops speak the same protocol), which connects again after the sound
// server restarts, and one on Qt Multimedia for the other systems. The build picks one
// for the program (MakeSoundOutput); the tests run both.
#pragma once

#include <QByteArray>

#include <chrono>
#include <cstdint>
#include <memory>
#include <optional>
#include <span>

#include "platform/wave.h"

namespace torvaki {

class SoundOutput {
public:
    virtual ~SoundOutput() = default;

    // Cuts the clip still playing, if any, and starts this one. False, with nothing
    // changed, for a malformed file; false too when it is known at once that there is
    // no sound output. Returns before the clip is heard.
    virtual bool Play(const QByteArray& waveFile) = 0;
    // True from a clip's start until it has been heard (or cut, or lost).
    virtual bool Playing() const = 0;
    // True while an output stream is open; false once the last clip has been heard.
    virtual bool OutputOpen() const = 0;
};

// A clip that can't start sounding within this time of being asked for (its output still
// being made, the server stalled) is dropped: it would come too late after its press to
// belong to it.
inline constexpr std::chrono::milliseconds kLatestClipStart{1000};

// The header of a WAVE file held in a byte array, as every output checks it first.
inline std::optional<WaveClip> ParseWave(const QByteArray& file) {
    return ParseWave(std::span(reinterpret_cast<const std::uint8_t*>(file.constData()),
                               std::size_t(file.size())));
}

// The output the program uses on this system.
std::unique_ptr<SoundOutput> MakeSoundOutput();

#if TORVAKI_HAS_PULSE_OUTPUT
std::unique_ptr<SoundOutput> MakePulseOutput();
#endif
#if TORVAKI_HAS_QT_AUDIO_OUTPUT
std::unique_ptr<SoundOutput> MakeQtAudioOutput();
#endif

}  // namespace torvaki
