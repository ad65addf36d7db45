// Both sound outputs, against the sound server the tests are given (PULSE_SERVER; in
// ctest a private null sink of this test's own, one test at a time): malformed files
// refused, a clip heard whole at the pace of playback and its output closed after, one
// voice, no wake-ups while idle, no clip played late after the server stalls, and no
// crash, hang or stream of log lines without a server.
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QRegularExpression>
#include <QTest>

#include <gtest/gtest.h>

#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <string>
#include <thread>
#include <sys/syscall.h>
#include <unistd.h>

#include "platform/qt/sound.h"
#include "wave_builder.h"

namespace torvaki {
namespace {

using testing::Bytes;

struct OutputCase {
    const char* name;
    std::function<std::unique_ptr<SoundOutput>()> make;

    friend void PrintTo(const OutputCase& output, std::ostream* out) { *out << output.name; }
};

QByteArray ToQByteArray(const Bytes& bytes) {
    return QByteArray(reinterpret_cast<const char*>(bytes.data()), qsizetype(bytes.size()));
}

// A 16-bit mono clip at 8000 Hz of the given length.
QByteArray ClipOf(int milliseconds) {
    return ToQByteArray(testing::GoodWave(8 * std::size_t(milliseconds)));
}

// Streams the sound server holds for this process, as its own tools see them; any other
// program's streams on the same server are not counted.
int ServerStreams() {
    QProcess pactl;
    pactl.start("pactl", {"list", "sink-inputs"});
    if (!pactl.waitForFinished(3000) || pactl.exitCode() != 0) return -1;
    const QByteArray ours = "application.process.id = \"" + QByteArray::number(getpid()) + '"';
    int streams = 0;
    for (const QByteArray& stream : pactl.readAllStandardOutput().split('#'))
        streams += stream.contains(ours);
    return streams;
}

// The process id of the test's sound server, which tests/sound_server.sh notes beside its
// socket; 0 if it can't be found.
pid_t ServerPid() {
    const QString socket = qEnvironmentVariable("PULSE_SERVER").remove(QRegularExpression("^unix:"));
    QFile pids(QFileInfo(socket).dir().filePath("pids"));
    if (!pids.open(QIODevice::ReadOnly)) return 0;
    for (const QByteArray& line : pids.readAll().split('\n'))
        if (line.startsWith("pulse=")) return pid_t(line.mid(6).toInt());
    return 0;
}

// Voluntary context switches of this process's threads other than the calling one: each
// is a thread that went back to sleep after waking. Switches forced on a thread by a busy
// machine are not counted, nor is the test's own waiting.
long OtherThreadsWakeUps() {
    long total = 0;
    const QString self = QString::number(long(syscall(SYS_gettid)));
    const QDir tasks("/proc/self/task");
    for (const QString& task : tasks.entryList(QDir::Dirs | QDir::NoDotAndDotDot)) {
        if (task == self) continue;
        QFile status(tasks.filePath(task + "/status"));
        if (!status.open(QIODevice::ReadOnly)) continue;
        for (const QByteArray& line : status.readAll().split('\n'))
            if (line.startsWith("voluntary_ctxt_switches:"))
                total += line.mid(line.indexOf(':') + 1).trimmed().toLong();
    }
    return total;
}

// Records what the server plays (its default sink's monitor), 16-bit mono at 8000 Hz.
class SinkRecorder {
public:
    SinkRecorder() {
        parec_.start("parec", {"-d", "@DEFAULT_MONITOR@", "--latency-msec=10", "--rate=8000",
                               "--channels=1", "--format=s16le", "--raw"});
        parec_.waitForStarted(3000);
        QTest::qWait(300);  // attached before anything is played
    }
    ~SinkRecorder() {
        parec_.kill();
        parec_.waitForFinished(3000);
    }
    // Milliseconds of sound (not silence) recorded since the last call.
    int LoudMillisecondsSinceLastCall() {
        const QByteArray samples = parec_.readAllStandardOutput();
        int loud = 0;
        for (qsizetype i = 0; i + 1 < samples.size(); i += 2)
            loud += std::abs(qint16(quint8(samples[i]) | (quint8(samples[i + 1]) << 8))) > 1000;
        return loud / 8;
    }

private:
    QProcess parec_;
};

// Stops a process (SIGSTOP) for a while, as a sound server stalls when its device
// switches or the machine is busy; it goes on (SIGCONT) from a thread of its own, so that
// a caller that blocks meanwhile is let go too, and at the latest when this ends.
class Stall {
public:
    Stall(pid_t pid, std::chrono::milliseconds length) : pid_(pid) {
        kill(pid_, SIGSTOP);
        resume_ = std::thread([this, length] {
            std::this_thread::sleep_for(length);
            kill(pid_, SIGCONT);
        });
    }
    ~Stall() {
        resume_.join();
        kill(pid_, SIGCONT);
    }
    Stall(const Stall&) = delete;
    Stall& operator=(const Stall&) = delete;

private:
    pid_t pid_;
    std::thread resume_;
};

// Waits, running the event loop, until the output has played everything and closed.
qint64 MillisecondsUntilSilent(SoundOutput& output, int timeoutMs) {
    QElapsedTimer clock;
    clock.start();
    while ((output.Playing() || output.OutputOpen()) && clock.elapsed() < timeoutMs)
        QTest::qWait(5);
    return clock.elapsed();
}

class SoundOutputTest : public ::testing::TestWithParam<OutputCase> {
protected:
    void SetUp() override {
        if (qEnvironmentVariableIsEmpty("PULSE_SERVER"))
            GTEST_SKIP() << "PULSE_SERVER is not set: run through ctest, which starts a "
                            "private sound server, so that no test plays on the desktop";
        output_ = GetParam().make();
    }

