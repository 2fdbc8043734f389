#pragma once

#include "dsp/MeterSnapshot.h"

#include <array>
#include <cstdio>
#include <string>
#include <vector>

/** What a listener and the meters get from one block of the engine. */
struct BlockOutput
{
    std::vector<float> left, right;
    /** Every band's cut as the meters show it, scaled by the cap, in dB. */
    std::vector<float> bandCutsDb;
    /** The peak and mean-square readings, input then output, both channels, in dB. */
    std::array<float, 8> levelsDb {};
    /** Input and output loudness in LUFS. */
    std::array<float, 2> loudness {};
    /** The grid's, the de-esser's and the total high-frequency cut, in dB. */
    std::array<float, 3> highCutsDb {};
    float purityPercent = 0.0f, restorePercent = 0.0f;
};

BlockOutput blockOutput (const velt::MeterValues& meters, const float* left, const float* right, int n);

/** A file of cases, each its name and then its blocks in order. */
class CaseFileWriter
{
public:
    explicit CaseFileWriter (const std::string& path);
    ~CaseFileWriter();
    bool isOpen() const { return file != nullptr; }
    void beginCase (const std::string& name);
    void write (const BlockOutput& block);
    void endCase();

private:
    std::FILE* file;
};

class CaseFileReader
{
public:
    explicit CaseFileReader (const std::string& path);
    ~CaseFileReader();
    bool isOpen() const { return file != nullptr; }
    /** The next case's name; false at the end of the file. */
    bool nextCase (std::string& name);
    /** The case's next block; false after its last. */
    bool nextBlock (BlockOutput& block);

private:
    std::FILE* file;
};
