// The one interface through which the program's handlers reach windows, controls,
// pictures, sound and the shell. Handlers call nothing else; the Qt toolkit layer in
// platform/qt/ is one implementation, the recording double in tests/ another.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <variant>

namespace torvaki {

// Windows are named by role; each has one constant layout (see layout.h).
enum class WindowId : std::uint8_t {
    Launcher,
    KanaChart,
    HiraganaSentenceTest,
    KatakanaSentenceTest,
    HiraganaWordTest,
    KatakanaWordTest,
};
inline constexpr int kWindowCount = 6;

constexpr std::string_view NameOf(WindowId window) {
    switch (window) {
    case WindowId::Launcher: return "LauncherWindow";
    case WindowId::KanaChart: return "KanaChartWindow";
    case WindowId::HiraganaSentenceTest: return "HiraganaSentenceTest";
    case WindowId::KatakanaSentenceTest: return "KatakanaSentenceTest";
    case WindowId::HiraganaWordTest: return "HiraganaWordTest";
    case WindowId::KatakanaWordTest: return "KatakanaWordTest";
    }
    return "?";
}

enum class ControlProperty : std::uint8_t {
    LabelText,         // a label's caption: read and written
    PictureData,       // a picture box's picture: written
    AnimationRunning,  // a picture box's animation flag, 1 or 0: written
    CheckedState,      // a check box's state, non-zero when checked: read
    TopEdge,           // a window's top coordinate: written
};

constexpr std::string_view NameOf(ControlProperty property) {
    switch (property) {
    case ControlProperty::LabelText: return "LabelText";
    case ControlProperty::PictureData: return "PictureData";
    case ControlProperty::AnimationRunning: return "AnimationRunning";
    case ControlProperty::CheckedState: return "CheckedState";
    case ControlProperty::TopEdge: return "TopEdge";
    }
    return "?";
}

// Built-in content is referred to by name and lives for the whole run; the platform
// resolves a name to the embedded file (content_paths.h).
struct SoundClip {  // a complete RIFF WAVE file
    std::string_view name;
    friend constexpr bool operator==(SoundClip, SoundClip) = default;
};
enum class PictureKind : std::uint8_t { StrokeAnimation, Banner };
struct Picture {  // a complete GIF file
    PictureKind kind;
    std::string_view name;
    friend constexpr bool operator==(Picture, Picture) = default;
};

// A caption read from a label belongs to the caller, who hands it back with
// ReleaseText. A label may also answer with no text at all (null).
using Text = std::string;  // UTF-8
struct NoText {
    friend constexpr bool operator==(NoText, NoText) = default;
};
using ReadValue = std::variant<NoText, std::int32_t, Text>;

// What a handler writes: an integer, a constant text or a built-in picture.
using WriteValue = std::variant<std::int32_t, std::string_view, Picture>;

// Names the window itself where a control name is expected.
inline constexpr std::string_view kWindowItself{};

class Platform {
public:
    virtual ~Platform() = default;

    // Windows and the event loop.
    virtual void OpenStartupWindow(WindowId window) = 0;
    virtual void RunEventLoop() = 0;
    virtual void EndProcess(int exitCode) = 0;
    virtual void OpenWindow(WindowId window, WindowId parent, bool modal) = 0;

    // Properties of a window's controls (or of the window itself, kWindowItself).
    virtual ReadValue GetProperty(WindowId window, std::string_view control,
                                  ControlProperty property) = 0;
    virtual void SetProperty(WindowId window, std::string_view control,
                             ControlProperty property, const WriteValue& value) = 0;
    virtual void ReleaseText(Text&& text) = 0;

    // Sound and shell.
    virtual void PlayClip(SoundClip clip) = 0;
    virtual void RunCommandLine(std::string_view commandLine, bool wait, int windowMode) = 0;

    // Canvas drawing, in the canvas's own coordinates and pen.
    virtual void DrawLine(WindowId window, std::string_view canvas, std::int32_t x1,
                          std::int32_t y1, std::int32_t x2, std::int32_t y2) = 0;
    virtual void ClearCanvas(WindowId window, std::string_view canvas) = 0;
};

}  // namespace torvaki
