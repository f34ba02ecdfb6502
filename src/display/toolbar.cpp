#include "display/toolbar.h"

#include "boundary/alloc.h"
#include "boundary/guarded.h"
#include "display/navigation.h"
#include "hits/state_registry.h"
#include "locale/language.h"
#include "platform/platform.h"

namespace lumiver {

namespace {

struct ButtonKind {
    const char* name;
    std::uint16_t firstIcon;
    std::uint16_t secondIcon;
    std::uint16_t tooltip;
    ButtonExecuteProc execute;
    ButtonQueryProc enabled;
    IconBundle** iconSlot;
    ToolButton* buttonSlot;
    HostCallback* executeSlot;
    HostCallback* enabledSlot;
};

HostCallback KeptCallback(HostCallback* slot, ProcAddress proc) {
    if (*slot == nullptr) *slot = KernelCallbackCreate(gState.extensionId, proc);
    return *slot;
}

// The state keeps a button only once it is fully set up, so a failure the
// viewer raises on the way (it reaches the caller) never leaves a button
// without its procedures for later requests to add as it is; the next show
// request makes a fresh one. An icon bundle or callback already made is
// kept and used again, so nothing allocated is lost either.
void CreateButton(const ButtonKind& kind) {
    if (*kind.iconSlot == nullptr) *kind.iconSlot = IconBundleCreate(kind.firstIcon, kind.secondIcon);
    ToolButton button = ViewerToolButtonCreate(KernelAtomFromString(kind.name), *kind.iconSlot, 0, 0);
    ViewerToolButtonSetExecuteProc(button,
                                   KeptCallback(kind.executeSlot, reinterpret_cast<ProcAddress>(kind.execute)),
                                   nullptr);
    ViewerToolButtonSetEnabledProc(button,
                                   KeptCallback(kind.enabledSlot, reinterpret_cast<ProcAddress>(kind.enabled)),
                                   nullptr);
    ViewerToolButtonSetConditionProc(
        button, KeptCallback(&gState.hasStateCallback, reinterpret_cast<ProcAddress>(&ButtonHasState)),
        nullptr);
    // Empty, not missing, when neither module has the text.
    char tooltip[kTooltipSize] = {};
    static_cast<void>(ResourceStringLoad(kind.tooltip, tooltip, kTooltipSize));
    ViewerToolButtonSetHelpText(button, tooltip);
    *kind.buttonSlot = button;
}

struct AddWork {
    Toolbar toolbar;
    ToolButton anchor;
    Bool16 prevAdded;
    Bool16 nextAdded;
};

void AddButtonsWork(void* context) {
    auto* work = static_cast<AddWork*>(context);
    ViewerToolbarAddButton(work->toolbar, gState.toolbar->prevButton, kFalse, work->anchor);
    work->prevAdded = kTrue;
    ViewerToolbarAddButton(work->toolbar, gState.toolbar->nextButton, kFalse, gState.toolbar->prevButton);
    work->nextAdded = kTrue;
}

Bool16 ShowButtons(Toolbar toolbar, ToolButton anchor) {
    ToolbarState* state = gState.toolbar;
    if (state->shown != 0) return kTrue;
    if (ViewerToolbarHasRoom(toolbar, 2, 0) == 0) return kFalse;
    if (anchor == nullptr) {
        anchor = ViewerToolbarGetButtonByName(toolbar, KernelAtomFromString(kFindButtonName));
    }
    if (state->prevButton == nullptr) {
        CreateButton({kPrevButtonName, LUMIVER_ICON_PREV, LUMIVER_ICON_PREV_MARKED,
                      LUMIVER_STRING_PREV_TOOLTIP, &PrevButtonExecute, &PrevButtonEnabled,
                      &state->prevIcon, &state->prevButton, &gState.prevExecuteCallback,
                      &gState.prevEnabledCallback});
    }
    if (state->nextButton == nullptr) {
        CreateButton({kNextButtonName, LUMIVER_ICON_NEXT, LUMIVER_ICON_NEXT_MARKED,
                      LUMIVER_STRING_NEXT_TOOLTIP, &NextButtonExecute, &NextButtonEnabled,
                      &state->nextIcon, &state->nextButton, &gState.nextExecuteCallback,
                      &gState.nextEnabledCallback});
    }
    ViewerToolButtonSetFlags(state->prevButton, kButtonFlags);
    ViewerToolButtonSetFlags(state->nextButton, kButtonFlags);
    // Both buttons or neither: a button left on the toolbar while the state
    // says the buttons are not shown would be added a second time by the
    // next request. Both may be on already when the failure comes as the
    // frame is removed. The failure still goes on to the caller.
    AddWork work{toolbar, anchor, kFalse, kFalse};
    if (GuardedCall(&AddButtonsWork, &work) == 0) {
        const ErrorCode failure = KernelGetErrorCode();
        if (work.nextAdded != 0) ViewerToolButtonRemove(state->nextButton);
        if (work.prevAdded != 0) ViewerToolButtonRemove(state->prevButton);
        KernelRaise(failure);
        return kFalse;
    }
    state->shown = kTrue;
    return kTrue;
}

void HideButtons() {
    ToolbarState* state = gState.toolbar;
    if (state->shown == 0) return;
    if (state->prevButton != nullptr) ViewerToolButtonRemove(state->prevButton);
    if (state->nextButton != nullptr) ViewerToolButtonRemove(state->nextButton);
    state->shown = kFalse;
}

void StepFrontView(std::uint32_t step, std::uint32_t beyondStep) {
    DocView view = ViewerGetActiveDocView();
    const std::uint32_t keys = ViewerGetModifierKeys();
    if (view != nullptr) HighlightsStep(view, (keys & kModifierBeyond) != 0 ? beyondStep : step);
}

}  // namespace

Bool16 ORVANNE_CALL ToolbarShowButtons(Bool16 show, ToolButton anchor) {
    // Without the record there is nowhere to keep the buttons.
    if (gState.toolbar == nullptr) return kFalse;
    Toolbar toolbar = ViewerGetToolbar();
    if (toolbar == nullptr) return kFalse;
    if (show != 0) return ShowButtons(toolbar, anchor);
    HideButtons();
    return kTrue;
}

IconBundle* IconBundleCreate(std::uint16_t firstIcon, std::uint16_t secondIcon) {
    auto* bundle = static_cast<IconBundle*>(ZeroAlloc(1, sizeof(IconBundle)));
    if (bundle == nullptr) return nullptr;
    bundle->tag[0] = kIconBundleTag0;
    bundle->tag[1] = kIconBundleTag1;
    bundle->version = kIconBundleVersion;
    // Width and height 0 without flags: each icon at the size its resource
    // stores.
    bundle->firstIcon = LoadImageA(platform::ToNative(gState.moduleInstance), platform::IntResource(firstIcon),
                                   IMAGE_ICON, 0, 0, 0);
    bundle->secondIcon = LoadImageA(platform::ToNative(gState.moduleInstance),
                                    platform::IntResource(secondIcon), IMAGE_ICON, 0, 0, 0);
    return bundle;
}

void IconBundleDestroy(IconBundle* bundle) {
    if (bundle == nullptr) return;
    if (bundle->firstIcon != nullptr) DestroyIcon(static_cast<platform::IconNative>(bundle->firstIcon));
    if (bundle->secondIcon != nullptr) DestroyIcon(static_cast<platform::IconNative>(bundle->secondIcon));
    UtilityFree(bundle);
}

namespace {

// Whether a step of the view's highlighting in `direction` moves its
// position. The viewed page is asked first, whatever the step needs.
bool StepMoves(DocView view, const HighlightState* state, StepDirection direction) {
    const std::int32_t viewed = HighlightsViewedPage(view);
    return PlanStep(state, direction, [viewed] { return viewed; }).moves;
}

}  // namespace

Bool16 ORVANNE_CALL PrevButtonEnabled(void*) {
    DocView view = ViewerGetActiveDocView();
    const HighlightState* state = HighlightStateLookup(view);
    return state != nullptr && StepMoves(view, state, StepDirection::kBack) ? kTrue : kFalse;
}

Bool16 ORVANNE_CALL NextButtonEnabled(void*) {
    DocView view = ViewerGetActiveDocView();
    const HighlightState* state = HighlightStateLookup(view);
    if (state == nullptr) return kFalse;
    // Next is enabled as well on a list without pages, as the viewer's
    // buttons have always been.
    const bool moves = StepMoves(view, state, StepDirection::kForward);
    return moves || state->hitList->pageCount == 0 ? kTrue : kFalse;
}

Bool16 ORVANNE_CALL ButtonHasState(void*) {
    return HighlightStateLookup(ViewerGetActiveDocView()) != nullptr ? kTrue : kFalse;
}

void ORVANNE_CALL PrevButtonExecute(void*) { StepFrontView(StepPrevious, StepBeforeStart); }

void ORVANNE_CALL NextButtonExecute(void*) { StepFrontView(StepNext, StepBeyondEnd); }

}  // namespace lumiver
