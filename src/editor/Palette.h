#pragma once

#include <juce_graphics/juce_graphics.h>

/** Every colour of the product, black and white aside. */
namespace Palette
{
inline const juce::Colour goldColour { 0xffbfa575 };   ///< Values, outlines and captions.
inline const juce::Colour darkColour { 0xff252526 };   ///< Window backgrounds.
inline const juce::Colour darkerColour { 0xff1b1b1b }; ///< Wells, rails and bands.
inline const juce::Colour lightColour { 0xffdbdbdb };  ///< Running text.
inline const juce::Colour trackColour { 0xff595959 };  ///< The unlit part of a fader.
inline const juce::Colour markerColour { 0xffff0000 }; ///< Gain reduction.
inline const juce::Colour saturationColour { 0xfff57948 };
inline const juce::Colour updateColour { 0xffb34a04 };

inline constexpr juce::uint8 halfAlpha = 0x80;
} // namespace Palette
