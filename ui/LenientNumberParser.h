#pragma once

#include <juce_core/juce_core.h>

namespace ovui
{
/** Reads a number from what a user typed, accepting full-width digits, Japanese punctuation,
    the various dashes and minus signs, a comma as the decimal point and text around the number.
    The result is clamped to [lo, hi]; `fallback` is returned when no number can be read. */
double parseLenientNumber (const juce::String& text, double lo, double hi, double fallback);
} // namespace ovui
