// The program's sound output on this system, as chosen when it is built.
#include "platform/qt/sound.h"

namespace torvaki {

std::unique_ptr<SoundOutput> MakeSoundOutput() {
#if TORVAKI_USE_PULSE_OUTPUT
    return MakePulseOutput();
#else
    return MakeQtAudioOutput();
#endif
}

}  // namespace torvaki
