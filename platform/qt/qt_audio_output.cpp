// Sound output through Qt Multimedia's QAudioSink in push mode, for the systems other
// than Linux. QSoundEffect is not used: it drops the end of every clip. The sink takes
// only what fits in its buffer, so a 5 ms timer hands the clip over in pieces of at most
// bytesFree() until it has all been written.
//
// A sink that takes nothing of the clip in time (a stalled server holds the start of a
// sink until it goes on) is closed rather than heard late.
//
// Every clip gets a sink of its own; the last one is stopped and deleted first. Starting
// a kept sink again while its stream is live races with the backend's audio thread
// (Qt 6.4 on PulseAudio crashed so under load; a fresh sink per clip ran clean). An open
// sink keeps the backend ticking even when it has nothing to play, so it is closed once
// the clip has been heard.
#include <QAudioSink>
#include <QElapsedTimer>
#include <QMediaDevices>
#include <QTimer>

#include "platform/qt/sound.h"

namespace torvaki {
namespace {

constexpr int kFeedIntervalMs = 5;
// After the last byte is written: the time the sink may still hold it, plus this.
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

class QtAudioOutput final : public SoundOutput {
public:
    QtAudioOutput() {
        feeder_.setInterval(kFeedIntervalMs);
        feeder_.setTimerType(Qt::PreciseTimer);
        QObject::connect(&feeder_, &QTimer::timeout, [this] { Feed(); });
        rest_.setSingleShot(true);
        QObject::connect(&rest_, &QTimer::timeout, [this] { Close(); });
    }
    ~QtAudioOutput() override { Close(); }

    bool Play(const QByteArray& waveFile) override {
        const auto clip = ParseWave(waveFile);
        if (!clip) return false;
        asked_.start();
        Close();
        const QAudioDevice device = QMediaDevices::defaultAudioOutput();
        if (device.isNull()) return false;
        sink_ = std::make_unique<QAudioSink>(device, ToQAudioFormat(clip->format));
        output_ = sink_->start();
        if (!output_) {
            Close();
            return false;
        }
        file_ = waveFile;
        next_ = qsizetype(clip->dataOffset);
        end_ = next_ + qsizetype(clip->dataSize);
        begin_ = next_;
        Feed();
        if (next_ < end_ && sink_) feeder_.start();
        return sink_ != nullptr;
    }

    bool Playing() const override { return feeder_.isActive() || rest_.isActive(); }
    bool OutputOpen() const override { return sink_ != nullptr; }

private:
    void Feed() {
        if (next_ == begin_ && asked_.elapsed() > kLatestClipStart.count()) return Close();
        const qsizetype room = std::min(sink_->bytesFree(), end_ - next_);
        if (room > 0) {
            const qint64 written = output_->write(file_.constData() + next_, room);
            if (written > 0) next_ += written;
        }
        if (next_ < end_ && sink_->state() != QAudio::StoppedState) return;
        feeder_.stop();
        file_ = {};
        const qint64 held = sink_->format().durationForBytes(
            std::max<qsizetype>(0, sink_->bufferSize() - sink_->bytesFree()));
        rest_.start(int(held / 1000) + kRestMarginMs);
    }

    void Close() {
        feeder_.stop();
        rest_.stop();
        if (sink_) sink_->stop();
        sink_.reset();
        output_ = nullptr;
        file_ = {};
        begin_ = next_ = end_ = 0;
    }

    QByteArray file_;
    QElapsedTimer asked_;  // since the clip was asked for
    qsizetype begin_ = 0;  // first sample byte of file_
    qsizetype next_ = 0;  // next byte of file_ to hand over
    qsizetype end_ = 0;
    std::unique_ptr<QAudioSink> sink_;
    QIODevice* output_ = nullptr;  // push-mode input of sink_, owned by it
    QTimer feeder_;
    QTimer rest_;  // closes the sink once the clip has left it
};

}  // namespace

std::unique_ptr<SoundOutput> MakeQtAudioOutput() { return std::make_unique<QtAudioOutput>(); }

}  // namespace torvaki
