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
// server. A clip that waits long for its connection or its stream (a server that stalls
// while a device switches, or on a busy machine) is dropped rather than played late.
#include <QtGlobal>

#include <chrono>
#include <optional>
#include <utility>
#include <vector>

#include "platform/qt/pulse_library.h"
#include "platform/qt/sound.h"

namespace torvaki {
namespace {

using Clock = std::chrono::steady_clock;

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
    return a.format == b.format && a.rate == b.rate && a.channels == b.channels;
}

// Holds the main loop's lock for a scope.
class LoopLock {
public:
    LoopLock(const PulseLibrary& lib, pa_threaded_mainloop* loop) : lib_(lib), loop_(loop) {
        lib_.pa_threaded_mainloop_lock(loop_);
    }
    ~LoopLock() { lib_.pa_threaded_mainloop_unlock(loop_); }
    LoopLock(const LoopLock&) = delete;
    LoopLock& operator=(const LoopLock&) = delete;

private:
    const PulseLibrary& lib_;
    pa_threaded_mainloop* loop_;
};

class PulseOutput final : public SoundOutput {
public:
    explicit PulseOutput(const PulseLibrary* lib) : lib_(lib) {}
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

        bool TooLate() const { return Clock::now() - asked > kLatestClipStart; }
    };

    // Everything below runs with the loop's lock held.
    bool Connect();
    void DropConnection();
    void OpenStream();
    void CloseStream();
    void ReleaseStream(pa_stream* stream);
    void WritePending();
    void ReportMissingServer(int error);

    static void OnContextState(pa_context* context, void* self);
    static void OnStreamState(pa_stream* stream, void* self);
    static void OnDrained(pa_stream* stream, int success, void* self);
    static void OnCutStreamState(pa_stream* stream, void* self);

    const PulseLibrary* lib_;  // null without the library: then nothing plays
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
        LoopLock lock(*lib_, loop_);
        CloseStream();
        DropConnection();
    }
    lib_->pa_threaded_mainloop_stop(loop_);
    lib_->pa_threaded_mainloop_free(loop_);
}

bool PulseOutput::Play(const QByteArray& waveFile) {
    const auto wave = ParseWave(waveFile);
    if (!wave || !SampleFormatOf(wave->format.bitsPerSample) || !lib_) return false;
    if (!loop_) {
        loop_ = lib_->pa_threaded_mainloop_new();
        if (!loop_) return false;
        if (lib_->pa_threaded_mainloop_start(loop_) < 0) {
            lib_->pa_threaded_mainloop_free(loop_);
            loop_ = nullptr;
            return false;
        }
    }
    LoopLock lock(*lib_, loop_);
    // A stream the server is still making takes the newest clip when it is ready, so
    // that quick presses never have more than one stream in the making.
    if (stream_ && lib_->pa_stream_get_state(stream_) == PA_STREAM_CREATING &&
        SpecOf(wave->format) == *lib_->pa_stream_get_sample_spec(stream_)) {
        pending_ = Clip{waveFile, *wave, Clock::now()};
        return true;
    }
    CloseStream();
    pending_ = Clip{waveFile, *wave, Clock::now()};
    const pa_context_state_t state = context_ ? lib_->pa_context_get_state(context_) : PA_CONTEXT_FAILED;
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
    LoopLock lock(*lib_, loop_);
    return pending_ || stream_;
}

bool PulseOutput::OutputOpen() const {
    if (!loop_) return false;
    LoopLock lock(*lib_, loop_);
    return stream_ != nullptr;
}

// Never starts a server of its own: without one the program is silent. No media role is
// set: desktops put "event" streams under the system-sounds volume, which is often low
// or muted, and the recordings are the heart of the program.
bool PulseOutput::Connect() {
    pa_proplist* properties = lib_->pa_proplist_new();
    lib_->pa_proplist_sets(properties, PA_PROP_APPLICATION_NAME, "Torvaki");
    context_ = lib_->pa_context_new_with_proplist(lib_->pa_threaded_mainloop_get_api(loop_),
                                                  "Torvaki", properties);
    lib_->pa_proplist_free(properties);
    if (!context_) return false;
    lib_->pa_context_set_state_callback(context_, &PulseOutput::OnContextState, this);
    if (lib_->pa_context_connect(context_, nullptr, PA_CONTEXT_NOAUTOSPAWN, nullptr) < 0) {
        ReportMissingServer(lib_->pa_context_errno(context_));
        DropConnection();
        return false;
    }
    return true;
}

