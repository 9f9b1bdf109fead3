#pragma once

#include <juce_core/juce_core.h>
#include <juce_data_structures/juce_data_structures.h>

#include <memory>

namespace thud
{

// The host project's block: "VC2!", a 32-bit little-endian length (block size minus 9), the
// XML text on one line, a zero byte. Returns the document, or nullptr when the block must be
// rejected: fewer than 9 bytes, another magic, a length of 0 or less, text that does not parse
// or a root that is not rootType (letter case aside). A length beyond the data reads what is
// there. Any thread.
std::unique_ptr<juce::XmlElement> readStateBlock (const void* data, int sizeInBytes, const juce::Identifier& rootType);

} // namespace thud
