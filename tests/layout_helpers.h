// Helpers for driving a window's handlers through its layout, as the platform does.
#pragma once

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <string_view>

#include "platform/layout.h"

namespace torvaki::testing {

inline const ControlLayout* FindControl(const WindowLayout& layout, std::string_view name) {
    for (const ControlLayout& control : layout.controls)
        if (control.name == name) return &control;
    return nullptr;
}

// Raises `event` on the named control with the given mouse arguments; returns false
// when the control has no handler for it.
inline bool Raise(Platform& platform, const WindowLayout& layout, std::string_view control,
                  Event event, MouseArgs args = {}) {
    const ControlLayout* c = FindControl(layout, control);
    if (c == nullptr) {
        ADD_FAILURE() << "no control " << control << " in " << layout.caption;
        return false;
    }
    const Binding* binding = c->BindingFor(event);
    if (binding == nullptr) return false;
    (*binding)(platform, layout.id, args);
    return true;
}

}  // namespace torvaki::testing
