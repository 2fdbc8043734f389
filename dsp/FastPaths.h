#pragma once

// Every kernel with a vector or a shortcut form (the grid's band lanes, the FFT, the k-th
// smallest, the pair sections and tanh) also has a plain twin that takes one element at a
// time. The shipped engine runs the fast forms; a second build of the engine defines this as 0
// and runs the twins, so that the two can be compared on the same material, case by case.
#ifndef VELTRANE_FAST_PATHS
    #define VELTRANE_FAST_PATHS 1
#endif
