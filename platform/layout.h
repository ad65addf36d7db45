// Constant descriptions of windows and their controls, from which the platform builds
// a window each time it is loaded. Layouts are data: every window keeps its table in
// its own file and the platform turns the table into widgets with one loop.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <span>
#include <string_view>
#include <type_traits>

#include "platform/platform.h"

namespace torvaki {

struct Rgb {
    std::uint8_t r = 0, g = 0, b = 0;
    friend constexpr bool operator==(Rgb, Rgb) = default;
};

inline constexpr int kCharsetGb2312 = 134;

struct Font {
    std::string_view face = "宋体";
    int height = -12;  // negative: character height in pixels
    int weight = 400;  // 400 normal, 700 bold
    int charset = kCharsetGb2312;
};

enum class ControlKind : std::uint8_t { Label, PictureBox, CheckBox, Canvas };

// 0 none, 1 sunken, 2 raised, 5 single line.
enum class BorderStyle : std::uint8_t { None = 0, Sunken = 1, Raised = 2, Single = 5 };

enum class Align : std::uint8_t { Left, Center };

enum class Event : std::uint8_t {
    WindowCreated,
    CheckBoxClicked,
    LeftButtonPressed,
    LeftButtonReleased,
    PointerMoved,
    LeftDoubleClick,
};

// x and y in the control's own coordinates, and a third integer no handler reads.
struct MouseArgs {
    std::int32_t x = 0, y = 0, extra = 0;
};

// An event of a control bound to a handler and the table row it works on. The handler
// is a plain function; Bind<> adapts its signature to the one the platform calls.
struct Binding {
    using Call = void (*)(Platform&, WindowId, const void* row, const MouseArgs&);
    Event event = Event::LeftButtonPressed;
    Call call = nullptr;
    const void* row = nullptr;

    constexpr explicit operator bool() const { return call != nullptr; }
    void operator()(Platform& platform, WindowId window, const MouseArgs& args) const {
        call(platform, window, row, args);
    }
};

// Fn(Platform&), Fn(Platform&, const MouseArgs&)
template <auto Fn>
constexpr Binding Bind(Event event) {
    using F = decltype(Fn);
    if constexpr (std::is_invocable_v<F, Platform&, const MouseArgs&>) {
        return {event, [](Platform& p, WindowId, const void*, const MouseArgs& a) { Fn(p, a); }};
    } else {
        return {event, [](Platform& p, WindowId, const void*, const MouseArgs&) { Fn(p); }};
    }
}

// Fn(Platform&, const Row&), Fn(Platform&, WindowId, const Row&): row must have static
// storage duration, like every table it comes from.
template <auto Fn, class Row>
constexpr Binding Bind(Event event, const Row& row) {
    using F = decltype(Fn);
    if constexpr (std::is_invocable_v<F, Platform&, WindowId, const Row&>) {
        return {event,
                [](Platform& p, WindowId w, const void* r, const MouseArgs&) {
                    Fn(p, w, *static_cast<const Row*>(r));
                },
                &row};
    } else {
        return {event,
                [](Platform& p, WindowId, const void* r, const MouseArgs&) {
                    Fn(p, *static_cast<const Row*>(r));
                },
                &row};
    }
}

inline constexpr std::size_t kMaxBindings = 4;

struct ControlLayout {
    std::string_view name;
    ControlKind kind = ControlKind::Label;
    int left = 0, top = 0, width = 0, height = 0;
    std::string_view caption;
    std::optional<Picture> picture;  // picture box: shown from the start
    bool checked = false;            // check box: its state when the window is built
    Font font;
    std::optional<Rgb> textColor;   // text colour; a canvas's pen. None: the default
    std::optional<Rgb> background;  // none: the platform's default
    BorderStyle border = BorderStyle::None;
    bool wordWrap = false;
    Align align = Align::Left;
    std::array<Binding, kMaxBindings> bindings{};

    constexpr const Binding* BindingFor(Event event) const {
        for (const Binding& b : bindings)
            if (b && b.event == event) return &b;
        return nullptr;
    }
};

struct WindowLayout {
    WindowId id = WindowId::Launcher;
    std::string_view caption;
    int left = 0, top = 0, width = 0, height = 0;
    Rgb background;
    int frameStyle = 4;  // 2: a small fixed bar; 4: a fixed tool window
    Binding onCreated;   // WindowCreated, or none
    std::span<const ControlLayout> controls;
};

// Every window's layout, looked up by role.
using LayoutLookup = const WindowLayout& (*)(WindowId);

}  // namespace torvaki
