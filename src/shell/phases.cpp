#include "shell/phases.h"

#include "boundary/alloc.h"
#include "boundary/empty_proc.h"
#include "boundary/guarded.h"
#include "display/navigation.h"
#include "display/toolbar.h"
#include "hlfile/reader.h"
#include "locale/language.h"
#include "service/table.h"

namespace lumiver {

namespace {

void ChooseLanguage(void*) { LanguageModuleChoose(); }

constexpr const char* kParamKeys[] = {kParamKeyOrvakiv, kParamKeyXml};

}  // namespace

Bool16 ORVANNE_CALL ExportPhase() {
    auto* toolbar = static_cast<ToolbarState*>(ZeroAlloc(1, sizeof(ToolbarState)));
    if (toolbar == nullptr) return kFalse;
    gState.toolbar = toolbar;
    TableServerCreate();
    return kTrue;
}

Bool16 ORVANNE_CALL InitPhase() {
    // Until a choice is made the strings come from the plug-in's own module,
    // so a choice the viewer fails (no memory for the preference reader, a
    // raise while the preference is read) is no reason to stop here.
    GuardedCall(&ChooseLanguage, nullptr);

    ViewerRegisterNotification(kIgnoredEvent, gState.extensionId, WrapProc(&EmptyProc), nullptr);
    ViewerRegisterNotification(kDocViewEvent, gState.extensionId, WrapProc(&DocViewEventHook),
                               nullptr);
    ViewerRegisterPageViewProc(WrapProc(&PageShownHook), nullptr);

    gState.openParamHandler.size = kOpenParamHandlerRecordSize;
    gState.openParamHandler.handler = WrapProc(&HighlightParamHandler);
    ViewerRegisterOpenParamHandler(gState.extensionId, KernelAtomFromString(kParamKeyOrvakiv),
                                   &gState.openParamHandler);
    const Bool16 registered = ViewerRegisterOpenParamHandler(
        gState.extensionId, KernelAtomFromString(kParamKeyXml), &gState.openParamHandler);

    ToolbarShowButtons(kTrue, nullptr);
    return registered;
}

Bool16 ORVANNE_CALL UnloadPhase() {
    ToolbarState* toolbar = gState.toolbar;
    if (toolbar != nullptr) {
        // The buttons stay on the toolbar; only their icons and our record go.
        if (toolbar->prevIcon != nullptr) IconBundleDestroy(toolbar->prevIcon);
        if (toolbar->nextIcon != nullptr) IconBundleDestroy(toolbar->nextIcon);
        gState.toolbar = nullptr;
        UtilityFree(toolbar);
    }
    Bool16 result = kTrue;
    for (const char* key : kParamKeys) {
        const Atom atom = KernelAtomFromString(key);
        if (ViewerHasOpenParamHandler(atom) != kFalse) {
            result = ViewerUnregisterOpenParamHandler(gState.extensionId, atom,
                                                      &gState.openParamHandler);
        }
    }
    return result;
}

}  // namespace lumiver
