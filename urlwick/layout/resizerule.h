#pragma once

#include <variant>

// The test window's layout rule, over sizes in twips: the document box fills the client area but
// for 1000 twips at the bottom, and two rows of fields and buttons are placed from the window's
// outer height (title bar and borders included), so the window is kept above 2000 twips high.
// The box never runs under the upper row and never gets a negative size.

enum class WindowShowState { Normal, Minimized, Maximized };

struct WindowSize {
    float outerHeight = 0;
    float innerWidth = 0;
    float innerHeight = 0;
    WindowShowState state = WindowShowState::Normal;
};

// Place the document box at 0, 0 with this size, and the two rows at these tops.
struct RowsLayout {
    float documentWidth = 0;
    float documentHeight = 0;
    float upperRowTop = 0;
    float lowerRowTop = 0;
    bool operator==(const RowsLayout &) const = default;
};

// Make the window this high (outer height); the resize that follows lays it out.
struct SnapOuterHeight {
    float outerHeight = 0;
    bool operator==(const SnapOuterHeight &) const = default;
};

struct LeaveAsIs {
    bool operator==(const LeaveAsIs &) const = default;
};

using ResizeAction = std::variant<RowsLayout, SnapOuterHeight, LeaveAsIs>;

ResizeAction resizeRule(const WindowSize &size);
