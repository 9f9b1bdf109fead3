#pragma once

// Where the outputs popup's tick boxes appear relative to the editor's Outputs button, for the
// hosted test that clicks them with a real X pointer. The in-process test
// OutputsPopupGeometry.MatchesTheHostedClickPoints checks these against the real layout.
namespace popupgeometry
{
// Centre of the Outputs button inside the editor (its bounds are W / 2 + 242, 14, 84, 28).
constexpr int outputsButtonCentreX = 1100 / 2 + 242 + 42, outputsButtonCentreY = 14 + 14;
// Offset from the button's top-left on screen to the centre of the tick box of row i:
// x = toggleOffsetX, y = toggleOffsetY + 26 * i.
constexpr int toggleOffsetX = -78, toggleOffsetY = 85;

// The kick page's Targets button: page at (20, 82 + 182), the LIVING control at x 722 of row 2,
// the button 58 x 22 at (control + 86, row + 61).
constexpr int kickTargetsCentreX = 20 + 722 + 86 + 29, kickTargetsCentreY = 82 + 182 + 136 + 61 + 11;
constexpr int kickTargetsWidth = 58, kickTargetsHeight = 22;
// Offset from that button's top-left on screen to the centre of the tick box of row i.
constexpr int targetOffsetX = -46, targetOffsetY = 79;
} // namespace popupgeometry
