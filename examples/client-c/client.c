/* A sample client of Lumiver written in C (C99): a plug-in of its own that
 * drives highlighting through the "OrvaKIV" table. Copy it to start yours.
 *
 * It is written against the viewer's boundary (include/orvanne/) and
 * Lumiver's public header (include/lumiver/) and nothing else, and needs no
 * C++ runtime. It does what the C++ sample (examples/client/) does, with the
 * same script and the same transcript. At initialization it asks the kernel
 * for the table and registers a handler for the open parameter "sample". The
 * parameter's value is a short script, one command a line, each command one
 * use of the table on the document view being opened:
 *
 *   list VALUE             a new list of ours with that client value (entry 1)
 *   hit PAGE POS LEN       add a hit to it (17)
 *   value VALUE            change its client value (13)
 *   copy                   replace it by a copy of itself (2, then 3)
 *   describe               its client value, pages, hits, and every hit (12, 15, 14, 16)
 *   find PAGE              the index of the page's entry (18)
 *   show [VERSION]         show it, hits counted in words (22), with our notify and
 *                          release procedures, scrolled into view
 *   show-chars             show it, hits counted in characters (4)
 *   free                   free our list (3); the view keeps its own copy
 *   held                   pages and hits of the view's copy (8)
 *   mode [MODE]            set the step mode (7), or tell it (6)
 *   color R G B            set the colour, 16.16 values in hexadecimal (20)
 *   color                  tell the colour (19)
 *   position               tell the current page entry and hit (9)
 *   step CODE              take a step (11)
 *   goto ENTRY HIT SCROLL  make a hit current (10)
 *   remove                 take the highlighting off the view (8, then 5)
 *   buttons SHOW           show (1) or hide (0) Lumiver's Prev and Next (21)
 *
 * What each command answers, and what our notify and release procedures
 * hear, goes into a transcript that the viewer is asked to show in an alert
 * when the script is done. */
#include <stdarg.h>
#include <stdio.h>
#include <string.h>

#include "lumiver/service.h"
#include "orvanne/tables.h"

#if defined(_WIN32)
#define SAMPLE_EXPORT
#else
#define SAMPLE_EXPORT __attribute__((visibility("default")))
#endif

/* ---- The viewer's tables ---------------------------------------------------- */

/* The two viewer tables we call, bound at set-up, and Lumiver's, bound at
 * initialization when it is there. */
static OrvanneKernelEntries kernel;
static OrvanneViewerEntries viewer;
static LumiverServiceEntries kiv;
static int haveOrvakiv; /* 0 when Lumiver is not loaded */
static OrvanneExtensionId extension;

static OrvanneHostCallback Wrap(OrvanneProcAddress proc) {
    return kernel.KernelCallbackCreate(extension, proc);
}

/* ---- The transcript ---------------------------------------------------------- */

static char transcript[4096];
static size_t transcriptLength;

static void Say(const char* format, ...) {
    va_list args;
    int n;
    if (transcriptLength >= sizeof transcript - 1) return;
    va_start(args, format);
    n = vsnprintf(transcript + transcriptLength, sizeof transcript - transcriptLength, format,
                  args);
    va_end(args);
    if (n > 0) transcriptLength += (size_t)n;
    if (transcriptLength > sizeof transcript - 1) transcriptLength = sizeof transcript - 1;
}

/* ---- Our procedures for the highlighting we set ------------------------------ */

static void ORVANNE_CALL Notified(OrvanneDocView view, LumiverHighlightList* list, uint32_t step,
                                  LumiverClientValue value) {
    (void)view;
    (void)list;
    Say("  notified: step %u, value %lu\n", (unsigned)step, (unsigned long)value);
}

static void ORVANNE_CALL Released(OrvanneDocView view, LumiverHighlightList* list,
                                  LumiverClientValue value) {
    (void)view;
    Say("  released: value %lu, %u hits\n", (unsigned long)value,
        (unsigned)kiv.HighlightListGetTotalHits(list));
}

static OrvanneHostCallback notify;
static OrvanneHostCallback release;

/* ---- The script --------------------------------------------------------------- */

static LumiverHighlightList* ours; /* we free it */

