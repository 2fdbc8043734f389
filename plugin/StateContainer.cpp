#include "plugin/StateContainer.h"

namespace velt::state
{
namespace
{
    constexpr int kHeaderSize = 8;
}

juce::MemoryBlock wrap (const juce::String& xmlText)
{
    const auto textLength = xmlText.getNumBytesAsUTF8();
    juce::MemoryOutputStream out;
    out.writeInt (static_cast<int> (kMagic)); // OutputStream writes little-endian
    out.writeInt (static_cast<int> (textLength));
    out.write (xmlText.toRawUTF8(), textLength);
    out.writeByte (0);
    return out.getMemoryBlock();
}

std::unique_ptr<juce::XmlElement> unwrap (const void* data, int sizeInBytes)
{
    if (data == nullptr || sizeInBytes <= kHeaderSize)
        return nullptr;

    const auto* bytes = static_cast<const char*> (data);
    if (juce::ByteOrder::littleEndianInt (bytes) != kMagic)
        return nullptr;

    const auto length = static_cast<juce::int32> (juce::ByteOrder::littleEndianInt (bytes + 4));
    if (length <= 0)
        return nullptr;

    // JUCE steps over a multi-byte sequence without looking at its bytes, so text that breaks off
    // inside one would be read past its end; such text is not UTF-8 and so no saved state.
    const int textLength = std::min (length, sizeInBytes - kHeaderSize);
    if (! juce::CharPointer_UTF8::isValidString (bytes + kHeaderSize, textLength))
        return nullptr;
    auto xml = juce::parseXML (juce::String::fromUTF8 (bytes + kHeaderSize, textLength));
    if (xml == nullptr || ! xml->getTagName().equalsIgnoreCase ("PARAMETERS"))
        return nullptr;
    return xml;
}
} // namespace velt::state
