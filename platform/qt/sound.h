// Plays recordings: one clip at a time, without blocking the GUI thread. A clip is a
// complete WAVE file in memory; its header is checked before anything is opened.
#pragma once

#include <QAudioDevice>
#include <QAudioFormat>
#include <QByteArray>
#include <QObject>
#include <QTimer>

#include <memory>

class QAudioSink;
class QIODevice;

namespace torvaki {

class ClipPlayer final : public QObject {
    Q_OBJECT
public:
    explicit ClipPlayer(QObject* parent = nullptr);
    ~ClipPlayer() override;

    // Stops the clip still playing, if any, and starts this one. False, with nothing
    // changed, for a malformed file; false too when there is no sound output.
    bool Play(const QByteArray& waveFile);
    void Stop();

    // True while the clip is still being handed to the sound output.
    bool Feeding() const { return feeder_.isActive(); }
    // True while the sound output is open: from a clip's start until shortly after it
    // has been heard.
    bool OutputOpen() const { return output_ != nullptr; }

private:
    void Feed();
    bool Open(const QAudioDevice& device, const QAudioFormat& format);
    void Rest();

    QByteArray file_;
    qsizetype next_ = 0;  // next byte of file_ to hand over
    qsizetype end_ = 0;
    std::unique_ptr<QAudioSink> sink_;
    QAudioDevice device_;
    QIODevice* output_ = nullptr;  // push-mode input of sink_, owned by it
    QTimer feeder_;
    QTimer rest_;  // stops the output once the clip has left it
};

}  // namespace torvaki