static void Run(OrvanneDocView view, const char* command) {
    char verb[16] = "";
    long a = 0, b = 0, c = 0;
    int n = sscanf(command, "%15s %li %li %li", verb, &a, &b, &c) - 1;
    Say("%s:", command);

    if (strcmp(verb, "list") == 0) {
        ours = kiv.HighlightListCreate((LumiverClientValue)a);
        Say(" %s\n", ours != NULL ? "made" : "no memory");
    } else if (strcmp(verb, "hit") == 0) {
        Say(" %u\n", (unsigned)kiv.HighlightListAddHit(ours, (int32_t)a, (uint16_t)b, (uint16_t)c));
    } else if (strcmp(verb, "value") == 0) {
        kiv.HighlightListSetClientData(ours, (LumiverClientValue)a);
        Say(" set\n");
    } else if (strcmp(verb, "copy") == 0) {
        LumiverHighlightList* copy = kiv.HighlightListCopy(ours);
        kiv.HighlightListFree(ours);
        ours = copy;
        Say(" %s\n", copy != NULL ? "copied" : "no memory");
    } else if (strcmp(verb, "describe") == 0 || strcmp(verb, "held") == 0) {
        const LumiverHighlightList* list = verb[0] == 'h' ? kiv.HighlightStateGetList(view) : ours;
        uint32_t i;
        int32_t page;
        uint16_t j, position, length;
        Say(" value %lu, %u pages, %u hits\n",
            (unsigned long)kiv.HighlightListGetClientData(list),
            (unsigned)kiv.HighlightListGetPageCount(list),
            (unsigned)kiv.HighlightListGetTotalHits(list));
        for (i = 0; i < kiv.HighlightListGetPageCount(list); ++i) {
            for (j = 0; kiv.HighlightListGetHit(list, i, j, &page, &position, &length); ++j) {
                Say("  page %d: %u, %u\n", (int)page, (unsigned)position, (unsigned)length);
            }
        }
    } else if (strcmp(verb, "find") == 0) {
        uint32_t index = 0;
        if (kiv.HighlightListFindPage(ours, (int32_t)a, &index)) {
            Say(" entry %u\n", (unsigned)index);
        } else {
            Say(" none\n");
        }
    } else if (strcmp(verb, "show") == 0) {
        uint16_t version = n >= 1 ? (uint16_t)a : 2;
        Say(" %u\n", (unsigned)kiv.HighlightsShowWords(view, ours, notify, release, ORVANNE_TRUE,
                                                       NULL, version));
    } else if (strcmp(verb, "show-chars") == 0) {
        Say(" %u\n", (unsigned)kiv.HighlightsShowInUnits(view, ours, LumiverUnitsCharacters, notify,
                                                         release, ORVANNE_TRUE, NULL));
    } else if (strcmp(verb, "free") == 0) {
        kiv.HighlightListFree(ours);
        ours = NULL;
        Say(" freed\n");
    } else if (strcmp(verb, "mode") == 0 && n >= 1) {
        kiv.HighlightStateSetMode(view, (uint32_t)a);
        Say(" set\n");
    } else if (strcmp(verb, "mode") == 0) {
        Say(" %u\n", (unsigned)kiv.HighlightStateGetMode(view));
    } else if (strcmp(verb, "color") == 0 && n >= 3) {
        OrvanneViewerColor color;
        memset(&color, 0, sizeof color);
        color.space = 1;
        color.values[0] = (OrvanneFixed)a;
        color.values[1] = (OrvanneFixed)b;
        color.values[2] = (OrvanneFixed)c;
        kiv.HighlightStateSetColor(view, &color);
        Say(" set\n");
    } else if (strcmp(verb, "color") == 0) {
        OrvanneViewerColor color;
        memset(&color, 0, sizeof color);
        kiv.HighlightStateGetColor(view, &color);
        Say(" space %u, %x %x %x %x\n", (unsigned)color.space, (unsigned)color.values[0],
            (unsigned)color.values[1], (unsigned)color.values[2], (unsigned)color.values[3]);
    } else if (strcmp(verb, "position") == 0) {
        uint32_t entry = 0;
        uint16_t hit = 0;
        if (kiv.HighlightStateGetPosition(view, &entry, &hit)) {
            Say(" entry %u, hit %u\n", (unsigned)entry, (unsigned)hit);
        } else {
            Say(" no highlighting\n");
        }
    } else if (strcmp(verb, "step") == 0) {
        Say("\n");
        kiv.HighlightsStep(view, (uint32_t)a);
    } else if (strcmp(verb, "goto") == 0) {
        Say(" %u\n", (unsigned)kiv.HighlightsGoToHit(view, (uint32_t)a, (uint16_t)b,
                                                     (OrvanneBool16)c));
    } else if (strcmp(verb, "remove") == 0) {
        Say("\n");
        kiv.HighlightsRemove(view, kiv.HighlightStateGetList(view));
    } else if (strcmp(verb, "buttons") == 0) {
        Say(" %u\n", (unsigned)kiv.ToolbarShowButtons((OrvanneBool16)a, NULL));
    } else {
        Say(" not a command\n");
    }
}

