#pragma once

#include "ui/Product.h"

#include <juce_gui_basics/juce_gui_basics.h>

namespace ovui
{
/** The accent-coloured side panel with the maker's and the product's names and the product mark. */
class BrandPanel : public juce::Component
{
public:
    explicit BrandPanel (Product product);

    void paint (juce::Graphics&) override;

    Product product;
    bool compact = false;

    /** From this height on, the mark clears the descriptor above it. */
    static constexpr int minimumHeightForMark = 361;

private:
    void paintMakerLines (juce::Graphics&, float w);
    void paintProductLines (juce::Graphics&, float w);
};
} // namespace ovui
