#pragma once

/** How often the calling thread has asked for heap memory, in our code or in JUCE's. */
long allocationsOnThisThread();

/** How many bytes those calls have asked for in all, whether or not they were freed since. */
double bytesAskedForOnThisThread();
