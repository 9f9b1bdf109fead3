#pragma once

#include <juce_core/juce_core.h>

namespace thud
{

// The editor's size the user chose last, as the default for instances that bring none with
// their state: one file, Quillmoor/<product>/Editor.xml in the user's configuration folder
// (~/.config on Linux), holding <EDITOR scale="150"/>. Message thread.
namespace editorSettings
{
// Sizes are whole per cents of the logical 1100-pixel-wide layout.
constexpr int minimumPercent = 75;
constexpr int maximumPercent = 200;

juce::File file();

// The saved percentage, or 0 when there is no file or it holds nothing usable (a value outside
// 75-200 is brought within it).
int loadDefaultPercent();

// Replaces the file as a whole (written beside it, then moved over it), so a failed write leaves
// the old one. True when the new file is in place.
bool saveDefaultPercent (int percent);
} // namespace editorSettings

} // namespace thud
