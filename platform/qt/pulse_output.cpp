// Sound output on PulseAudio's client library (PipeWire desktops serve the same protocol),
// with its asynchronous API on a threaded main loop. Every call into the library is made
// under the loop's lock; the GUI thread never waits for the server.
//
// Each clip is a stream of its own: the whole clip is written as soon as the stream is
// ready, then drained, and the stream is closed once drained, so that an idle program
// holds only a quiet connection. A new clip closes the stream still playing, which cuts
// it at once: one voice. A stream that the server is still making is not closed but
// given the newest clip, so that presses quicker than the server never pile up streams.
//
// The connection is made at the first clip, not at start-up. When the server goes away
// the connection is dropped; the next clip connects again, so sound comes back with the
// server. A clip waiting for a connection that takes long is dropped rather than
// played late.
#include <pulse/pulseaudio.h>

#include <QtGlobal>

#include <chrono>
#include <optional>
#include <span>
#include <utility>
#include <vector>

#include "platform/qt/sound.h"
#include "platform/wave.h"

namespace torvaki {
namespace {

using Clock = std::chrono::steady_clock;

// A clip whose connection is not ready by then is not played: it would come too late
// after its press to belong to it.
constexpr auto kLatestStart = std::chrono::milliseconds(1000);
// Asked of the server as the stream's target latency: short, so that playback starts
// as soon as the clip arrives. The whole clip is written at once all the same.
constexpr std::uint32_t kTargetLatencyUs = 50'000;

std::optional<pa_sample_format_t> SampleFormatOf(int bitsPerSample) {
    switch (bitsPerSample) {
    case 8: return PA_SAMPLE_U8;
    case 16: return PA_SAMPLE_S16LE;
    case 32: return PA_SAMPLE_S32LE;
    }
    return std::nullopt;
}

pa_sample_spec SpecOf(const WaveFormat& format) {
    return {*SampleFormatOf(format.bitsPerSample), std::uint32_t(format.sampleRate),
            std::uint8_t(format.channels)};
}

bool operator==(const pa_sample_spec& a, const pa_sample_spec& b) {
    return pa_sample_spec_equal(&a, &b) != 0;
}

// Holds the main loop's lock for a scope.
class LoopLock {
public:
    explicit LoopLock(pa_threaded_mainloop* loop) : loop_(loop) { pa_threaded_mainloop_lock(loop_); }
    ~LoopLock() { pa_threaded_mainloop_unlock(loop_); }
    LoopLock(const LoopLock&) = delete;
    LoopLock& operator=(const LoopLock&) = delete;

private:
    pa_threaded_mainloop* loop_;
};

class PulseOutput final : public SoundOutput {
public:
    PulseOutput() = default;
    ~PulseOutput() override;
    PulseOutput(const PulseOutput&) = delete;
    PulseOutput& operator=(const PulseOutput&) = delete;

    bool Play(const QByteArray& waveFile) override;
    bool Playing() const override;
    bool OutputOpen() const override;

private:
    struct Clip {
        QByteArray file;  // keeps the samples alive until they are written
        WaveClip wave;
        Clock::time_point asked;
    };

    // Everything below runs with the loop's lock held.
    bool Connect();
    void DropConnection();
    void OpenStream();
    void CloseStream();
    void WritePending();
    void ReportMissingServer(int error);

    static void OnContextState(pa_context* context, void* self);
    static void OnStreamState(pa_stream* stream, void* self);
    static void OnDrained(pa_stream* stream, int success, void* self);
    static void OnCutStreamState(pa_stream* stream, void* self);

