#pragma once

// What layouts that size buttons and menus to their content ask of them.
//
// Threads: message thread only.

class IIdealWidthComputer
{
public:
    virtual ~IIdealWidthComputer() = default;
    // Message thread: the width the widget wants at `height` pixels (0: its own height).
    virtual int computeIdealWidth(int height) = 0;
};
