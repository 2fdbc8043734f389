#pragma once

#include <juce_core/juce_core.h>

/** Moves a finished temporary file over the output's name; the temporary sits beside the target,
    so a render never leaves a partial file there. */
inline juce::Result moveIntoPlace (juce::TemporaryFile& temporary, const juce::File& target)
{
    if (! temporary.overwriteTargetFileWithTemporary())
        return juce::Result::fail ("cannot move the output into place at '" + target.getFullPathName() + "'");
    return juce::Result::ok();
}
