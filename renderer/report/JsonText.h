#pragma once

#include <juce_core/juce_core.h>

#include <string>
#include <vector>

/** JSON text in the layout juce::JSON::toString() gives it (two spaces a level, CRLF line ends,
    numbers as juce::var prints them), written straight into one string: a report holds
    thousands of numbers, which a tree of vars would first allocate one by one. Members are
    written as key() followed by their value. */
class JsonText
{
public:
    void beginObject();
    void endObject();
    void beginArray();
    void endArray();
    void key (const char* name);

    void number (double value);
    void integer (juce::int64 value);
    void boolean (bool value);
    void string (const juce::String& value);
    void null();
    /** Any var that juce::JSON writes, as it writes it. */
    void value (const juce::var& value);

    const std::string& getText() const { return text; }

private:
    struct Level
    {
        bool isArray;
        int members;
    };

    void beforeValue();
    void close (char bracket);
    void indent (size_t levelCount);
    void appendDouble (double value);

    std::string text;
    std::vector<Level> levels;
};
