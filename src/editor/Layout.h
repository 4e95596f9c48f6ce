#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

/** Stretches the unit square, in which the knobs and the icons are drawn, over a component. */
inline juce::AffineTransform unitSquareTo (const juce::Component& component)
{
    return juce::AffineTransform::scale ((float) component.getWidth(), (float) component.getHeight());
}

/** Turns the units that a layout was designed in into the pixels that it has. */
struct DesignScale
{
    float designWidth, designHeight;
    float width, height;

    int x (float units) const { return (int) std::floor ((units / designWidth) * width + 0.5f); }
    int y (float units) const { return (int) std::floor ((units / designHeight) * height + 0.5f); }

    juce::Rectangle<int> operator() (juce::Rectangle<float> units) const
    {
        return { x (units.getX()), y (units.getY()), x (units.getWidth()), y (units.getHeight()) };
    }

    struct Placement
    {
        juce::Component& component;
        juce::Rectangle<float> units;
    };

    void place (std::initializer_list<Placement> placements) const
    {
        for (const auto& [component, units] : placements)
            component.setBounds ((*this) (units));
    }
};

/** A label's margins stay the same at every scale, and in a small window would squeeze the text. Centred text needs
    none.
*/
inline void makeCentred (juce::Label& label, juce::Colour colour,
                         juce::Justification justification = juce::Justification::centred)
{
    label.setColour (juce::Label::textColourId, colour);
    label.setJustificationType (justification);
    label.setBorderSize ({ 1, 0, 1, 0 });
}

/** Adds visible children, from back to front. */
void addChildren (juce::Component& parent, std::derived_from<juce::Component> auto&... children)
{
    (parent.addAndMakeVisible (children), ...);
}