    pa_threaded_mainloop* loop_ = nullptr;
    pa_context* context_ = nullptr;
    pa_stream* stream_ = nullptr;
    std::vector<pa_stream*> cut_;  // cut before the server confirmed them
    std::optional<Clip> pending_;  // asked for, not yet written to a stream
    bool serverMissingReported_ = false;
};

PulseOutput::~PulseOutput() {
    if (!loop_) return;
    {
        LoopLock lock(loop_);
        CloseStream();
        DropConnection();
    }
    pa_threaded_mainloop_stop(loop_);
    pa_threaded_mainloop_free(loop_);
}

bool PulseOutput::Play(const QByteArray& waveFile) {
    const auto wave = ParseWave(std::span(reinterpret_cast<const std::uint8_t*>(waveFile.constData()),
                                          std::size_t(waveFile.size())));
    if (!wave || !SampleFormatOf(wave->format.bitsPerSample)) return false;
    if (!loop_) {
        loop_ = pa_threaded_mainloop_new();
        if (!loop_) return false;
        if (pa_threaded_mainloop_start(loop_) < 0) {
            pa_threaded_mainloop_free(loop_);
            loop_ = nullptr;
            return false;
        }
    }
    LoopLock lock(loop_);
    // A stream the server is still making takes the newest clip when it is ready, so
    // that quick presses never have more than one stream in the making.
    if (stream_ && pa_stream_get_state(stream_) == PA_STREAM_CREATING &&
        SpecOf(wave->format) == *pa_stream_get_sample_spec(stream_)) {
        pending_ = Clip{waveFile, *wave, Clock::now()};
        return true;
    }
    CloseStream();
    pending_ = Clip{waveFile, *wave, Clock::now()};
    const pa_context_state_t state = context_ ? pa_context_get_state(context_) : PA_CONTEXT_FAILED;
    if (state == PA_CONTEXT_READY) {
        OpenStream();
    } else if (!PA_CONTEXT_IS_GOOD(state)) {
        DropConnection();
        if (!Connect()) {
            pending_.reset();
            return false;
        }
    }  // else still connecting: OnContextState opens the stream once ready
    return true;
}

bool PulseOutput::Playing() const {
    if (!loop_) return false;
    LoopLock lock(loop_);
    return pending_ || stream_;
}

bool PulseOutput::OutputOpen() const {
    if (!loop_) return false;
    LoopLock lock(loop_);
    return stream_ != nullptr;
}

// Never starts a server of its own: without one the program is silent. No media role is
// set: desktops put "event" streams under the system-sounds volume, which is often low
// or muted, and the recordings are the heart of the program.
bool PulseOutput::Connect() {
    pa_proplist* properties = pa_proplist_new();
    pa_proplist_sets(properties, PA_PROP_APPLICATION_NAME, "Torvaki");
    context_ = pa_context_new_with_proplist(pa_threaded_mainloop_get_api(loop_), "Torvaki",
                                            properties);
    pa_proplist_free(properties);
    if (!context_) return false;
    pa_context_set_state_callback(context_, &PulseOutput::OnContextState, this);
    if (pa_context_connect(context_, nullptr, PA_CONTEXT_NOAUTOSPAWN, nullptr) < 0) {
        ReportMissingServer(pa_context_errno(context_));
        DropConnection();
        return false;
    }
    return true;
}

void PulseOutput::DropConnection() {
    for (pa_stream* stream : std::exchange(cut_, {})) {
        pa_stream_set_state_callback(stream, nullptr, nullptr);
        pa_stream_unref(stream);
    }
    if (!context_) return;
    pa_context_set_state_callback(context_, nullptr, nullptr);
    pa_context_disconnect(context_);
    pa_context_unref(context_);
    context_ = nullptr;
}

void PulseOutput::OpenStream() {
    if (Clock::now() - pending_->asked > kLatestStart) return pending_.reset();
    const pa_sample_spec spec = SpecOf(pending_->wave.format);
    if (!pa_sample_spec_valid(&spec)) return pending_.reset();
    stream_ = pa_stream_new(context_, "Torvaki clip", &spec, nullptr);
    if (!stream_) return pending_.reset();
    pa_stream_set_state_callback(stream_, &PulseOutput::OnStreamState, this);
    const std::uint32_t target = std::uint32_t(pa_usec_to_bytes(kTargetLatencyUs, &spec));
    const pa_buffer_attr buffer{std::uint32_t(-1), target, std::uint32_t(-1), std::uint32_t(-1),
                                std::uint32_t(-1)};
    if (pa_stream_connect_playback(stream_, nullptr, &buffer, PA_STREAM_ADJUST_LATENCY, nullptr,
                                   nullptr) < 0) {
        CloseStream();
        pending_.reset();
    }
}

// A stream the server has not yet confirmed can't be disconnected: it is kept aside and
// closed as soon as it is ready, before anything is written to it.
void PulseOutput::CloseStream() {
    if (!stream_) return;
    pa_stream* stream = std::exchange(stream_, nullptr);
    if (pa_stream_get_state(stream) == PA_STREAM_CREATING) {
        pa_stream_set_state_callback(stream, &PulseOutput::OnCutStreamState, this);
        cut_.push_back(stream);
        return;
    }
    pa_stream_set_state_callback(stream, nullptr, nullptr);
    pa_stream_disconnect(stream);
    pa_stream_unref(stream);
}

void PulseOutput::OnCutStreamState(pa_stream* stream, void* self) {
    auto* output = static_cast<PulseOutput*>(self);
    if (pa_stream_get_state(stream) == PA_STREAM_CREATING) return;
    std::erase(output->cut_, stream);
    pa_stream_set_state_callback(stream, nullptr, nullptr);
    pa_stream_disconnect(stream);
    pa_stream_unref(stream);
}

// The whole clip goes to the server at once (the library copies it); draining starts
// playback at once and tells when the clip has been played.
void PulseOutput::WritePending() {
    const Clip clip = std::move(*pending_);
    pending_.reset();
    const char* samples = clip.file.constData() + clip.wave.dataOffset;
    if (pa_stream_write(stream_, samples, clip.wave.dataSize, nullptr, 0, PA_SEEK_RELATIVE) < 0)
        return CloseStream();
    if (pa_operation* drain = pa_stream_drain(stream_, &PulseOutput::OnDrained, this))
        pa_operation_unref(drain);
    else
        CloseStream();
}

void PulseOutput::ReportMissingServer(int error) {
    if (serverMissingReported_) return;
    serverMissingReported_ = true;
    qWarning("sound: no sound server (%s); clips stay silent until one is found",
             pa_strerror(error));
}

void PulseOutput::OnContextState(pa_context* context, void* self) {
    auto* output = static_cast<PulseOutput*>(self);
    if (context != output->context_) return;
    switch (pa_context_get_state(context)) {
    case PA_CONTEXT_READY:
        output->serverMissingReported_ = false;
        if (output->pending_ && !output->stream_) output->OpenStream();
        break;
    case PA_CONTEXT_FAILED:
    case PA_CONTEXT_TERMINATED:
        // The library holds the context until this callback returns.
        output->ReportMissingServer(pa_context_errno(context));
        output->CloseStream();
        output->pending_.reset();
        output->DropConnection();
        break;
    default: break;
    }
}

void PulseOutput::OnStreamState(pa_stream* stream, void* self) {
    auto* output = static_cast<PulseOutput*>(self);
    if (stream != output->stream_) return;
    switch (pa_stream_get_state(stream)) {
    case PA_STREAM_READY:
        if (output->pending_) output->WritePending();
        break;
    case PA_STREAM_FAILED:
    case PA_STREAM_TERMINATED:
        // The library holds the stream until this callback returns.
        output->CloseStream();
        output->pending_.reset();
        break;
    default: break;
    }
}

void PulseOutput::OnDrained(pa_stream* stream, int /*success*/, void* self) {
    auto* output = static_cast<PulseOutput*>(self);
    if (stream == output->stream_) output->CloseStream();
}

}  // namespace

std::unique_ptr<SoundOutput> MakePulseOutput() { return std::make_unique<PulseOutput>(); }

}  // namespace torvaki
