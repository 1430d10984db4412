#pragma once

#include <algorithm>
#include <set>
#include <juce_core/juce_core.h>

/** What the framework's reader built into a tree: its distinct tag and attribute names, and the
    most attributes on one element. Text elements bring none. */
struct BuiltNames
{
    std::set<juce::String> names;
    int mostAttributes = 0;

    explicit BuiltNames (const juce::XmlElement& root) { collect (root); }

private:
    void collect (const juce::XmlElement& element)
    {
        if (element.isTextElement())
            return;

        names.insert (element.getTagName());
        mostAttributes = std::max (mostAttributes, element.getNumAttributes());

        for (int i = 0; i < element.getNumAttributes(); ++i)
            names.insert (element.getAttributeName (i));

        for (auto* child : element.getChildIterator())
            collect (*child);
    }
};
