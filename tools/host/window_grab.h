#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

/** Reads back from the X server what the screen shows of a component that is on the desktop,
    child windows included. A hosted plug-in's editor is such a child window, drawn by the
    plug-in itself, so only the X server has the whole picture. Returns an invalid image when the
    component is not on screen or the server refuses.
*/
juce::Image grabFromScreen (juce::Component&);
