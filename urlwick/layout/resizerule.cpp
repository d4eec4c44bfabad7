#include "resizerule.h"

#include <algorithm>

namespace {
constexpr float LeastOuterHeight = 2000;   // the window must be taller than this
constexpr float SnappedOuterHeight = 2001;
constexpr float SpaceBelowDocument = 1000;
constexpr float UpperRowAboveBottom = 1350;
constexpr float LowerRowAboveBottom = 950;
} // namespace

ResizeAction resizeRule(const WindowSize &size)
{
    if (size.outerHeight > LeastOuterHeight) {
        const float upperRowTop = size.outerHeight - UpperRowAboveBottom;
        // With a title bar and borders under 350 twips (no window manager, or a frame not yet
        // known) the box would run under the upper row: it stops where the row begins. Taller
        // than 1000 twips, or odd sizes for a minimized window, and it shrinks to nothing rather
        // than getting a negative height.
        const float documentHeight =
                std::min(size.innerHeight - SpaceBelowDocument, upperRowTop);
        return RowsLayout{std::max(size.innerWidth, 0.0f), std::max(documentHeight, 0.0f),
                          upperRowTop, size.outerHeight - LowerRowAboveBottom};
    }
    if (size.state == WindowShowState::Normal)
        return SnapOuterHeight{SnappedOuterHeight};
    return LeaveAsIs{};
}
