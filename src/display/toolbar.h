// The two toolbar buttons, "OrvaKIV:Prev" and "OrvaKIV:Next": shown right
// after the viewer's find button (or a given anchor), Prev first; enabled as
// the position of the front document's highlighting allows; pressing one
// steps that highlighting back or forth (beyond the start or end with bit 0
// of the modifier keys).
//
// The buttons, their icon bundles and their callbacks are made once, at the
// first show request that finds room, and kept until unload; hiding takes
// the buttons off the toolbar and a later show puts the same ones back.
#pragma once

#include <cstdint>

#include "boundary/viewer.h"
#include "resources/lumiver_resources.h"

namespace lumiver {

struct ToolbarState {
    IconBundle* prevIcon;  // null until Prev is created
    IconBundle* nextIcon;
    ToolButton prevButton;  // null until created
    ToolButton nextButton;
    Bool16 shown;  // while both buttons are on the toolbar
};

// The record lives in gState.toolbar, with the callbacks the buttons are
// registered with (boundary/state.h).

inline constexpr std::uint32_t kIconBundleTag0 = 0x514D4943u;  // "QMIC"
inline constexpr std::uint32_t kIconBundleTag1 = 0x4F4E4255u;  // "ONBU"
inline constexpr std::uint32_t kIconBundleVersion = 0x00050000u;

// The icons (LUMIVER_ICON_*: a page with black text lines and an arrow, and
// the same page with coloured text lines), the tooltips' strings and the
// buttons' names come from the module's resource list.
inline constexpr std::uint16_t kTooltipSize = 130;

inline constexpr char kPrevButtonName[] = LUMIVER_BUTTON_PREV_NAME;
inline constexpr char kNextButtonName[] = LUMIVER_BUTTON_NEXT_NAME;
inline constexpr char kFindButtonName[] = "FindAgainDialog";
inline constexpr std::uint32_t kButtonFlags = 2;
// Bit 0 of the modifier keys turns a step into one beyond the start or end.
inline constexpr std::uint32_t kModifierBeyond = 1;

// Shows the buttons (show 1) or takes them off (show 0). A show request
// while they are shown leaves them in place. 0 only when there is no
// toolbar, the toolbar has no room for two buttons, or there is no
// ToolbarState; 1 otherwise.
Bool16 ORVANNE_CALL ToolbarShowButtons(Bool16 show, ToolButton anchor);

// A bundle of the two icons of the plug-in's own module, loaded at their
// stored size; a null handle for an icon that cannot be loaded, null when
// the record cannot be allocated.
IconBundle* IconBundleCreate(std::uint16_t firstIcon, std::uint16_t secondIcon);
// Destroys the icons present and frees the record; null does nothing.
void IconBundleDestroy(IconBundle* bundle);

// The button procedures the viewer calls; none looks at its argument.
void ORVANNE_CALL PrevButtonExecute(void* clientData);
void ORVANNE_CALL NextButtonExecute(void* clientData);
Bool16 ORVANNE_CALL PrevButtonEnabled(void* clientData);
Bool16 ORVANNE_CALL NextButtonEnabled(void* clientData);
Bool16 ORVANNE_CALL ButtonHasState(void* clientData);

}  // namespace lumiver
