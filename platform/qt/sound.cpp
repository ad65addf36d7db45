// Sound output through QAudioSink in push mode. QSoundEffect is not used: it drops the
// end of every clip. The sink takes only what fits in its buffer, so a 5 ms timer hands
// the clip over in pieces of at most bytesFree() until it has all been written.
// An open output keeps Qt's PulseAudio backend ticking every 20 ms even when it has
// nothing to play, so the output is stopped once the clip has been heard; a stopped
// output starts again within a few milliseconds.
#include "platform/qt/sound.h"

#include <QAudioSink>
#include <QMediaDevices>

#include <span>

#include "platform/wave.h"

namespace torvaki {
namespace {

constexpr int kFeedIntervalMs = 5;
// After the last byte is written: the time the output may still hold it, plus this.
// Stopping on IdleState alone would cut the tail, which the server still plays.
constexpr int kRestMarginMs = 250;

QAudioFormat ToQAudioFormat(const WaveFormat& wave) {
    QAudioFormat format;
    format.setSampleRate(wave.sampleRate);
    format.setChannelCount(wave.channels);
    switch (wave.bitsPerSample) {
    case 8: format.setSampleFormat(QAudioFormat::UInt8); break;
    case 16: format.setSampleFormat(QAudioFormat::Int16); break;
    default: format.setSampleFormat(QAudioFormat::Int32); break;
    }
    return format;
}

}  // namespace

ClipPlayer::ClipPlayer(QObject* parent) : QObject(parent) {
    feeder_.setInterval(kFeedIntervalMs);
    feeder_.setTimerType(Qt::PreciseTimer);
    connect(&feeder_, &QTimer::timeout, this, &ClipPlayer::Feed);
    rest_.setSingleShot(true);
    connect(&rest_, &QTimer::timeout, this, &ClipPlayer::Rest);
}

ClipPlayer::~ClipPlayer() { Stop(); }

bool ClipPlayer::Play(const QByteArray& waveFile) {
    const auto clip = ParseWave(std::span(
        reinterpret_cast<const std::uint8_t*>(waveFile.constData()), std::size_t(waveFile.size())));
    if (!clip) return false;

    feeder_.stop();
    rest_.stop();
    const QAudioDevice device = QMediaDevices::defaultAudioOutput();
    if (device.isNull() || !Open(device, ToQAudioFormat(clip->format))) {
        Stop();
        return false;
    }
    file_ = waveFile;
    next_ = qsizetype(clip->dataOffset);
    end_ = next_ + qsizetype(clip->dataSize);
    Feed();
    if (next_ < end_) feeder_.start();
    return true;
}

// Reuses the open output when nothing of the last clip is left in it, and otherwise
// restarts it, which throws away what it still holds: one voice at a time. A new sink
// is made only when the device or the format changes.
bool ClipPlayer::Open(const QAudioDevice& device, const QAudioFormat& format) {
    if (sink_ && (device_ != device || sink_->format() != format)) Stop();
    if (!sink_) {
        sink_ = std::make_unique<QAudioSink>(device, format);
        device_ = device;
    } else if (output_ && sink_->state() == QAudio::IdleState) {
        return true;
    }
    output_ = sink_->start();
    return output_ != nullptr;
}

void ClipPlayer::Feed() {
    if (!output_ || !sink_) return feeder_.stop();
    const qsizetype room = std::min(sink_->bytesFree(), end_ - next_);
    if (room > 0) {
        const qint64 written = output_->write(file_.constData() + next_, room);
        if (written > 0) next_ += written;
    }
    if (next_ >= end_ || sink_->state() == QAudio::StoppedState) {
        feeder_.stop();
        file_ = {};
        const qint64 held = sink_->format().durationForBytes(
            std::max<qsizetype>(0, sink_->bufferSize() - sink_->bytesFree()));
        rest_.start(int(held / 1000) + kRestMarginMs);
    }
}

// The clip has been heard: the output is stopped but kept, to start again at the next.
void ClipPlayer::Rest() {
    if (!sink_ || feeder_.isActive()) return;
    sink_->stop();
    output_ = nullptr;
}

void ClipPlayer::Stop() {
    feeder_.stop();
    rest_.stop();
    if (sink_) sink_->stop();
    output_ = nullptr;
    sink_.reset();
    file_ = {};
    next_ = end_ = 0;
}

}  // namespace torvaki
