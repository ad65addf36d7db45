// PulseAudio's client library, loaded when the first clip is played rather than when the
// program starts: linked in, it brings a dozen libraries (codecs among them) onto every
// start-up, whether or not the learner ever presses a cell.
#pragma once

#include <pulse/pulseaudio.h>

namespace torvaki {

// Every function of the library that the sound output calls.
#define TORVAKI_PULSE_FUNCTIONS(X)                                                        \
    X(pa_threaded_mainloop_new) X(pa_threaded_mainloop_start) X(pa_threaded_mainloop_stop) \
    X(pa_threaded_mainloop_free) X(pa_threaded_mainloop_lock)                              \
    X(pa_threaded_mainloop_unlock) X(pa_threaded_mainloop_get_api)                        \
    X(pa_proplist_new) X(pa_proplist_sets) X(pa_proplist_free)                             \
    X(pa_context_new_with_proplist) X(pa_context_set_state_callback) X(pa_context_connect) \
    X(pa_context_disconnect) X(pa_context_unref) X(pa_context_get_state)                  \
    X(pa_context_errno) X(pa_strerror)                                                     \
    X(pa_stream_new) X(pa_stream_set_state_callback) X(pa_stream_connect_playback)         \
    X(pa_stream_disconnect) X(pa_stream_unref) X(pa_stream_get_state)                      \
    X(pa_stream_get_sample_spec) X(pa_stream_write) X(pa_stream_drain)                     \
    X(pa_operation_unref) X(pa_sample_spec_valid) X(pa_sample_spec_equal)                  \
    X(pa_usec_to_bytes)

struct PulseLibrary {
#define TORVAKI_PULSE_POINTER(name) decltype(&::name) name = nullptr;
    TORVAKI_PULSE_FUNCTIONS(TORVAKI_PULSE_POINTER)
#undef TORVAKI_PULSE_POINTER
};

// The library's functions, loaded at the first call; null, at this call and every later
// one, when the library or one of its functions is missing.
const PulseLibrary* LoadPulseLibrary();

}  // namespace torvaki
