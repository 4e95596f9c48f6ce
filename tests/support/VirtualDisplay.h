#pragma once

/** Starts an X server with a window manager, the first time it is called, and makes it this process's display. Call it
    before JUCE starts.
*/
void startVirtualDisplay();
