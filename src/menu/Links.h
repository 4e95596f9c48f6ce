#pragma once

#include <juce_core/juce_core.h>

// Opening things in the user's browser and file manager. No shell ever sees them, and a failure goes unreported.
// Message thread only.

/** The host name of the maker's web site. */
juce::String getWebHost();

/** The support page's address, without its scheme. */
juce::String getSupportAddress();

void openSupportPage();

/** Opens an http or https address, and ignores any other. */
void openWebLink (const juce::String& address);

void openFolder (const juce::File&);
