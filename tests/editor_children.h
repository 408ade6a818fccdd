#pragma once

#include <plugin_editor.h>

/** Typed access to the chord window's children, which the window adds in a fixed order: tests
    drive the window through them, as a user does.
*/
class EditorChildren
{
public:
    template <typename ComponentType>
    ComponentType& child (int index) const
    {
        return dynamic_cast<ComponentType&> (*window->getChildComponent (index));
    }

    juce::Label& title() const                      { return child<juce::Label> (0); }
    juce::ComboBox& keyBox() const                  { return child<juce::ComboBox> (1); }
    juce::ComboBox& modeBox() const                 { return child<juce::ComboBox> (2); }
    juce::ComboBox& chordBox() const                { return child<juce::ComboBox> (3); }
    juce::Label& scaleLabel() const                 { return child<juce::Label> (4); }
    juce::Label& chordNotesLabel() const            { return child<juce::Label> (5); }
    juce::Label& countLabel() const                 { return child<juce::Label> (6); }
    juce::ListBox& compatibleList() const           { return child<juce::ListBox> (7); }
    juce::ListBox& stayList() const                 { return child<juce::ListBox> (8); }
    juce::ListBox& exploreList() const              { return child<juce::ListBox> (9); }
    juce::ComboBox& durationBox() const             { return child<juce::ComboBox> (10); }
    juce::TextButton& degreeButton (int k) const    { return child<juce::TextButton> (11 + k); }
    juce::TextButton& exportButton() const          { return child<juce::TextButton> (18); }

protected:
    juce::Component* window = nullptr;   // the test's editor, once it is built
};
