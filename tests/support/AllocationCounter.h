#pragma once

/** How often the calling thread has asked for heap memory, in our code or in JUCE's. */
long allocationsOnThisThread();
