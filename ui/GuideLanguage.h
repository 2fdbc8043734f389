#pragma once

namespace ovui
{
/** The guide language for the whole process: true for Japanese. Starts in English and is not saved. */
bool& guideJapanese();
} // namespace ovui