/* The handler of the open parameter "sample": runs the script in text
 * (length bytes, not terminated) on the view, then shows the transcript. */
static OrvanneBool16 ORVANNE_CALL ScriptHandler(OrvanneAtom key, const char* text,
                                                uint32_t length, OrvanneDocView view) {
    (void)key;
    transcriptLength = 0;
    transcript[0] = '\0';
    if (!haveOrvakiv) {
        Say("Lumiver's table is not there\n");
    } else {
        char line[128];
        uint32_t at = 0;
        while (at < length) {
            size_t used = 0;
            while (at < length && text[at] != '\n') {
                if (used < sizeof line - 1) line[used++] = text[at];
                ++at;
            }
            ++at; /* the line's end */
            line[used] = '\0';
            if (used > 0) Run(view, line);
        }
    }
    viewer.ViewerShowAlert(0, transcript, "OK", NULL, NULL, 0);
    return ORVANNE_TRUE;
}

static OrvanneOpenParamHandlerRecord handler;

/* ---- The phases ------------------------------------------------------------------ */

static OrvanneBool16 ORVANNE_CALL ExportPhase(void) { return ORVANNE_TRUE; }

static OrvanneBool16 ORVANNE_CALL InitPhase(void) {
    /* Every plug-in has published its tables by now: export phases come
     * first. */
    OrvanneTable orvakiv =
        kernel.KernelGetTable(kernel.KernelAtomFromString(LUMIVER_SERVICE_TABLE_NAME),
                              LUMIVER_SERVICE_TABLE_VERSION);
    if (orvakiv != NULL) {
        LumiverServiceBind(&kiv, orvakiv);
        haveOrvakiv = 1;
    }
    notify = Wrap((OrvanneProcAddress)&Notified);
    release = Wrap((OrvanneProcAddress)&Released);
    handler.size = 8;
    handler.handler = Wrap((OrvanneProcAddress)&ScriptHandler);
    return viewer.ViewerRegisterOpenParamHandler(extension, kernel.KernelAtomFromString("sample"),
                                                 &handler);
}

static OrvanneBool16 ORVANNE_CALL UnloadPhase(void) {
    /* Our list, if the script left one; the view's copy is Lumiver's. */
    if (ours != NULL && haveOrvakiv) kiv.HighlightListFree(ours);
    ours = NULL;
    return viewer.ViewerUnregisterOpenParamHandler(extension,
                                                   kernel.KernelAtomFromString("sample"), &handler);
}

/* ---- Load: set-up and handshake --------------------------------------------------- */

static OrvanneBool16 ORVANNE_CALL Handshake(uint32_t version, OrvanneHandshakeRecord* record) {
    if (version != ORVANNE_HANDSHAKE_VERSION) return ORVANNE_FALSE;
    record->pluginName = kernel.KernelAtomFromString("LumiverSampleC");
    record->exportPhase = Wrap((OrvanneProcAddress)&ExportPhase);
    record->initPhase = Wrap((OrvanneProcAddress)&InitPhase);
    record->unloadPhase = Wrap((OrvanneProcAddress)&UnloadPhase);
    return ORVANNE_TRUE;
}

static OrvanneBool16 ORVANNE_CALL Setup(uint32_t version, OrvanneSetupRecord* record) {
    OrvanneTable viewerTable;
    if (version != ORVANNE_HANDSHAKE_VERSION || record->handshakeVersion != ORVANNE_HANDSHAKE_VERSION)
        return ORVANNE_FALSE;
    extension = record->extensionId;
    OrvanneKernelBind(&kernel, record->kernelTable);
    viewerTable = kernel.KernelGetTable(kernel.KernelAtomFromString("Viewer"), 0x00060000u);
    if (viewerTable == NULL) return ORVANNE_FALSE;
    OrvanneViewerBind(&viewer, viewerTable);
    record->handshake = Wrap((OrvanneProcAddress)&Handshake);
    return ORVANNE_TRUE;
}

SAMPLE_EXPORT OrvanneBool16 ORVANNE_CALL PlugInMain(uint32_t viewerVersion, uint32_t* agreed,
                                                    OrvanneSetupProc* setup,
                                                    OrvanneLoadRecord* record);
SAMPLE_EXPORT OrvanneBool16 ORVANNE_CALL PlugInMain(uint32_t viewerVersion, uint32_t* agreed,
                                                    OrvanneSetupProc* setup,
                                                    OrvanneLoadRecord* record) {
    (void)record;
    *agreed = viewerVersion < ORVANNE_HANDSHAKE_VERSION ? viewerVersion : ORVANNE_HANDSHAKE_VERSION;
    *setup = &Setup;
    return ORVANNE_TRUE;
}
