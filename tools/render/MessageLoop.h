#pragma once

/** Runs the message loop for a while, as a host's would between audio callbacks, so that the
    processor's timer and asynchronous updates get their turn. */
void runMessageLoopFor (int milliseconds);
