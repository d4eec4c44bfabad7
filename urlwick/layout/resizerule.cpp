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
        // A title bar and borders taller than the space below the document, or odd sizes
        // reported for a minimized window, would make the box negative: it shrinks to nothing.
        return RowsLayout{std::max(size.innerWidth, 0.0f),
                          std::max(size.innerHeight - SpaceBelowDocument, 0.0f),
                          size.outerHeight - UpperRowAboveBottom,
                          size.outerHeight - LowerRowAboveBottom};
    }
    if (size.state == WindowShowState::Normal)
        return SnapOuterHeight{SnappedOuterHeight};
    return LeaveAsIs{};
}
