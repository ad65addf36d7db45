// The Platform interface over Qt 6 Widgets and the system's sound output: builds windows
// from their layouts, reads and writes control properties, plays clips and opens the web
// page.
#pragma once

#include <QMetaObject>
#include <QPointer>
#include <QWidget>

#include <array>
#include <memory>

#include "platform/layout.h"
#include "platform/platform.h"

namespace torvaki {

class SoundOutput;

class QtPlatform final : public Platform {
public:
    explicit QtPlatform(LayoutLookup layouts);
    ~QtPlatform() override;
    QtPlatform(const QtPlatform&) = delete;
    QtPlatform& operator=(const QtPlatform&) = delete;

    void OpenStartupWindow(WindowId window) override;
    void RunEventLoop() override;
    [[noreturn]] void EndProcess(int exitCode) override;
    void OpenWindow(WindowId window, WindowId parent, bool modal) override;

    ReadValue GetProperty(WindowId window, std::string_view control,
                          ControlProperty property) override;
    void SetProperty(WindowId window, std::string_view control, ControlProperty property,
                     const WriteValue& value) override;
    void ReleaseText(Text&& text) override;

    void PlayClip(SoundClip clip) override;
    void RunCommandLine(std::string_view commandLine, bool wait, int windowMode) override;

    void DrawLine(WindowId window, std::string_view canvas, std::int32_t x1, std::int32_t y1,
                  std::int32_t x2, std::int32_t y2) override;
    void ClearCanvas(WindowId window, std::string_view canvas) override;

    // The open window of that role, or null.
    QWidget* Window(WindowId window) const;
    // A control of an open window, or null.
    QWidget* Control(WindowId window, std::string_view control) const;
    // The sound output, made at the first clip; null before.
    SoundOutput* Sound() const { return sound_.get(); }
    // Plays a WAVE file given as bytes, as PlayClip does with a built-in clip.
    bool PlayWave(const QByteArray& waveFile);

private:
    QWidget* Load(WindowId window, QWidget* parent, bool modal);
    void CloseAll();

    LayoutLookup layouts_;
    std::array<QPointer<QWidget>, kWindowCount> windows_;
    QMetaObject::Connection quitWithStartup_;
    std::unique_ptr<SoundOutput> sound_;
};

// The web address in a "start <address>" command line, if it is a valid http or https
// URL; otherwise an empty string.
QString WebAddressOf(std::string_view commandLine);

}  // namespace torvaki