    // The server the tests were given must be there: a test that finds none fails.
    void PlayOrFail(const QByteArray& clip) {
        ASSERT_TRUE(output_->Play(clip))
            << "no sound output at " << qgetenv("PULSE_SERVER").constData();
    }

    std::unique_ptr<SoundOutput> output_;
};

TEST_P(SoundOutputTest, RefusesMalformedFilesBeforeOpeningAnything) {
    using namespace testing;
    const struct {
        const char* what;
        QByteArray file;
    } rows[] = {
        {"empty", {}},
        {"cut inside the header", ClipOf(100).left(30)},
        {"not RIFF", ToQByteArray(Riff({FmtChunk(), DataChunk(800)}, "RIFX"))},
        {"compressed", ToQByteArray(Riff({FmtChunk(1, 8000, 16, 2), DataChunk(800)}))},
        {"no data chunk", ToQByteArray(Riff({FmtChunk()}))},
        {"data past the end", ClipOf(100).left(60)},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.what);
        EXPECT_FALSE(output_->Play(row.file));
        EXPECT_FALSE(output_->Playing());
        EXPECT_FALSE(output_->OutputOpen());
    }
}

// Heard at the pace of playback, not thrown away at once; closed once heard, so that an
// idle program holds no stream.
TEST_P(SoundOutputTest, PlaysAClipWholeThenClosesItsOutput) {
    PlayOrFail(ClipOf(500));
    EXPECT_TRUE(output_->Playing());
    const qint64 heard = MillisecondsUntilSilent(*output_, 3000);
    EXPECT_GE(heard, 450) << "the clip ended before it could have been heard";
    EXPECT_LT(heard, 1500) << "the output stayed open after the clip";
    EXPECT_FALSE(output_->OutputOpen());
    QTest::qWait(100);
    EXPECT_EQ(ServerStreams(), 0) << "the server still holds a stream";
}

TEST_P(SoundOutputTest, ANewClipCutsTheOneStillPlaying) {
    PlayOrFail(ClipOf(2000));
    QTest::qWait(200);
    QElapsedTimer clock;
    clock.start();
    PlayOrFail(ClipOf(500));
    QTest::qWait(150);
    EXPECT_EQ(ServerStreams(), 1) << "two clips at once";
    const qint64 heard = clock.elapsed() + MillisecondsUntilSilent(*output_, 4000);
    EXPECT_GE(heard, 450);
    EXPECT_LT(heard, 1500) << "the first clip went on after the second had started";
}

// Many presses in quick succession, as a learner sweeping over a row of cells: every
// clip but the last is cut; nothing piles up on the server.
TEST_P(SoundOutputTest, QuickPressesLeaveOneClip) {
    for (int i = 0; i < 40; ++i) {
        PlayOrFail(ClipOf(300 + 10 * i));
        QTest::qWait(i % 3);
    }
    QTest::qWait(150);
    EXPECT_LE(ServerStreams(), 1);
    MillisecondsUntilSilent(*output_, 4000);
    EXPECT_FALSE(output_->Playing());
    QTest::qWait(100);
    EXPECT_EQ(ServerStreams(), 0);
}

// Once a clip has been heard the program sleeps. An output left open wakes its thread
// every few milliseconds (Qt's sink ticks every 20 ms). Counted once the server holds no
// stream of ours, and only the output's own threads going back to sleep, so that a busy
// machine neither delays nor adds to the count. The test's server is its own: other
// programs' streams would wake Qt's output, which follows the server's events.
TEST_P(SoundOutputTest, DoesNotWakeWhileIdle) {
    PlayOrFail(ClipOf(300));
    MillisecondsUntilSilent(*output_, 3000);
    QElapsedTimer clock;
    clock.start();
    while (ServerStreams() != 0 && clock.elapsed() < 3000) QTest::qWait(20);
    QTest::qWait(200);  // whatever closing the stream still brings in
    const long before = OtherThreadsWakeUps();
    std::this_thread::sleep_for(std::chrono::seconds(1));
    EXPECT_LE(OtherThreadsWakeUps() - before, 10) << "threads woke while nothing played";
}

// A press while the server stalls: once the server goes on, seconds later, the clip is
// not played, since it would no longer belong to its press; nothing of it is left on the
// server, and the next press is heard.
TEST_P(SoundOutputTest, NeverPlaysAClipLateAfterTheServerStalls) {
    const pid_t server = ServerPid();
    ASSERT_GT(server, 0) << "the test's sound server can't be found beside " << qgetenv("PULSE_SERVER").constData();
    PlayOrFail(ClipOf(100));  // connected, as a program that has played before
    MillisecondsUntilSilent(*output_, 3000);
    SinkRecorder sink;
    sink.LoudMillisecondsSinceLastCall();
    {
        const Stall stall(server, std::chrono::milliseconds(1500));
        output_->Play(ClipOf(500));
        QTest::qWait(1700);
    }
    MillisecondsUntilSilent(*output_, 3000);
    QTest::qWait(700);
    EXPECT_EQ(sink.LoudMillisecondsSinceLastCall(), 0) << "the clip was played after the stall";
    EXPECT_EQ(ServerStreams(), 0) << "the server still holds a stream";

    PlayOrFail(ClipOf(500));
    MillisecondsUntilSilent(*output_, 3000);
    QTest::qWait(300);
    EXPECT_GE(sink.LoudMillisecondsSinceLastCall(), 400) << "the next clip was not heard";
}

// Without a server: no crash, no hang, each press returns at once, and the output says
// so once in the log, not at every press.
TEST_P(SoundOutputTest, WithoutAServerStaysQuietAndResponsive) {
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    const OutputCase& output = GetParam();
    EXPECT_EXIT(
        {
            alarm(20);  // a hang fails the test instead of stalling it
            qputenv("PULSE_SERVER", "unix:/nonexistent/torvaki-no-sound");
            static int soundLines = 0;
            qInstallMessageHandler([](QtMsgType, const QMessageLogContext&, const QString& text) {
                if (text.startsWith("sound:")) ++soundLines;
            });
            auto sound = output.make();
            for (int i = 0; i < 5; ++i) {
                QElapsedTimer clock;
                clock.start();
                sound->Play(ClipOf(500));
                if (clock.elapsed() > 100) std::exit(2);
                QTest::qWait(50);
            }
            if (MillisecondsUntilSilent(*sound, 2000) >= 2000) std::exit(3);
            std::exit(soundLines <= 1 ? 0 : 4);
        },
        ::testing::ExitedWithCode(0), "");
}

std::vector<OutputCase> Outputs() {
    std::vector<OutputCase> outputs;
#if TORVAKI_HAS_PULSE_OUTPUT
    outputs.push_back({"pulse", &MakePulseOutput});
#endif
#if TORVAKI_HAS_QT_AUDIO_OUTPUT
    outputs.push_back({"qt", &MakeQtAudioOutput});
#endif
    return outputs;
}

INSTANTIATE_TEST_SUITE_P(Outputs, SoundOutputTest, ::testing::ValuesIn(Outputs()),
                         [](const auto& info) { return std::string(info.param.name); });

#if TORVAKI_HAS_QT_AUDIO_OUTPUT
// Qt 6.4's PulseAudio engine, a static of Qt Multimedia, now and then trips libpulse's
// assertion 'm->io_events_please_scan == 0' when it is destroyed at process exit, after
// every test has run and passed (about one run in ten here). The program on Linux does
// not use that engine; the verdict is the tests', so the process ends with it before the
// statics are torn down.
class EndBeforeQtMultimediaTearsDown : public ::testing::Environment {
public:
    void TearDown() override {
        const bool passed = ::testing::UnitTest::GetInstance()->Passed();
        std::fflush(nullptr);
        std::_Exit(passed ? 0 : 1);
    }
};
const auto* const kEndEarly = ::testing::AddGlobalTestEnvironment(new EndBeforeQtMultimediaTearsDown);
#endif

}  // namespace
}  // namespace torvaki
