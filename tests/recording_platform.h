// A Platform that records every call, in order, as one readable line each, and keeps
// label captions and check-box states like a real window would, so that handlers can
// be driven through whole sequences without a display.
#pragma once

#include <map>
#include <string>
#include <tuple>
#include <vector>

#include "platform/platform.h"

namespace torvaki::testing {

// Records every overridden call as one line in log. GetProperty answers from values_, and
// SetProperty stores text and number writes there, so a later read of the same window, control and
// property returns what was last written. Picture writes are logged but leave the stored value as
// it was.
class RecordingPlatform : public Platform {
public:
    // Holds one line per call, in call order; Set, SetChecked and Peek add nothing, so arranging
    // state before a test leaves no trace here.
    std::vector<std::string> log;

    // What GetProperty answers; a LabelText write also changes it, as on a real label.
    void Set(WindowId window, std::string_view control, ControlProperty property,
             ReadValue value) {
        values_[Key(window, control, property)] = std::move(value);
    }
    // Stores 1 or 0 as an int32 under CheckedState; SetChecked(w, "box", true) makes a later
    // GetProperty of CheckedState return 1.
    void SetChecked(WindowId window, std::string_view control, bool checked) {
        Set(window, control, ControlProperty::CheckedState, std::int32_t{checked ? 1 : 0});
    }
    // Returns a default-constructed ReadValue when nothing was stored for that triple, and logs
    // nothing.
    ReadValue Peek(WindowId window, std::string_view control, ControlProperty property) const {
        auto it = values_.find(Key(window, control, property));
        return it == values_.end() ? ReadValue{} : it->second;
    }
    // Forgets the log, keeps the state.
    void ClearLog() { log.clear(); }

    void OpenStartupWindow(WindowId window) override {
        Log("OpenStartupWindow(", NameOf(window), ")");
    }
    void RunEventLoop() override { Log("RunEventLoop()"); }
    void EndProcess(int exitCode) override { Log("EndProcess(", std::to_string(exitCode), ")"); }
    void OpenWindow(WindowId window, WindowId parent, bool modal) override {
        Log("OpenWindow(", NameOf(window), ", ", NameOf(parent), ", ", modal ? "true" : "false",
            ")");
    }
    ReadValue GetProperty(WindowId window, std::string_view control,
                          ControlProperty property) override {
        Log("GetProperty(", NameOf(window), ", ", control, ", ", NameOf(property), ")");
        // Logs first, then answers through Peek, so unset properties read as the default
        // ReadValue.
        return Peek(window, control, property);
    }
    void SetProperty(WindowId window, std::string_view control, ControlProperty property,
                     const WriteValue& value) override {
        Log("SetProperty(", NameOf(window), ", ", control, ", ", NameOf(property), ", ",
            Describe(value), ")");
        // Only string_view and int32 writes reach values_; any other write is logged only.
        if (const auto* text = std::get_if<std::string_view>(&value))
            Set(window, control, property, Text(*text));
        else if (const auto* number = std::get_if<std::int32_t>(&value))
            Set(window, control, property, *number);
    }
    void ReleaseText(Text&& text) override { Log("ReleaseText(\"", text, "\")"); }
    void PlayClip(SoundClip clip) override { Log("PlayClip(", clip.name, ")"); }
    void RunCommandLine(std::string_view commandLine, bool wait, int windowMode) override {
        Log("RunCommandLine(\"", commandLine, "\", ", wait ? "true" : "false", ", ",
            std::to_string(windowMode), ")");
    }
    void DrawLine(WindowId window, std::string_view canvas, std::int32_t x1, std::int32_t y1,
                  std::int32_t x2, std::int32_t y2) override {
        Log("DrawLine(", NameOf(window), ", ", canvas, ", ", std::to_string(x1), ", ",
            std::to_string(y1), ", ", std::to_string(x2), ", ", std::to_string(y2), ")");
    }
    void ClearCanvas(WindowId window, std::string_view canvas) override {
        Log("ClearCanvas(", NameOf(window), ", ", canvas, ")");
    }

    // Turns a written value into log text: 5 becomes 5, text becomes "text" in quotes, and a
    // banner picture named x becomes banner:x. Any value that is neither a number nor text is read
    // as a Picture.
    static std::string Describe(const WriteValue& value) {
        if (const auto* number = std::get_if<std::int32_t>(&value)) return std::to_string(*number);
        if (const auto* text = std::get_if<std::string_view>(&value))
            return "\"" + std::string(*text) + "\"";
        const Picture& picture = std::get<Picture>(value);
        return (picture.kind == PictureKind::Banner ? "banner:" : "strokes:") +
               std::string(picture.name);
    }

private:
    using KeyT = std::tuple<WindowId, std::string, ControlProperty>;
    // Copies the control name into a std::string, so the map key does not depend on the caller's
    // buffer.
    static KeyT Key(WindowId w, std::string_view c, ControlProperty p) {
        return {w, std::string(c), p};
    }
    // Appends the parts left to right into one line, so each part must be appendable to a
    // std::string.
    template <class... Parts>
    void Log(const Parts&... parts) {
        std::string line;
        (line.append(parts), ...);
        log.push_back(std::move(line));
    }

    // Holds one value per window, control and property; a later Set overwrites the earlier one.
    std::map<KeyT, ReadValue> values_;
};

}  // namespace torvaki::testing
