#pragma once

#include <juce_core/juce_core.h>

namespace thud::product
{

// Who makes the plug-in and what it is called: the host's plug-in list, the program name, the
// parameter tree's root and the user's folders all read these. The build's own identity
// (COMPANY_NAME and PRODUCT_NAME in CMakeLists.txt) must say the same.
inline constexpr const char* vendorName = "Quillmoor";
inline constexpr const char* productName = "Thudwork";
inline constexpr const char* presetExtension = ".thpreset";

// <user application data>/Quillmoor: the vendor's folder, with one folder per product in it.
inline juce::File vendorDataFolder()
{
    return juce::File::getSpecialLocation (juce::File::userApplicationDataDirectory).getChildFile (vendorName);
}

// <user application data>/Quillmoor/Thudwork: the presets and the user's default note layout.
inline juce::File userDataFolder() { return vendorDataFolder().getChildFile (productName); }

// <documents>/Quillmoor/Thudwork: what the user exports to keep (the exported sounds).
inline juce::File userDocumentsFolder()
{
    return juce::File::getSpecialLocation (juce::File::userDocumentsDirectory)
        .getChildFile (vendorName)
        .getChildFile (productName);
}

} // namespace thud::product
