#pragma once

#include "ui/ChoiceSegment.h"
#include "ui/Knob.h"
#include "ui/Toggle.h"

#include <memory>
#include <vector>

namespace editor
{
/** The controls of one module page, each list in creation order; destroying the panel destroys them. */
struct ModulePanel
{
    std::vector<std::unique_ptr<ovui::Knob>> knobs;
    std::vector<std::unique_ptr<ovui::Toggle>> toggles;
    std::vector<std::unique_ptr<ovui::ChoiceSegment>> choices;
};
} // namespace editor