void PulseOutput::DropConnection() {
    for (pa_stream* stream : std::exchange(cut_, {})) {
        lib_->pa_stream_set_state_callback(stream, nullptr, nullptr);
        lib_->pa_stream_unref(stream);
    }
    if (!context_) return;
    lib_->pa_context_set_state_callback(context_, nullptr, nullptr);
    lib_->pa_context_disconnect(context_);
    lib_->pa_context_unref(context_);
    context_ = nullptr;
}

void PulseOutput::OpenStream() {
    if (pending_->TooLate()) return pending_.reset();
    const pa_sample_spec spec = SpecOf(pending_->wave.format);
    if (!lib_->pa_sample_spec_valid(&spec)) return pending_.reset();
    stream_ = lib_->pa_stream_new(context_, "Torvaki clip", &spec, nullptr);
    if (!stream_) return pending_.reset();
    lib_->pa_stream_set_state_callback(stream_, &PulseOutput::OnStreamState, this);
    const auto target = std::uint32_t(lib_->pa_usec_to_bytes(kTargetLatencyUs, &spec));
    const auto unset = std::uint32_t(-1);  // the server's choice
    const pa_buffer_attr buffer{unset, target, unset, unset, unset};
    if (lib_->pa_stream_connect_playback(stream_, nullptr, &buffer, PA_STREAM_ADJUST_LATENCY,
                                         nullptr, nullptr) < 0) {
        CloseStream();
        pending_.reset();
    }
}

// A stream the server has not yet confirmed can't be disconnected: it is kept aside and
// closed as soon as it is ready, before anything is written to it.
void PulseOutput::CloseStream() {
    if (!stream_) return;
    pa_stream* stream = std::exchange(stream_, nullptr);
    if (lib_->pa_stream_get_state(stream) == PA_STREAM_CREATING) {
        lib_->pa_stream_set_state_callback(stream, &PulseOutput::OnCutStreamState, this);
        cut_.push_back(stream);
        return;
    }
    ReleaseStream(stream);
}

void PulseOutput::ReleaseStream(pa_stream* stream) {
    lib_->pa_stream_set_state_callback(stream, nullptr, nullptr);
    lib_->pa_stream_disconnect(stream);
    lib_->pa_stream_unref(stream);
}

void PulseOutput::OnCutStreamState(pa_stream* stream, void* self) {
    auto* output = static_cast<PulseOutput*>(self);
    if (output->lib_->pa_stream_get_state(stream) == PA_STREAM_CREATING) return;
    std::erase(output->cut_, stream);
    output->ReleaseStream(stream);
}

// The whole clip goes to the server at once (the library copies it); draining starts
// playback at once and tells when the clip has been played. A stream that became ready
// too late is closed with nothing written to it.
void PulseOutput::WritePending() {
    const Clip clip = std::move(*pending_);
    pending_.reset();
    if (clip.TooLate()) return CloseStream();
    const char* samples = clip.file.constData() + clip.wave.dataOffset;
    if (lib_->pa_stream_write(stream_, samples, clip.wave.dataSize, nullptr, 0,
                              PA_SEEK_RELATIVE) < 0)
        return CloseStream();
    if (pa_operation* drain = lib_->pa_stream_drain(stream_, &PulseOutput::OnDrained, this))
        lib_->pa_operation_unref(drain);
    else
        CloseStream();
}

void PulseOutput::ReportMissingServer(int error) {
    if (serverMissingReported_) return;
    serverMissingReported_ = true;
    qWarning("sound: no sound server (%s); clips stay silent until one is found",
             lib_->pa_strerror(error));
}

void PulseOutput::OnContextState(pa_context* context, void* self) {
    auto* output = static_cast<PulseOutput*>(self);
    if (context != output->context_) return;
    switch (output->lib_->pa_context_get_state(context)) {
    case PA_CONTEXT_READY:
        output->serverMissingReported_ = false;
        if (output->pending_ && !output->stream_) output->OpenStream();
        break;
    case PA_CONTEXT_FAILED:
    case PA_CONTEXT_TERMINATED:
        // The library holds the context until this callback returns.
        output->ReportMissingServer(output->lib_->pa_context_errno(context));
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
    switch (output->lib_->pa_stream_get_state(stream)) {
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

std::unique_ptr<SoundOutput> MakePulseOutput() {
    return std::make_unique<PulseOutput>(LoadPulseLibrary());
}

}  // namespace torvaki
