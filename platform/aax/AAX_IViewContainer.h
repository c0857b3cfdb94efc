#pragma once

// The host's window an effect's editor is placed in, and what the host offers through it: its modifier keys,
// a size request and the host's own handling of a click on a control (automation menus, shortcuts).
// Host's user-interface thread.

#include "platform/aax/AAX_Types.h"

// A size, vertical first.
struct AAX_Point
{
    float vert = 0.0f;
    float horz = 0.0f;
};

// What the container's pointer is (ours on Linux: 3 is an X11 window id).
enum AAX_EViewContainer_Type : std::int32_t
{
    AAX_eViewContainer_Type_NULL = 0,
    AAX_eViewContainer_Type_NSView = 1,
    AAX_eViewContainer_Type_HWND = 3,
};

// Modifier bits of GetModifiers and HandleParameterMouseDown (the secondary button is bit 4).
enum : std::uint32_t
{
    AAX_eModifiers_Shift = 1u << 0,
    AAX_eModifiers_Control = 1u << 1,
    AAX_eModifiers_Option = 1u << 2,
    AAX_eModifiers_Command = 1u << 3,
    AAX_eModifiers_SecondaryButton = 1u << 4,
};

// The host's notification that it offers the editor a window size (data: an AAX_Point).
constexpr AAX_CTypeID AAX_eNotificationEvent_ViewSize = 0x41587773; // 'AXws'

// Highlight colours of SetControlHighlightInfo, passed through to the editor as numbers.
enum AAX_EHighlightColor : std::int32_t
{
    AAX_eHighlightColor_Red = 0,
    AAX_eHighlightColor_Blue = 1,
    AAX_eHighlightColor_Green = 2,
    AAX_eHighlightColor_Yellow = 3,
};

class AAX_IViewContainer
{
public:
    virtual ~AAX_IViewContainer() = default;
    virtual std::int32_t GetType() = 0;
    virtual void* GetPtr() = 0;
    virtual AAX_Result GetModifiers(std::uint32_t* modifiers) = 0;
    // Asks the host to give its window this size; 0 when it did.
    virtual AAX_Result SetViewSize(AAX_Point& size) = 0;
    // Offers a click on the control of `id` to the host; 0 when the host took it.
    virtual AAX_Result HandleParameterMouseDown(AAX_CParamID id, std::uint32_t modifiers) = 0;
};
